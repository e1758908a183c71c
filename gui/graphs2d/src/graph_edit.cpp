// In-place editing of the 2-D ordination graph's labels: a double-click opens an edit
// box over the label; Enter or leaving the box keeps the text (axis and graph titles
// in the window's own title data, so that a new layout keeps them), Esc drops it.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>

#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/labels.h"
#include "fenwix/kit/qt_canvas.h"

namespace fw::graph {

namespace {

// A double-click reaches EditDblClick, which sets Kit().LabelEditing, remembers the label in
// editTarget_ and shows one reusable box over it. LabelCaption and LabelRectInWindow give that box
// its text and place for each kind of label. The box then reports Enter or loss of focus to
// EditLabelExit and Escape to EditLabelCancel. The shared flag decides whether an ending edit is
// still to be stored, so both of these clear it before they hide the box.
constexpr int kEditorMargin = 8;

class LabelEditBox final : public QLineEdit {
 public:
  LabelEditBox(TGraphMainForm& owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {
    setObjectName(QStringLiteral("LabelEditor"));
    hide();
  }

 protected:
  // Enter and Escape return without the base class call, so QLineEdit does not act on them as
  // well; other keys edit the text as usual.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      owner_.EditLabelExit();
      return;
    }
    if (e->key() == Qt::Key_Escape) {
      owner_.EditLabelCancel();
      return;
    }
    QLineEdit::keyPressEvent(e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    // Hiding the box also moves the focus away. The visibility test keeps that focus loss from
    // being taken for the user leaving the box.
    if (isVisible()) owner_.EditLabelExit();
  }

 private:
  TGraphMainForm& owner_;
};

// Gives the index into GraphOptions().GraphFonts, used both to measure point labels and to set the
// font of the edit box. The last return is reached for a kind that has no case.
int fontOf(LabelKind k) {
  switch (k) {
    case LabelKind::Title:
      return kFontGraphTitle;
    case LabelKind::XAxisTitle:
    case LabelKind::YAxisTitle:
      return kFontAxisTitles;
    case LabelKind::RowPoint:
      return kFontRowLabels;
    case LabelKind::ColPoint:
      return kFontColumnLabels;
    case LabelKind::Overlay:
      return kFontCorrelationsLabels;
    case LabelKind::JointPlot:
      return kFontJointPlot;
  }
  return kFontGraphTitle;
}

}  // namespace

std::string TGraphMainForm::LabelCaption(LabelId id) const {
  switch (id.Kind) {
    case LabelKind::Title:
      return Files.GraphTitle;
    case LabelKind::XAxisTitle:
      return AxisTitles.XCaption(Graph);
    case LabelKind::YAxisTitle:
      return AxisTitles.YCaption(Graph);
    case LabelKind::RowPoint:
    case LabelKind::ColPoint: {
      const ScatterDrawInputs in = DrawInputs();
      return PointCaption(Graph, in, id.Kind == LabelKind::RowPoint ? 0 : 1, id.Index);
    }
    case LabelKind::Overlay: {
      // Overlay labels 2 and 5 are the axis captions, so they share their text with the plain axis
      // titles; EditLabelExit treats the same two indexes alike. Other overlay labels show the
      // user's text from EditedCaptions if there is one, else the computed caption, for which the
      // index must lie within Overlay.Stats.Captions.
      if (id.Index == 2) return AxisTitles.XCaption(Graph);
      if (id.Index == 5) return AxisTitles.YCaption(Graph);
      const auto it = EditedCaptions.find(id);
      return it != EditedCaptions.end()
                 ? it->second
                 : Overlay.Stats.Captions[static_cast<std::size_t>(id.Index)];
    }
    case LabelKind::JointPlot:
      break;
  }
  return {};
}

Rect TGraphMainForm::LabelRectInWindow(LabelId id) const {
  // The stored offset of this label for the current axis pair is added to the laid-out rectangle.
  // Point labels do not use it here: their rectangle is worked out anew from the caption's
  // measured size.
  const Point d = LabelOffsets.Offset(id, Graph.AxisPair);
  const auto moved = [&](const Rect& r) {
    return Rect{r.left + d.x, r.top + d.y, r.right + d.x, r.bottom + d.y};
  };
  switch (id.Kind) {
    case LabelKind::Title:
      return moved(layout_.TitleLabel);
    case LabelKind::XAxisTitle:
      return moved(layout_.XAxisLabel);
    case LabelKind::YAxisTitle:
      return moved(layout_.YAxisLabel);
    case LabelKind::Overlay:
      return moved(layout_.Overlay.Labels[static_cast<std::size_t>(id.Index)]);
    case LabelKind::RowPoint:
    case LabelKind::ColPoint: {
      QtTextMeasurer measurer;
      const ScatterDrawInputs in = DrawInputs();
      const int f = id.Kind == LabelKind::RowPoint ? 0 : 1;
      const Size size = measurer.textExtent(
          ToCanvasFont(host_.GraphOptions().GraphFonts[fontOf(id.Kind)], {}),
          plot_ ? plot_->logicalDpiY() : 96, PointCaption(Graph, in, f, id.Index));
      const Rect r = PointLabelRect(layout_, Graph, Files, in, f, id.Index, size);
      const Rect& b = layout_.Bounds;
      // The point rectangle is relative to the plot bounds and is shifted into the window: with
      // bounds starting at (40, 30), a label at (10, 5) lands at (50, 35).
      return {r.left + b.left, r.top + b.top, r.right + b.left, r.bottom + b.top};
    }
    case LabelKind::JointPlot:
      break;
  }
  return {};
}

void TGraphMainForm::EditDblClick(LabelId label) {
  GraphKit& kit = Kit();
  // A second double-click during an edit is ignored, so editTarget_ cannot change under an open
  // box.
  if (kit.Dragging || kit.LabelEditing) return;
  kit.LabelEditing = true;
  editTarget_ = label;
  // Made on first use and kept for later edits; as a child of client_ it is deleted with it.
  if (!editor_) editor_ = new LabelEditBox(*this, client_);
  const QFont font = toQFont(ToCanvasFont(host_.GraphOptions().GraphFonts[fontOf(label.Kind)], {}),
                             plot_ ? plot_->logicalDpiY() : 96);
  editor_->setFont(font);
  const QString caption = fromDataText(LabelCaption(label));
  editor_->setText(caption);
  const Rect target = LabelRectInWindow(label);
  const bool vertical = label.Kind == LabelKind::YAxisTitle;
  const int captionWidth = QFontMetrics(font).horizontalAdvance(caption);
  const int height = editor_->sizeHint().height();
  const Rect r = EditorPlacement(target, vertical, layout_.YTextLength, captionWidth, height);
  // The width is at least 4 * 8 = 32, so an empty caption still leaves room to type.
  editor_->setGeometry(r.left, r.top, std::max(r.width(), kEditorMargin * 4), r.height());
  editor_->setCursorPosition(0);
  editor_->deselect();
  editor_->show();
  editor_->raise();
  editor_->setFocus();
}

QWidget* TGraphMainForm::LabelEditor() const { return editor_; }

void TGraphMainForm::EditLabelCancel() {
  Kit().LabelEditing = false;
  if (editor_) editor_->hide();
}

void TGraphMainForm::EditLabelExit() {
  if (!editor_) return;
  // A call that comes after the edit has ended stores nothing, so the text is not written twice.
  if (!Kit().LabelEditing) {
    editor_->hide();
    return;
  }
  const std::string text = toDataText(editor_->text());
  const LabelId id = editTarget_;
  const bool horizontal =
      id.Kind == LabelKind::XAxisTitle || (id.Kind == LabelKind::Overlay && id.Index == 2);
  const bool vertical =
      id.Kind == LabelKind::YAxisTitle || (id.Kind == LabelKind::Overlay && id.Index == 5);
  // Axis names are stored by axis number, not by side: with ShownAxes holding 1 and 3, editing the
  // vertical title changes AxisNames[3]. In rank mode the vertical title has its own name, and the
  // remaining labels go to EditedCaptions.
  if (id.Kind == LabelKind::Title)
    Files.GraphTitle = text;
  else if (horizontal)
    AxisTitles.AxisNames[Graph.ShownAxes[0]] = text;
  else if (vertical && Graph.RankMode)
    AxisTitles.RankAxisName = text;
  else if (vertical)
    AxisTitles.AxisNames[Graph.ShownAxes[1]] = text;
  else
    EditedCaptions[id] = text;
  Kit().LabelEditing = false;
  editor_->hide();
  // The graph is laid out again around the new text once the edit box is gone.
  QMetaObject::invokeMethod(
      this, [this] { FormResize(); }, Qt::QueuedConnection);
}

}  // namespace fw::graph

// Overlays and grouping of the 2-D ordination graph: the overlay commands and the
// choice of the overlay variable, the side plots of a quantitative variable, the
// groups of the grouping variable with their legend, and the legend and side-plot
// paint boxes, which can be dragged like labels.
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/grouping.h"
#include "fenwix/graph/legend.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/paths.h"

namespace fw::graph {

namespace {

// Draws the group legend and the two overlay side plots around the scatter plot and runs the
// commands that choose the overlay and grouping variables. An overlay command rebuilds the scatter
// plot, loads a matrix, fills the combo box and passes entry 0 to OverlayVarComboBoxChange, which
// computes values and statistics and ends in FormResize. MakeColorList turns a variable of the
// second matrix into group codes and legend captions. The widgets keep no data of their own: they
// paint from the form's layout and state and pass mouse events back. RunBusy is set while that
// state is rebuilt, and painting and commands return early on it.
Point screenPos(const QMouseEvent* e) {
  return {int(e->globalPosition().x()), int(e->globalPosition().y())};
}

// The legend of the groups: symbols beside the entries' captions under the title.
class TLegendPlot final : public QWidget {
 public:
  TLegendPlot(TGraphMainForm& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setObjectName(QStringLiteral("Legend"));
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (owner_.Kit().RunBusy) return;
    QPainter painter(this);
    QtCanvas canvas(painter, logicalDpiY());
    owner_.PaintLegend(canvas, {0, 0}, false);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // No label id, with true as the second argument, marks the legend itself as the thing dragged.
    // Screen coordinates are used because the widget moves with its drag offset, which would shift
    // positions measured inside it.
    if (e->button() == Qt::LeftButton) owner_.LabelMouseDown(std::nullopt, true, screenPos(e));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton)
      owner_.LabelDragOver(screenPos(e), e->modifiers() & Qt::ControlModifier);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) owner_.LabelEndDrag();
  }

 private:
  TGraphMainForm& owner_;
};

// A side plot of a quantitative overlay (0 below the scatter plot, 1 left of it); the
// left one carries the overlay labels, which are dragged like the plot's labels.
class TOverlayAxisPlot final : public QWidget {
 public:
  TOverlayAxisPlot(TGraphMainForm& owner, int orientation, QWidget* parent)
      : QWidget(parent), owner_(owner), orientation_(orientation) {
    setObjectName(orientation == 0 ? QStringLiteral("XOverlayPlot")
                                   : QStringLiteral("YOverlayPlot"));
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (owner_.Kit().RunBusy) return;
    QPainter painter(this);
    QtCanvas canvas(painter, logicalDpiY());
    owner_.PaintOverlaySide(canvas, orientation_, false);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || orientation_ != 1) return;
    if (const std::optional<int> k = labelAt(e))
      owner_.LabelMouseDown(LabelId{LabelKind::Overlay, *k}, false, screenPos(e));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton)
      owner_.LabelDragOver(screenPos(e), e->modifiers() & Qt::ControlModifier);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) owner_.LabelEndDrag();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // A double click during a drag is ignored, so a label cannot go into editing while it is being
    // moved.
    if (e->button() != Qt::LeftButton || orientation_ != 1 || owner_.Kit().Dragging) return;
    if (const std::optional<int> k = labelAt(e)) owner_.EditDblClick({LabelKind::Overlay, *k});
  }

 private:
  // Returns the overlay label under the mouse, or nothing. Labels are tested from the last to the
  // first, so the higher index wins where two overlap; right and bottom edges do not count as
  // inside.
  std::optional<int> labelAt(const QMouseEvent* e) const {
    const OverlayLayout& ov = owner_.Layout().Overlay;
    // Label rectangles are in the parent's coordinates, so the widget's own position is added: a
    // click at (5, 10) in a plot placed at (20, 40) is tested as (25, 50).
    const Point at{int(e->position().x()) + x(), int(e->position().y()) + y()};
    const int n = owner_.Ordination().RankMode ? kOverlayLabelsInRankMode : kOverlayLabelCount;
    for (int k = n - 1; k >= 0; --k) {
      const Rect& r = ov.Labels[static_cast<std::size_t>(k)];
      const Point d =
          owner_.LabelPlaces().Offset({LabelKind::Overlay, k}, owner_.Ordination().AxisPair);
      if (r.left + d.x <= at.x && at.x < r.right + d.x && r.top + d.y <= at.y &&
          at.y < r.bottom + d.y)
        return k;
    }
    return std::nullopt;
  }
  TGraphMainForm& owner_;
  int orientation_;
};

}  // namespace

void TGraphMainForm::CreateGroupingControls() {
  // A second call does nothing. The three widgets are children of client_, which deletes them, and
  // the index in sides_ is the orientation passed on: 0 below, 1 left.
  if (legend_) return;
  legend_ = new TLegendPlot(*this, client_);
  legend_->hide();
  for (int k = 0; k < 2; ++k) {
    sides_[static_cast<std::size_t>(k)] = new TOverlayAxisPlot(*this, k, client_);
    sides_[static_cast<std::size_t>(k)]->hide();
  }
}

// The dialog stays with the caller, which compares the result with QDialog::Accepted and can still
// read the entered values afterwards.
int TGraphMainForm::RunSmallDialog(QDialog& dialog) {
  ConnectHelpButton(dialog, [this](int context) { host_.ShowHelp(context); });
  return host_.RunDialog(dialog);
}

// The legend and the side plots follow the layout; a dragged legend keeps its offset.
void TGraphMainForm::PlaceSideWidgets() {
  // CreateGroupingControls makes the legend and both side plots together, so this one test covers
  // sides_ as well.
  if (!legend_) return;
  const bool shown = plot_ && plot_->isVisible() && !layout_.NothingToPlot;
  if (shown && layout_.LegendShown) {
    const Rect& r = layout_.Legend;
    legend_->setGeometry(r.left + Legend.DragOffset.x, r.top + Legend.DragOffset.y, r.width(),
                         r.height());
    legend_->show();
    legend_->update();
  } else {
    legend_->hide();
  }
  const bool sides = shown && layout_.Overlay.Active && Overlay.HasOverlayPlots;
  for (int k = 0; k < 2; ++k) {
    QWidget* w = sides_[static_cast<std::size_t>(k)];
    if (!sides) {
      w->hide();
      continue;
    }
    const Rect& r = k == 0 ? layout_.Overlay.Lower.Bounds : layout_.Overlay.Left.Bounds;
    w->setGeometry(r.left, r.top, r.width(), r.height());
    // At the bottom of the stacking order a side plot neither covers nor takes the mouse from a
    // sibling it overlaps.
    w->lower();
    w->show();
    w->update();
  }
}

void TGraphMainForm::PaintLegend(Canvas& canvas, Point origin, bool bw) {
  // Label places and captions are paired by index below. If the groups changed from 3 to 5 and the
  // layout still has 3 places, nothing is drawn until the layout is made again.
  if (!layout_.LegendShown || layout_.LegendLabels.size() != Legend.Captions.size()) return;
  const model::GraphOptionsSection& section = host_.GraphOptions();
  const model::TGraphOptions& o = section.GraphOptions;
  LegendLayout l;
  l.legend = layout_.Legend;
  l.origin = origin;
  l.showFrame = o.ShowLegendFrame;
  // A shown frame is one unit heavier when printing: weight 2 becomes 3 on paper and stays 2 on
  // the screen.
  l.frameWeight = o.WeightLegendFrame + ((Out.Printing && o.ShowLegendFrame) ? 1 : 0);
  l.transparent = o.TransparentLegends;
  l.symbolX = layout_.SymbolX;
  l.symbolSize = layout_.SymbolSize;
  l.title = {layout_.LegendTitleLabel, text::toUtf8(Legend.Title)};
  for (std::size_t k = 0; k < Legend.Captions.size(); ++k)
    l.entries.push_back({{layout_.LegendLabels[k], Legend.Captions[k]}, Legend.FirstRows[k]});
  // The captions are drawn with the symbols, on the screen as on an output canvas.
  l.exporting = true;
  l.font = ToCanvasFont(section.GraphFonts[kFontLegendLabels], Kit().Foreground());
  DrawLegend(canvas, l, Kit(), bw);
}

void TGraphMainForm::PaintOverlaySide(Canvas& canvas, int orientation, bool bw) {
  if (!Overlay.HasOverlayPlots || !layout_.Overlay.Active) return;
  OverlayDrawInputs od;
  od.Values = Overlay.Values;
  od.InterceptX = Overlay.Stats.X.Intercept;
  od.SlopeX = Overlay.Stats.X.Slope;
  od.InterceptY = Overlay.Stats.Y.Intercept;
  od.SlopeY = Overlay.Stats.Y.Slope;
  od.Captions = Overlay.Stats.Captions;
  // Captions 2 and 5 are the axis titles, which have their own source in AxisTitles; the loop
  // below therefore passes over them when it puts in edited texts.
  od.Captions[2] = AxisTitles.XCaption(Graph);
  od.Captions[5] = AxisTitles.YCaption(Graph);
  for (int k = 0; k < kOverlayLabelCount; ++k) {
    const auto it = EditedCaptions.find({LabelKind::Overlay, k});
    if (it != EditedCaptions.end() && k != 2 && k != 5)
      od.Captions[static_cast<std::size_t>(k)] = it->second;
  }
  // Offsets are looked up by label and axis pair, as in labelAt, so a label is hit where it is
  // drawn.
  for (int k = 0; k < kOverlayLabelCount; ++k)
    od.LabelOffsets[static_cast<std::size_t>(k)] =
        LabelOffsets.Offset({LabelKind::Overlay, k}, Graph.AxisPair);
  const OverlaySide& side = orientation == 0 ? layout_.Overlay.Lower : layout_.Overlay.Left;
  DrawOverlaySide(canvas, layout_, side, Graph, od, DrawInputs(), bw);
}

// ---- Overlay commands ----------------------------------------------------------------------

void TGraphMainForm::OverlayMainSpeedButtonClick() { OverlaySpeedButtonClick(kOverlayMain); }
void TGraphMainForm::OverlaySecondSpeedButtonClick() { OverlaySpeedButtonClick(kOverlaySecond); }

void TGraphMainForm::OverlaySpeedButtonClick(int kind) {
  GraphKit& kit = Kit();
  if (kit.RunBusy) return;
  QToolButton* button = kindButtons_[static_cast<std::size_t>(kind)];
  // The button must be down before the variable is chosen, because MakeColorList reads the main
  // overlay's button to decide whether the main matrix has to be loaded again.
  AllButtonsUp();
  button->setChecked(true);
  if (plotKind_ == kind) return;
  // From here each way out has to clear RunBusy, or later commands and painting would stay
  // blocked.
  kit.RunBusy = true;
  FreeGraphs();
  const int matrix = kind == kOverlayMain ? 0 : 1;
  if (!EntitiesMatchMatrix(matrix)) {
    button->setChecked(false);
    kit.RunBusy = false;
    UpdateButtons();
    return;
  }
  // The scatter plot comes first, since CreateOverlayAxisPlots fails without plot_.
  CreateScatterPlot(kind);
  if (!CreateOverlayAxisPlots(matrix)) {
    FreeGraphs();
    button->setChecked(false);
    kit.RunBusy = false;
    UpdateButtons();
    if (!kit.MatrixDataMessage.empty()) host_.ShowError(kit.MatrixDataMessage);
    return;
  }
  const std::optional<MatrixHeader> header = kit.OpenMatrix(static_cast<MatrixWhich>(matrix));
  Overlay.Columns = header ? header->ColNames : text::SheetTexts{};
  overlayCombo_->clear();
  for (const text::SheetText& c : Overlay.Columns) overlayCombo_->addItem(gui::FromWorksheet(c));
  // Cleared before the call below, which restores the flag it finds on entry; left set, it would
  // stay set afterwards.
  kit.RunBusy = false;
  OverlayVarComboBoxChange(0);
  UpdateButtons();
}

bool TGraphMainForm::CreateOverlayAxisPlots(int matrix) {
  if (!plot_ || !Kit().LoadMatrixData(static_cast<MatrixWhich>(matrix))) return false;
  if (!LoadedRowsMatch(matrix)) return false;
  // Set only after the matrix is loaded and its rows match the graph, so the code that tests this
  // flag can pair matrix rows with row points.
  Overlay.HasOverlayPlots = true;
  Overlay.Matrix = matrix;
  return true;
}

// Replacing the whole state drops values, statistics and columns in one step. The null tests allow
// a call before the controls exist.
void TGraphMainForm::FreeOverlay() {
  Overlay = OverlayState{};
  if (overlayCombo_) overlayCombo_->clear();
  for (QWidget* w : sides_)
    if (w) w->hide();
}

void TGraphMainForm::OverlayVarComboBoxChange(int item) {
  if (!plot_ || !Overlay.HasOverlayPlots) return;
  GraphKit& kit = Kit();
  // StepOverlay calls this with RunBusy already set, so the earlier value is restored at the end
  // instead of plain false.
  const bool wasBusy = kit.RunBusy;
  kit.RunBusy = true;
  Overlay.OverlayIndex = item;
  if (overlayCombo_->currentIndex() != item) overlayCombo_->setCurrentIndex(item);
  host_.WorkingMsg(true);
  const MatrixWhich loaded = kit.MatrixDataIndex;
  const std::optional<MatrixHeader> header = kit.OpenMatrix(loaded);
  Overlay.QuantitativeOverlay = false;
  if (header && item >= 0 && item < static_cast<int>(header->ColTypes.size())) {
    const char type = header->ColTypes[static_cast<std::size_t>(item)];
    Overlay.QuantitativeOverlay = type == 'Q';
    // PendingGroupVariable keeps the group picked in SelectGroupClick. If that was 1 and a
    // categorical overlay switched GroupVariable to 3, the next quantitative overlay brings back
    // 1.
    if (Overlay.QuantitativeOverlay && kit.GroupVariable != kit.PendingGroupVariable) {
      kit.GroupVariable = kit.PendingGroupVariable;
      MakeColorList(true);
    }
    // A categorical variable of the second matrix groups the rows.
    if (loaded == MatrixWhich::Second && type == 'C' && kit.GroupingVariables) {
      // The position in the grouping list is not the column number, so the variable is found by
      // name; the first match is taken. PendingGroupVariable is left alone, which keeps the user's
      // own choice.
      const text::SheetText& name = header->ColNames[static_cast<std::size_t>(item)];
      for (std::size_t i = 0; i < kit.GroupingVariables->size(); ++i)
        if ((*kit.GroupingVariables)[i].Name == name) {
          kit.GroupVariable = static_cast<int>(i);
          MakeColorList(true);
          break;
        }
    }
  }
  const model::TGraphOptions& o = host_.GraphOptions().GraphOptions;
  Overlay.OverlayActive = Overlay.QuantitativeOverlay && o.ShowQuantitative;
  // Cleared for every kind of variable, so nothing of the previous one remains when the new one is
  // not quantitative.
  Overlay.Values.clear();
  Overlay.Stats = OverlayStatistics{};
  // Texts typed over the correlation labels belonged to the previous variable.
  for (int k = 0; k < kOverlayLabelCount; ++k) EditedCaptions.erase({LabelKind::Overlay, k});
  if (Overlay.QuantitativeOverlay) {
    if (const std::optional<ValueSpan> span = kit.ColumnRange(item)) OverlaySpan = *span;
    // Value i belongs to row point i. The values are filled even when ShowQuantitative is off;
    // only the statistics depend on OverlayActive.
    for (std::size_t i = 0; i < Graph.RowPoints.size(); ++i)
      Overlay.Values.push_back(CellValue(kit.MatrixData, static_cast<int>(i), item));
  }
  if (Overlay.OverlayActive) {
    // The statistics' captions as the canvas shows them.
    const std::string name = item >= 0 && item < static_cast<int>(Overlay.Columns.size())
                                 ? text::toUtf8(Overlay.Columns[static_cast<std::size_t>(item)])
                                 : std::string();
    Overlay.Stats = ComputeOverlayStatistics(Graph, kit.MatrixData, item, name,
                                             StartAbortableLoop(), kit.MatrixTyped);
  }
  host_.WorkingMsg(false);
  kit.RunBusy = wasBusy;
  FormResize();
}

void TGraphMainForm::StepOverlay(int by) {
  GraphKit& kit = Kit();
  if (kit.RunBusy || kit.LabelEditing || !Overlay.HasOverlayPlots) return;
  const int next = Overlay.OverlayIndex + by;
  // Stepping stops at the ends and does not wrap: with 5 entries and index 4, a step of 1 gives 5
  // and is refused.
  if (next < 0 || next >= overlayCombo_->count()) return;
  kit.RunBusy = true;
  OverlayVarComboBoxChange(next);
  kit.RunBusy = false;
  // Side plots draw nothing while RunBusy is set, so a repaint is requested once it is cleared.
  if (plot_) plot_->update();
  for (QWidget* w : sides_) w->update();
}

// Down goes to the next entry, which is lower in the list and has the higher index.
void TGraphMainForm::OverlaySpinButtonDownClick() { StepOverlay(1); }
void TGraphMainForm::OverlaySpinButtonUpClick() { StepOverlay(-1); }

// ---- Grouping ---------------------------------------------------------------------------------

void TGraphMainForm::MakeColorList(bool createLabels) {
  GraphKit& kit = Kit();
  // A window left open while the second matrix was edited, saved or replaced: its grouping
  // lists went with the matrix they came from, and are made again from it as it is now.
  kit.DropStaleCopies();
  if (!kit.GroupingVariables && plot_) MakeGroupingLists();
  const model::TGraphOptions& o = host_.GraphOptions().GraphOptions;
  if (!(o.ColorCode || o.SymbolCode || o.ColorCodeVectors) || !plot_ || !kit.GroupingVariables)
    return;
  if (kit.GroupVariable < 0 || kit.GroupVariable >= static_cast<int>(kit.GroupingVariables->size()))
    return;
  // Group codes come from the second matrix even when the overlay shows the main one. This load
  // replaces the matrix data in the kit, so both later exits load the main matrix again for a main
  // overlay.
  if (!kit.LoadMatrixData(MatrixWhich::Second)) return;
  kit.FreeColorList();
  const GroupingVariable gv = (*kit.GroupingVariables)[static_cast<std::size_t>(kit.GroupVariable)];
  const bool overlayMain = kindButtons_[kOverlayMain]->isChecked();
  // A code single precision cannot hold would be another group's; more groups than
  // symbols and colours cannot be told apart: either way no coding, no legend.
  const std::optional<std::string> refusal = kit.GroupCodeRefusal(gv);
  const std::optional<CategoryList> list =
      refusal
          ? std::nullopt
          : MakeCategoryList(kit.MatrixData, gv.Column, static_cast<int>(Graph.RowPoints.size()));
  if (!list) {
    Legend.Captions.clear();
    Legend.FirstRows.clear();
    host_.WorkingMsg(false);
    host_.ShowError(refusal.value_or(model::CategoryLimitMsg(gv.Name)));
    if (overlayMain) kit.LoadMatrixData(MatrixWhich::Main);
    return;
  }
  kit.ColorList = list->ColorList;
  // Without createLabels only the colour list is renewed; the legend keeps its title and captions.
  if (createLabels) {
    Legend.Title = gv.Name;
    Legend.Captions.clear();
    Legend.FirstRows.clear();
    // Captions and first rows are added in pairs, because PaintLegend reads both with the same
    // index.
    for (const Category& c : list->Categories) {
      Legend.Captions.push_back(CategoryCaption(c.Value));
      Legend.FirstRows.push_back(c.FirstRow);
    }
  }
  if (overlayMain) kit.LoadMatrixData(MatrixWhich::Main);
}

void TGraphMainForm::GroupsClick() {
  const model::TGraphOptions& o = host_.GraphOptions().GraphOptions;
  // The item follows the same three options as MakeColorList, which does nothing when all are off.
  groupsItem_->setEnabled(o.SymbolCode || o.ColorCode || o.ColorCodeVectors);
}

void TGraphMainForm::SelectGroupClick() {
  GraphKit& kit = Kit();
  if (kit.RunBusy || !kit.GroupingVariables) return;
  text::SheetTexts names;
  for (const GroupingVariable& v : *kit.GroupingVariables) names.push_back(v.Name);
  TColorGroupForm form(names, kit.GroupVariable, this);
  if (RunSmallDialog(form) != QDialog::Accepted) return;
  const int chosen = form.ItemIndex();
  if (chosen < 0 || chosen >= static_cast<int>(names.size())) return;
  // Both are set, so the choice takes effect now and is also the one a later quantitative overlay
  // returns to.
  kit.GroupVariable = kit.PendingGroupVariable = chosen;
  GroupVariableName = names[static_cast<std::size_t>(chosen)];
  MakeColorList(true);
  if (host_.GraphOptions().GraphOptions.LabelsFrom == 2) LoadRowLabels();
  FormResize();
}

}  // namespace fw::graph

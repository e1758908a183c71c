// Point labels and dragging in the 2-D ordination graph: labels of whole lists made
// within the 600-point limit, row-label texts by "Labels From", the point labelling
// dialog of a right click on empty space, and the dragging of labels and the legend
// with the left button (Ctrl locks the first movement's main direction).
#include <QApplication>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

#include "fenwix/formats/charset.h"
#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/grouping.h"

namespace fw::graph {

// Decides for rows (f = 0) and columns (f = 1) whether whole-list labels can be made. Whole-list
// labelling clears the list's single-point toggle first. A list within the limit is marked as
// created and is skipped on later calls; for a longer one the user is asked, and after No the
// option stays on, so the next call asks again.
void TGraphMainForm::CheckLabelsAssigned() {
  if (!plot_) return;
  model::TGraphOptions& o = host_.GraphOptions().GraphOptions;
  if (o.LabelPointsRow) Files.LabelsToggled[0] = false;
  if (o.LabelPointsCol) Files.LabelsToggled[1] = false;
  for (int f = 0; f < 2; ++f) {
    const std::vector<GraphPoint>* list =
        f == 0 ? &Graph.RowPoints : (Graph.ColPoints ? &*Graph.ColPoints : nullptr);
    // A reference into the host's options: answering Yes below changes the preference itself, not
    // a copy.
    bool& option = f == 0 ? o.LabelPointsRow : o.LabelPointsCol;
    if (!list || Files.LabelsCreated[static_cast<std::size_t>(f)] || !option || list->empty())
      continue;
    const int n = static_cast<int>(list->size());
    if (n <= kMaxLabels) {
      Files.LabelsCreated[static_cast<std::size_t>(f)] = true;
      continue;
    }
    // Yes turns the list's labelling off, so that single points can be labelled.
    if (host_.Ask(Question::ErrorYesNo,
                  LabelLimitQuestion(text::toUtf8(f == 0 ? RowEntity() : ColEntity()), n)))
      option = false;
  }
}

// Builds the row captions that replace the points' own names. Source 0 drops them, 1 takes the
// second matrix's row names, 2 the codes of the current grouping variable. When source 1 or 2
// yields no texts, the captions from before stay.
void TGraphMainForm::LoadRowLabels() {
  GraphKit& kit = Kit();
  const int from = host_.GraphOptions().GraphOptions.LabelsFrom;
  text::SheetTexts names;
  for (const GraphPoint& p : Graph.RowPoints) names.push_back(p.Name);
  std::optional<text::SheetTexts> texts;
  if (from == 0) {
    RowCaptions.reset();
    return;
  }
  if (from == 1) {
    const std::optional<text::SheetTexts> second = host_.Matrix(1).RowNames;
    texts = RowLabelTexts(1, names, second ? &*second : nullptr, {}, -1);
  } else if (from == 2 && kit.GroupingVariables && !kit.GroupingVariables->empty() &&
             kit.GroupVariable >= 0 &&
             kit.GroupVariable < static_cast<int>(kit.GroupingVariables->size()) &&
             kit.LoadMatrixData(MatrixWhich::Second)) {
    const GroupingVariable& gv = (*kit.GroupingVariables)[std::size_t(kit.GroupVariable)];
    // A code single precision cannot hold labels no point; the colour coding names it,
    // or, without coding, the labels do.
    if (const std::optional<std::string> refusal = kit.GroupCodeRefusal(gv)) {
      const model::TGraphOptions& o = host_.GraphOptions().GraphOptions;
      if (!(o.ColorCode || o.SymbolCode || o.ColorCodeVectors)) host_.ShowError(*refusal);
    } else {
      texts = RowLabelTexts(2, names, nullptr, kit.MatrixData, gv.Column);
    }
    // Source 2 has loaded the second matrix into the kit; a pressed main-matrix overlay button
    // means the main one is wanted there again.
    if (kindButtons_[kOverlayMain]->isChecked()) kit.LoadMatrixData(MatrixWhich::Main);
  }
  if (texts) RowCaptions = std::move(texts);
}

void TGraphMainForm::PointLabelDialog() {
  const model::TGraphOptions& o = host_.GraphOptions().GraphOptions;
  // An empty item list stands for "not offered" from here on: the loop after the dialog skips such
  // a list and leaves its marks alone.
  std::array<TPtLabelForm::Items, 2> items;
  for (int f = 0; f < 2; ++f) {
    const bool listed = f == 0 ? (!o.LabelPointsRow && o.PlotPointsRow)
                               : (!o.LabelPointsCol && o.PlotPointsCol && Graph.ColPoints &&
                                  !Overlay.QuantitativeOverlay);
    if (!listed) continue;
    const std::vector<GraphPoint>& list = f == 0 ? Graph.RowPoints : *Graph.ColPoints;
    // The marks may be shorter than the list, since they get their length at the first toggle; a
    // point beyond their end counts as unmarked. Marks left from before count only while
    // LabelsToggled is set.
    const std::vector<bool>& shown = Files.LabelShown[static_cast<std::size_t>(f)];
    for (std::size_t i = 0; i < list.size(); ++i)
      items[static_cast<std::size_t>(f)].emplace_back(
          list[i].Name,
          Files.LabelsToggled[static_cast<std::size_t>(f)] && i < shown.size() && shown[i]);
  }
  if (items[0].empty() && items[1].empty()) return;
  TPtLabelForm form(items[0], items[1], RowEntity(), ColEntity(), this);
  if (RunSmallDialog(form) != QDialog::Accepted) return;
  for (int f = 0; f < 2; ++f) {
    if (items[static_cast<std::size_t>(f)].empty()) continue;
    const std::vector<bool> marks = form.Marks(f);
    const int count = static_cast<int>(std::count(marks.begin(), marks.end(), true));
    // The two lists are judged apart: with the limit of 600, 601 ticked rows are refused and keep
    // their former marks, while 20 ticked columns are still taken.
    if (count > kMaxLabels) {
      host_.ShowError(LabelLimitText(text::toUtf8(f == 0 ? RowEntity() : ColEntity()), count));
      continue;
    }
    Files.LabelShown[static_cast<std::size_t>(f)] = marks;
    Files.LabelsToggled[static_cast<std::size_t>(f)] = true;
  }
  if (plot_) plot_->update();
}

void TGraphMainForm::ZeroLabelMoved() { LabelOffsets.ZeroLabelMoved(); }

// ---- Dragging ---------------------------------------------------------------------------------

void TGraphMainForm::LabelMouseDown(std::optional<LabelId> label, bool legend, Point screen) {
  if (Kit().LabelEditing) return;
  if (legend) {
    // A hidden legend is not dragged.
    if (!legend_ || !legend_->isVisible()) return;
    legend_->raise();
  } else if (!label) {
    return;
  }
  // The press is only recorded here; nothing moves before LabelDragOver. Exactly one of legend and
  // label is the target, so a pending drag without the legend has a label to dereference.
  dragLegend_ = legend;
  dragLabel_ = legend ? std::nullopt : label;
  drag_.Begin(screen);
  pressAt_ = screen;
  dragPending_ = true;
}

// Moves the pressed target by the latest mouse step. The start distance is the sum of both
// directions: with a system distance of 10, 6 right and 3 down (9) does nothing yet, while 6 and 4
// starts the drag.
void TGraphMainForm::LabelDragOver(Point screen, bool ctrl) {
  if (!dragPending_) return;
  // The drag starts once the mouse has left the system's drag distance.
  if (!drag_.Dragging() && std::abs(screen.x - pressAt_.x) + std::abs(screen.y - pressAt_.y) <
                               QApplication::startDragDistance())
    return;
  const Point d = drag_.Move(screen, ctrl);
  Kit().Dragging = true;
  if (dragLegend_) {
    // The offset is summed besides moving the widget, because PaintPlot places the legend on an
    // output canvas from the offset and not from the widget.
    Legend.DragOffset.x += d.x;
    Legend.DragOffset.y += d.y;
    legend_->move(legend_->x() + d.x, legend_->y() + d.y);
    return;
  }
  LabelOffsets.Drag(*dragLabel_, Graph.AxisPair, d);
  if (dragLabel_->Kind == LabelKind::Overlay)
    sides_[1]->update();
  else if (plot_)
    plot_->update();
}

// Ends a drag, or a press that never became one, and returns whether something moved. The plot's
// release handler treats true as the end of the click, so that no point action follows a drag.
bool TGraphMainForm::LabelEndDrag() {
  dragPending_ = false;
  dragLabel_.reset();
  dragLegend_ = false;
  const bool moved = drag_.End();
  Kit().Dragging = false;
  if (moved) client_->update();
  return moved;
}

}  // namespace fw::graph

// The ordered main matrix window: the main matrix as a coded table ordered by the
// scores of the Row and Col windows' graph score files on the axis chosen in the
// "&Axis" menu, with outlines per axis and names edited in place, none of it kept
// beyond the showing.
#pragma once

#include "fenwix/resultcore/ordered_matrix.h"
#include "fenwix/results_gui/ordered_table_window.h"

namespace fw::results_gui {

class TOrderedMatrixForm final : public TOrderedTableWindow {
 public:
  explicit TOrderedMatrixForm(ResultWindowHost& host, QWidget* parent = nullptr);

  void PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) override;
  void SetCaption() override;
  // Axis 1, 2 or 3 of the "&Axis" menu.
  void AxisClick(int axis);

  const resultcore::OrderedMatrixView& View() const { return view_; }
  const std::vector<resultcore::OutlineBox>& Outlines() const override { return view_.Outlines(); }

 protected:
  bool ReadData(const std::string& file) override;
  void LayoutPicture(int width, int height) override;
  const resultcore::TableGrid* Grid() const override;
  std::vector<resultcore::OutlineBox>& MutableOutlines() override { return view_.Outlines(); }
  text::SheetText HintAt(resultcore::Cell cell) const override { return view_.HintAt(cell); }
  std::optional<resultcore::LabelEditTarget> LabelAt(graph::Point p) const override {
    return view_.LabelAt(p);
  }
  void SetName(const resultcore::LabelEditTarget& t, const text::SheetText& text) override {
    view_.SetName(t, text);
  }
  text::SheetTexts DisplayRowNames() const override { return view_.DisplayRowNames(); }
  text::SheetTexts DisplayColumnNames() const override { return view_.DisplayColumnNames(); }
  std::optional<int> RowPlaceOf(const text::SheetText& name) const override {
    return view_.RowPlaceOf(name);
  }
  std::optional<int> ColumnPlaceOf(const text::SheetText& name) const override {
    return view_.ColumnPlaceOf(name);
  }
  const char* IdleHint() const override;
  bool CodingFixed() const override { return view_.Coding().NegativeValues(); }
  bool IsOrderedMatrix() const override { return true; }

  QSize PictureSize() const override;
  void SetGroupCoding(std::optional<resultcore::GroupCoding> coding) override {
    KeepLegendTexts(coding);
    view_.SetGrouping(std::move(coding));
  }
  int PictureRowHeight() const override { return view_.GetLayout().H; }
  std::vector<resultcore::ScreenLabel> ScreenLabels() const override {
    return view_.ScreenLabels();
  }

 private:
  void UpdateAxisMenu();
  resultcore::OrderedMatrixView view_;
  std::optional<std::string> rowFile_, colFile_;
};

}  // namespace fw::results_gui

// The two-way dendrogram window: both trees of a two-way cluster analysis around the
// main matrix ordered by them and coded, read from a two-way dendrogram file; nodes
// show their level on a click and swap their subtrees on a right click; outlines,
// the leaf order and edited names are saved back into the file.
#pragma once

#include "fenwix/resultcore/twoway.h"
#include "fenwix/results_gui/ordered_table_window.h"

namespace fw::results_gui {

inline constexpr int kTwoWayKind = 6;

class TDendrogramTwoWayGraphForm final : public TOrderedTableWindow {
 public:
  explicit TDendrogramTwoWayGraphForm(ResultWindowHost& host, QWidget* parent = nullptr);

  void PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) override;

  const resultcore::TwoWayView& View() const { return view_; }
  const std::vector<resultcore::OutlineBox>& Outlines() const override { return view_.Outlines(); }
  bool NodeButtonShown() const { return nodeShown_; }
  resultcore::TreeNode ButtonNode() const { return node_; }

 protected:
  bool ReadData(const std::string& file) override;
  void LayoutPicture(int width, int height) override;
  bool SaveDataFile(const std::string& target) override;
  const resultcore::TableGrid* Grid() const override;
  std::vector<resultcore::OutlineBox>& MutableOutlines() override { return view_.Outlines(); }
  text::SheetText HintAt(resultcore::Cell cell) const override { return view_.HintAt(cell); }
  std::optional<resultcore::LabelEditTarget> LabelAt(graph::Point p) const override {
    return view_.LabelAt(p);
  }
  void SetName(const resultcore::LabelEditTarget& t, const text::SheetText& text) override {
    view_.SetName(t, text);
  }
  text::SheetTexts DisplayRowNames() const override {
    return view_.DisplayNames(resultcore::kRowTree);
  }
  text::SheetTexts DisplayColumnNames() const override {
    return view_.DisplayNames(resultcore::kColumnTree);
  }
  const char* IdleHint() const override;
  bool CodingFixed() const override { return view_.Coding().NegativeValues(); }

  QSize PictureSize() const override;
  void SetGroupCoding(std::optional<resultcore::GroupCoding> coding) override {
    KeepLegendTexts(coding);
    view_.SetGrouping(std::move(coding));
  }
  int PictureRowHeight() const override { return view_.GetLayout().H; }
  std::vector<resultcore::ScreenLabel> ScreenLabels() const override {
    const auto& L = view_.GetLayout();
    if (!L.Valid) return {};
    return resultcore::TableScreenLabels(L.Title, L.Legend, L.Groups);
  }
  bool NodeMouseDown(QMouseEvent* e) override;
  void NodeMouseMove(graph::Point p) override;
  void PaintScreenOverlay(graph::Canvas& canvas) override;
  void showEvent(QShowEvent* event) override;

 private:
  resultcore::TwoWayView view_;
  bool nodeShown_ = false;
  resultcore::TreeNode node_;
  graph::Point nodeAt_{};
};

}  // namespace fw::results_gui

// The cluster dendrogram window: the tree of a dendrogram file with the items' names,
// the distance and information scales, the group coding of the items by a categorical
// column of the second matrix with its legend, on the result-window frame. The picture
// is as high as its items need and scrolls; it prints over as many pages as the user
// chooses, as one print job.
#pragma once

#include <optional>

#include "fenwix/kit/qt_canvas.h"
#include "fenwix/resultcore/dendrogram_view.h"
#include "fenwix/results_gui/result_window.h"

class QAction;
class QMenu;

namespace fw::results_gui {

inline constexpr int kDendrogramKind = 5;

class TDendrogramGraphForm final : public TResultWindow {
 public:
  explicit TDendrogramGraphForm(ResultWindowHost& host, QWidget* parent = nullptr);

  void PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) override;
  void PreferencesClick() override;
  // Multi-page printing: the pages dialog, the print dialog, then the chosen pages.
  void PrintClick() override;
  // Prints pages first..last of `pages` bands of the picture on `printer`, one job.
  void PrintPages(QPrinter& printer, int pages, int first, int last);

  // Read-only view for tests.
  const resultcore::DendrogramView& View() const { return view_; }
  int PreferencesPage() const { return page_; }
  // The pages suggested for printing the picture at the printer's resolution.
  int SuggestedPages(const QPrinter& printer) const;

 protected:
  bool ReadData(const std::string& file) override;
  void LayoutPicture(int width, int height) override;
  bool SaveBW() const override;
  bool CopyBW() const override;
  bool PrintBW() const override;
  graph::GraphBackground Background() const override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void SetGroupCoding(std::optional<resultcore::GroupCoding> coding) override;
  std::vector<resultcore::ScreenLabel> ScreenLabels() const override {
    return view_.ScreenLabels();
  }

 private:
  const model::TDendrogramOptions& Options() const;

  resultcore::DendrogramView view_;
  graph::QtTextMeasurer measurer_;
  std::optional<resultcore::PageBand> band_;
  std::string legendVariable_;  // the grouping variable whose legend texts the user typed
  int page_ = 0;
};

}  // namespace fw::results_gui

// "Dendrogram Pages": over how many pages a dendrogram is printed, with the number
// suggested for its size.
#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

namespace fw::results_gui {

class TDendrogramPages final : public QDialog {
 public:
  // `pages`: the count last chosen (1..100); `suggested`: the pages the picture needs.
  TDendrogramPages(int pages, int suggested, QWidget* parent = nullptr);
  int Pages() const;

  QSpinBox* PagesEdit = nullptr;
  QLabel* PagesToPrintLabel = nullptr;
};

}  // namespace fw::results_gui

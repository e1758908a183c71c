// "Dendrogram Pages": over how many pages a dendrogram is printed, with the number
// suggested for its size. "&Help" and F1 open its help page.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;

namespace fw::results_gui {

inline constexpr int kDendrogramPagesHelpContext = 4580;

class TDendrogramPages final : public QDialog {
 public:
  // `pages`: the count last chosen (1..100); `suggested`: the pages the picture needs;
  // `showHelp` asks for a help context's page.
  TDendrogramPages(int pages, int suggested, std::function<void(int context)> showHelp,
                   QWidget* parent = nullptr);
  int Pages() const;

  QSpinBox* PagesEdit = nullptr;
  QLabel* PagesToPrintLabel = nullptr;
  QPushButton* HelpButton = nullptr;
};

}  // namespace fw::results_gui

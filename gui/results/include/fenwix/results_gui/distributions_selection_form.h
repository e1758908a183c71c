// "Distributions": the choice of the distributions the plot shows together (at most 32)
// and of the vertical axis title they share. OK refuses too many, none, or a title of
// blanks, with the focus on the list or the edit; Cancel changes nothing.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "fenwix/formats/sheet_text.h"
#include "fenwix/graph/graph_hosts.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace fw::results_gui {

class TSpeciesListForm final : public QDialog {
 public:
  TSpeciesListForm(graph::GraphWindowHost& services, const text::SheetTexts& items,
                   const std::vector<int>& selected, const std::string& verticalTitle,
                   QWidget* parent = nullptr);

  // After OK: the chosen entries in list order and the trimmed title.
  const std::vector<int>& Selected() const { return selected_; }
  const std::string& VerticalAxisTitle() const { return title_; }

  QListWidget* SpeciesListBox = nullptr;
  QLineEdit* Vertical2DAxisEdit = nullptr;
  QPushButton* SelectAllButton = nullptr;
  void done(int result) override;

 private:
  graph::GraphWindowHost& services_;
  std::vector<int> selected_;
  std::string title_;
};

}  // namespace fw::results_gui

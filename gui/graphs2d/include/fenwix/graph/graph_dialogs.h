// Small modal dialogs of the graph windows: the choice of the grouping variable and
// of the points to label. Each has OK, Cancel and Help buttons; Enter acts as OK.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace fw::graph {

// The Help button of a small graph dialog; its help context is the dialog's HelpContext.
QPushButton* DialogHelpButton(QDialog& dialog);
int DialogHelpContext(const QDialog& dialog);

// "Select Grouping Variable": one of the categorical variables of the second matrix.
class TColorGroupForm : public QDialog {
 public:
  TColorGroupForm(const std::vector<std::string>& variables, int itemIndex, QWidget* parent = nullptr);
  int ItemIndex() const;  // the variable chosen; -1 for none

  QListWidget* ColorCategoryListBox = nullptr;
};

// "Label Points": the rows and the columns whose labels are shown, each list with a
// "Clear" button; a list without items is hidden.
class TPtLabelForm : public QDialog {
 public:
  using Items = std::vector<std::pair<std::string, bool>>;  // name, marked
  TPtLabelForm(const Items& rows, const Items& cols, const std::string& rowEntity, const std::string& colEntity,
               QWidget* parent = nullptr);
  std::vector<bool> Marks(int list) const;  // 0 rows, 1 columns
  void ClearButtonClick(int tag);           // deselects every item of its list

  QListWidget* StandsListBox = nullptr;
  QListWidget* SpeciesListBox = nullptr;
  QLabel* StandsLabel = nullptr;
  QLabel* SpeciesLabel = nullptr;
  QPushButton* StandsClearButton = nullptr;
  QPushButton* SpeciesClearButton = nullptr;
};

}  // namespace fw::graph

// The find-and-replace dialog of the Result window: the text to find and its
// replacement, match case and whole words, and the buttons Find Next, Replace, Replace
// All and Cancel. It is not modal; each button sends one search request.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace fw::gui {

enum class FindAction { Find, Replace, ReplaceAll };

class TReplaceDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit TReplaceDialog(QWidget* parent = nullptr);

  QLineEdit* FindEdit = nullptr;
  QLineEdit* ReplaceEdit = nullptr;
  QCheckBox* MatchCaseCheckBox = nullptr;
  QCheckBox* WholeWordCheckBox = nullptr;
  QPushButton* FindNextButton = nullptr;
  QPushButton* ReplaceButton = nullptr;
  QPushButton* ReplaceAllButton = nullptr;
  QPushButton* CancelButton = nullptr;

  QString FindText() const;
  QString ReplaceText() const;
  bool MatchCase() const;
  bool WholeWord() const;

 signals:
  void Find(fw::gui::FindAction action);
};

}  // namespace fw::gui

// The find-and-replace dialog of the Result window: the text to find and its
// replacement, match case and whole words, and the buttons Find Next, Replace, Replace
// All, Cancel and Help (the page of the Result window, where the search is told). It is not
// modal; each button sends one search request.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace fw::gui {

inline constexpr int kReplaceHelpContext = 1019;

enum class FindAction { Find, Replace, ReplaceAll };

class TReplaceDialog final : public QDialog {
  Q_OBJECT

 public:
  // `showHelp` opens a help context.
  explicit TReplaceDialog(std::function<void(int context)> showHelp, QWidget* parent = nullptr);

  QLineEdit* FindEdit = nullptr;
  QLineEdit* ReplaceEdit = nullptr;
  QCheckBox* MatchCaseCheckBox = nullptr;
  QCheckBox* WholeWordCheckBox = nullptr;
  QPushButton* FindNextButton = nullptr;
  QPushButton* ReplaceButton = nullptr;
  QPushButton* ReplaceAllButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

  QString FindText() const;
  QString ReplaceText() const;
  bool MatchCase() const;
  bool WholeWord() const;

 signals:
  void Find(fw::gui::FindAction action);
};

}  // namespace fw::gui

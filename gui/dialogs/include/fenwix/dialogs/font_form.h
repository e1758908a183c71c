// The "Fonts" dialog: the screen and printer fonts of the matrix and text windows. It edits
// a working copy of the fonts it is given; the caller keeps WorkingFonts on OK, and the
// page last shown (TabIndex) for the next opening in this run.
#pragma once

#include <QDialog>
#include <QFont>
#include <array>

#include "fenwix/kit/seams.h"
#include "fenwix/model/prefs_io.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace fw::dialogs {

QFont ToQFont(const model::TChildFont& f);
model::TChildFont FromQFont(const QFont& f);

class TFontForm final : public QDialog {
  Q_OBJECT

 public:
  TFontForm(const std::array<model::TChildFont, 4>& fonts, int tabIndex,
            gui::DialogFactory* dialogs, gui::HelpService* help, QWidget* parent = nullptr);

  std::array<model::TChildFont, 4> WorkingFonts;
  QTabWidget* PageControl1 = nullptr;
  std::array<QLabel*, 4> NameLabels{};  // MatricesNameLabel1, TextNameLabel1, ...2
  std::array<QLabel*, 4> SizeLabels{};
  std::array<QPushButton*, 4> FontButtons{};  // the "Font..." buttons, page * 2 + tag

  void UpdateFonts();
  void FontsButtonClick(int element);
  void FontDefault(int page, int item);
  void TabDefaultsButtonClick();
  void AllDefaultsButtonClick();
  int TabIndex() const;  // the page shown

 private:
  gui::DialogFactory* dialogs_;
  gui::HelpService* help_;
};

}  // namespace fw::dialogs

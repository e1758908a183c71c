// The "Fonts" dialog: the screen and printer fonts of the matrix and text windows. It edits
// a working copy and gives it back only on OK; the page last shown is remembered by the
// main window for the next opening (not from one run to the next).
#pragma once

#include <array>

#include <QDialog>
#include <QFont>

#include "fenwix/model/prefs_io.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace fw::gui {

class TMainForm;

QFont ToQFont(const model::TChildFont& f);
model::TChildFont FromQFont(const QFont& f);

class TFontForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TFontForm(TMainForm& main);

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

 protected:
  void done(int result) override;  // the close query: page remembered, fonts kept on OK

 private:
  TMainForm& main_;
};

}  // namespace fw::gui

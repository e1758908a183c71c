// The fonts dialog: Cancel changes nothing but the remembered page; Page Defaults on the
// Printer page resets only the printer fonts; a font chosen in the nested font dialog
// reaches the open windows on OK without marking the result text as edited.
#include "fenwix/dialogs/font_form.h"

#include <QFontDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/text_form.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;

TEST(FontForm, CancelPageDefaultsAndOk) {
  fwgui::MainWindow w;
  fwtest::writeFile(w.work / "results.txt", "text\r\n");
  fwgui::Fakes& f = w.f;
  TMainForm& form = *w.form;
  ASSERT_TRUE(w.Start());
  // The script is for the fonts only.
  fwgui::TMainFormTestAccess::Settings(form).MainOptions.SuppressOpeningMsg = true;
  w.Open(ChildKind::Main, "gradients.wk1");
  w.Open(ChildKind::Result, "results.txt");

  const auto before = form.Preferences().ChildFonts;
  fwgui::TMainFormTestAccess::Settings(form).ChildFonts[2] = {"DejaVu Sans Mono", 14, 1};
  fwgui::TMainFormTestAccess::Settings(form).ChildFonts[0] = {"DejaVu Sans Mono", 12, 0};
  // Cancel after changing everything: nothing is kept but the page shown.
  f.dialogs.script.push_back([](QDialog& d) {
    auto& fonts = static_cast<fw::dialogs::TFontForm&>(d);
    fonts.PageControl1->setCurrentIndex(1);
    fonts.AllDefaultsButtonClick();
    d.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    return d.result();
  });
  form.FontClick();
  EXPECT_EQ(form.Preferences().ChildFonts[2].Size, 14);
  EXPECT_EQ(form.FontsPage(), 1);

  // The dialog opens on the Printer page; Page Defaults there, then a new matrix font.
  f.dialogs.script.push_back([&f](QDialog& d) {
    auto& fonts = static_cast<fw::dialogs::TFontForm&>(d);
    EXPECT_EQ(fonts.PageControl1->currentIndex(), 1);
    fonts.TabDefaultsButtonClick();
    EXPECT_EQ(fonts.SizeLabels[2]->text(), QStringLiteral("Size: 8"));
    f.dialogs.script.push_front([](QDialog& nested) {
      static_cast<QFontDialog&>(nested).setCurrentFont(
          QFont(QStringLiteral("DejaVu Sans Mono"), 16));
      return int(mrOk);
    });
    fonts.FontsButtonClick(0);
    d.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    return d.result();
  });
  form.FontClick();
  EXPECT_EQ(form.Preferences().ChildFonts[2], before[2]);  // Courier New 8
  EXPECT_EQ(form.Preferences().ChildFonts[3], before[3]);
  EXPECT_EQ(form.Preferences().ChildFonts[0].Size, 16);
  EXPECT_EQ(form.MatrixFormOf(ChildKind::Main)->StringGrid1->font().pointSize(), 16);
  EXPECT_FALSE(form.TextFormOf(ChildKind::Result)->ResultModified());
  ASSERT_EQ(f.dialogs.shown.size(), 3u);
  EXPECT_EQ(f.dialogs.shown[2], QStringLiteral("FontDialog1"));
}

}  // namespace

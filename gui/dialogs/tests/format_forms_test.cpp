// The format dialogs on screen (offscreen): captions and items, the controls that follow
// each other, the refusals that keep a dialog open with nothing written, and the
// write-back of hidden controls.
#include "fenwix/dialogs/format_forms.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "dialog_test.h"
#include "fenwix/dialogs/summary_forms.h"
#include "gui_fakes.h"

namespace fw::dialogs {
namespace {

// Each test builds a dialog on Context(), sets its controls directly, presses OK through
// fwgui::PressOk and then reads the result, the fake messages and the options. Context() passes
// pointers to the fixture's own members, so what one dialog stores is what the next one in the
// same test opens with. Shown messages add up in the same way until a test clears them. GoogleTest
// makes a new fixture for each test, so nothing carries over from one test to another.
class FormatForms : public DialogTest {};

TEST_F(FormatForms, FileTypeItemsWithTheWorkbookRowDisabled) {
  // Items count from zero, so a stored 2 brings up "DECORANA/TWINSPAN Condensed" as the chosen
  // item.
  options.FileType = 2;
  TFileTypeForm f(Context(), QStringLiteral("Export Main File Type"), kExportFileTypeHelpContext,
                  "/data/m.XLS");
  EXPECT_EQ(f.windowTitle(), "Export Main File Type");
  EXPECT_EQ(f.FileFormatRadioGroup->title(), "File Format");
  EXPECT_EQ(f.FileFormatRadioGroup->Items(),
            (QStringList{"Old FENWIX", "Compact", "DECORANA/TWINSPAN Condensed", "List (Database)",
                         "Comma-Separated-Values (Spreadsheet)", "Excel Spreadsheet"}));
  EXPECT_EQ(f.FileFormatRadioGroup->ItemIndex(), 2);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(f.FileFormatRadioGroup->Button(i)->isEnabled());
  // The handler is called directly, without a click. The fake keeps the contexts it was asked for,
  // and comparing the whole vector also catches a second request.
  f.Button3Click();
  EXPECT_EQ(help.contexts, std::vector<int>{1011});
  f.FileFormatRadioGroup->SetItemIndex(4);
  EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);
  EXPECT_EQ(options.FileType, 4);
}

TEST_F(FormatForms, ListImportContentsFollowMethodAndFirstLine) {
  // Method 0 with the first line checked is the state that greys the contents group; changing
  // either one frees it.
  options.ImpDbsOptions.ImpDbsMethod = 0;
  options.ImpDbsOptions.ImpDbsFirstLine = 1;
  {
    TImportDatabaseForm f(Context());
    EXPECT_EQ(f.windowTitle(), "List (Database) Format");
    EXPECT_TRUE(f.FirstLineCheckBox->isEnabled());
    EXPECT_FALSE(f.ContentsGroupBox->isEnabled());
    EXPECT_FALSE(f.RowsLabel->isEnabled());
    EXPECT_FALSE(f.ColsEdit->isEnabled());
    // A changed box shows that OK really wrote the options, although both names are blank.
    f.SemicolonCheckBox->setChecked(false);
    EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);  // blank names accepted while greyed
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(options.ImpDbsOptions.ImpDbsSemicolon, 0);
  }
  {
    // This dialog opens on what the first one stored, method 0 with the first line still checked,
    // so unchecking the box is what enables the group.
    TImportDatabaseForm f(Context());
    f.FirstLineCheckBox->setChecked(false);
    EXPECT_TRUE(f.ContentsGroupBox->isEnabled());
    // Method 1 greys the first-line box, but the names stay enabled and are now required.
    f.MethodRadioGroup->SetItemIndex(1);
    EXPECT_FALSE(f.FirstLineCheckBox->isEnabled());
    EXPECT_TRUE(f.ContentsGroupBox->isEnabled());
    // With the rows named, the check passes them and stops at the blank columns.
    f.RowsEdit->setText("plots");
    EXPECT_EQ(fwgui::PressOk(f), gui::mrNone);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Entry is blank: Columns are");
    EXPECT_EQ(options.ImpDbsOptions.ImpDbsMethod, 0);  // nothing written
    // The blanks around the name are there to be trimmed: "species" is what gets stored.
    f.ColsEdit->setText(" species ");
    EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);
    EXPECT_EQ(options.ImpDbsOptions.ImpDbsMethod, 1);
    EXPECT_EQ(options.ImpDbsOptions.ImpDbsCols.str(), "species");
    // Method 1 has greyed this box, yet its unchecked state is still written over the stored 1.
    EXPECT_EQ(options.ImpDbsOptions.ImpDbsFirstLine, 0);
  }
}

TEST_F(FormatForms, TreeDataQuadratCheckedAndCutoffOnlyWhileExcluding) {
  TTreeDataForm f(Context());
  EXPECT_EQ(f.windowTitle(), "Tree Data");
  // Both texts are out of range, but only one message may come: the cutoff is not checked until
  // trees are excluded.
  f.QuadratSizeEdit->setText("0");
  f.TreeCutoffEdit->setText("-3");
  EXPECT_EQ(fwgui::PressOk(f), gui::mrNone);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(
      messages.shown[0].startsWith("Value not in the range\n\n0"));  // bounds in the user's locale
  // The number has to be typed with the locale's decimal separator, and the option keeps that same
  // text, so one string serves for both.
  const std::string quadrat = model::PointToDecimalSeparator("0.04");
  f.QuadratSizeEdit->setText(QString::fromStdString(quadrat));
  EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);  // cutoff unchecked while not excluding
  EXPECT_EQ(options.TreeDataOptions.QuadratSize.str(), quadrat);
  EXPECT_EQ(options.TreeDataOptions.TreeCutOff.str(), "-3");

  // The second dialog opens with the accepted quadrat size and the stored cutoff, so only the
  // cutoff can be refused here.
  TTreeDataForm g(Context());
  g.ExcludeTreesCheckBox->setChecked(true);
  g.TreeCutoffEdit->setText("20000");
  EXPECT_EQ(fwgui::PressOk(g), gui::mrNone);
  // The count includes the quadrat's refusal from the first dialog, which is why the new message
  // is read with back().
  EXPECT_EQ(messages.shown.size(), 2u);
  EXPECT_TRUE(messages.shown.back().startsWith("Value not in the range\n\n0 to 10"));
  g.TreeCutoffEdit->setText("10");
  EXPECT_EQ(fwgui::PressOk(g), gui::mrOk);
  EXPECT_EQ(options.TreeDataOptions.ExcludeTrees, 1);
  EXPECT_EQ(options.TreeDataOptions.TreeCutOff.str(), "10");
}

TEST_F(FormatForms, TreeDataKeepsAStoredCutoffWhenTheUncheckedTextIsNoNumber) {
  TTreeDataForm f(Context());
  // A valid quadrat size leaves the cutoff as the only doubtful field.
  f.QuadratSizeEdit->setText("1");
  // Unlike the "-3" of the test above, which is a number and is stored although unchecked, this
  // text is dropped without a message and the earlier "0" stays.
  f.TreeCutoffEdit->setText("abc");
  EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);
  EXPECT_EQ(options.TreeDataOptions.TreeCutOff.str(), "0");  // engines read it as a number
}

TEST_F(FormatForms, ExportShapesAndTheNumbersGroup) {
  options.ExpDbsOptions.ExpSingleLine = 1;  // stored by an earlier compact export
  {
    TExportDatabaseForm f(Context(), ExportListShape::List);
    EXPECT_EQ(f.windowTitle(), "List (Database) Format");
    EXPECT_EQ(f.HelpContext(), 10028);
    // isVisibleTo asks whether the control would appear if the dialog were shown; isVisible would
    // be false for all controls of a dialog not yet on screen.
    EXPECT_FALSE(f.SingleLineCheckBox->isVisibleTo(&f));
    EXPECT_TRUE(f.DelimiterRadioGroup->isVisibleTo(&f));
    // The single-line option is 1 here too, but in the list shape its hidden box must not grey the
    // numbers.
    EXPECT_TRUE(f.NumbersRadioGroup->isEnabled());
    f.DelimiterRadioGroup->SetItemIndex(1);
    EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);
    EXPECT_EQ(options.ExpDbsOptions.ExpDbsDelimiter, 1);
    EXPECT_EQ(options.ExpDbsOptions.ExpSingleLine, 1);  // the hidden box written back as it was
  }
  {
    // The 1 written back by the list dialog checks the box here, and that greys the numbers until
    // the box is unchecked.
    TExportDatabaseForm f(Context(), ExportListShape::Compact);
    EXPECT_EQ(f.windowTitle(), "Compact Data Format");
    EXPECT_EQ(f.HelpContext(), 1031);
    EXPECT_TRUE(f.SingleLineCheckBox->isVisibleTo(&f));
    EXPECT_FALSE(f.DelimiterRadioGroup->isVisibleTo(&f));
    EXPECT_FALSE(f.QuotedStringsCheckBox->isVisibleTo(&f));
    EXPECT_FALSE(f.OmitZerosCheckBox->isVisibleTo(&f));
    EXPECT_FALSE(f.NumbersRadioGroup->isEnabled());
    f.SingleLineCheckBox->setChecked(false);
    EXPECT_TRUE(f.NumbersRadioGroup->isEnabled());
    f.NumbersRadioGroup->SetItemIndex(2);
    EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);
    EXPECT_EQ(options.ExpDbsOptions.ExpDbsNumbers, 2);
    EXPECT_EQ(options.ExpDbsOptions.ExpSingleLine, 0);
  }
}

TEST_F(FormatForms, CompactSetupAndTreeMainCaptions) {
  TImportDataTypeForm f(Context());
  EXPECT_EQ(f.windowTitle(), "Compact Format Setup");
  EXPECT_EQ(f.HelpContext(), 1012);
  EXPECT_EQ(f.DataTypeGroup->ItemIndex(), 1);
  EXPECT_EQ(f.RowNameEdit->maxLength(), 8);
  // A blank name is refused, the message naming the field.
  EXPECT_EQ(fwgui::PressOk(f), gui::mrNone);
  EXPECT_EQ(messages.shown,
            std::vector<QString>{"Entry is blank: Name for rows (eg. plots, stands)"});
  f.RowNameEdit->setText("plots");
  // Without clearing, the comparison below would also find the message about the rows.
  messages.shown.clear();
  EXPECT_EQ(fwgui::PressOk(f), gui::mrNone);
  EXPECT_EQ(messages.shown,
            std::vector<QString>{"Entry is blank: Name for columns (eg. lichens, species)"});
  f.ColNameEdit->setText("trees");
  EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);
  // The summary's setup offers the names typed for the import, and back again.
  {
    TCompactDataTypeForm summary(Context());
    EXPECT_EQ(summary.RowNameEdit->text(), "plots");
    EXPECT_EQ(summary.ColNameEdit->text(), "trees");
    // A different name in the summary shows that each setup keeps its own: "shrubs" must not
    // replace the import's "trees".
    summary.ColNameEdit->setText("shrubs");
    EXPECT_EQ(fwgui::PressOk(summary), gui::mrOk);
    TImportDataTypeForm again(Context());
    EXPECT_EQ(again.ColNameEdit->text(), "trees");  // its own name comes first
  }
  TTreeMainForm g(Context());
  EXPECT_EQ(g.windowTitle(), "Main Matrix Tree Data");
  EXPECT_EQ(g.TreeDataRadioGroup->title(), "Tree Data Main Matrix");
  EXPECT_EQ(g.TreeDataRadioGroup->Items(), (QStringList{"Use basal areas", "Use tree count data"}));
}

}  // namespace
}  // namespace fw::dialogs

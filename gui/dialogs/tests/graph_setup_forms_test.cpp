// The Graph menu's dialogs on the offscreen platform: the outline selection's search and
// its refusal of an empty choice; the scatterplot matrix's lists by open matrix and row
// count, its buttons and its 3-to-10 check; the distributions setup's variable choice,
// enabling and what a greyed edit leaves stored.
#include "fenwix/dialogs/graph_setup_forms.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "dialog_test.h"
#include "gui_fakes.h"

namespace fw::dialogs {
namespace {

// The tests work the dialogs through their lists, edits and buttons, then press OK and look at
// where the choice ends up. The outline dialog returns it as list positions from SelectedRows and
// SelectedCols, the scatterplot matrix fills the record given to its constructor, and the
// distributions setup writes to the fixture's options. After a refusal the same dialog is
// corrected and accepted, which shows that a refused OK leaves it usable.
class GraphForms : public DialogTest {};

TEST_F(GraphForms, OutlineSearchAddsTheFoundNameAndTellsOfAMissingOne) {
  TSelectBoxForm f(Context(), {"PLOT1", "PLOT2", "PLOT3"}, {"ABIEGRA", "PINUPON"});
  EXPECT_EQ(f.windowTitle(), "Select Row/Column For Outline");
  f.RowsListBox->item(0)->setSelected(true);
  // The leading blank and the lower case must not matter: " plot3" finds PLOT3, and PLOT1 stays
  // selected.
  f.FindRowEdit->setText(" plot3");
  f.FindRowButton->click();
  EXPECT_EQ(SelectedEntries(f.RowsListBox), (QStringList{"PLOT1", "PLOT3"}));  // in addition
  // "abie" is only the beginning of ABIEGRA; the search wants the whole name, so nothing is found
  // or selected.
  f.FindColEdit->setText("abie");
  f.FindColButton->click();
  EXPECT_EQ(messages.shown, (std::vector<QString>{"abie not found"}));
  EXPECT_EQ(messages.icons.back(), gui::MsgIcon::Error);
  EXPECT_TRUE(SelectedEntries(f.ColsListBox).isEmpty());
  f.FindColEdit->setText("");
  f.FindColButton->click();  // an empty search does nothing
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);
  // Zero-based list positions: PLOT1 is 0 and PLOT3 is 2. A selection in the rows alone is enough
  // for OK.
  EXPECT_EQ(f.SelectedRows(), (std::vector<int>{0, 2}));
  EXPECT_TRUE(f.SelectedCols().empty());
  f.Button3->click();
  EXPECT_EQ(help.contexts, (std::vector<int>{15}));
}

// The lists hold the worksheets' bytes (Windows-1252): an accented name typed is found.
TEST_F(GraphForms, OutlineSearchFindsAnAccentedNameAsTyped) {
  // The literals are split because a hex escape takes in all hex digits that follow it: unsplit,
  // the "c" after \xE4 and the "ce" after \xE8 would become part of the escape. The "h" after \xF6
  // is no hex digit, so that name needs no split.
  TSelectBoxForm f(Context(),
                   {"Fl\xE4"
                    "che1",
                    "B\xF6hmerwa"},
                   {"Esp\xE8"
                    "ces"});
  // The capital Ö has to match the list's ö, so ignoring case must reach beyond the ASCII letters.
  f.FindRowEdit->setText(QStringLiteral("BÖHMERWA"));
  f.FindRowButton->click();
  f.FindColEdit->setText(QStringLiteral("Espèces"));
  f.FindColButton->click();
  // GoogleTest evaluates the streamed text only when the check fails, so front() is not called on
  // an empty vector.
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().toStdString();
  EXPECT_EQ(SelectedEntries(f.RowsListBox), (QStringList{QStringLiteral("Böhmerwa")}));
  EXPECT_EQ(SelectedEntries(f.ColsListBox), (QStringList{QStringLiteral("Espèces")}));
}

TEST_F(GraphForms, OutlineSelectionRefusesNothingSelected) {
  TSelectBoxForm f(Context(), {"PLOT1"}, {"ABIEGRA"});
  EXPECT_NE(fwgui::PressOk(f), gui::mrOk);
  EXPECT_EQ(messages.shown, (std::vector<QString>{"Nothing selected"}));
  // One column is enough, with no row selected.
  f.ColsListBox->item(0)->setSelected(true);
  EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);
  EXPECT_EQ(f.SelectedCols(), (std::vector<int>{0}));
}

TEST_F(GraphForms, ScatterMatrixOffersTheMatricesWhoseRowsCorrespond) {
  const text::SheetTexts mainCols{"ABIEGRA", "PINUPON"};
  const text::SheetTexts secondCols{"elev", "slope"};
  struct Case {
    const char* name;
    // A source gives whether its matrix is there, its column names and its row count.
    ScatterMatrixSource main, second;
    bool mainOn, secondOn;
  };
  // With both matrices there, the second is offered only if its row count equals the main one's:
  // 20 and 20 pass, 20 and 19 do not. Without a main matrix there is nothing to compare, and the
  // second is offered with its 19 rows.
  const Case cases[] = {
      {"both_same_rows", {true, mainCols, 20}, {true, secondCols, 20}, true, true},
      {"second_other_rows", {true, mainCols, 20}, {true, secondCols, 19}, true, false},
      {"no_second", {true, mainCols, 20}, {false, {}, 0}, true, false},
      {"no_main", {false, {}, 0}, {true, secondCols, 19}, false, true},
  };
  graph::TScatterMatrixRecord record;
  for (const Case& c : cases) {
    TScatterMatrixSetupForm f(Context(), c.main, c.second, record);
    EXPECT_EQ(f.MainMatrixGroupBox->isEnabled(), c.mainOn) << c.name;
    EXPECT_EQ(f.MainInvertButton->isEnabled(), c.mainOn) << c.name;
    EXPECT_EQ(f.SecondMatrixGroupBox->isEnabled(), c.secondOn) << c.name;
    EXPECT_EQ(f.SecondSelectAllButton->isEnabled(), c.secondOn) << c.name;
    // A matrix that is not offered has an empty list, not just a greyed one.
    EXPECT_EQ(Entries(f.SecondMatrixListBox).size(), c.secondOn ? 2 : 0) << c.name;
  }
}

TEST_F(GraphForms, ScatterMatrixButtonsAndTheCountCheck) {
  text::SheetTexts many;
  // Nine names, sp0 to sp8, make 11 with the second matrix's two, one more than the limit.
  for (int i = 0; i < 9; ++i) many.push_back(text::SheetText::fromBytes("sp" + std::to_string(i)));
  graph::TScatterMatrixRecord record;
  TScatterMatrixSetupForm f(Context(), {true, many, 12}, {true, {"elev", "slope"}, 12}, record);
  // The tags tell the two sets of buttons apart; 1 for the second matrix is also the number its
  // items carry in the record.
  EXPECT_EQ(f.MainInvertButton->property("Tag").toInt(), 0);
  EXPECT_EQ(f.SecondInvertButton->property("Tag").toInt(), 1);
  f.MainSelectAllButton->click();
  f.SecondSelectAllButton->click();  // 11 variables
  EXPECT_NE(fwgui::PressOk(f), gui::mrOk);
  EXPECT_EQ(messages.shown, (std::vector<QString>{"Select between 3 and 10 variables to plot."}));
  // A refusal must leave the caller's record untouched.
  EXPECT_EQ(record.Count, 0);

  // The refusal left all nine main variables selected. Taking out sp0 and sp5 leaves seven, and
  // inverting leaves just those two.
  f.SecondSelectNoneButton->click();
  f.MainMatrixListBox->item(0)->setSelected(false);
  f.MainMatrixListBox->item(5)->setSelected(false);
  f.MainInvertButton->click();  // sp0 and sp5 only
  EXPECT_EQ(SelectedEntries(f.MainMatrixListBox), (QStringList{"sp0", "sp5"}));
  // The third variable, the fewest that OK accepts.
  f.SecondMatrixListBox->item(1)->setSelected(true);
  EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);
  ASSERT_EQ(record.Count, 3);
  // The main matrix's variables come first, then the second's. ColumnIndex counts from zero within
  // the variable's own matrix, so slope is 1 and not 10.
  EXPECT_EQ(record.Items[0].ColumnName, "sp0");
  EXPECT_EQ(record.Items[1].ColumnIndex, 5);
  EXPECT_EQ(record.Items[2].ColumnName, "slope");
  EXPECT_EQ(record.Items[2].Matrix, 1);
  EXPECT_EQ(record.Items[2].ColumnIndex, 1);
  // The sources have 12 rows, so 96 comes to 8 bytes for each row.
  EXPECT_EQ(record.Items[2].ValueBytes, 96);
}

// The lists show each name as the worksheet's letters ("\xC3\xA9paiss", bytes that also
// read as UTF-8, is "Ã©paiss") and the record holds the chosen names as the worksheet's bytes.
TEST_F(GraphForms, ScatterMatrixListsAndChoosesTheWorksheetsNames) {
  graph::TScatterMatrixRecord record;
  TScatterMatrixSetupForm f(Context(),
                            {true,
                             {"\xC3\xA9paiss",
                              "\x8A"
                              "umava",
                              "pH"},
                             12},
                            {false, {}, 0}, record);
  // Byte 8A is Š in Windows-1252 but a control character in Latin-1, so this name tells the two
  // readings apart, as the first one does for UTF-8.
  EXPECT_EQ(Entries(f.MainMatrixListBox),
            (QStringList{QStringLiteral("\u00C3\u00A9paiss"), QStringLiteral("\u0160umava"),
                         QStringLiteral("pH")}));
  f.MainSelectAllButton->click();
  EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);
  ASSERT_EQ(record.Count, 3);
  // Comparing bytes shows that the names were not encoded anew on their way through the list.
  EXPECT_EQ(record.Items[0].ColumnName.bytes(), "\xC3\xA9paiss");
  EXPECT_EQ(record.Items[1].ColumnName.bytes(),
            "\x8A"
            "umava");
}

TEST_F(GraphForms, DistributionsChoosesTheOnlyVariableWhateverIsStored) {
  options.DistributionsOptions.DistributionVariable = "elsewhere";
  TDistributionsForm one(Context(), {"elev"});
  EXPECT_EQ(one.VariableComboBox->currentText(), "elev");

  options.DistributionsOptions.DistributionVariable = "slope";
  TDistributionsForm stored(Context(), {"elev", "slope"});
  EXPECT_EQ(stored.VariableComboBox->currentText(), "slope");

  options.DistributionsOptions.DistributionVariable = "gone";
  // With two names the dialog cannot pick for the user, so an unknown stored name leaves the box
  // without a choice and OK refuses.
  TDistributionsForm none(Context(), {"elev", "slope"});
  EXPECT_EQ(none.VariableComboBox->currentIndex(), -1);
  EXPECT_NE(fwgui::PressOk(none), gui::mrOk);
  EXPECT_EQ(messages.shown, (std::vector<QString>{"You did not select a distribution variable."}));
  none.VariableComboBox->setCurrentIndex(0);
  EXPECT_EQ(fwgui::PressOk(none), gui::mrOk);
  EXPECT_EQ(options.DistributionsOptions.DistributionVariable, "elev");
}

TEST_F(GraphForms, DiscreteLeavesTheGreyedEditsAsStored) {
  TDistributionsForm f(Context(), {"elev"});
  EXPECT_TRUE(f.CurveStepsEdit->isEnabled());
  EXPECT_FALSE(f.ConstantEdit->isEnabled());  // automatic method
  f.LognormalMethodRadioGroup->SetItemIndex(1);
  EXPECT_TRUE(f.ConstantEdit->isEnabled());
  // These values are typed while the edits are enabled. Once Discrete greys them, OK must neither
  // check nor store them.
  f.CurveStepsEdit->setText("5");  // out of range, but greyed below
  f.ConstantEdit->setText("");     // blank, likewise
  f.DistributionsFixedPercentEdit->setText("40");
  f.DistributionTypeRadioGroup->SetItemIndex(1);
  EXPECT_FALSE(f.CurveStepsEdit->isEnabled());
  EXPECT_FALSE(f.LognormalDistributionGroupBox->isEnabled());
  EXPECT_FALSE(f.ConstantEdit->isEnabled());
  EXPECT_FALSE(f.DistributionsFixedPercentEdit->isEnabled());
  EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);
  EXPECT_TRUE(messages.shown.empty());
  const model::TDistributionsOptions& o = options.DistributionsOptions;
  EXPECT_EQ(o.DistributionType, 1);
  // Only the greyed edits keep their stored values; the method chosen in the greyed group is still
  // written.
  EXPECT_EQ(o.LognormalMethod, 1);
  // These are the values the options started with, not the typed 5, blank and 40.
  EXPECT_EQ(o.CurveSteps, "100");
  EXPECT_EQ(o.LognormalConstant, "1");
  EXPECT_EQ(o.FixedPercent, "15");
}

TEST_F(GraphForms, ContinuousStoresItsEditsAndABlankPercent) {
  TDistributionsForm f(Context(), {"elev"});
  // The edit is enabled for a continuous distribution, so 9 is checked and refused.
  f.CurveStepsEdit->setText("9");
  EXPECT_NE(fwgui::PressOk(f), gui::mrOk);
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(options.DistributionsOptions.CurveSteps, "100");  // nothing written
  f.CurveStepsEdit->setText("250");
  // A blank percent is accepted and stored as blank; it does not fall back to the earlier value.
  f.DistributionsFixedPercentEdit->setText("");
  EXPECT_EQ(fwgui::PressOk(f), gui::mrOk);
  EXPECT_EQ(options.DistributionsOptions.CurveSteps, "250");
  EXPECT_EQ(options.DistributionsOptions.FixedPercent, "");
}

}  // namespace
}  // namespace fw::dialogs

// The Summary menu's commands with a scripted host: each dialog chain, the values its
// dialogs store, the file dialogs, the refusals that keep a dialog open, and the engine
// handed to the runner with the options file it would write.
#include "fenwix/commands/summary_commands.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

#include "fenwix/commands/graph_commands.h"
#include "fenwix/dialogs/format_forms.h"
#include "fenwix/dialogs/group_forms.h"
#include "fenwix/dialogs/summary_forms.h"
#include "fw_test.h"
#include "scripted_host.h"

namespace fw::commands {
namespace {

using namespace fw::dialogs;  // the dialogs the commands show
using gui::ChildKind;
// Runs the summary commands against a scripted host and checks the dialogs they show, the options
// they store and the engine they request. The fixture opens a main matrix of 20 rows; a test
// queues dialog steps and file answers, calls the command, then compares the host's records.
// Values travel from a dialog into the host's options and, once a run is requested, into
// FENWIX5.TMP in the temporary folder, where many choices are written one higher than they are
// stored. Records pile up over several commands in one test, so they are cleared where a later
// check needs a fresh start.
class Summary : public ::testing::Test {
 protected:
  void SetUp() override {
    fwgui::App();
    host.folder = dir.path();
    host.paths.StartInFolder = dir.path().string() + "/";
    gui::TChildParams& main = host.children[ChildKind::Main];
    main.RowEntity = "Stands";
    main.ColEntity = "Species";
    main.NumRows = 20;
    host.open[ChildKind::Main] = true;
  }
  // Sets just the open flag and the row count; a test that needs column names or types of the
  // second matrix fills them in itself. The count matters because a break-down needs it to equal
  // the main matrix's 20.
  void OpenSecond(int rows) {
    host.open[ChildKind::Second] = true;
    host.children[ChildKind::Second].NumRows = rows;
  }
  // The file exists only after the host's DoFunction has run, and it holds the options of the
  // latest run, so read it after a command that got as far as its engine.
  std::string OptionsFile() const { return fwtest::readFile(dir / "FENWIX5.TMP"); }
  // Gives the engine names in the order they were requested, over all commands since the runs were
  // last cleared. Comparing the whole list therefore also shows that no extra run was made.
  std::vector<std::string> Engines() const {
    std::vector<std::string> out;
    for (const auto& r : host.runs) out.push_back(r.name);
    return out;
  }

  fwtest::TempDir dir;
  ScriptedHost host;
};

TEST_F(Summary, RowAndColumnSummaryRunsMarginsWithTheChoiceAndEntityNames) {
  // Filled by reference from inside the step, so the labels can be compared after the command has
  // returned.
  QStringList items;
  host.dialogs.script = {[&items](QDialog& d) {
                           auto& f = static_cast<TRowColsForm&>(d);
                           items = f.RowColOptionRadioGroup->Items();
                           EXPECT_FALSE(f.BreakDownCheckbox->isEnabled());  // no second matrix
                           // Index 0 is stored as it is and written as 1, which the RowColOption
                           // check at the end of the test reads back.
                           f.RowColOptionRadioGroup->SetItemIndex(0);
                           return fwgui::PressOk(f);
                         },
                         Ok()};
  RowColumnSummaryClick(host);
  EXPECT_EQ(items, (QStringList{"Only Rows:         Stands", "Only Columns:    Species",
                                "Both Rows/Cols: Stands/Species"}));
  EXPECT_EQ(host.dialogs.shown, (std::vector<QString>{"TRowColsForm", "TDescribeForm"}));
  EXPECT_EQ(host.dialogs.titles[1], "Row/Column Summary");
  EXPECT_EQ(host.guarded, (std::vector<ChildKind>{ChildKind::Result}));
  EXPECT_EQ(Engines(), (std::vector<std::string>{"MARGINS"}));
  // Tells the engine which command called it: MARGINS also serves the outlier analysis, which
  // stores 2 here. Unlike RowColOption, this value is not raised by one on writing.
  EXPECT_EQ(ValueOf(OptionsFile(), "RowColOutliersOption"), "1");  // written as stored
  EXPECT_EQ(ValueOf(OptionsFile(), "RowColOption"), "1");          // rows only, one-based
}

TEST_F(Summary, BreakDownWithoutASecondMatrixRunsDirectlyAndKeepsTheStoredBox) {
  // The box comes up checked from this stored value but greyed, as no second matrix is open. The
  // command then ignores the break-down for this run yet leaves the option at 1 for a later one.
  host.options.SummaryBreakDown = 1;
  host.dialogs.script = {[](QDialog& d) {
                           auto& f = static_cast<TRowColsForm&>(d);
                           EXPECT_TRUE(f.BreakDownCheckbox->isChecked());
                           EXPECT_FALSE(f.BreakDownCheckbox->isEnabled());
                           return fwgui::PressOk(f);
                         },
                         Ok()};
  RowColumnSummaryClick(host);
  EXPECT_EQ(host.options.SummaryBreakDown, 1);
  EXPECT_EQ(Engines(), (std::vector<std::string>{"MARGINS"}));
}

TEST_F(Summary, BreakDownWithSecondMatrixOfOtherRowCountRunsNothing) {
  // One row short of the main matrix's 20, so the break-down cannot pair the rows of the two
  // matrices.
  OpenSecond(19);
  host.children[ChildKind::Second].Name = "Second";
  host.options.SummaryBreakDown = 1;
  // The second OK is never used: the mismatch ends the command after the setup dialog, as the list
  // of shown dialogs confirms.
  host.dialogs.script = {Ok(), Ok()};
  RowColumnSummaryClick(host);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_EQ(host.messages.shown[0],
            "Main matrix rows of \"20\"\ndoes not match\nSecond matrix rows of \"19\".");
  EXPECT_EQ(host.dialogs.shown, (std::vector<QString>{"TRowColsForm"}));
  EXPECT_TRUE(host.runs.empty());
}

// The break-down's variable is chosen from the second matrix and reaches the engine as
// "MRPPVarName"; a variable that is not categorical brings the warning, whose Cancel ends.
TEST_F(Summary, BreakDownRunsWithTheChosenVariableOfTheSecondMatrix) {
  // 20 rows equal the main matrix's count, so the row check passes and the grouping dialog can
  // follow.
  OpenSecond(20);
  gui::TChildParams& second = host.children[ChildKind::Second];
  second.ColEntity = "Variables";
  second.ColNames = {"Moisture", "Habitat"};
  // The types run parallel to ColNames: Moisture is Q, quantitative, and Habitat is C,
  // categorical. The first command picks Habitat and gets no warning; the second picks Moisture
  // and does.
  second.ColTypes = {"Q", "C"};
  host.options.SummaryBreakDown = 1;
  // A leftover entry, put here so that the later check for an empty list shows the command clears
  // it.
  host.pickList = {"P1-1"};
  QStringList listed;
  host.dialogs.script = {Ok(),
                         [&listed](QDialog& d) {
                           auto& f = static_cast<TMRPPGroupVariableForm&>(d);
                           for (int i = 0; i < f.MrppListBox->count(); ++i)
                             listed << f.MrppListBox->item(i)->text();
                           // Item 1 is Habitat, which the options file must then name as
                           // MRPPVarName.
                           f.MrppListBox->item(1)->setSelected(true);
                           return fwgui::PressOk(f);
                         },
                         Ok()};
  RowColumnSummaryClick(host);
  EXPECT_EQ(listed, (QStringList{"Moisture", "Habitat"}));
  EXPECT_EQ(host.dialogs.shown,
            (std::vector<QString>{"TRowColsForm", "TMRPPGroupVariableForm", "TDescribeForm"}));
  EXPECT_EQ(host.dialogs.titles[1], "Row/Column Summary Grouping Variable");
  EXPECT_TRUE(host.pickList.empty());
  EXPECT_EQ(Engines(), (std::vector<std::string>{"MARGINS"}));
  const std::string file = OptionsFile();
  EXPECT_EQ(ValueOf(file, "MRPPVarName"), "Habitat");
  EXPECT_EQ(ValueOf(file, "MRPPGroupingMatrix"), "2");  // the second matrix, written one-based
  // Stored as 1 and written as 2, the same shift by one as for the other choices.
  EXPECT_EQ(ValueOf(file, "SummaryBreakDown"), "2");

  // Species lists broken down by the quantitative Moisture: warned, and Cancel runs nothing.
  host.runs.clear();
  // Without clearing these lists the title check below would also see the three dialogs of the
  // first command.
  host.dialogs.shown.clear();
  host.dialogs.titles.clear();
  // The species lists have a break-down option of their own; the one set for the row and column
  // summary does not turn it on here.
  host.options.SpeciesListOptions.SpeciesBreakDown = 1;
  host.files.answers = {QStringLiteral("/data/species.txt")};
  host.dialogs.script = {
      Ok(),
      [](QDialog& d) {
        static_cast<TMRPPGroupVariableForm&>(d).MrppListBox->item(0)->setSelected(true);
        return fwgui::PressOk(d);
      },
      [](QDialog&) { return static_cast<int>(gui::mrCancel); }};
  SpeciesLists1Click(host);
  EXPECT_EQ(host.dialogs.titles,
            (std::vector<QString>{"Species Lists Setup", "Species Lists Grouping Variable",
                                  "Species Lists Incompatibility Warning"}));
  // The variable is stored when its dialog is accepted, before the warning, so Cancel stops the
  // run but does not bring Habitat back.
  EXPECT_EQ(host.options.MRPPVarName, "Moisture");
  EXPECT_TRUE(host.runs.empty());
}

TEST_F(Summary, OutlierCutoffIsCheckedBeforeAnythingIsWritten) {
  host.dialogs.script = {[](QDialog& d) {
                           auto& f = static_cast<TOutliersForm&>(d);
                           EXPECT_EQ(f.OptionRadioGroup->Items(),
                                     (QStringList{"Rows:      Stands", "Columns: Species"}));
                           f.OptionRadioGroup->SetItemIndex(1);
                           f.DistanceRadioGroup->SetItemIndex(5);
                           f.CutoffEdit->setText("0");
                           // A refused press leaves the dialog up, so the same step can correct
                           // the text and press again. The single message expected later shows
                           // that 2 was accepted at once.
                           EXPECT_NE(fwgui::PressOk(f), gui::mrOk);  // refused: below 0.001
                           f.CutoffEdit->setText("2");
                           return fwgui::PressOk(f);
                         },
                         Ok()};
  OutlierAnalysisClick(host);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_TRUE(host.messages.shown[0].contains("not in the range"));
  EXPECT_EQ(host.options.OutlierOptions.Cutoff, "2");
  // Rows or columns and the distance measure are kept as plain item indexes: 1 for columns, 5 for
  // the sixth measure. The cutoff stays text.
  EXPECT_EQ(host.options.OutlierOptions.OutliersOption, 1);
  EXPECT_EQ(host.options.OutlierOptions.OutlierDistance, 5);
  // The mark that makes MARGINS do the outlier analysis; the row and column summary writes 1 in
  // its place.
  EXPECT_EQ(host.options.RowColOutliersOption, 2);
  EXPECT_EQ(Engines(), (std::vector<std::string>{"MARGINS"}));
  EXPECT_EQ(host.dialogs.titles[1], "Outlier Analysis");
}

TEST_F(Summary, SpeciesAreaCurvesStoreTheirDistanceAndRunAccum) {
  host.dialogs.script = {
      [](QDialog& d) {
        static_cast<TDistanceMeasureForm&>(d).DistanceRadioGroup->SetItemIndex(2);
        return fwgui::PressOk(d);
      },
      Ok()};
  Species1Click(host);
  // The item index goes into the options unchanged, and the description dialog follows before
  // ACCUM is requested.
  EXPECT_EQ(host.options.SpeciesAreaDistance, 2);
  EXPECT_EQ(host.dialogs.titles,
            (std::vector<QString>{"Species-Area Curves Distance Measure", "Species-Area Curves"}));
  EXPECT_EQ(Engines(), (std::vector<std::string>{"ACCUM"}));
}

TEST_F(Summary, SpeciesListsAskTheSpeciesFileFirst) {
  // An empty answer stands for a cancelled file dialog. It ends the command before its setup, so
  // no dialog step is needed.
  host.files.answers = {std::nullopt};
  SpeciesLists1Click(host);
  EXPECT_TRUE(host.dialogs.shown.empty());
  EXPECT_TRUE(host.runs.empty());

  host.files.answers = {QStringLiteral("/data/species.txt")};
  // The first step accepts the setup with aggregate units on, which brings the statistics dialog;
  // the second cancels there. The checks below show that the setup's choices stay stored although
  // nothing ran.
  host.dialogs.script = {
      [](QDialog& d) {
        auto& f = static_cast<TSpeciesListSetupForm&>(d);
        f.SpeciesNumbersCheckBox->setChecked(true);
        f.SpeciesNamesCheckBox->setChecked(false);
        f.AggregateUnitsCheckBox->setChecked(true);
        return fwgui::PressOk(f);
      },
      [](QDialog&) { return static_cast<int>(gui::mrCancel); }};  // aggregate statistics
  SpeciesLists1Click(host);
  EXPECT_EQ(host.options.SpeciesFile, "/data/species.txt");
  EXPECT_EQ(host.options.SpeciesListOptions.SpeciesNumbers, 1);
  EXPECT_EQ(host.options.SpeciesListOptions.SpeciesNames, 0);
  EXPECT_EQ(host.dialogs.shown,
            (std::vector<QString>{"TSpeciesListSetupForm", "TAggregateStatisticsForm"}));
  EXPECT_TRUE(host.runs.empty());

  // The species file is asked for again on each call and the earlier answer is used up, so it has
  // to be queued anew.
  host.files.answers = {QStringLiteral("/data/species.txt")};
  // The options are not reset in between, so this pass starts from what the cancelled one stored,
  // with an OK ready for each of three dialogs.
  host.dialogs.script = {Ok(), Ok(), Ok()};
  SpeciesLists1Click(host);
  EXPECT_EQ(Engines(), (std::vector<std::string>{"ROSTER"}));
}

TEST_F(Summary, WriteDistanceMatrixGreysWhatItsChoicesExclude) {
  host.dialogs.script = {[](QDialog& d) {
                           auto& f = static_cast<TWriteDistanceMatrixSetupForm&>(d);
                           EXPECT_TRUE(f.SpreadsheetGroupBox->isEnabled());  // WriteTo 1 by default
                           // Index 0 sends the matrix to the result file alone, so the spreadsheet
                           // settings have nothing to act on and are greyed.
                           f.WriteToRadioGroup->SetItemIndex(0);
                           EXPECT_FALSE(f.SpreadsheetGroupBox->isEnabled());
                           EXPECT_FALSE(f.SpreadsheetFileTypeRadioGroup->isEnabled());
                           EXPECT_TRUE(f.DistanceRadioGroup->isEnabled());
                           // Choosing a correlation greys the distance measures. The test switches
                           // back to index 0 before picking one, so that the measure counts in the
                           // run.
                           f.DistanceCorrelationRadioGroup->SetItemIndex(1);
                           EXPECT_FALSE(f.DistanceRadioGroup->isEnabled());
                           f.DistanceCorrelationRadioGroup->SetItemIndex(0);
                           f.DistanceRadioGroup->SetItemIndex(3);
                           return fwgui::PressOk(f);
                         },
                         Ok()};
  WriteDistanceMatrixClick(host);
  EXPECT_TRUE(host.files.asked.empty());  // the result file alone: no spreadsheet asked
  EXPECT_EQ(Engines(), (std::vector<std::string>{"PAIRWISE"}));
  // Both values are the chosen indexes plus one: WriteTo 0 becomes 1 and distance 3 becomes 4.
  EXPECT_EQ(ValueOf(OptionsFile(), "WriteTo"), "1");
  EXPECT_EQ(ValueOf(OptionsFile(), "Distance"), "4");
}

TEST_F(Summary, DistanceSpreadsheetRefusesAWorkingFileOrAnOpenMatrix) {
  // The main matrix is open, so the host's SaveGuard holds this path and the second answer below
  // is refused.
  host.children[ChildKind::Main].FileName = "/data/plots.wk1";
  // Asks for a spreadsheet, and file type 1 selects the comma-delimited one, as the dialog's
  // filter shows.
  host.options.DistanceMatrixOptions.WriteTo = 1;
  host.options.DistanceMatrixOptions.SpreadsheetFileType = 1;
  // Taken in turn: WORK.WK1 is refused as a working file, plots.wk1 as the open matrix, and
  // dist.csv is accepted. Each refusal asks whether to choose again, which is why two Yes answers
  // are queued.
  host.files.answers = {QStringLiteral("/data/WORK.WK1"), QStringLiteral("/data/plots.wk1"),
                        QStringLiteral("/data/dist.csv")};
  host.messages.answers = {gui::mrYes, gui::mrYes};  // choose again, twice
  host.dialogs.script = {Ok(), Ok()};
  WriteDistanceMatrixClick(host);
  // The refusals come inside the one dialog, which stays open for another choice.
  ASSERT_EQ(host.files.asked.size(), 1u);
  // All three names were tried within the one recorded dialog.
  EXPECT_TRUE(host.files.answers.empty());
  // True marks a dialog for saving, not for opening.
  EXPECT_TRUE(host.files.saved[0]);
  EXPECT_EQ(host.files.asked[0].title, "Save Distance Matrix Spreadsheet As");
  EXPECT_EQ(host.files.asked[0].filter, "Comma-delimited (*.csv)|*.csv");
  EXPECT_EQ(host.files.asked[0].helpContext, 3521);
  EXPECT_EQ(host.messages.shown.size(), 2u);
  EXPECT_EQ(host.options.WriteSpreadsheetFile, "/data/dist.csv");
  EXPECT_EQ(Engines(), (std::vector<std::string>{"PAIRWISE"}));

  host.runs.clear();
  host.files.answers = {std::nullopt};
  // One step is enough, since cancelling the file dialog ends the command before its description
  // dialog.
  host.dialogs.script = {Ok()};
  WriteDistanceMatrixClick(host);
  EXPECT_TRUE(host.runs.empty());  // a cancelled file dialog ends the command
}

TEST_F(Summary, CompactSummaryReachesDigestWithItsOptions) {
  // The first answer is the compact data file, the second its species file; the titles checked
  // below confirm that order.
  host.files.answers = {QStringLiteral("/data/trees.txt"), QStringLiteral("/data/species.txt")};
  host.dialogs.script = {[](QDialog& d) {
                           auto& f = static_cast<TCompactDataTypeForm&>(d);
                           // Spaces alone count as blank. The column name is filled in, so the row
                           // name is the only cause of the refusal and the one the message names.
                           f.RowNameEdit->setText("   ");
                           f.ColNameEdit->setText("trees");
                           EXPECT_NE(fwgui::PressOk(f), gui::mrOk);  // "Entry is blank"
                           // The spaces around the name are trimmed on storing, so CompactRowName
                           // becomes "plots".
                           f.RowNameEdit->setText(" plots ");
                           f.DataTypeRadioGroup->SetItemIndex(0);
                           f.StatisticalCheckBox->setChecked(true);
                           // The tree list brings the extra dialog that asks for the quadrat size,
                           // answered by the next step.
                           f.TreeListCheckBox->setChecked(true);
                           return fwgui::PressOk(f);
                         },
                         [](QDialog& d) {
                           static_cast<TTreeDataForm&>(d).QuadratSizeEdit->setText("0.1");
                           return fwgui::PressOk(d);
                         },
                         Ok()};
  CompactFormat1Click(host);
  ASSERT_EQ(host.files.asked.size(), 2u);
  EXPECT_EQ(host.files.asked[0].title, "Main Matrix Import Compact File Format From");
  EXPECT_EQ(host.files.asked[0].helpContext, 10012);
  EXPECT_EQ(host.files.asked[1].title, "Compact Species File");
  EXPECT_EQ(host.messages.shown,
            (std::vector<QString>{"Entry is blank: Name for rows (eg. plots, stands)"}));
  EXPECT_EQ(host.dialogs.shown,
            (std::vector<QString>{"TCompactDataTypeForm", "TTreeDataForm", "TDescribeForm"}));
  EXPECT_EQ(host.dialogs.titles[2], "Compact Summary");
  EXPECT_EQ(host.options.CompactOptions.CompactRowName, "plots");
  EXPECT_EQ(Engines(), (std::vector<std::string>{"DIGEST"}));
  const std::string file = OptionsFile();
  EXPECT_EQ(ValueOf(file, "FileType"), "2");  // compact, one-based
  EXPECT_EQ(ValueOf(file, "ImportExportOption"), "1");
  EXPECT_EQ(ValueOf(file, "SummaryType"), "2");
  EXPECT_EQ(ValueOf(file, "ImportName"), "/data/trees.txt");
  EXPECT_EQ(ValueOf(file, "SpeciesFile"), "/data/species.txt");
  EXPECT_EQ(ValueOf(file, "CompactDataType"), "1");
  // A checked box is stored as 1 and written as 2. Verification, which the test leaves alone, is
  // written as 1, so it was off.
  EXPECT_EQ(ValueOf(file, "Statistical"), "2");
  EXPECT_EQ(ValueOf(file, "TreeList"), "2");
  EXPECT_EQ(ValueOf(file, "Verification"), "1");
}

TEST_F(Summary, GraphResultWindowsAndDominanceCurves) {
  // Opening a result window only passes its kind to the host. It requests no engine, so the run
  // list at the end holds RANKABUN alone.
  ShowResultWindowClick(host, GraphWindowKind::Dendrogram);
  ShowResultWindowClick(host, GraphWindowKind::SpeciesCurves);
  EXPECT_EQ(host.windows, (std::vector<GraphWindowKind>{GraphWindowKind::Dendrogram,
                                                        GraphWindowKind::SpeciesCurves}));
  host.dialogs.script = {Ok()};
  DominanceCurvesClick(host);
  EXPECT_EQ(host.dialogs.titles, (std::vector<QString>{"Dominance Curves"}));
  // The one guard recorded belongs to the dominance curves, whose run writes to the result file;
  // the two window commands asked for none.
  EXPECT_EQ(host.guarded, (std::vector<ChildKind>{ChildKind::Result}));
  EXPECT_EQ(Engines(), (std::vector<std::string>{"RANKABUN"}));
}

}  // namespace
}  // namespace fw::commands

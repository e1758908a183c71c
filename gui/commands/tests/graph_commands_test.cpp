// The Graph menu's scatterplot, scatterplot matrix and distributions commands with a
// scripted host: their dialog chains, what a cancel ends, the record and options they
// leave, and the window or engine each reaches.
#include "fenwix/commands/graph_commands.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "fenwix/dialogs/graph_setup_forms.h"
#include "fw_test.h"
#include "scripted_host.h"

namespace fw::commands {
namespace {

using gui::ChildKind;
// Shared setup for the graph tests: a scripted host with both matrices open. The scripts answer
// each dialog in turn, and the host's lists of windows, runs, guards and messages are what the
// tests check.
class GraphCommands : public ::testing::Test {
 protected:
  // The application object comes first because the dialogs are Qt widgets, which cannot be built
  // without one.
  void SetUp() override {
    fwgui::App();
    host.folder = dir.path();
    host.scatterMatrix = {};
    gui::TChildParams& main = host.children[ChildKind::Main];
    main.NumRows = 20;
    main.ColNames = {"ABIEGRA", "PINUPON", "TSUHET"};
    main.ColTypes = {"Q", "Q", "Q"};
    host.open[ChildKind::Main] = true;
    gui::TChildParams& second = host.children[ChildKind::Second];
    second.NumRows = 20;
    second.ColNames = {"soil", "elev", "slope"};
    // The "C" on soil matters: the Distributions list must skip it, so list positions and column
    // positions differ by one for this matrix.
    second.ColTypes = {"C", "Q", "Q"};
    host.open[ChildKind::Second] = true;
  }
  // Reduces the recorded runs to their names, in run order, so that a test can compare the whole
  // sequence at once.
  std::vector<std::string> Engines() const {
    std::vector<std::string> out;
    for (const auto& r : host.runs) out.push_back(r.name);
    return out;
  }

  fwtest::TempDir dir;
  ScriptedHost host;
};

TEST_F(GraphCommands, ScatterplotAsksTheTitleThenShowsTheWindow) {
  // One script step answers one dialog. Cancelling the title dialog must end the command before a
  // window is recorded.
  host.dialogs.script = {Cancel()};
  ScatterplotsClick(host);
  EXPECT_TRUE(host.windows.empty());

  host.dialogs.script = {[](QDialog& d) {
    d.findChild<QLineEdit*>(QStringLiteral("DescribeEdit"))->setText("Pines against firs");
    return fwgui::PressOk(d);
  }};
  ScatterplotsClick(host);
  EXPECT_EQ(host.dialogs.titles.back(), "Scatterplot");
  EXPECT_EQ(host.options.Description, "Pines against firs");
  // Exactly one entry also shows that the cancelled first click added nothing. The scatterplot is
  // drawn by a window, so no engine runs and no guard is asked.
  EXPECT_EQ(host.windows, (std::vector<GraphWindowKind>{GraphWindowKind::Scatterplot}));
  EXPECT_TRUE(host.runs.empty());
  EXPECT_TRUE(host.guarded.empty());
}

TEST_F(GraphCommands, ScatterplotMatrixFillsTheRecordBeforeTheTitleAndTheWindow) {
  // Two steps for a chain of two dialogs: main items 0 and 2 and second item 1 are picked, then
  // the title is accepted as it stands.
  host.dialogs.script = {[](QDialog& d) {
                           auto& f = static_cast<dialogs::TScatterMatrixSetupForm&>(d);
                           f.MainMatrixListBox->item(0)->setSelected(true);
                           f.MainMatrixListBox->item(2)->setSelected(true);
                           f.SecondMatrixListBox->item(1)->setSelected(true);
                           return fwgui::PressOk(f);
                         },
                         Ok()};
  ScatterplotMatrixClick(host);
  EXPECT_EQ(host.dialogs.shown, (std::vector<QString>{"TScatterMatrixSetupForm", "TDescribeForm"}));
  EXPECT_EQ(host.dialogs.titles,
            (std::vector<QString>{"Scatterplot Matrix", "Scatterplot Matrix"}));
  const graph::TScatterMatrixRecord& r = host.scatterMatrix;
  // Two main picks plus one second pick give 3, main columns first. The assertion stops the test
  // before Items is read at positions that were not filled.
  ASSERT_EQ(r.Count, 3);
  EXPECT_EQ(r.Items[0].ColumnName, "ABIEGRA");
  EXPECT_EQ(r.Items[1].ColumnName, "TSUHET");
  EXPECT_EQ(r.Items[2].ColumnName, "elev");
  // The matrix index is zero-based here, so 1 means the second matrix.
  EXPECT_EQ(r.Items[2].Matrix, 1);
  EXPECT_EQ(r.Items[2].Rows, 20);
  EXPECT_EQ(host.windows, (std::vector<GraphWindowKind>{GraphWindowKind::ScatterMatrix}));

  host.windows.clear();
  host.dialogs.script = {Ok(), Ok()};  // nothing selected: refused, then cancelled
  ScatterplotMatrixClick(host);
  EXPECT_TRUE(host.messages.saw(QStringLiteral("Select between 3 and 10 variables to plot.")));
  EXPECT_TRUE(host.windows.empty());
}

TEST_F(GraphCommands, DistributionsOfAMatrixWithoutQuantitativeColumnsShowsNoDialog) {
  // Overrides the fixture's types so that no column of the second matrix qualifies. The check must
  // come before the dialog, not after it.
  host.children[ChildKind::Second].ColTypes = {"C", "C", "C"};
  DistributionsClick(host, ChildKind::Second);
  EXPECT_EQ(host.messages.shown,
            (std::vector<QString>{"Distributions requires at least one 'Q' variable."}));
  EXPECT_TRUE(host.dialogs.shown.empty());
  EXPECT_TRUE(host.runs.empty());
}

TEST_F(GraphCommands, DistributionsRunDensityOnTheChosenMatrixAfterTheResultGuard) {
  // Filled inside the dialog step, because the combo box belongs to the dialog and is read while
  // that is open.
  QStringList offered;
  host.dialogs.script = {[&offered](QDialog& d) {
                           auto& f = static_cast<dialogs::TDistributionsForm&>(d);
                           for (int i = 0; i < f.VariableComboBox->count(); ++i)
                             offered << f.VariableComboBox->itemText(i);
                           // Index 1 counts within the offered list (elev, slope), so it picks
                           // slope, which is column 2 of the matrix.
                           f.VariableComboBox->setCurrentIndex(1);
                           return fwgui::PressOk(f);
                         },
                         Ok()};
  DistributionsClick(host, ChildKind::Second);
  EXPECT_EQ(offered, (QStringList{"elev", "slope"}));
  EXPECT_EQ(host.dialogs.titles,
            (std::vector<QString>{"Second Matrix Distributions", "Distributions"}));
  EXPECT_EQ(host.guarded, std::vector<ChildKind>{ChildKind::Result});
  EXPECT_EQ(Engines(), (std::vector<std::string>{"DENSITY"}));
  const std::string file = fwtest::readFile(dir / "FENWIX5.TMP");
  EXPECT_EQ(ValueOf(file, "DistributionVariable"), "slope");
  EXPECT_EQ(ValueOf(file, "ModifyOption"), "2");  // the second matrix, one-based

  // The main matrix has no "slope": of its three variables none is chosen, and OK is refused.
  host.runs.clear();
  // "slope" is still stored from the run above. The main matrix cannot offer it, so a plain OK has
  // nothing to accept.
  host.dialogs.script = {Ok()};
  DistributionsClick(host, ChildKind::Main);
  // Zero-based in memory: 0 is the main matrix, while the options file showed 2 for the second
  // matrix held as 1.
  EXPECT_EQ(host.options.ModifyOption, 0);
  EXPECT_EQ(host.messages.shown,
            (std::vector<QString>{"You did not select a distribution variable."}));
  // A refused OK leaves the remembered variable as it was.
  EXPECT_EQ(host.options.DistributionsOptions.DistributionVariable, "slope");
  EXPECT_TRUE(host.runs.empty());
}

}  // namespace
}  // namespace fw::commands

// The Ordination and Groups commands with a scripted host: which dialogs each chain shows
// and with what captions, what the dialogs refuse, the hand-off flags of the run, the
// selection list, and the group exclusion file written by "Exclude Groups".
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

#include "fenwix/commands/cluster_commands.h"
#include "fenwix/commands/group_commands.h"
#include "fenwix/commands/ordination_commands.h"
#include "fenwix/dialogs/cluster_forms.h"
#include "fenwix/dialogs/group_forms.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/dialogs/ordination_forms.h"
#include "fenwix/model/wkwriter.h"
#include "fw_sheets.h"
#include "fw_test.h"
#include "scripted_host.h"

namespace fw::commands {
namespace {

using namespace fw::dialogs;
using gui::ChildKind;
namespace fs = std::filesystem;

int pressOk(QDialog& d) { return fwgui::PressOk(d); }

class AnalysisCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    fwgui::App();
    host.folder = dir.path();
    gui::TChildParams& main = host.children[ChildKind::Main];
    main.ColEntity = "Species";
    main.RowEntity = "Stands";
    main.NumRows = 6;
    main.RowNames = {"S1", "S2", "S3", "S4", "S5", "S6"};
    host.open[ChildKind::Main] = true;
  }
  void OpenSecond(std::vector<std::string> names, std::vector<std::string> types) {
    gui::TChildParams& s = host.children[ChildKind::Second];
    s.RowNames = host.children[ChildKind::Main].RowNames;
    s.ColEntity = "Variables";
    s.ColNames = fw::text::sheetTexts(names);
    s.ColTypes = std::move(types);
    host.open[ChildKind::Second] = true;
  }
  void Script(std::initializer_list<Step> steps) {
    for (const Step& s : steps) host.dialogs.script.push_back(s);
  }
  void OkTimes(int n) {
    for (int i = 0; i < n; ++i) host.dialogs.script.push_back(pressOk);
  }
  fwtest::TempDir dir;
  ScriptedHost host;
};

// ---- Ordination -------------------------------------------------------------------------

TEST_F(AnalysisCommands, BrayCurtisSubjectiveAxesCollectTwoEndpointsPerAxis) {
  for (const char* subjective : {"2", "3"}) {
    SCOPED_TRACE(subjective);
    host.dialogs.shown.clear();
    host.dialogs.titles.clear();
    host.runs.clear();
    std::vector<QString> axisLabels;
    const bool partial = std::string(subjective) == "2";
    Script({[](QDialog& d) {
              d.findChild<TRadioGroup*>("EndPointRadioGroup")->SetItemIndex(3);
              d.findChild<QLineEdit*>("AxesEdit")->setText("3");
              return pressOk(d);
            },
            [subjective](QDialog& d) {
              d.findChild<QLineEdit*>("BcordNSEPAEdit")->setText(subjective);
              return pressOk(d);
            }});
    if (partial) OkTimes(1);  // the endpoint method of the third axis
    const int n = partial ? 2 : 3;
    for (int axis = 0; axis < n; ++axis)
      Script({[&axisLabels, axis](QDialog& d) {
        auto& f = static_cast<TBcordPickListForm&>(d);
        axisLabels.push_back(f.AxisLabel->text());
        f.BcordListBox->item(axis)->setSelected(true);
        f.BcordListBox->item(5)->setSelected(true);
        return pressOk(d);
      }});
    OkTimes(1);  // description
    BrayClick(host);
    std::vector<QString> expected{"TBcordSetupForm", "TBcordSubjectiveForm"};
    if (partial) expected.push_back("TBcordEndpointMethodForm");
    for (int i = 0; i < n; ++i) expected.push_back("TBcordPickListForm");
    expected.push_back("TDescribeForm");
    EXPECT_EQ(host.dialogs.shown, expected);
    if (partial) {
      EXPECT_EQ(host.dialogs.titles[2], "Endpoint Method For Axes After 2 Subjective Axis");
    }
    EXPECT_EQ(axisLabels.front(), "Axis 1");
    EXPECT_EQ(axisLabels.back(), QStringLiteral("Axis %1").arg(n));
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].name, "POLAR");
    EXPECT_TRUE(host.runs[0].expectGraphFiles);
    std::vector<std::string> picks{"S1", "S6", "S2", "S6"};
    if (!partial) picks.insert(picks.end(), {"S3", "S6"});
    EXPECT_EQ(host.runs[0].selection, picks);
  }
}

TEST_F(AnalysisCommands, BrayCurtisSetupAndPickListRefusals) {
  // Axes 3 below the residual axis 4: the message names both; Cancel ends the command.
  host.messages.answers = {gui::mrCancel};
  Script({[](QDialog& d) {
    d.findChild<QLineEdit*>("AxesEdit")->setText("3");
    d.findChild<QLineEdit*>("ListAxesEdit")->setText("4");
    return pressOk(d);
  }});
  BrayClick(host);
  EXPECT_EQ(host.messages.shown.back(),
            "Number of axes (3) must be\ngreater than or equal to\nlist residual axis (4)");
  EXPECT_TRUE(host.runs.empty());
  EXPECT_EQ(host.options.BcordOptions.ListResidual, "0");  // nothing written

  // One endpoint chosen: refused with its count; the user then picks two.
  std::vector<std::string> picks;
  TBcordPickListForm pick(host.Dialogs(), "Stands", {"S1", "S2", "S3"}, picks);
  pick.BcordListBox->item(1)->setSelected(true);
  EXPECT_EQ(pressOk(pick), gui::mrNone);
  EXPECT_EQ(host.messages.shown.back(),
            "You selected 1 endpoints.\nYou must select exactly TWO endpoints.");
  pick.BcordListBox->item(2)->setSelected(true);
  EXPECT_EQ(pressOk(pick), gui::mrOk);
  EXPECT_EQ(picks, (std::vector<std::string>{"S2", "S3"}));
}

TEST_F(AnalysisCommands, CcaNeedsTheSecondMatrixAndAsksItsRandomNumbers) {
  CCAClick(host);
  EXPECT_EQ(host.messages.shown.back(), "Second matrix required for this analysis.");
  EXPECT_TRUE(host.dialogs.shown.empty());

  OpenSecond({"Moist"}, {"Q"});
  Script({[](QDialog& d) {
            auto& f = static_cast<TCcaSetupForm&>(d);
            EXPECT_FALSE(f.NullHypothesisRadioGroup->isEnabled());
            f.RandomizationTestCheckBox->setChecked(true);
            EXPECT_TRUE(f.NullHypothesisRadioGroup->isEnabled());
            EXPECT_EQ(d.findChild<TRadioGroup*>("ScoreGraphRadioGroup")->Items()[0],
                      "Stands scores are linear combinations of Variables");
            return pressOk(d);
          },
          [](QDialog& d) {
            static_cast<TRandomNumbersForm&>(d).RandomizationRunsEdit->setText("49");
            return pressOk(d);
          }});
  OkTimes(1);
  CCAClick(host);
  EXPECT_EQ(host.dialogs.titles, (std::vector<QString>{"CCA Setup", "CCA Random Numbers", "CCA"}));
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "DIRGRAD");
  EXPECT_EQ(host.options.CcaOptions.CcaRandomizationRuns, "49");
  EXPECT_EQ(host.variance, 6);
}

TEST_F(AnalysisCommands, PcaRunsPrinaxWithTheEuclideanVarianceDistance) {
  Script({[](QDialog& d) {
    EXPECT_EQ(static_cast<TPRINAXSetupForm&>(d).CalculateScoresForRadioGroup->title(),
              "Calculate Scores For Species");
    d.findChild<TRadioGroup*>("CrossProductsRadioGroup")->SetItemIndex(1);
    return pressOk(d);
  }});
  OkTimes(1);
  PCAClick(host);
  EXPECT_EQ(host.dialogs.shown, (std::vector<QString>{"TPRINAXSetupForm", "TDescribeForm"}));
  EXPECT_EQ(host.dialogs.titles[1], "Principal Components Analysis");
  EXPECT_EQ(host.guarded,
            (std::vector<ChildKind>{ChildKind::Result, ChildKind::Row, ChildKind::Col}));
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "PRINAX");
  EXPECT_TRUE(host.runs[0].expectGraphFiles);
  EXPECT_EQ(host.options.PcaOptions.PCAOption, 1);
  EXPECT_EQ(host.variance, 3);
}

TEST_F(AnalysisCommands, WeightedAveragingNeedsMainColumnsAsSecondRows) {
  host.children[ChildKind::Main].NumCols = 12;
  OpenSecond({"A", "B", "C"}, {"Q", "Q", "Q"});
  host.children[ChildKind::Second].NumRows = 40;
  QString typeLabel, shapes;
  int help = 0;
  Script({[&](QDialog& d) {
    auto& w = static_cast<TMatrixWarningForm&>(d);
    EXPECT_FALSE(w.RowsLabel1->isVisibleTo(&w));
    shapes = w.Label6->text() + "|" + w.Label7->text();
    typeLabel = w.TypeLabel1->text() + "|" + w.TypeLabel2->text();
    help = w.HelpContext();
    return static_cast<int>(gui::mrOk);
  }});
  WeightedAveragingClick(host);
  EXPECT_EQ(typeLabel, "be the same for weighted averaging.|Weighted averaging is not possible.");
  EXPECT_EQ(shapes, "Main matrix has " + QString::number(host.children[ChildKind::Main].NumRows) +
                        " rows and 12 columns.|Second matrix has 40 rows and " +
                        QString::number(host.children[ChildKind::Second].NumCols) + " columns.");
  EXPECT_EQ(help, 4055);
  EXPECT_TRUE(host.runs.empty());

  host.children[ChildKind::Second].NumRows = 12;
  host.variance = -1;
  OkTimes(1);
  WeightedAveragingClick(host);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "PRODUCT");
  EXPECT_TRUE(host.runs[0].expectGraphFiles);
  EXPECT_EQ(host.guarded.size(), 3u);
  EXPECT_EQ(host.variance, -1);  // unchanged
  const model::TMultiplyOptions& m = host.options.MultiplyOptions;
  EXPECT_EQ(std::vector<int>({m.MultiplyType, m.Normalize, m.Divide}), std::vector<int>({4, 0, 2}));
}

// DCA, RA and TWINSPAN export the main matrix to DECO.FIL through PORTER; the runner's
// second stage follows from the flags.
TEST_F(AnalysisCommands, CondensedExportsHandTheSecondStageToTheRunner) {
  struct Case {
    void (*command)(CommandHost&);
    int dcara;
    bool divisive;
    bool graphFiles;
  };
  for (const Case& c : {Case{DCAClick, 1, false, true}, Case{RAClick, 2, false, true},
                        Case{TWINSPANClick, 3, true, false}}) {
    SCOPED_TRACE(c.dcara);
    host.runs.clear();
    host.guarded.clear();
    host.options.FileType = 0;
    OkTimes(2);
    c.command(host);
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].name, "PORTER");
    EXPECT_EQ(host.runs[0].dcara, c.dcara);
    EXPECT_EQ(host.runs[0].runDivisive, c.divisive);
    EXPECT_EQ(host.runs[0].expectGraphFiles, c.graphFiles);
    EXPECT_EQ(host.guarded.size(), c.graphFiles ? 3u : 1u);
    EXPECT_EQ(host.options.ExportName, "DECO.FIL");
    EXPECT_EQ(host.options.FileType, 2);
    EXPECT_EQ(host.options.ImportExportOption, 2);
    EXPECT_EQ(host.options.DCARA, c.dcara);
  }
}

TEST_F(AnalysisCommands, DcaSegmentsAndThresholdAreChecked) {
  TDecoranaSetupForm f(host.Dialogs());
  for (const char* bad : {"13", "51"}) {
    f.findChild<QLineEdit*>("SegmentsEdit")->setText(bad);
    EXPECT_EQ(pressOk(f), gui::mrNone) << bad;
  }
  f.findChild<QLineEdit*>("SegmentsEdit")->setText("30");
  f.findChild<QLineEdit*>("ThresholdEdit")->setText("1.5");
  EXPECT_EQ(pressOk(f), gui::mrNone);
  EXPECT_EQ(host.options.DcaOptions.DcaSegments, "26");
  f.findChild<QLineEdit*>("ThresholdEdit")->setText("0");
  EXPECT_EQ(pressOk(f), gui::mrOk);
  EXPECT_EQ(host.options.DcaOptions.DcaSegments, "30");
}

TEST_F(AnalysisCommands, TwinspanCutLevelsCloseUpBlanksAndMustAscend) {
  auto run = [&](std::vector<const char*> levels) {
    TTwinSpanForm f(host.Dialogs());
    f.CutLevelsRadioGroup->SetItemIndex(3);
    for (std::size_t i = 0; i < f.CutLevelEdits.size(); ++i)
      f.CutLevelEdits[i]->setText(i < levels.size() ? levels[i] : "");
    return pressOk(f);
  };
  EXPECT_EQ(run({"0", "2", "", "5"}), gui::mrOk);
  const auto& levels = host.options.TwinSpanOptions.CutLevels;
  EXPECT_EQ(levels[0], "0");
  EXPECT_EQ(levels[1], "2");
  EXPECT_EQ(levels[2], "5");
  EXPECT_EQ(levels[3], "");
  EXPECT_EQ(run({"5", "3"}), gui::mrNone);
  EXPECT_EQ(host.messages.shown.back(),
            "User defined cutoff levels must be in ascending order. The values 5 and 3 are in "
            "descending order.");
  EXPECT_EQ(levels[0], "5");  // stored before the refusal
  EXPECT_EQ(run({"2", "2"}), gui::mrNone);
  // A level between two thousandths, which the engine would take as the nearer one.
  EXPECT_EQ(run({"0", "0.0025", "5"}), gui::mrNone);
  EXPECT_TRUE(host.messages.shown.back().startsWith(
      "The cutoff level 0.0025 is not a whole number of thousandths"))
      << host.messages.shown.back().toStdString();
  EXPECT_EQ(levels[0], "0");  // stored before the refusal
  EXPECT_EQ(run({"0", "0.001", "0.025", "2.5"}), gui::mrOk);
  EXPECT_EQ(levels[3], "2.5");
  host.messages.answers = {gui::mrCancel};
  EXPECT_EQ(run({}), gui::mrCancel);
  EXPECT_EQ(host.messages.shown.back(),
            "User defined cutoff levels is selected, but cutoff is blank.");
}

// ---- Cluster --------------------------------------------------------------------------------

TEST_F(AnalysisCommands, ClusterWarningBetaAndGroupDialogsFollowTheChoices) {
  struct Case {
    int distance, method;
    bool distanceMatrix, addGroup;
    std::vector<QString> shown;
  };
  const Case cases[] = {
      {0, 5, false, false, {"TClustrSetupForm", "TClustrWarningForm", "TDescribeForm"}},
      {0, 5, true, false, {"TClustrSetupForm", "TDescribeForm"}},
      {3,
       6,
       false,
       true,
       {"TClustrSetupForm", "TClustrBetaForm", "TClustrGroupForm", "TDescribeForm"}},
  };
  for (const Case& c : cases) {
    host.dialogs.shown.clear();
    host.runs.clear();
    Script({[&c](QDialog& d) {
      auto& f = static_cast<TClustrSetupForm&>(d);
      f.DistanceRadioGroup->SetItemIndex(c.distance);
      d.findChild<TRadioGroup*>("MethodRadioGroup")->SetItemIndex(c.method);
      f.MainDistanceMatrixCheckBox->setChecked(c.distanceMatrix);
      EXPECT_EQ(f.DistanceRadioGroup->isEnabled(), !c.distanceMatrix);
      EXPECT_EQ(f.MainDistancesSquaredCheckBox->isEnabled(), c.distanceMatrix);
      d.findChild<QCheckBox*>("GroupCheckBox")->setChecked(c.addGroup);
      return pressOk(d);
    }});
    for (std::size_t i = 1; i < c.shown.size(); ++i)
      Script({[](QDialog& d) {
        if (auto* level = d.findChild<QLineEdit*>("GroupLevelEdit")) {
          level->setText("3");
          d.findChild<QLineEdit*>("GroupNameEdit")->setText(" Grp ");
        }
        return pressOk(d);
      }});
    ClusterAnalysisClick(host);
    EXPECT_EQ(host.dialogs.shown, c.shown);
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].name, "LINKAGE");
    EXPECT_EQ(host.runs[0].clusterTwoWay, 0);
  }
  EXPECT_EQ(host.options.ClustrGroupOptions.GroupName, "Grp");
  EXPECT_EQ(host.options.ClustrGroupOptions.GroupLevel, "3");
}

TEST_F(AnalysisCommands, TwoWayClusterWarnsDespiteTheDistanceBoxAndStampsTheMainFile) {
  fwtest::writeFile(dir / "main.wk1", "x");
  host.children[ChildKind::Main].FileName = (dir / "main.wk1").string();
  host.options.ClustrOptions.MainDistanceMatrix = 1;
  host.options.ClustrOptions.ClustrDistance = 2;  // Jaccard
  host.options.ClustrOptions.ClustrMethod = 7;    // McQuitty's
  std::string warning;
  Script({[](QDialog& d) {
            EXPECT_EQ(
                static_cast<TClustrSetupTwoWayForm&>(d).ClusteringColumnsRadioGroup->Items()[0],
                "Relativize by Species maximum (recommended)");
            return pressOk(d);
          },
          [&warning](QDialog& d) {
            warning = static_cast<TClustrWarningForm&>(d).MethodLabel->text().toStdString();
            return pressOk(d);
          }});
  OkTimes(1);
  TwoWayClusterAnalysisClick(host);
  EXPECT_EQ(warning,
            "McQuitty's linkage method is incompatible\nwith Sorensen and Jaccard distances.");
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].clusterTwoWay, 1);
  EXPECT_EQ(host.options.ClusterTwoWay, 1);
  EXPECT_EQ(host.options.TwoWayMainFileAge, model::FileDateStamp(dir / "main.wk1"));
  EXPECT_NE(host.options.TwoWayMainFileAge, "0");
}

TEST_F(AnalysisCommands, ClusterBetaAndGroupLevelRanges) {
  TClustrBetaForm beta(host.Dialogs());
  auto* b = beta.findChild<QLineEdit*>("ClustrBetaValueEdit");
  b->setText("1");
  EXPECT_EQ(pressOk(beta), gui::mrNone);
  EXPECT_TRUE(host.messages.shown.back().startsWith("Value not in the range\n\n-1 to 0"));
  b->setText("-1");
  EXPECT_EQ(pressOk(beta), gui::mrOk);

  // 59 rows: 58 is the largest level; a name differing only in case from a column is refused.
  TClustrGroupForm group(host.Dialogs(), 59, text::SheetTexts{"Moist"});
  EXPECT_EQ(group.RowLabel->text(), "1 < group level < 59 (number of rows)");
  group.findChild<QLineEdit*>("GroupNameEdit")->setText("MOIST");
  group.findChild<QLineEdit*>("GroupLevelEdit")->setText("59");
  EXPECT_EQ(pressOk(group), gui::mrNone);
  group.findChild<QLineEdit*>("GroupLevelEdit")->setText("58");
  EXPECT_EQ(pressOk(group), gui::mrNone);
  EXPECT_EQ(host.messages.shown.back(),
            "MOIST column name already exists in Secondary Matrix.  Column name must be unique.");
  group.findChild<QLineEdit*>("GroupNameEdit")->setText("Clus5");
  EXPECT_EQ(pressOk(group), gui::mrOk);
}

// The second run of all higher-level groupings with the same base name would append Grp4,
// Grp3 and Grp2 again: every name the run would write is checked, not only the base name.
TEST_F(AnalysisCommands, ClusterGroupNamesOfEveryLevelMustBeNew) {
  TClustrGroupForm group(host.Dialogs(), 12, text::SheetTexts{"Elev", "Grp4", "grp2"});
  group.findChild<QLineEdit*>("GroupLevelEdit")->setText("3");
  group.findChild<QLineEdit*>("GroupNameEdit")->setText("Grp");
  auto* all = group.findChild<QCheckBox*>("HigherLevelCheckBox");
  all->setChecked(false);
  EXPECT_EQ(pressOk(group), gui::mrOk);  // one column, named Grp
  all->setChecked(true);
  const std::size_t before = host.messages.shown.size();
  ASSERT_EQ(pressOk(group), gui::mrNone);  // Grp3, then Grp2: grp2 is there
  ASSERT_EQ(host.messages.shown.size(), before + 1);
  EXPECT_EQ(host.messages.shown.back(),
            "Grp2 column name already exists in Secondary Matrix.  Column name must be "
            "unique.\r\rIt is the name the grouping of level 2 would get with \"Write all "
            "higher-level groupings\".");
  group.findChild<QLineEdit*>("GroupLevelEdit")->setText("4");
  EXPECT_EQ(pressOk(group), gui::mrNone);
  EXPECT_TRUE(host.messages.shown.back().startsWith("Grp4 column name already exists"));
  group.findChild<QLineEdit*>("GroupNameEdit")->setText("Set");
  EXPECT_EQ(pressOk(group), gui::mrOk);

  // A name ending in a digit, cut for the digits of level 12, would name levels 12 and 2 alike
  // (Abcdef12), with a second matrix or without.
  TClustrGroupForm alone(host.Dialogs(), 13, std::nullopt);
  alone.findChild<QLineEdit*>("GroupLevelEdit")->setText("12");
  alone.findChild<QLineEdit*>("GroupNameEdit")->setText("Abcdef1");
  alone.findChild<QCheckBox*>("HigherLevelCheckBox")->setChecked(true);
  EXPECT_EQ(pressOk(alone), gui::mrNone);
  EXPECT_EQ(host.messages.shown.back(),
            "Abcdef12 is the name the groupings of levels 12 and 2 would both get with \"Write "
            "all higher-level groupings\".  Column name must be unique.");
  alone.findChild<QLineEdit*>("GroupLevelEdit")->setText("11");
  EXPECT_EQ(pressOk(alone), gui::mrOk);
}

// The group variable's name goes into the second matrix as the worksheets' bytes: an
// accented name of 8 letters (9 bytes of UTF-8) is kept whole, one letter a byte; a letter
// the set lacks is refused by name; an accented column of the second matrix is found by its
// letters whatever their case.
TEST_F(AnalysisCommands, ClusterGroupNameGoesInAsAWorksheetName) {
  TClustrGroupForm group(host.Dialogs(), 12, text::SheetTexts{"B\xF6hm"});
  auto* name = group.findChild<QLineEdit*>("GroupNameEdit");
  group.findChild<QLineEdit*>("GroupLevelEdit")->setText("3");
  group.findChild<QCheckBox*>("HigherLevelCheckBox")->setChecked(false);
  name->setText(QStringLiteral("BÖHM"));
  EXPECT_EQ(pressOk(group), gui::mrNone);
  EXPECT_EQ(host.messages.shown.back(),
            QStringLiteral("BÖHM column name already exists in Secondary Matrix.  Column name "
                           "must be unique."));
  name->setText(QStringLiteral("Łódź"));
  EXPECT_EQ(pressOk(group), gui::mrNone);
  EXPECT_EQ(host.messages.shown.back(),
            QStringLiteral("The name cannot be used: the name \"Łódź\" holds \"Ł\", which a "
                           "worksheet cannot hold."));
  name->setText(QStringLiteral("Böhmerwa"));
  EXPECT_EQ(pressOk(group), gui::mrOk);
  EXPECT_EQ(host.options.ClustrGroupOptions.GroupName.str(), "B\xF6hmerwa");
  // Shown again as typed when the dialog comes back.
  TClustrGroupForm again(host.Dialogs(), 12, std::nullopt);
  EXPECT_EQ(again.findChild<QLineEdit*>("GroupNameEdit")->text(), QStringLiteral("Böhmerwa"));
}

// ---- Group tests -------------------------------------------------------------------------------

TEST_F(AnalysisCommands, MrppFromTheMainMatrixAloneAsksNoGroupingMatrix) {
  host.children[ChildKind::Main].ColNames = {"sp1", "Zone"};
  host.children[ChildKind::Main].ColTypes = {"Q", "C"};
  host.pickList = {"old"};
  Script({[](QDialog& d) {
    auto& f = static_cast<TMRPPGroupVariableForm&>(d);
    EXPECT_EQ(f.MatrixLabel->text(), "from Main Matrix");
    f.MrppListBox->item(1)->setSelected(true);
    return pressOk(d);
  }});
  OkTimes(2);
  MRPPClick(host);
  EXPECT_EQ(host.dialogs.shown, (std::vector<QString>{"TMRPPGroupVariableForm",
                                                      "TMRPPGroupWeightForm", "TDescribeForm"}));
  EXPECT_EQ(host.dialogs.titles[0], "Main Matrix MRPP Grouping Variable");
  EXPECT_EQ(host.options.MRPPGroupingMatrix, 0);
  EXPECT_EQ(host.options.MRPPVarName, "Zone");
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "GRPDIFF");
  EXPECT_EQ(host.runs[0].selection, std::vector<std::string>{});  // a list of no items
}

TEST_F(AnalysisCommands, BlockedMrppCaptionsAndTheSameVariableRefused) {
  OpenSecond({"Zone", "Block", "pH"}, {"C", "Q", "Q"});
  host.options.MRPPVarName = "Zone";
  host.options.BMRPPVarName = "Zone";
  int blockingTries = 0;
  std::vector<QString> warningLines;
  OkTimes(2);  // grouping matrix (second), grouping variable Zone (categorical)
  Script({[&blockingTries](QDialog& d) {
            ++blockingTries;
            EXPECT_EQ(pressOk(d), gui::mrNone);  // Zone again: refused, OK answered
            d.findChild<QListWidget*>("MrppListBox")->item(1)->setSelected(true);
            return pressOk(d);
          },
          [&warningLines](QDialog& d) {
            warningLines.push_back(d.findChild<QLabel*>("Label4")->text());
            return pressOk(d);
          }});
  OkTimes(2);
  MRBPClick(host);
  EXPECT_EQ(host.dialogs.titles,
            (std::vector<QString>{"Blocked MRPP (MRBP)  Grouping Matrix",
                                  "Second Matrix Blocked MRPP (MRBP)  Grouping Variable",
                                  "Blocked MRPP (MRBP)  Blocking Variable",
                                  "Blocked MRPP (MRBP)  Incompatibility Warning",
                                  "Blocked MRPP (MRBP)  Setup", "Blocked MRPP (MRBP) "}));
  EXPECT_TRUE(host.messages.saw("The grouping and blocking variable can not be the same."));
  EXPECT_EQ(warningLines, std::vector<QString>{"or cover classes) as the blocking"});
  EXPECT_EQ(host.options.BMRPPVarName, "Block");
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "BLOCKED");
}

TEST_F(AnalysisCommands, BlockedMrppDistanceKeepsItsCode) {
  host.options.BMRPPOptions.BMRPPDistance = 7;
  TBMRPPGroupWeightForm f(host.Dialogs());
  EXPECT_EQ(f.DistanceRadioGroup->ItemIndex(), 1);
  EXPECT_EQ(pressOk(f), gui::mrOk);
  EXPECT_EQ(host.options.BMRPPOptions.BMRPPDistance, 7);
  f.DistanceRadioGroup->SetItemIndex(0);
  f.setResult(0);
  EXPECT_EQ(pressOk(f), gui::mrOk);
  EXPECT_EQ(host.options.BMRPPOptions.BMRPPDistance, 3);
}

TEST_F(AnalysisCommands, MantelAndPerMANOVANeedTheSecondMatrixAndAskTheirRandomNumbers) {
  MantelTestClick(host);
  PerMANOVAClick(host);
  EXPECT_EQ(host.messages.shown.size(), 2u);
  OpenSecond({"Zone", "Block"}, {"C", "C"});
  host.options.MantelOptions.MantelRandomizationTest = 1;
  OkTimes(3);
  MantelTestClick(host);
  Script({[](QDialog& d) {
    auto& f = static_cast<TPerMANOVAForm&>(d);
    EXPECT_FALSE(f.Factor2VariableListBox->isEnabled());
    f.Factor1VariableListBox->item(1)->setSelected(true);
    EXPECT_EQ(f.DesignLabel->text(), "Replicates within [Block] as grouping variable.");
    f.DesignRadioGroup->SetItemIndex(1);
    f.Factor2VariableListBox->item(1)->setSelected(true);
    EXPECT_EQ(pressOk(d), gui::mrNone);
    EXPECT_EQ(d.windowTitle(), "PerMANOVA Setup");
    f.Factor2VariableListBox->item(0)->setSelected(true);
    return pressOk(d);
  }});
  OkTimes(2);
  PerMANOVAClick(host);
  EXPECT_TRUE(host.messages.saw("Variables can't be the same."));
  EXPECT_EQ(host.dialogs.titles,
            (std::vector<QString>{"Mantel Test Setup", "Mantel Test Random Numbers", "Mantel Test",
                                  "PerMANOVA Setup", "PerMANOVA Random Numbers", "PerMANOVA"}));
  ASSERT_EQ(host.runs.size(), 2u);
  EXPECT_EQ(host.runs[0].name, "MATCORR");
  EXPECT_FALSE(host.runs[0].selection.has_value());
  EXPECT_EQ(host.runs[1].name, "PERMANOVA");
  EXPECT_EQ(host.options.PerMANOVAOptions.PerMANOVAFactor1, "Block");
  EXPECT_EQ(host.options.PerMANOVAOptions.PerMANOVAFactor2, "Zone");
  EXPECT_EQ(host.options.PerMANOVAOptions.PerMANOVADesign, 1);
}

// The lists of one variable show only the real choice: when a list takes the keyboard with
// nothing chosen, its first item becomes the current one and is selected with it, so
// that OK (Enter) takes the item the list shows instead of saying nothing is selected.
TEST_F(AnalysisCommands, VariableListsSelectTheItemTheyShow) {
  host.options.MRPPGroupingMatrix = 0;
  const GroupingMatrixInfo matrix{"Second", "Variables", {"Zone", "Block"}, {"C", "C"}};
  GroupingChoice choice;
  TMRPPGroupVariableForm grouping(host.Dialogs(), matrix, choice);
  TBMRPPGroupVariableForm blocking(host.Dialogs(), matrix, choice);
  TPerMANOVAForm permanova(host.Dialogs(), matrix.colNames);
  struct Case {
    const char* name;
    QDialog* form;
    QListWidget* list;
  } cases[] = {{"grouping", &grouping, grouping.MrppListBox},
               {"blocking", &blocking, blocking.MrppListBox},
               {"factor one", &permanova, permanova.Factor1VariableListBox}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.list->selectedItems().isEmpty());
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(c.list, &focus);
    ASSERT_EQ(c.list->currentRow(), 0);
    EXPECT_EQ(c.list->selectedItems(), QList<QListWidgetItem*>{c.list->item(0)});
    // The arrow keys move the choice, and the current item is still the selected one.
    c.list->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(c.list->selectedItems(), QList<QListWidgetItem*>{c.list->item(1)});
    host.messages.shown.clear();
    EXPECT_EQ(pressOk(*c.form), gui::mrOk);
    EXPECT_TRUE(host.messages.shown.empty());
  }
  EXPECT_EQ(host.options.MRPPVarName, "Block");
  EXPECT_EQ(host.options.PerMANOVAOptions.PerMANOVAFactor1, "Block");
}

// ---- Exclude Groups
// ------------------------------------------------------------------------------

// A main matrix of four rows whose second column is the grouping variable.
fs::path GroupingSheet(const fs::path& dir, std::initializer_list<double> zone) {
  fwtest::Sheet s;
  s.head(static_cast<int>(zone.size()), 2)
      .label(1, 2, "Q")
      .label(2, 2, "C")
      .label(1, 3, "sp1")
      .label(2, 3, "Zone");
  int r = 4;
  for (double z : zone) {
    s.label(0, r, "S" + std::to_string(r - 3)).num(1, r, 1.0).num(2, r, z);
    ++r;
  }
  s.eof();
  const fs::path file = dir / "zones.wk1";
  fwtest::writeFile(file, s.b);
  return file;
}

TEST_F(AnalysisCommands, ExcludeGroupsWritesTheFileAndRestoresItsMarks) {
  const fs::path matrix = GroupingSheet(dir.path(), {7, 3.9, 1, 3.2, 7.5, 0.4});
  gui::TChildParams& main = host.children[ChildKind::Main];
  main.FileName = matrix.string();
  main.ColNames = {"sp1", "Zone"};
  main.ColTypes = {"Q", "C"};
  host.options.MRPPOptions.MRPPExclude = 1;
  host.options.IndicatorOptions.IndicatorRandomizationTest = 0;
  std::vector<QString> listed;
  Script({[](QDialog& d) {
            d.findChild<QListWidget*>("MrppListBox")->item(1)->setSelected(true);
            return pressOk(d);
          },
          pressOk,
          [&listed](QDialog& d) {
            auto& f = static_cast<TMRPPGroupNumbersForm&>(d);
            for (int i = 0; i < f.GroupCount(); ++i) listed.push_back(f.GroupTextAt(i));
            f.GroupsStringGrid->setCurrentCell(2, 1);  // group 3
            f.MarkCurrent(0);
            f.GroupsStringGrid->setCurrentCell(3, 1);  // group 7
            f.MarkCurrent(1);
            return pressOk(d);
          }});
  OkTimes(1);
  IndicatorSpeciesAnalysisClick(host);
  EXPECT_EQ(listed, (std::vector<QString>{"0", "1", "3", "7"}));
  EXPECT_EQ(host.dialogs.titles[2], "Indicator Species Analysis Exclude Groups");
  EXPECT_EQ(fwtest::readFile(dir / "GROUPS.TMP"), matrix.string() + "\r\nZone\r\n3\r\n7\r\n\x1a");

  // Reopened for the same file and variable: 3 and 7 checked; Space clears, "+" keeps.
  ExcludeGroupsSetup setup{matrix.string(), "Zone", 1, (dir / "GROUPS.TMP").string()};
  TMRPPGroupNumbersForm again(host.Dialogs(), setup);
  EXPECT_EQ(std::vector<bool>({again.Marked(0), again.Marked(1), again.Marked(2), again.Marked(3)}),
            std::vector<bool>({false, false, true, true}));
  again.GroupsStringGrid->setCurrentCell(3, 1);
  again.MarkCurrent(1);
  EXPECT_TRUE(again.Marked(3));
  again.MarkCurrent(0);
  EXPECT_FALSE(again.Marked(3));
  // Another variable: no marks.
  setup.variable = "sp1";
  TMRPPGroupNumbersForm other(host.Dialogs(), setup);
  EXPECT_FALSE(other.Marked(2));
}

TEST_F(AnalysisCommands, ExcludeGroupsWithNothingToMarkOrNowhereToWrite) {
  const fs::path matrix = GroupingSheet(dir.path(), {1, 2});
  // No type entry: the list is empty, its placeholder row takes no mark, and OK ends in
  // the "no groups" question; Cancel leaves a file with the two header lines only.
  ExcludeGroupsSetup setup{matrix.string(), "Zone", -1, (dir / "GROUPS.TMP").string()};
  TMRPPGroupNumbersForm empty(host.Dialogs(), setup);
  EXPECT_EQ(empty.GroupCount(), 0);
  EXPECT_EQ(empty.GroupsStringGrid->rowCount(), 1);
  empty.GroupsStringGrid->setCurrentCell(0, 1);
  empty.MarkCurrent(1);
  empty.CheckAllButtonClick();
  host.messages.answers = {gui::mrCancel};
  EXPECT_EQ(pressOk(empty), gui::mrCancel);
  EXPECT_EQ(host.messages.shown.back(),
            "Exclude groups is selected, but no groups are checked to exclude.");
  EXPECT_EQ(fwtest::readFile(dir / "GROUPS.TMP"), matrix.string() + "\r\nZone\r\n\x1a");

  // The file cannot be made: its error, and the dialog stays open.
  setup.column = 1;
  setup.groupsFile = (dir / "missing" / "GROUPS.TMP").string();
  TMRPPGroupNumbersForm blocked(host.Dialogs(), setup);
  blocked.CheckAllButtonClick();
  EXPECT_EQ(pressOk(blocked), gui::mrNone);
  EXPECT_EQ(host.messages.shown.back(),
            QString::fromStdString("File access error " + setup.groupsFile));

  // A matrix that cannot be read: its message, and nothing to show.
  setup.matrixFile = (dir / "none.wk1").string();
  TMRPPGroupNumbersForm unread(host.Dialogs(), setup);
  EXPECT_FALSE(unread.GroupsLoaded);
  EXPECT_EQ(host.messages.shown.back(),
            QString::fromStdString("Error reading " + setup.matrixFile));
}

}  // namespace
}  // namespace fw::commands

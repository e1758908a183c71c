// Ordination > NMS Scores with a scripted host: the calibration files and their row
// counts, the setup's distance mapping, output files and refusals, and PLACER.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "fenwix/commands/ordination_commands.h"
#include "fenwix/dialogs/nms_scores_forms.h"
#include "fw_test.h"
#include "scripted_host.h"

namespace fw::commands {
namespace {

namespace fs = std::filesystem;
using dialogs::TNMSScoreForm;
using gui::ChildKind;

// Drives NMSScoresClick through a scripted host and checks what it asks, refuses, stores and runs.
// A test queues the file answers for the calibration data set and its scores, queues a step for
// each dialog it expects, makes the click and then reads the host's records. Answers and steps
// must be queued before the click, because the command takes them while it runs. SetUp leaves a
// 30-row worksheet in the temporary folder, and Scores writes a graph file whose point count
// matches it or not. No engine starts: the host records the request and writes the options file.
class NmsScores : public ::testing::Test {
 protected:
  void SetUp() override {
    fwgui::App();
    host.folder = dir.path();
    fs::copy_file(fwtest::sourceDir() / "samples" / "gradients.wk1", dir / "calib.wk1");  // 30 rows
    // The name differs from calib.wk1, so the question about the main matrix being its own
    // calibration file does not come up unless a test changes ShortName.
    host.children[ChildKind::Main].ShortName = "new.wk1";
    host.open[ChildKind::Main] = true;
  }
  // Writes a score file with just a header and a count line, then queues the two file answers in
  // the order the command asks for them: data set first, scores second. The padding right-aligns
  // the number in six columns for one or two digits: 25 gets four spaces, 9 would get five.
  void Scores(int count) {
    fwtest::writeFile(dir / "calib.gph", "NMS\r\n" + std::string(count < 10 ? 5 : 4, ' ') +
                                             std::to_string(count) + " points\r\n");
    host.files.answers = {QString::fromStdString((dir / "calib.wk1").string()),
                          QString::fromStdString((dir / "calib.gph").string())};
  }
  // Declared before the host, so it is destroyed after it: members go in reverse order, and the
  // host writes into this folder.
  fwtest::TempDir dir;
  ScriptedHost host;
};

TEST_F(NmsScores, RowCountsMustAgree) {
  // 25 points against the 30 rows of calib.wk1, so the command has to stop before its setup
  // dialog.
  Scores(25);
  NMSScoresClick(host);
  EXPECT_TRUE(host.runs.empty());
  EXPECT_TRUE(host.dialogs.shown.empty());
  EXPECT_EQ(host.messages.shown.back(),
            QString::fromStdString((dir / "calib.wk1").string() + "\n30 rows\ndoes not match\n" +
                                   (dir / "calib.gph").string() + "\n25 rows"));
  EXPECT_EQ(host.files.asked[0].title, "Calibration Data Set");
  EXPECT_EQ(host.files.asked[1].title, "Calibration Scores");
  // The path of the scores file is stored even though the pair was refused.
  EXPECT_EQ(host.options.CalibrationScoresFile, (dir / "calib.gph").string());
}

// A calibration scores file without a count line is refused by name; a worksheet given there
// (it reads fine as a matrix) is told apart, saying the step reads a graph score file.
TEST_F(NmsScores, ScoresThatAreNoGraphFileAreRefusedSayingWhy) {
  const std::string access = "File access error ";
  const std::string why =
      "\nThe file is a worksheet: the calibration scores are read from a graph score file "
      "(.gph), as the dialog's file type says. Choose the graph file of the NMS ordination of "
      "the calibration data set.";
  struct Case {
    const char* name;
    bool worksheet;
  };
  for (const Case c : {Case{"nmsrows.wk1", true}, Case{"empty.gph", false}}) {
    SCOPED_TRACE(c.name);
    // A new host per case keeps the message count at one and the queued answers apart; the
    // fixture's own host is not used here.
    ScriptedHost fresh;
    fresh.folder = dir.path();
    fresh.children[ChildKind::Main].ShortName = "new.wk1";
    fresh.open[ChildKind::Main] = true;
    const fs::path scores = dir / c.name;
    if (c.worksheet)
      fs::copy_file(dir / "calib.wk1", scores, fs::copy_options::overwrite_existing);
    else
      fwtest::writeFile(scores, "NMS\r\n");
    fresh.files.answers = {QString::fromStdString((dir / "calib.wk1").string()),
                           QString::fromStdString(scores.string())};
    NMSScoresClick(fresh);
    EXPECT_TRUE(fresh.runs.empty());
    EXPECT_TRUE(fresh.dialogs.shown.empty());
    ASSERT_EQ(fresh.messages.shown.size(), 1u);
    // Both cases give the access error with the path; the explanation is added just for the
    // worksheet.
    EXPECT_EQ(fresh.messages.shown[0].toStdString(),
              access + scores.string() + (c.worksheet ? why : ""));
  }
}

TEST_F(NmsScores, TheSameFileAsTheMainMatrixIsAskedAgain) {
  host.children[ChildKind::Main].ShortName = "calib.wk1";
  // One answer is enough: the question comes before the scores file is asked for, and No ends the
  // command there.
  host.files.answers = {QString::fromStdString((dir / "calib.wk1").string())};
  host.messages.answers = {gui::mrNo};
  NMSScoresClick(host);
  EXPECT_EQ(host.messages.shown.back(),
            "Calibration data file and main matrix can't be the same file.\nDo you wish to select "
            "another file?");
  EXPECT_EQ(host.files.asked.size(), 1u);
  EXPECT_TRUE(host.runs.empty());
}

TEST_F(NmsScores, MatchingFilesRunPlacerAfterTheSetupAndTheUserFlag) {
  Scores(30);
  // Code 6 has no row in the setup's list, where index 6 is already the next measure. The dialog
  // opens on that row, and OK stores it as 7 although the test never touches the group.
  host.options.NmsOptions.NmsDistance = 6;  // Chi-squared, which the scores setup does not offer
  // The histories supply the entries of the file combo boxes, one history per kind of output, so
  // index 0 in a box picks the path given here.
  host.scoresHistories[0] = {(dir / "out.gph").string()};
  host.scoresHistories[1] = {(dir / "RESULT.TXT").string()};
  host.children[ChildKind::Result].FileName = (dir / "RESULT.TXT").string();
  // The host's SaveGuard counts a child's FileName as held only while its open flag is set, so
  // without this line RESULT.TXT would not be in use.
  host.open[ChildKind::Result] = true;
  // A single step can press OK several times: a refused press gives mrNone and the dialog can be
  // corrected and tried again. Only the last result is returned to the command.
  host.dialogs.script.push_back([](QDialog& d) {
    auto& f = static_cast<TNMSScoreForm&>(d);
    EXPECT_EQ(f.DistanceRadioGroup->ItemIndex(), 6);  // "Squared Euclidean"
    EXPECT_EQ(d.findChild<QLineEdit*>("LimitEdit")->maxLength(), 2);
    f.KindCheckBoxes[0]->setChecked(true);
    f.FileComboBoxes[0]->setCurrentIndex(-1);
    EXPECT_EQ(fwgui::PressOk(d), gui::mrNone);  // "Entry is blank"
    f.FileComboBoxes[0]->setCurrentIndex(0);
    f.KindCheckBoxes[1]->setChecked(true);
    f.FileComboBoxes[1]->setCurrentIndex(0);
    EXPECT_EQ(fwgui::PressOk(d), gui::mrNone);  // the Result window's file
    f.KindCheckBoxes[1]->setChecked(false);
    // Index 1 is the user-defined flag, which brings the extra dialog answered by the next step.
    d.findChild<dialogs::TRadioGroup*>("FlagRadioGroup")->SetItemIndex(1);
    return fwgui::PressOk(d);
  });
  host.dialogs.script.push_back([](QDialog& d) {
    EXPECT_EQ(d.findChild<QLineEdit*>("UserFlagEdit")->maxLength(), 3);
    d.findChild<QLineEdit*>("UserFlagEdit")->setText("12");
    return fwgui::PressOk(d);
  });
  host.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
  NMSScoresClick(host);
  EXPECT_EQ(
      host.messages.shown,
      (std::vector<QString>{"Entry is blank",
                            QString::fromStdString((dir / "RESULT.TXT").string() + " in use")}));
  EXPECT_EQ(
      host.dialogs.titles,
      (std::vector<QString>{"NMS Scores Setup", "NMS Scores User-defined Flag", "NMS Scores"}));
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "PLACER");
  EXPECT_FALSE(host.runs[0].expectGraphFiles);
  EXPECT_EQ(host.guarded, std::vector<ChildKind>{ChildKind::Result});
  EXPECT_EQ(host.options.NmsOptions.NmsDistance, 7);
  EXPECT_EQ(host.options.NmsScoresOptions.ScoresGraphFileName, (dir / "out.gph").string());
  // The text file's name is kept although its box was unchecked before the OK that was accepted.
  EXPECT_EQ(host.options.NmsScoresOptions.ScoresTextFileName, (dir / "RESULT.TXT").string());
  EXPECT_EQ(host.options.NmsScoresOptions.UserFlag, "12");
  EXPECT_EQ(host.options.CalibrationDataFile, (dir / "calib.wk1").string());
  ASSERT_EQ(host.historyAdds.size(), 2u);
  EXPECT_EQ(host.historyAdds[0].first, ChildKind::Main);
  EXPECT_EQ(host.historyAdds[1].first, ChildKind::Row);
}

// No output lands on a file the run reads or writes already: the calibration scores, or
// the file chosen for another kind of output.
TEST_F(NmsScores, OutputsThatWouldWriteOverEachOtherOrTheCalibrationAreRefused) {
  Scores(30);
  const std::string twice = (dir / "scores.txt").string();
  host.scoresHistories[0] = {(dir / "calib.gph").string()};
  host.scoresHistories[1] = {twice};
  host.scoresHistories[2] = {twice};
  host.dialogs.script.push_back([](QDialog& d) {
    auto& f = static_cast<TNMSScoreForm&>(d);
    f.KindCheckBoxes[0]->setChecked(true);
    f.FileComboBoxes[0]->setCurrentIndex(0);
    EXPECT_EQ(fwgui::PressOk(d), gui::mrNone);  // the calibration scores
    // Clearing the first kind leaves the clash between kinds 1 and 2 as the sole cause of the next
    // refusal.
    f.KindCheckBoxes[0]->setChecked(false);
    for (int k : {1, 2}) {
      f.KindCheckBoxes[k]->setChecked(true);
      f.FileComboBoxes[k]->setCurrentIndex(0);
    }
    EXPECT_EQ(fwgui::PressOk(d), gui::mrNone);  // one file for two outputs
    // With kind 2 off, scores.txt is claimed once and the third press goes through.
    f.KindCheckBoxes[2]->setChecked(false);
    return fwgui::PressOk(d);
  });
  host.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
  NMSScoresClick(host);
  const QString said = QStringLiteral(
      " is already a file of this run (the calibration scores or another output): choose "
      "another file.");
  EXPECT_EQ(host.messages.shown,
            (std::vector<QString>{QString::fromStdString((dir / "calib.gph").string()) + said,
                                  QString::fromStdString(twice) + said}));
  ASSERT_EQ(host.runs.size(), 1u);
  // The scripted run does not touch this file, so the header still being there shows that the
  // command itself did not overwrite the calibration scores.
  EXPECT_EQ(fwtest::readFile(dir / "calib.gph").substr(0, 3), "NMS");
}

}  // namespace
}  // namespace fw::commands

// A day's work in the program with the real engines of the program folder: one session,
// one analysis after another, every window left as the run before left it. Each run after
// the first meets the save questions of the windows it replaces (Result, graph Row and Col,
// the Main matrix), answered Save, Append, Discard or Cancel in turn: the run then happens,
// or with Cancel nothing happens and nothing changes. A run is refused only for a file of
// the user's shown in a window, and a run the engine refuses leaves its own report in the
// Result window, in front.
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/platform/file_lock.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/workfiles.h"
#include "fw_sheets.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

const QString kResultQ = QStringLiteral("Results File Not Saved");
const QString kRowQ = QStringLiteral("Graph Row File Not Saved");
const QString kColQ = QStringLiteral("Graph Col File Not Saved");
const QString kMainQ = QStringLiteral("Main Matrix File Not Saved");
const QString kUnfinished = QStringLiteral("RESULT-unfinished.TXT");

// One save question as the run's command should ask it, and the user's answer: Save (under
// `saveAs`, a name in the working folder), Append (to the results file the record keeps),
// Discard or Cancel.
struct Answer {
  QString title;
  int answer;
  std::string saveAs = {};
};

// The plots of the sample matrix, in its order: P<elevation>-<moisture>.
std::vector<std::string> Plots() {
  std::vector<std::string> plots;
  for (int e = 1; e <= 5; ++e)
    for (int m = 1; m <= 6; ++m) plots.push_back("P" + std::to_string(e) + "-" + std::to_string(m));
  return plots;
}

// A second matrix of one categorical variable over the sample's plots: sites 1 and 2, and a
// site 3 of one plot only (a group that the group tests refuse).
std::string SitesSheet() {
  fwtest::Sheet s;
  s.bof().integer(0, 0, 30).label(1, 0, "Plots").integer(0, 1, 1).label(1, 1, "Variables");
  s.label(1, 2, "C").label(1, 3, "Site");
  const std::vector<std::string> plots = Plots();
  for (int r = 0; r < 30; ++r)
    s.label(0, r + 4, plots[static_cast<std::size_t>(r)])
        .integer(1, r + 4,
                 r < 15   ? 1
                 : r < 29 ? 2
                          : 3);
  return s.eof().b;
}

// A second matrix over the sample's species (one trait each), for weighted averaging.
std::string TraitsSheet() {
  const char* species[] = {"Carexaqu", "Typhalat", "Juncueff", "Salixbeb", "Poapratn", "Festrubr",
                           "Achilmil", "Artemfri", "Boutegra", "Pinuspon", "Vacciniu", "Dryasoct"};
  fwtest::Sheet s;
  s.bof().integer(0, 0, 12).label(1, 0, "Species").integer(0, 1, 1).label(1, 1, "Traits");
  s.label(1, 2, "Q").label(1, 3, "Height");
  for (int r = 0; r < 12; ++r) s.label(0, r + 4, species[r]).integer(1, r + 4, 10 + 7 * r);
  return s.eof().b;
}

struct Day : fwgui::MainWindow {
  Day() : MainWindow({.programDir = fwtest::programDir(), .engines = true, .size = {1100, 760}}) {
    EXPECT_TRUE(Start());
    fwgui::TMainFormTestAccess::Settings(*form).MainOptions.SuppressOpeningMsg = true;
    Open(ChildKind::Main, "gradients.wk1");
    fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1",
                  work / "gradients_env.wk1");
    fwtest::writeFile(work / "sites.wk1", SitesSheet());
    fwtest::writeFile(work / "traits.wk1", TraitsSheet());
    auto& o = fwgui::TMainFormTestAccess::Options(*form);
    o.NmsOptions.NMSRealRuns = "3";
    o.NmsOptions.NMSStepDown = 1;
    o.NmsOptions.NMSGraphCol = 1;
    o.PerMANOVAOptions.PerMANOVAFactor1 = "Site";
    o.PerMANOVAOptions.PerMANOVARandomizationRuns = "99";
  }
  ~Day() {
    // The day ends without the closing questions.
    for (ChildKind k : kAllChildKinds)
      fwgui::TMainFormTestAccess::Record(*form, k).Temporary = false;
  }

  // Chooses the menu item as the user does, under the description `title`: the save
  // questions take `answers` in order, a new matrix is taken or not (`takeNewMatrix`), and
  // every other dialog (setup, description, hints) is answered OK.
  void Choose(const char* item, const std::string& title, std::deque<Answer> answers,
              bool takeNewMatrix = false) {
    fwgui::TMainFormTestAccess::Options(*form).Description = title;
    asked.clear();
    labels.clear();
    f.messages.shown.clear();
    f.messages.icons.clear();
    f.messages.buttonSets.clear();
    f.dialogs.script.clear();
    for (int i = 0; i < 20; ++i)
      f.dialogs.script.push_back([this, &answers, takeNewMatrix](QDialog& d) -> int {
        const QString t = d.windowTitle();
        if (t.endsWith(QString::fromLatin1(fw::model::msg::kNotSavedSuffix))) {
          asked.push_back(t);
          labels.push_back(static_cast<fw::dialogs::TModifiedForm&>(d).NotSavedLabel->text());
          if (answers.empty()) return mrCancel;
          const Answer a = answers.front();
          answers.pop_front();
          if (!a.saveAs.empty())
            f.files.answers.push_back(QString::fromStdString((work / a.saveAs).string()));
          return a.answer;
        }
        if (d.objectName().endsWith(QStringLiteral("GraphMsgForm"))) hints.push_back(AtHint(d));
        if (d.objectName() == QStringLiteral("TAskUseTempForm"))
          return takeNewMatrix ? int(mrOk) : int(mrCancel);
        const int r = fwgui::PressOk(d);
        return r == mrNone ? int(mrOk) : r;
      });
    ASSERT_TRUE(ChooseMenuItem(item));
    QApplication::processEvents();
    f.dialogs.script.clear();
    EXPECT_TRUE(answers.empty()) << item << ": a question was not asked";
  }
  // A file of the user's (or the program's) opened from the File > Reopen list.
  void Reopen(ChildKind kind, const char* name, std::deque<Answer> answers = {}) {
    f.dialogs.script.clear();
    for (Answer& a : answers)
      f.dialogs.script.push_back([this, a](QDialog& d) {
        asked.push_back(d.windowTitle());
        return a.answer;
      });
    form->ReOpenClick(ToInt(kind), (work / name).string());
    f.dialogs.script.clear();
  }

  QString Pane(ChildKind kind) const {
    TTextForm* t = form->TextFormOf(kind);
    if (!t) return {};
    return (kind == ChildKind::Col ? t->RichEdit2 : t->RichEdit1)->toPlainText();
  }
  bool Temporary(ChildKind kind) const { return form->Child(kind).Temporary; }
  std::vector<QString> Errors() const {
    std::vector<QString> out;
    for (std::size_t i = 0; i < f.messages.shown.size(); ++i)
      if (f.messages.icons[i] == MsgIcon::Error) out.push_back(f.messages.shown[i]);
    return out;
  }
  std::string File(const char* name) const { return fwtest::readFile(work / name); }
  QMdiSubWindow* Active() const { return form->findChild<QMdiArea*>()->activeSubWindow(); }

  // The run `title` happened: no error, its report in the Result window (unsaved), and, for
  // an ordination, its graph score files in the Row and Col windows (unsaved).
  void Ran(const std::string& title, bool graphFiles, bool colFile = true) {
    SCOPED_TRACE(title);
    const std::vector<QString> errors = Errors();
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    const QString t = QString::fromStdString(title);
    EXPECT_NE(Pane(ChildKind::Result).indexOf(t), -1)
        << Pane(ChildKind::Result).left(300).toStdString();
    EXPECT_NE(QString::fromStdString(File(fw::files::kResult)).indexOf(t), -1);
    EXPECT_TRUE(Temporary(ChildKind::Result));
    if (!graphFiles) return;
    EXPECT_TRUE(Pane(ChildKind::Row).startsWith(t)) << Pane(ChildKind::Row).left(100).toStdString();
    EXPECT_TRUE(Temporary(ChildKind::Row));
    if (!colFile) return;
    EXPECT_TRUE(Pane(ChildKind::Col).startsWith(t)) << Pane(ChildKind::Col).left(100).toStdString();
    EXPECT_TRUE(Temporary(ChildKind::Col));
  }

  // What the graph windows showed while a hint of the run was up: the Row and Col panels'
  // files (the panel's tip names the file in full), empty for a window that is closed.
  struct Hint {
    QString name;
    std::string row, col;
    QString colPane;
  };
  Hint AtHint(const QDialog& d) const {
    const auto shown = [this](ChildKind k, const char* panel) {
      return form->Window(k)
                 ? form->findChild<QLabel*>(QString::fromLatin1(panel))->toolTip().toStdString()
                 : std::string();
    };
    return {d.objectName(), shown(ChildKind::Row, "GraphPanel"),
            shown(ChildKind::Col, "GraphColPanel"),
            form->Window(ChildKind::Col) ? Pane(ChildKind::Col) : QString()};
  }
  // No hint came up over a window showing a file that is gone.
  void NoHintOverAGoneFile() const {
    for (const Hint& h : hints) {
      SCOPED_TRACE(h.name.toStdString());
      for (const std::string& file : {h.row, h.col}) {
        if (!file.empty()) {
          EXPECT_TRUE(fs::exists(file)) << file;
        }
      }
    }
  }

  std::vector<QString> asked;   // the save questions' titles, in order
  std::vector<QString> labels;  // and what each said would be lost
  std::vector<Hint> hints;      // every hint of the runs, in order
};

TEST(WorkingDay, EveryAnalysisRunsAfterEveryOtherWithTheWindowsAsTheRunsLeftThem) {
  Day t;
  const auto questions = [](std::initializer_list<QString> l) { return std::vector<QString>(l); };

  // An ordination: its report and graph score files, each unsaved, in their windows.
  t.Choose("PCA", "Monday PCA", {});
  t.Ran("Monday PCA", true);
  EXPECT_TRUE(t.asked.empty());

  // Each graph-writing analysis again, over the last one's windows: the questions come, and
  // the run replaces the program's own files.
  t.Choose("PCA", "Second PCA", {{kResultQ, mrDiscard}, {kRowQ, mrDiscard}, {kColQ, mrDiscard}});
  EXPECT_EQ(t.asked, questions({kResultQ, kRowQ, kColQ}));
  EXPECT_EQ(t.labels[0], QStringLiteral("Current temporary RESULT.TXT file will be lost."));
  t.Ran("Second PCA", true);

  // Save: the report and the row scores under names of the user's, then the run.
  const std::string pcaReport = t.File(fw::files::kResult);
  const std::string pcaRows = t.File(fw::files::kGraphRow);
  t.Choose("NMS", "NMS of the day",
           {{kResultQ, mrOk, "report.txt"}, {kRowQ, mrOk, "pca_rows.gph"}, {kColQ, mrDiscard}});
  EXPECT_EQ(t.asked, questions({kResultQ, kRowQ, kColQ}));
  t.Ran("NMS of the day", true);
  EXPECT_EQ(t.File("report.txt"), pcaReport);
  EXPECT_EQ(t.File("pca_rows.gph"), pcaRows);
  EXPECT_EQ(t.form->Child(ChildKind::Result).ShortName, "report.txt");

  // CCA over the environmental matrix. Cancel at the first question: nothing runs and
  // nothing changes.
  t.Reopen(ChildKind::Second, "gradients_env.wk1");
  const std::string nmsReport = t.File(fw::files::kResult);
  const QString nmsRows = t.Pane(ChildKind::Row);
  t.Choose("CCA", "Cancelled CCA", {{kResultQ, mrCancel}});
  EXPECT_EQ(t.asked, questions({kResultQ}));
  EXPECT_EQ(t.File(fw::files::kResult), nmsReport);
  EXPECT_EQ(t.Pane(ChildKind::Row), nmsRows);
  EXPECT_TRUE(t.Temporary(ChildKind::Result));
  EXPECT_TRUE(t.Temporary(ChildKind::Row));
  EXPECT_TRUE(t.Errors().empty());
  // Append the report to the results file, then Cancel at the Row window: the report is
  // appended, the run does not happen.
  t.f.messages.answers = {mrYes};  // "append to report.txt?"
  t.Choose("CCA", "Cancelled CCA", {{kResultQ, mrAppend}, {kRowQ, mrCancel}});
  EXPECT_EQ(t.asked, questions({kResultQ, kRowQ}));
  EXPECT_EQ(t.File("report.txt"), pcaReport + nmsReport);
  EXPECT_EQ(t.File(fw::files::kResult), nmsReport);
  EXPECT_EQ(t.Pane(ChildKind::Row), nmsRows);
  EXPECT_TRUE(t.Temporary(ChildKind::Row));
  // Then the run, the column scores saved.
  const std::string nmsCols = t.File(fw::files::kGraphCol);
  t.Choose("CCA", "CCA with the environment", {{kRowQ, mrDiscard}, {kColQ, mrOk, "nms_cols.gph"}});
  EXPECT_EQ(t.asked, questions({kRowQ, kColQ}));
  t.Ran("CCA with the environment", true);
  EXPECT_EQ(t.File("nms_cols.gph"), nmsCols);

  for (const char* item : {"DCA", "Bray"}) {
    const std::string title = std::string(item) + " of the day";
    t.Choose(item, title, {{kResultQ, mrDiscard}, {kRowQ, mrDiscard}, {kColQ, mrDiscard}});
    EXPECT_EQ(t.asked, questions({kResultQ, kRowQ, kColQ})) << item;
    t.Ran(title, true, std::string(item) != "Bray");  // Bray-Curtis writes row scores only
  }

  // Weighted averaging of the species' traits.
  t.Reopen(ChildKind::Second, "traits.wk1");
  t.Choose("WeightedAveraging", "Weighted averages", {{kResultQ, mrDiscard}, {kRowQ, mrDiscard}});
  EXPECT_EQ(t.asked, questions({kResultQ, kRowQ}));
  t.Ran("Weighted averages", true, false);

  // A cluster analysis replaces the report only; the graph windows stay as they were.
  const QString waRows = t.Pane(ChildKind::Row);
  t.Choose("ClusterAnalysis", "Clusters of the day", {{kResultQ, mrDiscard}});
  EXPECT_EQ(t.asked, questions({kResultQ}));
  t.Ran("Clusters of the day", false);
  EXPECT_EQ(t.Pane(ChildKind::Row), waRows);
  EXPECT_TRUE(t.Temporary(ChildKind::Row));
  const std::string clusterReport = t.File(fw::files::kResult);

  // A group test that the engine refuses (a site of one plot): the error box, and the
  // Result window in front with the refused run's own report, not the report discarded.
  t.Reopen(ChildKind::Second, "sites.wk1");
  t.Choose("PerMANOVA", "Refused PerMANOVA", {{kResultQ, mrDiscard}});
  EXPECT_EQ(t.asked, questions({kResultQ}));
  const QString single =
      QStringLiteral("Group with identifier =         3  contains only one item.");
  ASSERT_FALSE(t.Errors().empty());
  EXPECT_NE(t.Errors()[0].indexOf(QStringLiteral("contains only one item")), -1)
      << t.Errors()[0].toStdString();
  EXPECT_NE(t.Pane(ChildKind::Result).indexOf(single), -1)
      << t.Pane(ChildKind::Result).left(400).toStdString();
  EXPECT_NE(t.Pane(ChildKind::Result).indexOf(QStringLiteral("Refused PerMANOVA")), -1);
  EXPECT_EQ(t.Pane(ChildKind::Result).indexOf(QStringLiteral("Clusters of the day")), -1);
  EXPECT_EQ(t.Active(), t.form->Window(ChildKind::Result));
  EXPECT_TRUE(t.Temporary(ChildKind::Result));
  // The last good run's files are whole; the graph windows keep theirs, still unsaved.
  EXPECT_EQ(t.File(fw::files::kResult), clusterReport);
  EXPECT_EQ(t.Pane(ChildKind::Row), waRows);
  EXPECT_TRUE(t.Temporary(ChildKind::Row));
  // The refused run's report is asked about as any report before the next run, by the name
  // of the file the window shows: Save.
  EXPECT_NE(t.form->findChild<QLabel*>(QStringLiteral("ResultPanel"))->text().indexOf(kUnfinished),
            -1);
  t.Choose("PerMANOVA", "Refused again", {{kResultQ, mrOk, "refusal.txt"}});
  EXPECT_EQ(t.asked, questions({kResultQ}));
  EXPECT_EQ(t.labels,
            std::vector<QString>{"Current temporary " + kUnfinished + " file will be lost."});
  EXPECT_NE(QString::fromStdString(t.File("refusal.txt")).indexOf(single), -1);
  EXPECT_NE(t.Pane(ChildKind::Result).indexOf(QStringLiteral("Refused again")), -1);
  EXPECT_EQ(t.Active(), t.form->Window(ChildKind::Result));
  // Discarded, and refused once more: the error box names the file the window shows.
  t.Choose("PerMANOVA", "Refused a third time", {{kResultQ, mrDiscard}});
  EXPECT_EQ(t.labels,
            std::vector<QString>{"Current temporary " + kUnfinished + " file will be lost."});
  ASSERT_FALSE(t.Errors().empty());
  EXPECT_NE(t.Errors()[0].indexOf(kUnfinished), -1) << t.Errors()[0].toStdString();
  EXPECT_NE(t.Pane(ChildKind::Result).indexOf(QStringLiteral("Refused a third time")), -1);
  // Appended at the next run's question: F4, the question and the file all name the report
  // the window shows, and that report is what the results file gains.
  const std::string refusal = (t.work / "refusal.txt").string();
  EXPECT_EQ(
      t.form->findChild<QPushButton*>(QStringLiteral("AppendResultsBtn"))->toolTip().toStdString(),
      "Append " + kUnfinished.toStdString() + " to " + refusal);
  const std::string third = t.File(kUnfinished.toStdString().c_str());
  t.f.messages.answers = {mrYes};
  t.Choose("PerMANOVA", "Refused a fourth time", {{kResultQ, mrAppend}});
  ASSERT_FALSE(t.f.messages.shown.empty());
  EXPECT_EQ(t.f.messages.shown[0].toStdString(),
            "Do you wish to append " + kUnfinished.toStdString() + " to\r" + refusal + "?");
  EXPECT_NE(t.File("refusal.txt").find(third), std::string::npos);
  EXPECT_NE(third.find("Refused a third time"), std::string::npos);

  // A MODIFY that makes a new matrix, taken as the Main matrix (unsaved).
  t.Choose("TransposeMain", "Logs", {{kResultQ, mrDiscard}}, true);
  EXPECT_EQ(t.asked, questions({kResultQ}));
  EXPECT_TRUE(t.Errors().empty()) << t.Errors()[0].toStdString();
  EXPECT_EQ(fs::path(t.form->Child(ChildKind::Main).FileName), t.work / fw::files::kWork);
  EXPECT_TRUE(t.Temporary(ChildKind::Main));
  const std::string logs = t.File(fw::files::kWork);

  // DCA of the new matrix: Cancel at the Col window, then the run.
  t.Choose("DCA", "DCA of the logs",
           {{kResultQ, mrDiscard}, {kRowQ, mrDiscard}, {kColQ, mrCancel}});
  EXPECT_EQ(t.asked, questions({kResultQ, kRowQ, kColQ}));
  EXPECT_EQ(t.Pane(ChildKind::Row), waRows);
  t.Choose("DCA", "DCA of the logs", {{kColQ, mrDiscard}});
  EXPECT_EQ(t.asked, questions({kColQ}));
  t.Ran("DCA of the logs", true);
  EXPECT_TRUE(t.Temporary(ChildKind::Main));
  EXPECT_EQ(t.File(fw::files::kWork), logs);

  // Another new matrix over the unsaved one: the Main matrix is saved first.
  t.Choose("TransposeMain", "Logs again", {{kResultQ, mrDiscard}, {kMainQ, mrOk, "logs.wk1"}},
           true);
  EXPECT_EQ(t.asked, questions({kResultQ, kMainQ}));
  EXPECT_EQ(t.File("logs.wk1"), logs);
  EXPECT_TRUE(t.Temporary(ChildKind::Main));
  EXPECT_NE(t.File(fw::files::kWork), logs);

  // A file of the user's that NMS would write over, shown in the Row window: the one refusal,
  // before any question, and nothing changes.
  t.Reopen(ChildKind::Row, "CONFIG2.GPH", {{kRowQ, mrDiscard}});
  ASSERT_EQ(t.Pane(ChildKind::Row).isEmpty(), false);
  const std::string before = t.File(fw::files::kResult);
  t.Choose("NMS", "NMS over a shown file", {});
  EXPECT_TRUE(t.asked.empty());
  ASSERT_EQ(t.Errors().size(), 1u);
  EXPECT_EQ(t.Errors()[0].toStdString(),
            fw::model::msg::OutputShown((t.work / "CONFIG2.GPH").string()));
  EXPECT_EQ(t.File(fw::files::kResult), before);
  EXPECT_FALSE(t.form->IsRunBusy());
}

// An ordination that writes no column scores after one that did: the last run's column
// scores are gone with the run, and their window has gone before any of the run's hints
// (the stress hint first, then the ordination hint) speaks of what the windows show. The
// dendrogram and species-area hints of the runs after it find no window of a gone file.
TEST(WorkingDay, NoHintAfterARunWithoutColumnScoresShowsAFileTheRunRemoved) {
  Day t;
  t.Choose("PCA", "Scores of both", {});
  t.Ran("Scores of both", true);
  ASSERT_EQ(t.hints.size(), 1u);
  EXPECT_EQ(t.hints[0].name, QStringLiteral("TOrdGraphMsgForm"));
  EXPECT_EQ(fs::path(t.hints[0].col), t.work / fw::files::kGraphCol);
  EXPECT_TRUE(t.hints[0].colPane.startsWith(QStringLiteral("Scores of both")));

  fwgui::TMainFormTestAccess::Options(*t.form).NmsOptions.NMSGraphCol = 0;
  t.hints.clear();
  t.Choose("NMS", "Rows only", {{kResultQ, mrDiscard}, {kRowQ, mrDiscard}, {kColQ, mrDiscard}});
  t.Ran("Rows only", true, false);
  EXPECT_FALSE(fs::exists(t.work / fw::files::kGraphCol));
  std::vector<QString> names;
  for (const Day::Hint& h : t.hints) names.push_back(h.name);
  EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("TStressGraphMsgForm"),
                                         QStringLiteral("TOrdGraphMsgForm")}));
  for (const Day::Hint& h : t.hints) {
    EXPECT_EQ(h.col, "") << h.name.toStdString();  // the Col window had gone
    EXPECT_EQ(fs::path(h.row), t.work / fw::files::kGraphRow) << h.name.toStdString();
  }
  t.NoHintOverAGoneFile();
  EXPECT_EQ(t.form->Window(ChildKind::Col), nullptr);

  t.hints.clear();
  t.Choose("ClusterAnalysis", "Clusters", {{kResultQ, mrDiscard}});
  t.Choose("SummarySpeciesArea", "Species-area", {{kResultQ, mrDiscard}});
  names.clear();
  for (const Day::Hint& h : t.hints) names.push_back(h.name);
  EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("TDendGraphMsgForm"),
                                         QStringLiteral("TSpecGraphMsgForm")}));
  t.NoHintOverAGoneFile();
}

// The program started in a folder, a PCA run there, File > Exit: nothing of the program's own
// stays in the folder (its lock files go as it lets the folder go), on a local disk and on a
// stick (exFAT through FUSE, looked at again after a remount). A file of the user's at a lock
// file's name stays as it was, and so does a run lock another holder holds as the program ends.
TEST(WorkingDay, NothingOfTheProgramsStaysInItsFolderOnceItEnds) {
  fwtest::CaseBlindDisk stick;
  struct Case {
    const char* name;
    bool onStick, usersFiles, runLockHeld;
  };
  for (const Case& c :
       {Case{"local disk", false, false, false}, Case{"stick", true, false, false},
        Case{"the user's files", false, true, false}, Case{"run lock held", false, false, true}}) {
    SCOPED_TRACE(c.name);
    if (c.onStick && !stick) {
      std::printf("[  SKIPPED ] no disk that ignores letter case: %s\n", stick.why().c_str());
      continue;
    }
    std::optional<fwtest::ScopedEnv> tmp;
    if (c.onStick)
      tmp.emplace(std::initializer_list<std::pair<const char*, const char*>>{
          {"TMPDIR", stick.path().c_str()}});
    fwgui::MainWindow w({.programDir = fwtest::programDir(), .engines = true});
    const std::string theirs = "the user's own\r\n";
    if (c.usersFiles)
      for (const char* name : {fw::files::kProgramLock, fw::files::kRunLock})
        fwtest::writeFile(w.work / name, theirs);
    ASSERT_TRUE(w.Start());
    fwgui::TMainFormTestAccess::Settings(*w.form).MainOptions.SuppressOpeningMsg = true;
    fwgui::TMainFormTestAccess::Settings(*w.form).MainOptions.SuppressOrdGraphMsg = true;
    w.Open(ChildKind::Main, "gradients.wk1");
    w.f.dialogs.otherwise = [](QDialog& d) {
      const int r = fwgui::PressOk(d);
      return r == mrNone ? int(mrOk) : r;
    };
    ASSERT_TRUE(w.ChooseMenuItem("PCA"));
    QApplication::processEvents();
    ASSERT_TRUE(fs::exists(w.work / fw::files::kResult));
    // Another process holds the run lock (a lock of this process is the program's own run's).
    int release[2] = {-1, -1};
    pid_t holder = 0;
    if (c.runLockHeld) {
      ASSERT_EQ(::pipe(release), 0);
      int told[2];
      ASSERT_EQ(::pipe(told), 0);
      holder = ::fork();
      ASSERT_GE(holder, 0);
      if (holder == 0) {
        ::close(release[1]);
        ::close(told[0]);
        const fw::platform::FileLock lock(w.work / fw::files::kRunLock);
        const char held = lock ? 'y' : 'n';
        static_cast<void>(::write(told[1], &held, 1));
        char end;
        static_cast<void>(::read(release[0], &end, 1));  // until the test lets it go, or ends
        ::_exit(0);
      }
      ::close(release[0]);
      ::close(told[1]);
      char held = 'n';
      const bool answered = ::read(told[0], &held, 1) == 1;
      ::close(told[0]);
      ASSERT_TRUE(answered && held == 'y');
    }
    for (ChildKind k : kAllChildKinds)
      fwgui::TMainFormTestAccess::Record(*w.form, k).Temporary = false;
    w.Close();
    w.form.reset();
    if (c.onStick) {
      ASSERT_TRUE(stick.remount()) << stick.why();
    }
    std::vector<std::string> own;
    for (const auto& e : fs::directory_iterator(w.work.path())) {
      if (e.path().filename().string().starts_with(".fenwix5"))
        own.push_back(e.path().filename().string());
    }
    std::sort(own.begin(), own.end());
    if (c.usersFiles) {
      EXPECT_EQ(own, (std::vector<std::string>{fw::files::kProgramLock, fw::files::kRunLock}));
      for (const char* name : {fw::files::kProgramLock, fw::files::kRunLock}) {
        if (fs::exists(w.work / name)) {
          EXPECT_EQ(fwtest::readFile(w.work / name), theirs) << name;
        }
      }
    } else if (c.runLockHeld) {
      EXPECT_EQ(own, std::vector<std::string>{fw::files::kRunLock});
      ::close(release[1]);
      int status = 0;
      EXPECT_EQ(::waitpid(holder, &status, 0), holder);
    } else {
      EXPECT_EQ(own, std::vector<std::string>{});
    }
  }
}

}  // namespace

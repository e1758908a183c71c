// The advisor wizard over a question file and the test module WIZARD.so: moving with
// Next, Back, Start Over and Go To Node, the module's redirections and refusals, the
// messages when the question file or the module is missing, a damaged question file,
// what closing keeps; then Advisor > Wizard in the program running the conclusion's
// steps through the ordinary commands and putting the wizard's log into the result.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <filesystem>
#include <set>

#include "fenwix/commands/advisor_commands.h"
#include "fenwix/dialogs/wizard_form.h"
#include "fenwix/formats/engine_files.h"
#include "fenwix/model/paths.h"
#include "fenwix/shell/engine_service.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/text_form.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
using fw::dialogs::TWizardForm;
namespace fs = std::filesystem;

// Node 1 leads to 3, or through the module's redirection of 50 to 5; 3 leads to the
// conclusion 7 or to 99, which the module refuses; 8 has neither answers nor actions;
// the block of 9 has a damaged count on line 34.
const char* const kQueries =
    "#1\r\n"
    "Are your data about groups or gradients?\r\n"
    "?2001\r\n"
    "3\r\n"
    "3,Groups\r\n"
    "50,Gradients, gently\r\n"
    "not an answer\r\n"
    "Groups of sample units; gradients in composition.\r\n"
    "#3\r\n"
    "Do you have a grouping variable?\r\n"
    "?2003\r\n"
    "~ 120\r\n"
    "2\r\n"
    "7,Yes\r\n"
    "99,No\r\n"
    "#5\r\n"
    "Redirected here by the module.\r\n"
    "?2005\r\n"
    "1\r\n"
    "98,Fail without a message\r\n"
    "##7\r\n"
    "Run NMS, then cluster analysis.\r\n"
    "~ 213\r\n"
    "2\r\n"
    "@63 NMS\r\n"
    "@70\r\n"
    "#8\r\n"
    "A dead end.\r\n"
    "?2008\r\n"
    "0\r\n"
    "#9\r\n"
    "Damaged.\r\n"
    "?2009\r\n"
    "x1\r\n";

struct Wizard {
  fwgui::Fakes f;
  fwtest::TempDir work;
  fwtest::TestProgramDir program{{"WIZARD.so"}};
  fwtest::ChangeDir stay{fs::current_path()};
  std::int32_t node = 1, step = 1;
  bool handOver = true;  // the main matrix reaches the module as WORK.WK1

  Wizard() {
    fwgui::App();
    fwtest::writeFile(program / "QUERIES.TXT", kQueries);
  }
  std::unique_ptr<TWizardForm> Make() {
    fw::dialogs::WizardContext c;
    c.services = f.services();
    c.programFolder = program.path().string() + "/";
    c.startInFolder = work.path().string() + "/";
    c.copyWorkMatrices = [this] {
      if (handOver) fwtest::writeFile(work / "WORK.WK1", "");
      return true;
    };
    c.wizardNode = &node;
    c.wizardStep = &step;
    return std::make_unique<TWizardForm>(std::move(c));
  }
  std::string Log() const { return fwtest::readFile(work / "WIZARD.LOG"); }
};

// Chooses answer `index` and presses Next.
void ChooseAnswer(TWizardForm& w, int index) {
  w.SetItemIndex(index);
  w.NextButton->click();
}

std::string Shown(const TWizardForm& w) {
  return (w.NodeLabel->text() + " " + w.StepLabel->text()).toStdString();
}

TEST(AdvisorWizard, NextAndBackWalkTheTreeAndRememberAnswers) {
  Wizard t;
  auto w = t.Make();
  ASSERT_TRUE(w->FormActivate());
  EXPECT_EQ(Shown(*w), "Node: 1 Step 1");
  EXPECT_EQ(w->QuestionMemo->toPlainText(), "Are your data about groups or gradients?");
  const auto answers = w->AnswerRadioGroup->findChildren<QRadioButton*>();
  ASSERT_EQ(answers.size(), 2);
  EXPECT_EQ(answers[1]->text(), "Gradients, gently");
  EXPECT_EQ(w->MoreInfo->RichEdit1->toPlainText(),
            "Groups of sample units; gradients in composition.");
  EXPECT_EQ(w->HelpContext(), 2001);
  EXPECT_FALSE(w->NextButton->isEnabled());
  EXPECT_FALSE(w->BackButton->isEnabled());
  EXPECT_FALSE(w->SaveExitButton->isEnabled());
  w->NextButtonClick();
  EXPECT_EQ(t.f.messages.shown.back(), "Please select an answer before continuing.");

  ChooseAnswer(*w, 1);  // node 50, which the module leads on to 5
  EXPECT_EQ(Shown(*w), "Node: 5 Step 2");
  w->BackButton->click();
  EXPECT_EQ(Shown(*w), "Node: 1 Step 1");
  EXPECT_EQ(w->ItemIndex(), 1);

  ChooseAnswer(*w, 0);
  EXPECT_EQ(Shown(*w), "Node: 3 Step 2");
  EXPECT_FALSE(w->ReferenceBox->isHidden());
  EXPECT_EQ(w->PageLabel->text(), "See page 120");
  ChooseAnswer(*w, 0);
  EXPECT_EQ(Shown(*w), "Node: 7 Step 3");
  EXPECT_EQ(w->QuestionGroup->title(), "Conclusion");
  EXPECT_EQ(w->AnswerRadioGroup->title(), "Action");
  EXPECT_EQ(w->NextButton->text(), "Run");
  EXPECT_EQ(w->WizardSteps(), (std::vector<std::string>{"63", "70"}));
  EXPECT_EQ(w->HelpContext(), fw::dialogs::kWizardHelpContext);  // node 7 has no help line

  w->BackButton->click();
  EXPECT_EQ(Shown(*w), "Node: 3 Step 2");
  EXPECT_EQ(w->ItemIndex(), 0);
  EXPECT_TRUE(w->WizardSteps().empty());
  EXPECT_EQ(w->QuestionGroup->title(), "Question");
  w->BackButton->click();
  EXPECT_EQ(Shown(*w), "Node: 1 Step 1");
  EXPECT_FALSE(w->BackButton->isEnabled());

  // Enter is Next, Backspace is Back.
  for (int key : {Qt::Key_Return, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Return}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w->QuestionMemo, &press);
  }
  EXPECT_EQ(Shown(*w), "Node: 7 Step 3");
  w->NextButton->click();
  EXPECT_EQ(w->result(), fw::dialogs::kWizardRun);
  EXPECT_EQ(t.node, 7);
  EXPECT_EQ(t.step, 3);
  // Activation, the three Nexts of the walk (50, 3, 7), the keys' three, then closing.
  EXPECT_EQ(t.Log(), "0 0 0\r\n50 1 0\r\n3 0 0\r\n7 0 0\r\n3 0 0\r\n7 0 0\r\n7 0 0\r\n7 0 1\r\n");
}

TEST(AdvisorWizard, ARefusedNextKeepsTheNodeStepAndBackStack) {
  Wizard t;
  auto w = t.Make();
  ASSERT_TRUE(w->FormActivate());
  ChooseAnswer(*w, 0);
  ChooseAnswer(*w, 1);  // 99: refused, with the module's message
  EXPECT_EQ(t.f.messages.shown.back(), "Node 99 refused\n");
  EXPECT_EQ(Shown(*w), "Node: 3 Step 2");
  w->BackButton->click();
  EXPECT_EQ(Shown(*w), "Node: 1 Step 1");
  ChooseAnswer(*w, 1);
  ChooseAnswer(*w, 0);  // 98: refused without a message
  EXPECT_EQ(t.f.messages.shown.back(), "Operation failed");
  EXPECT_EQ(Shown(*w), "Node: 5 Step 2");
}

TEST(AdvisorWizard, GoToNodeStartOverAndTheDeadEnd) {
  Wizard t;
  auto w = t.Make();
  ASSERT_TRUE(w->FormActivate());
  ChooseAnswer(*w, 0);
  EXPECT_TRUE(w->GoToNodeGroup->isHidden());
  w->NodeLabelClick();
  EXPECT_FALSE(w->GoToNodeGroup->isHidden());
  EXPECT_FALSE(w->GoButton->isEnabled());
  w->GoToNodeEdit->setText(QStringLiteral("999"));
  w->GoButton->click();
  EXPECT_EQ(t.f.messages.shown.back(), "Node 999 not found");
  EXPECT_EQ(Shown(*w), "Node: 3 Step 2");
  EXPECT_TRUE(w->BackButton->isEnabled());

  w->GoToNodeEdit->setText(QStringLiteral("8"));
  w->GoButton->click();
  EXPECT_EQ(Shown(*w), "Node: 8 Step 1");
  EXPECT_FALSE(w->BackButton->isEnabled());
  // No answers and no actions: Next has nowhere to go and does nothing.
  const std::string log = t.Log();
  EXPECT_TRUE(w->NextButton->isEnabled());
  w->NextButton->click();
  EXPECT_EQ(Shown(*w), "Node: 8 Step 1");
  EXPECT_EQ(t.Log(), log);
  EXPECT_TRUE(w->SaveExitButton->isEnabled());

  w->StartOverButton->click();
  EXPECT_EQ(Shown(*w), "Node: 1 Step 1");
  EXPECT_FALSE(w->BackButton->isEnabled());
}

TEST(AdvisorWizard, ADamagedQuestionFileNamesTheLine) {
  Wizard t;
  auto w = t.Make();
  ASSERT_TRUE(w->FormActivate());
  w->GoToNodeEdit->setText(QStringLiteral("9"));
  w->GoButton->click();
  const std::string path = (t.program / "QUERIES.TXT").string();
  EXPECT_EQ(t.f.messages.shown.back().toStdString(), "Error in line 34, node 9\n of " + path);
  EXPECT_EQ(w->QuestionMemo->toPlainText(), "Damaged.");  // as far as it was read

  // A header that is no number, met on the way to the node.
  fwtest::writeFile(t.program / "QUERIES.TXT", std::string(kQueries).replace(0, 2, "#one"));
  t.f.messages.shown.clear();
  auto damaged = t.Make();
  EXPECT_EQ(t.f.messages.shown.front().toStdString(), "Error in line 1, node 1\n of " + path);
}

TEST(AdvisorWizard, MissingFileOrModuleOrARefusedStartCloseTheWindow) {
  struct Case {
    const char* name;
    std::function<void(Wizard&)> arrange;
    std::function<std::string(const Wizard&)> message;
  };
  const Case cases[] = {
      {"no question file", [](Wizard& t) { fs::remove(t.program / "QUERIES.TXT"); },
       [](const Wizard& t) { return (t.program / "QUERIES.TXT").string() + " not found"; }},
      {"no module", [](Wizard& t) { fs::remove(t.program / "WIZARD.so"); },
       [](const Wizard& t) { return (t.program / "WIZARD.so").string() + " not found."; }},
      {"not a library",
       [](Wizard& t) {
         fs::remove(t.program / "WIZARD.so");
         fwtest::writeFile(t.program / "WIZARD.so", "MZ");
       },
       [](const Wizard& t) { return (t.program / "WIZARD.so").string() + " not loaded."; }},
      {"no entry point",
       [](Wizard& t) {
         fs::remove(t.program / "WIZARD.so");
         fs::create_symlink(fwtest::testbinDir() / "RUNOK.so", t.program / "WIZARD.so");
       },
       [](const Wizard&) { return std::string("Library entry point not found."); }},
      {"the module refuses to start", [](Wizard& t) { t.handOver = false; },
       [](const Wizard&) { return std::string("No main matrix for the advisor\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wizard t;
    t.node = 3;
    c.arrange(t);
    auto w = t.Make();
    w->show();
    EXPECT_FALSE(w->FormActivate());
    ASSERT_EQ(t.f.messages.shown.size(), 1u);
    EXPECT_EQ(t.f.messages.shown[0].toStdString(), c.message(t));
    QApplication::processEvents();  // the posted close
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), mrCancel);
    EXPECT_EQ(t.node, 3);  // Cancel keeps the place
  }
}

TEST(AdvisorWizard, ClosingKeepsOrResetsThePlace) {
  struct Case {
    const char* button;
    std::int32_t node, step;
  };
  for (const Case& c :
       {Case{"SaveExitButton", 3, 2}, Case{"OKButton", 1, 1}, Case{"CancelButton", 9, 9}}) {
    SCOPED_TRACE(c.button);
    Wizard t;
    t.node = t.step = 9;
    auto w = t.Make();
    ASSERT_TRUE(w->FormActivate());
    w->StartOverButton->click();
    ChooseAnswer(*w, 0);
    w->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
    EXPECT_EQ(t.node, c.node);
    EXPECT_EQ(t.step, c.step);
    EXPECT_TRUE(t.Log().ends_with("3 0 1\r\n"));  // the closing call
  }
}

// ---- Advisor > Wizard in the program ------------------------------------------------

const char* const kProgramQueries =
    "#1\r\n"
    "What next?\r\n"
    "?2001\r\n"
    "2\r\n"
    "7,Summarize rows and columns\r\n"
    "8,Transpose the second matrix\r\n"
    "##7\r\n"
    "Summarize, then a step the table does not list.\r\n"
    "?2007\r\n"
    "2\r\n"
    "@51 Row and column summary\r\n"
    "@40 Nothing\r\n"
    "##8\r\n"
    "Transpose the second matrix.\r\n"
    "?2008\r\n"
    "1\r\n"
    "@218 Transpose\r\n";

struct AdvisorRun {
  fwtest::TestProgramDir program{{"WIZARD.so"}};
  std::unique_ptr<fwgui::MainWindow> t;

  AdvisorRun() {
    fs::create_symlink(fwtest::programDir() / "MARGINS.so", program / "MARGINS.so");
    fwtest::writeFile(program / "QUERIES.TXT", kProgramQueries);
    t = std::make_unique<fwgui::MainWindow>(
        fwgui::MainWindowSetup{.programDir = program.path(), .engines = true, .size = {1000, 700}});
    EXPECT_TRUE(t->Start());
    fwgui::TMainFormTestAccess::Settings(*t->form).MainOptions.SuppressOpeningMsg = true;
    t->Open(ChildKind::Main, "gradients.wk1");
    QApplication::processEvents();
    t->form->UpdateMenus();
  }
  // The wizard's part of the dialog script: choose `answer` (-1: none), then `close`.
  void Walk(int answer, int close) {
    t->f.dialogs.script.push_back([answer, close](QDialog& d) {
      auto& w = dynamic_cast<TWizardForm&>(d);
      EXPECT_TRUE(w.FormActivate());
      if (answer >= 0) ChooseAnswer(w, answer);
      if (close == fw::dialogs::kWizardRun)
        w.NextButton->click();
      else
        w.done(close);
      return w.result();
    });
  }
};

TEST(AdvisorCommand, RunExecutesTheStepsAndPutsTheLogBeforeTheResult) {
  AdvisorRun r;
  fwgui::TMainFormTestAccess::Options(*r.t->form).Description = "Advised margins";
  r.Walk(0, fw::dialogs::kWizardRun);
  for (int i = 0; i < 2; ++i)
    r.t->f.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
  // The unsaved result of the first step is guarded before the next: discarded here.
  r.t->f.dialogs.script.push_back([](QDialog&) { return int(mrDiscard); });
  r.t->f.messages.answers.push_back(mrYes);  // copy the steps into the results
  r.t->form->MenuItem(QStringLiteral("AdvisorWizard"))->trigger();

  // Code 51 ran MARGINS; code 40 names no command, so the run ended there.
  EXPECT_EQ(r.t->f.dialogs.shown, (std::vector<QString>{"TWizardForm", "TRowColsForm",
                                                        "TDescribeForm", "TModifiedForm"}));
  EXPECT_TRUE(r.t->f.messages.saw(QStringLiteral("Copy Wizard steps to results file?")));
  EXPECT_FALSE(r.t->f.messages.saw(QStringLiteral("rror")));
  const std::string result = fwtest::readFile(r.t->work / "RESULT.TXT");
  EXPECT_TRUE(result.starts_with("0 0 0\r\n7 0 0\r\n7 0 1\r\n")) << result.substr(0, 40);
  EXPECT_NE(result.find("Advised margins"), std::string::npos);
  TTextForm* text = r.t->form->TextFormOf(ChildKind::Result);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->RichEdit1->toPlainText().startsWith(QStringLiteral("0 0 0\n")));
  const fw::model::SettingsFile& s = fwgui::TMainFormTestAccess::Settings(*r.t->form);
  EXPECT_EQ(s.WizardNode, 7);
  EXPECT_EQ(s.WizardStep, 2);
  EXPECT_GT(s.WizardWidth, 0);

  // Every file the command left in the working folder besides the matrix opened is one that
  // no save of the user's may take, and one of the wizard's list that its check of the
  // user's files walks: the next Advisor > Wizard removes or replaces each.
  const auto ours = fw::commands::WizardWrittenNames();
  for (const fs::directory_entry& e : fs::directory_iterator(r.t->work.path())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "gradients.wk1" || fw::model::IsReservedName(name)) << name;
    if (name == "gradients.wk1" || name.starts_with(".fenwix5")) continue;
    EXPECT_NE(std::find(ours.begin(), ours.end(), name), ours.end()) << name;
  }
}

TEST(AdvisorCommand, ASecondMatrixStepWithoutOneStopsAndCancelAsksNothing) {
  AdvisorRun r;
  r.Walk(1, fw::dialogs::kWizardRun);  // code 218
  r.t->form->MenuItem(QStringLiteral("AdvisorWizard"))->trigger();
  EXPECT_EQ(r.t->f.dialogs.shown, std::vector<QString>{"TWizardForm"});
  EXPECT_TRUE(r.t->f.messages.saw(QStringLiteral("Second matrix required for this analysis.")));
  EXPECT_TRUE(
      r.t->f.messages.saw(QStringLiteral("Copy Wizard steps to results file?")));  // answered No
  EXPECT_FALSE(fs::exists(r.t->work / "RESULT.TXT"));

  r.t->f.messages.shown.clear();
  r.Walk(-1, mrCancel);
  r.t->form->MenuItem(QStringLiteral("AdvisorWizard"))->trigger();
  EXPECT_TRUE(r.t->f.messages.shown.empty());
}

// Without the question file, or without the module, the command says so and asks nothing
// about the unsaved result.
TEST(AdvisorCommand, AMissingQuestionFileOrModuleIsToldBeforeTheResultGuard) {
  for (const auto& [file, says] :
       {std::pair{"QUERIES.TXT", " not found"}, std::pair{"WIZARD.so", " not found."}}) {
    SCOPED_TRACE(file);
    AdvisorRun r;
    fwgui::TMainFormTestAccess::Record(*r.t->form, ChildKind::Result).Temporary = true;
    fs::remove(r.program / file);
    r.t->f.messages.shown.clear();
    r.t->f.dialogs.shown.clear();
    r.t->form->MenuItem(QStringLiteral("AdvisorWizard"))->trigger();
    EXPECT_TRUE(r.t->f.dialogs.shown.empty());
    EXPECT_EQ(r.t->f.messages.shown,
              std::vector<QString>{QString::fromStdString((r.program / file).string() + says)});
  }
}

TEST(AdvisorCommand, OkAsksAboutTheLogOnlyAfterTheStepChanged) {
  AdvisorRun r;
  r.Walk(-1, mrOk);
  r.t->form->MenuItem(QStringLiteral("AdvisorWizard"))->trigger();
  EXPECT_FALSE(r.t->f.messages.saw(QStringLiteral("Copy Wizard steps")));

  r.Walk(0, mrOk);
  r.t->f.messages.answers.push_back(mrYes);
  r.t->form->MenuItem(QStringLiteral("AdvisorWizard"))->trigger();
  EXPECT_TRUE(r.t->f.messages.saw(QStringLiteral("Copy Wizard steps")));
  // No engine ran: the log takes the result file's place and shows in the Result window.
  EXPECT_EQ(fwtest::readFile(r.t->work / "RESULT.TXT"), "0 0 0\r\n7 0 0\r\n7 0 1\r\n");
  EXPECT_TRUE(r.t->form->TextFormOf(ChildKind::Result));
  EXPECT_EQ(fwgui::TMainFormTestAccess::Settings(*r.t->form).WizardNode, 1);  // OK starts over

  // Every file the wizard left without a step run is one of the names it checks first.
  for (const fs::directory_entry& e : fs::directory_iterator(r.t->work.path())) {
    const std::string name = e.path().filename().string();
    if (name == "gradients.wk1" || name.starts_with(".fenwix5")) continue;
    const auto ours = fw::commands::WizardWrittenNames();
    EXPECT_NE(std::find(ours.begin(), ours.end(), name), ours.end()) << name;
  }
}

// The wizard's list of the files it writes or removes itself, held to what it does: before
// each walk every name of the list and every name a run writes lies in the working folder as
// a stale file, and a name the walk wrote anew or removed is one it touched. The walks are
// one of every kind: closed by OK after a step, and a run of the steps, each with the main
// matrix alone and with the second matrix open as well. Every name of the list is touched by
// some walk; every name a walk without a run touches is on the list, and so is every name a
// walk with a run touches that no run writes.
TEST(AdvisorCommand, EveryFileOfTheWizardsListIsOneSomeWalkWritesOrRemoves) {
  struct WalkKind {
    const char* name;
    bool second;  // the second matrix open
    int answer;   // the answer chosen in the wizard
    int close;    // how the wizard is closed
  };
  const WalkKind walks[] = {
      {"OK after a step, the main matrix alone", false, 0, mrOk},
      {"OK after a step, both matrices open", true, 0, mrOk},
      {"a run, the main matrix alone", false, 0, fw::dialogs::kWizardRun},
      {"a run, both matrices open", true, 1, fw::dialogs::kWizardRun},
  };
  const auto ours = fw::commands::WizardWrittenNames();
  const auto listed = [&ours](const std::string& name) {
    return std::find(ours.begin(), ours.end(), name) != ours.end();
  };
  const std::vector<std::string>& runs = fw::allRunWrites();
  std::set<std::string> planted(ours.begin(), ours.end());
  planted.insert(runs.begin(), runs.end());
  std::set<std::string> touched;
  for (const WalkKind& k : walks) {
    SCOPED_TRACE(k.name);
    AdvisorRun r;
    fs::create_symlink(fwtest::programDir() / "MODIFY.so", r.program / "MODIFY.so");
    if (k.second) {
      fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1",
                    r.t->work / "gradients_env.wk1");
      r.t->Open(ChildKind::Second, "gradients_env.wk1");
      QApplication::processEvents();
      r.t->form->UpdateMenus();
    }
    const std::string stale = "a stale file of the program's\r\n";
    for (const std::string& name : planted) fwtest::writeFile(r.t->work / name, stale);
    r.Walk(k.answer, k.close);
    r.t->f.dialogs.otherwise = [](QDialog& d) {
      if (d.windowTitle().endsWith(QStringLiteral("Not Saved"))) return int(mrDiscard);
      return fwgui::PressOk(d);
    };
    r.t->f.messages.answers.push_back(mrYes);  // copy the steps into the results
    r.t->form->MenuItem(QStringLiteral("AdvisorWizard"))->trigger();
    QApplication::processEvents();
    const bool ran = k.close == fw::dialogs::kWizardRun;
    const auto allowed = [&](const std::string& name) {
      return listed(name) || (ran && std::find(runs.begin(), runs.end(), name) != runs.end());
    };
    for (const std::string& name : planted)
      if (!fs::exists(r.t->work / name) || fwtest::readFile(r.t->work / name) != stale) {
        touched.insert(name);
        EXPECT_TRUE(allowed(name)) << name << " is touched but not on the list";
      }
    for (const fs::directory_entry& e : fs::directory_iterator(r.t->work.path())) {
      const std::string name = e.path().filename().string();
      if (name.starts_with("gradients") || name.starts_with(".fenwix5") || planted.count(name))
        continue;
      EXPECT_TRUE(allowed(name)) << name << " is left but not on the list";
    }
  }
  for (const std::string name : ours)
    EXPECT_TRUE(touched.count(name)) << name << " is never touched";
}

// On a stick (exFAT through FUSE) a file of the user's that the disk takes for one the wizard
// writes or removes (wizard.log for WIZARD.LOG: exFAT keeps the case each name was made with,
// so a name in small letters there is the user's) refuses the wizard by that file's name
// before it asks anything. Each file is put aside under a name of its own once refused, and
// all are as they were after the program has let the stick go and it is mounted again.
TEST(AdvisorCommand, AUsersFileTheStickTakesForTheWizardsOwnRefusesItBeforeAnyQuestion) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  fwtest::TestProgramDir program{{"WIZARD.so"}};
  fwtest::writeFile(program / "QUERIES.TXT", kProgramQueries);
  const fwtest::ScopedEnv onTheStick{{"TMPDIR", stick.path().c_str()}};
  fwgui::MainWindow w({.programDir = program.path(), .engines = true});
  ASSERT_TRUE(w.Start());
  fwgui::TMainFormTestAccess::Settings(*w.form).MainOptions.SuppressOpeningMsg = true;
  w.Open(ChildKind::Main, "gradients.wk1");
  QApplication::processEvents();
  w.form->UpdateMenus();

  const std::string folder = w.work.path().filename().string();
  const std::vector<std::string> listedBefore = stick.listed(folder);
  const std::set<std::string> before(listedBefore.begin(), listedBefore.end());
  std::vector<std::pair<std::string, std::string>> aside;  // the name put aside, its bytes
  for (const std::string ours : fw::commands::WizardWrittenNames()) {
    std::string small = ours;
    for (char& c : small) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string capital = small;
    capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
    for (const std::string& theirs : {small, capital}) {
      SCOPED_TRACE(theirs);
      const std::string notes = "the user's " + theirs + "\r\n";
      fwtest::writeFile(w.work / theirs, notes);
      w.f.dialogs.shown.clear();
      w.f.messages.shown.clear();
      w.form->MenuItem(QStringLiteral("AdvisorWizard"))->trigger();
      QApplication::processEvents();
      EXPECT_TRUE(w.f.dialogs.shown.empty());
      ASSERT_FALSE(w.f.messages.shown.empty());
      EXPECT_TRUE(w.f.messages.shown.front().startsWith(
          QString::fromStdString((w.work / theirs).string() + "\ris a file of yours")))
          << w.f.messages.shown.front().toStdString();
      const std::string kept = "kept " + std::to_string(aside.size()) + " " + theirs;
      std::error_code ec;
      fs::rename(w.work / theirs, w.work / kept, ec);
      EXPECT_FALSE(ec) << ec.message();
      aside.emplace_back(kept, notes);
    }
  }
  // Show Current Profile writes the advisor's profile before its run: a user's advisor.tmp
  // refuses it before the profile's questions.
  fwtest::writeFile(program / "PROFILER.so", "");
  const std::string profile = "the user's advisor.tmp\r\n";
  fwtest::writeFile(w.work / "advisor.tmp", profile);
  w.f.dialogs.shown.clear();
  w.f.messages.shown.clear();
  w.form->MenuItem(QStringLiteral("ShowCurrentProfile"))->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(w.f.dialogs.shown.empty());
  EXPECT_TRUE(w.f.messages.saw(QStringLiteral("advisor.tmp\ris a file of yours")));
  fs::rename(w.work / "advisor.tmp", w.work / "kept profile");
  aside.emplace_back("kept profile", profile);

  // The wizard made no file: the folder holds what it held before and the files put aside.
  std::set<std::string> expected = before;
  for (const auto& kept : aside) expected.insert(kept.first);
  const std::vector<std::string> listed = stick.listed(folder);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
  w.Close();
  w.form.reset();
  w.engines.reset();
  ASSERT_TRUE(stick.remount()) << stick.why();
  for (const auto& [kept, notes] : aside) EXPECT_EQ(fwtest::readFile(w.work / kept), notes) << kept;
}

}  // namespace

// The main window driven through its seams on the offscreen platform: start in a working
// folder, open a worksheet as the main matrix and a graph score file in the Row window,
// close and start again (both come back), the start-in dialog for an unusable folder
// (nothing written), the menu state as windows open and close, and the help service.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

#include "fenwix/dialogs/message_forms.h"
#include "fenwix/dialogs/startin_form.h"
#include "fenwix/kit/qt_services.h"
#include "fenwix/model/kept_outputs.h"
#include "fenwix/model/menu_state.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/startin.h"
#include "fenwix/results/gphfile.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/progress_form.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "gui_fakes.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

std::vector<std::string> FolderContents(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fwgui::App();
    fs::copy_file(fwtest::sourceDir() / "samples" / "gradients.wk1", work.path() / "gradients.wk1");
    const std::vector<float> scores{0.5f, -1.25f, 2.0f, 0.75f};  // 2 items by 2 axes
    const std::vector<std::string> names{"P1-1", "P1-2"};
    fwtest::writeFile(work / "scores.gph", fw::gph::graphFileText("Two plots", 2, 2, scores, names,
                                                                  fw::gph::GraphKind::Points));
  }

  std::unique_ptr<TMainForm> Start(fwgui::Fakes& f, const fs::path& folder) {
    auto form = std::make_unique<TMainForm>(f.services(), MainFormOptions{folder.string(), {}});
    form->show();
    return form;
  }

  static void Close(std::unique_ptr<TMainForm>& form) {
    form->close();
    QApplication::processEvents();
    form.reset();
  }

  fwtest::TempDir work;
};

TEST_F(MainWindowTest, OpensMatrixAndGraphFileAndReopensThemNextTime) {
  fwgui::Fakes f;
  auto form = Start(f, work.path());
  ASSERT_TRUE(form->FormShow());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Fenwix 5.0"));

  f.files.answers.push_back(QString::fromStdString((work / "gradients.wk1").string()));
  form->OpenAMatrixClick(ChildKind::Main);
  const TChildParams& main = form->Child(ChildKind::Main);
  ASSERT_NE(form->Window(ChildKind::Main), nullptr);
  EXPECT_EQ(f.files.asked.back().title, QStringLiteral("Open Main Matrix"));
  EXPECT_EQ(main.NumRows, 30);
  EXPECT_EQ(main.NumCols, 12);
  EXPECT_EQ(main.RowEntity, "Plots");
  EXPECT_EQ(main.ColNames.front(), "Carexaqu");
  EXPECT_EQ(main.ColTypes.size(), 12u);
  TMatrixForm* matrix = form->MatrixFormOf(ChildKind::Main);
  EXPECT_EQ(matrix->windowTitle(), QStringLiteral("Main - gradients.wk1"));
  // Plot P1-1 (dry, low) holds 42 of Boutegra: 45 * exp(-(0.05^2 + 0.1^2) / (2 * 0.3^2)) = 41.98.
  EXPECT_EQ(matrix->CellText(0, 4), QStringLiteral("P1-1"));
  EXPECT_EQ(matrix->CellText(9, 3), QStringLiteral("Boutegra"));
  EXPECT_EQ(matrix->CellText(9, 4), QStringLiteral("42"));
  // P1-6 (wettest, low) holds the full 60 of Typhalat; Poapratn there: 35 * exp(-0.41 / 0.245).
  EXPECT_EQ(matrix->CellText(2, 9), QStringLiteral("60"));
  EXPECT_EQ(matrix->CellText(5, 9), QStringLiteral("6.6"));
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("MainPanel"))->text(),
            QStringLiteral(" Main:gradients.wk1"));
  EXPECT_EQ(form->MenuItem(QStringLiteral("SaveAsMain"))->text(),
            QStringLiteral("&Main: gradients.wk1"));
  EXPECT_EQ(form->Options().ClustrOptions.DendrogramSpacing, 0);  // more than 24 rows

  f.files.answers.push_back(QString::fromStdString((work / "scores.gph").string()));
  form->OpenATextClick(ChildKind::Row);
  TTextForm* text = form->TextFormOf(ChildKind::Row);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->RichEdit1->toPlainText().contains(QStringLiteral("P1-2")));
  EXPECT_TRUE(text->RichEdit1->isReadOnly());
  EXPECT_EQ(text->windowTitle(), QStringLiteral("Graph - scores.gph"));
  EXPECT_TRUE(form->MenuItem(QStringLiteral("GraphOrdination"))->isEnabled());
  EXPECT_TRUE(form->MenuItem(QStringLiteral("OrderedMainMatrix"))->isEnabled());
  EXPECT_FALSE(form->MenuItem(QStringLiteral("CloseSecondMatrix"))->isEnabled());
  Close(form);
  EXPECT_TRUE(fs::exists(work / fw::files::kIni));
  EXPECT_TRUE(fs::exists(work / fw::files::kOptions));
  EXPECT_FALSE(fs::exists(work / fw::files::kWriteProbe));

  fwgui::Fakes g;
  auto again = Start(g, work.path());
  ASSERT_TRUE(again->FormShow());
  ASSERT_NE(again->Window(ChildKind::Main), nullptr);
  ASSERT_NE(again->Window(ChildKind::Row), nullptr);
  EXPECT_EQ(again->Child(ChildKind::Main).FileName, (work / "gradients.wk1").string());
  EXPECT_EQ(again->MatrixFormOf(ChildKind::Main)->CellText(9, 4), QStringLiteral("42"));
  EXPECT_TRUE(again->TextFormOf(ChildKind::Row)
                  ->RichEdit1->toPlainText()
                  .contains(QStringLiteral("Two plots")));
  const QMenu* reopen = again->findChild<QMenu*>(QStringLiteral("MainMatrixReopen"));
  ASSERT_EQ(reopen->actions().size(), 1);
  EXPECT_EQ(reopen->actions().front()->text().toStdString(),
            "&1 " + (work / "gradients.wk1").string());
  EXPECT_TRUE(again->MenuItem(QStringLiteral("Reopen"))->isEnabled());
  EXPECT_TRUE(g.dialogs.shown.empty() ||
              g.dialogs.shown.front() == QStringLiteral("TOpenDialogForm"));
  Close(again);
}

TEST_F(MainWindowTest, FolderThatIsAFileBringsUpStartInAndWritesNothing) {
  fwtest::writeFile(work / "plain", "data");
  fwgui::Fakes f;
  QStringList labels;
  f.dialogs.script.push_back([&labels](QDialog& d) {
    for (const QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
    static_cast<fw::dialogs::TStartInForm&>(d).Button2->click();  // Cancel
    return d.result();
  });
  auto form = Start(f, work / "plain");
  EXPECT_FALSE(form->FormShow());
  ASSERT_EQ(f.dialogs.shown.size(), 1u);
  EXPECT_EQ(f.dialogs.shown.front(), QStringLiteral("StartInForm"));
  EXPECT_TRUE(labels.contains(QStringLiteral("and your personal Fenwix preferences.")));
  EXPECT_TRUE(f.messages.saw(QStringLiteral("Exiting Fenwix")));
  Close(form);
  EXPECT_EQ(FolderContents(work.path()),
            (std::vector<std::string>{"gradients.wk1", "plain", "scores.gph"}));
  EXPECT_EQ(fwtest::readFile(work / "plain"), "data");
}

TEST_F(MainWindowTest, ReadOnlyFolderAsksAgainUntilAWritableOneIsChosen) {
  fwtest::TempDir other;
  fwgui::Fakes f;
  f.probe.readOnly.insert(fw::model::WithTrailingSlash(work.path().string()));
  f.messages.answers = {mrOk /* write-access error: choose again */, mrOk /* valid-folder note */};
  f.dialogs.script.push_back([&](QDialog& d) {
    auto& s = static_cast<fw::dialogs::TStartInForm&>(d);
    s.SelectFolder(QString::fromStdString(work.path().string()));
    s.Button1->click();  // refused: stays open
    EXPECT_EQ(s.result(), 0);
    s.SelectFolder(QString::fromStdString(other.path().string()));
    s.Button1->click();
    return s.result();
  });
  auto form = Start(f, work.path());
  ASSERT_TRUE(form->FormShow());
  ASSERT_GE(f.messages.shown.size(), 2u);
  EXPECT_TRUE(f.messages.shown[0].startsWith(QStringLiteral("You do not have write access to")));
  EXPECT_TRUE(f.messages.shown[1].contains(QStringLiteral("is a valid folder.")));
  EXPECT_EQ(form->StartIn(), fw::model::WithTrailingSlash(other.path().string()));
  Close(form);
  EXPECT_TRUE(fs::exists(other / fw::files::kIni));
  EXPECT_EQ(FolderContents(work.path()), (std::vector<std::string>{"gradients.wk1", "scores.gph"}));
}

// The working folder pulled from under the program (a USB stick, its empty mount point left at
// the path): closing writes the settings nowhere else, and says why.
TEST_F(MainWindowTest, AFolderPulledFromUnderTheProgramGetsNoSettingsAtTheEnd) {
  const fs::path folder = work / "stick";
  fs::create_directory(folder);
  fwgui::Fakes f;
  auto form = Start(f, folder);
  ASSERT_TRUE(form->FormShow());
  fs::rename(folder, work / "pulled");
  fs::create_directory(folder);
  Close(form);
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(f.messages.saw(QString::fromStdString(fw::model::msg::FolderDisplaced(
      fw::model::WithTrailingSlash(folder.string()), "The settings were not saved."))));
}

// A cleaner or a sync tool that removes the hidden lock file leaves the folder in place: the
// settings are saved there at the end, without a word.
TEST_F(MainWindowTest, AFolderWhoseLockFileWasRemovedStillGetsItsSettings) {
  fwgui::Fakes f;
  auto form = Start(f, work.path());
  ASSERT_TRUE(form->FormShow());
  ASSERT_TRUE(fs::remove(work / fw::files::kProgramLock));
  Close(form);
  EXPECT_TRUE(fs::exists(work / fw::files::kIni));
  EXPECT_TRUE(f.messages.shown.empty()) << f.messages.shown.front().toStdString();
}

// The lock file removed under a running program leaves the folder its own: a second program on
// it is still told it is held, and offered another.
TEST_F(MainWindowTest, ASecondProgramIsRefusedAFolderWhoseLockFileWasRemoved) {
  fwgui::Fakes first;
  auto holder = Start(first, work.path());
  ASSERT_TRUE(holder->FormShow());
  ASSERT_TRUE(fs::remove(work / fw::files::kProgramLock));
  const QString heldText = QString::fromStdString(
      fw::model::msg::StartInHeld(fw::model::WithTrailingSlash(work.path().string())));
  fwgui::Fakes f;
  f.messages.answers = {mrOk};
  f.dialogs.script.push_back([](QDialog& d) {
    static_cast<fw::dialogs::TStartInForm&>(d).Button2->click();  // Cancel
    return d.result();
  });
  auto second = Start(f, work.path());
  EXPECT_FALSE(second->FormShow());
  ASSERT_FALSE(f.messages.shown.empty());
  EXPECT_EQ(f.messages.shown[0], heldText);
  Close(second);
  Close(holder);
}

// One program per working folder: a second program on a folder that a program holds is told,
// and the start-in dialog offers another folder (refusing the held one again); with none
// chosen it ends without writing anything there. The folder is free once the holder ends.
TEST_F(MainWindowTest, ASecondProgramOnAHeldFolderIsToldAndOfferedAnother) {
  fwgui::Fakes first;
  auto holder = Start(first, work.path());
  ASSERT_TRUE(holder->FormShow());
  const std::string held = fw::model::WithTrailingSlash(work.path().string());
  const QString heldText = QString::fromStdString(fw::model::msg::StartInHeld(held));

  fwtest::TempDir other;
  fwgui::Fakes f;
  f.messages.answers = {mrOk, mrOk /* refused in the dialog: choose again */, mrOk};
  // The message boxes run the program's events meanwhile, as a modal box does: the window's
  // first paint brings no Getting Started while no folder is the program's.
  f.messages.onShow = [](const QString&) { QApplication::processEvents(); };
  f.dialogs.script.push_back([&](QDialog& d) {
    auto& s = static_cast<fw::dialogs::TStartInForm&>(d);
    s.SelectFolder(QString::fromStdString(work.path().string()));
    s.Button1->click();  // the held folder again: refused, the dialog stays
    EXPECT_EQ(s.result(), 0);
    s.SelectFolder(QString::fromStdString(other.path().string()));
    s.Button1->click();
    return s.result();
  });
  auto second = Start(f, work.path());
  ASSERT_TRUE(second->FormShow());
  EXPECT_EQ(f.dialogs.shown, std::vector<QString>{QStringLiteral("StartInForm")});
  ASSERT_GE(f.messages.shown.size(), 3u);
  EXPECT_EQ(f.messages.shown[0], heldText);  // told before the dialog
  EXPECT_EQ(f.messages.shown[1], heldText);  // the held folder chosen in the dialog
  EXPECT_TRUE(f.messages.shown[2].contains(QStringLiteral("is a valid folder.")));
  EXPECT_EQ(second->StartIn(), fw::model::WithTrailingSlash(other.path().string()));
  Close(second);
  EXPECT_TRUE(fs::exists(other / fw::files::kIni));

  // A third one given up in the dialog ends without reading or writing a setting.
  fwgui::Fakes g;
  g.dialogs.script.push_back([](QDialog& d) {
    static_cast<fw::dialogs::TStartInForm&>(d).Button2->click();  // Cancel
    return d.result();
  });
  auto third = Start(g, work.path());
  EXPECT_FALSE(third->FormShow());
  Close(third);
  EXPECT_EQ(FolderContents(work.path()),
            (std::vector<std::string>{fw::files::kProgramLock, "gradients.wk1", "scores.gph"}));

  Close(holder);
  fwgui::Fakes h;
  auto next = Start(h, work.path());
  EXPECT_TRUE(next->FormShow());
  EXPECT_TRUE(h.dialogs.shown.empty());
  Close(next);
}

// A run killed in the folder is put right at the start and said first; the Getting Started
// dialog waits until that message has been answered, also when the window paints while the
// message is up (a modal box runs the program's events), and then comes once.
TEST_F(MainWindowTest, GettingStartedFollowsTheInterruptedRunMessage) {
  fwtest::writeFile(work / fw::files::kResult, "the report before\r\n");
  {
    fw::model::KeptOutputs killed(work.path());
    std::string why;
    ASSERT_TRUE(killed.hold({fw::files::kGraphRow}, why)) << why;
    fwtest::writeFile(work / fw::files::kResult, "the killed run's report\r\n");
  }  // killed: its kept set stays
  fwgui::Fakes f;
  std::vector<QString> dialogsUnderMessage;
  f.messages.onShow = [&](const QString&) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    dialogsUnderMessage = f.dialogs.shown;
  };
  auto form = Start(f, work.path());
  ASSERT_TRUE(form->FormShow());
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_TRUE(f.messages.shown[0].contains(QStringLiteral("interrupted")))
      << f.messages.shown[0].toStdString();
  EXPECT_TRUE(dialogsUnderMessage.empty());
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_EQ(f.dialogs.shown, std::vector<QString>{QStringLiteral("TOpenDialogForm")});
  Close(form);
}

// The program and its windows show the program's own icon, not the toolkit's.
TEST_F(MainWindowTest, WindowsCarryTheProgramIcon) {
  fwgui::Fakes f;
  auto form = Start(f, work.path());
  const QImage mine = fw::gui::ProgramIcon().pixmap(32, 32).toImage();
  EXPECT_EQ(form->windowIcon().pixmap(32, 32).toImage(), mine);
  EXPECT_EQ(QApplication::windowIcon().pixmap(32, 32).toImage(), mine);
  QDialog dialog;
  EXPECT_EQ(dialog.windowIcon().pixmap(32, 32).toImage(), mine);
  // The green of the icon's face.
  EXPECT_EQ(mine.pixelColor(8, 4).green(), 0x5f);
  Close(form);
}

// Getting Started asks to open a matrix only while none is open.
TEST(GettingStarted, DoesNotAskToOpenAMatrixWhenOneIsOpen) {
  fwgui::MainWindow w({.size = {1000, 700}});
  ASSERT_TRUE(w.Start());
  QStringList texts;
  const auto record = [&texts](QDialog& d) {
    texts << static_cast<fw::dialogs::THintForm&>(d).MessageLabel->text();
    return static_cast<int>(fw::gui::mrOk);
  };
  w.f.dialogs.script = {record, record};
  w.form->GettingStartedDialog();
  w.Open(fw::gui::ChildKind::Main, "gradients.wk1");
  w.form->GettingStartedDialog();
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("To start, open a matrix")));
  EXPECT_FALSE(texts[1].contains(QStringLiteral("open a matrix")));
  EXPECT_EQ(texts[1], QString::fromLatin1(fw::dialogs::kGettingStartedWithMatrix));
}

TEST_F(MainWindowTest, MenuStateFollowsTheWindows) {
  fwgui::Fakes f;
  auto form = Start(f, work.path());
  ASSERT_TRUE(form->FormShow());
  auto enabled = [&](const char* name) {
    return form->MenuItem(QString::fromLatin1(name))->isEnabled();
  };
  EXPECT_FALSE(enabled("Edit"));
  EXPECT_FALSE(enabled("Window"));
  EXPECT_FALSE(enabled("Ordination"));
  EXPECT_FALSE(form->findChild<QPushButton*>(QStringLiteral("AppendResultsBtn"))->isEnabled());

  fwgui::TMainFormTestAccess::Record(*form, ChildKind::Main).FileName =
      (work / "gradients.wk1").string();
  form->OpenAMatrix(ChildKind::Main);
  form->UpdateMenus();
  for (const char* on : {"Edit", "Window", "Ordination", "Groups", "ModifyData", "CloseMainMatrix",
                         "MainToSecond", "ScatterplotMatrix", "EditMatrixMain", "Advisor"})
    EXPECT_TRUE(enabled(on)) << on;
  for (const char* off : {"SwapMainAndSecond", "GraphOrdination", "SaveMainMatrix",
                          "CloseResultFile", "SecondToMain", "DeleteRowsBoth"})
    EXPECT_FALSE(enabled(off)) << off;

  form->CloseAClick(ChildKind::Main);
  QApplication::processEvents();
  EXPECT_EQ(form->Window(ChildKind::Main), nullptr);
  EXPECT_EQ(form->Child(ChildKind::Main).FileName,
            (work.path() / "").string());  // its folder
  EXPECT_FALSE(enabled("Edit"));
  EXPECT_FALSE(enabled("CloseMainMatrix"));
  EXPECT_EQ(form->MenuItem(QStringLiteral("Split"))->text(), QStringLiteral("&Split Horizontally"));
  form->SplitClick();
  EXPECT_EQ(form->MenuItem(QStringLiteral("Split"))->text(), QStringLiteral("&Split Vertically"));
  Close(form);
}

// Every entry whose state the menu rules derive is an action of the menu bar (the Append
// Results button aside, on the bottom panel), and every entry of the menu list is there with
// its caption and key.
TEST_F(MainWindowTest, EveryDerivedMenuNameIsAnActionOfTheMenus) {
  fwgui::Fakes f;
  auto form = Start(f, work.path());
  std::map<QString, QAction*> actions;
  for (QAction* a : form->menuBar()->actions()) actions[a->objectName()] = a;
  for (const QMenu* m : form->menuBar()->findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (!a->objectName().isEmpty()) actions[a->objectName()] = a;
  for (const char* name : fw::model::kMenuItemNames) {
    if (std::string_view(name) == "AppendResultsBtn") {
      EXPECT_NE(form->findChild<QPushButton*>(QString::fromLatin1(name)), nullptr);
    } else {
      EXPECT_EQ(actions.count(QString::fromLatin1(name)), 1u) << name;
    }
  }
  for (const fw::model::MenuEntry& e : fw::model::MainMenu()) {
    if (e.kind == fw::model::MenuEntryKind::Separator) continue;
    const auto a = actions.find(QString::fromLatin1(e.name));
    ASSERT_NE(a, actions.end()) << e.name;
    // The split item's caption is the menu state's, which says what a click does.
    if (std::string_view(e.name) != "Split") {
      EXPECT_EQ(a->second->text(), QString::fromLatin1(e.caption)) << e.name;
    }
    EXPECT_EQ(a->second->shortcut().toString(), QString::fromLatin1(e.shortcut)) << e.name;
  }
  EXPECT_EQ(actions[QStringLiteral("PrintMain")]->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F5));
  EXPECT_EQ(actions[QStringLiteral("Copy1")]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_EQ(actions[QStringLiteral("OpenResultFile")]->shortcut(), QKeySequence(Qt::Key_F10));
  Close(form);
}

TEST_F(MainWindowTest, WorksheetErrorsAndMissingFiles) {
  fwtest::writeFile(work / "notes.wk1", "plain text, not a worksheet");
  fwgui::Fakes f;
  auto form = Start(f, work.path());
  ASSERT_TRUE(form->FormShow());
  f.files.answers.push_back(QString::fromStdString((work / "notes.wk1").string()));
  f.messages.answers.push_back(mrNo);  // do not convert
  form->OpenAMatrixClick(ChildKind::Main);
  EXPECT_TRUE(f.messages.saw(QStringLiteral("not recognized as a WKS or WK1 file format")));
  EXPECT_EQ(form->Window(ChildKind::Main), nullptr);
  EXPECT_TRUE(form->Child(ChildKind::Main).FileName.empty());

  // A read-only matrix is not opened.
  fs::copy_file(work / "gradients.wk1", work / "locked.wk1");
  fs::permissions(work / "locked.wk1", fs::perms::owner_read | fs::perms::group_read);
  fwgui::TMainFormTestAccess::Record(*form, ChildKind::Main).FileName =
      (work / "locked.wk1").string();
  form->OpenAMatrix(ChildKind::Main);
  EXPECT_TRUE(f.messages.saw(QStringLiteral("is marked as read-only")));
  EXPECT_EQ(form->Window(ChildKind::Main), nullptr);

  // A Reopen entry whose file vanished.
  form->ReOpenClick(ToInt(ChildKind::Main), (work / "gone.wk1").string());
  EXPECT_TRUE(f.messages.saw(QString::fromStdString((work / "gone.wk1").string() + " not found")));
  // The working copies of a run are never opened themselves: a copy is offered.
  fwtest::writeFile(work / fw::files::kWork, "x");
  f.files.answers.push_back(QString::fromStdString((work / fw::files::kWork).string()));
  form->OpenAMatrixClick(ChildKind::Main);
  EXPECT_TRUE(f.messages.saw(QStringLiteral("WORK.WK1 is a reserved filename")));
  EXPECT_EQ(form->Window(ChildKind::Main), nullptr);
  Close(form);
}

TEST_F(MainWindowTest, ProgressWindowFollowsTheApplicationState) {
  fwgui::Fakes f;
  auto form = Start(f, work.path());
  fw::gui::TProgressForm progress;
  progress.ProgramActiveProbe = [] { return true; };
  progress.Start();
  progress.Update("Counting");
  ASSERT_TRUE(progress.isVisible());
  TMainForm::AppDeactivate();
  EXPECT_FALSE(progress.isVisible());
  form->AppActivate();  // the run goes on: its window comes back
  EXPECT_TRUE(progress.isVisible());
  progress.Finish();
  fwgui::TMainFormTestAccess::SetRunBusy(*form, true);
  form->AppActivate();  // a finished run's window never does
  EXPECT_FALSE(progress.isVisible());
  fwgui::TMainFormTestAccess::SetRunBusy(*form, false);
  Close(form);
}

TEST_F(MainWindowTest, ArrangeHelpAndGraphWindows) {
  fwgui::Fakes f;
  auto form = Start(f, work.path());
  form->resize(1000, 700);
  ASSERT_TRUE(form->FormShow());
  fwgui::TMainFormTestAccess::Record(*form, ChildKind::Main).FileName =
      (work / "gradients.wk1").string();
  form->OpenAMatrix(ChildKind::Main);
  fwgui::TMainFormTestAccess::Record(*form, ChildKind::Result).FileName =
      (work / "scores.gph").string();
  form->OpenAText(ChildKind::Result, fw::model::TextOrigin::Elsewhere);
  ASSERT_NE(form->Window(ChildKind::Result), nullptr);
  EXPECT_EQ(form->TextFormOf(ChildKind::Result)->windowTitle(),
            QStringLiteral("Result - scores.gph"));
  EXPECT_FALSE(form->TextFormOf(ChildKind::Result)->RichEdit1->isReadOnly());
  form->Arrange1Click();
  const QSize area = form->findChild<QMdiArea*>()->viewport()->size();
  EXPECT_EQ(form->Window(ChildKind::Main)->geometry(),
            QRect(0, 0, area.width() / 2, area.height() / 2));
  EXPECT_EQ(form->Window(ChildKind::Result)->geometry().topLeft(),
            QPoint(area.width() / 2, area.height() / 2));

  form->MenuItem(QStringLiteral("Contents1"))->trigger();
  EXPECT_TRUE(f.messages.saw(QStringLiteral("no help page for this topic (help context 1)")));

  {
    const GraphWindows graphs(*form);
    EXPECT_EQ(graphs[0]->objectName(), QStringLiteral("TGraphMainForm"));
    EXPECT_EQ(graphs[10]->windowTitle(), QStringLiteral("Distributions Plot"));
    for (const auto& w : graphs.All()) EXPECT_FALSE(w->isVisible());
    // The main window reaches the windows of its set, and none once the set is gone.
    EXPECT_EQ(form->GraphWindow("TGraphMainForm"), graphs[0]);
    EXPECT_EQ(form->GraphWindow("TStressGraphForm"), graphs[4]);
  }
  EXPECT_EQ(form->GraphWindow("TGraphMainForm"), nullptr);
  Close(form);
}

TEST_F(MainWindowTest, GettingStartedCanBeSwitchedOffForGood) {
  fwgui::Fakes f;
  f.dialogs.script.push_back([](QDialog& d) {
    d.findChild<QCheckBox*>(QStringLiteral("DontShowCheckBox"))->setChecked(true);
    d.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    return d.result();
  });
  auto form = Start(f, work.path());
  ASSERT_TRUE(form->FormShow());
  form->GettingStartedDialog();
  ASSERT_FALSE(f.dialogs.shown.empty());
  EXPECT_EQ(f.dialogs.shown.back(), QStringLiteral("TOpenDialogForm"));
  EXPECT_TRUE(form->Preferences().MainOptions.SuppressOpeningMsg);
  Close(form);
  EXPECT_NE(fwtest::readFile(work / fw::files::kIni).find("SuppressOpeningMsg=1"),
            std::string::npos);
}

TEST_F(MainWindowTest, PanelClickOpensAndReopenEntriesShowNamesWithFolderHints) {
  fwtest::writeFile(
      work / fw::files::kIni,
      "[FENWIX Options]\r\nReopenFilePaths=0\r\nReopenFileHints=1\r\nSuppressOpeningMsg=1\r\n");
  fwgui::Fakes f;
  auto form = Start(f, work.path());
  ASSERT_TRUE(form->FormShow());
  f.files.answers.push_back(QString::fromStdString((work / "scores.gph").string()));
  QLabel* panel = form->findChild<QLabel*>(QStringLiteral("GraphColPanel"));
  ASSERT_NE(panel, nullptr);
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(3, 3), panel->mapToGlobal(QPointF(3, 3)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(panel, &click);
  ASSERT_EQ(f.files.asked.size(), 1u);
  EXPECT_EQ(f.files.asked[0].title, QStringLiteral("Open Col File"));
  EXPECT_EQ(f.files.asked[0].defaultExt, QStringLiteral("gph"));
  ASSERT_NE(form->Window(ChildKind::Col), nullptr);
  EXPECT_EQ(panel->text(), QStringLiteral(" Col:scores.gph"));
  EXPECT_EQ(panel->toolTip().toStdString(), (work / "scores.gph").string());

  const QMenu* reopen = form->findChild<QMenu*>(QStringLiteral("GraphColFileReopen"));
  ASSERT_EQ(reopen->actions().size(), 1);
  EXPECT_EQ(reopen->actions()[0]->text(), QStringLiteral("&1 scores.gph"));
  EXPECT_EQ(reopen->actions()[0]->toolTip().toStdString(), (work.path() / "").string());
  EXPECT_TRUE(reopen->toolTipsVisible());
  Close(form);
}

}  // namespace

// File > Switch Matrix and File > Delete File: the windows move between the Main and
// Second slots with their files and names, working copies follow the slot, and files in
// use or of the run are not deleted.
#include <QAction>
#include <QLabel>
#include <filesystem>

#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

// Runs a real main form on a temporary working folder, with fake file dialogs and message boxes
// answering for the user. The tests open matrices into the Main and Second slots, drive a menu
// command or the form's own method, then check the window, the slot's record and the files on disk
// together, since a move must keep all three in step.
class SwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1", work / "env.wk1");
    ASSERT_TRUE(w.Start());
    // Reached only when Start succeeded, as the ASSERT above leaves SetUp on failure and the form
    // is dereferenced here.
    fwgui::TMainFormTestAccess::Settings(*form).MainOptions.SuppressOpeningMsg = true;
  }
  void Open(ChildKind kind, const fs::path& file) {
    w.Open(kind, file);
    // Menu states are refreshed by hand after the open, because a disabled QAction ignores
    // trigger().
    form->UpdateMenus();
  }
  // Declared before the references below, which bind to its members; form refers to the unique_ptr
  // itself, not to the window it holds.
  fwgui::MainWindow w;
  fwtest::TempDir& work = w.work;
  fwgui::Fakes& f = w.f;
  std::unique_ptr<TMainForm>& form = w.form;
};

TEST_F(SwitchTest, MainToSecondAndSwap) {
  Open(ChildKind::Main, work / "gradients.wk1");
  TMatrixForm* window = form->MatrixFormOf(ChildKind::Main);
  form->MenuItem(QStringLiteral("MainToSecond"))->trigger();
  EXPECT_EQ(form->Window(ChildKind::Main), nullptr);
  // The same window object changes slot instead of being reopened, so its Params must point at the
  // new slot's record.
  EXPECT_EQ(form->MatrixFormOf(ChildKind::Second), window);
  EXPECT_EQ(window->Params, &form->Child(ChildKind::Second));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Second - gradients.wk1"));
  EXPECT_EQ(form->Child(ChildKind::Second).NumCols, 12);
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("SecondPanel"))->text(),
            QStringLiteral(" Second:gradients.wk1"));
  EXPECT_TRUE(form->MenuItem(QStringLiteral("SecondToMain"))->isEnabled());

  // The move left Main empty; filling it gives the swap a matrix on each side.
  Open(ChildKind::Main, work / "env.wk1");
  form->SwitchAMatrix(MatrixSwitch::Swap);
  EXPECT_EQ(form->Window(ChildKind::Main), window);
  EXPECT_EQ(form->Child(ChildKind::Main).ShortName, "gradients.wk1");
  EXPECT_EQ(form->Child(ChildKind::Second).ShortName, "env.wk1");
  EXPECT_EQ(form->Child(ChildKind::Second).NumCols, 2);
  // Sheet row 4 is the first data row, below two definition rows, the types and the names.
  EXPECT_EQ(form->MatrixFormOf(ChildKind::Main)->CellText(9, 4), QStringLiteral("42"));
}

TEST_F(SwitchTest, WorkingCopyFollowsItsSlot) {
  // The main matrix shown from WORK.WK1 moves into WORK2.WK1 before it becomes the second.
  fs::copy_file(work / "gradients.wk1", work / fw::files::kWork);
  Open(ChildKind::Main, work / fw::files::kWork);
  ASSERT_EQ(form->Child(ChildKind::Main).ShortName, fw::files::kWork);
  Open(ChildKind::Second, work / "env.wk1");
  form->SwitchAMatrix(MatrixSwitch::Swap);
  const TChildParams& second = form->Child(ChildKind::Second);
  EXPECT_EQ(second.ShortName, fw::files::kWork2);
  // gradients.wk1 was only copied from, so it still holds the bytes that WORK2.WK1 must have after
  // the swap.
  EXPECT_EQ(fwtest::readFile(work / fw::files::kWork2), fwtest::readFile(work / "gradients.wk1"));
  EXPECT_EQ(form->MatrixFormOf(ChildKind::Second)->CellText(9, 4), QStringLiteral("42"));
  EXPECT_EQ(form->Child(ChildKind::Main).ShortName, "env.wk1");
}

TEST_F(SwitchTest, DeleteRefusesFilesInUseAndRunFiles) {
  Open(ChildKind::Main, work / "gradients.wk1");
  fwtest::writeFile(work / "old.txt", "x");
  fwtest::writeFile(work / fw::files::kOptions, "options");
  // One file is taken per attempt, in step with the message answers: the open matrix is refused,
  // then the options file, and only old.txt reaches the confirmation.
  f.files.answers = {QString::fromStdString((work / "gradients.wk1").string()),
                     QString::fromStdString((work / fw::files::kOptions).string()),
                     QString::fromStdString((work / "old.txt").string())};
  f.messages.answers = {mrYes, mrYes, mrOk};  // choose again, choose again, confirm
  form->Delete1Click();
  EXPECT_TRUE(f.messages.shown[0].contains(QStringLiteral("is currently in use by FENWIX")));
  EXPECT_TRUE(f.messages.shown[1].contains(QStringLiteral("is a reserved name used by FENWIX")));
  EXPECT_TRUE(f.messages.shown[2].startsWith(QStringLiteral("Delete file")));
  EXPECT_TRUE(fs::exists(work / "gradients.wk1"));
  EXPECT_TRUE(fs::exists(work / fw::files::kOptions));
  EXPECT_FALSE(fs::exists(work / "old.txt"));
}

}  // namespace

// The save questions answered from the keyboard through the program: Return and Space press
// the button the focus is on, reached with Tab as a user does, and Escape cancels. Return on
// Discard at "File Not Saved" writes nothing and the program ends; on Cancel it writes nothing
// and the program stays, with the user's work as it was. Return on Save saves, where the focus
// starts.
#include <QApplication>
#include <filesystem>

#include "fenwix/model/wksheet.h"
#include "fenwix/shell/engine_service.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

std::string CellOf(const fs::path& file, int col, int row) {
  fw::model::WkSheet sheet(file);
  sheet.SetupIndex(true);
  std::string text;
  sheet.GetCell(col, row, text);
  return text;
}

// How the question is answered, and what must come of it.
struct Answer {
  const char* name;
  std::function<int(QDialog&)> keys;
  bool saves;  // the question's Save
  bool stays;  // the program keeps running
};

std::function<int(QDialog&)> On(const char* caption, Qt::Key key) {
  return [caption, key](QDialog& d) {
    return fwgui::AnswerOnButton(d, QString::fromLatin1(caption), key);
  };
}

std::function<int(QDialog&)> Keys(std::vector<QKeyCombination> keys) {
  return [keys](QDialog& d) { return fwgui::AnswerByKeys(d, keys); };
}

TEST(KeyboardAnswers, MainMatrixFileNotSavedDoesWhatTheFocusedButtonSays) {
  const Answer answers[] = {
      {"Return where the focus starts (Save)", Keys({Qt::Key_Return}), true, false},
      {"Tab, Return (Discard)", Keys({Qt::Key_Tab, Qt::Key_Return}), false, false},
      {"Tab, Tab, Return (Cancel)", Keys({Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}), false, true},
      {"Space on Discard", On("Discard", Qt::Key_Space), false, false},
      {"Space on Cancel", On("Cancel", Qt::Key_Space), false, true},
      {"Alt+D", Keys({Qt::ALT | Qt::Key_D}), false, false},
      {"Escape", Keys({Qt::Key_Escape}), false, true},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.name);
    fwgui::MainWindow w({.size = {1000, 700}});
    ASSERT_TRUE(w.Start());
    fwgui::TMainFormTestAccess::Settings(*w.form).MainOptions.SuppressOpeningMsg = true;
    w.Open(ChildKind::Main, "gradients.wk1");
    const fs::path file = w.work / "gradients.wk1";
    const std::string before = fwtest::readFile(file);
    w.form->EditMatrixClick(ChildKind::Main);
    TMatrixForm& matrix = *w.form->MatrixFormOf(ChildKind::Main);
    MatrixModel& model = *matrix.Model;
    ASSERT_TRUE(model.setData(model.index(4, 1), QStringLiteral("12.5"), Qt::EditRole));
    QString asked;
    w.f.dialogs.script.push_back([&](QDialog& d) {
      asked = d.windowTitle();
      return a.keys(d);
    });
    ASSERT_TRUE(w.ChooseMenuItem("Exit1"));  // File > Exit
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringLiteral("Main Matrix File Not Saved"));
    EXPECT_EQ(w.form->isVisible(), a.stays);
    if (a.saves) {
      EXPECT_EQ(CellOf(file, 1, 4), "12.5");
    } else {
      EXPECT_TRUE(fwtest::readFile(file) == before) << "the user's file was written";
    }
    EXPECT_TRUE(w.f.files.asked.empty());
    if (a.stays) {
      // The edit is there still, unsaved, in the window that shows it.
      ASSERT_EQ(w.form->MatrixFormOf(ChildKind::Main), &matrix);
      EXPECT_TRUE(w.form->Child(ChildKind::Main).Editing);
      EXPECT_EQ(matrix.CellText(1, 4), QStringLiteral("12.5"));
      matrix.Modified = false;  // left without a question at the end of the test
    }
  }
}

TEST(KeyboardAnswers, ResultsFileNotSavedDoesWhatTheFocusedButtonSays) {
  // The run's report is shown and unsaved: Save, Append, Discard, Cancel, Help.
  const Answer answers[] = {
      {"Return where the focus starts (Save)", Keys({Qt::Key_Return}), true, true},
      {"Return on Discard", On("Discard", Qt::Key_Return), false, false},
      {"Return on Cancel", On("Cancel", Qt::Key_Return), false, true},
      {"Space on Discard", On("Discard", Qt::Key_Space), false, false},
      {"Escape", Keys({Qt::Key_Escape}), false, true},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.name);
    fwgui::MainWindow w({.size = {1000, 700}});
    ASSERT_TRUE(w.Start());
    fwgui::TMainFormTestAccess::Settings(*w.form).MainOptions.SuppressOpeningMsg = true;
    const fs::path report = w.work / fw::files::kResult;
    fwtest::writeFile(report, "A report of the run\r\n");
    fwgui::TMainFormTestAccess::ShowRunResult(*w.form);
    fwgui::TMainFormTestAccess::Record(*w.form, ChildKind::Result).Temporary = true;
    QString asked;
    w.f.dialogs.script.push_back([&](QDialog& d) {
      asked = d.windowTitle();
      return a.keys(d);
    });
    ASSERT_TRUE(w.ChooseMenuItem("Exit1"));
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringLiteral("Results File Not Saved"));
    // Save names the report anew ("Save RESULT.TXT As", cancelled here: the program stays).
    EXPECT_EQ(w.f.files.asked.size(), a.saves ? 1u : 0u);
    EXPECT_EQ(w.form->isVisible(), a.stays);
    EXPECT_EQ(fwtest::readFile(report), "A report of the run\r\n");
    if (a.stays) {
      EXPECT_TRUE(fwgui::TMainFormTestAccess::Record(*w.form, ChildKind::Result).Temporary);
      fwgui::TMainFormTestAccess::Record(*w.form, ChildKind::Result).Temporary = false;
    }
  }
}

}  // namespace

// The text windows' files in a day's work with the real engines: every door that writes the
// Result, Graph Row or Graph Col window keeps the bytes the window read (names whose
// worksheet bytes also read as UTF-8 stay as they are), F4 never appends a report to a
// matrix or workbook, and a graph file discarded for a run that did not replace it is named
// again, so that the graph commands draw it.
#include "fenwix/shell/text_saves.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/view3d/ordination3d_form.h"
#include "fenwix/workfiles.h"
#include "fw_sheets.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

// Windows-1252 names that also read as UTF-8: "Ã©paiss" (C3 A9) and "AÂ b" (41 C2 A0 62).
const std::string kSavesEpaiss = "\xC3\xA9paiss";
const std::string kSavesANbspB =
    "A\xC2\xA0"
    "b";

// Eight plots by five species, the first plot and the first species named kSavesEpaiss, the
// second of each kSavesANbspB.
std::string SavesNamesSheet(bool constantColumn = false) {
  const char* plots[] = {"", "", "p3", "p4", "p5", "p6", "p7", "p8"};
  const char* species[] = {"", "", "Carexaqu", "Typhalat", "Juncueff"};
  fwtest::Sheet s;
  s.bof().integer(0, 0, 8).label(1, 0, "Plots").integer(0, 1, 5).label(1, 1, "Species");
  for (int c = 0; c < 5; ++c) s.label(c + 1, 2, "Q");  // the cells in the order of rows
  for (int c = 0; c < 5; ++c)
    s.label(c + 1, 3, c == 0 ? kSavesEpaiss : c == 1 ? kSavesANbspB : std::string(species[c]));
  for (int r = 0; r < 8; ++r) {
    s.label(0, r + 4, r == 0 ? kSavesEpaiss : r == 1 ? kSavesANbspB : std::string(plots[r]));
    for (int c = 0; c < 5; ++c)
      s.integer(c + 1, r + 4,
                constantColumn && c == 4 ? 5 : (3 * r * r + 5 * c + 2 * r * c + 1) % 13 + c);
  }
  return s.eof().b;
}

struct SavesDay : fwgui::MainWindow {
  SavesDay()
      : MainWindow({.programDir = fwtest::programDir(), .engines = true, .size = {1000, 700}}) {
    EXPECT_TRUE(Start());
    auto& o = fwgui::TMainFormTestAccess::Settings(*form).MainOptions;
    o.SuppressOpeningMsg = o.SuppressOrdGraphMsg = true;
    fwtest::writeFile(work / "names.wk1", SavesNamesSheet());
    Open(ChildKind::Main, "names.wk1");
  }
  ~SavesDay() {
    for (ChildKind k : kAllChildKinds)
      fwgui::TMainFormTestAccess::Record(*form, k).Temporary = false;
  }

  // Chooses the menu item: the save questions take `answers` in order (a name in the working
  // folder with Save or Append goes to the file dialog), every other dialog OK.
  void Choose(const char* item, std::deque<std::pair<int, std::string>> answers) {
    fwgui::TMainFormTestAccess::Options(*form).Description = "Names kept";
    f.messages.shown.clear();
    f.messages.icons.clear();
    f.dialogs.script.clear();
    for (int i = 0; i < 12; ++i)
      f.dialogs.script.push_back([this, &answers](QDialog& d) -> int {
        if (d.windowTitle().endsWith(QString::fromLatin1(fw::model::msg::kNotSavedSuffix))) {
          if (answers.empty()) return mrCancel;
          const auto [answer, name] = answers.front();
          answers.pop_front();
          if (!name.empty())
            f.files.answers.push_back(QString::fromStdString((work / name).string()));
          return answer;
        }
        const int r = fwgui::PressOk(d);
        return r == mrNone ? int(mrOk) : r;
      });
    ASSERT_TRUE(ChooseMenuItem(item));
    QApplication::processEvents();
    f.dialogs.script.clear();
    EXPECT_TRUE(answers.empty()) << item << ": a question was not asked";
  }
  void Trigger(const char* item) {
    ASSERT_TRUE(ChooseMenuItem(item));
    QApplication::processEvents();
  }
  QPlainTextEdit* Pane(ChildKind kind) const {
    TTextForm* t = form->TextFormOf(kind);
    return !t ? nullptr : kind == ChildKind::Col ? t->RichEdit2 : t->RichEdit1;
  }
  std::string File(const std::string& name) const { return fwtest::readFile(work / name); }
  std::vector<QString> Errors() const {
    std::vector<QString> out;
    for (std::size_t i = 0; i < f.messages.shown.size(); ++i)
      if (f.messages.icons[i] == MsgIcon::Error) out.push_back(f.messages.shown[i]);
    return out;
  }

  // Writes the door's window to `target` (a name in the working folder) through the door.
  void Through(TextSave door, const std::string& target) {
    const QString path = QString::fromStdString((work / target).string());
    const int discard = mrDiscard;
    switch (door) {
      case TextSave::SaveAsRow:
        f.files.answers.push_back(path);
        Trigger("SaveAsGraphRow");
        break;
      case TextSave::SaveAsCol:
        f.files.answers.push_back(path);
        Trigger("SaveAsGraphCol");
        break;
      case TextSave::SaveAsResult:
        f.files.answers.push_back(path);
        Trigger("SaveAsResult");
        break;
      case TextSave::SaveAsResultTxt:
        f.files.answers.push_back(path);
        Trigger("SaveAsResultTxt");
        break;
      case TextSave::AppendMenu:
        f.files.answers.push_back(path);
        Trigger("AppendResults");
        break;
      case TextSave::AppendButton:
        f.files.answers.push_back(path);
        form->findChild<QPushButton*>(QStringLiteral("AppendResultsBtn"))->click();
        QApplication::processEvents();
        break;
      case TextSave::QuestionSaveRow:
        Choose("PCA", {{discard, ""}, {mrOk, target}, {discard, ""}});
        break;
      case TextSave::QuestionSaveCol:
        Choose("PCA", {{discard, ""}, {discard, ""}, {mrOk, target}});
        break;
      case TextSave::QuestionSaveResult:
        Choose("PCA", {{mrOk, target}, {discard, ""}, {discard, ""}});
        break;
      case TextSave::QuestionAppendResult:
        Choose("PCA", {{mrAppend, target}, {discard, ""}, {discard, ""}});
        break;
    }
  }
};

// The bytes of `file` with the line `typed` (as the worksheets' set holds it) put before its
// line `at`, ended as the file's lines are.
std::string WithTypedLine(const std::string& file, int at, const std::string& typed) {
  std::size_t start = 0;
  for (int i = 0; i < at; ++i) start = file.find('\n', start) + 1;
  return file.substr(0, start) + typed + "\r\n" + file.substr(start);
}

// Every door of the text windows, unedited and (the Result window's) edited: the file written
// is the file the window read byte for byte, the typed line alone converted. The names lie in
// every file: in the report's tables and as the graph files' point names.
TEST(TextSaves, EveryDoorKeepsTheBytesTheWindowRead) {
  for (const TextSaveDoor& d : kTextSaveDoors) {
    for (const bool edited : {false, true}) {
      if (edited && d.window != ChildKind::Result) continue;  // the graph panes are read-only
      SCOPED_TRACE(std::to_string(static_cast<int>(d.door)) + (edited ? " edited" : ""));
      SavesDay t;
      t.Choose("PCA", {});
      ASSERT_TRUE(t.Errors().empty()) << t.Errors().front().toStdString();
      // The Result window shows the user's results file for its own Save As.
      std::string read = d.window == ChildKind::Row   ? fw::files::kGraphRow
                         : d.window == ChildKind::Col ? fw::files::kGraphCol
                                                      : fw::files::kResult;
      if (d.door == TextSave::SaveAsResult) {
        fs::copy_file(t.work / fw::files::kResult, t.work / "mine.txt");
        t.f.dialogs.script.push_back([](QDialog&) { return static_cast<int>(mrDiscard); });
        t.form->ReOpenClick(ToInt(ChildKind::Result), (t.work / "mine.txt").string());
        read = "mine.txt";
      }
      const std::string bytes = t.File(read);
      ASSERT_NE(bytes.find(kSavesEpaiss), std::string::npos) << read;
      ASSERT_NE(bytes.find(kSavesANbspB), std::string::npos) << read;
      std::string expected = bytes;
      if (edited) {
        QTextCursor c(t.Pane(ChildKind::Result)->document()->findBlockByNumber(2));
        c.insertText(QStringLiteral("Typed \u00E9t\u00E9\n"));
        expected = WithTypedLine(bytes, 2, "Typed \xE9t\xE9");
      }

      t.Through(d.door, "saved.out");
      EXPECT_EQ(t.File("saved.out"), expected);
      // F4 writes an edited report to RESULT.TXT before it appends it: as kept. (The save
      // question's Append is followed by the run, which writes RESULT.TXT anew.)
      const bool f4 = d.door == TextSave::AppendMenu || d.door == TextSave::AppendButton;
      if (f4 && edited) {
        EXPECT_EQ(t.File(fw::files::kResult), expected);
      }
    }
  }
}

// F4 refuses, naming it, a file the program reads as a matrix or workbook, whatever its name;
// nothing is written. A text file is taken.
TEST(TextSaves, AppendResultsRefusesAMatrixOrWorkbook) {
  struct Case {
    const char* name;
    std::string bytes;
    bool refused;
  };
  const Case cases[] = {
      {"dune_env.wk1", SavesNamesSheet(), true},
      {"notes.txt", SavesNamesSheet(), true},  // a worksheet by its content
      {"old.txt", fwtest::Sheet{}.bof(fw::wk1::kVersionWks).eof().b, true},
      {"book.xlsx", std::string("PK\x03\x04", 4) + std::string(60, '\0'), true},
      {"book.txt", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(60, '\0'),
       true},
      {"day.txt", "Earlier report\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SavesDay t;
    t.Choose("PCA", {});
    fwtest::writeFile(t.work / c.name, c.bytes);
    const std::string report = t.File(fw::files::kResult);
    const std::string path = (t.work / c.name).string();
    // Chosen in the append dialog: refused there; Cancel ends the append.
    t.f.messages.shown.clear();
    t.f.messages.answers = {mrCancel};
    t.f.files.answers.push_back(QString::fromStdString(path));
    t.form->UpdateMenus();
    t.form->MenuItem(QStringLiteral("AppendResults"))->trigger();
    QApplication::processEvents();
    if (c.refused) {
      ASSERT_EQ(t.f.messages.shown.size(), 1u);
      EXPECT_TRUE(t.f.messages.shown[0].startsWith(QString::fromStdString(path + "\nis a ")))
          << t.f.messages.shown[0].toStdString();
      EXPECT_EQ(t.File(c.name), c.bytes);
      EXPECT_TRUE(t.form->Child(ChildKind::Result).Temporary);
      EXPECT_EQ(t.form->Child(ChildKind::Result).ShortName, "");
    } else {
      EXPECT_TRUE(t.f.messages.shown.empty());
      EXPECT_EQ(t.File(c.name), c.bytes + report);
      EXPECT_FALSE(t.form->Child(ChildKind::Result).Temporary);
    }
    EXPECT_EQ(t.File(fw::files::kResult), report);
  }

  // A results file that cannot be made where it was chosen (its folder is gone): the refusal
  // names that file and why, not the report, and nothing is appended anywhere.
  {
    SavesDay t;
    t.Choose("PCA", {});
    const std::string report = t.File(fw::files::kResult);
    const fs::path chosen = t.work / "gone" / "day.txt";
    t.f.messages.shown.clear();
    t.f.files.answers.push_back(QString::fromStdString(chosen.string()));
    t.form->UpdateMenus();
    t.form->MenuItem(QStringLiteral("AppendResults"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(t.f.messages.shown.size(), 1u);
    const std::string shown = t.f.messages.shown[0].toStdString();
    EXPECT_EQ(shown.rfind("Could not append\n\n", 0), 0u) << shown;
    EXPECT_NE(shown.find("\n\n" + chosen.string() + ": "), std::string::npos) << shown;
    EXPECT_FALSE(fs::exists(chosen));
    EXPECT_EQ(t.File(fw::files::kResult), report);
    EXPECT_TRUE(t.form->Child(ChildKind::Result).Temporary);
  }

  // A results file named earlier that is a worksheet now: refused at F4's Yes as well, and
  // Yes to choosing another file appends there.
  SavesDay t;
  t.Choose("PCA", {});
  t.f.files.answers.push_back(QString::fromStdString((t.work / "day.txt").string()));
  t.Trigger("AppendResults");
  ASSERT_EQ(t.form->Child(ChildKind::Result).ShortName, "day.txt");
  t.Choose("PCA", {{mrDiscard, ""}, {mrDiscard, ""}});  // the graph files' questions
  const std::string sheet = SavesNamesSheet();
  fwtest::writeFile(t.work / "day.txt", sheet);
  t.f.messages.shown.clear();
  t.f.messages.answers = {mrYes, mrYes};  // append to day.txt? choose another?
  t.f.files.answers.push_back(QString::fromStdString((t.work / "other.txt").string()));
  t.Trigger("AppendResults");
  ASSERT_EQ(t.f.messages.shown.size(), 2u);
  EXPECT_EQ(t.f.messages.shown[1].toStdString(),
            fw::model::msg::AppendToMatrix((t.work / "day.txt").string(), false));
  EXPECT_EQ(t.File("day.txt"), sheet);
  EXPECT_EQ(t.File("other.txt"), t.File(fw::files::kResult));
}

// Discard at the graph files' questions, then a run that does not replace them (refused by
// the engine, or never started for a Cancel): the records name the kept files again, and
// Graph > 2D and 3D draw them.
TEST(TextSaves, AGraphFileDiscardedForARunThatDidNotReplaceItIsNamedAgain) {
  struct Case {
    const char* what;
    bool refusedRun;
    std::deque<std::pair<int, std::string>> answers;
    bool colUnsaved;  // the Col file still asked about (its question cancelled)
  };
  const Case cases[] = {
      {"a run the engine refuses",
       true,
       {{mrDiscard, ""}, {mrDiscard, ""}, {mrDiscard, ""}},
       false},
      {"Cancel at the last question",
       false,
       {{mrDiscard, ""}, {mrDiscard, ""}, {mrCancel, ""}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SavesDay t;
    t.Choose("PCA", {});
    const std::string rows = t.File(fw::files::kGraphRow);
    if (c.refusedRun) {
      fwtest::writeFile(t.work / "flat.wk1", SavesNamesSheet(true));
      t.form->ReOpenClick(ToInt(ChildKind::Main), (t.work / "flat.wk1").string());
    }
    t.Choose("PCA", c.answers);
    if (c.refusedRun) {
      ASSERT_FALSE(t.Errors().empty());
    }
    EXPECT_EQ(t.File(fw::files::kGraphRow), rows);
    for (const auto& [kind, name] : {std::pair{ChildKind::Row, fw::files::kGraphRow},
                                     std::pair{ChildKind::Col, fw::files::kGraphCol}}) {
      const TChildParams& p = t.form->Child(kind);
      EXPECT_EQ(fs::path(p.FileName), t.work / name);
      EXPECT_EQ(p.ShortName, name);
      // A Discard stands: the next run does not ask about the file again.
      EXPECT_EQ(p.Temporary, kind == ChildKind::Col && c.colUnsaved);
    }

    t.f.messages.shown.clear();
    const GraphWindows graphs(*t.form);
    t.Trigger("GraphOrdination2D");
    fw::graph::TGraphMainForm& graph = graphs.Ordination2D();
    EXPECT_TRUE(graph.isVisible());
    EXPECT_EQ(graph.Ordination().RowPoints.size(), 8u);
    graph.close();
    QApplication::processEvents();
    // The 3-D command reads the files' axes before its window opens (where OpenGL is
    // missing, the window says so instead of showing).
    t.Trigger("Graph3DOrdination");
    for (const QString& m : t.f.messages.shown) {
      EXPECT_EQ(m.indexOf(QStringLiteral("axes")), -1) << m.toStdString();
      EXPECT_EQ(m.indexOf(QStringLiteral("File access")), -1) << m.toStdString();
    }
    graphs.Ordination3D().close();
    QApplication::processEvents();
  }
}

}  // namespace

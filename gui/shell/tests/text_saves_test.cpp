// The text windows' files in a day's work with the real engines: every door that writes the
// Result, Graph Row or Graph Col window keeps the bytes the window read (names whose
// worksheet bytes also read as UTF-8 stay as they are), and so does every save after a save;
// an edited matrix saved again holds every cell the window shows; the panes show the
// program's files in the worksheets' letters; F4 never appends a report to a matrix or
// workbook, and a graph file discarded for a run that did not replace it is named again, so
// that the graph commands draw it.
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
#include <map>
#include <string>
#include <vector>

#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/formats/charset.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/model/kept_text.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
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

// The bytes each text window's file should hold after a save: the file it read, with the lines
// typed since put in (as the worksheets' set holds them). Worked out beside the program, from
// the files read and the keys typed, and compared with every file a door writes.
struct PaneModel {
  std::map<ChildKind, std::string> bytes;
  void Read(SavesDay& t, ChildKind k, const std::string& file) { bytes[k] = t.File(file); }
};

// The run's three files, shown again as the run showed them: unsaved, in their windows.
void ShowRunFilesAgain(SavesDay& t, const std::map<ChildKind, std::string>& run, PaneModel& m) {
  // The menu entries each save replaced go, as the event loop lets them between commands.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const ChildKind k : {ChildKind::Result, ChildKind::Row, ChildKind::Col}) {
    fwgui::TMainFormTestAccess::Record(*t.form, k).Temporary = false;
    fwgui::TMainFormTestAccess::Record(*t.form, k).Editing = false;
  }
  if (QPlainTextEdit* pane = t.Pane(ChildKind::Result)) pane->document()->setModified(false);
  for (const auto& [k, name] : {std::pair{ChildKind::Result, fw::files::kResult},
                                std::pair{ChildKind::Row, fw::files::kGraphRow},
                                std::pair{ChildKind::Col, fw::files::kGraphCol}}) {
    fwtest::writeFile(t.work / name, run.at(k));
    m.bytes[k] = run.at(k);
    if (k == ChildKind::Result) {
      fwgui::TMainFormTestAccess::ShowRunResult(*t.form);
      continue;
    }
    TChildParams& p = fwgui::TMainFormTestAccess::Record(*t.form, k);
    p.FileName = (t.work / name).string();
    p.Temporary = true;
    t.form->OpenAText(k, fw::model::TextOrigin::Program);
  }
}

// Types a line before the Result pane's line `at`; the model takes it in Windows-1252.
void TypeLine(SavesDay& t, PaneModel& m, int at, const char* word) {
  QTextCursor c(t.Pane(ChildKind::Result)->document()->findBlockByNumber(at));
  c.insertText(QString::fromUtf8(word) + QStringLiteral(" \u00E9t\u00E9\n"));
  m.bytes[ChildKind::Result] =
      WithTypedLine(m.bytes[ChildKind::Result], at, std::string(word) + " \xE9t\xE9");
}

// Whether the door can write its window now: its menu item or button is enabled, or, for a
// question, the guard would ask it (the window holds a run's file not yet kept, or typed
// lines).
bool DoorOpen(SavesDay& t, TextSave door) {
  t.form->UpdateMenus();
  const auto item = [&](const char* name) {
    return t.form->MenuItem(QString::fromLatin1(name))->isEnabled();
  };
  const auto unsaved = [&](ChildKind k) {
    const bool edited = k == ChildKind::Result && t.Pane(k) && t.Pane(k)->document()->isModified();
    return t.form->Window(k) && (t.form->Child(k).Temporary || edited);
  };
  switch (door) {
    case TextSave::SaveAsRow:
      return item("SaveAsGraphRow");
    case TextSave::SaveAsCol:
      return item("SaveAsGraphCol");
    case TextSave::SaveAsResult:
      return item("SaveAsResult");
    case TextSave::SaveAsResultTxt:
      return item("SaveAsResultTxt");
    case TextSave::AppendMenu:
      return item("AppendResults");
    case TextSave::AppendButton:
      return t.form->findChild<QPushButton*>(QStringLiteral("AppendResultsBtn"))->isEnabled();
    case TextSave::QuestionSaveRow:
      return unsaved(ChildKind::Row);
    case TextSave::QuestionSaveCol:
      return unsaved(ChildKind::Col);
    case TextSave::QuestionSaveResult:
      return unsaved(ChildKind::Result);
    case TextSave::QuestionAppendResult:
      return unsaved(ChildKind::Result) && t.form->Child(ChildKind::Result).Temporary;
  }
  return false;
}

// Writes the door's window to `target` and checks the file against the model; the model then
// follows what the window shows afterwards (after an append, the results file). A question is
// asked by the guard that stands before anything that replaces or closes the window.
void SaveThrough(SavesDay& t, PaneModel& m, const TextSaveDoor& d, const std::string& target) {
  const std::string expected = m.bytes[d.window];
  const QString shown = t.Pane(d.window)->toPlainText();
  t.f.messages.shown.clear();
  t.f.messages.icons.clear();
  bool appended = false;
  switch (d.door) {
    case TextSave::QuestionSaveRow:
    case TextSave::QuestionSaveCol:
    case TextSave::QuestionSaveResult:
    case TextSave::QuestionAppendResult: {
      appended = d.door == TextSave::QuestionAppendResult;
      t.f.files.answers.push_back(QString::fromStdString((t.work / target).string()));
      t.f.dialogs.script.push_back([appended](QDialog& dialog) {
        EXPECT_TRUE(
            dialog.windowTitle().endsWith(QString::fromLatin1(fw::model::msg::kNotSavedSuffix)));
        return appended ? int(mrAppend) : int(mrOk);
      });
      EXPECT_TRUE(t.form->ModifiedOK(d.window));
      break;
    }
    default:
      appended = d.door == TextSave::AppendMenu || d.door == TextSave::AppendButton;
      t.Through(d.door, target);
  }
  ASSERT_TRUE(t.Errors().empty()) << t.Errors().front().toStdString();
  EXPECT_EQ(t.File(target), expected);
  if (appended) {
    m.Read(t, ChildKind::Result, target);  // the window shows the results file now
  } else {
    EXPECT_EQ(t.Pane(d.window)->toPlainText(), shown) << "a save changed the window";
  }
}

// Every ordered pair of doors, after a line typed into the report, with and without a line
// typed between: each file written is what the window showed, the lines still as they were
// read byte for byte (the names among them), however many saves came before. One run gives
// the files; each pair starts from them shown again as the run showed them.
TEST(TextSaves, EverySaveAfterASaveWritesWhatTheWindowShows) {
  SavesDay t;
  t.Choose("PCA", {});
  ASSERT_TRUE(t.Errors().empty()) << t.Errors().front().toStdString();
  const std::map<ChildKind, std::string> run = {{ChildKind::Result, t.File(fw::files::kResult)},
                                                {ChildKind::Row, t.File(fw::files::kGraphRow)},
                                                {ChildKind::Col, t.File(fw::files::kGraphCol)}};
  ASSERT_NE(run.at(ChildKind::Row).find(kSavesEpaiss), std::string::npos);
  ASSERT_NE(run.at(ChildKind::Result).find(kSavesANbspB), std::string::npos);
  std::map<TextSave, int> seconds;  // how often each door was the second
  int sequence = 0;
  for (const TextSaveDoor& a : kTextSaveDoors) {
    for (const TextSaveDoor& b : kTextSaveDoors) {
      for (const bool editBetween : {false, true}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(a.door)) + " then " +
                     std::to_string(static_cast<int>(b.door)) +
                     (editBetween ? ", edited between" : ""));
        PaneModel m;
        ShowRunFilesAgain(t, run, m);
        if (a.door == TextSave::SaveAsResult) {
          // This door writes the user's results file the window shows.
          fwtest::writeFile(t.work / "mine.txt", run.at(ChildKind::Result));
          t.f.dialogs.script.push_back([](QDialog&) { return static_cast<int>(mrDiscard); });
          t.form->ReOpenClick(ToInt(ChildKind::Result), (t.work / "mine.txt").string());
          m.Read(t, ChildKind::Result, "mine.txt");
        }
        TypeLine(t, m, 2, "First");
        // Names of their own: a file named earlier may still be a window's or the results file.
        const std::string tag = std::to_string(++sequence);
        ASSERT_TRUE(DoorOpen(t, a.door));
        SaveThrough(t, m, a, "first" + tag + ".out");
        if (editBetween) TypeLine(t, m, 4, "Between");
        if (!DoorOpen(t, b.door)) continue;  // the program offers no such second save
        ++seconds[b.door];
        SaveThrough(t, m, b, "second" + tag + ".out");
      }
    }
  }
  for (const TextSaveDoor& d : kTextSaveDoors)
    EXPECT_GT(seconds[d.door], 0) << static_cast<int>(d.door) << " never followed a save";
}

// The doors through which an edited matrix window is written.
enum class MatrixSave { Save, SaveAs, QuestionSave };

// Every ordered pair of the matrix doors, a cell typed before the first and, or not, another
// between: each file written holds every cell as the window shows it, the names among them.
TEST(TextSaves, EverySaveOfAnEditedMatrixWritesWhatTheWindowShows) {
  constexpr MatrixSave kDoors[] = {MatrixSave::Save, MatrixSave::SaveAs, MatrixSave::QuestionSave};
  int sequence = 0;
  for (const MatrixSave a : kDoors) {
    for (const MatrixSave b : kDoors) {
      for (const bool editBetween : {false, true}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(a)) + " then " +
                     std::to_string(static_cast<int>(b)) + (editBetween ? ", edited between" : ""));
        SavesDay t;
        TMatrixForm& m = *t.form->MatrixFormOf(ChildKind::Main);
        const auto type = [&](int col, int row, const char* text) {
          if (!t.form->Child(ChildKind::Main).Editing) t.form->EditMatrixClick(ChildKind::Main);
          ASSERT_TRUE(
              m.Model->setData(m.Model->index(row, col), QString::fromLatin1(text), Qt::EditRole));
        };
        const auto save = [&](MatrixSave door) -> fs::path {
          switch (door) {
            case MatrixSave::Save:
              t.Trigger("SaveMainMatrix");
              break;
            case MatrixSave::SaveAs: {
              const fs::path to = t.work / ("copy" + std::to_string(++sequence) + ".wk1");
              t.f.files.answers.push_back(QString::fromStdString(to.string()));
              t.Trigger("SaveAsMain");
              break;
            }
            case MatrixSave::QuestionSave:
              t.f.dialogs.script.push_back([](QDialog&) { return int(mrOk); });
              if (!m.Modified) return t.form->Child(ChildKind::Main).FileName;  // nothing asked
              EXPECT_TRUE(t.form->EditedOK(ChildKind::Main));
              break;
          }
          return t.form->Child(ChildKind::Main).FileName;
        };
        // Every cell of the file as the window shows it, the names as the worksheet's bytes.
        const auto check = [&](const fs::path& file) {
          fw::model::WkSheet sheet(file);
          sheet.SetupIndex(true);
          ASSERT_EQ(sheet.Params.NumRows, 8);
          for (int row = 4; row < 12; ++row)
            for (int col = 0; col < 6; ++col) {
              std::string cell;
              sheet.GetCell(col, row, cell);
              EXPECT_EQ(QString::fromStdString(fw::text::toUtf8(cell)), m.CellText(col, row))
                  << file << " column " << col << " row " << row;
            }
          std::string name;
          sheet.GetCell(0, 4, name);
          EXPECT_EQ(name, kSavesEpaiss);
        };

        type(2, 4, "17");
        check(save(a));
        if (editBetween) type(3, 6, "23");
        check(save(b));
        EXPECT_EQ(m.CellText(2, 4), QStringLiteral("17"));
        if (editBetween) {
          EXPECT_EQ(m.CellText(3, 6), QStringLiteral("23"));
        }
        m.Modified = false;
      }
    }
  }
}

// Each line of `file` as `pane` shows it: a byte a character, so that a fixed column stands
// where the engine put it, and every name the matrix window shows appears as it shows it.
void ExpectShownAsTheMatrix(SavesDay& t, QPlainTextEdit* pane, const std::string& file,
                            const std::vector<QString>& names) {
  ASSERT_NE(pane, nullptr);
  const std::vector<fw::model::FileLine> lines = fw::model::SplitFileLines(t.File(file));
  QTextBlock b = pane->document()->begin();
  std::map<QString, int> found;
  for (const fw::model::FileLine& l : lines) {
    ASSERT_TRUE(b.isValid()) << file;
    const QString shown = b.text();
    EXPECT_EQ(static_cast<std::size_t>(shown.size()), l.text.size())
        << file << ": " << shown.toStdString();
    for (const QString& n : names) found[n] += shown.contains(n);
    b = b.next();
  }
  for (const QString& n : names) EXPECT_GT(found[n], 0) << file << " shows no " << n.toStdString();
}

// The names "Ã©paiss" and "AÂ b" as the matrix window shows them are what the Row, Col and
// Result panes show of the files the run wrote, their fixed columns in line; so after F4 (the
// results file the run went into) and for graph files the user opens. A result file the user
// opens is read line by line: a UTF-8 line of it shows as UTF-8.
TEST(TextSaves, ThePanesShowTheProgramsFilesInTheWorksheetsLetters) {
  SavesDay t;
  t.Choose("PCA", {});
  ASSERT_TRUE(t.Errors().empty()) << t.Errors().front().toStdString();
  const TMatrixForm& m = *t.form->MatrixFormOf(ChildKind::Main);
  const std::vector<QString> rows = {m.CellText(0, 4), m.CellText(0, 5)};
  const std::vector<QString> cols = {m.CellText(1, 3), m.CellText(2, 3)};
  // Worked out from the Windows-1252 table: C3 is Ã, A9 ©, C2 Â, A0 a no-break space.
  ASSERT_EQ(rows[0], QStringLiteral("\u00C3\u00A9paiss"));
  ASSERT_EQ(rows[1], QStringLiteral("A\u00C2\u00A0b"));
  ASSERT_EQ(cols, rows);
  ExpectShownAsTheMatrix(t, t.Pane(ChildKind::Row), fw::files::kGraphRow, rows);
  ExpectShownAsTheMatrix(t, t.Pane(ChildKind::Col), fw::files::kGraphCol, cols);
  ExpectShownAsTheMatrix(t, t.Pane(ChildKind::Result), fw::files::kResult, rows);

  t.Through(TextSave::AppendMenu, "day.txt");
  ExpectShownAsTheMatrix(t, t.Pane(ChildKind::Result), "day.txt", rows);

  fs::copy_file(t.work / fw::files::kGraphRow, t.work / "rows.gph");
  t.f.dialogs.script.push_back([](QDialog&) { return static_cast<int>(mrDiscard); });
  t.form->ReOpenClick(ToInt(ChildKind::Row), (t.work / "rows.gph").string());
  ExpectShownAsTheMatrix(t, t.Pane(ChildKind::Row), "rows.gph", rows);

  fwtest::writeFile(t.work / "notes.txt", "Field notes: \xC3\xA9t\xC3\xA9\r\n\xE9t\xE9 1999\r\n");
  t.form->ReOpenClick(ToInt(ChildKind::Result), (t.work / "notes.txt").string());
  EXPECT_EQ(t.Pane(ChildKind::Result)->toPlainText(),
            QStringLiteral("Field notes: \u00E9t\u00E9\n\u00E9t\u00E9 1999\n"));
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

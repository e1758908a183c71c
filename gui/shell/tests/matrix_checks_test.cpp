// The matrix window's guards on what reaches a file or a run: a cell the user leaves in
// edit mode is checked (value range, type letter, name length) and the move refused with
// the check's message; a name given in the grid that another row or column has (equal once
// the blanks around them are set aside, or in their first 8 characters) is refused there; a
// file put into a window that was in edit mode shows in view mode; names that the engines
// would merge stop a run.
#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <filesystem>

#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/shell/frozen_panes.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/workfiles.h"
#include "fw_sheets.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

// Plots x Species, 2 units of 2 species named `a` and `b`, units named `u1` and `u2`.
std::string TwoByTwo(const std::string& a, const std::string& b, const std::string& u1 = "p1",
                     const std::string& u2 = "p2") {
  return fwtest::twoByTwoSheet(a, b, u1, u2);
}

struct ChecksWindow : fwgui::MainWindow {
  ChecksWindow()
      : MainWindow({.programDir = fwgui::TestEngineDir(), .engines = true, .size = {1000, 700}}) {
    EXPECT_TRUE(Start());
    fwgui::TMainFormTestAccess::Settings(*form).MainOptions.SuppressOpeningMsg = true;
    Open(ChildKind::Main, "gradients.wk1");
  }
  ~ChecksWindow() {
    for (ChildKind k : kAllChildKinds)
      fwgui::TMainFormTestAccess::Record(*form, k).Temporary = false;
    for (ChildKind k : {ChildKind::Main, ChildKind::Second})
      if (TMatrixForm* m = form->MatrixFormOf(k)) m->Modified = false;
  }
  TMatrixForm& Matrix(ChildKind k = ChildKind::Main) { return *form->MatrixFormOf(k); }
  QTableView* Grid() { return Matrix().StringGrid1; }
  QPoint Current() { return {Grid()->currentIndex().column(), Grid()->currentIndex().row()}; }
  fw::model::RunRequest Run(const char* name) {
    fw::model::RunRequest r;
    r.name = name;
    return r;
  }
};

TEST(MatrixChecks, ACellLeftInEditModeIsCheckedAndTheMoveRefusedWithTheMessage) {
  const QString range = QStringLiteral("Value not in the range");  // bounds: model tests
  const struct {
    const char* what;
    int col, row;
    const char* text;
    QString message;  // empty: the move is taken
  } cases[] = {
      {"data cell above the range", 2, 6, "4e38", range},
      {"data cell below the floor", 2, 6, "-3.4e38", range},
      {"data cell, a sign alone", 2, 6, "-",
       QStringLiteral("'-' is not a valid floating point value")},
      {"data cell, two points", 2, 6, "3.57.7",
       QStringLiteral("'3.57.7' is not a valid floating point value")},
      {"data cell in the range", 2, 6, "-3.3e38", {}},
      {"data cell emptied", 2, 7, "", {}},
      {"type row", 1, 2, "X", QStringLiteral("Must be either a 'Q, C, or M' variable type")},
      {"type row, lower case", 1, 2, "c", {}},
      {"name row", 3, 3, "Agrostis1", QStringLiteral("Maximum variable length is 8 characters")},
      {"name row, 8 characters", 3, 3, "Agrostis", {}},
      {"row name", 0, 8, "Plot00012", QStringLiteral("Maximum variable length is 8 characters")},
      // Names are held in Windows-1252: eight letters beyond ASCII are eight characters, and
      // a letter the set lacks is refused by name.
      {"name row, letters beyond ASCII", 4, 3, "M\xC3\xBCller\xC3\xB6s", {}},
      {"name row, a letter the worksheet cannot hold", 5, 3,
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       QString::fromUtf8("The cell cannot hold its text: the name \"\xC5\x81\xC3\xB3"
                         "d\xC5\xBA\" holds \"\xC5\x81\", which a worksheet cannot hold.")},
  };

  ChecksWindow t;
  t.form->EditMatrixClick(ChildKind::Main);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t.f.messages.shown.clear();
    ASSERT_NE(t.TypeInto(c.col, c.row, QString::fromUtf8(c.text)), nullptr);
    t.Matrix().SelectCell(c.col + 1, c.row + 1, false);  // the user moves on
    QApplication::processEvents();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(t.f.messages.shown.empty()) << t.f.messages.shown.front().toStdString();
      EXPECT_EQ(t.Current(), QPoint(c.col + 1, c.row + 1));
      continue;
    }
    ASSERT_EQ(t.f.messages.shown.size(), 1u);
    EXPECT_TRUE(t.f.messages.shown[0].startsWith(c.message)) << t.f.messages.shown[0].toStdString();
    EXPECT_EQ(t.f.messages.icons[0], MsgIcon::Error);
    // The cell stays current with the text for correcting; Esc puts back what it held.
    EXPECT_EQ(t.Current(), QPoint(c.col, c.row));
    EXPECT_EQ(t.Matrix().Model->Typed(c.col, c.row), QString::fromUtf8(c.text));
    QWidget* editor = t.Grid()->indexWidget(t.Matrix().Model->index(c.row, c.col));
    ASSERT_NE(editor, nullptr);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(editor, &esc);
    QApplication::processEvents();
    EXPECT_EQ(t.Matrix().Model->Typed(c.col, c.row), QString());
    t.Matrix().SelectCell(c.col + 1, c.row + 1, false);
    EXPECT_EQ(t.Current(), QPoint(c.col + 1, c.row + 1));
    EXPECT_EQ(t.f.messages.shown.size(), 1u);
  }
  // A key that moves the cell while its editor is open checks what the editor holds.
  t.f.messages.shown.clear();
  ASSERT_NE(t.TypeInto(2, 9, QStringLiteral("5e40")), nullptr);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(t.Grid(), &down);
  QApplication::processEvents();
  ASSERT_EQ(t.f.messages.shown.size(), 1u);
  EXPECT_TRUE(t.f.messages.shown[0].startsWith(range));
  EXPECT_EQ(t.Current(), QPoint(2, 9));
}

// A name typed with letters beyond ASCII is saved in the worksheets' set, one byte a letter.
TEST(MatrixChecks, ATypedNameIsSavedInTheWorksheetSet) {
  ChecksWindow t;
  fwtest::writeFile(t.work / "m.wk1", TwoByTwo("Agrostis", "Carex"));
  t.Open(ChildKind::Main, "m.wk1");
  t.form->EditMatrixClick(ChildKind::Main);
  ASSERT_NE(t.TypeInto(2, 3, QString::fromUtf8("B\xC3\xB6hm")), nullptr);
  t.Matrix().SelectCell(2, 4, false);
  QApplication::processEvents();
  t.form->SaveClick(ChildKind::Main);
  const std::string saved = fwtest::readFile(t.work / "m.wk1");
  EXPECT_NE(saved.find("'B\xF6hm"), std::string::npos);
  EXPECT_EQ(saved.find("B\xC3\xB6hm"), std::string::npos);
}

TEST(MatrixChecks, AFileOpenedIntoAWindowInEditModeOpensInViewMode) {
  // Each way a file reaches the window, after Matrix Parameters and Save As left it in
  // edit mode with nothing unsaved.
  const struct {
    const char* what;
    std::function<void(ChecksWindow&)> put;
  } ways[] = {
      {"File > Open",
       [](ChecksWindow& t) {
         t.f.files.answers.push_back(QString::fromStdString((t.work / "dune.wk1").string()));
         t.form->MenuItem(QStringLiteral("OpenMainMatrix"))->trigger();
       }},
      {"a Reopen entry",
       [](ChecksWindow& t) { t.form->ReOpenClick(0, (t.work / "dune.wk1").string()); }},
      {"a new matrix from a run",
       [](ChecksWindow& t) {
         fs::copy_file(t.work / "dune.wk1", t.work / fw::files::kTemp,
                       fs::copy_options::overwrite_existing);
         t.f.dialogs.script.push_back([](QDialog&) { return mrOk; });
         fwgui::TMainFormTestAccess::OfferNewMatrix(*t.form, ChildKind::Main);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    ChecksWindow t;
    fwtest::writeFile(t.work / "dune.wk1", TwoByTwo("Achmil", "Agrsto"));
    t.form->EditMatrixClick(ChildKind::Main);
    ASSERT_TRUE(t.form->Child(ChildKind::Main).Editing);
    t.f.files.answers.push_back(QString::fromStdString((t.work / "copy.wk1").string()));
    t.form->MenuItem(QStringLiteral("SaveAsMain"))->trigger();
    ASSERT_TRUE(t.form->Child(ChildKind::Main).Editing);
    ASSERT_FALSE(t.Matrix().Modified);

    way.put(t);
    QApplication::processEvents();
    ASSERT_NE(t.form->MatrixFormOf(ChildKind::Main), nullptr);
    EXPECT_EQ(t.Matrix().CellText(1, 3), QStringLiteral("Achmil"));
    EXPECT_FALSE(t.form->Child(ChildKind::Main).Editing);
    EXPECT_FALSE(t.Matrix().Model->Editing());
    EXPECT_TRUE(t.Matrix().Fixed->Shown());
    EXPECT_EQ(t.Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(t.Grid()->indexWidget(t.Grid()->currentIndex()), nullptr);  // no editor open
    // A stray key changes nothing, and the next run asks nothing.
    t.Grid()->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QApplication::sendEvent(t.Grid(), &key);
    QApplication::processEvents();
    EXPECT_FALSE(t.Matrix().Modified);
    EXPECT_EQ(t.Matrix().CellText(1, 4), QStringLiteral("1"));
    const std::size_t dialogs = t.f.dialogs.shown.size();
    EXPECT_TRUE(t.form->EditedOK(ChildKind::Main));
    EXPECT_EQ(t.f.dialogs.shown.size(), dialogs);
  }
}

TEST(MatrixChecks, NamesEqualInTheirFirst8CharactersStopARunNamingBoth) {
  const struct {
    const char* what;
    ChildKind kind;
    std::string sheet;
    const char* says;  // empty: the run goes ahead
  } cases[] = {
      {"columns of a worksheet made elsewhere", ChildKind::Main, TwoByTwo("Agrostis1", "Agrostis2"),
       "The Main matrix has two columns (Species) whose names are the same in their first 8 "
       "characters:\r\r   Agrostis1\r   Agrostis2\r\r"},
      {"rows of the second matrix", ChildKind::Second,
       TwoByTwo("elev", "moist", "Quadrat01a", "Quadrat01b"),
       "The Second matrix has two rows (Plots) whose names are the same in their first 8 "
       "characters:\r\r   Quadrat01a\r   Quadrat01b\r\r"},
      {"names that differ within 8", ChildKind::Main, TwoByTwo("Agrostis", "Agrostia"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChecksWindow t;
    fwtest::writeFile(t.work / "m.wk1", c.sheet);
    t.Open(c.kind, "m.wk1");
    t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });  // a new matrix: Discard
    t.form->DoFunction(t.Run("RUNOK"));
    if (!*c.says) {
      EXPECT_TRUE(fs::exists(t.work / "SEEN.TXT"));
      continue;
    }
    EXPECT_FALSE(fs::exists(t.work / "SEEN.TXT"));  // no run
    ASSERT_EQ(t.f.messages.shown.size(), 1u);
    EXPECT_TRUE(t.f.messages.shown[0].startsWith(QString::fromLatin1(c.says)))
        << t.f.messages.shown[0].toStdString();
    EXPECT_FALSE(t.form->IsRunBusy());
  }

  // Names typed into the grid: the check takes what the saved matrix holds.
  ChecksWindow t;
  fwtest::writeFile(t.work / "m.wk1", TwoByTwo("Agrostis", "Carex"));
  t.Open(ChildKind::Main, "m.wk1");
  t.form->EditMatrixClick(ChildKind::Main);
  ASSERT_NE(t.TypeInto(2, 3, QStringLiteral("Agrosti")), nullptr);
  t.Matrix().SelectCell(2, 4, false);
  t.form->SaveClick(ChildKind::Main);
  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });
  t.form->DoFunction(t.Run("RUNOK"));
  EXPECT_TRUE(fs::exists(t.work / "SEEN.TXT"));  // Agrostis and Agrosti differ within 8
  fs::remove(t.work / "SEEN.TXT");
  // Two columns of one name in a file made elsewhere stop the run; one renamed in the grid
  // (not yet saved: the run asks to save it) lets it go ahead.
  fwtest::writeFile(t.work / "m3.wk1", TwoByTwo("Agrostis", "Agrostis "));
  t.Open(ChildKind::Main, "m3.wk1");
  t.f.messages.shown.clear();
  t.form->DoFunction(t.Run("RUNOK"));
  EXPECT_FALSE(fs::exists(t.work / "SEEN.TXT"));
  ASSERT_EQ(t.f.messages.shown.size(), 1u);
  EXPECT_TRUE(t.f.messages.shown[0].contains(QStringLiteral("with the same name, \"Agrostis\"")))
      << t.f.messages.shown[0].toStdString();
  t.form->EditMatrixClick(ChildKind::Main);
  ASSERT_NE(t.TypeInto(2, 3, QStringLiteral("Carex")), nullptr);
  t.Matrix().SelectCell(2, 4, false);
  t.f.dialogs.script.push_back([](QDialog&) { return mrOk; });      // the edit: Save
  t.f.dialogs.script.push_back([](QDialog&) { return mrCancel; });  // a new matrix: Discard
  t.f.messages.shown.clear();
  t.form->DoFunction(t.Run("RUNOK"));
  EXPECT_TRUE(fs::exists(t.work / "SEEN.TXT"));
  EXPECT_TRUE(t.f.messages.shown.empty()) << t.f.messages.shown.front().toStdString();

  // An import reads no open matrix: it is not stopped by the open matrix's names.
  fs::remove(t.work / "SEEN.TXT");
  fwtest::writeFile(t.work / "m2.wk1", TwoByTwo("Agrostis1", "Agrostis2"));
  t.Open(ChildKind::Main, "m2.wk1");
  t.f.messages.shown.clear();
  fwgui::TMainFormTestAccess::Options(*t.form).ImportExportOption = 1;
  t.form->DoFunction(t.Run("PORTER"));
  for (const QString& m : t.f.messages.shown)
    EXPECT_FALSE(m.contains(QStringLiteral("first 8 characters"))) << m.toStdString();
}

// Plots x Species, 4 by 4: the columns Poa, PoaPrate2 (a longer name, as a file made
// elsewhere may hold), Carex and Juncus; the rows p1, Quadrat01b, p3 and p4.
std::string FourByFour() {
  fwtest::Sheet s;
  s.head(4, 4);
  const char* species[] = {"Poa", "PoaPrate2", "Carex", "Juncus"};
  const char* units[] = {"p1", "Quadrat01b", "p3", "p4"};
  for (int c = 1; c <= 4; ++c) s.label(c, 2, "Q");
  for (int c = 1; c <= 4; ++c) s.label(c, 3, species[c - 1]);
  for (int r = 4; r < 8; ++r) {
    s.label(0, r, units[r - 4]);
    for (int c = 1; c <= 4; ++c) s.integer(c, r, r + c);
  }
  return s.eof().b;
}

TEST(MatrixChecks, ANameAnotherRowOrColumnHasIsRefusedWhereItIsGiven) {
  const struct {
    const char* what;
    int col, row;
    const char* text;
    const char* says;        // the start of the refusal; empty: the name is taken
    const char* first = "";  // a name typed into column 4 (cell E4) before
  } cases[] = {
      {"column, a blank after", 3, 3, "Poa ",
       "Column 3 (cell D4) cannot take the name \"Poa\": column 1 (cell B4) has that name."},
      {"column, a blank before and a tab after", 3, 3, " Poa\t",
       "Column 3 (cell D4) cannot take the name \"Poa\": column 1 (cell B4) has that name."},
      {"column, the first 8 characters of a longer name", 3, 3, "PoaPrate",
       "Column 3 (cell D4) cannot take the name \"PoaPrate\": column 2 (cell C4) is named "
       "\"PoaPrate2\", the same in its first 8 characters."},
      {"column, a name typed into another column", 3, 3, "Luzula",
       "Column 3 (cell D4) cannot take the name \"Luzula\": column 4 (cell E4) has that name.",
       "Luzula "},
      {"column, the name another column had before it was renamed", 3, 3, "Juncus", "", "Luzula"},
      {"column, letter case differs", 3, 3, "poa", ""},
      {"column, its own name with a blank", 1, 3, "Poa ", ""},
      {"column, a row's name", 3, 3, "p1", ""},
      // Text pasted from a page or another program may end in a no-break space.
      {"column, a no-break space after", 3, 3, "Poa\xC2\xA0",
       "Column 3 (cell D4) cannot take the name \"Poa\": column 1 (cell B4) has that name."},
      {"row, a blank before", 0, 6, " p1",
       "Row 3 (cell A7) cannot take the name \"p1\": row 1 (cell A5) has that name."},
      {"row, the last row's name", 0, 5, "p4",
       "Row 2 (cell A6) cannot take the name \"p4\": row 4 (cell A8) has that name."},
      {"row, the first 8 characters of a longer name", 0, 6, "Quadrat0",
       "Row 3 (cell A7) cannot take the name \"Quadrat0\": row 2 (cell A6) is named "
       "\"Quadrat01b\", the same in its first 8 characters."},
      {"row, a column's name", 0, 6, "Poa", ""},
  };
  // The ways a name reaches a cell and the cell is left: typed and moved on by the mouse,
  // pasted and moved on by a key, typed and then saved (the save ends the edit).
  enum class Door { Typed, Pasted, Saved };
  for (const Door door : {Door::Typed, Door::Pasted, Door::Saved})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (door == Door::Typed    ? ", typed"
                                          : door == Door::Pasted ? ", pasted"
                                                                 : ", saved"));
      ChecksWindow t;
      fwtest::writeFile(t.work / "m.wk1", FourByFour());
      t.Open(ChildKind::Main, "m.wk1");
      t.form->EditMatrixClick(ChildKind::Main);
      if (*c.first) {
        ASSERT_NE(t.TypeInto(4, 3, QString::fromUtf8(c.first)), nullptr);
        t.Matrix().SelectCell(4, 4, false);
        ASSERT_TRUE(t.f.messages.shown.empty()) << t.f.messages.shown.front().toStdString();
      }
      const std::string before = fwtest::readFile(t.work / "m.wk1");
      const QString text = QString::fromUtf8(c.text);
      t.f.messages.shown.clear();
      switch (door) {
        case Door::Typed:
          ASSERT_NE(t.TypeInto(c.col, c.row, text), nullptr);
          t.Matrix().SelectCell(c.col, c.row + 1, false);
          break;
        case Door::Pasted: {
          QLineEdit* edit = t.TypeInto(c.col, c.row, {});
          ASSERT_NE(edit, nullptr);
          QGuiApplication::clipboard()->setText(text);
          edit->paste();
          QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
          QApplication::sendEvent(t.Grid(), &down);
          break;
        }
        case Door::Saved:
          ASSERT_NE(t.TypeInto(c.col, c.row, text), nullptr);
          t.form->MenuItem(QStringLiteral("SaveMainMatrix"))->trigger();
          break;
      }
      QApplication::processEvents();
      if (!*c.says) {
        EXPECT_TRUE(t.f.messages.shown.empty()) << t.f.messages.shown.front().toStdString();
        if (door == Door::Saved)
          EXPECT_FALSE(t.Matrix().Modified);
        else
          EXPECT_EQ(t.Current(), QPoint(c.col, c.row + 1));
        continue;
      }
      EXPECT_EQ(t.f.messages.shown.size(), 1u);
      if (t.f.messages.shown.size() != 1u) continue;
      EXPECT_TRUE(t.f.messages.shown[0].startsWith(QString::fromUtf8(c.says)))
          << t.f.messages.shown[0].toStdString();
      EXPECT_EQ(t.f.messages.icons[0], MsgIcon::Error);
      // Nothing changed: the cell stays current with the name for correcting, the file as it
      // was; Esc puts back the name the cell had, and the user moves on.
      EXPECT_EQ(t.Current(), QPoint(c.col, c.row));
      EXPECT_EQ(t.Matrix().Model->Typed(c.col, c.row).trimmed(), text.trimmed());
      EXPECT_EQ(fwtest::readFile(t.work / "m.wk1"), before);
      QWidget* editor = t.Grid()->indexWidget(t.Matrix().Model->index(c.row, c.col));
      EXPECT_NE(editor, nullptr);
      if (!editor) continue;
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(editor, &esc);
      QApplication::processEvents();
      EXPECT_EQ(t.Matrix().Model->Typed(c.col, c.row), QString());
      t.Matrix().SelectCell(c.col, c.row + 1, false);
      EXPECT_EQ(t.Current(), QPoint(c.col, c.row + 1));
      EXPECT_EQ(t.f.messages.shown.size(), 1u);
    }
}

// Matrix Parameters that bring back a row or column the file holds, named as a row or
// column was named in the grid meanwhile, are refused naming both; nothing changes.
TEST(MatrixChecks, NewCountsThatBringBackANameGivenMeanwhileAreRefused) {
  const auto counts = [](const char* rows, const char* cols) {
    return [=](QDialog& d) {
      auto& p = static_cast<fw::dialogs::TMatrixParamsForm&>(d);
      p.StandsRowsEdit->setText(QString::fromLatin1(rows));
      p.SpeciesColumnsEdit->setText(QString::fromLatin1(cols));
      p.done(mrOk);
      return p.result();
    };
  };
  const struct {
    const char* what;
    const char *fewer[2], *more[2];  // rows and columns, fewer then back to all
    int col, row;
    const char* name;  // typed while the last row or column is out of the grid
    const char* says;
  } cases[] = {
      {"a row",
       {"3", "4"},
       {"4", "4"},
       0,
       6,
       "p4 ",
       "The matrix cannot have 4 rows while row 3 (cell A7) is named \"p4\": row 4 (cell A8), "
       "which the file holds, has that name."},
      {"a column",
       {"4", "3"},
       {"4", "4"},
       3,
       3,
       "Juncus",
       "The matrix cannot have 4 columns while column 3 (cell D4) is named \"Juncus\": column 4 "
       "(cell E4), which the file holds, has that name."},
      {"a column, equal in the first 8",
       {"4", "1"},
       {"4", "2"},
       1,
       3,
       "PoaPrate",
       "The matrix cannot have 2 columns while column 1 (cell B4) is named \"PoaPrate\": column 2 "
       "(cell C4), which the file holds, is named \"PoaPrate2\", the same in its first 8 "
       "characters."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChecksWindow t;
    fwtest::writeFile(t.work / "m.wk1", FourByFour());
    t.Open(ChildKind::Main, "m.wk1");
    TChildParams& r = fwgui::TMainFormTestAccess::Record(*t.form, ChildKind::Main);
    t.f.messages.answers.push_back(mrOk);  // "... will be reduced. Data may be lost": OK
    t.f.dialogs.script.push_back(counts(c.fewer[0], c.fewer[1]));
    t.form->MatrixParametersClick(ChildKind::Main);
    const auto moveOn = [&] {  // to a cell of the grid at either size
      t.Matrix().SelectCell(c.col == 0 ? 1 : c.col, c.col == 0 ? c.row : c.row + 1, false);
      QApplication::processEvents();
    };
    ASSERT_NE(t.TypeInto(c.col, c.row, QString::fromLatin1(c.name)), nullptr);
    moveOn();
    ASSERT_EQ(t.Matrix().Model->Typed(c.col, c.row), QString::fromLatin1(c.name));
    const int rows = t.Matrix().Model->rowCount(), cols = t.Matrix().Model->columnCount();
    const int numRows = r.NumRows, numCols = r.NumCols;
    t.f.messages.shown.clear();
    t.f.dialogs.script.push_back(counts(c.more[0], c.more[1]));
    t.form->MatrixParametersClick(ChildKind::Main);
    ASSERT_EQ(t.f.messages.shown.size(), 1u);
    EXPECT_TRUE(t.f.messages.shown[0].startsWith(QString::fromLatin1(c.says)))
        << t.f.messages.shown[0].toStdString();
    EXPECT_EQ(r.NumRows, numRows);
    EXPECT_EQ(r.NumCols, numCols);
    EXPECT_EQ(t.Matrix().Model->rowCount(), rows);
    EXPECT_EQ(t.Matrix().Model->columnCount(), cols);
    EXPECT_EQ(t.Matrix().Model->Typed(c.col, c.row), QString::fromLatin1(c.name));
    // Renamed, the row or column comes back.
    ASSERT_NE(t.TypeInto(c.col, c.row, QStringLiteral("Other")), nullptr);
    moveOn();
    t.f.messages.shown.clear();
    t.f.dialogs.script.push_back(counts(c.more[0], c.more[1]));
    t.form->MatrixParametersClick(ChildKind::Main);
    EXPECT_TRUE(t.f.messages.shown.empty()) << t.f.messages.shown.front().toStdString();
    EXPECT_EQ(t.Matrix().Model->rowCount(), std::atoi(c.more[0]) + 4);
    EXPECT_EQ(t.Matrix().Model->columnCount(), std::atoi(c.more[1]) + 1);
  }
}

}  // namespace

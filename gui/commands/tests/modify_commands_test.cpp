// The Modify Data commands with a scripted host: the dialogs each shows, the operation
// code and the values in the options file handed to MODIFY, PRODUCT or JUMBLE, the marked
// names handed on as the run's selection, and the guards and refusals that run nothing.
#include "fenwix/commands/modify_commands.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "fenwix/model/shell_messages.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "scripted_host.h"

namespace fw::commands {
namespace {

namespace fs = std::filesystem;
using namespace fw::dialogs;
using gui::ChildKind;
using Names = std::vector<std::string>;

// A real as the user types it in the locale.
QString Typed(const char* text) {
  // Tests write numbers with a point, and this swaps in the locale's separator, so "0.5" is typed
  // as "0,5" where a comma is used.
  return QString::fromStdString(model::PointToDecimalSeparator(text));
}

// Stands x Species, 5 units; "depth" 0, 3, 0, 7.5, 2 and "pH" 5, 6, 7, 8, 9.
std::string FilterSheet(int declaredRows = 5) {
  namespace wk1 = fw::wk1;
  // Cells are addressed column first, then row. Rows 0 and 1 hold the counts with their entity
  // labels, row 2 the column types, row 3 the column names, and the data starts at row 4 with the
  // row name in column 0.
  std::string b;
  wk1::appendBof(b, wk1::kVersionWks);
  // The declared count is separate from the five data rows written by the loop below, so a header
  // can be made to disagree with the data.
  wk1::appendInteger(b, 0, 0, static_cast<std::int16_t>(declaredRows));
  wk1::appendLabel(b, 1, 0, "Stands");
  wk1::appendInteger(b, 0, 1, 2);
  wk1::appendLabel(b, 1, 1, "Species");
  wk1::appendLabel(b, 1, 2, "Q");
  wk1::appendLabel(b, 2, 2, "Q");
  wk1::appendLabel(b, 1, 3, "depth");
  wk1::appendLabel(b, 2, 3, "pH");
  const double depth[] = {0, 3, 0, 7.5, 2};
  for (int i = 0; i < 5; ++i) {
    wk1::appendLabel(b, 0, 4 + i, "s" + std::to_string(i + 1));
    // A zero depth is left out as an empty cell, so s1 and s3 also test that a missing cell counts
    // as 0 when the rows are filtered.
    if (depth[i] != 0) wk1::appendNumber(b, 1, 4 + i, depth[i]);
    wk1::appendInteger(b, 2, 4 + i, static_cast<std::int16_t>(5 + i));
  }
  wk1::appendEof(b);
  return b;
}

// Fixture for the Modify Data tests. Dialog steps are queued first, then a command is called on
// the host, and afterwards the recorded runs and the options file are compared with what the
// dialogs were given.
class ModifyCommands : public ::testing::Test {
 public:
  void SetUp() override {
    fwgui::App();
    host.folder = dir.path();
    // Both matrices get the same row entity and row names, which commands on both matrices
    // require. The column names differ, so a selection shows which matrix it was taken from.
    for (ChildKind k : {ChildKind::Main, ChildKind::Second}) {
      gui::TChildParams& r = host.children[k];
      r.RowEntity = "Stands";
      r.ColEntity = fw::text::SheetText::fromBytes(k == ChildKind::Main ? "Species" : "Variables");
      r.NumRows = 5;
      r.NumCols = 4;
      r.RowNames = {"s1", "s2", "s3", "s4", "s5"};
      r.ColNames = k == ChildKind::Main ? fw::text::SheetTexts{"Acer", "Betula", "Carex", "Daucus"}
                                        : fw::text::SheetTexts{"depth", "pH", "x", "y"};
      host.open[k] = true;
    }
  }
  // Reads the file anew at each call, so it shows the values of the latest command that wrote it.
  // Call it after the command under test and before the next one.
  std::string Options() const { return fwtest::readFile(dir / "FENWIX5.TMP"); }
  // The dialog's step: run `act` on it as its class, then press OK.
  template <class Form>
  void Then(std::function<void(Form&)> act = {}) {
    // The action is captured by value because it runs later, when the command shows the dialog and
    // the argument of this call is gone. A dialog of another class is reported as a failure, and
    // OK is still pressed so that the chain goes on.
    host.dialogs.script.push_back([act](QDialog& d) {
      auto* f = dynamic_cast<Form*>(&d);
      EXPECT_NE(f, nullptr) << d.objectName().toStdString();
      if (f && act) act(*f);
      return fwgui::PressOk(d);
    });
  }
  // A list step that records the marks the list opened with, acts on it and presses OK.
  void ListStep(std::vector<bool>& opened, std::function<void(QListWidget*)> act) {
    // The vector is captured by reference and filled when the dialog opens, so it must outlive the
    // command. The marks are read before the action changes them.
    host.dialogs.script.push_back([&opened, act](QDialog& d) {
      auto& f = static_cast<TSelectionListForm&>(d);
      for (int i = 0; i < f.SpeciesListBox->count(); ++i)
        opened.push_back(f.SpeciesListBox->item(i)->isSelected());
      act(f.SpeciesListBox);
      return fwgui::PressOk(f);
    });
  }
  // Clears first, so marks the list opened with do not mix with the rows asked for.
  static void Select(QListWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows) list->item(r)->setSelected(true);
  }

  // Declared before the host, so the host is destroyed first and the folder outlives it.
  fwtest::TempDir dir;
  ScriptedHost host;
};

TEST_F(ModifyCommands, PresenceAbsenceOfTheSecondMatrixRunsAPowerOfZeroOnTheMarkedColumns) {
  // A leftover power of 0.5 is planted so that the "0." found in the file below can only come from
  // the command setting its own power.
  host.options.PowerPValue = std::string("0.5");
  int help = 0;
  Then<TSelectionListForm>([&help](TSelectionListForm& f) {
    help = f.HelpContext();
    EXPECT_EQ(f.RowColLabel->text(), "Variables");
    Select(f.SpeciesListBox, {1, 3});
  });
  PresenceAbsenceClick(host, ChildKind::Second);
  // The recorded name is TTransForm, although the step reaches the dialog as a TSelectionListForm.
  EXPECT_EQ(host.dialogs.shown, (std::vector<QString>{"TTransForm"}));
  EXPECT_EQ(host.dialogs.titles[0], "Second Matrix Presence-absence Transformation");
  EXPECT_EQ(help, 3040);
  EXPECT_EQ(host.guarded, (std::vector<ChildKind>{ChildKind::Result}));
  // An ASSERT, not an EXPECT, because the next lines index the first run and must not be reached
  // when there is none.
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "MODIFY");
  // Rows 1 and 3 of depth, pH, x, y are pH and y, so the names were taken from the second matrix.
  EXPECT_EQ(host.runs[0].selection, (Names{"pH", "y"}));
  const std::string file = Options();
  EXPECT_EQ(ValueOf(file, "TransOption"), "1");
  EXPECT_EQ(ValueOf(file, "PowerPValue"), "0.");
  EXPECT_EQ(ValueOf(file, "ModifyOption"), "2");  // choices are one-based in the file
}

// Names beyond ASCII show with their letters (the worksheets hold them in Windows-1252),
// and the marked ones reach the run as the worksheet's own bytes.
TEST_F(ModifyCommands, TheListShowsNamesBeyondAsciiWithTheirLetters) {
  // The bytes F6, 8C, 80 and B2 are ö, Œ, € and ² in Windows-1252. The two in the 80 to 9F range
  // matter most: Latin-1 has control codes there, so decoding as Latin-1 would pass for ö and ²
  // but fail for Œ and €.
  host.children[ChildKind::Main].ColNames = {"B\xF6hm", "\x8Cnanthe", "Carex", "\x80/m\xB2"};
  QStringList shown;
  // The power form is queued before the list because the command shows them in that order.
  Then<TTransPowerForm>([](TTransPowerForm& f) { f.PowerPValueEdit->setText(Typed("0.5")); });
  Then<TSelectionListForm>([&shown](TSelectionListForm& f) {
    for (int i = 0; i < f.SpeciesListBox->count(); ++i) shown << f.SpeciesListBox->item(i)->text();
    Select(f.SpeciesListBox, {0, 3});
  });
  PowerTransformationClick(host, ChildKind::Main);
  EXPECT_EQ(shown,
            (QStringList{QString::fromUtf8("B\xC3\xB6hm"), QString::fromUtf8("\xC5\x92nanthe"),
                         QStringLiteral("Carex"), QString::fromUtf8("\xE2\x82\xAC/m\xC2\xB2")}));
  ASSERT_EQ(host.runs.size(), 1u);
  // The run gets the original single bytes back, not the UTF-8 that the list items were compared
  // with.
  EXPECT_EQ(host.runs[0].selection, (Names{"B\xF6hm", "\x80/m\xB2"}));
}

TEST_F(ModifyCommands, EachTransformationKeepsItsOwnMarksAndACancelKeepsThem) {
  Then<TTransPowerForm>([](TTransPowerForm& f) { f.PowerPValueEdit->setText(Typed("0.5")); });
  Then<TSelectionListForm>([](TSelectionListForm& f) { Select(f.SpeciesListBox, {0, 2}); });
  PowerTransformationClick(host, ChildKind::Main);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].selection, (Names{"Acer", "Carex"}));
  // The option keeps the text as it was typed, with the locale's separator.
  EXPECT_EQ(host.options.PowerPValue, Typed("0.5").toStdString());
  EXPECT_EQ(host.dialogs.titles[0], "Main Matrix Power Transformation");

  // Each command keeps its own choice: the log transformation's list opens unmarked, and
  // its "All Columns" never reaches the power transformation's list.
  std::vector<bool> logOpened;
  // Marks every column for the log transformation. If the two commands shared their marks, the
  // power list opened further down would show four marks instead of two.
  ListStep(logOpened, [](QListWidget* list) { list->selectAll(); });
  LogTransformationClick(host, ChildKind::Main);
  EXPECT_EQ(logOpened, (std::vector<bool>{false, false, false, false}));
  ASSERT_EQ(host.runs.size(), 2u);
  EXPECT_EQ(host.runs[1].selection, (Names{"Acer", "Betula", "Carex", "Daucus"}));

  // The next list of the power transformation opens with its marks; cleared and OK is
  // refused, and Cancel in the message ends the command with the marks unchanged.
  std::vector<bool> preselected;
  // Answers the refusal message that the cleared list below brings up. It is queued in advance
  // because the message appears while the command is still running.
  host.messages.answers.push_back(gui::mrCancel);
  // No action is given, so OK is pressed on the power the form opens with.
  Then<TTransPowerForm>();
  ListStep(preselected, [](QListWidget* list) { list->clearSelection(); });
  PowerTransformationClick(host, ChildKind::Main);
  EXPECT_EQ(preselected, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(host.messages.shown.back(), "Nothing selected.  Select one or more items in list.");
  // The count stays at two: the cancelled command ran nothing.
  EXPECT_EQ(host.runs.size(), 2u);
  // The marks are looked up together with the current names, the list kind, the matrix and the
  // operation code. Passing the real names shows what is stored for them, and passing other names
  // further down shows that the marks do not carry over by position.
  const fw::text::SheetTexts names = host.children[ChildKind::Main].ColNames;
  EXPECT_EQ(
      host.marks.Of(SelectionListKind::Transform, ChildKind::Main, true, names, trans::kPower),
      (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(host.marks.Of(SelectionListKind::Transform, ChildKind::Main, true, names, trans::kLog),
            (std::vector<bool>{true, true, true, true}));
  // New names (another matrix opened) drop the marks.
  EXPECT_EQ(host.marks.Of(SelectionListKind::Transform, ChildKind::Main, true, {"Acer", "Zea"},
                          trans::kPower),
            (std::vector<bool>{false, false}));
}

// Each list dialog starts from its own marks: the columns of an "All Columns" choice in
// the transformation never preselect the deletion list, and a deletion of every column
// is refused before anything runs.
TEST_F(ModifyCommands, ADeletionListStartsFromItsOwnMarksAndNeverTakesEveryItem) {
  Then<TTransPowerForm>([](TTransPowerForm& f) { f.PowerPValueEdit->setText(Typed("0.5")); });
  // Uses the button's own handler rather than selecting the rows, so the "All Columns" path itself
  // is what must not leak into the deletion list.
  Then<TSelectionListForm>([](TSelectionListForm& f) { f.MarkAllButtonClick(); });
  PowerTransformationClick(host, ChildKind::Main);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].selection, (Names{"Acer", "Betula", "Carex", "Daucus"}));

  std::vector<bool> preselected;
  // Cancel in the refusal message ends the deletion, so the run count below still holds just the
  // power transformation.
  host.messages.answers.push_back(gui::mrCancel);
  ListStep(preselected, [](QListWidget* list) { list->selectAll(); });
  DeleteSClick(host, ModifyTarget::Main, true);
  EXPECT_EQ(preselected, (std::vector<bool>{false, false, false, false}));
  // Marking all four columns would leave a matrix without columns, so the list refuses it with its
  // own message.
  EXPECT_EQ(host.messages.shown.back(), msg::kEverythingMarked);
  EXPECT_EQ(host.runs.size(), 1u);

  // Every row but one is accepted.
  Then<TSelectionListForm>([](TSelectionListForm& f) { Select(f.SpeciesListBox, {0, 1, 2, 3}); });
  // The last argument is false for rows and true for columns. Four of the five rows are marked
  // here, which leaves s5, so the deletion goes ahead.
  DeleteSClick(host, ModifyTarget::Main, false);
  ASSERT_EQ(host.runs.size(), 2u);
  EXPECT_EQ(host.runs[1].selection, (Names{"s1", "s2", "s3", "s4"}));
}

// The operation codes of the value and confirmation commands, with their dialogs and
// the values they write.
TEST_F(ModifyCommands, EachCommandRunsModifyWithItsOperationCode) {
  // One table row per command. The script takes the fixture because Then is its member, the
  // command takes just the host, and values lists the keys of the options file to compare, not the
  // file's whole content.
  struct Case {
    const char* name;
    std::function<void(ModifyCommands&)> script;
    std::function<void(ScriptedHost&)> command;
    const char* title;
    std::map<std::string, std::string> values;
  };
  const std::vector<Case> cases{
      {"log",
       [](ModifyCommands& t) {
         // The form class is named in the call to Then, so the lambda can take auto& and still
         // convert to the function type Then expects.
         t.Then<TSelectionListForm>([](auto& f) { f.MarkAllButtonClick(); });
       },
       [](ScriptedHost& h) { LogTransformationClick(h, ChildKind::Main); },
       "Main Matrix Logarithmic Transformation",
       {{"TransOption", "2"}}},
      {"arcsine squareroot",
       [](ModifyCommands& t) {
         // Tests isHidden rather than isVisible, because isVisible would also be false whenever a
         // parent widget is not shown.
         t.Then<TTransArcForm>([](auto& f) { EXPECT_FALSE(f.SquareLabel->isHidden()); });
         t.Then<TSelectionListForm>([](auto& f) { f.MarkAllButtonClick(); });
       },
       [](ScriptedHost& h) { TransArcClick(h, ChildKind::Second, trans::kArcsineSqrt); },
       "Second Matrix Arcsine Squareroot Transformation",
       {{"TransOption", "4"}, {"ModifyOption", "2"}}},
      {"general relativization",
       [](ModifyCommands& t) {
         t.Then<TRelGeneralForm>([](auto& f) {
           EXPECT_EQ(f.RowColRadioGroup->Items(),
                     (QStringList{"Rows:      Stands", "Columns: Species"}));
           // The typed 2 is written as the real "2." and the radio index 1 (columns) as RowCol 2,
           // since choices are stored from 0 and written from 1.
           f.RelPValueEdit->setText("2");
           f.RowColRadioGroup->SetItemIndex(1);
         });
       },
       [](ScriptedHost& h) { GeneralRelativeClick(h, ChildKind::Main); },
       "Main Matrix General Relativization",
       {{"TransOption", "7"}, {"RelPValue", "2."}, {"RowCol", "2"}}},
      {"rank adjustment",
       [](ModifyCommands& t) {
         t.Then<TRelOptionsForm>([](auto& f) {
           EXPECT_EQ(f.FormulaLabel->text(), "Matrix elements are assigned ranks");
           EXPECT_EQ(f.HelpContext(), 3023);
           // Index 0 selects rows and must come out as RowCol 1. The same form serves several
           // operations, so the formula text and help number show that code 13 reached it.
           f.RowColRadioGroup->SetItemIndex(0);
         });
       },
       [](ScriptedHost& h) { RelOptionsClick(h, ChildKind::Main, 13); },
       "Main Matrix Rank Adjustment",
       {{"TransOption", "13"}, {"RowCol", "1"}}},
      {"transpose",
       [](ModifyCommands& t) {
         t.Then<TTransposeForm>(
             [](auto& f) { EXPECT_EQ(f.Label1->text(), "Transpose Second Matrix"); });
       },
       [](ScriptedHost& h) { TransposeMatrixClick(h, ChildKind::Second); },
       "Transpose Second Matrix",
       {{"TransOption", "18"}, {"ModifyOption", "2"}}},
      {"fewer than N, both",
       [](ModifyCommands& t) {
         t.Then<TDeleteNForm>([](auto& f) {
           // Target Both gives ModifyOption 3, and the false in the command gives rows, hence
           // RowCol 1. The labels name the row entity and the main matrix.
           EXPECT_EQ(f.DeleteLabel->text(), "Delete Rows (Stands) with");
           EXPECT_EQ(f.FewerLabel->text(), "FEWER than N non-zero values in main matrix.");
           f.NValueEdit->setText("3");
         });
       },
       [](ScriptedHost& h) { DeleteNClick(h, ModifyTarget::Both, false); },
       "Both Matrices Fewer Than N Non-Zero Values",
       {{"TransOption", "20"}, {"NValue", "3"}, {"ModifyOption", "3"}, {"RowCol", "1"}}},
      {"random sample",
       [](ModifyCommands& t) {
         // The sampling mode is left alone, so the form's first choice applies and the file must
         // say 1 for SimpleOrStratified.
         t.Then<TRandomSampleForm>([](auto& f) { f.RowsSimpleEdit->setText("4"); });
       },
       [](ScriptedHost& h) { RandomSampleClick(h, ModifyTarget::Main); },
       "Main Matrix Random Sample",
       {{"TransOption", "19"}, {"RowsSimple", "4"}, {"SimpleOrStratified", "1"}}},
  };
  // The cases share one host. Runs and titles are cleared each time because the checks expect
  // exactly one run and look at the first title, which would otherwise belong to the first case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.runs.clear();
    host.dialogs.titles.clear();
    // The steps must be queued before the command is called, because the command shows its dialogs
    // and takes their answers within that call.
    c.script(*this);
    c.command(host);
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].name, "MODIFY");
    EXPECT_EQ(host.dialogs.titles.front(), c.title);
    const std::string file = Options();
    // The key is added to the failure text, since a case may compare several of them.
    for (const auto& [key, value] : c.values) EXPECT_EQ(ValueOf(file, key), value) << key;
  }
}

TEST_F(ModifyCommands, ConstantAddsToTheMarkedRows) {
  Then<TMulAddConstantForm>([](TMulAddConstantForm& f) {
    // Index 1 chooses adding over multiplying, and index 0 chooses rows over columns. The list
    // that follows must take its captions and its items from these choices.
    f.ConstantEdit->setText(Typed("-2.5"));
    f.MulAddValueRadioGroup->SetItemIndex(1);
    f.RowColRadioGroup->SetItemIndex(0);
  });
  Then<TSelectionListForm>([](TSelectionListForm& f) {
    EXPECT_EQ(f.MulAddLabel->text(), "Add: " + Typed("-2.5"));
    EXPECT_EQ(f.MarkLabel->text(), "Mark Rows");
    EXPECT_EQ(f.MarkAllButton->text(), "All Rows");
    Select(f.SpeciesListBox, {4});
  });
  MultiplyOrAddAConstantClick(host, ChildKind::Main);
  // Title 0 belongs to the constant form, title 1 to the list shown after it. The second one can
  // name the operation and the rows because those are known by then.
  EXPECT_EQ(host.dialogs.titles[1], "Main Matrix Add Constant To Rows");
  ASSERT_EQ(host.runs.size(), 1u);
  // List row 4 is the fifth row name, s5.
  EXPECT_EQ(host.runs[0].selection, (Names{"s5"}));
  const std::string file = Options();
  EXPECT_EQ(ValueOf(file, "TransOption"), "22");
  EXPECT_EQ(host.options.ConstantOptions.Constant, Typed("-2.5").toStdString());
}

// A blank count or constant is told as blank, named by its label, and the dialog stays
// open on it with nothing written.
TEST_F(ModifyCommands, BlankValuesAreToldAsBlank) {
  // The edit function does two jobs: it brings the form into the state to be tested and returns
  // the field that is to be left blank.
  struct Case {
    const char* name;
    std::function<void(ScriptedHost&)> command;
    std::function<QLineEdit*(QDialog&)> edit;
    const char* says;
  };
  const Case cases[] = {
      {"constant", [](ScriptedHost& h) { MultiplyOrAddAConstantClick(h, ChildKind::Main); },
       [](QDialog& d) { return dynamic_cast<TMulAddConstantForm&>(d).ConstantEdit; },
       "Entry is blank: Constant"},
      {"simple sample", [](ScriptedHost& h) { RandomSampleClick(h, ModifyTarget::Main); },
       [](QDialog& d) { return dynamic_cast<TRandomSampleForm&>(d).RowsSimpleEdit; },
       "Entry is blank: Rows"},
      {"stratified sample", [](ScriptedHost& h) { RandomSampleClick(h, ModifyTarget::Main); },
       [](QDialog& d) {
         auto& f = dynamic_cast<TRandomSampleForm&>(d);
         // The stratified count is used in the second sampling mode, so that mode and a variable
         // are chosen first. The blank count is then the one thing left to refuse.
         f.SimpleOrStratifiedRadioGroup->SetItemIndex(1);
         f.StratificationVariableListBox->setCurrentRow(0);
         return f.RowsStratifiedEdit;
       },
       "Entry is blank: Rows in each group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.messages.shown.clear();
    // A copy taken before the dialog opens, so the checks at the end can tell that the refused
    // entry changed neither option.
    const model::AnalysisOptions before = host.options;
    host.dialogs.script.push_back([&c](QDialog& d) {
      QLineEdit* edit = c.edit(d);
      edit->clear();
      // mrNone means the dialog did not close. The keyboard focus must also be on the blank field,
      // so that the user can type at once.
      EXPECT_EQ(fwgui::PressOk(d), gui::mrNone);
      EXPECT_EQ(d.focusWidget(), edit);
      // Nothing valid was entered, so the step ends the dialog with Cancel, which must also end
      // the command without a run.
      return int{gui::mrCancel};
    });
    c.command(host);
    EXPECT_EQ(host.messages.shown, std::vector<QString>{QString::fromLatin1(c.says)});
    EXPECT_TRUE(host.runs.empty());
    EXPECT_EQ(host.options.ConstantOptions.Constant, before.ConstantOptions.Constant);
    EXPECT_EQ(host.options.RandomSampleOptions.RowsSimple, before.RandomSampleOptions.RowsSimple);
  }
}

TEST_F(ModifyCommands, BealsPresetFollowsTheMainRowEntity) {
  for (const auto& [entity, item] : {std::pair{"species", 0}, std::pair{"Stands", 1}}) {
    SCOPED_TRACE(entity);
    host.children[ChildKind::Main].RowEntity = fw::text::SheetText::fromBytes(entity);
    // Stores the opposite of the expected choice: 1 when item 0 is expected, 0 when item 1 is. The
    // radio group can then match only if the command sets it from the row entity.
    host.options.RelOptions.RowCol = 1 - item;
    // Starts at a value no radio item has, so a dialog that was never shown cannot pass as item 0.
    int shown = -1;
    Then<TRelOptionsForm>([&shown](TRelOptionsForm& f) {
      EXPECT_EQ(f.RowColRadioGroup->title(), "Which are species?");
      shown = f.RowColRadioGroup->ItemIndex();
    });
    BealsSmoothingClick(host);
    EXPECT_EQ(shown, item);
  }
  EXPECT_EQ(ValueOf(Options(), "TransOption"), "6");
}

TEST_F(ModifyCommands, DeleteYouSpecifyAndAppend) {
  Then<TSelectionListForm>([](TSelectionListForm& f) {
    // The deletion list has no button for marking everything, so the pointer is null and code that
    // works on this form must not assume the button exists.
    EXPECT_EQ(f.MarkAllButton, nullptr);
    Select(f.SpeciesListBox, {1});
  });
  DeleteSClick(host, ModifyTarget::Second, true);
  EXPECT_EQ(host.dialogs.titles[0], "Second Matrix Delete Columns You Specify");
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].selection, (Names{"pH"}));
  EXPECT_EQ(ValueOf(Options(), "TransOption"), "21");

  // The path from the last time splits into what the file dialog starts with: folder "/data/old/"
  // and name "extra", without its extension.
  host.options.AppendMatrixFile = "/data/old/extra.wk1";
  host.files.answers.push_back(QString("/data/new/more.wk1"));
  AppendMatrixClick(host);
  ASSERT_EQ(host.files.asked.size(), 1u);
  EXPECT_EQ(host.files.asked[0].title, "Append Matrix to Main Matrix");
  EXPECT_EQ(host.files.asked[0].fileName, "extra");
  EXPECT_EQ(host.files.asked[0].folder, "/data/old/");
  ASSERT_EQ(host.runs.size(), 2u);
  const std::string file = Options();
  EXPECT_EQ(ValueOf(file, "TransOption"), "24");
  // The newly chosen path replaces the old one in the file.
  EXPECT_EQ(ValueOf(file, "AppendMatrixFile"), "/data/new/more.wk1");
}

// Append Matrix never takes a working file of the run as the matrix to append: the run would
// remove or rewrite it before reading it (a new matrix discarded at its offer, TEMP2.WK1, is
// still in the folder). Yes chooses another file in the same dialog; Cancel ends the command.
TEST_F(ModifyCommands, AppendRefusesAWorkingFileTheRunRemovesBeforeReadingIt) {
  // File names are appended to this folder directly, so it has to end with its separator.
  const std::string folder = host.StartInFolder();
  for (const char* name : {fw::files::kTemp2, fw::files::kTemp, fw::files::kWork}) {
    SCOPED_TRACE(name);
    host.runs.clear();
    host.messages.shown.clear();
    const std::string working = folder + name;
    fwtest::writeFile(working, "the discarded sample");
    // The lists are assigned, not appended to, so that each round starts afresh: the working file
    // is answered first, and the other file is answered when the dialog asks again.
    host.files.answers = {QString::fromStdString(working),
                          QString::fromStdString(folder + "extra.wk1")};
    host.messages.answers = {gui::mrYes};
    AppendMatrixClick(host);
    // Exactly one message: the working file is refused and the second choice is accepted without a
    // further question.
    ASSERT_EQ(host.messages.shown.size(), 1u);
    EXPECT_EQ(host.messages.shown[0], QString::fromStdString(model::msg::InputIsRunFile(working)));
    EXPECT_EQ(host.messages.buttonSets[0], gui::MsgButtons::YesCancel);
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.options.AppendMatrixFile, folder + "extra.wk1");
    // The refusal must leave the working file's content as it was.
    EXPECT_EQ(fwtest::readFile(working), "the discarded sample");
  }
  // The same refusal answered with Cancel. One file answer is enough, since the dialog is not
  // shown a second time.
  host.runs.clear();
  host.files.answers = {QString::fromStdString(folder + fw::files::kTemp2)};
  host.messages.answers = {gui::mrCancel};
  AppendMatrixClick(host);
  EXPECT_TRUE(host.runs.empty());
}

// Each command works on the matrix it names, whatever matrix the command before it chose
// (Random Sample of the second matrix, or of both): "ModifyOption" is 1 main, 2 second.
TEST_F(ModifyCommands, EveryCommandWorksOnTheMatrixItNamesAfterASecondMatrixCommand) {
  host.children[ChildKind::Second].NumRows = 4;  // multiplication possible (E rows = A columns)
  // Marks just the first item, whatever the name says. One mark is enough for a transformation and
  // also suits the deletion list, which would refuse a full selection.
  const auto markAll = [](ModifyCommands& t) {
    t.Then<TSelectionListForm>([](auto& f) { Select(f.SpeciesListBox, {0}); });
  };
  struct Case {
    const char* name;
    std::function<void(ModifyCommands&)> script;
    std::function<void(ScriptedHost&)> command;
    const char* engine;
    const char* modifyOption;
  };
  const std::vector<Case> cases{
      {"append",
       [](ModifyCommands& t) { t.host.files.answers.push_back(QString("/data/more.wk1")); },
       [](ScriptedHost& h) { AppendMatrixClick(h); }, "MODIFY", "1"},
      {"Beals smoothing", [](ModifyCommands& t) { t.Then<TRelOptionsForm>(); },
       [](ScriptedHost& h) { BealsSmoothingClick(h); }, "MODIFY", "1"},
      {"multiply", [](ModifyCommands& t) { t.Then<TMultiplyTypeForm>(); },
       [](ScriptedHost& h) { MultiplyMatrixClick(h); }, "PRODUCT", "1"},
      {"log, main", markAll, [](ScriptedHost& h) { LogTransformationClick(h, ChildKind::Main); },
       "MODIFY", "1"},
      {"power, main",
       [markAll](ModifyCommands& t) {
         // The power form comes first and the list second. markAll is captured by value because
         // this lambda is kept in the table and called later.
         t.Then<TTransPowerForm>([](auto& f) { f.PowerPValueEdit->setText("2"); });
         markAll(t);
       },
       [](ScriptedHost& h) { PowerTransformationClick(h, ChildKind::Main); }, "MODIFY", "1"},
      {"presence-absence, main", markAll,
       [](ScriptedHost& h) { PresenceAbsenceClick(h, ChildKind::Main); }, "MODIFY", "1"},
      {"arcsine, main",
       [markAll](ModifyCommands& t) {
         t.Then<TTransArcForm>();
         markAll(t);
       },
       [](ScriptedHost& h) { TransArcClick(h, ChildKind::Main, trans::kArcsine); }, "MODIFY", "1"},
      {"general relativization, main",
       [](ModifyCommands& t) {
         t.Then<TRelGeneralForm>([](auto& f) { f.RelPValueEdit->setText("2"); });
       },
       [](ScriptedHost& h) { GeneralRelativeClick(h, ChildKind::Main); }, "MODIFY", "1"},
      {"relativization by maximum, main", [](ModifyCommands& t) { t.Then<TRelOptionsForm>(); },
       [](ScriptedHost& h) { RelOptionsClick(h, ChildKind::Main, 8); }, "MODIFY", "1"},
      {"transpose, main", [](ModifyCommands& t) { t.Then<TTransposeForm>(); },
       [](ScriptedHost& h) { TransposeMatrixClick(h, ChildKind::Main); }, "MODIFY", "1"},
      {"fewer than N, main columns",
       [](ModifyCommands& t) { t.Then<TDeleteNForm>([](auto& f) { f.NValueEdit->setText("1"); }); },
       [](ScriptedHost& h) { DeleteNClick(h, ModifyTarget::Main, true); }, "MODIFY", "1"},
      {"you specify, main rows", markAll,
       [](ScriptedHost& h) { DeleteSClick(h, ModifyTarget::Main, false); }, "MODIFY", "1"},
      {"constant, main",
       [markAll](ModifyCommands& t) {
         t.Then<TMulAddConstantForm>([](auto& f) { f.ConstantEdit->setText("2"); });
         markAll(t);
       },
       [](ScriptedHost& h) { MultiplyOrAddAConstantClick(h, ChildKind::Main); }, "MODIFY", "1"},
      {"random sample, main",
       [](ModifyCommands& t) {
         t.Then<TRandomSampleForm>([](auto& f) { f.RowsSimpleEdit->setText("3"); });
       },
       [](ScriptedHost& h) { RandomSampleClick(h, ModifyTarget::Main); }, "MODIFY", "1"},
      {"shuffle, main", [](ModifyCommands& t) { t.Then<TShuffleForm>(); },
       [](ScriptedHost& h) { ShuffleDataClick(h, ChildKind::Main); }, "JUMBLE", "1"},
      {"transpose, second", [](ModifyCommands& t) { t.Then<TTransposeForm>(); },
       [](ScriptedHost& h) { TransposeMatrixClick(h, ChildKind::Second); }, "MODIFY", "2"},
  };
  // These are the zero-based values in memory: 1 is the second matrix and 2 is both. Left in
  // place, they would reach the file as 2 or 3 where most cases expect 1. The last case names the
  // second matrix, so writing a fixed 1 would not pass either.
  for (const int before : {1, 2}) {  // after a command on the second matrix, or on both
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " after ModifyOption " + std::to_string(before));
      host.runs.clear();
      // Steps left over from a case with an unexpected dialog chain would answer the wrong dialogs
      // in the next one.
      host.dialogs.script.clear();
      host.options.ModifyOption = static_cast<std::uint16_t>(before);
      c.script(*this);
      c.command(host);
      // This ASSERT returns from the whole test, so the first case without exactly one run also
      // ends the remaining ones.
      ASSERT_EQ(host.runs.size(), 1u);
      EXPECT_EQ(host.runs[0].name, c.engine);
      EXPECT_EQ(ValueOf(Options(), "ModifyOption"), c.modifyOption);
    }
  }
}

// Enter confirms the transpose question and closes the incompatibility warning.
TEST_F(ModifyCommands, EnterConfirmsTheTransposeAndTheIncompatibilityWarning) {
  std::vector<int> results;
  const auto enter = [&results](QDialog& d) {
    // Sets a neutral result first, so that mrOk afterwards can only come from the key press.
    d.setResult(gui::mrNone);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the result can be read on the next line.
    QApplication::sendEvent(&d, &key);
    results.push_back(d.result());
    return d.result();
  };
  host.dialogs.script.push_back(enter);
  TransposeMatrixClick(host, ChildKind::Main);
  EXPECT_EQ(host.runs.size(), 1u);
  // The main matrix has 5 rows and 4 columns. The second matrix's 7 rows equal neither, so the
  // command shows the warning instead of the multiplication form.
  host.children[ChildKind::Second].NumRows = 7;  // matches neither shape of the main matrix
  host.dialogs.script.push_back(enter);
  MultiplyMatrixClick(host);
  EXPECT_EQ(host.dialogs.shown.back(), "TMatrixWarningForm");
  EXPECT_EQ(results, (std::vector<int>{gui::mrOk, gui::mrOk}));
  // Still the one run from the transpose: Enter closes the warning, but mrOk from it does not
  // start a multiplication.
  EXPECT_EQ(host.runs.size(), 1u);
}

// Entity labels are the worksheets' Windows-1252 bytes: every dialog of the menu that names
// one shows it as typed ("Flächen", never "Fl�chen").
TEST_F(ModifyCommands, DialogsShowAccentedEntitiesAsTyped) {
  // The literals are split after the escape because a hex escape takes in every hex digit that
  // follows. In "\xE4chen" the c would become part of the number.
  host.children[ChildKind::Main].RowEntity =
      "Fl\xE4"
      "chen";
  host.children[ChildKind::Main].ColEntity =
      "Esp\xE8"
      "ces";
  host.children[ChildKind::Second].ColEntity =
      "Gr\xF6\xDF"
      "en";
  const QString rows = QStringLiteral("Flächen"), species = QStringLiteral("Espèces");
  std::vector<QString> seen;
  // Queues a step that copies label texts out of the dialog and then rejects it. The texts are
  // copied because the dialog is gone when they are compared, and rejecting ends each command
  // before it runs anything.
  const auto look = [this, &seen](auto show) {
    host.dialogs.script.push_back([show, &seen](QDialog& d) {
      show(d, seen);
      return int(QDialog::Rejected);
    });
  };
  look([](QDialog& d, std::vector<QString>& s) {
    s.push_back(static_cast<TDeleteNForm&>(d).DeleteLabel->text());
  });
  DeleteNClick(host, ModifyTarget::Main, false);
  look([](QDialog& d, std::vector<QString>& s) {
    s.push_back(static_cast<TSelectionListForm&>(d).RowColLabel->text());
  });
  DeleteSClick(host, ModifyTarget::Main, false);
  look([](QDialog& d, std::vector<QString>& s) {
    s.push_back(static_cast<TSelectionListForm&>(d).RowColLabel->text());
  });
  PresenceAbsenceClick(host, ChildKind::Main);
  // The constant form has to be accepted, since the list with the label of interest comes after
  // it. The rows or columns choice is left as the form opens, and the row entity is expected.
  Then<TMulAddConstantForm>([](TMulAddConstantForm& f) { f.ConstantEdit->setText("2"); });
  look([](QDialog& d, std::vector<QString>& s) {
    s.push_back(static_cast<TSelectionListForm&>(d).RowColLabel->text());
  });
  MultiplyOrAddAConstantClick(host, ChildKind::Main);
  // Both matrices have 5 rows here, so the products of that shape are possible and the form
  // appears. Its texts combine entities of both matrices, including the second matrix's columns.
  look([](QDialog& d, std::vector<QString>& s) {
    auto& f = static_cast<TMultiplyTypeForm&>(d);
    s.push_back(f.MainLabel->text());
    s.push_back(f.ColsLabels[0]->text());
    s.push_back(f.DivideRadioGroup->Items()[1]);
  });
  MultiplyMatrixClick(host);
  EXPECT_EQ(seen, (std::vector<QString>{
                      "Delete Rows (" + rows + ") with", rows, species, rows,
                      "Main:     A = 5 rows (" + rows + ") by 4 columns (" + species + ")",
                      " A`E   = " + species + " x Größen", "By N = 5 " + rows}));
  EXPECT_TRUE(host.runs.empty());
}

TEST_F(ModifyCommands, MultiplicationByShape) {
  // E's rows match A's columns: accepted, only the AE kinds offered.
  host.children[ChildKind::Second].NumRows = 4;
  // Type 0 is one of the kinds this shape rules out. The form must not open on a disabled button,
  // so it moves to index 3.
  host.options.MultiplyOptions.MultiplyType = 0;
  Then<TMultiplyTypeForm>([](TMultiplyTypeForm& f) {
    EXPECT_FALSE(f.MultTypeRadioButtons[0]->isEnabled());
    EXPECT_TRUE(f.MultTypeRadioButtons[3]->isChecked());
    // Type index 4 and divisor index 2 must be written as 5 and 3, because the file counts choices
    // from one.
    f.MultTypeRadioButtons[4]->click();
    EXPECT_EQ(f.DivideRadioGroup->Items()[2], "By Species totals for weighted average");
    f.DivideRadioGroup->SetItemIndex(2);
  });
  // The title dialog comes second, and the generic QDialog is enough to find its field by name.
  host.dialogs.script.push_back([](QDialog& d) {
    d.findChild<QLineEdit*>("DescribeEdit")->setText("Traits");
    return fwgui::PressOk(d);
  });
  MultiplyMatrixClick(host);
  EXPECT_EQ(host.dialogs.titles[1], "Matrix Multiplication");
  // The run writes the graph score files: the Row and the Col window are both asked about.
  EXPECT_EQ(host.guarded,
            (std::vector<ChildKind>{ChildKind::Result, ChildKind::Row, ChildKind::Col}));
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "PRODUCT");
  // The host is told to expect score files from this run, which is why the guards above cover the
  // Row and Col windows as well as the result.
  EXPECT_TRUE(host.runs[0].expectGraphFiles);
  const std::string file = Options();
  EXPECT_EQ(ValueOf(file, "MultiplyType"), "5");
  EXPECT_EQ(ValueOf(file, "Divide"), "3");

  // Matching neither: the warning and no run.
  host.children[ChildKind::Second].NumRows = 3;
  QString typeLine;
  host.dialogs.script.push_back([&typeLine](QDialog& d) {
    typeLine = static_cast<TMatrixWarningForm&>(d).TypeLabel2->text();
    return static_cast<int>(gui::mrOk);
  });
  MultiplyMatrixClick(host);
  EXPECT_EQ(host.dialogs.shown.back(), "TMatrixWarningForm");
  EXPECT_EQ(typeLine, "Multiplication is not possible.");
  // The count is still one, from the accepted multiplication above.
  EXPECT_EQ(host.runs.size(), 1u);
}

TEST_F(ModifyCommands, ShuffleRunsJumbleBehindTheResultGuard) {
  Then<TShuffleForm>();
  ShuffleDataClick(host, ChildKind::Second);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "JUMBLE");
  EXPECT_EQ(host.dialogs.titles[0], "Second Matrix Shuffle Data");
  EXPECT_EQ(host.guarded, (std::vector<ChildKind>{ChildKind::Result}));
  EXPECT_EQ(ValueOf(Options(), "ModifyOption"), "2");
  // An unsaved result the user keeps: nothing runs.
  host.refuseGuard = true;
  Then<TShuffleForm>();
  ShuffleDataClick(host, ChildKind::Main);
  EXPECT_EQ(host.runs.size(), 1u);
}

// The row filter over a worksheet: the marks go to the modified matrix's rows, compared
// values come from the filtering matrix's file.
TEST_F(ModifyCommands, RowFilterMarksTheRowsMeetingTheCriterion) {
  fwtest::writeFile(dir / "env.wk1", FilterSheet());
  gui::TChildParams& second = host.children[ChildKind::Second];
  // The compared values are read from this file, while the window's record supplies the column
  // names and counts. Both must describe the same sheet, so the columns are cut down to the two in
  // it.
  second.FileName = (dir / "env.wk1").string();
  second.ColNames = {"depth", "pH"};
  second.NumCols = 2;
  // A column remembered by name makes the list open on it, which the step below sees as row 0.
  host.filterColumn = "depth";
  // "<>" 0 marks the rows with a depth; the criterion is remembered.
  Then<TDeleteFForm>([](TDeleteFForm& f) {
    EXPECT_EQ(f.SpeciesListBox->currentRow(), 0);
    EXPECT_EQ(f.MarkLabel->text(), "Select Second Matrix");
    EXPECT_EQ(f.FilterMatrix, 1);
    f.LogicComboBox->setCurrentIndex(5);
  });
  DeleteFClick(host, ModifyTarget::Both, ChildKind::Second);
  EXPECT_EQ(host.dialogs.titles[0], "Delete Rows Both Matrices Filtered By Second Matrix");
  ASSERT_EQ(host.runs.size(), 1u);
  // The depths are 0, 3, 0, 7.5 and 2, so the second, fourth and fifth rows differ from zero.
  EXPECT_EQ(host.runs[0].selection, (Names{"s2", "s4", "s5"}));
  EXPECT_EQ(host.filterLogic, 5);
  const std::string file = Options();
  EXPECT_EQ(ValueOf(file, "TransOption"), "21");
  EXPECT_EQ(ValueOf(file, "ModifyOption"), "3");

  // A criterion every row meets: refused with its message; OK lets the user try another.
  host.dialogs.script.push_back([](QDialog& d) {
    auto& f = static_cast<TDeleteFForm&>(d);
    Select(f.SpeciesListBox, {1});
    f.LogicComboBox->setCurrentIndex(4);  // pH >= 5
    f.CompareValueEdit->setText("5");
    EXPECT_EQ(fwgui::PressOk(f), gui::mrNone);
    f.CompareValueEdit->setText("8");
    return fwgui::PressOk(f);
  });
  DeleteFClick(host, ModifyTarget::Main, ChildKind::Second);
  EXPECT_TRUE(host.messages.saw("All rows met criterion."));
  ASSERT_EQ(host.runs.size(), 2u);
  EXPECT_EQ(host.runs[1].selection, (Names{"s4", "s5"}));
  // The accepted criterion is what gets remembered: the value is 8, not the refused 5.
  EXPECT_EQ(host.filterColumn, "pH");
  EXPECT_EQ(host.filterValue, "8");
}

TEST_F(ModifyCommands, RowFilterOnAPartlyReadMatrixMarksNothing) {
  // The file holds 5 rows where the window counted 6: no row may be marked from it.
  fwtest::writeFile(dir / "env.wk1", FilterSheet());
  gui::TChildParams& second = host.children[ChildKind::Second];
  second.FileName = (dir / "env.wk1").string();
  // The window claims one row more than the file holds. Both matrices also get the name s6, so
  // their rows still correspond and the row check does not end the command before the file is
  // read.
  second.NumRows = 6;
  second.ColNames = {"depth", "pH"};
  host.children[ChildKind::Main].NumRows = 6;
  host.children[ChildKind::Main].RowNames.push_back("s6");
  host.children[ChildKind::Second].RowNames.push_back("s6");
  int result = -1;
  host.dialogs.script.push_back([&result](QDialog& d) {
    auto& f = static_cast<TDeleteFForm&>(d);
    Select(f.SpeciesListBox, {0});
    f.LogicComboBox->setCurrentIndex(5);
    // The result is kept because pressing OK must itself close the dialog with Cancel once the
    // read fails, instead of leaving it open for another try.
    result = fwgui::PressOk(f);
    return result;
  });
  DeleteFClick(host, ModifyTarget::Main, ChildKind::Second);
  EXPECT_EQ(result, gui::mrCancel);
  EXPECT_TRUE(host.messages.saw("Error reading"));
  EXPECT_TRUE(host.runs.empty());
}

// A list of one column shows only the real choice: when it takes the keyboard with
// nothing remembered, its first item is current and selected, so that OK (Enter) takes the
// column the list shows instead of saying nothing is selected.
TEST_F(ModifyCommands, OneColumnListsSelectTheItemTheyShow) {
  // Checks the selection at each stage: empty before focus, the first item after it, then
  // following the current row. It uses items 0 and 1, so the list needs at least two.
  const auto focus = [](QListWidget* list) {
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // The focus event is sent straight to the list, so the check does not depend on the window
    // being active.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(list, &in);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{list->item(0)});
    // NoUpdate moves the current row without touching the selection, so the selection can change
    // here only if the list itself follows the current row.
    list->setCurrentRow(1, QItemSelectionModel::NoUpdate);  // the arrow keys
    EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{list->item(1)});
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{list->item(0)});
  };
  fwtest::writeFile(dir / "env.wk1", FilterSheet());
  gui::TChildParams& second = host.children[ChildKind::Second];
  second.FileName = (dir / "env.wk1").string();
  second.ColNames = {"depth", "pH"};
  second.NumCols = 2;
  // With nothing remembered, the list opens without a choice, which is the state that focus checks
  // first.
  host.filterColumn.clear();
  Then<TDeleteFForm>([&focus](TDeleteFForm& f) {
    focus(f.SpeciesListBox);
    f.LogicComboBox->setCurrentIndex(5);
  });
  DeleteFClick(host, ModifyTarget::Main, ChildKind::Second);
  EXPECT_FALSE(host.messages.saw("Nothing selected"));
  EXPECT_EQ(host.filterColumn, "depth");
  ASSERT_EQ(host.runs.size(), 1u);

  host.dialogs.script.push_back([&focus](QDialog& d) {
    auto& f = static_cast<TRandomSampleForm&>(d);
    // The variable list belongs to the stratified mode, so that mode is chosen before the list is
    // examined.
    f.SimpleOrStratifiedRadioGroup->SetItemIndex(1);
    // focus reads item 1, which would be a null pointer in a shorter list. Too few columns are
    // therefore reported as a failure instead.
    if (f.StratificationVariableListBox->count() >= 2)
      focus(f.StratificationVariableListBox);
    else
      ADD_FAILURE() << "no columns to stratify by";
    return gui::mrCancel;
  });
  RandomSampleClick(host, ModifyTarget::Main);
}

TEST_F(ModifyCommands, BothMatricesNeedCorrespondingRows) {
  // Four row names against the main matrix's five. Both commands must stop at this before showing
  // a dialog.
  host.children[ChildKind::Second].RowNames = {"s1", "s2", "s3", "s4"};
  RandomSampleClick(host, ModifyTarget::Both);
  DeleteFClick(host, ModifyTarget::Both, ChildKind::Main);
  EXPECT_TRUE(host.dialogs.shown.empty());
  EXPECT_EQ(host.messages.shown.back(), "Main and second matrix Stands do not match.");
  // Closing the second matrix replaces the row complaint with a more basic one: multiplication
  // needs that matrix to be open at all.
  host.open[ChildKind::Second] = false;
  MultiplyMatrixClick(host);
  EXPECT_EQ(host.messages.shown.back(), "Second matrix required for this analysis.");
  EXPECT_TRUE(host.runs.empty());
}

}  // namespace
}  // namespace fw::commands

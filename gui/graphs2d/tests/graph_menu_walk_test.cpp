// The 2-D graph window's menus walked item by item with a plot shown: every item the
// window offers for that plot is enabled, and choosing it does what it is for (a dialog,
// a file, a new view, help, the printer). Then the statistics report in place of the
// graph: Select All, Copy and Print act on its text. And the column display items with
// their entity captions and the question when column points are off.
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <functional>

#include "fenwix/graph/graph_main_form.h"
#include "graph_window_fixture.h"

namespace fw::graph {
namespace {

// A window on the four rows and two columns of the fixture, with a main and a second
// matrix of four rows, a printer that prints to a PDF file, and every dialog recorded
// and cancelled.
struct MenuWindow : Window {
  std::vector<std::string> dialogs;
  MenuWindow() : Window(kRows, kCols) {
    host.rowEntity = "Plots";
    host.colEntity = "Taxa";
    OfferEveryCommand([this](QDialog& d) {
      dialogs.push_back(d.objectName().toStdString());
      return int(QDialog::Rejected);
    });
  }
  QAction* item(const char* name) { return child<QAction>(name); }
  // Opens the menu that holds the item, as a click on the menu bar does.
  void open(const char* menu) {
    QMenu* m = child<QMenu>(menu);
    ASSERT_NE(m, nullptr) << menu;
    emit m->aboutToShow();
  }
  bool ran(const std::string& dialog) const { return !dialogs.empty() && dialogs.back() == dialog; }
};

struct ItemCase {
  const char* menu;
  const char* item;
  const char* effect;  // what choosing it does, as the failure names it
  std::function<void(MenuWindow&)> prepare;
  std::function<bool(MenuWindow&)> done;
};

TEST(GraphMenuWalk, EveryItemIsEnabledWithAPlotAndDoesItsWork) {
  MenuWindow w;
  w.show();
  w.form->ScatterPlotSpeedButtonClick();
  ASSERT_EQ(w.form->GraphKind(), 0);
  const auto file = [&w](const char* name) { return w.dir / name; };
  const auto asked = [](std::size_t& before) {
    return [&before](MenuWindow& m) { return m.host.requests.size() == before + 1; };
  };
  std::size_t requests = 0;
  const auto count = [&requests](MenuWindow& m) { requests = m.host.requests.size(); };
  const auto kindIs = [](int kind) {
    return [kind](MenuWindow& m) { return m.form->GraphKind() == kind; };
  };
  const auto dialog = [](const char* name) {
    return [name](MenuWindow& m) { return m.ran(name); };
  };
  const auto simple = [](MenuWindow& m) { m.form->ScatterPlotSpeedButtonClick(); };
  const std::vector<ItemCase> cases{
      {"File1", "SaveGraphAs1", "saves the graph in the type chosen",
       [&](MenuWindow& m) {
         m.host.answers = {file("walk.bmp").string()};
         m.host.chosenTypes = {3};
       },
       [&](MenuWindow&) { return fwtest::readFile(file("walk.bmp")).rfind("BM", 0) == 0; }},
      {"File1", "SaveGraph1", "saves again to the same file",
       [&](MenuWindow&) { std::filesystem::remove(file("walk.bmp")); },
       [&](MenuWindow&) { return std::filesystem::exists(file("walk.bmp")); }},
      {"File1", "Resolution1", "asks for the resolution", nullptr, dialog("TResolutionForm")},
      {"Rows1", "RowsTextFile1", "asks for the rows' text file", count, asked(requests)},
      {"Rows1", "RowsSpreadsheet1", "asks for the rows' worksheet", count, asked(requests)},
      {"Cols1", "ColsTextFile1", "asks for the columns' text file", count, asked(requests)},
      {"Cols1", "ColsSpreadsheet1", "asks for the columns' worksheet", count, asked(requests)},
      {"File1", "AddToSecond1", "asks for the new columns' names", nullptr,
       dialog("TSpreadParamsForm")},
      {"File1", "SaveEnvelopeCurves1", "asks for the envelope options", nullptr,
       dialog("TEnvelopeForm")},
      {"File1", "Print1", "prints the graph",
       [&](MenuWindow& m) { m.host.pdf = file("graph.pdf"); },
       [&](MenuWindow& m) {
         m.host.pdf.clear();
         return std::filesystem::file_size(file("graph.pdf")) > 0;
       }},
      {"File1", "PrintSetup1", "opens the printer setup", nullptr,
       [](MenuWindow& m) { return m.host.printSetups == 1; }},
      {"File1", "PageSetup1", "opens the page setup", nullptr, dialog("TPageSetupForm")},
      {"File1", "OpenPreferences1", "asks for a preferences file", count, asked(requests)},
      {"File1", "SavePreferencesAs1", "asks where to save the preferences", count, asked(requests)},
      {"Edit1", "Copy1", "copies the graph",
       [](MenuWindow&) { QGuiApplication::clipboard()->clear(); },
       [](MenuWindow&) { return !QGuiApplication::clipboard()->image().isNull(); }},
      {"Edit1", "CopyAsBitmap1", "copies the graph as a bitmap",
       [](MenuWindow&) { QGuiApplication::clipboard()->clear(); },
       [](MenuWindow&) { return !QGuiApplication::clipboard()->image().isNull(); }},
      {"Graph1", "OverlayFromMainMatrix1", "overlays a main matrix variable", nullptr, kindIs(1)},
      {"Graph1", "NextOverlay1", "shows the next variable", nullptr,
       [](MenuWindow& m) { return m.form->CurrentOverlay().OverlayIndex == 1; }},
      {"Graph1", "PreviousOverlay1", "shows the previous variable", nullptr,
       [](MenuWindow& m) { return m.form->CurrentOverlay().OverlayIndex == 0; }},
      {"Graph1", "OverlayFromSecondMatrix1", "overlays a second matrix variable", nullptr,
       kindIs(2)},
      {"Graph1", "JointPlotBiplot1", "draws the joint plot", nullptr, kindIs(3)},
      {"Graph1", "CutoffMenuItem", "asks for the cutoff", nullptr, dialog("TVariableCutoffForm")},
      {"Graph1", "SuccessionalVectors1", "asks for the vectors' groups", nullptr,
       dialog("TVectorsForm")},
      {"Graph1", "Grid1", "asks for the grid's groups", nullptr, dialog("TGridForm")},
      {"Graph1", "SimpleScatterplot1", "draws the simple scatterplot", nullptr, kindIs(0)},
      {"Graph1", "SpeciesAsLines1", "shows the columns as lines", nullptr,
       [](MenuWindow& m) { return m.form->FileState().SpeciesDisplay == SpeciesAs::Lines; }},
      {"Graph1", "SpeciesAsBoth1", "shows the columns as points and lines", nullptr,
       [](MenuWindow& m) { return m.form->FileState().SpeciesDisplay == SpeciesAs::Both; }},
      {"Graph1", "SpeciesAsPoints1", "shows the columns as points", nullptr,
       [](MenuWindow& m) { return m.form->FileState().SpeciesDisplay == SpeciesAs::Points; }},
      {"Axes1", "N1vs31", "shows axes 1 and 3", nullptr,
       [](MenuWindow& m) { return m.form->Ordination().AxisPair == 2; }},
      {"Axes1", "N2vs31", "shows axes 2 and 3", nullptr,
       [](MenuWindow& m) { return m.form->Ordination().AxisPair == 3; }},
      {"Axes1", "N1vsRank1", "shows axis 1 against rank", nullptr,
       [](MenuWindow& m) { return m.form->Ordination().RankMode; }},
      {"Axes1", "N2vsRank1", "shows axis 2 against rank", nullptr,
       [](MenuWindow& m) { return m.form->Ordination().AxisPair == 2; }},
      {"Axes1", "N3vsRank1", "shows axis 3 against rank", nullptr,
       [](MenuWindow& m) { return m.form->Ordination().AxisPair == 3; }},
      {"Axes1", "N1vs21", "shows axes 1 and 2", nullptr,
       [](MenuWindow& m) {
         return !m.form->Ordination().RankMode && m.form->Ordination().AxisPair == 1;
       }},
      {"Scaling1", "ProportionOfMax1", "scales to the proportion of the maximum", nullptr,
       [](MenuWindow& m) {
         return m.form->Ordination().AxisScaling == AxisScalingMode::ProportionOfMax;
       }},
      {"Scaling1", "MinToMax1", "scales minimum to maximum", nullptr,
       [](MenuWindow& m) { return m.form->Ordination().AxisScaling == AxisScalingMode::MinToMax; }},
      {"Scaling1", "RawScores1", "shows raw scores", nullptr,
       [](MenuWindow& m) { return m.form->Ordination().AxisScaling == AxisScalingMode::Raw; }},
      {"Scaling1", "ReflectVertically1", "reflects the vertical axis", nullptr,
       [](MenuWindow& m) { return m.form->Ordination().Reflect[2]; }},
      {"Scaling1", "ReflectHorizontally1", "reflects the horizontal axis", nullptr,
       [](MenuWindow& m) { return m.form->Ordination().Reflect[1]; }},
      {"Rotate1", "ByAngle1", "asks for the angle", nullptr, dialog("TRotateAForm")},
      {"Rotate1", "ByAngleContinuous1", "asks for the step", nullptr, dialog("TRepeatRotateForm")},
      {"Rotate1", "ByVariableMainMatrix1", "asks for a main matrix variable", nullptr,
       dialog("TRotateByVarForm")},
      {"Rotate1", "ByVariableSecondMatrix1", "asks for a second matrix variable", nullptr,
       dialog("TRotateByVarForm")},
      {"Groups1", "SelectGroupingVariable1", "asks for the grouping variable", nullptr,
       dialog("TColorGroupForm")},
      {"Options1", "Preferences1", "opens the preferences", nullptr, dialog("TGraphOptionsForm")},
      {"Help1", "Contents1", "opens the help contents", nullptr,
       [](MenuWindow& m) { return m.host.helpAsked.back() == kContentsHelpContext; }},
      {"Help1", "HowToUseHelp1", "opens how to use help", nullptr,
       [](MenuWindow& m) { return m.host.helpAsked.back() == kHowToUseHelpContext; }},
      {"Statistics1", "PercentOfVarianceInDistanceMatrix1", "asks for the distance measure",
       nullptr, dialog("TPercentOfVarianceNewForm")},
      {"Statistics1", "CorrelationsWithSecondMatrix1", "reports correlations with the second",
       nullptr, [](MenuWindow& m) { return m.form->StatisticsMemo()->isVisible(); }},
      {"Statistics1", "CorrelationsWithMainMatrix1", "reports correlations with the main", simple,
       [](MenuWindow& m) { return m.form->StatisticsMemo()->isVisible(); }},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.item);
    w.open(c.menu);
    if (std::string_view(c.menu) == "Rows1" || std::string_view(c.menu) == "Cols1") w.open("File1");
    QAction* a = w.item(c.item);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isEnabled()) << c.item << " is disabled";
    if (c.prepare) c.prepare(w);
    a->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(c.done(w)) << c.item << " " << c.effect;
  }
  EXPECT_TRUE(w.host.errors.empty()) << w.host.errors.front();
  // Close, last.
  w.open("File1");
  w.item("Exit1")->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(w.form->isVisible());
}

// A matrix whose rows are not the graph's points is known before anything is asked: each
// item that reads the matrix's rows against the points refuses before its dialog and before
// the report's description and save questions, every dialog being one that would be accepted.
TEST(GraphMenuWalk, AMatrixOfOtherRowsIsRefusedBeforeAnyQuestion) {
  struct RowsCase {
    const char* menu;
    const char* item;
    const char* message;
  };
  const RowsCase cases[] = {
      {"Statistics1", "CorrelationsWithSecondMatrix1",
       "The second matrix has 7 rows; the graph has 4 points."},
      {"Statistics1", "CorrelationsWithMainMatrix1",
       "The main matrix has 5 rows; the graph has 4 points."},
      {"Statistics1", "PercentOfVarianceInDistanceMatrix1",
       "The main matrix has 5 rows; the graph has 4 points."},
      {"Rotate1", "ByVariableMainMatrix1", "The main matrix has 5 rows; the graph has 4 points."},
      {"Rotate1", "ByVariableSecondMatrix1",
       "The second matrix has 7 rows; the graph has 4 points."},
  };
  MenuWindow w;
  w.host.dialogScript = [&w](QDialog& d) {
    w.dialogs.push_back(d.objectName().toStdString());
    return int(QDialog::Accepted);
  };
  w.host.mainRows = 5;
  w.host.secondRows = 7;
  w.show();
  w.form->ScatterPlotSpeedButtonClick();
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.item);
    w.dialogs.clear();
    w.host.errors.clear();
    w.host.resultsBegun = 0;
    w.open(c.menu);
    QAction* a = w.item(c.item);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w.host.errors, std::vector<std::string>{c.message});
    EXPECT_TRUE(w.dialogs.empty()) << w.dialogs.front();
    EXPECT_EQ(w.host.resultsBegun, 0);
  }
}

TEST(GraphMenuWalk, TheFileAndGraphMenusNameTheEntities) {
  MenuWindow w;
  w.show();
  w.form->ScatterPlotSpeedButtonClick();
  w.open("File1");
  EXPECT_EQ(w.child<QMenu>("Rows1")->title(), "&Rows: Plots");
  EXPECT_EQ(w.child<QMenu>("Cols1")->title(), "&Cols: Taxa");
  EXPECT_EQ(w.item("AddToSecond1")->text(), "&Add To Second: env.wk1");
  w.open("Graph1");
  EXPECT_EQ(w.item("SpeciesAsPoints1")->text(), "Taxa As Poin&ts");
  EXPECT_EQ(w.item("SpeciesAsLines1")->text(), "Taxa As &Lines");
  EXPECT_EQ(w.item("SpeciesAsBoth1")->text(), "Taxa As &Both");
  // Without a column file the column items have nothing to show.
  MenuWindow rowsOnly;
  rowsOnly.host.colFile.reset();
  rowsOnly.show();
  rowsOnly.open("Graph1");
  EXPECT_FALSE(rowsOnly.item("SpeciesAsLines1")->isEnabled());
  rowsOnly.open("File1");
  EXPECT_FALSE(rowsOnly.child<QMenu>("Cols1")->isEnabled());
}

// The File menu in its order: the graph, the scores, the preferences, printing, Close.
TEST(GraphMenuWalk, TheFileMenuKeepsItsOrder) {
  MenuWindow w;
  QStringList names;
  for (QAction* a : w.child<QMenu>("File1")->actions())
    if (!a->isSeparator()) names << a->objectName();
  EXPECT_EQ(names, (QStringList{"SaveGraph1", "SaveGraphAs1", "Resolution1", "SaveScoresAs1",
                                "SaveEnvelopeCurves1", "OpenPreferences1", "SavePreferencesAs1",
                                "Print1", "PrintSetup1", "PageSetup1", "Exit1"}));
}

// Column points off: the question; No changes nothing, Yes turns them on and shows lines.
TEST(GraphMenuWalk, ShowingColumnsWithTheirPointsOffAsksFirst) {
  MenuWindow w;
  w.host.section.GraphOptions.PlotPointsCol = false;
  w.show();
  w.form->ScatterPlotSpeedButtonClick();
  w.open("Graph1");
  w.host.yesNo = {false};
  w.item("SpeciesAsLines1")->trigger();
  ASSERT_EQ(w.host.questions.size(), 1u);
  EXPECT_EQ(w.host.questions[0],
            "Nothing to plot. Plotting Taxa requires column points options to be enabled.\r"
            "Do you wish that setting made for you now and continue?");
  EXPECT_FALSE(w.host.section.GraphOptions.PlotPointsCol);
  EXPECT_EQ(w.form->FileState().SpeciesDisplay, SpeciesAs::Points);
  EXPECT_TRUE(w.item("SpeciesAsPoints1")->isChecked());
  EXPECT_FALSE(w.item("SpeciesAsLines1")->isChecked());
  w.host.yesNo = {true};
  w.item("SpeciesAsLines1")->trigger();
  EXPECT_TRUE(w.host.section.GraphOptions.PlotPointsCol);
  EXPECT_EQ(w.form->FileState().SpeciesDisplay, SpeciesAs::Lines);
  EXPECT_TRUE(w.item("SpeciesAsLines1")->isChecked());
  // With the points on, no question.
  w.item("SpeciesAsBoth1")->trigger();
  EXPECT_EQ(w.host.questions.size(), 2u);
}

// The report in place of the graph: Select All selects it all, Copy copies the
// selection as text, Print prints the selection or the whole text as plain lines.
TEST(GraphMenuWalk, StatisticsTextIsSelectedCopiedAndPrinted) {
  MenuWindow w;
  w.show();
  w.form->CorrelationsButtonClick(1);
  QPlainTextEdit* memo = w.form->StatisticsMemo();
  ASSERT_TRUE(memo->isVisible());
  w.open("Edit1");
  EXPECT_TRUE(w.item("SelectAll1")->isEnabled());
  EXPECT_FALSE(w.item("Copy1")->isEnabled());  // nothing selected yet
  EXPECT_FALSE(w.item("CopyAsBitmap1")->isEnabled());
  EXPECT_EQ(w.item("Copy1")->text(), "&Copy");
  w.item("SelectAll1")->trigger();
  EXPECT_EQ(memo->textCursor().selectedText().size(), memo->toPlainText().size());
  w.open("Edit1");
  ASSERT_TRUE(w.item("Copy1")->isEnabled());
  w.item("Copy1")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), memo->toPlainText());

  // Print: the selection is offered while there is one.
  w.open("File1");
  ASSERT_TRUE(w.item("Print1")->isEnabled());
  w.host.pdf = w.dir / "report.pdf";
  w.item("Print1")->trigger();
  ASSERT_FALSE(w.host.printDialogs.empty());
  EXPECT_TRUE(w.host.printDialogs.back().first);
  EXPECT_EQ(w.host.printDialogs.back().second, 4510);
  EXPECT_GT(std::filesystem::file_size(w.dir / "report.pdf"), 0u);
  QTextCursor none = memo->textCursor();
  none.clearSelection();
  memo->setTextCursor(none);
  w.item("Print1")->trigger();
  EXPECT_FALSE(w.host.printDialogs.back().first);
  // The focus elsewhere and the Edit menu not opened: Ctrl+A and Ctrl+C still reach the
  // report through the menu's items.
  w.form->ScatterPlotSpeedButtonClick();
  w.form->CorrelationsButtonClick(0);
  ASSERT_TRUE(memo->isVisible());
  w.form->setFocus();
  ASSERT_TRUE(w.item("SelectAll1")->isEnabled());
  EXPECT_FALSE(w.item("Copy1")->isEnabled());
  w.item("SelectAll1")->trigger();
  EXPECT_EQ(memo->textCursor().selectedText().size(), memo->toPlainText().size());
  ASSERT_TRUE(w.item("Copy1")->isEnabled());
  QGuiApplication::clipboard()->clear();
  w.item("Copy1")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), memo->toPlainText());
  // Back to a graph: Select All has nothing to select.
  w.form->ScatterPlotSpeedButtonClick();
  w.open("Edit1");
  EXPECT_FALSE(w.item("SelectAll1")->isEnabled());
}

// Without a printer, Print, Print Setup and Page Setup stay disabled and do nothing.
TEST(GraphMenuWalk, NoPrinterNoPrintSetup) {
  MenuWindow w;
  w.host.printer = false;
  w.show();
  w.form->ScatterPlotSpeedButtonClick();
  EXPECT_FALSE(w.item("PageSetup1")->isEnabled());
  w.open("File1");
  EXPECT_FALSE(w.item("PrintSetup1")->isEnabled());
  EXPECT_FALSE(w.item("Print1")->isEnabled());
  EXPECT_FALSE(w.item("PageSetup1")->isEnabled());
  w.form->PrintSetupClick();
  EXPECT_EQ(w.host.printSetups, 0);
}

}  // namespace
}  // namespace fw::graph

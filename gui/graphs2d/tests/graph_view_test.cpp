// Joint plots and biplots, rotation onto a variable, the statistics reports in
// RESULT.TXT and the export of scores, in the 2-D graph window on the offscreen platform.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/recording_canvas.h"
#include "fenwix/graph/vector_draw.h"
#include "fenwix/graph/view_dialogs.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/wk1/codec.h"
#include "graph_window_fixture.h"

namespace fw::graph {
namespace {

// Axes 1 and 2 of equal variance and uncorrelated, so that a variable's correlations
// with them turn like a vector when the axes are rotated.
const std::string kCross = header("Cross", 4) + pointLine("S1", {1.0, 0.0, 0.5}) +
                           pointLine("S2", {-1.0, 0.0, 0.5}) + pointLine("S3", {0.0, 1.0, -1.0}) +
                           pointLine("S4", {0.0, -1.0, 0.0});

// A window on kCross with raw scores and a second matrix of four rows.
struct CrossWindow : Window {
  explicit CrossWindow(const std::optional<std::string>& cols = std::nullopt)
      : Window(kCross, cols) {
    host.section.AxisScaling = 0;
    host.second = true;
    host.secondRows = 4;
    host.folder = (dir / "").string();
  }
};

// Lines drawn in the joint-plot pen (colour "Color Joint Plots", weight "Weight Joint Plots").
std::vector<Point> jointPlotTips(TGraphMainForm& f, const model::TGraphOptions& o) {
  QtTextMeasurer measurer;
  RecordingCanvas canvas(measurer);
  f.PaintPlot(canvas, false);
  const Color c = PaletteColor(o.ColorJointPlots, false, f.Kit().Styles.GraphColor);
  std::vector<Point> tips;
  for (const RecordedOp& op : canvas.ops())
    if (op.op == CanvasOp::LineTo && op.pen.color == c && op.pen.width == o.WeightJointPlots)
      tips.push_back(op.points.back());
  return tips;
}

std::vector<std::string> fileLines(const std::filesystem::path& p) {
  const std::string all = fwtest::readFile(p);
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t end = all.find("\r\n", at);
    out.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return out;
}

TEST(GraphJointPlot, BiplotArrowsEndAtTheScoresOfTheColumnFile) {
  const std::string cols = header("CCA species", 2) + pointLine("sp1", {0.25, 0.0, 1.0}) +
                           pointLine("sp2", {-0.75, 1.0, -1.0}) +
                           pointLine("ph", {0.5, -0.25, 0.0}) +
                           pointLine("moist", {-0.4, 0.8, 0.1});
  CrossWindow w(cols);
  w.matrices.set(MatrixWhich::Second, {"grp", "ph", "moist", "sand"}, "CQQQ",
                 {{1, 5, 2, 1}, {2, 6, 3, 0}, {1, 4, 9, 3}, {2, 5, 1, 2}});
  w.show();
  ASSERT_TRUE(w.form->Ordination().BiplotLines);
  w.host.section.VariableCutoff = "0";  // every variable's line drawn
  w.form->JointPlotSpeedButtonClick();
  ASSERT_TRUE(w.form->Ordination().JointPlotList);
  const auto& items = *w.form->Ordination().JointPlotList;
  ASSERT_EQ(items.size(), 2u);  // the biplot lines cover only the first two "Q" columns
  EXPECT_EQ(items[0].Column, 1);
  EXPECT_EQ(items[1].Column, 2);
  EXPECT_TRUE(items[0].Shown && items[1].Shown);
  const std::vector<Point> tips = jointPlotTips(*w.form, w.host.section.GraphOptions);
  ASSERT_EQ(tips.size(), 2u);
  EXPECT_EQ(tips[0], PlotPixel(w.form->Layout(), 0.5f, -0.25f));
  EXPECT_EQ(tips[1], PlotPixel(w.form->Layout(), -0.4f, 0.8f));
}

TEST(GraphJointPlot, BiplotNamesOutOfColumnOrderAreRefused) {
  const std::string cols = header("CCA species", 1) + pointLine("sp1", {0.25, 0.0, 1.0}) +
                           pointLine("moist", {-0.4, 0.8, 0.1}) +
                           pointLine("ph", {0.5, -0.25, 0.0});
  CrossWindow w(cols);
  w.matrices.set(MatrixWhich::Second, {"ph", "moist"}, "QQ", {{5, 2}, {6, 3}, {4, 9}, {5, 1}});
  w.show();
  w.form->JointPlotSpeedButtonClick();
  EXPECT_FALSE(w.form->Ordination().JointPlotList);
  ASSERT_EQ(w.host.errors.size(), 1u);
  EXPECT_EQ(w.host.errors[0], "Column names in  do not match names at end of CCA GRAPHCOL.GPH");
  EXPECT_FALSE(w.child<QToolButton>("JointPlotSpeedButton")->isChecked());
}

// x = (1, -1, 0, 0), y = (0, 0, 1, -1): "a" = x has r 1 with axis 1; "b" = (1, 0, 0, 0)
// has r = 0.25 / (sqrt(0.1875) sqrt(0.5)) = 0.8165 with axis 1 and 0 with axis 2, so
// r2 = 0.6667; "n" = (0, 0, 1, 1) has r 0 with both.
TEST(GraphJointPlot, TheCutoffShowsTheVectorsWhoseCombinedR2ReachesIt) {
  CrossWindow w;
  w.matrices.set(MatrixWhich::Second, {"a", "b", "n", "site"}, "QMQC",
                 {{1, 1, 0, 1}, {-1, 0, 0, 2}, {0, 0, 1, 1}, {0, 0, 1, 2}});
  w.show();
  w.form->JointPlotSpeedButtonClick();
  ASSERT_TRUE(w.form->Ordination().JointPlotList);
  ASSERT_EQ(w.form->Ordination().JointPlotList->size(),
            3u);  // "M" is a joint-plot variable, "C" is not
  const auto shown = [&] {
    std::string s;
    for (const JointPlotItem& i : *w.form->Ordination().JointPlotList) s += i.Shown ? '1' : '0';
    return s;
  };
  EXPECT_EQ(shown(), "110");
  EXPECT_NEAR((*w.form->Ordination().JointPlotList)[1].SignedR2X, 2.0 / 3.0, 1e-5);
  // Through the dialog: out of range refused with the range message, then .7 and .0.
  std::vector<std::string> typed{"1.5", ".7"};
  w.host.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TVariableCutoffForm&>(d);
    for (const std::string& t : typed) {
      f.VariableCutoffEdit->setText(QString::fromStdString(t));
      f.accept();
    }
    return f.result();
  };
  w.form->VariableCutoffButtonClick();
  ASSERT_EQ(w.host.errors.size(), 1u);
  EXPECT_EQ(w.host.errors[0].rfind("Value not in the range", 0), 0u);
  EXPECT_EQ(w.host.section.VariableCutoff, ".700");
  EXPECT_EQ(shown(), "100");
  typed = {"0"};
  w.form->VariableCutoffButtonClick();
  EXPECT_EQ(w.host.section.VariableCutoff, ".000");
  EXPECT_EQ(shown(), "111");
  EXPECT_EQ(jointPlotTips(*w.form, w.host.section.GraphOptions).size(), 3u);
}

// Vectors of r = 1 reach the frame; their long labels stay whole inside the plot's box.
TEST(GraphJointPlot, LabelsAtTheFrameStayInsideThePlot) {
  CrossWindow w;
  w.matrices.set(MatrixWhich::Second, {"longname", "negative"}, "QQ",
                 {{1, -1}, {-1, 1}, {0, 0}, {0, 0}});
  w.host.section.GraphOptions.JointPlotLabels = true;
  w.show();
  w.form->JointPlotSpeedButtonClick();
  ASSERT_TRUE(w.form->Ordination().JointPlotList);
  QtTextMeasurer measurer;
  RecordingCanvas canvas(measurer);
  w.form->PaintPlot(canvas, false);
  const Rect& b = w.form->Layout().Bounds;
  int labels = 0;
  for (const RecordedOp& op : canvas.ops()) {
    if (op.op != CanvasOp::TextOut || (op.text != "longname" && op.text != "negative")) continue;
    ++labels;
    const Size s = measurer.textExtent(op.font, 96, op.text);
    const Point at = op.points.front();
    EXPECT_GE(at.x, 0) << op.text;
    EXPECT_GE(at.y, 0) << op.text;
    EXPECT_LE(at.x + s.cx, b.width()) << op.text;
    EXPECT_LE(at.y + s.cy, b.height()) << op.text;
  }
  EXPECT_EQ(labels, 2);
}

TEST(GraphJointPlot, ASecondMatrixOfOnlyCategoriesHasNoJointPlot) {
  CrossWindow w;
  w.matrices.set(MatrixWhich::Second, {"site"}, "C", {{1}, {2}, {1}, {2}});
  w.show();
  w.form->JointPlotSpeedButtonClick();
  EXPECT_FALSE(w.form->Ordination().JointPlotList);
  ASSERT_EQ(w.host.errors.size(), 1u);
  EXPECT_EQ(w.host.errors[0], "Second matrix has no \"Q\" quantitative variables");
}

// "d" = x + y correlates equally with both axes (45 degrees); "w" = -x lies at 180.
TEST(GraphRotation, RotatingByAVariablePutsItsCorrelationVectorOnThePositiveXAxis) {
  struct Case {
    int column;
    int degrees;
  };
  for (const Case c : {Case{0, 45}, Case{1, 180}}) {
    CrossWindow w;
    w.matrices.set(MatrixWhich::Second, {"d", "w"}, "QQ", {{1, -1}, {-1, 1}, {1, 0}, {-1, 0}});
    w.show();
    w.form->ScatterPlotSpeedButtonClick();
    w.host.dialogScript = [&](QDialog& d) {
      auto& f = dynamic_cast<TRotateByVarForm&>(d);
      EXPECT_EQ(f.windowTitle().toStdString(), "Rotate By Variable Second Matrix");
      f.VarListBox->setCurrentRow(c.column);
      f.accept();
      return f.result();
    };
    w.form->RotateByVariableClick(1);
    EXPECT_EQ(w.form->Ordination().TotalRotation[1], c.degrees);
    const auto& data = w.kit.MatrixData;
    const CorrelationResult rh =
        PearsonWithColumn(w.form->Ordination().RowPoints, data, c.column, 1);
    const CorrelationResult rv =
        PearsonWithColumn(w.form->Ordination().RowPoints, data, c.column, 2);
    EXPECT_GT(rh.R, 0.99f) << c.column;
    EXPECT_NEAR(rv.R, 0.0f, 1e-5) << c.column;
  }
}

TEST(GraphRotation, NothingSelectedAsksAndTwoHundredDegreesTwiceWrapTo40) {
  CrossWindow w;
  w.show();
  w.form->ScatterPlotSpeedButtonClick();
  w.host.yesNo = {false};  // Cancel at "Nothing selected."
  w.host.dialogScript = [](QDialog& d) {
    auto& f = dynamic_cast<TRotateByVarForm&>(d);
    f.accept();
    return f.result();
  };
  w.matrices.set(MatrixWhich::Main, {"p"}, "Q", {{1}, {2}, {3}, {4}});
  w.form->RotateByVariableClick(0);
  ASSERT_EQ(w.host.questions.size(), 1u);
  EXPECT_EQ(w.host.questions[0], kNothingSelectedMsg);
  EXPECT_EQ(w.form->Ordination().TotalRotation[1], 0);
  int opened = 0;
  w.host.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TRotateAForm&>(d);
    if (opened++ == 1) {
      EXPECT_EQ(f.RotationSpinEdit->value(), 200);  // the last angle, not the total
    }
    f.RotationSpinEdit->setValue(200);
    return int(QDialog::Accepted);
  };
  w.form->RotateByAngleClick();
  w.form->RotateByAngleClick();
  EXPECT_EQ(w.form->Ordination().TotalRotation[1], 40);
  EXPECT_EQ(w.child<QToolButton>("RotateSpeedButton")->toolTip().toStdString(),
            "Rotated 40 degrees");
}

// Correlations of "a" = axis 1: r, r-sq and tau all 1 with axis 1, each "#.000" in 7.
TEST(GraphStatistics, CorrelationsReachResultTxtAndTheResultWindow) {
  CrossWindow w;
  w.matrices.set(MatrixWhich::Second, {"a", "site"}, "QC", {{1, 1}, {-1, 2}, {0, 1}, {0, 2}});
  w.show();
  w.form->CorrelationsButtonClick(1);
  const std::vector<std::string> lines = fileLines(w.dir / "RESULT.TXT");
  EXPECT_EQ(w.host.resultsOpened, 1);
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[1], "************************** Output from Graph **************************");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "Dune transects");
  const auto find = [&](const std::string& prefix) {
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(find("Pearson and Kendall Correlations with Ordination Axes   N= 4"));
  EXPECT_TRUE(find("a          1.000  1.000  1.000"));
  EXPECT_TRUE(w.form->StatisticsMemo()->isVisible());
  // A second report in the same activation has no header.
  w.form->CorrelationsButtonClick(1);
  EXPECT_EQ(fileLines(w.dir / "RESULT.TXT")[1], "Dune transects");
  // The progress line is gone once the report stands; its Abort button asks to stop.
  auto* panel = w.child<QWidget>("StatisticsPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->isVisible());
  auto* abort = w.child<QPushButton>("AbortButton");
  ASSERT_NE(abort, nullptr);
  w.kit.AbortFlag = 0;
  abort->click();
  EXPECT_EQ(w.kit.AbortFlag, 1);
  w.kit.AbortFlag = 0;
}

// The header of graph output heads the report window and RESULT.TXT once per showing of the
// window while the result it heads is kept: after the window is shown again, or after the
// unsaved result was discarded or the question about it cancelled, the next report has it
// again; after the result was saved or appended (kept), or only the description cancelled,
// it has none.
TEST(GraphStatistics, TheHeaderComesBackWithEachShowingAndEachResultNotKept) {
  struct Case {
    const char* name;
    std::function<void(CrossWindow&)> between;
    bool header;
  };
  const Case cases[] = {
      {"the result kept", [](CrossWindow& w) { w.host.resultStarts = {ResultStart::Kept}; }, false},
      {"the result discarded",
       [](CrossWindow& w) { w.host.resultStarts = {ResultStart::Discarded}; }, true},
      {"the save question cancelled, then the result kept",
       [](CrossWindow& w) {
         w.host.resultStarts = {ResultStart::SaveCancelled, ResultStart::Kept};
         w.form->CorrelationsButtonClick(1);
       },
       true},
      {"the description cancelled, then the result kept",
       [](CrossWindow& w) {
         w.host.resultStarts = {ResultStart::Cancelled, ResultStart::Kept};
         w.form->CorrelationsButtonClick(1);
       },
       false},
      {"the window closed and shown again",
       [](CrossWindow& w) {
         w.form->close();
         w.show();
       },
       true},
  };
  const std::string stars =
      "************************** Output from Graph **************************";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrossWindow w;
    w.matrices.set(MatrixWhich::Second, {"a", "site"}, "QC", {{1, 1}, {-1, 2}, {0, 1}, {0, 2}});
    w.show();
    w.form->CorrelationsButtonClick(1);
    ASSERT_EQ(fileLines(w.dir / "RESULT.TXT")[1], stars);
    c.between(w);
    w.form->CorrelationsButtonClick(1);
    const std::vector<std::string> lines = fileLines(w.dir / "RESULT.TXT");
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[1] == stars, c.header) << lines[1];
    EXPECT_EQ(lines[2] == "Fenwix 5.0", c.header) << lines[2];
    EXPECT_EQ(w.form->StatisticsMemo()->toPlainText().contains(QString::fromStdString(stars)),
              c.header);
    EXPECT_EQ(w.host.resultsOpened, 2);
  }
}

// A variable's name is the worksheets' bytes (Windows-1252): the text area shows its letters
// through the one conversion, never by a guess from the bytes, and RESULT.TXT holds the
// name line as the worksheet's bytes. "\xC3\xA9paiss" reads as UTF-8 too ("épaiss"), and
// "\xC5\x81\xC3\xB3d\xC5\xBA" as "Łódź", whose letters Windows-1252 lacks: each stays
// the worksheet's "Ã©paiss" and "Å\x81Ã³dÅº". The run description is held in the worksheets'
// set too (as the options file holds it and the engines write it): shown through the same
// conversion, its bytes going into the file as they are.
TEST(GraphStatistics, NamesReachTheTextAreaAsTheWorksheetsLettersAndResultTxtAsItsBytes) {
  struct Case {
    const char* bytes;  // the worksheet's name
    const char16_t* shown;
  };
  for (const Case& c : {Case{"\x8A"
                             "umava",
                             u"Šumava"},
                        Case{"\xC3\xA9paiss", u"\u00C3\u00A9paiss"},
                        Case{"\xC5\x81\xC3\xB3"
                             "d\xC5\xBA",
                             u"\u00C5\u0081\u00C3\u00B3d\u00C5\u00BA"}}) {
    SCOPED_TRACE(c.bytes);
    CrossWindow w;
    w.host.description = "Dune \xE9tude \xC3\xA9";
    w.matrices.set(MatrixWhich::Second, {c.bytes, "site"}, "QC", {{1, 1}, {-1, 2}, {0, 1}, {0, 2}});
    w.show();
    w.form->CorrelationsButtonClick(1);
    const QString memo = w.form->StatisticsMemo()->toPlainText();
    EXPECT_TRUE(memo.contains(QLatin1Char('\n') + QString::fromUtf16(c.shown) + QLatin1Char(' ')))
        << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("\nDune \u00E9tude \u00C3\u00A9\n")))
        << memo.toStdString();
    const std::string name = (std::string(c.bytes) + "        ").substr(0, 8);
    int named = 0;
    for (const std::string& l : fileLines(w.dir / "RESULT.TXT")) {
      if (l.find("1.000") != std::string::npos) {
        EXPECT_EQ(l.substr(0, 8), name);
        EXPECT_EQ(l.substr(8, 22), "   1.000  1.000  1.000");
        ++named;
      }
    }
    EXPECT_EQ(named, 1);
    EXPECT_EQ(fileLines(w.dir / "RESULT.TXT")[5], "Dune \xE9tude \xC3\xA9");
  }
}

// The main matrix holds the points' own coordinates: Euclidean distances in it equal
// the ordination distances in three dimensions, so R2 is 1 with three axes.
TEST(GraphStatistics, PercentOfVarianceOfTheCoordinatesThemselvesIsOneWithAllAxes) {
  CrossWindow w;
  w.matrices.set(MatrixWhich::Main, {"x", "y", "z"}, "QQQ",
                 {{1, 0, 0.5}, {-1, 0, 0.5}, {0, 1, -1}, {0, -1, 0}});
  w.show();
  w.host.dialogScript = [](QDialog& d) {
    auto& f = dynamic_cast<TPercentOfVarianceNewForm&>(d);
    f.DistanceRadioGroup[3]->setChecked(true);
    return int(QDialog::Accepted);
  };
  w.form->PercentVarianceSpeedButtonClick();
  EXPECT_EQ(w.host.section.VarianceDistance, 3);
  const std::vector<std::string> lines = fileLines(w.dir / "RESULT.TXT");
  bool axis3 = false;
  for (const std::string& l : lines)
    if (l.rfind(" 3    ", 0) == 0) {
      axis3 = true;
      EXPECT_EQ(l.substr(l.size() - 7), "  1.000");
    }
  EXPECT_TRUE(axis3);
  EXPECT_EQ(lines.back(), "Distance measure for ORIGINAL distance: Euclidean (Pythagorean)");
}

// What the progress line shows each time the computation lets the window system run.
struct PanelWatch final : GraphHost {
  TGraphMainForm* form = nullptr;
  int abortAt = -1;  // the call on which Abort is clicked; -1: never
  std::vector<std::pair<std::string, int>> seen;
  bool gaugeShown = true, panelShown = true;
  void ProcessMessages() override {
    auto* panel = form->findChild<QWidget*>("StatisticsPanel");
    auto* gauge = form->findChild<QProgressBar*>("StatisticsGauge");
    seen.emplace_back(form->findChild<QLabel*>("StatisticsCaption")->text().toStdString(),
                      gauge->value());
    gaugeShown = gaugeShown && gauge->isVisible();
    panelShown = panelShown && panel->isVisible();
    if (const char* a = std::getenv("FW_ARTIFACTS"); a && seen.size() == 2)
      form->grab().save(QString::fromStdString(std::string(a) + "/graph2d_variance_panel.png"));
    if (static_cast<int>(seen.size()) == abortAt)
      form->findChild<QPushButton*>("AbortButton")->click();
  }
  void WorkingMsg(bool) override {}
};

// Four rows: rows 1 to 3 start the pairs, at 0, 1000 / 2 and 2000 / 2 per mille. Abort
// leaves "User aborted" as the last line and the result file as it was.
TEST(GraphStatistics, PercentOfVarianceShowsItsRowsOnTheGaugeAndAborts) {
  CrossWindow w;
  w.matrices.set(MatrixWhich::Main, {"x", "y"}, "QQ", {{1, 0}, {-1, 0}, {0, 1}, {0, -1}});
  w.show();
  PanelWatch watch;
  watch.form = w.form.get();
  w.kit.SetHost(&watch);
  w.host.dialogScript = [](QDialog& d) {
    dynamic_cast<TPercentOfVarianceNewForm&>(d).DistanceRadioGroup[3]->setChecked(true);
    return int(QDialog::Accepted);
  };
  w.form->PercentVarianceSpeedButtonClick();
  EXPECT_EQ(watch.seen,
            (std::vector<std::pair<std::string, int>>{
                {"Processing row 1", 0}, {"Processing row 2", 500}, {"Processing row 3", 1000}}));
  EXPECT_TRUE(watch.gaugeShown);
  EXPECT_TRUE(watch.panelShown);
  EXPECT_FALSE(w.child<QWidget>("StatisticsPanel")->isVisible());
  const std::string before = fwtest::readFile(w.dir / "RESULT.TXT");
  ASSERT_FALSE(before.empty());

  watch.seen.clear();
  watch.abortAt = 2;
  w.form->PercentVarianceSpeedButtonClick();
  EXPECT_EQ(watch.seen.size(), 2u);
  EXPECT_TRUE(w.form->StatisticsMemo()->toPlainText().trimmed().endsWith("User aborted"));
  EXPECT_EQ(fwtest::readFile(w.dir / "RESULT.TXT"), before);
  EXPECT_FALSE(w.child<QWidget>("StatisticsPanel")->isVisible());
  w.kit.SetHost(nullptr);
}

TEST(GraphExport, ExportedRowScoresReadBackAsTheWorkingCoordinates) {
  Window w(kRows, kCols);
  w.show();
  w.form->ScatterPlotSpeedButtonClick();
  const std::string file = (w.dir / "rows.gph").string();
  w.host.answers = {file};
  w.form->SaveScoresAsTextFileClick(0);
  EXPECT_EQ(w.host.requests.back().Title, "Save Stands Scores As");
  OrdinationGraph back;
  GraphFilesState files;
  ASSERT_TRUE(ReadGraphFiles(back, files, file, std::nullopt,
                             [](const std::string& m) { FAIL() << m; }, {}));
  ASSERT_EQ(back.RowPoints.size(), w.form->Ordination().RowPoints.size());
  EXPECT_EQ(files.GraphTitle, w.form->FileState().GraphTitle);
  for (std::size_t i = 0; i < back.RowPoints.size(); ++i)
    for (int a = 1; a <= 3; ++a)
      EXPECT_NEAR(back.RowPoints[i].Score[a], w.form->Ordination().RowPoints[i].Coord[a], 5e-6)
          << i << " " << a;
}

// The row scores go into the second matrix as new columns, the rest of its sheet as it
// was; a second time asks first, and No leaves the file alone.
TEST(GraphExport, AddToSecondAppendsTheRowScoresAsColumns) {
  CrossWindow w;
  w.show();
  w.form->ScatterPlotSpeedButtonClick();
  const std::size_t n = w.form->Ordination().RowPoints.size();
  w.host.secondRows = static_cast<int>(n);
  std::vector<std::string> names;
  for (const GraphPoint& p : w.form->Ordination().RowPoints) names.push_back(p.Name.bytes());
  const std::string sheet = PointsSecondSheet(names);
  w.host.secondFile = (w.dir / "env.wk1").string();
  fwtest::writeFile(w.host.secondFile, sheet);
  w.host.dialogScript = [](QDialog& d) {
    auto& f = dynamic_cast<TSpreadParamsForm&>(d);
    EXPECT_EQ(f.windowTitle(), "env.wk1 Parameters");
    EXPECT_TRUE(f.SpeciesNameEdit == nullptr || !f.SpeciesNameEdit->isVisibleTo(&f));
    f.XAxisEdit->setText(QStringLiteral("NMS1"));
    return static_cast<int>(QDialog::Accepted);
  };
  w.form->AddToSecondClick();
  ASSERT_TRUE(w.host.errors.empty()) << w.host.errors.front();
  EXPECT_EQ(w.host.secondRewritten, 1);
  EXPECT_TRUE(std::filesystem::exists(w.dir / "TEMP2.WK1"));
  model::WkSheet back(w.host.secondFile);
  back.SetupIndex(true);
  ASSERT_FALSE(back.Unreadable);
  EXPECT_EQ(back.Params.NumCols, 2 + w.form->Ordination().AxisCount);
  EXPECT_EQ(back.Params.NumRows, static_cast<int>(n));
  std::string text;
  const auto cell = [&](int col, int row) {
    back.GetCell(col, row, text, true);
    return text;
  };
  EXPECT_EQ(cell(1, 0), "plots");
  EXPECT_EQ(cell(1, 1), "env");
  EXPECT_EQ(cell(2, 2), "C");
  EXPECT_EQ(cell(3, 2), "Q");
  EXPECT_EQ(cell(2, 3), "soil");
  EXPECT_EQ(cell(3, 3), "NMS1");
  EXPECT_EQ(cell(4, 3), "Axis 2");
  for (std::size_t p = 0; p < n; ++p) {
    const int row = static_cast<int>(p) + 4;
    const auto number = [&](int col) { return QString::fromStdString(cell(col, row)).toDouble(); };
    EXPECT_EQ(number(1), 5.5 + static_cast<double>(p));
    EXPECT_EQ(cell(2, row), std::to_string(p % 2 + 1));
    for (int a = 1; a <= w.form->Ordination().AxisCount; ++a)
      EXPECT_NEAR(number(2 + a), w.form->Ordination().RowPoints[p].Coord[a], 1e-12)
          << p << " " << a;
  }

  // Again: the question, and No keeps the file as it is.
  const std::string once = fwtest::readFile(w.host.secondFile);
  w.host.yesNo = {false};
  w.form->AddToSecondClick();
  ASSERT_EQ(w.host.questions.size(), 1u);
  EXPECT_EQ(w.host.questions[0],
            "Stands already added to second matrix env.wk1 .\rDo you want to append again?");
  EXPECT_EQ(fwtest::readFile(w.host.secondFile), once);
  EXPECT_EQ(w.host.secondRewritten, 1);
}

}  // namespace
}  // namespace fw::graph

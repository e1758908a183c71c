// The Ordination and Groups menus in the real program: each command's dialogs answered
// with OK over the sample matrices, its engine run from the program folder through the
// runner, and what the run left shown. Ordination > PCA is followed into the 2-D graph,
// whose points carry the scores PRINAX wrote.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <charconv>
#include <filesystem>
#include <sstream>

#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

struct ProgramWindow : fwgui::MainWindow {
  ProgramWindow()
      : MainWindow({.programDir = fwtest::programDir(), .engines = true, .size = {1000, 700}}) {
    EXPECT_TRUE(Start());
    auto& o = fwgui::TMainFormTestAccess::Settings(*form).MainOptions;
    o.SuppressOpeningMsg = o.SuppressOrdGraphMsg = o.SuppressDendGraphMsg = true;
    Open(ChildKind::Main, "gradients.wk1");
    fwgui::TMainFormTestAccess::Options(*form).Description = "Sample run";
  }
  void OpenEnvironment() {
    fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1",
                  work / "gradients_env.wk1");
    Open(ChildKind::Second, "gradients_env.wk1");
  }
  // Chooses the menu item with every dialog answered OK.
  void Choose(const char* item) {
    for (int i = 0; i < 10; ++i)
      f.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
    ASSERT_TRUE(ChooseMenuItem(item));
    f.dialogs.script.clear();
  }
  QString Pane(ChildKind kind) const {
    TTextForm* t = form->TextFormOf(kind);
    if (!t) return {};
    return (kind == ChildKind::Col ? t->RichEdit2 : t->RichEdit1)->toPlainText();
  }
  std::vector<QString> Errors() const {
    std::vector<QString> out;
    for (std::size_t i = 0; i < f.messages.shown.size(); ++i)
      if (f.messages.icons[i] == MsgIcon::Error) out.push_back(f.messages.shown[i]);
    return out;
  }
};

// The first `axes` scores of each point line of a graph score file.
std::vector<std::vector<float>> FileScores(const fs::path& file, int axes) {
  std::istringstream in(fwtest::readFile(file));
  std::string line;
  std::vector<std::vector<float>> out;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < 2 || line.size() < 8) continue;
    std::vector<float> s;
    for (int a = 0; a < axes; ++a) {
      std::string field = line.substr(8 + 12 * static_cast<std::size_t>(a), 12);
      field.erase(0, field.find_first_not_of(' '));
      float v = 0;
      std::from_chars(field.data(), field.data() + field.size(), v);
      s.push_back(v);
    }
    out.push_back(s);
  }
  return out;
}

TEST(AnalysisRuns, PcaRunsPrinaxAndTheTwoDimensionalGraphShowsItsScores) {
  ProgramWindow t;
  t.Choose("PCA");
  EXPECT_EQ(t.f.dialogs.shown, (std::vector<QString>{"TPRINAXSetupForm", "TDescribeForm"}));
  EXPECT_TRUE(t.Errors().empty());
  EXPECT_NE(t.Pane(ChildKind::Result).indexOf(QStringLiteral("Sample run")), -1);
  EXPECT_NE(t.Pane(ChildKind::Row).indexOf(QStringLiteral("30 points")), -1);
  EXPECT_EQ(t.form->Preferences().Graph.Graph.VarianceDistance, 3);

  const GraphWindows graphs(*t.form);
  const fw::graph::TGraphMainForm& graph = graphs.Ordination2D();
  t.form->MenuItem(QStringLiteral("GraphOrdination2D"))->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(graph.isVisible());
  const auto scores = FileScores(t.work / fw::files::kGraphRow, 2);
  const auto& points = graph.Ordination().RowPoints;
  ASSERT_EQ(points.size(), 30u);
  ASSERT_EQ(scores.size(), 30u);
  EXPECT_EQ(points[0].Name, "P1-1");
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_FLOAT_EQ(points[i].Score[1], scores[i][0]) << i;
    EXPECT_FLOAT_EQ(points[i].Score[2], scores[i][1]) << i;
  }
  ASSERT_TRUE(graph.Ordination().ColPoints.has_value());
  EXPECT_EQ(graph.Ordination().ColPoints->size(), 12u);
  graphs.Ordination2D().close();
  QApplication::processEvents();
}

// Statistics reports of the 2-D graph in one start of the program, each over the unsaved
// result of the one before, which the user discards: each report heads the report window
// and RESULT.TXT with the header of graph output again.
TEST(AnalysisRuns, EachGraphReportAfterADiscardedResultHasTheHeader) {
  ProgramWindow t;
  t.OpenEnvironment();
  t.Choose("PCA");
  const GraphWindows graphs(*t.form);
  fw::graph::TGraphMainForm& graph = graphs.Ordination2D();
  t.form->MenuItem(QStringLiteral("GraphOrdination2D"))->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(graph.isVisible());
  const std::string header =
      "************************** Output from Graph **************************";
  for (int report = 1; report <= 3; ++report) {
    SCOPED_TRACE(report);
    t.f.dialogs.script = {[](QDialog& d) { return fwgui::PressOk(d); },
                          [](QDialog& d) {
                            auto& m = dynamic_cast<fw::dialogs::TModifiedForm&>(d);
                            m.DiscardButton->click();
                            return m.result();
                          }};
    graph.CorrelationsButtonClick(1);
    EXPECT_TRUE(t.f.dialogs.script.empty());  // the description, then the save question
    t.f.dialogs.script.clear();
    const std::string result = fwtest::readFile(t.work / fw::files::kResult);
    EXPECT_EQ(result.substr(0, 2 + header.size()), "\r\n" + header);
    EXPECT_NE(result.find("Pearson and Kendall Correlations"), std::string::npos);
    EXPECT_TRUE(graph.StatisticsMemo()->toPlainText().contains(QString::fromStdString(header)));
  }
  graph.close();
  QApplication::processEvents();
}

// The other landed engines of the two menus, run from their commands. The groups come
// from the environmental matrix's elevations (five groups of six plots), the blocks from
// its moisture classes.
TEST(AnalysisRuns, EachLandedEngineRunsFromItsCommand) {
  struct Case {
    const char* item;
    const char* engine;
    bool second;
    const char* resultText;
  };
  const Case cases[] = {
      {"Bray", "POLAR", false, "Sample run"},
      {"CCA", "DIRGRAD", true, "Sample run"},
      {"ClusterAnalysis", "LINKAGE", false, "Sample run"},
      {"MRPP", "GRPDIFF", true, "Sample run"},
      {"MRBP", "BLOCKED", true, "Sample run"},
      {"PerMANOVA", "PERMANOVA", true, "Sample run"},
      {"MantelTest", "MATCORR", true, "Sample run"},
      {"IndicatorSpeciesAnalysis", "FIDELITY", true, "Sample run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    if (!fs::exists(fwtest::programDir() / (std::string(c.engine) + fw::files::kLibrarySuffix)))
      continue;
    ProgramWindow t;
    if (c.second) t.OpenEnvironment();
    auto& o = fwgui::TMainFormTestAccess::Options(*t.form);
    o.MRPPGroupingMatrix = 1;
    o.MRPPVarName = "Elev";
    o.BMRPPVarName = "Moisture";
    o.PerMANOVAOptions.PerMANOVAFactor1 = "Elev";
    o.PerMANOVAOptions.PerMANOVARandomizationRuns = "99";
    o.IndicatorOptions.IndicatorRandomizationRuns = "99";
    t.Choose(c.item);
    EXPECT_TRUE(t.Errors().empty()) << (t.Errors().empty() ? "" : t.Errors()[0].toStdString());
    EXPECT_NE(t.Pane(ChildKind::Result).indexOf(QString::fromLatin1(c.resultText)), -1)
        << t.Pane(ChildKind::Result).left(600).toStdString()
        << " shown: " << t.f.dialogs.shown.size();
  }
}

// DCA and RA: PORTER writes the condensed file, DETREND reads it and writes the
// result and both graph score files, which the 2-D graph shows.
TEST(AnalysisRuns, DcaAndRaEndInTheResultWindowAndTheTwoDimensionalGraph) {
  for (const auto& [item, heading] : {std::pair{"DCA", "DETRENDED CORRESPONDENCE ANALYSIS"},
                                      std::pair{"RA", "RECIPROCAL AVERAGING"}}) {
    SCOPED_TRACE(item);
    ProgramWindow t;
    t.Choose(item);
    EXPECT_TRUE(t.Errors().empty()) << (t.Errors().empty() ? "" : t.Errors()[0].toStdString());
    EXPECT_TRUE(fs::exists(t.work / fw::files::kDecoFil));
    EXPECT_NE(t.Pane(ChildKind::Result).indexOf(QString::fromLatin1(heading)), -1);
    EXPECT_NE(t.Pane(ChildKind::Row).indexOf(QStringLiteral("30 points")), -1);
    EXPECT_EQ(fwgui::TMainFormTestAccess::Options(*t.form).DCARA, 0);  // cleared after the run

    const GraphWindows graphs(*t.form);
    const fw::graph::TGraphMainForm& graph = graphs.Ordination2D();
    t.form->MenuItem(QStringLiteral("GraphOrdination2D"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(graph.isVisible());
    const auto scores = FileScores(t.work / fw::files::kGraphRow, 2);
    const auto& points = graph.Ordination().RowPoints;
    ASSERT_EQ(points.size(), 30u);
    ASSERT_EQ(scores.size(), 30u);
    for (std::size_t i = 0; i < points.size(); ++i)
      EXPECT_FLOAT_EQ(points[i].Score[1], scores[i][0]) << i;
    ASSERT_TRUE(graph.Ordination().ColPoints.has_value());
    EXPECT_EQ(graph.Ordination().ColPoints->size(), 12u);
    graphs.Ordination2D().close();
    QApplication::processEvents();
  }
}

// TWINSPAN: PORTER writes the condensed file, DIVISIVE classifies and writes the
// result with its two-way table; no graph files.
TEST(AnalysisRuns, TwinspanEndsInTheResultWindowWithTheTwoWayTable) {
  ProgramWindow t;
  t.Choose("TWINSPAN");
  EXPECT_TRUE(t.Errors().empty()) << (t.Errors().empty() ? "" : t.Errors()[0].toStdString());
  EXPECT_TRUE(fs::exists(t.work / fw::files::kDecoFil));
  const QString result = t.Pane(ChildKind::Result);
  EXPECT_NE(result.indexOf(QStringLiteral("TWO-WAY INDICATOR SPECIES ANALYSIS")), -1);
  EXPECT_NE(result.indexOf(QStringLiteral("DIVISION   1  (N=   30)")), -1);
  EXPECT_NE(result.indexOf(QStringLiteral("TWO-WAY TABLE")), -1);
  EXPECT_EQ(fwgui::TMainFormTestAccess::Options(*t.form).DCARA, 0);  // cleared after the run
}

}  // namespace

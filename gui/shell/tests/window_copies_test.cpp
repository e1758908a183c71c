// The windows that read the matrices, in the program, through a day's changes of either
// matrix: after each change (another matrix opened, a matrix edited in the grid and the
// question answered Save or Discard, saved, saved under another name, replaced by a run's
// new matrix and by a transformation, the two swapped, closed) every window of the program's
// list that reads a matrix is shown through its menu item, the 3-D graph among them, and
// shows and computes the matrices as they are then: the 2-D graph's correlations written to
// RESULT.TXT and the 3-D joint plot against R's (reference/window_copies.R on dune's PCA
// scores), every legend against the grouping variable's codes, every plotted and tabled
// value against the cells. A window added to the list that reads a matrix fails the walk
// until it has its probe here.
#include "reference/window_copies.inc"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fenwix/dialogs/modify_forms.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/results_gui/dendrogram_graph_form.h"
#include "fenwix/results_gui/ordered_matrix_form.h"
#include "fenwix/results_gui/scatter_matrix_form.h"
#include "fenwix/results_gui/scatterplot_form.h"
#include "fenwix/results_gui/twoway_form.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/view3d/ordination3d_form.h"
#include "fenwix/workfiles.h"
#include "fw_sheets.h"
#include "fw_test.h"
#include "main_window.h"

namespace window_copies {
namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

constexpr int kUnits = 20;  // dune's sample units, the points of its PCA
// A figure of the report is printed with three decimals: within half a unit of the third.
constexpr double kPrinted = 0.0005 + 1e-9;
// r computed by the windows in single precision from scores of five decimals.
constexpr double kSingleR = 2e-5;
// A value the transformation computed in single precision, against the test's in double.
constexpr double kSingleValue = 1e-6;

fs::path Reference() { return fwtest::sourceDir() / "engines/secondstage/tests/reference"; }

// ---- The matrices as the test knows them ------------------------------------------------

// A matrix of dune's units: its variables, their types and values, and R's r and tau of
// its first quantitative columns with the three axes (6 figures a column), when known.
struct Matrix {
  std::vector<std::string> names;
  std::string types;
  std::vector<std::vector<double>> columns;
  const double* r = nullptr;
  int rColumns = 0;
  std::vector<std::string> units;
  int rows() const { return columns.empty() ? 0 : static_cast<int>(columns[0].size()); }
  int column(const std::string& name) const {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
  }
  // The codes of the first categorical column, ascending, as single precision holds them;
  // none when one of them is a whole number it does not hold (such a column groups nothing).
  std::optional<std::vector<double>> groups() const {
    const std::size_t c = types.find('C');
    if (c == std::string::npos) return std::nullopt;
    std::vector<double> codes;
    for (double v : columns[c]) {
      if (static_cast<double>(static_cast<float>(std::trunc(v))) != std::trunc(v))
        return std::nullopt;
      codes.push_back(static_cast<float>(v));
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
  }
  std::string sheet() const {
    fwtest::Sheet s;
    s.bof().integer(0, 0, rows()).label(1, 0, "Samples");
    s.integer(0, 1, static_cast<int>(names.size())).label(1, 1, "Variables");
    for (std::size_t k = 0; k < names.size(); ++k) s.label(int(k) + 1, 2, std::string(1, types[k]));
    for (std::size_t k = 0; k < names.size(); ++k) s.label(int(k) + 1, 3, names[k]);
    for (int i = 0; i < rows(); ++i) {
      s.label(0, i + 4, units[std::size_t(i)]);
      for (std::size_t k = 0; k < names.size(); ++k)
        s.num(int(k) + 1, i + 4, columns[k][std::size_t(i)]);
    }
    return s.eof().b;
  }
};

// A matrix of the system's comma-separated form (four head lines, then a row a unit).
Matrix FromCsv(const fs::path& file, const double* r, int rColumns) {
  std::istringstream in(fwtest::readFile(file));
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    lines.push_back(cells);
  }
  Matrix m;
  m.r = r;
  m.rColumns = rColumns;
  m.names.assign(lines[3].begin() + 1, lines[3].end());
  for (std::size_t k = 1; k < lines[2].size(); ++k) m.types += lines[2][k];
  m.columns.resize(m.names.size());
  for (std::size_t i = 4; i < lines.size(); ++i) {
    m.units.push_back(lines[i][0]);
    for (std::size_t k = 0; k < m.names.size(); ++k)
      m.columns[k].push_back(std::stod(lines[i][k + 1]));
  }
  return m;
}

Matrix Dune() { return FromCsv(Reference() / "dune.csv", kDune, 3); }
Matrix Env() { return FromCsv(Reference() / "dune_env.csv", kEnvA1, 1); }

// Xa (1 to 20) and Yb over dune's units (window_copies.R), with a categorical Moisture
// coded by dates: dune's moisture classes 1, 2, 4, 5 as 202401 to 202404.
Matrix XaYb() {
  const Matrix env = Env();
  Matrix m;
  m.names = {"Xa", "Yb", "Moisture"};
  m.types = "QQC";
  m.columns.resize(3);
  m.r = kXaYb;
  m.rColumns = 2;
  m.units = env.units;
  const std::map<double, double> date{{1, 202401}, {2, 202402}, {4, 202403}, {5, 202404}};
  for (int i = 1; i <= kUnits; ++i) {
    m.columns[0].push_back(i);
    m.columns[1].push_back((7 * i) % 20 + i / 8.0);
    m.columns[2].push_back(date.at(env.columns[1][std::size_t(i - 1)]));
  }
  return m;
}

struct World {
  std::optional<Matrix> main, second;
};

// ---- The program ---------------------------------------------------------------------------

struct Day : fwgui::MainWindow {
  std::unique_ptr<GraphWindows> windows;
  World world;
  int matrixAnswer = mrOk;  // the answer to a matrix's "Not Saved" question
  std::vector<std::string> refusals;

  Day() : MainWindow({.programDir = fwtest::programDir(), .engines = true, .size = {1000, 700}}) {
    EXPECT_TRUE(Start());
    windows = std::make_unique<GraphWindows>(*form);
    auto& o = fwgui::TMainFormTestAccess::Settings(*form).MainOptions;
    o.SuppressOpeningMsg = o.SuppressOrdGraphMsg = o.SuppressDendGraphMsg = true;
    o.SuppressMatchingNamesMsg = true;
    fwgui::TMainFormTestAccess::Options(*form).Description = "Dune meadows";
    for (const char* name : {"dune.wk1", "dune_env.wk1"})
      fs::copy_file(Reference() / name, work / name);
    fs::copy_file(fwtest::sourceDir() / "gui/shell/tests/reference/dune_pca_row.gph",
                  work / "dune_pca.gph");
    f.dialogs.otherwise = [this](QDialog& d) { return Answer(d); };
    // The two-way dendrogram asks whether to go on with a main matrix changed since its run.
    f.messages.onShow = [this](const QString& text) {
      if (text.contains(QStringLiteral("file date does not match")))
        f.messages.answers.push_front(mrYes);
    };
    Open(ChildKind::Main, "dune.wk1");
    world.main = Dune();
    Open(ChildKind::Second, "dune_env.wk1");
    world.second = Env();
    // The runs whose files the dendrograms show, on dune as it is, each file kept under a
    // name of its own (the next run clears the run files).
    const struct {
      const char* run;
      const char* file;
      const char* kept;
    } runs[] = {{"ClusterAnalysis", "DENDPREP.DEN", "dune.den"},
                {"TwoWayClusterAnalysis", fw::files::kTwoWay, "dune.twd"}};
    for (const auto& r : runs) {
      EXPECT_TRUE(ChooseMenuItem(r.run));
      CloseGraphs();
      fs::copy_file(work / r.file, work / r.kept);
    }
    form->OpenDendrogram((work / "dune.den").string());
    form->OpenTwoWayDendrogram((work / "dune.twd").string());
    Open(ChildKind::Row, "dune_pca.gph");
  }
  ~Day() {
    for (ChildKind k : kAllChildKinds)
      fwgui::TMainFormTestAccess::Record(*form, k).Temporary = false;
    for (ChildKind k : {ChildKind::Main, ChildKind::Second})
      if (TMatrixForm* m = form->MatrixFormOf(k)) m->Modified = false;
  }

  std::vector<QWidget*> graphs() const {
    std::vector<QWidget*> all;
    for (const GraphWindowSpec& s : kGraphWindowSpecs)
      all.push_back(form->GraphWindow(s.className));
    return all;
  }

  // The dialogs as a user answers them: OK to a description and to a new matrix offered,
  // Discard to the results' question, the step's answer to a matrix's; the scatterplot
  // matrix takes two variables of the main matrix and one of the second (three of
  // whichever is open alone).
  int Answer(QDialog& d) {
    const QString name = d.objectName();
    if (name == QLatin1String("TModifiedForm"))
      return d.windowTitle().contains(QStringLiteral("Matrix")) ? matrixAnswer : mrDiscard;
    if (name == QLatin1String("TScatterMatrixSetupForm")) {
      auto* main = d.findChild<QListWidget*>(QStringLiteral("MainMatrixListBox"));
      auto* second = d.findChild<QListWidget*>(QStringLiteral("SecondMatrixListBox"));
      const int fromSecond = main->count() == 0 ? 3 : second->count() == 0 ? 0 : 1;
      for (int i = 0; i < 3 - fromSecond; ++i) main->item(i)->setSelected(true);
      for (int i = 0; i < fromSecond; ++i) second->item(i)->setSelected(true);
    }
    return fwgui::PressOk(d);
  }

  QWidget* Window(GraphWindowId id) const { return graphs()[Index(id)]; }
  void CloseGraphs() {
    for (QWidget* w : graphs())
      if (w->isVisible()) w->close();
    QApplication::processEvents();
  }
  // Data cell (column k, unit i) of a matrix window typed as the grid's editor stores it.
  void Type(ChildKind kind, int k, int i, const std::string& text) {
    if (!form->Child(kind).Editing) form->EditMatrixClick(kind);
    MatrixModel& m = *form->MatrixFormOf(kind)->Model;
    ASSERT_TRUE(m.setData(m.index(i + 4, k + 1), QString::fromStdString(text), Qt::EditRole));
  }
};

// ---- What each window shows, against the world ---------------------------------------------

// The group codes a legend lists, read back from its captions.
std::vector<double> Codes(const std::vector<std::string>& captions) {
  std::vector<double> v;
  for (const std::string& c : captions) v.push_back(std::stod(c));
  return v;
}

// The legend a window must show now: the codes of the second matrix's first categorical
// variable while it has one row a point, none otherwise.
std::optional<std::vector<double>> ExpectedGroups(const World& w) {
  if (!w.second || w.second->rows() != kUnits) return std::nullopt;
  return w.second->groups();
}

void ExpectGroups(const std::optional<std::vector<double>>& shown, const World& w) {
  EXPECT_EQ(shown, ExpectedGroups(w));
}

// The lines of one matrix's correlations in RESULT.TXT: per variable, r, r², tau on each axis.
std::map<std::string, std::vector<double>> Correlations(const std::string& result) {
  std::map<std::string, std::vector<double>> out;
  std::istringstream in(result);
  bool table = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("r-sq   tau") != std::string::npos) {
      table = true;
      continue;
    }
    if (!table || line.size() < 9) continue;
    std::istringstream figures(line.substr(8));
    std::vector<double> v;
    for (double x; figures >> x;) v.push_back(x);
    std::string name = line.substr(0, 8);
    name.erase(name.find_last_not_of(' ') + 1);
    if (v.size() == 9) out[name] = v;
  }
  return out;
}

// The 2-D graph: its legend with the rows coded, and each matrix's correlations with the
// axes written to RESULT.TXT, r and tau as R has them.
void Probe2D(Day& t, const World& w) {
  auto* g = dynamic_cast<fw::graph::TGraphMainForm*>(t.Window(GraphWindowId::Ordination2D));
  ASSERT_TRUE(t.ChooseMenuItem("GraphOrdination2D"));
  QApplication::processEvents();
  ASSERT_TRUE(g->isVisible());
  g->ScatterPlotSpeedButtonClick();
  ExpectGroups(g->Layout().LegendShown
                   ? std::optional<std::vector<double>>(Codes(g->GroupLegend().Captions))
                   : std::nullopt,
               w);
  for (int m = 0; m < 2; ++m) {
    const std::optional<Matrix>& matrix = m == 0 ? w.main : w.second;
    if (!matrix || matrix->rows() != kUnits) continue;
    SCOPED_TRACE(m == 0 ? "correlations with the main matrix" : "with the second matrix");
    fs::remove(t.work / fw::files::kResult);
    g->CorrelationsButtonClick(m);
    QApplication::processEvents();
    const auto table = Correlations(fwtest::readFile(t.work / fw::files::kResult));
    int quantitative = 0;
    for (std::size_t k = 0; k < matrix->names.size(); ++k) {
      if (matrix->types[k] != 'Q') continue;
      ASSERT_TRUE(table.count(matrix->names[k])) << matrix->names[k];
      const std::vector<double>& v = table.at(matrix->names[k]);
      if (quantitative < matrix->rColumns)
        for (int a = 0; a < 3; ++a) {
          const double* ref = matrix->r + 6 * quantitative + 2 * a;
          EXPECT_NEAR(v[std::size_t(3 * a)], ref[0], kPrinted)
              << matrix->names[k] << " axis " << a + 1;
          EXPECT_NEAR(v[std::size_t(3 * a + 2)], ref[1], kPrinted) << matrix->names[k];
        }
      ++quantitative;
    }
    EXPECT_EQ(static_cast<int>(table.size()), quantitative);
  }
  g->close();
}

// The 3-D graph: its legend, and the joint plot's r of each quantitative variable of the
// second matrix with the three axes.
void Probe3D(Day& t, const World& w) {
  auto* g = dynamic_cast<fw::view3d::TOrdination3DForm*>(t.Window(GraphWindowId::Ordination3D));
  ASSERT_TRUE(t.ChooseMenuItem("Graph3DOrdination"));
  QApplication::processEvents();
  ASSERT_TRUE(g->GLReady());
  std::vector<std::string> captions;
  for (const auto& item : g->Legend()) captions.push_back(item.text);
  ExpectGroups(
      captions.empty() ? std::nullopt : std::optional<std::vector<double>>(Codes(captions)), w);
  if (w.second && w.second->rows() == kUnits && w.second->r) {
    g->JointPlotClick();
    ASSERT_TRUE(g->Ordination().JointPlotList);
    const auto& items = *g->Ordination().JointPlotList;
    for (int k = 0; k < w.second->rColumns; ++k)
      for (int a = 1; a <= 3; ++a)
        EXPECT_NEAR(items[std::size_t(k)].R[a], w.second->r[6 * k + 2 * (a - 1)], kSingleR)
            << fw::text::toUtf8(items[std::size_t(k)].Name) << " axis " << a;
  }
  g->close();
}

std::optional<std::vector<double>> CodingGroups(const fw::resultcore::GroupCoding* coding) {
  if (!coding) return std::nullopt;
  std::vector<double> v;
  for (const auto& c : coding->Categories) v.push_back(c.Value);
  return v;
}

void ProbeDendrogram(Day& t, const World& w) {
  auto* g =
      dynamic_cast<fw::results_gui::TDendrogramGraphForm*>(t.Window(GraphWindowId::Dendrogram));
  ASSERT_TRUE(t.ChooseMenuItem("ClusterDendogram"));
  QApplication::processEvents();
  ASSERT_TRUE(g->Loaded());
  ExpectGroups(CodingGroups(g->View().Coding()), w);
  g->close();
}

// Every value of the main matrix, ascending: what a table of it shows, in whatever order.
std::vector<float> Values(const Matrix& m) {
  std::vector<float> v;
  for (const auto& c : m.columns)
    for (double x : c) v.push_back(static_cast<float>(x));
  std::sort(v.begin(), v.end());
  return v;
}

void ExpectValues(const std::vector<float>& shown, const std::vector<float>& expected,
                  const std::string& what) {
  ASSERT_EQ(shown.size(), expected.size()) << what;
  for (std::size_t i = 0; i < shown.size(); ++i)
    ASSERT_NEAR(shown[i], expected[i], kSingleValue * std::max(1.0f, std::fabs(expected[i])))
        << what << " value " << i;
}

template <class View>
std::vector<float> Shown(const View& view, int rows, int columns) {
  std::vector<float> v;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) v.push_back(view.CellValueAt({c, r}));
  std::sort(v.begin(), v.end());
  return v;
}

void ProbeOrdered(Day& t, const World& w) {
  auto* g =
      dynamic_cast<fw::results_gui::TOrderedMatrixForm*>(t.Window(GraphWindowId::OrderedMatrix));
  ASSERT_TRUE(t.ChooseMenuItem("OrderedMainMatrix"));
  QApplication::processEvents();
  EXPECT_EQ(g->Loaded(), w.main.has_value());
  if (w.main) {
    const auto& grid = g->View().GetLayout().Grid;
    ExpectValues(Shown(g->View(), grid.Rows, grid.Columns), Values(*w.main), "ordered matrix");
    ExpectGroups(CodingGroups(g->View().Grouping()), w);
  }
  g->close();
}

void ProbeTwoWay(Day& t, const World& w) {
  // The two-way table is dune's: another main matrix of other columns is refused by it.
  if (!w.main || w.main->names != Dune().names) return;
  auto* g =
      dynamic_cast<fw::results_gui::TDendrogramTwoWayGraphForm*>(t.Window(GraphWindowId::TwoWay));
  ASSERT_TRUE(t.ChooseMenuItem("TwoWayClusterDendogram"));
  QApplication::processEvents();
  ASSERT_TRUE(g->Loaded());
  const auto& grid = g->View().GetLayout().Grid;
  ExpectValues(Shown(g->View(), grid.Rows, grid.Columns), Values(*w.main), "two-way table");
  ExpectGroups(CodingGroups(g->View().Grouping()), w);
  g->close();
}

const Matrix* Source(const World& w, int source) {
  const std::optional<Matrix>& m = source == 0 ? w.main : w.second;
  return m ? &*m : nullptr;
}

// The scatterplot: each axis's values are the column its list names, of the matrix it
// comes from; the legend the grouping variable's codes.
void ProbeScatterplot(Day& t, const World& w) {
  auto* g = dynamic_cast<fw::results_gui::TScatterplotForm*>(t.Window(GraphWindowId::Scatterplot));
  ASSERT_TRUE(t.ChooseMenuItem("Scatterplots"));
  QApplication::processEvents();
  if (!w.main && !w.second) {
    EXPECT_FALSE(g->isVisible());
    return;
  }
  ASSERT_TRUE(g->View().Loaded());
  const QComboBox* boxes[] = {g->XAxisComboBox, g->YAxisComboBox};
  for (int a = 0; a < 2; ++a) {
    const Matrix* m = Source(w, boxes[a]->currentData().toInt());
    ASSERT_NE(m, nullptr);
    const int k = m->column(boxes[a]->currentText().toStdString());
    ASSERT_GE(k, 0);
    std::vector<float> shown, expected;
    for (const auto& p : g->View().Points()) shown.push_back(p.Value[std::size_t(a)]);
    for (double v : m->columns[std::size_t(k)]) expected.push_back(static_cast<float>(v));
    ExpectValues(shown, expected, m->names[std::size_t(k)]);
  }
  const auto& legend = g->GroupLegend();
  const bool pointsAreUnits = (w.main ? w.main->rows() : w.second->rows()) == kUnits;
  if (pointsAreUnits)
    ExpectGroups(
        legend.Present ? std::optional<std::vector<double>>(Codes(legend.Entries)) : std::nullopt,
        w);
  g->close();
}

// The scatterplot matrix: each variable's values are its column's.
void ProbeScatterMatrix(Day& t, const World& w) {
  auto* g =
      dynamic_cast<fw::results_gui::TScatterMatrixForm*>(t.Window(GraphWindowId::ScatterMatrix));
  const int variables =
      (w.main ? int(w.main->names.size()) : 0) + (w.second ? int(w.second->names.size()) : 0);
  if (variables < 3) return;
  ASSERT_TRUE(t.ChooseMenuItem("ScatterplotMatrix"));
  QApplication::processEvents();
  ASSERT_TRUE(g->Loaded());
  const fw::graph::TScatterMatrixRecord& r = g->Record();
  ASSERT_EQ(r.Count, 3);
  for (int n = 0; n < r.Count; ++n) {
    const auto& item = r.Items[std::size_t(n)];
    const Matrix* m = Source(w, item.Matrix);
    ASSERT_NE(m, nullptr);
    std::vector<float> shown, expected;
    for (double v : item.Values) shown.push_back(static_cast<float>(v));
    for (double v : m->columns[std::size_t(item.ColumnIndex)])
      expected.push_back(static_cast<float>(v));
    ExpectValues(shown, expected, m->names[std::size_t(item.ColumnIndex)]);
  }
  g->close();
}

using Probe = std::function<void(Day&, const World&)>;
const std::map<GraphWindowId, Probe>& Probes() {
  static const std::map<GraphWindowId, Probe> probes{
      {GraphWindowId::Ordination2D, Probe2D},
      {GraphWindowId::Dendrogram, ProbeDendrogram},
      {GraphWindowId::TwoWay, ProbeTwoWay},
      {GraphWindowId::ScatterMatrix, ProbeScatterMatrix},
      {GraphWindowId::OrderedMatrix, ProbeOrdered},
      {GraphWindowId::Scatterplot, ProbeScatterplot},
      {GraphWindowId::Ordination3D, Probe3D}};
  return probes;
}

// Every window of the list that reads a matrix, each shown and closed: `first` first (the
// one to meet an edit left unsaved), then the others in the list's order.
void Walk(Day& t, const std::string& step, GraphWindowId first = GraphWindowId::Ordination2D) {
  SCOPED_TRACE(step);
  t.CloseGraphs();
  std::vector<GraphWindowSpec> order{kGraphWindowSpecs[Index(first)]};
  for (const GraphWindowSpec& spec : kGraphWindowSpecs)
    if (spec.id != first) order.push_back(spec);
  for (const GraphWindowSpec& spec : order) {
    if (spec.reads == MatrixUse::None) continue;
    SCOPED_TRACE(spec.className);
    const auto probe = Probes().find(spec.id);
    if (probe == Probes().end()) {
      ADD_FAILURE() << spec.className << " reads a matrix, and the walk has no probe for it";
      continue;
    }
    const std::size_t told = t.f.messages.shown.size();
    const int failed =
        ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    probe->second(t, t.world);
    t.CloseGraphs();
    // Closed, the window leaves nothing of the matrices in the kit the windows share.
    const fw::graph::GraphKit& kit = t.windows->Kit();
    EXPECT_FALSE(kit.MatrixDataLoaded);
    EXPECT_FALSE(kit.GroupingVariables.has_value());
    EXPECT_FALSE(kit.ColorList.has_value());
    // What the program said, where a window did not show what it should.
    if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() !=
        failed)
      for (std::size_t m = told; m < t.f.messages.shown.size(); ++m)
        ADD_FAILURE() << "the program said: " << t.f.messages.shown[m].toStdString();
  }
}

// The windows' probes cover the windows that read a matrix, and no other.
TEST(WindowCopies, EveryWindowThatReadsAMatrixHasItsProbe) {
  for (const GraphWindowSpec& spec : kGraphWindowSpecs)
    EXPECT_EQ(Probes().count(spec.id), spec.reads == MatrixUse::None ? 0u : 1u) << spec.className;
}

// The 3-D graph draws through OpenGL, which the offscreen platform lacks: the walk runs on
// a virtual X display (the test shell_window_copies_gl).
// The application is made first: before it, the platform has no name, whatever it will be.
bool WithOpenGl() {
  fwgui::App();
  return QGuiApplication::platformName() != QLatin1String("offscreen");
}

TEST(WindowCopies, EveryWindowShowsTheMatricesAsTheyAreAfterEachChange) {
  if (!WithOpenGl()) GTEST_SKIP() << "needs OpenGL on an X display (shell_window_copies_gl)";
  Day t;
  Walk(t, "dune and its environment");

  // Another second matrix: Xa, Yb and the moisture classes as dates.
  fwtest::writeFile(t.work / "xayb.wk1", XaYb().sheet());
  t.Open(ChildKind::Second, "xayb.wk1");
  t.world.second = XaYb();
  Walk(t, "another second matrix opened");

  // Typed in the grid, unsaved: each window asks first; Save writes it, and it is shown.
  t.Type(ChildKind::Second, 2, 0, "202409");
  t.matrixAnswer = mrOk;
  t.world.second->columns[2][0] = 202409;
  Walk(t, "a code typed, saved at the question", GraphWindowId::Dendrogram);
  EXPECT_FALSE(t.form->MatrixFormOf(ChildKind::Second)->Modified);

  // Given up at the question: the file's cells are shown, the typed one is gone.
  t.Type(ChildKind::Second, 2, 1, "7");
  t.matrixAnswer = mrDiscard;
  Walk(t, "a code typed, given up at the question", GraphWindowId::Scatterplot);
  EXPECT_EQ(t.form->MatrixFormOf(ChildKind::Second)->CellText(3, 5).toDouble(),
            t.world.second->columns[2][1]);

  // dune's environment again, its A1 and Moisture of the first unit set to 9 and saved.
  t.matrixAnswer = mrOk;
  t.Open(ChildKind::Second, "dune_env.wk1");
  t.world.second = Env();
  Walk(t, "dune's environment opened again");
  t.Type(ChildKind::Second, 0, 0, "9");
  t.Type(ChildKind::Second, 1, 0, "9");
  ASSERT_TRUE(t.ChooseMenuItem("SaveSecondMatrix"));
  t.world.second->columns[0][0] = 9;
  t.world.second->columns[1][0] = 9;
  t.world.second->r = kEnvA1Edited;
  Walk(t, "A1 and Moisture of S1 edited and saved");

  // The 2-D graph left open, its groups drawn, while a code of the second matrix is edited
  // and saved: the next plot in that same window shows the code as it is then.
  {
    SCOPED_TRACE("the 2-D graph left open while Moisture of S3 is edited and saved");
    t.CloseGraphs();
    auto* g = dynamic_cast<fw::graph::TGraphMainForm*>(t.Window(GraphWindowId::Ordination2D));
    ASSERT_TRUE(t.ChooseMenuItem("GraphOrdination2D"));
    QApplication::processEvents();
    g->ScatterPlotSpeedButtonClick();
    t.Type(ChildKind::Second, 1, 2, "7");
    ASSERT_TRUE(t.ChooseMenuItem("SaveSecondMatrix"));
    t.world.second->columns[1][2] = 7;
    ASSERT_TRUE(g->isVisible());
    Probe2D(t, t.world);
  }

  // Saved under another name after one more edit.
  t.Type(ChildKind::Second, 1, 1, "3");
  t.f.files.answers.push_back(QString::fromStdString((t.work / "env2.wk1").string()));
  ASSERT_TRUE(t.ChooseMenuItem("SaveAsSecond"));
  t.world.second->columns[1][1] = 3;
  Walk(t, "Moisture of S2 edited and saved as env2.wk1");

  // Replaced by a run's new matrix.
  fwtest::writeFile(t.work / fw::files::kTemp2, XaYb().sheet());
  fwgui::TMainFormTestAccess::OfferNewMatrix(*t.form, ChildKind::Second);
  t.world.second = XaYb();
  Walk(t, "the second matrix replaced by a run's");

  // Codes single precision cannot hold (20240115 would be read as 20240116, 20240117 too, and
  // with 202401 beside them as two groups): every window refuses the grouping by name.
  Matrix dates = XaYb();
  for (std::size_t i = 0; i < std::size_t(kUnits); ++i)
    dates.columns[2][i] = i < 2 ? 20240115 : i < 10 ? 20240117 : 202401;
  fwtest::writeFile(t.work / "dates.wk1", dates.sheet());
  t.matrixAnswer = mrDiscard;  // the run's matrix, never saved
  t.Open(ChildKind::Second, "dates.wk1");
  t.matrixAnswer = mrOk;
  ASSERT_EQ(t.form->Child(ChildKind::Second).ShortName, "dates.wk1");
  t.world.second = dates;
  const std::size_t told = t.f.messages.shown.size();
  Walk(t, "a second matrix of dates as codes");
  int refused = 0;
  for (std::size_t m = told; m < t.f.messages.shown.size(); ++m)
    refused += t.f.messages.shown[m].startsWith(QStringLiteral(
        "Row 1 (S1) holds 20240115 in the grouping variable \"Moisture\": the data are held in "
        "single precision"));
  EXPECT_EQ(refused, 6);  // the 2-D and 3-D graphs, both dendrograms, the table, the scatterplot
  fwtest::writeFile(t.work / "xayb2.wk1", XaYb().sheet());
  t.Open(ChildKind::Second, "xayb2.wk1");
  t.world.second = XaYb();

  // The main matrix edited and saved, another opened, then transformed.
  t.Type(ChildKind::Main, 0, 0, "9");
  ASSERT_TRUE(t.ChooseMenuItem("SaveMainMatrix"));
  t.world.main->columns[0][0] = 9;
  t.world.main->r = kDuneEdited;
  Walk(t, "the main matrix edited and saved");
  fs::copy_file(Reference() / "dune.wk1", t.work / "dune2.wk1");
  t.Open(ChildKind::Main, "dune2.wk1");
  t.world.main = Dune();
  Walk(t, "another main matrix opened");
  t.f.dialogs.script.push_back([](QDialog& d) {
    auto& f = dynamic_cast<fw::dialogs::TRelGeneralForm&>(d);
    f.RelPValueEdit->setText("1");
    f.RowColRadioGroup->SetItemIndex(0);  // by rows
    return fwgui::PressOk(f);
  });
  ASSERT_TRUE(t.ChooseMenuItem("RelativizationsMainGeneral"));
  QApplication::processEvents();
  for (std::size_t i = 0; i < std::size_t(kUnits); ++i) {
    double total = 0;
    for (const auto& c : t.world.main->columns) total += c[i];
    for (auto& c : t.world.main->columns) c[i] = static_cast<float>(c[i] / total);
  }
  t.world.main->r = kDuneByRows;
  ASSERT_TRUE(t.form->Child(ChildKind::Main).Temporary);
  Walk(t, "the main matrix relativized by rows");

  // The two swapped, then each closed.
  ASSERT_TRUE(t.ChooseMenuItem("SwapMainAndSecond"));
  std::swap(t.world.main, t.world.second);
  Walk(t, "the matrices swapped");
  t.matrixAnswer = mrDiscard;  // the relativized matrix, never saved
  ASSERT_TRUE(t.ChooseMenuItem("CloseSecondMatrix"));
  ASSERT_EQ(t.form->Window(ChildKind::Second), nullptr);
  t.world.second.reset();
  Walk(t, "the second matrix closed");
}

// 500 units after 20, the 3-D graph opened and closed on the 20 between: the correlations
// with the second matrix take all 500 rows, under the header's N = 500, and the joint plots
// draw the variable R finds with r squared 0.638 (window_copies.R).
TEST(WindowCopies, FiveHundredUnitsAfterTwentyAreReadWhole) {
  if (!WithOpenGl()) GTEST_SKIP() << "needs OpenGL on an X display (shell_window_copies_gl)";
  fwgui::MainWindow t({.size = {1000, 700}});
  ASSERT_TRUE(t.Start());
  const GraphWindows windows(*t.form);
  auto& o = fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions;
  o.SuppressOpeningMsg = o.SuppressOrdGraphMsg = o.SuppressMatchingNamesMsg = true;
  t.f.dialogs.otherwise = [](QDialog& d) {
    return d.objectName() == QLatin1String("TModifiedForm") ? int(mrDiscard) : fwgui::PressOk(d);
  };
  for (const char* name : {"dune.wk1", "dune_env.wk1"})
    fs::copy_file(Reference() / name, t.work / name);
  fs::copy_file(fwtest::sourceDir() / "gui/shell/tests/reference/dune_pca_row.gph",
                t.work / "dune_pca.gph");
  t.Open(ChildKind::Main, "dune.wk1");
  t.Open(ChildKind::Second, "dune_env.wk1");
  t.Open(ChildKind::Row, "dune_pca.gph");
  auto* g3 = dynamic_cast<fw::view3d::TOrdination3DForm*>(windows[kOrdination3DIndex]);
  ASSERT_TRUE(t.ChooseMenuItem("Graph3DOrdination"));
  g3->JointPlotClick();
  g3->close();

  // The scores and the variable of window_copies.R, all exact in binary.
  constexpr int kBig = 500;
  std::string gph = std::string(80, ' ') + "\r\n   500 points\r\n";
  Matrix main, second;
  main.names = {"M"};
  main.types = "Q";
  second.names = {"V"};
  second.types = "Q";
  main.columns.resize(1);
  second.columns.resize(1);
  for (int j = 1; j <= kBig; ++j) {
    const double a1 = ((j * 37) % 101) / 8.0 - 6, a2 = ((j * 53) % 97) / 16.0;
    const std::string unit = "U" + std::to_string(j);
    gph += fwtest::pointLine(unit, {a1, a2, ((j * 11) % 13) / 4.0});
    main.units.push_back(unit);
    main.columns[0].push_back(j);
    second.columns[0].push_back(a1 + ((j * 29) % 41) / 4.0);
  }
  second.units = main.units;
  fwtest::writeFile(t.work / "big.gph", gph);
  fwtest::writeFile(t.work / "big.wk1", main.sheet());
  fwtest::writeFile(t.work / "bigenv.wk1", second.sheet());
  t.Open(ChildKind::Main, "big.wk1");
  t.Open(ChildKind::Second, "bigenv.wk1");
  t.Open(ChildKind::Row, "big.gph");

  auto* g = dynamic_cast<fw::graph::TGraphMainForm*>(windows[0]);
  ASSERT_TRUE(t.ChooseMenuItem("GraphOrdination2D"));
  QApplication::processEvents();
  g->CorrelationsButtonClick(1);
  const std::string result = fwtest::readFile(t.work / fw::files::kResult);
  EXPECT_NE(result.find("Pearson and Kendall Correlations with Ordination Axes   N= 500"),
            std::string::npos);
  const auto table = Correlations(result);
  ASSERT_TRUE(table.count("V")) << result;
  for (int a = 0; a < 2; ++a) {
    EXPECT_NEAR(table.at("V")[std::size_t(3 * a)], kBigR[a], kPrinted) << "axis " << a + 1;
    EXPECT_NEAR(table.at("V")[std::size_t(3 * a + 1)], kBigR2[a], kPrinted) << "axis " << a + 1;
  }
  g->JointPlotSpeedButtonClick();
  ASSERT_TRUE(g->Ordination().JointPlotList);
  const fw::graph::JointPlotItem& v = g->Ordination().JointPlotList->front();
  EXPECT_NEAR(v.R[1], kBigR[0], kSingleR);
  EXPECT_NEAR(v.R[2], kBigR[1], kSingleR);
  EXPECT_TRUE(v.Shown);
  g->close();

  ASSERT_TRUE(t.ChooseMenuItem("Graph3DOrdination"));
  g3->JointPlotClick();
  ASSERT_TRUE(g3->Ordination().JointPlotList);
  EXPECT_NEAR(g3->Ordination().JointPlotList->front().R[1], kBigR[0], kSingleR);
  g3->close();
  for (const QString& m : t.f.messages.shown)
    ADD_FAILURE() << "the program said: " << m.toStdString();
}

// The dominance curves plot offers the second matrix's variables beside the dominance
// measures when it has a row for each species: after the second matrix is edited and saved,
// and after another is opened, the next plot plots the variable as it is then.
TEST(WindowCopies, TheDominancePlotReadsTheSecondMatrixAsItIs) {
  fwgui::MainWindow t({.programDir = fwtest::programDir(), .engines = true, .size = {1000, 700}});
  ASSERT_TRUE(t.Start());
  const GraphWindows windows(*t.form);
  auto& o = fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions;
  o.SuppressOpeningMsg = o.SuppressMatchingNamesMsg = true;
  t.f.dialogs.otherwise = [](QDialog& d) {
    return d.objectName() == QLatin1String("TModifiedForm") ? int(mrDiscard) : fwgui::PressOk(d);
  };
  fs::copy_file(Reference() / "dune.wk1", t.work / "dune.wk1");
  t.Open(ChildKind::Main, "dune.wk1");
  const Matrix dune = Dune();
  Matrix traits;
  traits.names = {"Height", "Form"};
  traits.types = "QC";
  traits.columns.resize(2);
  for (std::size_t k = 0; k < dune.names.size(); ++k) {
    traits.units.push_back(dune.names[k]);
    traits.columns[0].push_back(double(k % 7) + 0.5);
    traits.columns[1].push_back(double(k % 3));
  }
  auto plotted = [&] {
    auto* plot = dynamic_cast<fw::results_gui::TScatterplotForm*>(windows[kScatterplotIndex]);
    [&] {
      ASSERT_TRUE(t.ChooseMenuItem("DominanceCurves"));
      QApplication::processEvents();
      ASSERT_TRUE(plot->isVisible());
      ASSERT_TRUE(plot->DominanceMode());
      EXPECT_EQ(plot->XAxisComboBox->currentText(), QStringLiteral("Height"));
      ASSERT_EQ(plot->XAxisComboBox->currentData().toInt(), 1);  // the second matrix's
    }();
    std::vector<float> x;
    for (const auto& p : plot->View().Points()) x.push_back(p.Value[0]);
    plot->close();
    return x;
  };
  auto heights = [](const Matrix& m) {
    std::vector<float> v;
    for (double h : m.columns[0]) v.push_back(static_cast<float>(h));
    return v;
  };
  fwtest::writeFile(t.work / "traits.wk1", traits.sheet());
  t.Open(ChildKind::Second, "traits.wk1");
  EXPECT_EQ(plotted(), heights(traits));

  t.form->EditMatrixClick(ChildKind::Second);
  MatrixModel& m = *t.form->MatrixFormOf(ChildKind::Second)->Model;
  ASSERT_TRUE(m.setData(m.index(4, 1), QStringLiteral("9.25"), Qt::EditRole));
  ASSERT_TRUE(t.ChooseMenuItem("SaveSecondMatrix"));
  traits.columns[0][0] = 9.25;
  EXPECT_EQ(plotted(), heights(traits));

  for (double& h : traits.columns[0]) h = 100 - h;
  fwtest::writeFile(t.work / "traits2.wk1", traits.sheet());
  t.Open(ChildKind::Second, "traits2.wk1");
  EXPECT_EQ(plotted(), heights(traits));
}

}  // namespace
}  // namespace window_copies

/*
 * Takes ordination data from files to a painted 3-D picture. Activation reads the graph and
 * colours its rows, a plot choice sets plot_ and prepares vectors_, Rebuild turns points and
 * vectors into scene_, and Draw renders scene_ through camera_ into image_ and places texts_.
 * Painting only composes what Draw left behind, so a new view needs Draw alone, while a new size
 * goes through Rebuild. Nothing can be plotted before activation succeeds, and FreeGraph undoes
 * activation so that the next show reads the files again.
 */
#include "fenwix/view3d/ordination3d_form.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <cmath>
#include <fstream>

#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/statistics.h"
#include "fenwix/graph/view_setup.h"
#include "fenwix/kit/click_hint.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/model/paths.h"
#include "fenwix/view3d/knob.h"

namespace fw::view3d {

// The drawing surface: the last picture and its texts.
class TOrdination3DForm::PaintBox final : public QWidget {
 public:
  explicit PaintBox(TOrdination3DForm& form) : QWidget(&form), form_(form) {
    setObjectName(QStringLiteral("Ordination3DPaintBox"));
    // Qt no longer clears the background first, so paintEvent has to cover the widget itself, with
    // white when there is no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  // The resting mouse shows the picture's hint for six seconds; a point's name shown
  // by a click stays until its own time is up.
  bool event(QEvent* e) override {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    if (form_.MouseHit() && QToolTip::isVisible()) return true;
    const QString& hint = form_.PaintBoxHint();
    if (hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), hint, this, QRect(), 6000);
    // Reported as handled even when the hint was empty, which keeps QWidget's own tool tip
    // handling out.
    return true;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Composed afresh at each paint, so a moved label needs only an update() and no new render.
    const QImage img = form_.Composed();
    if (img.isNull())
      p.fillRect(rect(), Qt::white);
    else
      p.drawImage(0, 0, img);
  }
  void mousePressEvent(QMouseEvent* e) override {
    form_.PaintBoxMouseDown(e->button(), static_cast<int>(e->position().x()),
                            static_cast<int>(e->position().y()));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    form_.PaintBoxMouseMove(static_cast<int>(e->position().x()),
                            static_cast<int>(e->position().y()));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    form_.PaintBoxMouseUp(e->button(), static_cast<int>(e->position().x()),
                          static_cast<int>(e->position().y()));
  }

 private:
  TOrdination3DForm& form_;
};

namespace {

float Axis(const graph::AxisValues& v, int k) { return v[k]; }

// Axis values are read at indices 1 to 3, not from 0: index 1 becomes x, 2 becomes y and 3 becomes
// z.
Vec3 AxesOf(const graph::AxisValues& v) { return {Axis(v, 1), Axis(v, 2), Axis(v, 3)}; }

// Pearson's r of a matrix column (its values as typed beside the singles) with one axis of
// the rows; 0 when it cannot be had.
float Pearson(const graph::GraphKit& kit, int column, const std::vector<graph::GraphPoint>& rows,
              int axis) {
  const graph::CorrelationResult r =
      graph::PearsonWithColumn(rows, kit.MatrixData, column, axis, kit.MatrixTyped);
  // A failed or non-finite result turns into 0, so no NaN is passed on to ApplyCutoff.
  return r.ok && std::isfinite(r.R) ? r.R : 0.0f;
}

}  // namespace

// A null settings or gif pointer falls back to the form's own copy, so settings_ and gif_ are
// never null. Objects passed in are kept by pointer and must outlive the form.
TOrdination3DForm::TOrdination3DForm(graph::GraphWindowHost& host, model::Graph3DSection* settings,
                                     model::TAnimatedGifOptions* gif, QWidget* parent)
    : QMainWindow(parent),
      host_(host),
      settings_(settings ? settings : &ownSettings_),
      gif_(gif ? gif : &ownGif_) {
  setWindowTitle(QStringLiteral("Graph Ordination 3D"));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  setFont(font);
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("Timer"));
  connect(timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
  MakeToolBar();
  MakeMenus();
  // Made before the click hint, which takes the box as its constructor argument.
  box_ = new PaintBox(*this);
  clickHint_ = new gui::ClickHint(box_);
  setCentralWidget(box_);
  MakeKnobPanel();
  options_ = FromSettings(settings_->Graph3DOptions);
  UpdateButtons();
  setMinimumSize(800, 560);
  resize(860, 660);
}

TOrdination3DForm::~TOrdination3DForm() = default;

// Uses the size hint rather than the laid-out height, so it gives a value before the window is
// shown; without a bar of that name it is 0.
int TOrdination3DForm::ToolbarHeight() const {
  const auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar"));
  return bar ? bar->sizeHint().height() : 0;
}

QSize TOrdination3DForm::SurfaceSize() const { return box_ ? box_->size() : QSize(); }

void TOrdination3DForm::SetView(const Camera& camera) {
  camera_ = camera;
  // The remainder of a negative number is negative in C++, hence the second step: -30 gives -30,
  // then 330, then 330, and 725 gives 5.
  camera_.xAngle = ((camera_.xAngle % 360) + 360) % 360;
  camera_.yAngle = ((camera_.yAngle % 360) + 360) % 360;
  // Worked out from the wrapped angles and before Draw, which hands the quadrants to PlaceLabels.
  quadrants_ = GetQuadrants(camera_, quadrants_);
  Draw();
}

void TOrdination3DForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Each show event arrives here, but FormActivate returns at once while the graph is still
  // loaded, so hiding and showing the window keeps the plot.
  FormActivate();
}

void TOrdination3DForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Before a plot is chosen there is nothing to fit. Rebuild ends in Draw, which asks for the new
  // surface size.
  if (plot_ != PlotKind::None) Rebuild();
}

void TOrdination3DForm::closeEvent(QCloseEvent* event) {
  // Comes before FreeGraph, so that continuous mode is off when the scene is emptied.
  SetContinuous(false, false);
  host_.WorkingMsg(true);
  FreeGraph();
  // What was loaded from the matrices goes with the graph: the next window reads them as
  // they are then.
  graph::GraphKit& kit = host_.Kit();
  kit.FreeGroupingLists();
  kit.FreeMatrixData();
  host_.WorkingMsg(false);
  QMainWindow::closeEvent(event);
}

// Returns the form to its state before activation. The camera, drag offsets and tick counts are
// left alone here because FormActivate resets them.
void TOrdination3DForm::FreeGraph() {
  plot_ = PlotKind::None;
  activated_ = false;
  graph_ = {};
  files_ = {};
  vectors_.clear();
  rowColours_.clear();
  legend_.clear();
  legendTitle_.clear();
  scene_ = {};
  image_ = {};
  texts_.clear();
  hint_.clear();
  scatterButton_->setChecked(false);
  jointButton_->setChecked(false);
  UpdateButtons();
}

void TOrdination3DForm::FormActivate() {
  if (activated_) return;
  if (!picture_.Init()) {
    host_.ShowError(picture_.Error().toStdString());
    // This can run inside showEvent, so the close is queued until that event is finished.
    // activated_ stays false, which keeps both plot buttons without effect meanwhile.
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  // Read again here because the settings may have changed since the constructor or the last close.
  options_ = FromSettings(settings_->Graph3DOptions);
  const int shift = camera_.viewportShift;  // kept for the whole run
  camera_ = Camera{};
  camera_.viewportShift = shift;
  dragOffsets_.clear();
  quadrants_ = GetQuadrants(camera_, {});
  builtQuadrants_ = quadrants_;
  paintBoxHint_.clear();  // until a plot is chosen
  addedToSecond_ = false;
  // Starting values only: Rebuild passes them to BuildScene as the previous counts and then stores
  // the counts it got.
  tickCounts_ = {8, 8, 8};
  const graph::GraphFileNames names = host_.GraphFiles();
  graph_ = {};
  files_ = {};
  const bool read = graph::ReadGraphFiles(graph_, files_, names.Row, names.Col,
                                          [this](const std::string& m) { host_.ShowError(m); });
  if (!read) {
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  graph_.AxisCount = 3;
  // Clamped before the cast so that a stored number outside 0 to 2 cannot become an unknown mode;
  // 7 would be taken as 2.
  graph_.AxisScaling =
      static_cast<graph::AxisScalingMode>(std::clamp<int>(host_.GraphOptions().AxisScaling, 0, 2));
  // Runs after the axis count and scaling are set, as both are part of the graph it recalculates.
  graph::RecalcCoordinates(graph_);
  MakeRowColours();
  // Set only once reading has succeeded; ScatterPlotClick and JointPlotClick do nothing until
  // then.
  activated_ = true;
  UpdateKnobPanel();
  SetRotateHints();
  UpdateButtons();
}

// Fills rowColours_ and the legend from the chosen grouping variable. Each early return leaves
// them empty, and an empty legend_ is what makes LegendShown false.
void TOrdination3DForm::MakeRowColours() {
  rowColours_.clear();
  legend_.clear();
  legendTitle_.clear();
  graph::GraphKit& kit = host_.Kit();
  kit.PointCount = {static_cast<int>(graph_.RowPoints.size()),
                    graph_.ColPoints ? static_cast<int>(graph_.ColPoints->size()) : 0};
  // The groups are the second matrix's rows: none when it has not one row per point (the
  // 2-D window disables its Groups menu in that state). The list is made afresh, not
  // added to the one another window made.
  if (!SecondMatchesRows()) return;
  kit.GroupingVariables.reset();
  kit.MakeGroupingVariableList();
  if (!options_.colorCode || !kit.GroupingVariables || kit.GroupingVariables->empty()) return;
  // The list is known not to be empty here, so the upper bound is at least 0. With three variables
  // a stored choice of 5 picks index 2.
  const int chosen =
      std::clamp(kit.GroupVariable, 0, static_cast<int>(kit.GroupingVariables->size()) - 1);
  if (!kit.LoadMatrixData(graph::MatrixWhich::Second)) return;
  const graph::GroupingVariable& variable = (*kit.GroupingVariables)[std::size_t(chosen)];
  if (const std::optional<std::string> refusal = kit.GroupCodeRefusal(variable)) {
    host_.ShowError(*refusal);
    return;
  }
  const int column = variable.Column;
  std::vector<double> values;
  // A row too short for the column still adds a 0, so that values keeps one entry per matrix row
  // and the groups line up with the points by index.
  for (const auto& row : kit.MatrixData)
    values.push_back(column >= 0 && static_cast<std::size_t>(column) < row.size()
                         ? row[static_cast<std::size_t>(column)]
                         : 0.0);
  const Groups groups = MakeGroups(values);
  if (!groups.ok) {
    host_.ShowError(
        model::CategoryLimitMsg((*kit.GroupingVariables)[static_cast<std::size_t>(chosen)].Name));
    return;
  }
  const auto& order = host_.GraphOptions().GraphOptions.LegendColorOrder;
  rowColours_ = RowColours(groups, std::vector<int>(order.begin(), order.end()),
                           static_cast<int>(graph_.RowPoints.size()), options_);
  legendTitle_ = (*kit.GroupingVariables)[static_cast<std::size_t>(chosen)].Name;
  for (std::size_t g = 0; g < groups.values.size(); ++g) {
    // A group's legend colour is copied from its first row, so legend and points agree; the plain
    // row symbol colour stands in when there is no such row.
    const int first = groups.firstRow[g];
    legend_.push_back({GroupText(groups.values[g]),
                       first >= 0 && static_cast<std::size_t>(first) < rowColours_.size()
                           ? rowColours_[static_cast<std::size_t>(first)]
                           : CodeColour(options_.colorSymbolsRow, options_.background)});
  }
}

// Fills graph_.JointPlotList and vectors_ from the second matrix, taking the scores from the
// column file for a biplot or from the matrix header otherwise. It may return false with the job
// half done; JointPlotClick then clears both.
bool TOrdination3DForm::MakeJointList() {
  vectors_.clear();
  graph::GraphKit& kit = host_.Kit();
  const std::optional<graph::MatrixHeader> second = kit.OpenMatrix(graph::MatrixWhich::Second);
  if (!second || !kit.LoadMatrixData(graph::MatrixWhich::Second)) return false;
  // Correlations pair matrix rows with points by position, so the counts must be equal.
  if (kit.MatrixDataRows != static_cast<int>(graph_.RowPoints.size())) {
    host_.ShowError(graph::RowsAgainstPointsMsg(host_.Matrix(1).Name, kit.MatrixDataRows,
                                                static_cast<int>(graph_.RowPoints.size())));
    return false;
  }
  std::vector<graph::JointPlotItem> items;
  std::vector<bool> hasColumn;
  if (graph_.BiplotLines) {
    // The lines after the column points: name and three biplot scores each.
    const auto names = host_.GraphFiles();
    std::ifstream in(names.Col.value_or(""));
    if (!in) {
      host_.ShowError("File access error " + names.Col.value_or(""));
      return false;
    }
    std::string line;
    // Two leading lines and one line per column point come first: with 10 column points 12 lines
    // are skipped and the 13th is the first biplot line.
    const int skip = 2 + files_.PointCount[1];
    for (int i = 0; i < skip && std::getline(in, line); ++i) {
    }
    std::vector<char> types(second->ColTypes.begin(), second->ColTypes.end());
    std::vector<std::pair<std::string, Vec3>> lines;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      // Padded to 8 + 3 * 12 = 44 characters, so that every fixed-width field can be cut out;
      // substr would throw if it began past the end of a short line.
      line.resize(std::max<std::size_t>(line.size(), 44), ' ');
      auto field = [&](std::size_t at) {
        return ParseNumber(std::string_view(line).substr(at, 12));
      };
      // The name fills characters 0 to 7, and the scores start at 8, 20 and 32. A missing third
      // score counts as 0, but a line without the first or second ends the list.
      const auto a = field(8), b = field(20), c = field(32);
      if (!a || !b) break;
      std::string name = line.substr(0, 8);
      // An all-blank name also works: npos + 1 wraps to 0 and the whole string is erased.
      name.erase(name.find_last_not_of(' ') + 1);
      name.erase(0, name.find_first_not_of(' '));
      lines.push_back({name, {*a, *b, c.value_or(0.0f)}});
    }
    const std::vector<int> columns = BiplotColumns(static_cast<int>(lines.size()), types);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      graph::JointPlotItem it;
      it.Name = text::SheetText::fromBytes(lines[i].first);
      // A negative column means that the line has no matrix column; it stays in the list, but
      // hasColumn marks it as having no correlations.
      it.Column = columns[i];
      it.Score[1] = lines[i].second.x;
      it.Score[2] = lines[i].second.y;
      it.Score[3] = lines[i].second.z;
      items.push_back(it);
      hasColumn.push_back(columns[i] >= 0);
    }
  } else {
    for (const auto& it : graph::JointPlotItemsOf(*second))
      if (it.Column >= 0 && static_cast<std::size_t>(it.Column) < second->ColTypes.size() &&
          second->ColTypes[static_cast<std::size_t>(it.Column)] == 'Q') {
        items.push_back(it);
        hasColumn.push_back(true);
      }
  }
  if (items.empty()) {
    host_.ShowError("Second matrix has no \"Q\" quantitative variables");
    return false;
  }
  graph_.JointPlotList = items;
  // Must follow the assignment above: the loop below reads each item's Coord from the recalculated
  // list.
  graph::RecalcCoordinates(graph_);
  std::vector<Vec3> r;
  for (auto& it : *graph_.JointPlotList) {
    Vec3 v;
    if (it.Column >= 0) {
      v.x = Pearson(kit, it.Column, graph_.RowPoints, 1);
      v.y = Pearson(kit, it.Column, graph_.RowPoints, 2);
      v.z = Pearson(kit, it.Column, graph_.RowPoints, 3);
    }
    it.R[1] = v.x;
    it.R[2] = v.y;
    it.R[3] = v.z;
    // r, vectors_ and hasColumn grow in the same order, one entry per item, because ApplyCutoff
    // gets them as parallel lists.
    r.push_back(v);
    vectors_.push_back({it.Name, {}, AxesOf(it.Coord), false});
  }
  std::string cutoffText = host_.GraphOptions().VariableCutoff;
  for (char& ch : cutoffText)
    if (ch == ',') ch = '.';
  // Together with the comma change this turns ",35" into "0.35" before parsing.
  if (!cutoffText.empty() && cutoffText.front() == '.') cutoffText.insert(0, "0");
  // Text that is no number gives 0.2, and a number outside 0 to 2 is pulled to the nearer end.
  const float cutoff = std::clamp(ParseNumber(cutoffText).value_or(0.2f), 0.0f, 2.0f);
  ApplyCutoff(vectors_, r, hasColumn, cutoff);
  return true;
}

void TOrdination3DForm::ScatterPlotClick() {
  if (plot_ == PlotKind::Scatter) {
    // The click may have toggled the button off, so it is checked again while its plot stays up.
    scatterButton_->setChecked(true);
    return;
  }
  if (!activated_ || busy_) return;
  graph3DFileName_.clear();
  vectors_.clear();
  graph_.JointPlotList.reset();
  SetHint();
  // Must be set before Rebuild, which returns at once for PlotKind::None.
  plot_ = PlotKind::Scatter;
  scatterButton_->setChecked(true);
  jointButton_->setChecked(false);
  UpdateButtons();
  Rebuild();
}

void TOrdination3DForm::JointPlotClick() {
  if (plot_ == PlotKind::Joint) {
    jointButton_->setChecked(true);
    return;
  }
  if (!activated_ || busy_) return;
  graph3DFileName_.clear();
  // On failure no plot remains: the partly filled lists are dropped, and the null image makes the
  // box paint white.
  if (!MakeJointList()) {
    vectors_.clear();
    graph_.JointPlotList.reset();
    jointButton_->setChecked(false);
    plot_ = PlotKind::None;
    image_ = {};
    texts_.clear();
    box_->update();
    UpdateButtons();
    return;
  }
  SetHint();
  plot_ = PlotKind::Joint;
  jointButton_->setChecked(true);
  scatterButton_->setChecked(false);
  UpdateButtons();
  Rebuild();
}

void TOrdination3DForm::Rebuild() {
  if (plot_ == PlotKind::None) return;
  SceneInput in;
  // Rows keep the order of RowPoints, the order in which rowColours_ was made.
  for (const auto& p : graph_.RowPoints) in.rows.push_back({p.Name, AxesOf(p.Coord)});
  in.rowColours = rowColours_;
  if (graph_.ColPoints) {
    in.hasCols = true;
    for (const auto& p : *graph_.ColPoints) in.cols.push_back({p.Name, AxesOf(p.Coord)});
  }
  in.speciesAs = static_cast<SpeciesAs>(files_.SpeciesDisplay);
  in.centroid = AxesOf(graph_.Centroid);
  in.vectors = vectors_;
  in.biplotTail = graph_.BiplotLines;
  in.vectorScale = static_cast<float>(std::clamp<int>(host_.GraphOptions().VectorScale, 1, 1000));
  in.proportionOfMax = graph_.AxisScaling == graph::AxisScalingMode::ProportionOfMax;
  in.quadrants = quadrants_;
  in.previousTickCounts = tickCounts_;
  // Built into a local first, so an empty result shows its message and leaves the current scene
  // and picture in place.
  Scene built = BuildScene(in, options_);
  if (built.empty) {
    host_.ShowError(built.message);
    return;
  }
  scene_ = std::move(built);
  ++builds_;
  builtQuadrants_ = quadrants_;
  for (int k = 0; k < 3; ++k) tickCounts_[k] = scene_.ticks[k].count;
  Draw();
}

QFont TOrdination3DForm::FontOf(TextRole role) const {
  // The role's number is the index into the stored fonts. The size is held to 4 to 72 because Qt
  // rejects point sizes of 0 or less.
  const model::TGraphFont& f = settings_->Graph3DFonts[static_cast<std::size_t>(role)];
  QFont font(QString::fromStdString(f.Name));
  font.setPointSize(std::clamp(f.Size, 4, 72));
  return font;
}

void TOrdination3DForm::Draw() {
  if (plot_ == PlotKind::None || scene_.empty) return;
  const QSize size = SurfaceSize();
  image_ = picture_.Render(scene_, camera_, size.width(), size.height(), ToolbarHeight());
  // Cleared before the null check, so a failed render leaves no labels from the previous view.
  texts_.clear();
  if (image_.isNull()) {
    if (!picture_.Error().isEmpty()) host_.ShowError(picture_.Error().toStdString());
    box_->update();
    return;
  }
  LabelInput li;
  li.scene = &scene_;
  li.options = &options_;
  li.camera = camera_;
  li.quadrants = quadrants_;
  // The viewport is given the surface plus the toolbar: a surface 600 high under a toolbar of 40
  // passes 640.
  li.viewport = ViewportFor(size.width(), size.height() + ToolbarHeight(), ToolbarHeight(),
                            camera_.viewportShift);
  li.surfaceHeight = size.height();
  // vectorOrder holds indices into vectors_, so the names are passed in the scene's order rather
  // than the list's.
  for (int i : scene_.vectorOrder)
    li.vectorNames.push_back(vectors_[static_cast<std::size_t>(i)].name);
  // Measures with the same font and text conversion as DrawnLabels, so the places chosen here fit
  // the rectangles drawn later.
  texts_ = PlaceLabels(li, [this](TextRole role, const std::string& t) {
    const QFontMetrics m(FontOf(role));
    return TextSize{m.horizontalAdvance(graph::fromDataText(t)), m.height()};
  });
  box_->update();
}

}  // namespace fw::view3d

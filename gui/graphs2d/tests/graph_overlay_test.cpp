// Overlays, grouping, point labels and dragging in the 2-D ordination graph window on
// the offscreen platform: r and tau of a quantitative overlay against values computed
// with R (reference/overlay_reference.R and its .out), the legend of a categorical
// variable of the second matrix checked on the rendered pixels, the 32-group and
// 600-label limits, and labels dragged with Ctrl along one direction per axis pair.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/grouping.h"
#include "fenwix/graph/recording_canvas.h"
#include "fenwix/graph/symbol_order_form.h"
#include "fenwix/graph/view_dialogs.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/model/paths.h"
#include "graph_window_fixture.h"
#include "gui_fakes.h"

namespace fw::graph {
namespace {

constexpr double kFloatRel = 2e-6;

// Eight rows on three axes; the main matrix's variable "Moist" (Q) and "Kind" (C).
const std::vector<float> kAxis1{1.5f, -0.75f, 0.25f, 2.25f, -1.5f, 0.5f, -0.25f, 1.0f};
const std::vector<float> kAxis2{-0.5f, 1.25f, 0.75f, -1.0f, 2.0f, 0.0f, -1.75f, 0.5f};
const std::vector<float> kMoist{3, 7, 5, 2, 8, 5, 6, 4};
const std::vector<float> kHabitat{3, 1, 2, 3, 2, 1, 1, 3};

std::string eightRows() {
  std::string s = header("NMS of plots", 8);
  for (std::size_t i = 0; i < kAxis1.size(); ++i)
    s += pointLine("P" + std::to_string(i + 1), {kAxis1[i], kAxis2[i], 0.125 * double(i)});
  return s;
}

std::string manyRows(int n) {
  std::string s = header("many", n);
  for (int i = 0; i < n; ++i)
    s += pointLine("R" + std::to_string(i + 1), {double(i % 37), double(i % 23), 0.0});
  return s;
}

std::unique_ptr<Window> overlayWindow() {
  auto w = std::make_unique<Window>(eightRows(), std::nullopt);
  w->host.section.AxisScaling = 0;  // raw scores
  w->host.mainRows = w->host.secondRows = 8;
  std::vector<MatrixRow> main, second;
  for (std::size_t i = 0; i < kMoist.size(); ++i) {
    main.push_back({kMoist[i], kHabitat[i]});
    second.push_back({100.0f + float(i), kHabitat[i], float(i % 2)});
  }
  w->matrices.set(MatrixWhich::Main, {"Moist", "Kind"}, "QC", main);
  w->matrices.set(MatrixWhich::Second, {"Elev", "Habitat", "Kind"}, "QCC", second);
  w->host.second = true;
  return w;
}

TEST(GraphOverlay, QuantitativeVariableShowsRAndTauOfTheIndependentValues) {
  auto w = overlayWindow();
  w->form->resize(900, 720);
  w->show();
  w->child<QToolButton>("OverlayMainSpeedButton")->click();
  QApplication::processEvents();
  TGraphMainForm& f = *w->form;
  ASSERT_EQ(f.GraphKind(), kOverlayMain);
  ASSERT_TRUE(f.CurrentOverlay().OverlayActive);
  const OverlayStatistics& s = f.CurrentOverlay().Stats;
  // reference/overlay_reference.out
  EXPECT_TRUE(fwtest::nearRel(s.X.R, -0.997414903, kFloatRel));
  EXPECT_TRUE(fwtest::nearRel(s.TauX.Tau, -0.981980506, kFloatRel));
  EXPECT_TRUE(fwtest::nearRel(s.X.Slope, -1.638554217, kFloatRel));
  EXPECT_TRUE(fwtest::nearRel(s.X.Intercept, 5.614457831, kFloatRel));
  EXPECT_TRUE(fwtest::nearRel(s.Y.R, 0.598014657, kFloatRel));
  EXPECT_TRUE(fwtest::nearRel(s.TauY.Tau, 0.545544726, kFloatRel));
  EXPECT_TRUE(fwtest::nearRel(s.Y.Slope, 0.976917349, kFloatRel));
  EXPECT_TRUE(fwtest::nearRel(s.Y.Intercept, 4.847356664, kFloatRel));
  EXPECT_EQ(s.Captions[0], "Moist");
  EXPECT_EQ(s.Captions[3], "r = -.997");
  EXPECT_EQ(s.Captions[4], "tau = -.982");
  EXPECT_EQ(s.Captions[6], "r =  .598");
  EXPECT_EQ(s.Captions[7], "tau =  .546");
  // The side plots flank the scatter plot; the combo box offers the matrix's columns.
  const Rect& b = f.Layout().Bounds;
  QWidget* lower = f.OverlayPlot(0);
  QWidget* left = f.OverlayPlot(1);
  ASSERT_TRUE(lower->isVisible() && left->isVisible());
  EXPECT_EQ(lower->y(), b.bottom + 6);
  EXPECT_EQ(left->x() + left->width(), b.left - 6);
  EXPECT_EQ(w->child<QComboBox>("OverlayVarComboBox")->count(), 2);
  savePng(w->client(), "graph2d_overlay_moist.png");
  // The saved graph takes in the side plots and the legend.
  EXPECT_EQ(f.GetGraphWidth(), f.Layout().GraphWidth);
  EXPECT_EQ(f.GetGraphWidth(), f.Layout().Legend.right - f.Layout().Overlay.Left.Bounds.left);
  w->host.answers = {(w->dir / "overlay.bmp").string()};
  f.SaveGraphAsClick();
  const QImage saved(QString::fromStdString((w->dir / "overlay.bmp").string()));
  EXPECT_EQ(saved.width(), f.GetGraphWidth() + 12);
  savePng(saved, "graph2d_overlay_moist_saved.png");

  // Reflecting the horizontal axis turns the signs of r and tau with it.
  w->child<QToolButton>("HorizontalSpeedButton")->click();
  EXPECT_TRUE(fwtest::nearRel(f.CurrentOverlay().Stats.X.R, 0.997414903, kFloatRel));
  EXPECT_EQ(f.CurrentOverlay().Stats.Captions[4], "tau =  .982");
  w->child<QToolButton>("HorizontalSpeedButton")->click();

  // The next variable is categorical: no side plots, and a main-matrix column does not
  // change the grouping (the second matrix's first grouping variable, "Habitat").
  f.OverlaySpinButtonDownClick();
  EXPECT_EQ(f.CurrentOverlay().OverlayIndex, 1);
  EXPECT_FALSE(f.CurrentOverlay().QuantitativeOverlay);
  EXPECT_FALSE(lower->isVisible());
  EXPECT_EQ(w->kit.GroupVariable, 0);
  EXPECT_EQ(f.GroupLegend().Title, "Habitat");
}

// The user's Esc or Abort, pressed while the window lets the window system run: on the
// poll numbered `abortAt` (0: never), Esc in the window, or Abort on the statistics panel
// while it shows.
struct AbortOnPoll final : GraphHost {
  TGraphMainForm* form = nullptr;
  int polls = 0;
  int abortAt = 0;
  void ProcessMessages() override {
    if (++polls != abortAt) return;
    auto* panel = form->findChild<QWidget*>(QStringLiteral("StatisticsPanel"));
    if (panel && panel->isVisible()) {
      form->findChild<QPushButton*>(QStringLiteral("AbortButton"))->click();
      return;
    }
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form, &esc);
  }
  void WorkingMsg(bool) override {}
  void AbortNextPoll() { abortAt = polls + 1; }
};

// Esc or Abort stops the loop that runs then and no later one: each long loop of the window
// (the overlay's Kendall tau, the correlations, the percent of variance) starts with the
// request cleared, and a tau that was stopped says so instead of showing a value. After
// each abort the next overlay shows Moist's tau with both axes (reference/overlay_reference.out).
TEST(GraphAbort, AnAbortStopsItsOwnLoopAndNoLaterOne) {
  auto w = overlayWindow();
  w->host.folder = (w->dir / "").string();
  w->show();
  TGraphMainForm& f = *w->form;
  AbortOnPoll user;
  user.form = &f;
  w->kit.SetHost(&user);
  const auto moistAgain = [&] {
    if (f.GraphKind() != kOverlayMain) {
      f.OverlayMainSpeedButtonClick();
    } else {
      f.OverlaySpinButtonDownClick();  // "Kind", categorical: no tau
      f.OverlaySpinButtonUpClick();
    }
    EXPECT_EQ(f.CurrentOverlay().OverlayIndex, 0);
    return std::pair(f.CurrentOverlay().Stats.Captions[4], f.CurrentOverlay().Stats.Captions[7]);
  };
  const std::pair<std::string, std::string> moist{"tau = -.982", "tau =  .546"};
  f.OverlayMainSpeedButtonClick();
  ASSERT_EQ(f.GraphKind(), kOverlayMain);

  // Esc with nothing running, then the next overlay.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&f, &esc);
  EXPECT_EQ(moistAgain(), moist);

  // Esc while the overlay's tau is computed: both taus say they were stopped.
  f.OverlaySpinButtonDownClick();
  user.AbortNextPoll();
  f.OverlaySpinButtonUpClick();
  EXPECT_EQ(f.CurrentOverlay().Stats.Captions[4], std::string(kTauStopped));
  EXPECT_EQ(f.CurrentOverlay().Stats.Captions[7], std::string(kTauStopped));
  EXPECT_FALSE(f.CurrentOverlay().Stats.TauX.ok);
  EXPECT_EQ(moistAgain(), moist);

  // Abort in the correlations: "User aborted", and the next report and overlay are whole.
  user.AbortNextPoll();
  f.CorrelationsButtonClick(0);
  EXPECT_TRUE(f.StatisticsMemo()->toPlainText().trimmed().endsWith("User aborted"));
  f.CorrelationsButtonClick(0);
  EXPECT_TRUE(f.StatisticsMemo()->toPlainText().contains(
      QStringLiteral("\nMoist      -.997   .995  -.982")))
      << f.StatisticsMemo()->toPlainText().toStdString();
  EXPECT_EQ(moistAgain(), moist);

  // Abort in the percent of variance, then an overlay.
  w->host.dialogScript = [](QDialog& d) {
    dynamic_cast<TPercentOfVarianceNewForm&>(d).DistanceRadioGroup[3]->setChecked(true);
    return int(QDialog::Accepted);
  };
  user.AbortNextPoll();
  f.PercentVarianceSpeedButtonClick();
  EXPECT_TRUE(f.StatisticsMemo()->toPlainText().trimmed().endsWith("User aborted"));
  EXPECT_EQ(moistAgain(), moist);
  w->kit.SetHost(nullptr);
}

// The pixels of `shape` in `colour` at size `size` drawn on the background alone, 11 x 11.
QImage symbolPatch(int shape, Color colour, int size, Color background) {
  QImage img(11, 11, QImage::Format_RGB32);
  img.fill(QColor(background.r, background.g, background.b));
  QPainter painter(&img);
  QtCanvas canvas(painter, 96);
  DrawSymbol(canvas, {5, 5}, shape, colour, size);
  return img;
}

TEST(GraphOverlay, CategoricalVariableOfTheSecondMatrixGivesALegendInTheLegendOrder) {
  auto w = overlayWindow();
  model::TGraphOptions& o = w->host.section.GraphOptions;
  o.SymbolCode = o.ColorCode = o.ShowLegend = true;
  o.ShowLegendFrame = true;
  o.LegendSymbolOrder[0] = 5;  // filled shapes, so each symbol's centre has its colour
  o.LegendSymbolOrder[1] = 1;
  o.LegendSymbolOrder[2] = 3;
  o.LegendColorOrder[0] = 2;
  o.LegendColorOrder[1] = 0;
  o.LegendColorOrder[2] = 6;
  w->form->resize(900, 720);
  w->show();
  w->child<QToolButton>("OverlaySecondSpeedButton")->click();
  QApplication::processEvents();
  TGraphMainForm& f = *w->form;
  ASSERT_EQ(f.GraphKind(), kOverlaySecond);
  // "Elev", then "Kind": the categorical overlay groups by its own variable.
  w->form->OverlayVarComboBoxChange(2);
  EXPECT_EQ(f.GroupLegend().Title, "Kind");
  EXPECT_EQ(w->kit.GroupVariable, 1);
  EXPECT_EQ(w->kit.PendingGroupVariable, 0);
  // Back to "Elev" (quantitative): the user's grouping variable returns; then "Habitat".
  w->form->OverlayVarComboBoxChange(0);
  EXPECT_EQ(w->kit.GroupVariable, 0);
  f.OverlaySpinButtonDownClick();
  QApplication::processEvents();
  EXPECT_EQ(f.GroupLegend().Title, "Habitat");
  EXPECT_EQ(f.GroupLegend().Captions, (std::vector<std::string>{"1", "2", "3"}));
  ASSERT_TRUE(w->kit.ColorList.has_value());
  EXPECT_EQ(*w->kit.ColorList, (std::vector<int>{2, 0, 1, 2, 1, 0, 0, 2}));
  ASSERT_TRUE(f.LegendPlot()->isVisible());

  const QImage img = w->client();
  savePng(img, "graph2d_groups_legend.png");
  const ScatterLayout& L = f.Layout();
  const Color bg = BackgroundColor(GraphBackground::Gray);
  const int size = o.SymbolsRow % 32;
  const std::array<int, 3> shapes{5, 1, 3}, colours{2, 0, 6};
  for (int k = 0; k < 3; ++k) {
    const Color c = PaletteColor(colours[std::size_t(k)], false, GraphBackground::Gray);
    ASSERT_NE(c, bg);
    const Rect& label = L.LegendLabels[std::size_t(k)];
    const Point centre{L.Legend.left + L.SymbolX, label.top + label.height() / 2};
    const QImage want = symbolPatch(shapes[std::size_t(k)], c, size, bg);
    int differing = 0;
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 11; ++x)
        differing += img.pixel(centre.x - 5 + x, centre.y - 5 + y) != want.pixel(x, y);
    EXPECT_EQ(differing, 0) << "legend entry " << k;
  }
  // Each row's symbol has its group's colour at its centre.
  for (std::size_t i = 0; i < f.Ordination().RowPoints.size(); ++i) {
    const GraphPoint& p = f.Ordination().RowPoints[i];
    const Point at = PlotPixel(L, p.Coord[1], p.Coord[2]);
    const int g = (*w->kit.ColorList)[i];
    EXPECT_EQ(pixel(img, L.Bounds.left + at.x, L.Bounds.top + at.y),
              PaletteColor(colours[std::size_t(g)], false, GraphBackground::Gray))
        << p.Name.bytes();
  }

  // The legend is dragged as a whole and stays there after a new layout.
  QWidget* legend = f.LegendPlot();
  const QPoint before = legend->pos();
  f.LabelMouseDown(std::nullopt, true, {100, 100});
  f.LabelDragOver({130, 110}, false);
  EXPECT_TRUE(f.LabelEndDrag());
  EXPECT_EQ(legend->pos(), before + QPoint(30, 10));
  f.FormResize();
  EXPECT_EQ(legend->pos(), before + QPoint(30, 10));
}

TEST(GraphOverlay, MoreThan32GroupsAreRefusedWithTheCategoryMessage) {
  auto w = std::make_unique<Window>(manyRows(33), std::nullopt);
  w->host.second = true;
  w->host.secondRows = 33;
  std::vector<MatrixRow> rows;
  for (int i = 0; i < 33; ++i) rows.push_back({float(i)});
  // The variable's name in the worksheets' bytes, in the message as its letters.
  w->matrices.set(MatrixWhich::Second, {"Pl\xF6t1"}, "C", rows);
  w->show();
  w->child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  EXPECT_EQ(
      w->host.errors,
      std::vector<std::string>{
          "Maximum displayable categories is 32.\nThe 'Pl\xC3\xB6t1' category exceeds that."});
  EXPECT_FALSE(w->kit.ColorList.has_value());
  EXPECT_FALSE(w->form->LegendPlot()->isVisible());
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, mods);
  QApplication::sendEvent(target, &e);
}

TEST(GraphLabels, CtrlDragMovesALabelAlongOneAxisAndItsOffsetSurvivesAxisSwitches) {
  Window w(kRows, kCols);
  w.host.section.GraphOptions.LabelPointsRow = true;
  w.form->resize(820, 700);
  w.show();
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  TGraphMainForm& f = *w.form;
  QWidget* plot = f.ScatterPlot();
  const QtTextMeasurer measurer;
  const auto rectOfS1 = [&] {
    const ScatterDrawInputs in = f.DrawInputs();
    const Size size = measurer.textExtent(
        ToCanvasFont(w.host.section.GraphFonts[kFontRowLabels], {}), plot->logicalDpiY(), "S1");
    return PointLabelRect(f.Layout(), f.Ordination(), f.FileState(), in, 0, 0, size);
  };
  const Rect start = rectOfS1();
  const QPoint grab(start.left + 2, start.top + start.height() / 2);
  const LabelId s1{LabelKind::RowPoint, 0};
  ASSERT_EQ(LabelAt(f.Layout(), f.Ordination(), f.FileState(), f.DrawInputs(), measurer,
                    plot->logicalDpiY(), {grab.x(), grab.y()}),
            s1);

  // Ctrl with a first step mostly sideways: the whole drag stays horizontal.
  sendMouse(plot, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
  sendMouse(plot, QEvent::MouseMove, grab + QPoint(12, 4), Qt::NoButton, Qt::LeftButton,
            Qt::ControlModifier);
  sendMouse(plot, QEvent::MouseMove, grab + QPoint(30, 40), Qt::NoButton, Qt::LeftButton,
            Qt::ControlModifier);
  sendMouse(plot, QEvent::MouseButtonRelease, grab + QPoint(30, 40), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(f.LabelPlaces().Offset(s1, 1), (Point{30, 0}));
  EXPECT_EQ(rectOfS1().left, start.left + 30);
  EXPECT_EQ(rectOfS1().top, start.top);
  EXPECT_FALSE(w.kit.Dragging);

  // 1 vs 3 has its own place (none dragged); back in 1 vs 2 the dragged place returns.
  w.child<QToolButton>("A1vs3SpeedButton")->click();
  EXPECT_EQ(f.LabelPlaces().Offset(s1, 2), (Point{0, 0}));
  w.child<QToolButton>("A1vs2SpeedButton")->click();
  EXPECT_EQ(rectOfS1().left, start.left + 30);

  // Without Ctrl a drag follows the mouse both ways; a right button drags nothing.
  sendMouse(plot, QEvent::MouseButtonPress, grab + QPoint(31, 0), Qt::LeftButton, Qt::LeftButton);
  sendMouse(plot, QEvent::MouseMove, grab + QPoint(43, 5), Qt::NoButton, Qt::LeftButton);
  sendMouse(plot, QEvent::MouseButtonRelease, grab + QPoint(43, 5), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(f.LabelPlaces().Offset(s1, 1), (Point{42, 5}));
  f.LabelMouseDown(std::nullopt, false, {0, 0});
  f.LabelDragOver({50, 50}, false);
  EXPECT_FALSE(f.LabelEndDrag());
}

TEST(GraphLabels, RightClickTogglesALabelAndTheDialogRefuses601MarkedPoints) {
  Window w(manyRows(601), std::nullopt);
  w.form->resize(820, 700);
  w.show();
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  TGraphMainForm& f = *w.form;
  const GraphPoint& p = f.Ordination().RowPoints[5];
  const Point at = PlotPixel(f.Layout(), p.Coord[1], p.Coord[2]);
  f.PaintBoxMouseDown(Qt::RightButton, at);
  f.PaintBoxMouseUp(Qt::RightButton, at);
  ASSERT_EQ(f.FileState().LabelShown[0].size(), 601u);
  EXPECT_TRUE(f.FileState().LabelShown[0][5]);
  EXPECT_TRUE(w.host.errors.empty());

  // A right click on empty space opens "Label Points" with the toggled label marked.
  int shown = 0;
  w.host.dialogScript = [&](QDialog& d) {
    auto* list = d.findChild<QListWidget*>(QStringLiteral("StandsListBox"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Label Points"));
    EXPECT_TRUE(list->item(5)->isSelected());
    EXPECT_FALSE(d.findChild<QListWidget*>(QStringLiteral("SpeciesListBox"))->isVisible());
    ++shown;
    list->selectAll();
    return int(QDialog::Accepted);
  };
  f.PaintBoxMouseDown(Qt::RightButton, {1, 1});
  f.PaintBoxMouseUp(Qt::RightButton, {1, 1});
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(w.host.errors, std::vector<std::string>{LabelLimitText("Stands", 601)});
  EXPECT_EQ(
      std::count(f.FileState().LabelShown[0].begin(), f.FileState().LabelShown[0].end(), true), 1);

  // 600 marked points are labelled.
  w.host.dialogScript = [](QDialog& d) {
    auto* list = d.findChild<QListWidget*>(QStringLiteral("StandsListBox"));
    list->selectAll();
    list->item(0)->setSelected(false);
    return int(QDialog::Accepted);
  };
  f.PaintBoxMouseDown(Qt::RightButton, {1, 1});
  f.PaintBoxMouseUp(Qt::RightButton, {1, 1});
  EXPECT_EQ(w.host.errors.size(), 1u);
  EXPECT_EQ(
      std::count(f.FileState().LabelShown[0].begin(), f.FileState().LabelShown[0].end(), true),
      600);
}

TEST(GraphLabels, LabellingAListOfMoreThan600PointsAsksToTurnItOff) {
  Window w(manyRows(601), std::nullopt);
  w.host.section.GraphOptions.LabelPointsRow = true;
  w.host.yesNo = {false, true};
  w.show();
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  ASSERT_EQ(w.host.questions.size(), 1u);
  EXPECT_EQ(w.host.questions[0], LabelLimitQuestion("Stands", 601));
  // No keeps the option, and the question comes again with the next plot.
  EXPECT_TRUE(w.host.section.GraphOptions.LabelPointsRow);
  EXPECT_FALSE(w.form->FileState().LabelsCreated[0]);
  w.form->UpdatePreferences();
  ASSERT_EQ(w.host.questions.size(), 2u);
  EXPECT_FALSE(w.host.section.GraphOptions.LabelPointsRow);
}

TEST(GraphDialogs, LabelPointsClearEmptiesOnlyItsOwnList) {
  app();
  TPtLabelForm form({{"S1", true}, {"S2", true}}, {{"sp1", true}}, "Plots", "Taxa");
  EXPECT_EQ(form.StandsLabel->text(), QStringLiteral("Plots"));
  form.SpeciesClearButton->click();
  EXPECT_EQ(form.Marks(0), (std::vector<bool>{true, true}));
  EXPECT_EQ(form.Marks(1), (std::vector<bool>{false}));
}

// The questions a dialog asked, answered in order (No / Cancel when none is left).
struct ScriptedAsk {
  std::vector<bool> answers;
  std::vector<std::pair<AskKind, std::string>> asked;
  DialogAsk fn() {
    return [this](AskKind k, const std::string& text) {
      asked.emplace_back(k, text);
      if (answers.empty()) return false;
      const bool a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
  }
};

TEST(GraphDialogs, VectorTranslationAsksOnceForRawScoresAndNoColumnsAndNoneNeverAsks) {
  app();
  VectorsState s;
  s.AxisCount = 3;
  s.Divisors = {1, 2, 4};
  s.ObservationsPerUnit = 2;
  s.AxisScaling = 2;  // min to max
  s.PlotPointsCol = true;
  s.GraphColOpen = true;
  {
    ScriptedAsk ask;
    ask.answers = {true};
    TVectorsForm form(s, ask.fn());
    EXPECT_EQ(form.ObservationsListBox->currentRow(), 1);
    form.TranslationRadioGroup[1]->setChecked(true);
    EXPECT_TRUE(form.TranslateAllAxesCheckBox->isEnabled());
    form.GroupedByButtons[1]->setChecked(true);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_EQ(ask.asked.size(), 1u);
    EXPECT_EQ(ask.asked[0].first, AskKind::InformationYesNo);
    EXPECT_EQ(ask.asked[0].second,
              "Vector translation requires scaling from raw scores,\rand both column points and "
              "labels options be "
              "disabled.\rDo you wish those settings made for you now and continue?");
  }
  EXPECT_EQ(s.AxisScaling, 0);
  EXPECT_FALSE(s.PlotPointsCol);
  EXPECT_EQ(s.Translation, 1);
  EXPECT_EQ(s.GroupedBy, 2);
  EXPECT_EQ(s.ObservationsPerUnit, 2);

  s.AxisScaling = 1;
  s.Translation = 0;
  ScriptedAsk none;
  TVectorsForm form(s, none.fn());
  EXPECT_FALSE(form.TranslateAllAxesCheckBox->isEnabled());
  form.accept();
  EXPECT_TRUE(none.asked.empty());
  EXPECT_EQ(s.AxisScaling, 1);

  // No observation unit chosen: OK on the message keeps the dialog open, Cancel cancels it.
  ScriptedAsk zero;
  zero.answers = {true, false};
  TGridForm grid(s, zero.fn());
  grid.ObservationsListBox->clearSelection();
  grid.accept();
  EXPECT_EQ(grid.result(), 0);
  EXPECT_EQ(zero.asked.at(0),
            (std::pair{AskKind::ErrorOkCancel, std::string(kZeroObservationsMsg)}));
  grid.accept();
  EXPECT_EQ(grid.result(), QDialog::Rejected);
}

TEST(GraphDialogs, RepeatedRotationThreeNextsAndOnePreviousLeaveTwiceTheStep) {
  app();
  int total = 0;
  TRepeatRotateForm form(30, 0, [&](int d) { return total += d; });
  form.NextButtonClick();
  form.NextButtonClick();
  form.NextButtonClick();
  form.PreviousButtonClick();
  EXPECT_EQ(total, 60);
  EXPECT_EQ(form.TotalDegreesLabel->text(), QStringLiteral("60"));
  EXPECT_EQ(form.Degrees(), 30);
  form.RotationSpinEdit->setValue(0);
  EXPECT_FALSE(form.NextButton->isEnabled());
  EXPECT_FALSE(form.PreviousButton->isEnabled());
}

TEST(GraphDialogs, EnvelopeNeedsAnAxisForEveryTickedMatrixAndParametersRefuseBlankNames) {
  app();
  ScriptedAsk ask;
  ask.answers = {true};
  TEnvelopeForm env(true, true, 2, ask.fn());
  env.MainMatrixCheckBox->setChecked(true);
  env.SecondMatrixCheckBox->setChecked(true);
  EXPECT_FALSE(env.MAxisCheckBoxes[2]->isEnabled());  // no third axis
  env.MAxisCheckBoxes[0]->setChecked(true);
  env.accept();
  EXPECT_EQ(env.result(), 0);
  EXPECT_EQ(ask.asked.at(0).second, kEnvelopeChoiceMsg);
  env.SAxisCheckBoxes[1]->setChecked(true);
  env.accept();
  EXPECT_EQ(env.result(), QDialog::Accepted);

  ScriptedAsk blank;
  TSpreadParamsForm params({"Axis 1", "Axis 2", "Axis 3"}, false, true, blank.fn());
  EXPECT_FALSE(params.ZAxisEdit->isEnabled());
  params.XAxisEdit->setText(QStringLiteral("  NMS1 "));
  params.SpeciesNameEdit->setText(QStringLiteral("   "));
  params.accept();
  EXPECT_EQ(params.result(), 0);
  EXPECT_EQ(params.XAxisEdit->text(), QStringLiteral("NMS1"));
  EXPECT_EQ(blank.asked.at(0), (std::pair{AskKind::ErrorOk, std::string("Entry is blank")}));
}

}  // namespace
}  // namespace fw::graph

namespace fw::graph {
namespace {

TEST(GraphDialogs, GroupsSymbolsAndColorsPickersDefaultsAndEscape) {
  app();
  model::TGraphOptions o;
  o.LegendSymbolOrder[0] = 7;
  o.LegendColorOrder[0] = 9;
  {
    std::vector<int> helpAsked;
    TLegendSymbolOrderForm form(o, nullptr, [&](int c) { helpAsked.push_back(c); });
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Groups Symbols And Colors"));
    // F1 and Help ask for its page.
    EXPECT_TRUE(fwgui::PressKey(form, Qt::Key_F1));
    form.findChild<QPushButton*>(QStringLiteral("HelpBtn"))->click();
    form.hide();
    EXPECT_EQ(helpAsked, (std::vector<int>{4546, 4546}));
    EXPECT_EQ(form.SymbolTags[0], 7);
    form.DefaultSymbolsButtonClick();
    form.DefaultColorsButtonClick();
    for (int i = 0; i < 32; ++i) {
      EXPECT_EQ(form.SymbolTags[std::size_t(i)], i);
      EXPECT_EQ(form.ColorTags[std::size_t(i)], i);
    }
    // Group 1's colour picked as entry 31, which shows white on a black background.
    form.SetBackgroundIndex(2);
    form.ColorImageClick(0);
    ASSERT_TRUE(form.ColorsDrawGrid->isVisibleTo(&form));
    EXPECT_EQ(form.PickerCell(), 0);
    form.SetPickerCell(31);
    form.LeavePicker();
    EXPECT_FALSE(form.ColorsDrawGrid->isVisibleTo(&form));
    EXPECT_EQ(form.ColorTags[0], 31);
    const QImage img = form.ColorImages[0]->grab().toImage();
    EXPECT_EQ(pixel(img, 7, 7), (Color{255, 255, 255}));
    // A symbol picker of the fourth column opens left of its image.
    form.SymbolImageClick(31);
    EXPECT_LT(form.SymbolsDrawGrid->x() + form.SymbolsDrawGrid->width(),
              form.SymbolImages[31]->x());
    form.SetPickerCell(12);
    form.EscapePicker();
    EXPECT_EQ(form.SymbolTags[31], 31);
    form.accept();
  }
  EXPECT_EQ(o.LegendSymbolOrder[0], 0);
  EXPECT_EQ(o.LegendColorOrder[0], 31);
  EXPECT_EQ(o.LegendColorOrder[31], 31);

  // Esc with a picker open closes the picker only; Cancel stores nothing.
  TLegendSymbolOrderForm form(o, nullptr, {});
  form.SymbolImageClick(3);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&form, &esc);
  EXPECT_EQ(form.result(), 0);
  form.ColorTags[3] = 5;
  QApplication::sendEvent(&form, &esc);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(o.LegendColorOrder[3], 3);
}

}  // namespace
}  // namespace fw::graph

namespace fw::graph {
namespace {

TEST(GraphLabels, EditedAxisTitleSurvivesAxisSwitchesAndEscKeepsTheOldText) {
  Window w(kRows, kCols);
  w.form->resize(820, 700);
  w.show();
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  TGraphMainForm& f = *w.form;
  const auto type = [&](LabelId id, const QString& text, int key) {
    f.EditDblClick(id);
    auto* editor = static_cast<QLineEdit*>(f.LabelEditor());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(w.kit.LabelEditing);
    editor->setText(text);
    QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(editor, &k);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(w.kit.LabelEditing);
  };
  type({LabelKind::XAxisTitle, 0}, QStringLiteral("Moisture"), Qt::Key_Return);
  EXPECT_EQ(f.Titles().AxisNames[1], "Moisture");
  type({LabelKind::YAxisTitle, 0}, QStringLiteral("Light"), Qt::Key_Escape);
  EXPECT_EQ(f.Titles().AxisNames[2], "Axis 2");
  type({LabelKind::RowPoint, 2}, QStringLiteral("Plot 3"), Qt::Key_Enter);
  EXPECT_EQ(PointCaption(f.Ordination(), f.DrawInputs(), 0, 2), "Plot 3");
  // 1 vs 3 shows axis 1 horizontally too; 2 vs 3 does not.
  w.child<QToolButton>("A1vs3SpeedButton")->click();
  EXPECT_EQ(f.Titles().XCaption(f.Ordination()), "Moisture");
  w.child<QToolButton>("A2vs3SpeedButton")->click();
  EXPECT_EQ(f.Titles().XCaption(f.Ordination()), "Axis 2");
  w.child<QToolButton>("A1vs2SpeedButton")->click();
  EXPECT_EQ(f.Titles().XCaption(f.Ordination()), "Moisture");
}

}  // namespace
}  // namespace fw::graph

namespace fw::graph {
namespace {

// 161 rows evenly along axis 1 (and back along axis 2) with a variable linear in axis 1:
// the weighted moving mean ("EnvelopeStdDev" 0) of a straight line is that line, and so
// is the regression line, which runs through every symbol. The side plots' curve lies on
// it within a pixel, away from the ends where the mean leans inwards, and inside the side
// plot's box, in every scaling.
TEST(GraphOverlay, TheSmoothedCurveRunsThroughItsPointsInsideTheSidePlot) {
  constexpr int kLineRows = 161;
  std::string rows = header("line", kLineRows);
  std::vector<MatrixRow> main;
  for (int i = 0; i < kLineRows; ++i) {
    const double a = -2.0 + 0.025 * i;
    rows += pointLine("R" + std::to_string(i + 1), {a, -a / 2, 0.0});
    main.push_back({static_cast<float>(2 * a + 10)});
  }
  for (const int scaling : {0, 1, 2}) {
    SCOPED_TRACE(scaling);
    Window w(rows, std::nullopt);
    w.host.section.AxisScaling = static_cast<std::int16_t>(scaling);
    w.host.mainRows = kLineRows;
    w.matrices.set(MatrixWhich::Main, {"Slope"}, "Q", main);
    model::TGraphOptions& o = w.host.section.GraphOptions;
    o.Envelope = o.Regression = true;
    o.EnvelopeStdDev = "0";
    o.Flexibility = 20;
    o.ColorEnvelopeLines = 4;
    o.ColorRegressionLines = 0;
    w.form->resize(900, 720);
    w.show();
    w.form->OverlayMainSpeedButtonClick();
    ASSERT_TRUE(w.form->CurrentOverlay().OverlayActive);
    const Color envelope = PaletteColor(o.ColorEnvelopeLines, false, w.kit.Styles.GraphColor);
    const Color regression = PaletteColor(o.ColorRegressionLines, false, w.kit.Styles.GraphColor);
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(side);
      QtTextMeasurer measurer;
      RecordingCanvas canvas(measurer);
      w.form->PaintOverlaySide(canvas, side, false);
      std::vector<Point> curve, line;
      for (const RecordedOp& op : canvas.ops()) {
        if (op.op != CanvasOp::LineTo && op.op != CanvasOp::MoveTo) continue;
        if (op.pen.color == envelope) curve.push_back(op.points.back());
        if (op.pen.color == regression) line.push_back(op.points.back());
      }
      ASSERT_GT(curve.size(), 50u);
      ASSERT_EQ(line.size(), 2u);
      const OverlaySide& s =
          side == 0 ? w.form->Layout().Overlay.Lower : w.form->Layout().Overlay.Left;
      const bool lower = side == 0;
      // The regression line's value pixel at an axis pixel.
      const auto onLine = [&](int at) {
        const double a0 = lower ? line[0].x : line[0].y, a1 = lower ? line[1].x : line[1].y;
        const double v0 = lower ? line[0].y : line[0].x, v1 = lower ? line[1].y : line[1].x;
        return v0 + (at - a0) * (v1 - v0) / (a1 - a0);
      };
      const int from = lower ? curve.front().x : std::min(curve.front().y, curve.back().y);
      const int to = lower ? curve.back().x : std::max(curve.front().y, curve.back().y);
      const int margin = (to - from) / 5;
      int compared = 0;
      for (const Point& p : curve) {
        EXPECT_TRUE(p.x >= 0 && p.x <= s.Bounds.width() && p.y >= 0 && p.y <= s.Bounds.height())
            << p.x << "," << p.y;
        const int at = lower ? p.x : p.y;
        if (at < from + margin || at > to - margin) continue;
        ++compared;
        EXPECT_NEAR(lower ? p.y : p.x, onLine(at), 1.0) << "at " << at;
      }
      EXPECT_GT(compared, 30);
    }
  }
}

}  // namespace
}  // namespace fw::graph

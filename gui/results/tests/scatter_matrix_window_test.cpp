// The scatterplot matrix window on the offscreen platform: reading the chosen variables
// through the graph kit at every showing, the 3 x 3 matrix, jitter under a fixed source,
// a saved bitmap with the symbol's colour at a point, the emptied record after closing,
// the preferences dialog's jittering bars and F1.
#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "fenwix/graph/primitives.h"
#include "fenwix/graph/recording_canvas.h"
#include "fenwix/graphout/image_files.h"
#include "fenwix/results_gui/scatter_matrix_form.h"
#include "fenwix/results_gui/scatter_matrix_options_form.h"
#include "fw_test.h"
#include "result_host.h"

namespace fw::results_gui {
namespace {

// A label of the matrix: typed text, or a name as its worksheet holds it.
using LabelText = decltype(graph::MatrixText::Text);

struct MatrixWindow {
  fwtest::TempDir dir;
  ScriptedResultHost host;
  graph::FakeMatrices matrices;
  graph::GraphKit& kit = host.services.BindMatrices(&matrices);
  std::unique_ptr<TScatterMatrixForm> form;
  MatrixWindow() {
    graph::app();
    // Ten units along A; B rises with A, C is constant.
    std::vector<graph::MatrixRow> rows;
    for (int k = 0; k < 10; ++k) rows.push_back({float(k), float(3 * k + 1), 2.5f});
    matrices.set(graph::MatrixWhich::Main, {"A", "B", "C"}, "QQQ", rows);
    host.services.description = "Gradient plots";
    form = std::make_unique<TScatterMatrixForm>(host);
    Choose();
    form->SetJitterSource([n = 0]() mutable { return (n++ % 4) * 0.25; });
    form->resize(520, 520);
  }
  void Choose() {
    graph::ScatterMatrixChoice main;
    main.Selected = {{0, "A"}, {1, "B"}, {2, "C"}};
    main.Rows = 10;
    ASSERT_EQ(graph::ChooseScatterMatrixVariables(form->Variables(), main, {}), std::nullopt);
  }
  void show() {
    form->show();
    QApplication::processEvents();
  }
};

// Every item of the menus is enabled with the matrix shown (a printer present) and does
// its work: a dialog, a file, the printer, the clipboard, the jitter, help, closing.
TEST(ScatterMatrixWindow, EveryMenuItemIsEnabledAndDoesItsWork) {
  MatrixWindow w;
  graph::FakeHost& s = w.host.services;
  s.printer = true;
  DialogLog dialogs;
  s.dialogScript = dialogs.Script();
  w.show();
  const auto picture = (w.dir / "walk.bmp").string();
  TScatterMatrixForm& f = *w.form;
  const auto down = [&f](const char* button) {
    return [&f, button] { return f.findChild<QToolButton*>(button)->isChecked(); };
  };
  std::vector<MenuStep> steps =
      WithFrameSteps(s, dialogs, f, picture,
                     {
                         {"XJitter1", down("XJitterSpeedButton")},
                         {"YJitter1", down("YJitterSpeedButton")},
                         {"Preferences1", dialogs.Took<TScatterMatrixOptionsForm>()},
                     });
  // This window has a page of its own on using help.
  for (MenuStep& step : steps)
    if (std::string_view(step.item) == "HowToUseHelp1") step.done = AskedHelp(s, 7503);
  WalkMenus(f.MenuBar(), steps);
}

TEST(ScatterMatrixWindow, F1OpensTheWindowsHelpPage) {
  MatrixWindow w;
  w.show();
  w.form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get(), fwtest::kHangLimitMs));
  QTest::keyClick(w.form.get(), Qt::Key_F1);
  EXPECT_EQ(w.host.services.helpAsked, std::vector<int>{3});
}

TEST(ScatterMatrixWindow, ShowsTheChosenVariablesAsAThreeByThreeMatrix) {
  MatrixWindow w;
  w.show();
  ASSERT_TRUE(w.form->Loaded());
  EXPECT_EQ(w.form->windowTitle(), "Scatterplot Matrix");
  const graph::ScatterMatrixLayout& l = w.form->GetLayout();
  ASSERT_TRUE(l.Valid);
  EXPECT_EQ(l.Names.size(), 3u);
  EXPECT_EQ(graph::ShownText(l.Title), "Gradient plots");
  EXPECT_EQ(w.form->Record().Items[1].MaxValue, 28.0f);
  EXPECT_FALSE(w.form->Action("OpenGraph")->isVisible());
  // The names stand on the diagonal: each one inside its own cell.
  const int cell = w.form->Record().CellSize;
  for (int i = 0; i < 3; ++i) {
    const graph::Rect& b = l.Names[std::size_t(i)].Box;
    const int cx = (b.left + b.right) / 2 - l.PaintBox.left - 6;
    const int cy = (b.top + b.bottom) / 2 - (l.PaintBox.bottom - 6 - w.form->Record().MatrixSize);
    EXPECT_EQ(cx / cell, i);
    EXPECT_EQ(cy / cell, i);
  }
}

TEST(ScatterMatrixWindow, JitterIsReproducibleUnderASourceAndGoneAtTheNextShowing) {
  MatrixWindow w;
  w.show();
  const graph::Point plain =
      graph::ScatterMatrixPoint(w.form->Record(), w.form->GetLayout(), 1, 0, 3, false, false);
  w.form->JitterClick(0);
  EXPECT_TRUE(w.form->XJitter());
  EXPECT_TRUE(w.form->findChild<QToolButton*>("XJitterSpeedButton")->isChecked());
  const std::vector<double> first = w.form->Record().Items[0].Jittered;
  // Draw k of A is (k mod 4) / 4 of 5 % of A's range 9.
  EXPECT_NEAR(first[3], 3 + 0.75 * 0.45, 1e-6);
  const graph::Point jittered =
      graph::ScatterMatrixPoint(w.form->Record(), w.form->GetLayout(), 1, 0, 3, true, false);
  EXPECT_NE(jittered.x, plain.x);
  EXPECT_EQ(jittered.y, plain.y);
  w.form->close();
  EXPECT_EQ(w.form->Record().Count, 0);  // closing empties the record
  w.Choose();
  w.show();
  EXPECT_FALSE(w.form->XJitter());
  EXPECT_FALSE(w.form->findChild<QToolButton*>("XJitterSpeedButton")->isChecked());
  EXPECT_TRUE(w.form->Loaded());
}

TEST(ScatterMatrixWindow, ASavedBitmapHasTheSymbolColourAtAPoint) {
  MatrixWindow w;
  w.host.options.ScatterMatrixOptions.SymbolsScatterMatrix = 7 * 32 + 3;  // a filled disc
  w.host.options.ScatterMatrixOptions.ColorSymbols = 0;
  w.show();
  const auto bmp = w.dir / "matrix.bmp";
  w.form->SaveGraphTo(bmp.string(), 3);
  const QImage image(QString::fromStdString(bmp.string()));
  ASSERT_FALSE(image.isNull());
  const graph::ScatterMatrixLayout& l = w.form->GetLayout();
  EXPECT_EQ(image.width(), l.PaintBox.width());
  const graph::Point p = graph::ScatterMatrixPoint(w.form->Record(), l, 1, 0, 5, false, false);
  const graph::Color red = graph::PaletteColor(0, false, graph::GraphBackground::White);
  EXPECT_EQ(image.pixelColor(p.x - l.PaintBox.left, p.y - l.PaintBox.top),
            QColor(red.r, red.g, red.b));
}

TEST(ScatterMatrixWindow, PrintsThroughThePrintDialog) {
  MatrixWindow w;
  w.host.services.printer = true;
  w.host.services.pdf = w.dir / "matrix.pdf";
  w.show();
  w.form->PrintClick();
  ASSERT_EQ(w.host.services.printDialogs.size(), 1u);
  EXPECT_EQ(w.host.services.printDialogs[0].second, 4510);
  EXPECT_EQ(fwtest::readFile(w.host.services.pdf).substr(0, 4), "%PDF");
}

// The title and the names on the diagonal move with the left button without jittering
// the points again, a double click edits them in place, and the next showing puts them
// back.
TEST(ScatterMatrixWindow, TheTitleAndTheNamesAreDraggedAndEditedOnScreen) {
  MatrixWindow w;
  w.show();
  w.form->JitterClick(0);
  const graph::ScatterMatrixLayout& l = w.form->GetLayout();
  const graph::ScatterMatrixLayout before = l;
  const std::vector<double> jittered = w.form->Record().Items[0].Jittered;
  QWidget* box = w.form->PaintBox();

  Drag(box, Inside(l.Names[1].Box), {30, -12});
  EXPECT_EQ(l.Names[1].Box.left, before.Names[1].Box.left + 30);
  EXPECT_EQ(l.Names[1].Box.top, before.Names[1].Box.top - 12);
  EXPECT_EQ(l.Names[0].Box, before.Names[0].Box);
  EXPECT_EQ(w.form->Record().Items[0].Jittered, jittered);
  Drag(box, Inside(l.Title.Box), {0, 20});
  EXPECT_EQ(l.Title.Box.top, before.Title.Box.top + 20);

  Mouse(box, QEvent::MouseButtonDblClick, Inside(l.Names[2].Box));
  ASSERT_TRUE(w.form->LabelEditor());
  EXPECT_EQ(w.form->LabelEditor()->text(), "C");
  EXPECT_EQ(w.form->LabelEditor()->font().family(), "Small Fonts");  // the names' font
  w.form->LabelEditor()->setText("Soil pH");
  QTest::keyClick(w.form->LabelEditor(), Qt::Key_Return);
  EXPECT_EQ(l.Names[2].Text, LabelText(std::string("Soil pH")));
  EXPECT_EQ(l.Names[1].Box.left, before.Names[1].Box.left + 30);  // still where it was put

  w.form->close();
  w.Choose();
  w.show();
  EXPECT_EQ(l.Names[2].Text, LabelText(text::SheetText("C")));
  EXPECT_EQ(l.Names[1].Box, before.Names[1].Box);
}

// A variable's name is the worksheet's bytes, drawn through the one conversion: a name whose
// bytes also read as UTF-8 ("\xC3\xA9paiss", "épaiss" so read) is the worksheet's
// "Ã©paiss" on the canvas (the screen, the metafiles and the bitmaps draw through it) and
// in the label's editor; a name typed there is drawn as typed.
TEST(ScatterMatrixWindow, NamesAreDrawnAsTheWorksheetsLetters) {
  MatrixWindow w;
  graph::ScatterMatrixChoice main;
  main.Selected = {{0, "\xC3\xA9paiss"},
                   {1,
                    "\x8A"
                    "umava"},
                   {2, "C"}};
  main.Rows = 10;
  ASSERT_EQ(graph::ChooseScatterMatrixVariables(w.form->Variables(), main, {}), std::nullopt);
  w.show();
  const auto drawn = [&] {
    graph::FixedPitchMeasurer measurer;
    graph::RecordingCanvas canvas(measurer);
    w.form->PaintAndDraw(canvas, false);
    std::vector<std::string> texts;
    for (const graph::RecordedOp& op : canvas.ops())
      if (op.op == graph::CanvasOp::TextOut) texts.push_back(op.text);
    return texts;
  };
  const auto has = [](const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  };
  const std::vector<std::string> texts = drawn();
  EXPECT_TRUE(has(texts, "\xC3\x83\xC2\xA9paiss"));  // "Ã©paiss" in UTF-8
  EXPECT_TRUE(has(texts, "\xC5\xA0umava"));          // "Šumava"
  EXPECT_FALSE(has(texts, "\xC3\xA9paiss"));
  const graph::ScatterMatrixLayout& l = w.form->GetLayout();
  Mouse(w.form->PaintBox(), QEvent::MouseButtonDblClick, Inside(l.Names[0].Box));
  ASSERT_TRUE(w.form->LabelEditor());
  EXPECT_EQ(w.form->LabelEditor()->text(), QStringLiteral("\u00C3\u00A9paiss"));
  w.form->LabelEditor()->setText(QStringLiteral("\u00E9paisseur"));
  QTest::keyClick(w.form->LabelEditor(), Qt::Key_Return);
  EXPECT_TRUE(has(drawn(), "\xC3\xA9paisseur"));
}

TEST(ScatterMatrixWindow, AMatrixThatCannotBeReadClosesTheWindow) {
  MatrixWindow w;
  w.matrices.headers[0].reset();  // the main matrix window is closed
  w.show();
  EXPECT_FALSE(w.form->Loaded());
  QApplication::processEvents();
  EXPECT_FALSE(w.form->isVisible());
}

TEST(ScatterMatrixOptions, EqualJitteringMovesBothBarsAndDefaultsRestoreTheStyles) {
  graph::app();
  graph::FakeHost services;
  model::TScatterMatrixOptions o;
  o.XJitteringPercent = 8;
  o.YJitteringPercent = 3;
  o.SymbolsScatterMatrix = 33;
  TScatterMatrixOptionsForm form(o, model::DefaultScatterMatrixFonts, services, 1);
  EXPECT_EQ(form.XTrackBar->value(), 3);  // stored 8 and 3 open as 3 and 3
  EXPECT_EQ(form.YTrackBar->value(), 3);
  form.XTrackBar->setValue(12);
  EXPECT_EQ(form.YTrackBar->value(), 12);
  EXPECT_EQ(form.YLabel->text(), "Y: 12 %");
  form.EqualJittering->setChecked(false);
  form.XTrackBar->setValue(7);
  EXPECT_EQ(form.YTrackBar->value(), 12);
  QPushButton* pageDefaults = nullptr;
  for (QPushButton* b : form.findChildren<QPushButton*>())
    if (b->text() == "&Page Defaults") pageDefaults = b;
  ASSERT_NE(pageDefaults, nullptr);
  form.Pages()->setCurrentIndex(1);
  pageDefaults->click();
  form.accept();
  const model::TScatterMatrixOptions& r = form.Options();
  EXPECT_EQ(std::tuple(r.SymbolsScatterMatrix, r.ColorSymbols, r.WeightFrame, r.XJitteringPercent,
                       r.YJitteringPercent),
            std::tuple(std::uint16_t{193}, 4, std::uint16_t{2}, 5, 5));
}

}  // namespace
}  // namespace fw::results_gui

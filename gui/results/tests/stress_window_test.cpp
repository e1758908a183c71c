// The NMS scree plot window on the offscreen platform through a scripted host: reading
// files of both kinds, the refused file and its line, and the preferences dialog's
// rules and checks.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <fstream>

#include "fenwix/graph/primitives.h"
#include "fenwix/model/paths.h"
#include "fenwix/results/strfile.h"
#include "fenwix/results_gui/stress_graph_form.h"
#include "fenwix/results_gui/stress_options_form.h"
#include "result_host.h"

namespace fw::results_gui {
namespace {

// Three dimensionalities as the NMS engine writes them; randomized runs or not.
std::string StrText(bool randomized) {
  std::string t = stress::head(randomized, "Gradient plots", 3);
  const float real[] = {37.2f, 14.1f, 9.8f};
  for (int k = 0; k < 3; ++k)
    t += randomized
             ? stress::bothLine(real[k], real[k] + 1, real[k] + 2, 40.0f - k, 45.0f - k, 48.5f - k)
             : stress::realLine(real[k], real[k] + 1, real[k] + 2);
  return t;
}

struct ShownStress {
  fwtest::TempDir dir;
  ScriptedResultHost host;
  std::unique_ptr<TStressGraphForm> form;
  explicit ShownStress(const std::string& text) {
    graph::app();
    host.files[kStressKind] = (dir.path() / "STRESS.STR").string();
    std::ofstream(host.files[kStressKind], std::ios::binary) << text;
    form = std::make_unique<TStressGraphForm>(host);
    form->resize(600, 420);
    form->show();
    QApplication::processEvents();
  }
};

TEST(StressWindow, DrawsBothCurvesOfAFileWithRandomizedRuns) {
  ShownStress w(StrText(true));
  ASSERT_TRUE(w.form->Loaded());
  EXPECT_EQ(w.form->windowTitle(), "NMS Scree Plot - STRESS.STR");
  const resultcore::StressLayout& L = w.form->View().GetLayout();
  EXPECT_TRUE(L.Valid);
  EXPECT_TRUE(L.RandomizedPart);
  EXPECT_TRUE(L.RealPart);
  EXPECT_FLOAT_EQ(w.form->View().ScaleMax(), 50.0f);  // 48.5 rounded up to the step of 10
  // The picture: the real-data line in its colour between the first two records.
  const graph::Color c = graph::PaletteColor(w.host.options.StressOptions.RealDataLineColor, false,
                                             graph::GraphBackground::White);
  const unsigned line = (unsigned(c.r) << 16) | (unsigned(c.g) << 8) | c.b;
  const QImage image = w.form->RenderImage(100, false);
  const graph::Point p = w.form->View().StressPoint(0, 37.2f);
  const graph::Point q = w.form->View().StressPoint(1, 14.1f);
  const graph::Point mid{(p.x + q.x) / 2, (p.y + q.y) / 2};
  bool found = false;
  for (int dy = -2; dy <= 2; ++dy)
    found = found || (image.pixel(mid.x, mid.y + dy) & 0xFFFFFF) == line;
  EXPECT_TRUE(found);
}

TEST(StressWindow, AnErrorInTheSecondDataLineNamesLineSixAndTheWindowCloses) {
  std::string t = stress::head(false, "t", 3) + stress::realLine(30, 31, 32) + "   x\r\n";
  ShownStress w(t);
  const std::string file = (w.dir.path() / "STRESS.STR").string();
  EXPECT_FALSE(w.form->Loaded());
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_EQ(w.host.services.errors[0], file + " invalid stress file. Error in line 6");
  QApplication::processEvents();
  EXPECT_FALSE(w.form->isVisible());
  // The refused file is forgotten: the program no longer offers the plot for it.
  EXPECT_EQ(w.host.files[kStressKind], "");
  // A head without data is no stress file either.
  std::ofstream(file, std::ios::binary) << stress::head(false, "t", 2);
  w.host.files[kStressKind] = file;
  w.form->show();
  QApplication::processEvents();
  ASSERT_EQ(w.host.services.errors.size(), 2u);
  EXPECT_EQ(w.host.services.errors[1], file + " invalid stress file.");
}

TEST(StressPreferences, RealDataAloneDisablesTheRandomizedControlsAndChecksTheTop) {
  ShownStress w(StrText(false));
  ASSERT_TRUE(w.form->Loaded());
  std::vector<std::string> shown;
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TStressOptionsForm&>(d);
    EXPECT_FALSE(f.Check("RandomizedLinesPlot")->isEnabled());
    EXPECT_FALSE(f.Check("RandomizedSymbolsPlot")->isEnabled());
    EXPECT_FALSE(f.ColorPicker(0)->isEnabled());
    EXPECT_FALSE(f.SymbolPicker(0)->isEnabled());
    EXPECT_FALSE(f.Weight(2)->isEnabled());
    EXPECT_TRUE(f.ColorPicker(1)->isEnabled());
    shown.push_back(f.StressMaxEdit->text().toStdString());
    f.Check("RealDataSymbolsPlot")->click();  // sets the top to the real maximum
    shown.push_back(f.StressMaxEdit->text().toStdString());
    f.StressMaxEdit->clear();
    QTest::keyClicks(f.StressMaxEdit, "3x7");  // a key of no number is refused
    shown.push_back(f.StressMaxEdit->text().toStdString());
    f.accept();  // below the largest stress
    f.StressMaxEdit->setText("100.5");
    f.accept();  // above 100
    f.StressMaxEdit->setText("");
    f.accept();  // blank
    f.StressMaxEdit->setText("100");
    f.accept();
    return f.result();
  };
  w.form->PreferencesClick();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "40.00000");  // the rounded top of the window
  EXPECT_EQ(shown[1], "37.20000");
  EXPECT_EQ(shown[2], "37");
  ASSERT_EQ(w.host.services.errors.size(), 3u);
  for (const std::string& e : w.host.services.errors)
    EXPECT_EQ(e.rfind("Value not in the range", 0), 0u) << e;
  EXPECT_EQ(w.host.services.errors[0], std::string("Value not in the range\n\n37") +
                                           fw::model::SystemNumberLocale().decimal + "2 to 100");
  EXPECT_FLOAT_EQ(w.form->View().ScaleMax(), 100.0f);
  EXPECT_FALSE(w.host.options.StressOptions.RealDataSymbolsPlot);
}

TEST(StressPreferences, NothingToPlotKeepsTheDialogOnTheFormatPage) {
  ShownStress w(StrText(true));
  std::string page;
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TStressOptionsForm&>(d);
    for (const char* c : {"RandomizedLinesPlot", "RealDataLinesPlot", "RandomizedSymbolsPlot",
                          "RealDataSymbolsPlot"})
      f.Check(c)->setChecked(false);
    f.Pages()->setCurrentIndex(TPreferencesDialog::kStyles);
    f.accept();
    page = f.Pages()->currentIndex() == 0 ? "format" : "other";
    f.Check("RandomizedLinesPlot")->click();  // the randomized maximum comes back
    EXPECT_EQ(f.StressMaxEdit->text(), "48.50000");
    f.reject();
    return f.result();
  };
  w.form->PreferencesClick();
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_EQ(w.host.services.errors[0], "Nothing to plot. Please check one of the Curves To Plot.");
  EXPECT_EQ(page, "format");
  EXPECT_TRUE(w.host.options.StressOptions.RealDataLinesPlot);  // Cancel kept nothing
}

// The titles and the legend move with the left button, the legend's samples with it; a
// double click edits a title or a legend label in place; reading the file again puts all
// back.
TEST(StressWindow, LabelsAreDraggedAndEditedOnScreen) {
  ShownStress w(StrText(true));
  ASSERT_TRUE(w.form->Loaded());
  QWidget* box = w.form->PaintBox();
  const resultcore::StressLayout& L = w.form->View().GetLayout();
  const resultcore::StressLayout before = L;
  const graph::Rect real = L.LegendLabels[0].Box;

  Drag(box, Inside(L.DimensionsTitle.Box), {-30, -20});
  EXPECT_EQ(L.DimensionsTitle.Box.left, before.DimensionsTitle.Box.left - 30);
  EXPECT_EQ(L.DimensionsTitle.Box.top, before.DimensionsTitle.Box.top - 20);
  EXPECT_EQ(L.Legend, before.Legend);

  // Grabbing "Real Data" moves the whole legend: box, labels and samples.
  Drag(box, Inside(real), {-50, 40});
  EXPECT_EQ(L.Legend.left, before.Legend.left - 50);
  EXPECT_EQ(L.Legend.top, before.Legend.top + 40);
  EXPECT_EQ(L.LegendLabels[2].Box.top, before.LegendLabels[2].Box.top + 40);
  EXPECT_EQ(L.RealSampleX, before.RealSampleX - 50);
  EXPECT_EQ(L.RandomizedSampleX, before.RandomizedSampleX - 50);
  EXPECT_EQ(L.Title.Box, before.Title.Box);

  // The upright axis title and a legend label are edited in place.
  Mouse(box, QEvent::MouseButtonDblClick, Inside(L.StressTitle.Box));
  ASSERT_TRUE(w.form->LabelEditor());
  EXPECT_EQ(w.form->LabelEditor()->text(), "Stress");
  w.form->LabelEditor()->setText("Final stress");
  QTest::keyClick(w.form->LabelEditor(), Qt::Key_Return);
  EXPECT_EQ(L.StressTitle.Text, "Final stress");
  EXPECT_GT(L.StressTitle.Box.height(), before.StressTitle.Box.height());
  Mouse(box, QEvent::MouseButtonDblClick, Inside(L.LegendLabels[0].Box));
  ASSERT_TRUE(w.form->LabelEditor());
  w.form->LabelEditor()->setText("Observed");
  QTest::keyClick(w.form->LabelEditor(), Qt::Key_Return);
  EXPECT_EQ(L.LegendLabels[0].Text, "Observed");

  w.host.services.answers = {w.host.files[kStressKind]};
  w.form->OpenGraphClick();
  EXPECT_EQ(L.StressTitle.Text, "Stress");
  EXPECT_EQ(L.LegendLabels[0].Text, "Real Data");
  EXPECT_EQ(L.Legend, before.Legend);
  EXPECT_EQ(L.DimensionsTitle.Box, before.DimensionsTitle.Box);
}

}  // namespace
}  // namespace fw::results_gui

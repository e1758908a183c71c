// The species-area curves window on the offscreen platform through a scripted host:
// reading, the refused file, picture files, clipboard, print and the preferences dialog.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <fstream>

#include "fenwix/graph/primitives.h"
#include "fenwix/results_gui/species_curves_form.h"
#include "fenwix/results_gui/species_curves_options_form.h"
#include "result_host.h"

namespace fw::results_gui {
namespace {

// A species-area file of eight subset sizes, as the engine writes it.
std::string SpaText(int countInHead = 8) {
  std::string t = spa::spaHead("Gradient plots", countInHead);
  for (int m = 1; m < 8; ++m)
    t += spa::spaCurveLine(float(3 * m) - 0.1f * m * m, 1.0f / m, 1.0f - 0.1f * m, 0.05f);
  t += spa::spaLastLine(16.0f, 0.0f);
  return t;
}

struct Window {
  fwtest::TempDir dir;
  ScriptedResultHost host;
  std::unique_ptr<TSpeciesCurvesGraphForm> form;
  explicit Window(const std::string& text = SpaText()) {
    graph::app();
    host.files[kSpeciesAreaKind] = (dir.path() / "SPPAREA.SPA").string();
    std::ofstream(host.files[kSpeciesAreaKind], std::ios::binary) << text;
    form = std::make_unique<TSpeciesCurvesGraphForm>(host);
    form->resize(600, 420);
    form->show();
    QApplication::processEvents();
  }
};

TEST(SpeciesWindow, ReadsItsFileWhenShownAndCaptionsIt) {
  Window w;
  ASSERT_TRUE(w.form->Loaded()) << (w.host.services.errors.empty() ? ""
                                                                   : w.host.services.errors[0]);
  EXPECT_EQ(w.form->windowTitle(), "Species-area Curves - SPPAREA.SPA");
  EXPECT_EQ(w.form->View().Curves().points.size(), 8u);
  EXPECT_TRUE(w.form->View().GetLayout().Valid);
  EXPECT_FALSE(w.form->Action("SaveGraph")->isEnabled());  // until Save Graph As
}

TEST(SpeciesWindow, AFileWhoseCountDoesNotFitIsRefusedAndTheWindowCloses) {
  Window w(SpaText(900000));
  EXPECT_FALSE(w.form->Loaded());
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_NE(w.host.services.errors[0].find(" invalid species-area curves file."),
            std::string::npos);
  QApplication::processEvents();
  EXPECT_FALSE(w.form->isVisible());
  // A missing file: "Could not access " and its name.
  w.host.files[kSpeciesAreaKind] = (w.dir.path() / "none.spa").string();
  w.form->show();
  QApplication::processEvents();
  ASSERT_EQ(w.host.services.errors.size(), 2u);
  EXPECT_EQ(w.host.services.errors[1], "Could not access " + w.host.files[kSpeciesAreaKind]);
}

// A name typed without extension is saved in the type chosen under "Files of type".
TEST(SpeciesWindow, SaveGraphAsWritesTheTypeChosenInTheDialog) {
  Window w;
  w.host.services.answers = {(w.dir.path() / "curves").string()};
  w.host.services.chosenTypes = {1};  // Windows Metafile
  w.form->SaveGraphAsClick();
  EXPECT_EQ(w.form->GraphFileKind(), 2);
  EXPECT_EQ(fwtest::readFile(w.dir.path() / "curves.wmf").substr(0, 4), "\xD7\xCD\xC6\x9A");
  EXPECT_FALSE(std::filesystem::exists(w.dir.path() / "curves"));
  // A reader of Windows metafiles takes the file and finds the picture's texts in it.
  if (HaveTool("wmf2svg")) {
    std::string svg;
    const std::string command =
        "wmf2svg " + (w.dir.path() / "curves.wmf").string() + " 2>/dev/null";
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[4096];
      for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) svg.append(buf, n);
      EXPECT_EQ(pclose(p), 0);
    }
    for (const char* text : {"Gradient plots", "Number of Subplots", "Species"})
      EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
}

TEST(SpeciesWindow, SaveGraphAsWritesBmpJpegAndEmf) {
  Window w;
  const QSize box = w.form->PaintBox()->size();
  w.host.services.output.ResolutionScale = 300;
  const auto jpg = w.dir.path() / "curves.jpg";
  w.host.services.answers = {jpg.string()};
  w.form->SaveGraphAsClick();
  ASSERT_TRUE(std::filesystem::exists(jpg));
  const QImage image(QString::fromStdString(jpg.string()));
  EXPECT_EQ(image.size(), box * 3);
  EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 288, 1);
  EXPECT_EQ(w.form->GraphFileKind(), 4);
  EXPECT_TRUE(w.form->Action("SaveGraph")->isEnabled());

  w.host.services.output.ResolutionScale = 100;
  const auto bmp = w.dir.path() / "curves.bmp";
  w.host.services.answers = {bmp.string()};
  w.form->SaveGraphAsClick();
  const QImage b(QString::fromStdString(bmp.string()));
  EXPECT_EQ(b.size(), box);
  // The white background and, on it, the black frame.
  EXPECT_EQ(b.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
  const auto& L = w.form->View().GetLayout();
  EXPECT_EQ(b.pixel(L.Left - 1, L.Bottom - 10) & 0xFFFFFF, 0u);

  const auto emf = w.dir.path() / "curves.emf";
  w.host.services.answers = {emf.string()};
  w.form->SaveGraphAsClick();
  ASSERT_TRUE(std::filesystem::exists(emf));
  EXPECT_EQ(w.form->GraphFileKind(), 1);
  if (HaveTool("emf2svg-conv")) {
    const auto svg = w.dir.path() / "curves.svg";
    EXPECT_EQ(
        std::system(("emf2svg-conv -i " + emf.string() + " -o " + svg.string() + " >/dev/null 2>&1")
                        .c_str()),
        0);
    EXPECT_GT(std::filesystem::file_size(svg), 1000u);
  }
}

TEST(SpeciesWindow, CopyPutsTheMetafileAndAnImageOnTheClipboard) {
  Window w;
  QGuiApplication::clipboard()->clear();
  w.form->CopyAsGraphicClick(0);
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->hasFormat("image/x-emf"));
  EXPECT_TRUE(m->hasImage());
  w.host.services.output.ResolutionScale = 200;
  w.form->CopyAsGraphicClick(1);
  const QImage copied =
      qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
  EXPECT_EQ(copied.size(), w.form->PaintBox()->size() * 2);
}

TEST(SpeciesWindow, PrintAtHalfScaleWithMarginsZeroAndHundredFillsTheLowerLeftQuarter) {
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  Window w;
  w.host.options.SpeciesCurvesOptions.GraphColor = 1;  // gray, to find the picture on the page
  w.form->resize(601, 421);
  QApplication::processEvents();
  w.host.services.printer = true;
  w.host.services.output.PrintScale = 50;
  w.host.services.output.LeftMarginScale = 0;
  w.host.services.output.TopMarginScale = 100;
  w.host.services.pdf = w.dir.path() / "curves.pdf";
  w.form->PrintClick();
  ASSERT_TRUE(std::filesystem::exists(w.host.services.pdf));
  const std::string png = (w.dir.path() / "page").string();
  ASSERT_EQ(
      std::system(
          ("pdftoppm -r 40 -png -singlefile " + w.host.services.pdf.string() + " " + png).c_str()),
      0);
  const QImage page(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(page.isNull());
  int left = page.width(), top = page.height(), right = -1, bottom = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if ((page.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0u) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0);
  const double W = page.width(), H = page.height();
  EXPECT_NEAR(left / W, 0.0, 0.02);
  EXPECT_NEAR((right + 1) / W, 0.5, 0.02);
  EXPECT_NEAR(top / H, 0.5, 0.02);
  EXPECT_NEAR((bottom + 1) / H, 1.0, 0.02);
}

TEST(SpeciesPreferences, EscInAPickerKeepsTheDialogEnterStoresAndClosesAsOk) {
  Window w;
  int shown = -1;
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TSpeciesCurvesOptionsForm&>(d);
    shown = f.Pages()->currentIndex();
    f.show();
    f.Pages()->setCurrentIndex(TPreferencesDialog::kStyles);
    QApplication::processEvents();
    PickerButton* frame = f.Weight(0);
    EXPECT_EQ(frame->Value(), 2);
    frame->click();
    PickerPopup* list = f.OpenPopup();
    EXPECT_TRUE(list);
    if (!list) return int(QDialog::Rejected);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Escape);  // the list closes, the weight stays
    EXPECT_FALSE(f.OpenPopup());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(frame->Value(), 2);
    frame->click();
    QTest::keyClick(f.OpenPopup(), Qt::Key_Down);
    QTest::keyClick(f.OpenPopup(), Qt::Key_Down);
    QTest::keyClick(f.OpenPopup(), Qt::Key_Return);  // stores 4 and closes as OK
    EXPECT_FALSE(f.isVisible());
    return f.result();
  };
  w.form->PreferencesClick();
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(w.host.options.SpeciesCurvesOptions.WeightFrame, 4);
  EXPECT_EQ(w.form->PreferencesPage(), TPreferencesDialog::kStyles);

  // Cancel keeps nothing but the page; the next showing opens on it.
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TSpeciesCurvesOptionsForm&>(d);
    shown = f.Pages()->currentIndex();
    f.Pages()->setCurrentIndex(TPreferencesDialog::kFonts);
    f.Check("TickMarks")->setChecked(false);
    f.reject();
    return f.result();
  };
  w.form->PreferencesClick();
  EXPECT_EQ(shown, TPreferencesDialog::kStyles);
  EXPECT_TRUE(w.host.options.SpeciesCurvesOptions.TickMarks);
  w.form->PreferencesClick();
  EXPECT_EQ(shown, TPreferencesDialog::kFonts);
}

TEST(SpeciesPreferences, ChecksOnOkAndTheAxisTops) {
  Window w;
  std::vector<std::string> outcome;
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TSpeciesCurvesOptionsForm&>(d);
    for (const char* c :
         {"SpeciesPlot", "DistancePlot", "SpeciesConfidencePlot", "DistanceConfidencePlot"})
      f.Check(c)->setChecked(false);
    f.Pages()->setCurrentIndex(TPreferencesDialog::kStyles);
    f.accept();  // nothing to plot: stays open on the Format page
    outcome.push_back(f.Pages()->currentIndex() == 0 ? "format" : "other");
    f.Check("SpeciesPlot")->setChecked(true);
    f.SpeciesMaxEdit->setText("32000.5");
    f.accept();  // out of range
    f.SpeciesMaxEdit->setText("32000");
    f.DistanceMaxEdit->setText("5");
    f.accept();
    return f.result();
  };
  w.form->PreferencesClick();
  ASSERT_EQ(w.host.services.errors.size(), 2u);
  EXPECT_EQ(w.host.services.errors[0], "Nothing to plot. Please check one of the Curves To Plot.");
  EXPECT_EQ(w.host.services.errors[1].rfind("Value not in the range", 0), 0u);
  EXPECT_EQ(outcome, std::vector<std::string>{"format"});
  EXPECT_FLOAT_EQ(w.form->View().SpeciesScaleMax(), 32000.0f);
  EXPECT_FLOAT_EQ(w.form->View().DistanceScaleMax(), 5.0f);
  EXPECT_FALSE(w.host.options.SpeciesCurvesOptions.DistancePlot);
}

// The titles and the legend move with the left button (Ctrl keeps the first direction),
// a double click edits a title in place, and reading the file again puts all back.
TEST(SpeciesWindow, LabelsAreDraggedAndEditedOnScreen) {
  Window w;
  ASSERT_TRUE(w.form->Loaded());
  QWidget* box = w.form->PaintBox();
  const auto& L = w.form->View().GetLayout();
  const graph::Rect title = L.Title.Box, legend = L.Legend;
  const QPoint grab = Inside(title);
  Mouse(box, QEvent::MouseButtonPress, grab);
  Mouse(box, QEvent::MouseMove, grab + QPoint(25, 10));
  EXPECT_TRUE(w.form->Dragging());
  Mouse(box, QEvent::MouseMove, grab + QPoint(40, 30));
  Mouse(box, QEvent::MouseButtonRelease, grab + QPoint(40, 30));
  EXPECT_FALSE(w.form->Dragging());
  EXPECT_EQ(L.Title.Box.left, title.left + 40);
  EXPECT_EQ(L.Title.Box.top, title.top + 30);
  EXPECT_EQ(L.Legend, legend);  // only what was grabbed moves

  // Ctrl on the first movement, mostly sideways: the legend keeps its height.
  Mouse(box, QEvent::MouseButtonPress, Inside(legend));
  Mouse(box, QEvent::MouseMove, Inside(legend) + QPoint(-30, 5), Qt::ControlModifier);
  Mouse(box, QEvent::MouseMove, Inside(legend) + QPoint(-60, 20), Qt::ControlModifier);
  Mouse(box, QEvent::MouseButtonRelease, Inside(legend) + QPoint(-60, 20));
  EXPECT_EQ(L.Legend.left, legend.left - 60);
  EXPECT_EQ(L.Legend.top, legend.top);

  // The saved picture shows the title where it was put.
  w.host.services.answers = {(w.dir.path() / "moved.bmp").string()};
  w.form->SaveGraphAsClick();
  const QImage moved(QString::fromStdString((w.dir.path() / "moved.bmp").string()));
  bool ink = false;
  for (int y = L.Title.Box.top; y < L.Title.Box.bottom; ++y)
    for (int x = L.Title.Box.left; x < L.Title.Box.right; ++x)
      ink = ink || (moved.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu;
  EXPECT_TRUE(ink);

  // A double click opens the editor on the title; Esc drops the text, Enter keeps it.
  const QPoint at = Inside(L.Title.Box);
  Mouse(box, QEvent::MouseButtonDblClick, at);
  ASSERT_TRUE(w.form->LabelEditor());
  EXPECT_EQ(w.form->LabelEditor()->text(), "Gradient plots");
  QTest::keyClicks(w.form->LabelEditor(), "Lost");
  QTest::keyClick(w.form->LabelEditor(), Qt::Key_Escape);
  EXPECT_FALSE(w.form->LabelEditor());
  EXPECT_EQ(L.Title.Text, "Gradient plots");
  Mouse(box, QEvent::MouseButtonDblClick, at);
  ASSERT_TRUE(w.form->LabelEditor());
  w.form->LabelEditor()->setText("Plots on two gradients");
  QTest::keyClick(w.form->LabelEditor(), Qt::Key_Return);
  EXPECT_FALSE(w.form->LabelEditor());
  EXPECT_EQ(L.Title.Text, "Plots on two gradients");
  // The legend box itself holds no text to edit.
  Mouse(box, QEvent::MouseButtonDblClick, {L.Legend.left + 1, L.Legend.bottom - 2});
  EXPECT_FALSE(w.form->LabelEditor());

  // Opening the file again forgets every move and text.
  w.host.services.answers = {w.host.files[kSpeciesAreaKind]};
  w.form->OpenGraphClick();
  EXPECT_EQ(L.Title.Text, "Gradient plots");
  EXPECT_EQ(L.Title.Box, title);
  EXPECT_EQ(L.Legend, legend);
  EXPECT_TRUE(w.form->LabelChanges().Empty());
}

QPushButton* Button(QDialog& d, const char* name) {
  return d.findChild<QPushButton*>(QString::fromLatin1(name));
}

QAbstractButton* Radio(QDialog& d, const char* text) {
  for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
    if (b->text() == QString::fromLatin1(text) && b->isCheckable()) return b;
  return nullptr;
}

// "&Page Defaults" sets the controls of the page shown (on the Fonts page the fonts) and
// nothing else; "&All Defaults" sets all three; neither stores anything before OK.
TEST(SpeciesPreferences, DefaultsButtonsSetTheirPagesAndStoreOnlyOnOk) {
  Window w;
  model::TSpeciesCurvesOptions& o = w.host.options.SpeciesCurvesOptions;
  o.TickMarks = false;  // Format
  o.GraphColor = 2;
  o.WeightFrame = 5;  // Styles
  o.SpeciesColor = 7;
  o.SpeciesStyle = 3;
  w.host.options.SpeciesCurvesFonts[0] = {"Courier", 20, 1};
  const model::TSpeciesCurvesOptions changed = o;

  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TSpeciesCurvesOptionsForm&>(d);
    f.Pages()->setCurrentIndex(TPreferencesDialog::kStyles);
    Button(d, "TabDefaultsButton")->click();
    EXPECT_EQ(f.Weight(0)->Value(), model::DefaultSpeciesCurvesOptions.WeightFrame);
    EXPECT_EQ(f.ColorPicker(0)->Value(), model::DefaultSpeciesCurvesOptions.SpeciesColor);
    EXPECT_FALSE(f.Check("TickMarks")->isChecked());  // the Format page keeps its controls
    EXPECT_TRUE(Radio(d, "Black")->isChecked());
    f.Pages()->setCurrentIndex(TPreferencesDialog::kFonts);
    auto* sample = d.findChild<QLabel*>(QStringLiteral("FontLabel0"));
    EXPECT_EQ(sample->text(), "Courier Size: 20");
    Button(d, "TabDefaultsButton")->click();
    EXPECT_EQ(sample->text(), "Arial Size: 16");
    f.accept();
    return f.result();
  };
  w.form->PreferencesClick();
  EXPECT_FALSE(o.TickMarks);
  EXPECT_EQ(o.GraphColor, 2);
  EXPECT_EQ(o.WeightFrame, model::DefaultSpeciesCurvesOptions.WeightFrame);
  EXPECT_EQ(o.SpeciesColor, model::DefaultSpeciesCurvesOptions.SpeciesColor);
  EXPECT_EQ(o.SpeciesStyle, model::DefaultSpeciesCurvesOptions.SpeciesStyle);
  EXPECT_EQ(w.host.options.SpeciesCurvesFonts, model::DefaultSpeciesCurvesFonts);

  // All Defaults, then Cancel: nothing is stored.
  const model::TSpeciesCurvesOptions before = o;
  int button = QDialog::Rejected;
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TSpeciesCurvesOptionsForm&>(d);
    Button(d, "AllDefaultsButton")->click();
    EXPECT_TRUE(f.Check("TickMarks")->isChecked());
    EXPECT_TRUE(Radio(d, "White")->isChecked());
    button == QDialog::Accepted ? f.accept() : f.reject();
    return f.result();
  };
  w.form->PreferencesClick();
  EXPECT_EQ(o, before);
  button = QDialog::Accepted;
  w.form->PreferencesClick();
  EXPECT_EQ(o, model::DefaultSpeciesCurvesOptions);
  EXPECT_NE(o, changed);
}

// What the dialog stores reaches FENWIX5.INI under the section's keys and comes back
// from it unchanged, fonts included.
TEST(SpeciesPreferences, TheSectionRoundTripsThroughTheSettingsFile) {
  Window w;
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TSpeciesCurvesOptionsForm&>(d);
    f.show();
    f.Check("SpeciesConfidencePlot")->setChecked(false);
    f.Check("TransparentLegends")->setChecked(true);
    Radio(d, "Gray")->click();
    f.Pages()->setCurrentIndex(TPreferencesDialog::kStyles);
    QApplication::processEvents();
    f.Weight(0)->click();
    QTest::keyClick(f.OpenPopup(), Qt::Key_Down);
    QTest::keyClick(f.OpenPopup(), Qt::Key_Down);
    QTest::keyClick(f.OpenPopup(), Qt::Key_Return);  // weight 4, and OK
    return f.result();
  };
  w.host.options.SpeciesCurvesFonts[3] = {"Liberation Serif", 9, 2};
  w.form->PreferencesClick();
  const model::AllGraphOptions& o = w.host.options;
  ASSERT_EQ(o.SpeciesCurvesOptions.WeightFrame, 4);
  ASSERT_EQ(o.SpeciesCurvesOptions.GraphColor, 1);

  const auto path = w.dir.path() / "FENWIX5.INI";
  model::IniFile ini;
  model::WriteAllGraphOptions(ini, o);
  ini.save(path);
  const std::vector<std::string> lines =
      model::IniFile::load(path).sectionLines("Species Curves Options");
  for (const char* key :
       {"Species Confidence Plot=0", "Transparent Legends=1", "Graph Color=1", "Weight Frame=4"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), key), lines.end()) << key;
  const model::AllGraphOptions back = model::ReadAllGraphOptions(model::IniFile::load(path));
  EXPECT_EQ(back.SpeciesCurvesOptions, o.SpeciesCurvesOptions);
  EXPECT_EQ(back.SpeciesCurvesFonts, o.SpeciesCurvesFonts);
}

// Esc while the file is read stops the reading at its next poll: no message, nothing
// loaded, and the window closes as after any read that did not finish.
TEST(SpeciesWindow, EscStopsALongReadWithoutAMessage) {
  Window w;
  ASSERT_TRUE(w.form->Loaded());
  std::string text = spa::spaHead("Many sizes", 400);
  for (int m = 1; m < 400; ++m) text += spa::spaCurveLine(float(m), 1.0f, 0.5f, 0.01f);
  text += spa::spaLastLine(400.0f, 0.0f);
  const auto big = w.dir.path() / "big.spa";
  fwtest::writeFile(big, text);
  w.host.services.answers = {big.string()};
  QCoreApplication::postEvent(w.form.get(),
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  w.form->OpenGraphClick();
  EXPECT_FALSE(w.form->Loaded());
  EXPECT_TRUE(w.host.services.errors.empty());
  QApplication::processEvents();
  EXPECT_FALSE(w.form->isVisible());
  // Without Esc the same file is read whole.
  w.form->show();
  QApplication::processEvents();
  EXPECT_TRUE(w.form->Loaded());
  EXPECT_EQ(w.form->View().Curves().points.size(), 400u);
}

// A dialog with one symbol picker, for the symbol grid of the preferences kit.
class SymbolDialog final : public TPreferencesDialog {
 public:
  explicit SymbolDialog(graph::GraphWindowHost& services)
      : TPreferencesDialog(services, 0, kStyles) {
    symbol = new PickerButton(*this, PickerKind::Symbol, 20 * 32 + 3, StylesPage());
  }
  PickerButton* symbol;

 protected:
  void FormatTabDefaults() override {}
  void StylesTabDefaults() override {}
  void FontsTabDefaults() override {}
  void StoreOptions() override {}
};

// The symbol grid shows 16 of its 32 shapes above a scroll bar: it opens on the half that
// holds the symbol, scrolls with the bar and follows the arrow keys, and a click stores
// the symbol under the mouse in the columns shown.
TEST(PreferencesKit, TheSymbolGridScrollsOverItsThirtyTwoShapes) {
  graph::app();
  graph::FakeHost services;
  SymbolDialog d(services);
  d.resize(900, 500);
  d.show();
  QApplication::processEvents();
  d.symbol->click();
  PickerPopup* grid = d.OpenPopup();
  ASSERT_TRUE(grid);
  ASSERT_TRUE(grid->ScrollBar());
  EXPECT_EQ(grid->width(), 16 * 25);
  EXPECT_EQ(grid->ScrollBar()->maximum(), 16);
  EXPECT_EQ(grid->FirstColumn(), 16);  // shape 20 is in the second half
  EXPECT_EQ(grid->ScrollBar()->value(), 16);
  for (int k = 0; k < 5; ++k) QTest::keyClick(grid, Qt::Key_Left);
  EXPECT_EQ(grid->Selected(), 15 * 32 + 3);
  EXPECT_EQ(grid->FirstColumn(), 15);
  grid->ScrollBar()->setValue(0);
  EXPECT_EQ(grid->FirstColumn(), 0);
  EXPECT_TRUE(grid->isVisible());  // the bar takes no focus: the grid stays open
  QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(2 * 25 + 12, 4 * 25 + 12));
  EXPECT_FALSE(d.OpenPopup());
  EXPECT_EQ(d.symbol->Value(), 2 * 32 + 4);
  d.symbol->click();
  EXPECT_EQ(d.OpenPopup()->FirstColumn(), 0);
  QTest::keyClick(d.OpenPopup(), Qt::Key_Escape);
}

TEST(SpeciesWindow, SaveDataAsCopiesTheFileAndEntersTheHistory) {
  Window w;
  const auto copy = w.dir.path() / "kept.spa";
  w.host.services.answers = {copy.string()};
  w.form->SaveFileAsClick();
  EXPECT_TRUE(std::filesystem::exists(copy));
  EXPECT_EQ(w.host.files[kSpeciesAreaKind], copy.string());
  EXPECT_EQ(w.form->windowTitle(), "Species-area Curves - kept.spa");
  // A failed copy: the name enters the history, the window keeps its file.
  w.host.copyWorks = false;
  w.host.services.answers = {(w.dir.path() / "lost.spa").string()};
  w.form->SaveFileAsClick();
  EXPECT_EQ(w.host.files[kSpeciesAreaKind], copy.string());
  EXPECT_EQ(w.host.history.front(), (w.dir.path() / "lost.spa").string());
}

}  // namespace
}  // namespace fw::results_gui

// The distributions plot window on the offscreen platform: the engine's Distrib.gr with
// every distribution plotted together and its legend, one distribution from the box,
// the selection dialog's limit of 32, Save Data reopening on the distribution shown, a
// saved bitmap with the symbol's colour at a point, point labels shown by a click and
// moved with the mouse, F1 in the window and its dialogs, the refused foreign file and the
// preferences that plot nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/results/grfile.h"
#include "fenwix/results_gui/distributions_options_form.h"
#include "fenwix/results_gui/distributions_plot_form.h"
#include "fenwix/results_gui/distributions_selection_form.h"
#include "fenwix/results_gui/paint_box_hint.h"
#include "fenwix/results_gui/range_dialog.h"
#include "fw_test.h"
#include "gui_fakes.h"
#include "result_host.h"

namespace fw::results_gui {
namespace {

// `curves` distributions over 12 records of x, as the distributions engine writes them.
std::string DistribFile(int curves, std::vector<std::string> names = {"Width", "Observed"}) {
  for (int c = static_cast<int>(names.size()) - 1; c < curves; ++c)
    names.push_back("Fit" + std::to_string(c));
  const auto v = static_cast<std::int32_t>(names.size());
  std::string s = gr::headStart() + gr::headRest("Leaf widths", 12, v, gr::kMissing, "Freq.   ") +
                  gr::nameBlock(names);
  for (int r = 0; r < 12; ++r) {
    std::vector<float> values = {float(r)};
    for (int c = 0; c < curves; ++c) values.push_back(float((r * (c + 2)) % 7 + c));
    s += gr::record(r + 1, values);
  }
  return s;
}

struct PlotWindow {
  fwtest::TempDir dir;
  ScriptedResultHost host;
  graph::GraphKit& kit = host.services.kit;
  std::unique_ptr<TDistributionsPlotForm> form;
  explicit PlotWindow(int curves = 3, std::vector<std::string> names = {"Width", "Observed"}) {
    graph::app();
    fwtest::writeFile(dir / "Distrib.gr", DistribFile(curves, std::move(names)));
    host.files[kDistributionsKind] = (dir / "Distrib.gr").string();
    form = std::make_unique<TDistributionsPlotForm>(host);
    form->resize(760, 520);
    form->show();
    QApplication::processEvents();
  }
};

TEST(DistributionsWindow, TheEnginesFilePlotsEveryDistributionWithTheLegend) {
  PlotWindow w;
  ASSERT_TRUE(w.form->Loaded()) << (w.host.services.errors.empty() ? ""
                                                                   : w.host.services.errors[0]);
  EXPECT_EQ(w.form->windowTitle(), "Distributions Plot - Distrib.gr");
  EXPECT_TRUE(w.form->Data().PlotAll());
  EXPECT_EQ(w.form->Data().SeriesCount(), 3);
  EXPECT_EQ(w.form->DistributionBox()->count(), 3);
  EXPECT_FALSE(w.form->DistributionBox()->isEnabled());
  EXPECT_TRUE(w.form->Button("PlotDistributionsSpeedButton")->isChecked());
  const graph::DistributionsPicture& p = w.form->Picture();
  ASSERT_TRUE(p.Valid) << p.Message;
  EXPECT_TRUE(p.L.LegendShown);
  EXPECT_EQ(p.L.LegendLabels.size(), 3u);
  // One distribution from the box: no legend, the box and the steps serve.
  w.form->PlotDistributionsClick(false);
  EXPECT_TRUE(w.form->DistributionBox()->isEnabled());
  EXPECT_FALSE(w.form->Picture().L.LegendShown);
  EXPECT_FALSE(w.form->Button("PreviousSpeedButton")->isEnabled());
  w.form->NextClick();
  EXPECT_EQ(w.form->Data().Current(), 1);
  EXPECT_EQ(w.form->DistributionBox()->currentIndex(), 1);
  EXPECT_EQ(w.form->Data().Points().size(), 12u);
  w.form->SwapClick(true);
  EXPECT_EQ(w.form->findChild<QLabel*>("XScatterLabel")->text(), "Y: Width");
  EXPECT_TRUE(w.form->Picture().Valid);
}

// The variables' names are the worksheet's: shown with the worksheet's letters in the box,
// the axis caption, the legend and the selection list, even where their bytes would also
// read as UTF-8 ("\xC3\xA9" is the worksheet's "Ã©", not "é").
TEST(DistributionsWindow, TheWorksheetsNamesShowWithTheirLetters) {
  PlotWindow w(3, {"Fl\xe4"
                   "che",
                   "\xC3\xA9t\xC3\xA9",
                   "Esp\xe8"
                   "ces"});
  ASSERT_TRUE(w.form->Loaded());
  const QString utf8Trap = QString::fromUtf8("\u00C3\u00A9t\u00C3\u00A9");
  EXPECT_EQ(w.form->DistributionBox()->itemText(0), utf8Trap);
  EXPECT_EQ(w.form->DistributionBox()->itemText(1), QString::fromUtf8("Esp\u00E8ces"));
  EXPECT_EQ(QString::fromStdString(w.form->Data().SeriesNames().at(0)), utf8Trap);
  EXPECT_EQ(QString::fromStdString(w.form->Data().AxisTitles[0]), QString::fromUtf8("Fl\u00E4che"));
  w.form->SwapClick(true);
  EXPECT_EQ(w.form->findChild<QLabel*>("XScatterLabel")->text(),
            QString::fromUtf8("Y: Fl\u00E4che"));
  QString listed;
  w.host.services.dialogScript = [&](QDialog& d) {
    listed = static_cast<TSpeciesListForm&>(d).SpeciesListBox->item(0)->text();
    return QDialog::Rejected;
  };
  w.form->SelectDistributionsClick();
  EXPECT_EQ(listed, utf8Trap);
}

TEST(DistributionsWindow, ThirtyTwoDistributionsAreAcceptedAndThirtyThreeRefused) {
  PlotWindow w(33);
  ASSERT_TRUE(w.form->Loaded());
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& form = static_cast<TSpeciesListForm&>(d);
    form.SelectAllButton->click();
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Rejected);  // still open
    EXPECT_EQ(w.host.services.errors.back(), "Maximum number of species you can plot is 32");
    form.SpeciesListBox->item(5)->setSelected(false);
    form.Vertical2DAxisEdit->setText(QStringLiteral("  Density "));
    form.accept();
    return form.result();
  };
  w.form->SelectDistributionsClick();
  EXPECT_EQ(w.form->Data().Selected().size(), 32u);
  EXPECT_EQ(w.form->Data().Selected()[5], 6);
  EXPECT_EQ(w.form->Data().AxisTitles[1], "Density");
  EXPECT_TRUE(w.form->Picture().Valid);
  EXPECT_EQ(w.form->Picture().L.LegendLabels.size(), 32u);
}

TEST(DistributionsWindow, SaveDataReopensOnTheDistributionShown) {
  PlotWindow w;
  w.form->PlotDistributionsClick(false);
  w.form->YAxisComboBoxChange(2);
  const auto copy = w.dir / "widths.gr";
  w.host.services.answers = {copy.string()};
  w.form->SaveFileAsClick();
  EXPECT_EQ(w.host.files[kDistributionsKind], copy.string());
  EXPECT_EQ(w.host.history.front(), copy.string());
  EXPECT_EQ(w.form->windowTitle(), "Distributions Plot - widths.gr");
  w.form->close();
  w.form->show();
  QApplication::processEvents();
  ASSERT_TRUE(w.form->Loaded());
  EXPECT_FALSE(w.form->Data().PlotAll());
  EXPECT_EQ(w.form->Data().Current(), 2);
  EXPECT_EQ(w.form->DistributionBox()->currentIndex(), 2);
  // The file shown first is unchanged: it still opens with every distribution.
  graph::DistributionsData original;
  ASSERT_EQ(original.Load(w.dir / "Distrib.gr"), graph::DistributionsLoad::Ok);
  EXPECT_TRUE(original.PlotAll());
}

TEST(DistributionsWindow, ASavedBitmapHasTheSymbolColourAtAPoint) {
  PlotWindow w;
  model::TDistributionsPlotOptions& o = w.host.options.DistributionsPlotOptions;
  o.Symbols = 7 * 32 + 4;  // a filled circle
  o.DistributionsLines = false;
  w.host.services.section.GraphOptions.LegendColorOrder[0] = 0;   // red
  w.host.services.section.GraphOptions.LegendSymbolOrder[0] = 7;  // filled circles
  w.form->resize(761, 520);
  QApplication::processEvents();
  const auto bmp = w.dir / "plot.bmp";
  w.form->SaveGraphTo(bmp.string(), 3);
  const QImage image(QString::fromStdString(bmp.string()));
  ASSERT_FALSE(image.isNull());
  const graph::Rect picture = w.form->Picture().Picture();
  EXPECT_EQ(image.width(), picture.width());
  const graph::Point at = graph::DistributionPixel(w.form->Picture(), w.form->Data().Points()[4]);
  const graph::Color red = graph::PaletteColor(0, false, graph::GraphBackground::White);
  EXPECT_EQ(image.pixelColor(at.x - picture.left, at.y - picture.top), QColor(red.r, red.g, red.b));
}

// The range typed for the horizontal axis of swapped axes belongs to the points' Y, with
// "." as the decimal point in every locale (the test also runs under a comma locale).
TEST(DistributionsWindow, ARangeTypedWithAPointStaysWithItsValueAcrossASwap) {
  PlotWindow w;
  w.form->PlotDistributionsClick(false);
  w.form->SwapClick(true);
  w.host.services.dialogScript = [](QDialog& d) {
    auto& range = static_cast<TRangeDialog&>(d);
    EXPECT_EQ(range.objectName(), "TZoomDForm");
    range.TypeCell(1, 3, QStringLiteral("2.5"));
    range.accept();
    return range.result();
  };
  w.form->RangeButtonClick();
  ASSERT_TRUE(w.form->SubRange());
  EXPECT_EQ(w.kit.Range.Min[1], 2.5f);
  ASSERT_TRUE(w.form->Picture().Valid) << w.form->Picture().Message;
  for (const graph::DistributionPoint& p : w.form->Data().Points())
    EXPECT_EQ(p.Visible, p.Y >= 2.5f) << p.Name.bytes();
  EXPECT_GE(w.form->Picture().In.MinX, 2.5f);
}

// Another file opened from the window starts unswapped and without the user range of the
// file shown before.
TEST(DistributionsWindow, AnotherFileOpensUnswappedWithoutTheUserRange) {
  PlotWindow w;
  w.form->SwapClick(true);
  w.host.services.dialogScript = [](QDialog& d) {
    auto& range = static_cast<TRangeDialog&>(d);
    range.TypeCell(1, 3, QStringLiteral("100"));
    range.TypeCell(1, 4, QStringLiteral("200"));
    range.accept();
    return range.result();
  };
  w.form->RangeButtonClick();
  ASSERT_TRUE(w.form->SubRange());
  const auto other = w.dir / "other.gr";
  fwtest::writeFile(other, DistribFile(2));
  w.host.services.answers = {other.string()};
  w.form->OpenGraphClick();
  ASSERT_TRUE(w.form->Loaded());
  EXPECT_EQ(w.form->windowTitle(), "Distributions Plot - other.gr");
  EXPECT_FALSE(w.form->SubRange());
  EXPECT_FALSE(w.form->findChild<QToolButton*>(QStringLiteral("SwapSpeedButton"))->isChecked());
  EXPECT_EQ(w.form->Picture().HorizontalValue, 0);
  EXPECT_TRUE(w.form->Picture().Valid) << w.form->Picture().Message;
}

// A file whose every fit failed offers no distribution and says that nothing is plotted.
TEST(DistributionsWindow, AFileOfFailedFitsOnlySaysNothingToPlot) {
  PlotWindow w;
  std::string s = gr::headStart() + gr::headRest("Leaf widths", 3, 3, gr::kMissing, "Freq.   ") +
                  gr::nameBlock(std::vector<std::string>{"Width", "MISSING", "MISSING"});
  for (int r = 0; r < 3; ++r) s += gr::record(r + 1, std::vector<float>{float(r), 1, 2});
  const auto failed = w.dir / "failed.gr";
  fwtest::writeFile(failed, s);
  w.host.services.errors.clear();
  w.host.services.answers = {failed.string()};
  w.form->OpenGraphClick();
  EXPECT_EQ(w.form->DistributionBox()->count(), 0);
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_EQ(w.host.services.errors[0], "Nothing to plot. Too many missing values.");
}

TEST(DistributionsWindow, ClicksNameAPointAndShowOrHideItsLabel) {
  PlotWindow w;
  EXPECT_TRUE(w.form->Hints().Text().startsWith("Left click on a point to temporarily show"));
  w.form->PlotDistributionsClick(false);
  const graph::DistributionPoint& p = w.form->Data().Points()[3];  // record 4: x 3, y 6
  const graph::Point at = graph::DistributionPixel(w.form->Picture(), p);
  w.form->PaintBoxMouseUp(Qt::LeftButton, {at.x + 1, at.y - 1});
  EXPECT_EQ(w.form->PointHint(), "4\n3, 6");
  EXPECT_EQ(w.form->Hints().LastShown(), "4\n3, 6");
  EXPECT_EQ(w.form->Hints().LastHidePause(), 2500);
  w.form->PaintBoxMouseUp(Qt::RightButton, {at.x, at.y});
  EXPECT_TRUE(w.form->Data().Points()[3].LabelShown);
  w.form->PaintBoxMouseUp(Qt::RightButton, {at.x, at.y});
  EXPECT_FALSE(w.form->Data().Points()[3].LabelShown);
  // Empty space: the labelling dialog lists the points by sequence.
  w.host.services.dialogScript = [](QDialog& d) {
    auto& form = static_cast<graph::TPtLabelForm&>(d);
    EXPECT_EQ(form.StandsLabel->text(), "Sequence");
    EXPECT_EQ(form.StandsListBox->count(), 12);
    form.StandsListBox->item(7)->setSelected(true);
    return int(QDialog::Accepted);
  };
  w.form->PaintBoxMouseUp(Qt::RightButton, {1, 1});
  EXPECT_TRUE(w.form->Data().Points()[7].LabelShown);
  // With every label shown, the right button does nothing.
  w.host.options.DistributionsPlotOptions.DistributionsLabels = true;
  w.form->PaintBoxMouseUp(Qt::RightButton, {at.x, at.y});
  EXPECT_FALSE(w.form->Data().Points()[3].LabelShown);
}

// A label shown by a right click moves with the left button (its release names no point)
// and follows its point, moved, through a new layout; the saved picture draws it where the
// user put it. Another distribution keeps it shown above its point again; plotting the
// distributions together makes a new point list without shown labels.
TEST(DistributionsWindow, APointLabelShownByAClickIsDraggedSavedAndReset) {
  PlotWindow w;
  w.host.options.DistributionsPlotOptions.DistributionsLines = false;
  w.host.options.DistributionsFonts[graph::kDistFontRowLabels] = {"Arial", 14, 0};
  w.form->PlotDistributionsClick(false);
  QWidget* box = w.form->PaintBox();
  const int size = w.host.options.DistributionsPlotOptions.Symbols % 32;
  // The label's left edge at the point, its bottom the symbol's size + 2 above it, moved by d.
  const auto abovePoint = [&](int i, const graph::Rect& label, graph::Point d) {
    const graph::Point p =
        graph::DistributionPixel(w.form->Picture(), w.form->Data().Points()[std::size_t(i)]);
    return graph::Rect{p.x + d.x, p.y - size - 2 - label.height() + d.y, p.x + d.x + label.width(),
                       p.y - size - 2 + d.y};
  };
  const graph::Point at = graph::DistributionPixel(w.form->Picture(), w.form->Data().Points()[4]);
  EXPECT_FALSE(w.form->PointLabelBox(4));
  QTest::mouseClick(box, Qt::RightButton, {}, QPoint(at.x, at.y));
  const std::optional<graph::Rect> shown = w.form->PointLabelBox(4);
  ASSERT_TRUE(shown);
  EXPECT_EQ(*shown, abovePoint(4, *shown, {}));

  const graph::Point by{30, -50};
  Drag(box, Inside(*shown), {by.x, by.y});
  const graph::Rect moved = graph::Moved(*shown, by);
  EXPECT_EQ(w.form->PointLabelBox(4), moved);
  EXPECT_TRUE(w.form->PointHint().isEmpty());

  const auto bmp = w.dir / "moved.bmp";
  w.form->SaveGraphTo(bmp.string(), 3);
  const QImage image(QString::fromStdString(bmp.string()));
  ASSERT_FALSE(image.isNull());
  const graph::Rect picture = w.form->Picture().Picture();
  const graph::Point origin{-picture.left, -picture.top};
  EXPECT_TRUE(InkIn(image, graph::Moved(moved, origin)));
  EXPECT_FALSE(InkIn(image, graph::Moved(*shown, origin)));

  w.form->resize(800, 560);
  QApplication::processEvents();
  ASSERT_TRUE(w.form->PointLabelBox(4));
  EXPECT_EQ(*w.form->PointLabelBox(4), abovePoint(4, *shown, by));

  w.form->YAxisComboBoxChange(1);
  ASSERT_TRUE(w.form->PointLabelBox(4));
  EXPECT_EQ(*w.form->PointLabelBox(4), abovePoint(4, *shown, {}));

  w.form->PlotDistributionsClick(true);
  for (int i = 0; i < int(w.form->Data().Points().size()); ++i)
    EXPECT_FALSE(w.form->PointLabelBox(i)) << i;
}

// The title, the axis titles and the legend move with the left button (a caption moves
// the whole legend); a double click edits a title in place, and the typed name of an axis
// stays with its value when the axes are swapped.
TEST(DistributionsWindow, TitlesAndTheLegendAreDraggedAndEditedOnScreen) {
  PlotWindow w;
  const graph::DistributionsPicture& p = w.form->Picture();
  ASSERT_TRUE(p.Valid) << p.Message;
  ASSERT_TRUE(p.L.LegendShown);
  QWidget* box = w.form->PaintBox();
  const graph::XYLayout before = p.L;

  Drag(box, Inside(p.L.TitleLabel), {20, 8});
  EXPECT_EQ(p.L.TitleLabel.left, before.TitleLabel.left + 20);
  EXPECT_EQ(p.L.TitleLabel.top, before.TitleLabel.top + 8);
  Drag(box, Inside(p.L.YTitleLabel), {15, -10});
  EXPECT_EQ(p.L.YTitleLabel.left, before.YTitleLabel.left + 15);
  EXPECT_EQ(p.L.XTitleLabel, before.XTitleLabel);
  Drag(box, Inside(p.L.LegendLabels[2]), {-200, 30});
  EXPECT_EQ(p.L.Legend.left, before.Legend.left - 200);
  EXPECT_EQ(p.L.LegendTitleLabel.top, before.LegendTitleLabel.top + 30);
  EXPECT_EQ(p.L.LegendLabels[0].left, before.LegendLabels[0].left - 200);
  EXPECT_EQ(p.L.Box, before.Box);  // the plot stays where it was

  auto edit = [&](const graph::Rect& r, const char* text) {
    Mouse(box, QEvent::MouseButtonDblClick, Inside(r));
    ASSERT_TRUE(w.form->LabelEditor());
    w.form->LabelEditor()->setText(text);
    QTest::keyClick(w.form->LabelEditor(), Qt::Key_Return);
  };
  const std::string yName = p.In.YTitle;
  edit(p.L.XTitleLabel, "Leaf width (mm)");
  EXPECT_EQ(p.In.XTitle, "Leaf width (mm)");
  edit(p.L.LegendLabels[0], "Counted");
  EXPECT_EQ(p.In.Legend.Entries[0], "Counted");
  w.form->SwapClick(true);
  ASSERT_TRUE(p.Valid) << p.Message;
  EXPECT_EQ(p.In.YTitle, "Leaf width (mm)");
  EXPECT_EQ(p.In.XTitle, yName);
  EXPECT_EQ(p.In.Legend.Entries[0], "Counted");
}

// Every item of the menus is enabled once the items it needs are set (one distribution
// shown for the steps; a printer present) and does its work: a dialog, a file, the
// printer, the clipboard, the axes, the distribution shown, help, closing.
TEST(DistributionsWindow, EveryMenuItemIsEnabledAndDoesItsWork) {
  PlotWindow w;
  graph::FakeHost& s = w.host.services;
  s.printer = true;
  DialogLog dialogs;
  s.dialogScript = dialogs.Script();
  const auto picture = (w.dir / "walk.bmp").string();
  TDistributionsPlotForm& f = *w.form;
  WalkMenus(f.MenuBar(),
            WithFrameSteps(s, dialogs, f, picture,
                           {
                               {"OpenGraph", Once(s.requests)},
                               {"SaveFileAs", Once(s.requests)},
                               {"DefineGraphRange1", dialogs.Took<TRangeDialog>()},
                               {"YvsX1", [&] { return f.Swapped(); }},
                               {"XvsY1", [&] { return !f.Swapped(); }},
                               {"PlotDistributions1", [&] { return !f.Data().PlotAll(); }},
                               {"Next1", [&] { return f.Data().Current() == 1; }},
                               {"Previous1", [&] { return f.Data().Current() == 0; }},
                               {"SelectDistributions1", dialogs.Took<TSpeciesListForm>()},
                               {"Preferences1", dialogs.Took<TDistributionsOptionsForm>()},
                           }));
}

TEST(DistributionsWindow, F1OpensTheWindowsHelpPage) {
  PlotWindow w;
  w.form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get(), fwtest::kHangLimitMs));
  QTest::keyClick(w.form.get(), Qt::Key_F1);
  EXPECT_EQ(w.host.services.helpAsked, std::vector<int>{501});

  // Its dialogs answer F1 with their Help buttons, through the program's key for them all.
  gui::HelpKeys keys(nullptr);
  w.host.services.dialogScript = [&w](QDialog& d) {
    EXPECT_TRUE(fwgui::PressKey(d, Qt::Key_F1));
    d.hide();
    return QDialog::Rejected;
  };
  w.host.services.helpAsked.clear();
  w.form->SelectDistributionsClick();
  w.form->RangeButtonClick();
  EXPECT_EQ(w.host.services.helpAsked, (std::vector<int>{505, 6}));
}

TEST(DistributionsWindow, AForeignFileIsRefusedByName) {
  fwtest::TempDir dir;
  ScriptedResultHost host;
  std::string bytes = DistribFile(2);
  bytes[gr::kOffKind] = 3;
  fwtest::writeFile(dir / "other.gr", bytes);
  host.files[kDistributionsKind] = (dir / "other.gr").string();
  graph::app();
  TDistributionsPlotForm form(host);
  form.show();
  QApplication::processEvents();
  EXPECT_FALSE(form.Loaded());
  ASSERT_EQ(host.services.errors.size(), 1u);
  EXPECT_EQ(host.services.errors[0], "other.gr is not a supported graph file.");
}

TEST(DistributionsOptions, NothingToPlotIsRefusedAndTheLegendIsKeptForOneDistribution) {
  graph::app();
  graph::FakeHost services;
  model::TDistributionsPlotOptions o;
  o.Legend.ShowLegendFrame = false;
  TDistributionsOptionsForm form(o, model::DefaultScatterplotFonts, false, services, 1);
  EXPECT_FALSE(form.Check("ShowLegend")->isEnabled());
  EXPECT_FALSE(form.Check("ColorCode")->isEnabled());
  for (const char* name : {"PlotPoints", "LabelPoints", "PlotLines"})
    form.Check(name)->setChecked(false);
  form.accept();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0],
            "Nothing to plot. Please check Plot Points and/or Label Points and/or Plot Lines.");
  EXPECT_EQ(form.Pages()->currentIndex(), 0);
  form.Check("PlotLines")->setChecked(true);
  form.accept();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.Options().DistributionsPoints);
  EXPECT_FALSE(form.Options().Legend.ShowLegendFrame);  // kept as it was
}

}  // namespace
}  // namespace fw::results_gui

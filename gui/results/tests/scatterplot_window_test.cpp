// The scatterplot window on the offscreen platform through a scripted host and matrix
// windows: the variable lists, the dominance curves plot over a dominance worksheet,
// swapping, the Range dialog, the preferences, a saved bitmap and the point labels shown
// by clicks and moved with the mouse.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <fstream>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/results_gui/paint_box_hint.h"
#include "fenwix/results_gui/range_dialog.h"
#include "fenwix/results_gui/scatterplot_form.h"
#include "fenwix/results_gui/scatterplot_options_form.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "result_host.h"

namespace fw::results_gui {
namespace {

// The nine columns the dominance-curve engine writes, for four species.
std::string DominanceSheetBytes() {
  const char* columns[] = {"RankAbun", "LogSum", "Sum", "RankFreq", "Freq",
                           "Mean",     "SDev",   "CV%", "V/M"};
  std::string s;
  wk1::appendBof(s, wk1::kVersionWk1);
  wk1::appendInteger(s, 0, 0, 4);
  wk1::appendLabel(s, 1, 0, "Species");
  wk1::appendInteger(s, 0, 1, 9);
  wk1::appendLabel(s, 1, 1, "Measures");
  for (int c = 0; c < 9; ++c) wk1::appendLabel(s, c + 1, 3, columns[c]);
  for (int r = 0; r < 4; ++r) {
    wk1::appendLabel(s, 0, r + 4, "sp" + std::to_string(r + 1));
    for (int c = 0; c < 9; ++c) wk1::appendNumber(s, c + 1, r + 4, (r + 1) * (c + 1));
  }
  wk1::appendEof(s);
  return s;
}

struct ShownScatterplot {
  fwtest::TempDir dir;
  ScriptedResultHost host;
  graph::FakeMatrices matrices;
  graph::GraphKit& kit = host.services.BindMatrices(&matrices);
  std::unique_ptr<TScatterplotForm> form;
  ShownScatterplot() {
    graph::app();
    host.services.folder = dir.path().string() + "/";
    host.options.ScatterplotOptions.GraphTitle = false;
    // Four plots by two species in the main matrix.
    matrices.set(graph::MatrixWhich::Main, {"sp1", "sp2"}, "QQ", {{0, 0}, {10, 5}, {5, 2}, {2, 4}});
    host.services.mainRows = 4;
    host.services.mainRowNames = text::SheetTexts{"plotA", "plotB", "plotC", "plotD"};
    form = std::make_unique<TScatterplotForm>(host);
    form->SetJitterSeed(11);
    form->resize(640, 480);
  }
  void show(bool dominance = false) {
    form->SetDominanceMode(dominance);
    form->show();
    QApplication::processEvents();
  }
  QStringList items(QComboBox* box) {
    QStringList l;
    for (int i = 0; i < box->count(); ++i) l << box->itemText(i);
    return l;
  }
};

// A left click on a point names it and gives its two values in the general format of the
// program's numbers.
TEST(ScatterplotWindow, ALeftClickOnAPointShowsItsNameAndValues) {
  ShownScatterplot w;
  w.matrices.set(graph::MatrixWhich::Main, {"sp1", "sp2"}, "QQ",
                 {{0, 0}, {1.5e-6f, 2}, {3e-6f, 1}, {2e-6f, 3}});
  w.show();
  QTest::mouseClick(w.form->PaintBox(), Qt::LeftButton, {}, w.form->PointOnScreen(1));
  EXPECT_EQ(w.form->Hints().LastShown(), "plotB\n1.5E-6, 2");
  EXPECT_EQ(w.form->Hints().LastHidePause(), 2500);
  // On the screen once the click is over.
  QApplication::processEvents();
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), "plotB\n1.5E-6, 2");
}

// Names with accented letters as the worksheets hold them (Latin-1) are listed, plotted and
// named in the hint as the user typed them.
TEST(ScatterplotWindow, LatinOneNamesAreListedPlottedAndNamed) {
  ShownScatterplot w;
  w.matrices.set(graph::MatrixWhich::Main, {"H\xF6he", "sp2"}, "QQ",
                 {{0, 0}, {10, 5}, {5, 2}, {2, 4}});
  w.host.services.mainRowNames = text::SheetTexts{"plotA", "Z\xFCrich", "plotC", "plotD"};
  w.show();
  EXPECT_EQ(w.items(w.form->XAxisComboBox), (QStringList{QStringLiteral("H\u00F6he"), "sp2"}));
  w.form->XAxisComboBox->setCurrentIndex(0);
  ASSERT_EQ(w.form->View().Points().size(), 4u);
  EXPECT_EQ(w.form->View().Points()[1].Value[0], 10.0f);
  QTest::mouseClick(w.form->PaintBox(), Qt::LeftButton, {}, w.form->PointOnScreen(1));
  EXPECT_TRUE(w.form->Hints().LastShown().startsWith(QStringLiteral("Z\u00FCrich\n")))
      << w.form->Hints().LastShown().toStdString();
}

// The toolbar's Print button, like File > Print and Print Setup, needs a printer.
TEST(ScatterplotWindow, ThePrintButtonNeedsAPrinter) {
  for (const bool printer : {false, true}) {
    ShownScatterplot w;
    w.host.services.printer = printer;
    w.show();
    const auto* print = w.form->findChild<QToolButton*>(QStringLiteral("PrintSpeedButton"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->isEnabled(), printer);
    EXPECT_EQ(w.form->Action("PrintSetup")->isEnabled(), printer);
  }
}

TEST(ScatterplotWindow, TheListsOfTwoMatricesAndTheDefaultChoice) {
  ShownScatterplot w;
  w.host.services.second = true;
  w.matrices.set(graph::MatrixWhich::Second, {"elev", "grp"}, "QC",
                 {{1, 1}, {2, 1}, {3, 2}, {4, 2}});
  w.show();
  EXPECT_EQ(w.form->windowTitle(), "Scatterplot");
  EXPECT_EQ(w.items(w.form->XAxisComboBox),
            (QStringList{"elev", "grp", kVariableSeparator, "sp1", "sp2"}));
  EXPECT_EQ(w.items(w.form->YAxisComboBox),
            (QStringList{"sp1", "sp2", kVariableSeparator, "elev", "grp"}));
  EXPECT_EQ(w.form->XAxisComboBox->currentIndex(), 0);
  EXPECT_EQ(w.form->YAxisComboBox->currentIndex(), 0);  // names differ
  ASSERT_EQ(w.form->View().Points().size(), 4u);
  EXPECT_EQ(w.form->View().Points()[2].Value, (std::array<float, 2>{3, 5}));
  // The separator is passed over by the step buttons.
  w.form->StepAxis(0, +1);
  w.form->StepAxis(0, +1);
  EXPECT_EQ(w.form->XAxisComboBox->currentText(), "sp1");
  EXPECT_EQ(w.form->View().AxisCaptions()[0], "sp1");
}

TEST(ScatterplotWindow, ClicksShowSingleLabelsAndTheLabelDialogMarksThem) {
  ShownScatterplot w;
  w.show();
  EXPECT_TRUE(w.form->Hints().Text().startsWith("Left click on a point"));
  EXPECT_EQ(w.form->Hints().HidePause(), 6000);
  // A right click on a point shows its label, a second one hides it.
  const QPoint p = w.form->PointOnScreen(1);
  QTest::mouseClick(w.form->PaintBox(), Qt::RightButton, {}, p);
  EXPECT_TRUE(w.form->View().Points()[1].LabelShown);
  QTest::mouseClick(w.form->PaintBox(), Qt::RightButton, {}, p);
  EXPECT_FALSE(w.form->View().Points()[1].LabelShown);
  // A right click on empty space opens the label dialog.
  w.host.services.dialogScript = [](QDialog& d) {
    auto* list = d.findChild<QListWidget*>(QStringLiteral("StandsListBox"));
    EXPECT_EQ(list->count(), 4);
    list->item(2)->setSelected(true);
    return int(QDialog::Accepted);
  };
  QTest::mouseClick(w.form->PaintBox(), Qt::RightButton, {}, QPoint(2, 2));
  std::vector<bool> shown;
  for (const resultcore::ScatterPoint& q : w.form->View().Points()) shown.push_back(q.LabelShown);
  EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false}));
}

TEST(ScatterplotWindow, ACategoricalVariableOfTheSecondMatrixGroupsThePoints) {
  ShownScatterplot w;
  w.host.services.second = true;
  w.matrices.set(graph::MatrixWhich::Second, {"elev", "grp"}, "QC",
                 {{1, 7}, {2, 3}, {3, 7}, {4, 3}});
  w.show();
  ASSERT_TRUE(w.kit.ColorList);
  EXPECT_EQ(*w.kit.ColorList, (std::vector<int>{1, 0, 1, 0}));
  EXPECT_TRUE(w.form->View().GetLayout().LegendShown);
  EXPECT_EQ(w.form->View().GetLayout().LegendLabels.size(), 2u);
  EXPECT_TRUE(w.form->findChild<QMenu*>(QStringLiteral("Groups1"))->isEnabled());
  w.form->close();
  // "Labels From" the group numbers; the grouping variables are listed once after reopening.
  w.host.options.ScatterplotOptions.LabelsFrom = 2;
  w.show();
  ASSERT_TRUE(w.kit.GroupingVariables);
  EXPECT_EQ(w.kit.GroupingVariables->size(), 1u);
  EXPECT_EQ(w.form->View().Caption(0), "7");
  EXPECT_EQ(w.form->View().Caption(1), "3");
  // The label dialog still lists the points by their names.
  w.host.services.secondRowNames = text::SheetTexts{"plotA", "plotB", "plotC", "plotD"};
  w.form->hide();
  w.show();
  w.host.services.dialogScript = [](QDialog& d) {
    auto* list = d.findChild<QListWidget*>(QStringLiteral("StandsListBox"));
    EXPECT_EQ(list->item(1)->text(), "plotB");
    return int(QDialog::Rejected);
  };
  QTest::mouseClick(w.form->PaintBox(), Qt::RightButton, {}, QPoint(2, 2));
  w.host.services.dialogScript = {};
  w.form->hide();
  w.host.options.ScatterplotOptions.LabelsFrom = 0;
  // 33 categories: the message, and no grouping.
  std::vector<graph::MatrixRow> rows;
  for (int i = 0; i < 33; ++i) rows.push_back({float(i), float(i)});
  w.matrices.set(graph::MatrixWhich::Main, {"sp1", "sp2"}, "QQ", rows);
  w.matrices.set(graph::MatrixWhich::Second, {"elev", "grp"}, "QC", rows);
  w.show();
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_NE(w.host.services.errors[0].find("'grp' category exceeds"), std::string::npos);
  EXPECT_FALSE(w.kit.ColorList);
  EXPECT_FALSE(w.form->View().GetLayout().LegendShown);
}

TEST(ScatterplotWindow, TheDominanceCurvesPlotShowsTheNineVariablesOfTheSheet) {
  ShownScatterplot w;
  fwtest::writeFile(w.dir.path() / files::kDominance, DominanceSheetBytes());
  w.show(true);
  EXPECT_EQ(w.form->windowTitle(), "Dominance Curves Plot");
  EXPECT_EQ(w.form->XAxisComboBox->count(), 9);
  EXPECT_EQ(w.form->XAxisComboBox->itemText(8), "V/M");
  EXPECT_EQ(w.form->YAxisComboBox->currentText(), "LogSum");
  ASSERT_EQ(w.form->View().Points().size(), 4u);
  EXPECT_EQ(w.form->View().Points()[3].Name, "sp4");
  EXPECT_EQ(w.form->View().Points()[3].Value, (std::array<float, 2>{4, 8}));
  EXPECT_TRUE(w.host.services.errors.empty());
}

// One sample unit cannot be plotted: the window says so once when it opens, and again
// at each change.
TEST(ScatterplotWindow, OnePointSaysNothingToPlotOnce) {
  ShownScatterplot w;
  w.matrices.set(graph::MatrixWhich::Main, {"sp1", "sp2"}, "QQ", {{3, 4}});
  w.host.services.mainRows = 1;
  w.show();
  EXPECT_EQ(
      w.host.services.errors,
      (std::vector<std::string>{"Nothing to plot. User-defined graph range excludes values."}));
  w.form->SwapAxisSpeedButton->click();
  EXPECT_EQ(w.host.services.errors.size(), 2u);
}

// The title is dragged with the mouse and stays where it was put; the jittered points
// keep their places while it moves.
TEST(ScatterplotWindow, TheTitleIsDraggedWithoutNewJitter) {
  ShownScatterplot w;
  w.host.options.ScatterplotOptions.GraphTitle = true;
  w.show();
  w.form->XJitteringSpeedButton->click();
  const auto& L = w.form->View().GetLayout();
  const graph::Rect title = L.TitleLabel;
  ASSERT_GT(title.width(), 0);
  const QPoint point = w.form->PointOnScreen(1);
  const QPoint grab(title.left + 2, title.top + 2);
  QWidget* box = w.form->PaintBox();
  Mouse(box, QEvent::MouseButtonPress, grab);
  Mouse(box, QEvent::MouseMove, grab + QPoint(40, 30));
  Mouse(box, QEvent::MouseButtonRelease, grab + QPoint(40, 30));
  EXPECT_EQ(L.TitleLabel.left, title.left + 40);
  EXPECT_EQ(L.TitleLabel.top, title.top + 30);
  EXPECT_EQ(w.form->PointOnScreen(1), point);
}

// Point i's label as the window offers it to the mouse, when it shows.
std::optional<resultcore::ScreenLabel> PointLabel(const TScatterplotForm& form, int i) {
  for (const resultcore::ScreenLabel& l : form.View().ScreenLabels())
    if (l.Id == resultcore::kScatterLabelPointFirst + i) return l;
  return std::nullopt;
}

// Where point i's label sits unmoved: its left edge at the point, its bottom the symbol's
// size (3) + 2 pixels above it; then moved by d.
graph::Rect LabelAbovePoint(const TScatterplotForm& form, int i, const graph::Rect& label,
                            QPoint d = {}) {
  const QPoint p = form.PointOnScreen(i);
  return {p.x() + d.x(), p.y() - 5 - label.height() + d.y(), p.x() + d.x() + label.width(),
          p.y() - 5 + d.y()};
}

// A label shown by a right click moves with the left button and stays with its point,
// moved, through a repaint and a swap of the axes; the saved picture draws it where the
// user put it and nothing where it was.
TEST(ScatterplotWindow, APointLabelShownByAClickIsDraggedAndSavedWhereItWasPut) {
  ShownScatterplot w;
  w.host.options.ScatterplotFonts[resultcore::kScatterPointLabels] = {"Arial", 14, 0};
  w.show();
  QWidget* box = w.form->PaintBox();
  EXPECT_FALSE(PointLabel(*w.form, 2));
  QTest::mouseClick(box, Qt::RightButton, {}, w.form->PointOnScreen(2));
  const std::optional<resultcore::ScreenLabel> shown = PointLabel(*w.form, 2);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->Text, "plotC");
  EXPECT_EQ(shown->Box, LabelAbovePoint(*w.form, 2, shown->Box));

  const QPoint by(40, -60);
  Drag(box, Inside(shown->Box), by);
  const graph::Rect moved = PointLabel(*w.form, 2)->Box;
  EXPECT_EQ(moved, graph::Moved(shown->Box, {by.x(), by.y()}));
  EXPECT_TRUE(w.form->View().Points()[2].LabelShown);  // the press took the label, not the point

  const auto bmp = w.dir.path() / "moved.bmp";
  w.form->SaveGraphTo(bmp.string(), 3);
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(bmp.string())));
  const graph::Rect& plot = w.form->View().GetLayout().Box;
  const graph::Point origin{6 - plot.left, 6 - plot.top};  // window to picture pixels
  EXPECT_TRUE(InkIn(image, graph::Moved(moved, origin)));
  EXPECT_FALSE(InkIn(image, graph::Moved(shown->Box, origin)));

  box->repaint();
  w.form->SwapAxisSpeedButton->click();
  ASSERT_TRUE(PointLabel(*w.form, 2));
  EXPECT_EQ(PointLabel(*w.form, 2)->Box, LabelAbovePoint(*w.form, 2, moved, by));
}

// Another variable puts the labels back above their points, still shown; a new opening
// forgets shown and moved labels; with "Label Points" every label shows, each moves alone
// and is edited in place.
TEST(ScatterplotWindow, PointLabelsGoBackWithAnotherVariableAndAreForgottenOnReopening) {
  ShownScatterplot w;
  w.show();
  QTest::mouseClick(w.form->PaintBox(), Qt::RightButton, {}, w.form->PointOnScreen(3));
  const graph::Rect label = PointLabel(*w.form, 3)->Box;
  // A click that stirs the mouse less than the drag distance leaves the label in place.
  Drag(w.form->PaintBox(), Inside(label), {2, 1});
  EXPECT_EQ(PointLabel(*w.form, 3)->Box, label);
  Drag(w.form->PaintBox(), Inside(label), {25, 10});
  w.form->StepAxis(1, -1);
  ASSERT_TRUE(PointLabel(*w.form, 3));
  EXPECT_EQ(PointLabel(*w.form, 3)->Box, LabelAbovePoint(*w.form, 3, label));

  w.form->hide();
  w.host.options.ScatterplotOptions.LabelPointsRow = true;
  w.show();
  EXPECT_FALSE(w.form->View().Points()[3].LabelShown);
  EXPECT_TRUE(w.form->LabelChanges().Empty());
  std::vector<graph::Rect> before;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(PointLabel(*w.form, i)) << i;
    before.push_back(PointLabel(*w.form, i)->Box);
  }
  Drag(w.form->PaintBox(), Inside(before[0]), {30, -30});
  EXPECT_EQ(PointLabel(*w.form, 0)->Box, graph::Moved(before[0], {30, -30}));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(PointLabel(*w.form, i)->Box, before[std::size_t(i)]) << i;
  // A double click edits a point's label in place; the text lasts through a new layout.
  Mouse(w.form->PaintBox(), QEvent::MouseButtonDblClick, Inside(before[1]));
  ASSERT_TRUE(w.form->LabelEditor());
  EXPECT_EQ(w.form->LabelEditor()->font().family(), "Small Fonts");  // the point labels' font
  w.form->LabelEditor()->setText(QStringLiteral("wet"));
  QTest::keyClick(w.form->LabelEditor(), Qt::Key_Return);
  w.form->SwapAxisSpeedButton->click();
  EXPECT_EQ(PointLabel(*w.form, 1)->Text, "wet");
}

// Every item of the menus is enabled with points shown (a printer present, a grouping
// variable in the second matrix) and does its work: a dialog, a file, the printer, the
// clipboard, the axes, help, closing.
TEST(ScatterplotWindow, EveryMenuItemIsEnabledAndDoesItsWork) {
  ShownScatterplot w;
  graph::FakeHost& s = w.host.services;
  s.printer = true;
  s.second = true;
  w.matrices.set(graph::MatrixWhich::Second, {"elev", "grp"}, "QC",
                 {{1, 7}, {2, 3}, {3, 7}, {4, 3}});
  DialogLog dialogs;
  s.dialogScript = dialogs.Script();
  w.show();
  const auto picture = (w.dir.path() / "walk.bmp").string();
  TScatterplotForm& f = *w.form;
  std::vector<MenuStep> steps =
      WithFrameSteps(s, dialogs, f, picture,
                     {
                         {"DefineGraphRange", dialogs.Took<TRangeDialog>()},
                         {"XAxisJittering", [&] { return f.XJitteringSpeedButton->isChecked(); }},
                         {"YAxisJittering", [&] { return f.YJitteringSpeedButton->isChecked(); }},
                         {"YvsX", [&] { return f.SwapAxisSpeedButton->isChecked(); }},
                         {"XvsY", [&] { return !f.SwapAxisSpeedButton->isChecked(); }},
                         {"SelectGroup1", dialogs.Took<graph::TColorGroupForm>()},
                         {"Preferences1", dialogs.Took<TScatterplotOptionsForm>()},
                     });
  // The save dialog of this window has a help page of its own.
  for (MenuStep& step : steps)
    if (std::string_view(step.item) == "SaveGraphAs")
      step.done = [&s, saved = step.done] {
        const bool ownHelp = !s.requests.empty() && s.requests.back().HelpContext == 5520;
        return saved() && ownHelp;
      };
  WalkMenus(f.MenuBar(), steps);
}

// F1 opens the help of the mode shown: the dominance curves' page after a dominance run,
// the scatterplot's after Graph > Scatterplot.
TEST(ScatterplotWindow, F1AsksForTheHelpOfTheModeShown) {
  ShownScatterplot w;
  fwtest::writeFile(w.dir.path() / files::kDominance, DominanceSheetBytes());
  for (const bool dominance : {true, false}) {
    w.show(dominance);
    w.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get(), fwtest::kHangLimitMs));
    QTest::keyClick(w.form.get(), Qt::Key_F1);
    ASSERT_FALSE(w.host.services.helpAsked.empty());
    EXPECT_EQ(w.host.services.helpAsked.back(), dominance ? 16 : 2);
    w.form->close();
  }
}

TEST(ScatterplotWindow, WithSwappedAxesRowOneOfTheRangeDialogEditsTheYSlot) {
  ShownScatterplot w;
  w.show();
  w.form->SwapAxisSpeedButton->setChecked(true);
  w.form->SwapSpeedBtnClick();
  w.host.services.dialogScript = [](QDialog& d) {
    auto& range = static_cast<TRangeDialog&>(d);
    EXPECT_EQ(range.Grid()->item(1, 0)->text(), "sp2");
    EXPECT_EQ(range.Grid()->item(1, 2)->text(), "5");
    range.TypeCell(1, 3, "1.5");
    range.TypeCell(1, 4, "4,5x");  // refused by the key filter
    range.TypeCell(1, 4, "4.5");
    range.done(QDialog::Accepted);
    return range.result();
  };
  w.form->RangeButtonClick();
  EXPECT_TRUE(w.form->SubRange());
  EXPECT_EQ(w.kit.Range.Min[1], 1.5f);
  EXPECT_EQ(w.kit.Range.Max[1], 4.5f);
  EXPECT_EQ(w.kit.Range.Max[0], 10);
  std::vector<bool> visible;
  for (const resultcore::ScatterPoint& p : w.form->View().Points()) visible.push_back(p.Visible);
  EXPECT_EQ(visible, (std::vector<bool>{false, false, true, true}));
  // OK without typing turns the range off again.
  w.host.services.dialogScript = [](QDialog& d) {
    static_cast<TRangeDialog&>(d).done(QDialog::Accepted);
    return d.result();
  };
  w.form->RangeButtonClick();
  EXPECT_FALSE(w.form->SubRange());
}

TEST(ScatterplotWindow, AnotherVariableTurnsTheRangeOffAndTooManyLabelsAreAskedAbout) {
  ShownScatterplot w;
  w.show();
  w.host.services.dialogScript = [](QDialog& d) {
    static_cast<TRangeDialog&>(d).TypeCell(1, 3, "1");
    static_cast<TRangeDialog&>(d).done(QDialog::Accepted);
    return d.result();
  };
  w.form->RangeButtonClick();
  EXPECT_TRUE(w.form->SubRange());
  w.form->StepAxis(1, -1);
  EXPECT_FALSE(w.form->SubRange());
  w.form->hide();
  // 601 points with "Label Points" on: Yes turns labelling off.
  std::vector<graph::MatrixRow> rows(601, graph::MatrixRow{1, 2});
  w.matrices.set(graph::MatrixWhich::Main, {"sp1", "sp2"}, "QQ", rows);
  w.host.options.ScatterplotOptions.LabelPointsRow = true;
  w.host.services.yesNo = {true};
  w.show();
  ASSERT_EQ(w.host.services.questions.size(), 1u);
  EXPECT_NE(w.host.services.questions[0].find("601 points"), std::string::npos);
  EXPECT_FALSE(w.host.options.ScatterplotOptions.LabelPointsRow);
  EXPECT_FALSE(w.form->View().LabelsAssigned());
}

TEST(ScatterplotWindow, TheRangeDialogRefusesAnEmptyRange) {
  ShownScatterplot w;
  w.show();
  std::string shown;
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& range = static_cast<TRangeDialog&>(d);
    range.TypeCell(2, 3, "3");
    range.TypeCell(2, 4, "3");
    range.done(QDialog::Accepted);
    EXPECT_EQ(range.result(), QDialog::Rejected);  // still open
    range.AutorangeButtonClick();
    EXPECT_FALSE(range.RangeEdited());
    range.done(QDialog::Accepted);
    return range.result();
  };
  w.form->RangeButtonClick();
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_EQ(w.host.services.errors[0], "Minimum has to be less than the maximum.");
  EXPECT_FALSE(w.form->SubRange());
}

// Keys typed into a plot range cell: a key that is not part of a number is dropped, and
// Enter, also in an open cell, closes the dialog as OK with the typed range in force.
TEST(ScatterplotWindow, EnterInARangeCellAcceptsWhatWasTyped) {
  ShownScatterplot w;
  w.show();
  w.host.services.dialogScript = [](QDialog& d) {
    auto& range = static_cast<TRangeDialog&>(d);
    d.show();
    QTableWidget* grid = range.Grid();
    grid->setFocus();
    grid->setCurrentCell(1, 3);
    grid->editItem(grid->item(1, 3));
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    EXPECT_NE(editor, nullptr);
    if (!editor) return int(QDialog::Rejected);
    editor->selectAll();
    QTest::keyClicks(editor, "2x.5");
    EXPECT_EQ(editor->text(), "2.5");
    QTest::keyClick(editor, Qt::Key_Return);
    return d.result();
  };
  w.form->RangeButtonClick();
  EXPECT_TRUE(w.form->SubRange());
  EXPECT_EQ(w.kit.Range.Min[0], 2.5f);
}

TEST(ScatterplotWindow, JitterUnderASeedIsReproducible) {
  auto jittered = [] {
    ShownScatterplot w;
    w.show();
    w.form->XJitteringSpeedButton->setChecked(true);
    w.form->XYJitteringSpeedButtonClick();
    std::vector<float> x;
    for (const resultcore::ScatterPoint& p : w.form->View().Points()) x.push_back(p.Plotted[0]);
    return x;
  };
  const std::vector<float> a = jittered();
  EXPECT_EQ(a, jittered());
  EXPECT_NE(a[1], 10.0f);
}

TEST(ScatterplotWindow, ASavedBitmapHasTheSymbolColourAtAPoint) {
  ShownScatterplot w;
  w.host.options.ScatterplotOptions.SymbolsRow = 1 * 32 + 4;  // shape 1 filled, size 4
  w.host.options.ScatterplotOptions.ColorSymbolsRow = 0;
  w.show();
  const auto bmp = w.dir.path() / "scatter.bmp";
  w.form->SaveGraphTo(bmp.string(), 3);
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(bmp.string())));
  // The picture is the plot with a margin of 6 pixels.
  const graph::Rect& box = w.form->View().GetLayout().Box;
  EXPECT_EQ(image.width(), box.width() + 12);
  EXPECT_EQ(image.height(), box.height() + 12);
  const graph::Color red = graph::PaletteColor(0, false, graph::GraphBackground::White);
  for (int i = 0; i < 4; ++i) {
    const QPoint p = w.form->PointOnScreen(i) - QPoint(box.left - 6, box.top - 6);
    EXPECT_EQ(image.pixelColor(p), QColor(red.r, red.g, red.b)) << i;
  }
  EXPECT_EQ(image.pixelColor(2, 2), Qt::white);
}

TEST(ScatterplotWindow, PreferencesRefuseNothingToPlotAndStoreOnOk) {
  ShownScatterplot w;
  w.show();
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& form = static_cast<TScatterplotOptionsForm&>(d);
    form.Check("PlotPointsRowCheckBox")->setChecked(false);
    form.done(QDialog::Accepted);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    form.Check("PlotPointsRowCheckBox")->setChecked(true);
    form.Check("TickMarksCheckBox")->setChecked(true);
    form.XTrackBar->setValue(12);  // "Equal Jittering" moves the other
    EXPECT_EQ(form.YTrackBar->value(), 12);
    form.done(QDialog::Accepted);
    return form.result();
  };
  w.form->PreferencesClick();
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_EQ(w.host.services.errors[0],
            "Nothing to plot. Please check Plot Points and/or Label Points.");
  EXPECT_TRUE(w.host.options.ScatterplotOptions.TickMarks);
  EXPECT_EQ(w.host.options.ScatterplotOptions.YJitteringPercent, 12);
}

// The legend needs a coding and its frame needs the legend; the groups' symbols and colours
// can be chosen whenever a coding is on, shown legend or not.
TEST(ScatterplotWindow, PreferencesEnableTheLegendSettingsByTheCoding) {
  ShownScatterplot w;
  w.show();
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& form = static_cast<TScatterplotOptionsForm&>(d);
    auto* order = form.findChild<QPushButton*>(QStringLiteral("GroupsSymbolOrderButton"));
    EXPECT_NE(order, nullptr);
    if (!order) return int(QDialog::Rejected);
    struct Case {
      bool color, symbol, legend;
      bool legendEnabled, orderEnabled, frameEnabled;
    };
    for (const Case& c :
         {Case{true, false, true, true, true, true}, Case{false, true, false, true, true, false},
          Case{false, false, true, false, false, false}}) {
      // As the user clicks them: the legend's box first, while a coding lets it be changed.
      const auto set = [&form](const char* name, bool on) {
        if (form.Check(name)->isChecked() != on) form.Check(name)->click();
      };
      set("ColorCodeCheckBox", true);
      set("ShowLegendCheckBox", c.legend);
      set("SymbolCodeCheckBox", c.symbol);
      set("ColorCodeCheckBox", c.color);
      EXPECT_EQ(form.Check("ShowLegendCheckBox")->isEnabled(), c.legendEnabled);
      EXPECT_EQ(order->isEnabled(), c.orderEnabled);
      EXPECT_EQ(form.Check("ShowLegendFrameCheckBox")->isEnabled(), c.frameEnabled);
      EXPECT_EQ(form.Check("TransparentLegendsCheckBox")->isEnabled(), c.frameEnabled);
    }
    return int(QDialog::Rejected);
  };
  w.form->PreferencesClick();
}

// The vertical axis title is drawn turned: its font comes from the scalable ones.
TEST(ScatterplotWindow, TheAxisTitlesFontIsChosenAmongScalableFonts) {
  ShownScatterplot w;
  w.show();
  w.host.services.dialogScript = [&](QDialog& d) {
    for (int i = 0; i < 5; ++i)
      if (auto* b = d.findChild<QPushButton*>(QStringLiteral("FontButton%1").arg(i))) b->click();
    return int(QDialog::Rejected);
  };
  w.form->PreferencesClick();
  EXPECT_EQ(w.host.services.fontsAsked, (std::vector<bool>{false, false, true, false, false}));
}

TEST(ScatterplotWindow, DominanceModePreferencesHideGroupsAndLabelsFrom) {
  ShownScatterplot w;
  fwtest::writeFile(w.dir.path() / files::kDominance, DominanceSheetBytes());
  w.show(true);
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& form = static_cast<TScatterplotOptionsForm&>(d);
    EXPECT_TRUE(form.GroupsBox->isHidden());
    EXPECT_TRUE(form.LabelsFromBox->isHidden());
    EXPECT_FALSE(form.Check("TransparentLegendsCheckBox")->isEnabled());
    EXPECT_EQ(form.SymbolsRowButton->text(), "Species");
    return int(QDialog::Rejected);
  };
  w.form->PreferencesClick();
}

}  // namespace
}  // namespace fw::results_gui

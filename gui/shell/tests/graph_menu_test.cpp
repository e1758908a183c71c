// The Graph menu in the program: Distributions runs the real DENSITY of the program folder
// on the sample matrix's first variable through the menu item, its dialogs answered with
// OK, leaves its result text and the distributions file, and the distributions plot is
// shown; Dominance Curves runs RANKABUN and shows the dominance curves plot; Scatterplot
// and Scatterplot Matrix show their own windows made at start.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>

#include "fenwix/dialogs/graph_setup_forms.h"
#include "fenwix/results_gui/distributions_plot_form.h"
#include "fenwix/results_gui/scatter_matrix_form.h"
#include "fenwix/results_gui/scatterplot_form.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/text_form.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

// The command runs from dialogs to plot inside item->trigger(): the dialog answers are queued
// beforehand, and the checks of the files and windows follow straight after it, with no waiting.
TEST(GraphMenu, DistributionsOfAMainMatrixVariableRunDensity) {
  fwgui::MainWindow t({.programDir = fwtest::programDir(), .engines = true, .size = {1000, 700}});
  ASSERT_TRUE(t.Start());
  const GraphWindows graphs(*t.form);
  // This window has read nothing yet in this test, so with the flag already set, Loaded() below
  // can only come from the run made here, not from an earlier plot.
  graphs[10]->setProperty("FileRead", true);  // as after an earlier plot
  // The opening message is suppressed so that it cannot use up an answer meant for the command's
  // own dialogs.
  fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions.SuppressOpeningMsg = true;
  t.Open(ChildKind::Main, "gradients.wk1");
  QApplication::processEvents();
  // The entry's enabled state is brought up to date with the matrix just opened, before
  // isEnabled() is asserted below.
  t.form->UpdateMenus();
  fwgui::TMainFormTestAccess::Options(*t.form).Description = "First species";

  QString variable;
  // The name in the box is known only once the dialog exists, so it is captured by reference here
  // and looked for in the result text after the run.
  t.f.dialogs.script.push_back([&variable](QDialog& d) {
    auto& f = static_cast<fw::dialogs::TDistributionsForm&>(d);
    f.VariableComboBox->setCurrentIndex(0);
    variable = f.VariableComboBox->currentText();
    return fwgui::PressOk(f);
  });
  // Answers are taken in the order queued: the first goes to the variable's dialog, this one to
  // TDescribeForm, where the description set above is accepted as it stands.
  t.f.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
  QAction* item = t.form->MenuItem(QStringLiteral("DistributionsMain"));
  ASSERT_TRUE(item->isEnabled());
  item->trigger();

  // Comparing the whole list fixes the order and the number of dialogs, so an extra one fails as
  // well as a missing one.
  EXPECT_EQ(t.f.dialogs.shown, (std::vector<QString>{"TDistributionsForm", "TDescribeForm"}));
  EXPECT_EQ(t.f.dialogs.titles[0], "Main Matrix Distributions");
  // The first letter is left off so that both "Error" and "error" would match.
  EXPECT_FALSE(t.f.messages.saw(QStringLiteral("rror")));
  EXPECT_TRUE(t.form->HasEngineRun());
  TTextForm* result = t.form->TextFormOf(ChildKind::Result);
  ASSERT_TRUE(result);
  const QString text = result->RichEdit1->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("First species")));
  EXPECT_TRUE(text.contains(QStringLiteral("Basic descriptive statistics")));
  EXPECT_TRUE(text.contains(variable)) << variable.toStdString();
  EXPECT_TRUE(fs::exists(t.work / "Distrib.gr"));
  // The distributions plot is shown on the run's file: one polyline per distribution
  // with the legend.
  QWidget* plot = graphs[10];
  // Windows are reached by position, so the name is asserted first; a change in their order then
  // fails here and not in the cast below.
  ASSERT_EQ(plot->objectName(), "TDistributionsPlotForm");
  EXPECT_TRUE(plot->isVisible());
  const auto* form = dynamic_cast<const fw::results_gui::TDistributionsPlotForm*>(plot);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->Loaded());
  EXPECT_EQ(form->windowTitle(), "Distributions Plot - Distrib.gr");
  EXPECT_TRUE(form->Data().PlotAll());
  EXPECT_GT(form->Data().SeriesCount(), 1);
  EXPECT_TRUE(form->Picture().Valid) << form->Picture().Message;
  EXPECT_TRUE(form->Picture().L.LegendShown);
  // The legend must hold one label per series; the cast avoids comparing a signed count with an
  // unsigned size.
  EXPECT_EQ(form->Picture().L.LegendLabels.size(), std::size_t(form->Data().SeriesCount()));
}

TEST(GraphMenu, DominanceCurvesRunRankabunAndShowTheDominanceCurvesPlot) {
  fwgui::MainWindow t({.programDir = fwtest::programDir(), .engines = true, .size = {1000, 700}});
  ASSERT_TRUE(t.Start());
  const GraphWindows graphs(*t.form);
  fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions.SuppressOpeningMsg = true;
  t.Open(ChildKind::Main, "gradients.wk1");
  QApplication::processEvents();
  t.form->UpdateMenus();
  t.f.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
  QAction* item = t.form->MenuItem(QStringLiteral("DominanceCurves"));
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  EXPECT_FALSE(t.f.messages.saw(QStringLiteral("rror")));
  ASSERT_TRUE(fs::exists(t.work / "DOMIN.WK1"));
  // Position 8 is the same window that the Scatterplot command uses; its caption and
  // DominanceMode() tell the two uses apart.
  QWidget* window = graphs[8];
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Dominance Curves Plot");
  const auto* plot = dynamic_cast<const fw::results_gui::TScatterplotForm*>(window);
  ASSERT_NE(plot, nullptr);
  EXPECT_TRUE(plot->DominanceMode());
  // The nine measures of the dominance worksheet, one point per species.
  QStringList names;
  // The entries are gathered in box order, so the comparison below checks their sequence and
  // number as well as their names.
  for (int i = 0; i < plot->XAxisComboBox->count(); ++i) names << plot->XAxisComboBox->itemText(i);
  EXPECT_EQ(names, (QStringList{"RankAbun", "LogSum", "Sum", "RankFreq", "Freq", "Mean", "SDev",
                                "CV%", "V/M"}));
  EXPECT_EQ(plot->View().Points().size(), 12u);
  window->hide();
}

TEST(GraphMenu, ScatterplotAndScatterplotMatrixShowTheirWindows) {
  // Neither engines nor a program folder is set up, since both commands here plot straight from
  // the open matrix.
  fwgui::MainWindow t({.size = {1000, 700}});
  ASSERT_TRUE(t.Start());
  const GraphWindows graphs(*t.form);
  fwgui::TMainFormTestAccess::Settings(*t.form).MainOptions.SuppressOpeningMsg = true;
  t.Open(ChildKind::Main, "gradients.wk1");
  QApplication::processEvents();
  t.form->UpdateMenus();
  QWidget* scatterplot = graphs[8];
  QWidget* matrix = graphs[6];
  ASSERT_EQ(scatterplot->objectName(), "TScatterplotForm");
  ASSERT_EQ(matrix->objectName(), "TScatterMatrixForm");

  auto ok = [](QDialog& d) { return fwgui::PressOk(d); };
  // Assigning replaces the whole queue, so exactly one answer is ready for this command.
  t.f.dialogs.script = {ok};
  t.form->MenuItem(QStringLiteral("Scatterplots"))->trigger();
  EXPECT_TRUE(scatterplot->isVisible());
  EXPECT_EQ(scatterplot->windowTitle(), "Scatterplot");
  EXPECT_FALSE(matrix->isVisible());
  // The scatterplot window plots two species of the main matrix, one point per plot.
  EXPECT_EQ(scatterplot->windowModality(), Qt::ApplicationModal);
  const auto* plot = dynamic_cast<const fw::results_gui::TScatterplotForm*>(scatterplot);
  ASSERT_NE(plot, nullptr);
  EXPECT_FALSE(plot->DominanceMode());
  // The sample matrix has 12 species in columns and 30 plots in rows, hence 12 axis choices here
  // and 30 points below.
  EXPECT_EQ(plot->XAxisComboBox->count(), 12);
  EXPECT_EQ(plot->View().Points().size(), 30u);
  EXPECT_TRUE(plot->View().Ready());
  // An application-modal window blocks input to the program's other windows while it is shown, so
  // it is hidden before the next command is chosen.
  scatterplot->hide();

  t.f.dialogs.script = {[](QDialog& d) {
                          auto* list =
                              d.findChild<QListWidget*>(QStringLiteral("MainMatrixListBox"));
                          // Three entries can stay selected together only if the list allows
                          // multiple selection; otherwise the count of 3 asserted below would
                          // fail.
                          for (int i : {0, 3, 4}) list->item(i)->setSelected(true);
                          return fwgui::PressOk(d);
                        },
                        ok};
  t.form->MenuItem(QStringLiteral("ScatterplotMatrix"))->trigger();
  // The list of shown dialogs also holds the one from the Scatterplot command, so only its last
  // entry is checked.
  EXPECT_EQ(t.f.dialogs.shown.back(), "TDescribeForm");
  EXPECT_TRUE(matrix->isVisible());
  const auto* form = dynamic_cast<const fw::results_gui::TScatterMatrixForm*>(matrix);
  ASSERT_NE(form, nullptr);
  const fw::graph::TScatterMatrixRecord& r = form->Record();
  // This must hold before Items[2] is read. Positions 0, 3 and 4 were selected, so the third item
  // carries column index 4, counted from zero.
  ASSERT_EQ(r.Count, 3);
  EXPECT_EQ(r.Items[2].ColumnIndex, 4);
  EXPECT_EQ(r.Items[2].Rows, 30);
  // The matrix window read the three variables from the main matrix and drew them.
  EXPECT_TRUE(form->Loaded());
  EXPECT_EQ(form->GetLayout().Names.size(), 3u);
  EXPECT_EQ(form->Record().Items[0].Values.size(), 30u);
  matrix->hide();
}

}  // namespace

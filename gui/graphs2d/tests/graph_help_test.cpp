// F1 and Help in the 2-D ordination graph: the window and every dialog it opens, reached as
// a user reaches them (every menu item, every toolbar button, a right click on the plot),
// answer F1 pressed in them, and their Help button, at the help context of the one table
// of the window's help pages; a dialog that is not in the table, or does not answer, fails.
// Every file dialog the window asks for carries a help context.
#include "fenwix/graph/graph_help.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <map>
#include <set>

#include "fenwix/graph/graph_main_form.h"
#include "graph_window_fixture.h"
#include "gui_fakes.h"

namespace fw::graph {
namespace {

std::optional<int> TableContext(const std::string& form) {
  for (const GraphHelpPage& p : kGraphHelpPages)
    if (p.form == form) return p.context;
  return std::nullopt;
}

// A window with a plot, both matrices, a printer, and every dialog run through the check:
// F1 pressed in it, then its Help button, each asking once for the table's context.
struct HelpWalk : Window {
  std::set<std::string> answered;
  std::vector<std::string> failures;
  HelpWalk() : Window(kRows, kCols) {
    OfferEveryCommand([this](QDialog& d) {
      check(d);
      return int(QDialog::Rejected);
    });
  }
  std::string Asked() const {
    std::string t = " (asked:";
    for (int c : host.helpAsked) t += " " + std::to_string(c);
    return t + ")";
  }
  void check(QDialog& d) {
    const std::string name = d.objectName().toStdString();
    const std::optional<int> context = TableContext(name);
    if (!context) {
      failures.push_back(name + " is not in the table of help pages");
      return;
    }
    host.helpAsked.clear();
    if (!fwgui::PressKey(d, Qt::Key_F1)) failures.push_back(name + " could not be made active");
    if (host.helpAsked != std::vector<int>{*context})
      failures.push_back(name + ": F1 did not ask for " + std::to_string(*context) + Asked());
    host.helpAsked.clear();
    auto* help = d.findChild<QPushButton*>(QStringLiteral("HelpBtn"));
    if (help) help->click();
    if (host.helpAsked != std::vector<int>{*context})
      failures.push_back(name + ": Help did not ask for " + std::to_string(*context) + Asked());
    d.hide();
    answered.insert(name);
  }
};

TEST(GraphHelp, TheWindowAndEveryDialogAnswerF1AndHelpAtTheirPage) {
  HelpWalk w;
  w.form->resize(900, 700);
  w.show();
  TGraphMainForm& f = *w.form;
  const auto plot = [&] {
    f.A1vs2SpeedButtonClick();
    f.ScatterPlotSpeedButtonClick();
  };
  plot();

  // The window itself.
  w.host.helpAsked.clear();
  ASSERT_TRUE(fwgui::PressKey(f, Qt::Key_F1));
  EXPECT_EQ(w.host.helpAsked, std::vector<int>{GraphHelpContext("TGraphMainForm")});
  w.answered.insert("TGraphMainForm");

  // Every menu item, as its menus open, from a simple scatterplot of axes 1 and 2.
  const QList<QMenu*> menus = f.findChildren<QMenu*>();
  for (QMenu* menu : menus) {
    for (QAction* a : menu->actions()) {
      if (a->isSeparator() || a->menu() || a->objectName() == QLatin1String("Exit1")) continue;
      SCOPED_TRACE(a->objectName().toStdString());
      plot();
      for (QMenu* m : menus) emit m->aboutToShow();
      if (!a->isEnabled()) continue;
      a->trigger();
      QApplication::processEvents();
    }
  }
  // Every toolbar button.
  for (QToolButton* b : w.child<QWidget>("Panel1")->findChildren<QToolButton*>()) {
    SCOPED_TRACE(b->objectName().toStdString());
    plot();
    if (b->isEnabled() && b->isVisible()) b->click();
    QApplication::processEvents();
  }
  // A right click on the plot beside the points: the points to label.
  plot();
  f.PaintBoxMouseDown(Qt::RightButton, {1, 1});
  f.PaintBoxMouseUp(Qt::RightButton, {1, 1});

  for (const std::string& failure : w.failures) ADD_FAILURE() << failure;
  for (const GraphHelpPage& p : kGraphHelpPages)
    EXPECT_TRUE(w.answered.count(std::string(p.form))) << p.form << " was never reached";
  // Every file dialog the walk asked for has its page.
  EXPECT_FALSE(w.host.requests.empty());
  for (const OptionFileRequest& r : w.host.requests) EXPECT_NE(r.HelpContext, 0) << r.Title;
}

}  // namespace
}  // namespace fw::graph

// F1 in each graph and result window the program makes opens that window's own page, never
// the list of topics: each window holds one F1 key, and the page it opens is installed, is
// the page the table of result windows names for it, and is no other window's.
#include <QKeySequence>
#include <QShortcut>
#include <filesystem>
#include <set>

#include "fenwix/graph/graph_help.h"
#include "fenwix/kit/help_service.h"
#include "fenwix/results_gui/window_help.h"
#include "fenwix/shell/graph_windows.h"
#include "fw_test.h"
#include "gui_fakes.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

// The page a help context opens, without its place in it.
std::string PageFile(const HelpIndex& index, int context) {
  const std::string page = index.PageOf(context).value_or("");
  return page.substr(0, page.find('#'));
}

TEST(GraphWindowHelp, F1InEachWindowOpensItsOwnPage) {
  fwgui::MainWindow t;
  ASSERT_TRUE(t.Start());
  fwgui::FakeHelp help;
  fwgui::TMainFormTestAccess::SetHelp(*t.form, &help);
  const GraphWindows graphs(*t.form);
  const std::string folder = (fwtest::programDir() / "help").string() + "/";
  const HelpIndex index = HelpIndex::Load(folder);
  ASSERT_FALSE(index.Empty());

  std::set<std::string> met, pages;
  for (const auto& window : graphs.All()) {
    const std::string name = window->objectName().toStdString();
    if (name == "TMoreInfoForm") continue;  // a place kept for its position, never shown
    SCOPED_TRACE(name);
    // The window's own F1 key, the only one it holds (two would leave the key to neither).
    std::vector<QShortcut*> keys;
    for (QShortcut* k : window->findChildren<QShortcut*>())
      if (k->key() == QKeySequence(Qt::Key_F1)) keys.push_back(k);
    ASSERT_EQ(keys.size(), 1u);
    help.contexts.clear();
    emit keys[0]->activated();
    ASSERT_EQ(help.contexts.size(), 1u);
    const int context = help.contexts[0];
    const std::string page = PageFile(index, context);
    EXPECT_TRUE(fs::is_regular_file(folder + page)) << context << " opens " << page;
    EXPECT_NE(page, "index.html") << "F1 opens the list of topics";
    EXPECT_TRUE(pages.insert(page).second) << page << " is another window's page";
    const int listed = fw::results_gui::ResultWindowHelpContext(name);
    if (listed != 0) {
      met.insert(name);
      EXPECT_EQ(context, listed);
      for (const auto& p : fw::results_gui::kResultWindowPages) {
        if (p.window == name) {
          EXPECT_EQ(page, p.page);
        }
      }
    } else if (name == "TGraphMainForm") {
      EXPECT_EQ(context, fw::graph::GraphHelpContext("TGraphMainForm"));
    } else {
      EXPECT_EQ(name, "TOrdination3DForm") << "a result window missing from the table";
    }
  }
  // Every window of the table is one the program makes.
  for (const auto& p : fw::results_gui::kResultWindowPages)
    EXPECT_TRUE(met.count(std::string(p.window))) << p.window;
}

}  // namespace

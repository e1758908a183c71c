// F1 in every window and dialog of the program opens its own help page, as its Help button
// does. Every command of the main window's menus is chosen, with both matrices open, and
// every dialog it opens is pressed F1 in and its Help clicked; the table below holds every
// dialog and window of the program with the help context it asks for, so that a dialog met
// that is not in it (a dialog added later) fails, as does one that asks for another page.
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "fenwix/kit/help_key.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/replace_dialog.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

// Every dialog of the main window's menus, by its caption (the second matrix's named as the
// main's), and the help context that F1 and its Help button ask for.
const std::map<std::string, int> kHelpPages{
    // File, Edit and Options.
    {"Main Matrix Parameters", 10504},
    {"Import File Type", 1010},
    {"Export Main File Type", 1011},
    {"Print", 1017},
    {"Page Setup", 1017},
    {"Fonts", 1018},
    {"Memory Requirements", 1014},
    {"Replace", 1019},
    {"Preferences", 6001},
    // Modify Data.
    {"Main Matrix Power Transformation", 3014},
    {"Main Matrix Logarithmic Transformation", 3015},
    {"Main Matrix Presence-absence Transformation", 3040},
    {"Main Matrix Arcsine Transformation", 3016},
    {"Main Matrix Arcsine Squareroot Transformation", 3017},
    {"Main Matrix General Relativization", 3018},
    {"Main Matrix Relativization By Maximum", 3019},
    {"Main Matrix Adjustment To Mean", 3020},
    {"Main Matrix Adjustment To Standard Deviate", 3021},
    {"Main Matrix Binary With Respect To Mean", 3022},
    {"Main Matrix Rank Adjustment", 3023},
    {"Main Matrix Binary With Respect To Median", 3024},
    {"Main Matrix Variates Weighted By Ubiquity", 3025},
    {"Main Matrix Information Function Of Ubiquity", 3026},
    {"Main Matrix Beals Smoothing", 3027},
    {"Multiplication Setup", 3004},
    {"Matrix Incompatibility Warning", 4055},  // from Weighted Averaging, with its context
    {"Transpose Main Matrix", 3005},
    {"Main Matrix Fewer Than N Non-Zero Values", 3008},
    {"Both Matrices Fewer Than N Non-Zero Values", 3008},
    {"Main Matrix Delete Rows You Specify", 3009},
    {"Both Matrices Delete Rows You Specify", 3009},
    {"Main Matrix Delete Columns You Specify", 3009},
    {"Delete Rows Main Matrix Filtered By Main Matrix", 3038},
    {"Delete Rows Both Matrices Filtered By Main Matrix", 3038},
    {"Main Matrix Multiply Or Add A Constant", 3010},
    {"Main Matrix Random Sample", 3037},
    {"Both Matrices Random Sample", 3037},
    {"Main Matrix Shuffle Data", 3011},
    // Summary.
    {"Row/Column Summary", 3507},
    {"Outlier Analysis", 3509},
    {"Species-Area Curves Distance Measure", 8501},
    {"Write Distance Matrix", 3521},
    // Ordination, Graph and Groups, and the description of a run.
    {"Bray-Curtis Setup", 4003},
    {"CCA Setup", 4018},
    {"DCA Setup", 4026},
    {"NMS Setup", 4029},
    {"NMS Random Numbers", 4035},
    {"NMS Scores Message", 6004},
    {"Principal Components Analysis", 4038},
    {"RA Setup", 4041},
    {"Scatterplot Matrix", 3},
    {"Main Matrix Distributions", 501},
    {"Cluster Setup", 5003},
    {"Two-way Cluster Setup", 5048},
    {"MRPP Grouping Matrix", 5013},
    {"Blocked MRPP (MRBP)  Grouping Matrix", 5013},
    {"Indicator Species Analysis Grouping Matrix", 5013},
    {"Main Matrix MRPP Grouping Variable", 5014},
    {"Main Matrix Indicator Species Analysis Grouping Variable", 5014},
    {"TWINSPAN Setup", 5023},
    {"Mantel Test Setup", 5035},
    {"PerMANOVA Setup", 1003},
    {"Bray-Curtis", 2011},
    {"DCA", 2011},
    {"NMS", 2011},
    {"RA", 2011},
    {"Cluster", 2011},
    {"TWINSPAN", 2011},
    {"Scatterplot", 2011},
    {"Dominance Curves", 2011},
    // Tools and Help.
    {"Add Module", 11501},
    {"Technical Help", 11004},
    {"Internet Support", 11006},
    {"About", 11005},
};

// What one press of F1, then a click of Help, asked for in a dialog.
struct Asked {
  std::vector<int> byKey, byButton;
  bool hasButton = false;
};

// Presses F1 in `window` as a user does, the window active and the key sent to its focus.
bool PressF1(QWidget& window) { return fwgui::PressKey(window, Qt::Key_F1); }

// Presses F1 in `window` and clicks its Help button; the contexts each asked for.
Asked AskHelp(QWidget& window, fwgui::FakeHelp& help) {
  Asked a;
  help.contexts.clear();
  EXPECT_TRUE(PressF1(window)) << window.objectName().toStdString();
  a.byKey = help.contexts;
  help.contexts.clear();
  if (QAbstractButton* b = HelpButtonOf(window)) {
    a.hasButton = true;
    b->click();
    a.byButton = help.contexts;
  }
  return a;
}

void ExpectPage(const std::string& name, const Asked& a) {
  SCOPED_TRACE(name);
  const auto page = kHelpPages.find(name);
  if (page == kHelpPages.end()) {
    // A dialog without a page asks for nothing and offers no Help.
    EXPECT_FALSE(a.hasButton) << "has a Help button but is not in the table";
    EXPECT_TRUE(a.byKey.empty()) << "asks for " << a.byKey.front() << " but is not in the table";
    return;
  }
  EXPECT_EQ(a.byKey, std::vector<int>{page->second}) << "F1";
  if (a.hasButton) {
    EXPECT_EQ(a.byButton, std::vector<int>{page->second}) << "Help";
  }
}

// Every entry of the menus below `menu`, submenus included.
void Entries(const QMenu& menu, std::vector<QAction*>& out) {
  for (QAction* a : menu.actions()) {
    if (a->isSeparator()) continue;
    if (a->menu()) {
      Entries(*a->menu(), out);
    } else {
      out.push_back(a);
    }
  }
}

// The key of a dialog in the table: its caption, the second matrix's as the main's.
std::string KeyOf(const QWidget& dialog) {
  return dialog.windowTitle()
      .replace(QStringLiteral("Second"), QStringLiteral("Main"))
      .toStdString();
}

struct MenuWalk {
  fwgui::FakeEngines engines;
  fwgui::FakeHelp help;  // outlives the window, which tells it to close at the end
  fwgui::MainWindow w{{.engineService = &engines}};
  std::map<std::string, Asked> met;
  ~MenuWalk() { w.f.dialogs.otherwise = nullptr; }  // the window's closing asks as it does
  MenuWalk() {
    EXPECT_TRUE(w.Start());
    auto& o = fwgui::TMainFormTestAccess::Settings(*w.form).MainOptions;
    o.SuppressOpeningMsg = o.SuppressOrdGraphMsg = o.SuppressDendGraphMsg = true;
    w.Open(ChildKind::Main, "gradients.wk1");
    fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1",
                  w.work / "gradients_env.wk1");
    w.Open(ChildKind::Second, "gradients_env.wk1");
    fwgui::TMainFormTestAccess::SetHelp(*w.form, &help);
  }
  // Every dialog the program runs is asked for its help once (by its caption); `ok` then
  // presses its OK, to reach the dialogs that follow it, else Cancel.
  void Answer(bool ok) {
    w.f.dialogs.otherwise = [this, ok](QDialog& d) {
      const std::string key = KeyOf(d);
      if (!met.count(key)) {
        met[key] = AskHelp(d, help);
      }
      d.hide();
      return ok ? fwgui::PressOk(d) : int(mrCancel);
    };
  }
  // Chooses every enabled entry of the main window's menus but those `left` out, the
  // entries that close the matrices last.
  void ChooseAll(const std::set<QString>& left) {
    std::vector<QAction*> entries;
    for (QAction* top : w.form->menuBar()->actions())
      if (top->menu()) Entries(*top->menu(), entries);
    std::stable_partition(entries.begin(), entries.end(), [](const QAction* a) {
      return !a->objectName().startsWith(QStringLiteral("Close"));
    });
    for (QAction* a : entries) {
      if (left.count(a->objectName())) continue;
      w.form->UpdateMenus();
      if (!a->isEnabled()) continue;
      a->trigger();
      QApplication::processEvents();
    }
  }
};

TEST(HelpKeys, EveryDialogOfTheMenusAnswersF1AndHelpAtItsPage) {
  MenuWalk walk;
  // First every command's first dialog, then with OK pressed in each the dialogs after it
  // (but for the commands that would put a new or no matrix in place of the sample's).
  walk.Answer(false);
  walk.ChooseAll({QStringLiteral("Exit1")});
  walk.Answer(true);
  std::set<QString> left{QStringLiteral("Exit1"), QStringLiteral("NewProject")};
  for (QAction* a : walk.w.form->findChildren<QAction*>())
    if (a->objectName().startsWith(QStringLiteral("New")) ||
        a->objectName().startsWith(QStringLiteral("Close")))
      left.insert(a->objectName());
  walk.ChooseAll(left);
  // The find-and-replace dialog of the Result window, which is not modal.
  fwtest::writeFile(walk.w.work / "RESULT.TXT", "A report\n");
  fwgui::TMainFormTestAccess::ShowRunResult(*walk.w.form);
  walk.w.form->UpdateMenus();
  QAction* search = walk.w.form->MenuItem(QStringLiteral("SearchResults"));
  ASSERT_TRUE(search && search->isEnabled());
  search->trigger();
  TReplaceDialog& replace = *walk.w.form->ReplaceDialog();
  ASSERT_TRUE(replace.isVisible());
  walk.met[KeyOf(replace)] = AskHelp(replace, walk.help);
  replace.hide();

  for (const auto& [name, asked] : walk.met) ExpectPage(name, asked);
  // The walk met every dialog of the table (a caption changed is a page lost).
  for (const auto& [name, context] : kHelpPages) EXPECT_TRUE(walk.met.count(name)) << name;
}

}  // namespace

// The menu-state table: for each program state, exactly which derived entries are
// enabled (every entry not listed must be disabled).
#include "fenwix/model/menu_state.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fw_test.h"

namespace {

using namespace fw::model;
using Names = std::set<std::string>;

Names EnabledNames(const MenuState& st) {
  Names out;
  for (int i = 0; i < kMenuItemCount; ++i)
    if (st.enabled[static_cast<std::size_t>(i)])
      out.insert(kMenuItemNames[static_cast<std::size_t>(i)]);
  return out;
}

MenuInputs With(std::initializer_list<int> openWindows) {
  MenuInputs in;
  for (int k : openWindows) in.open[static_cast<std::size_t>(k)] = true;
  in.anyChild = openWindows.size() > 0;
  return in;
}

const Names kMainOnly{"CloseMainMatrix",
                      "Close1",
                      "CloseAll",
                      "SaveAsMain",
                      "SaveAs1",
                      "ExportMainMatrix",
                      "ExportMatrix",
                      "MainToSecond",
                      "SwitchMatrix",
                      "PrintMain",
                      "Advisor",
                      "AdvisorWizard",
                      "Edit",
                      "Window",
                      "EditMatrixMain",
                      "MatrixParamsMain",
                      "EditMatrix",
                      "MatrixParameters",
                      "ModifyData",
                      "TransformationsMain",
                      "RelativizationsMain",
                      "TransposeMain",
                      "DeleteRowsMain",
                      "DeleteColumnsMain",
                      "ConstantMain",
                      "RandomSampleMain",
                      "ShuffleMain",
                      "DeleteRowsMainFilterMain",
                      "DeleteRowsSecondFilterMain",
                      "DeleteRowsBothFilterMain",
                      "BealsSmoothing",
                      "AppendMatrix",
                      "WeightedAveraging",
                      "TwoWayClusterAnalysis",
                      "MantelTest",
                      "DominanceCurves",
                      "RowColumnSummary",
                      "OutlierAnalysis",
                      "SummarySpeciesArea",
                      "SpeciesLists",
                      "Ordination",
                      "Groups",
                      "Scatterplots",
                      "Distributions",
                      "DistributionsMain",
                      "Graph"};

Names Plus(Names base, std::initializer_list<const char*> more,
           std::initializer_list<const char*> less = {}) {
  for (const char* m : more) base.insert(m);
  for (const char* l : less) base.erase(l);
  return base;
}

struct MenuCase {
  const char* name;
  MenuInputs in;
  Names expected;
};

TEST(MenuState, TableOfStates) {
  MenuInputs resultTemp = With({4});
  resultTemp.resultTemporary = true;
  MenuInputs resultTempPrinter = resultTemp;
  resultTempPrinter.hasPrinter = true;
  MenuInputs mainWide = With({0});
  mainWide.numCols = {3, 0};
  MenuInputs mainEditing = With({0});
  mainEditing.editing = {true, false};
  MenuInputs mainRow = With({0, 2});
  MenuInputs mainCol = With({0, 3});
  MenuInputs both = With({0, 1});
  both.numCols = {1, 1};
  MenuInputs histories;
  histories.reopenCounts[1] = 2;  // Main Matrix list
  histories.reopenCounts[0] = 1;  // projects
  MenuInputs graphs;
  graphs.graphFiles = {true, true, false, true};  // all but the species-area curves
  graphs.moduleCount = 1;
  graphs.projectOpen = true;
  MenuInputs secondOnly = With({1});
  secondOnly.numCols = {9, 3};  // Main's columns do not count while it is closed

  const MenuCase cases[] = {
      {"nothing_open", MenuInputs{}, {}},
      {"result_temporary",
       resultTemp,
       {"CloseResultFile", "Close1", "CloseAll", "SaveAsResultTxt", "SaveAs1", "AppendResults",
        "AppendResultsBtn", "PrintResultTxt", "Edit", "Window", "SearchResults"}},
      {"result_temporary_with_printer",
       resultTempPrinter,
       {"CloseResultFile", "Close1", "CloseAll", "SaveAsResultTxt", "SaveAs1", "AppendResults",
        "AppendResultsBtn", "PrintResultTxt", "Print1", "PrintSetup", "Edit", "Window",
        "SearchResults"}},
      {"result_saved",
       With({4}),
       {"CloseResultFile", "Close1", "CloseAll", "SaveAsResult", "SaveAs1", "PrintResult", "Edit",
        "Window", "SearchResults"}},
      {"main_only", With({0}), kMainOnly},
      {"main_three_columns", mainWide, Plus(kMainOnly, {"ScatterplotMatrix"})},
      {"main_editing", mainEditing,
       Plus(kMainOnly, {"SaveMainMatrix", "Save1", "EndEditingMain", "EndEditingMatrix"},
            {"EditMatrixMain", "EditMatrix"})},
      {"main_and_row", mainRow,
       Plus(kMainOnly, {"CloseGraphRowFile", "SaveAsGraphRow", "PrintGraphRow", "GraphOrdination",
                        "Graph3DOrdination", "OrderedMainMatrix"})},
      {"main_and_col", mainCol,
       Plus(kMainOnly,
            {"CloseGraphColFile", "SaveAsGraphCol", "PrintGraphCol", "OrderedMainMatrix"})},
      {"main_and_second", both,
       Plus(kMainOnly,
            {"CloseSecondMatrix",
             "SaveAsSecond",
             "ExportSecondMatrix",
             "SwapMainAndSecond",
             "PrintSecond",
             "EditMatrixSecond",
             "MatrixParamsSecond",
             "TransformationsSecond",
             "RelativizationsSecond",
             "TransposeSecond",
             "DeleteRowsSecond",
             "DeleteColumnsSecond",
             "ConstantSecond",
             "RandomSampleSecond",
             "ShuffleSecond",
             "DeleteRowsMainFilterSecond",
             "DeleteRowsSecondFilterSecond",
             "DeleteRowsBothFilterSecond",
             "DeleteRowsBoth",
             "RandomSampleBoth",
             "MultiplyMatrices",
             "DistributionsSecond"},
            {"MainToSecond"})},
      {"second_only",
       secondOnly,
       {"CloseSecondMatrix",
        "Close1",
        "CloseAll",
        "SaveAsSecond",
        "SaveAs1",
        "ExportSecondMatrix",
        "ExportMatrix",
        "SecondToMain",
        "SwitchMatrix",
        "PrintSecond",
        "Edit",
        "Window",
        "EditMatrixSecond",
        "MatrixParamsSecond",
        "EditMatrix",
        "MatrixParameters",
        "ModifyData",
        "TransformationsSecond",
        "RelativizationsSecond",
        "TransposeSecond",
        "DeleteRowsSecond",
        "DeleteColumnsSecond",
        "ConstantSecond",
        "RandomSampleSecond",
        "ShuffleSecond",
        "DeleteRowsMainFilterSecond",
        "DeleteRowsSecondFilterSecond",
        "DeleteRowsBothFilterSecond",
        "RowColumnSummary",
        "OutlierAnalysis",
        "SummarySpeciesArea",
        "SpeciesLists",
        "Scatterplots",
        "Distributions",
        "DistributionsSecond",
        "ScatterplotMatrix",
        "Graph"}},
      {"histories_only", histories, {"ProjectReopen", "MainMatrixReopen", "Reopen"}},
      // The two-way dendrogram also needs the main matrix; the modules need it too.
      {"graph_files_without_matrix",
       graphs,
       {"ClusterDendogram", "NMSStress", "Graph", "RemoveModule", "SaveProject", "Save1"}},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Save As holds the project entry, which is always enabled.
    Names expected = c.expected;
    expected.insert("SaveAs1");
    EXPECT_EQ(EnabledNames(ComputeMenuState(c.in)), expected);
  }
}

TEST(MenuState, ModulesAndSplitCaption) {
  MenuInputs in = With({0});
  in.moduleCount = 2;
  in.splitVertically = true;
  MenuState st = ComputeMenuState(in);
  EXPECT_TRUE(st.modulesEnabled);
  EXPECT_TRUE(st[MenuItem::RemoveModule]);
  EXPECT_EQ(st.splitCaption, "&Split Horizontally");
  in.open[0] = false;
  in.splitVertically = false;
  st = ComputeMenuState(in);
  EXPECT_FALSE(st.modulesEnabled);
  EXPECT_EQ(st.splitCaption, "&Split Vertically");
}

// The menu list nests (an entry lies at most one level below the one before it, and
// deeper only under a menu) and names each entry once, since commands bind by name.
TEST(MenuState, TheMainMenuListNestsAndNamesEachEntryOnce) {
  std::set<std::string> names;
  int level = -1;
  bool underMenu = true;
  for (const MenuEntry& e : MainMenu()) {
    EXPECT_GE(e.level, 0);
    EXPECT_LE(e.level, level + 1) << e.name;
    EXPECT_TRUE(e.level <= level || underMenu) << e.name;
    level = e.level;
    underMenu = e.kind == MenuEntryKind::Menu;
    if (e.kind == MenuEntryKind::Separator) continue;
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    EXPECT_STRNE(e.caption, "") << e.name;
  }
  EXPECT_EQ(MainMenu().front().level, 0);
}

TEST(MenuState, NamesAreUnique) {
  std::set<std::string> seen(kMenuItemNames.begin(), kMenuItemNames.end());
  EXPECT_EQ(seen.size(), kMenuItemNames.size());
}

}  // namespace

namespace {

using namespace fw::model;

// A caption as a path names it: without its access key's "&", its "..." and its ": ".
std::string PlainCaption(std::string_view caption) {
  std::string s;
  for (char c : caption)
    if (c != '&') s += c;
  for (const std::string_view end : {"...", ": "})
    if (s.ends_with(end)) s.resize(s.size() - end.size());
  return s;
}

// The entries directly under entry `parent` (-1: the menus of the bar).
std::vector<std::size_t> ChildrenOf(long parent) {
  const auto menu = MainMenu();
  std::vector<std::size_t> out;
  const int level = parent < 0 ? 0 : menu[static_cast<std::size_t>(parent)].level + 1;
  for (std::size_t i = parent < 0 ? 0 : static_cast<std::size_t>(parent) + 1; i < menu.size();
       ++i) {
    if (menu[i].level < level) break;
    if (menu[i].level == level && menu[i].kind != MenuEntryKind::Separator) out.push_back(i);
  }
  return out;
}

// The words of a text, without the punctuation around a word in a sentence.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string w;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ') {
      while (!w.empty() && std::string_view(",.;:()").find(w.back()) != std::string_view::npos)
        w.pop_back();
      while (!w.empty() && std::string_view("(").find(w.front()) != std::string_view::npos)
        w.erase(0, 1);
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += text[i];
    }
  }
  return words;
}

// The entry among `entries` whose caption is the longest run of `words` from the first,
// and how many words it took; {npos, 0} when none is.
std::pair<std::size_t, std::size_t> Named(const std::vector<std::size_t>& entries,
                                          const std::vector<std::string>& words) {
  for (std::size_t n = words.size(); n > 0; --n) {
    std::string said;
    for (std::size_t k = 0; k < n; ++k) said += (k ? " " : "") + words[k];
    for (std::size_t e : entries)
      if (PlainCaption(MainMenu()[e].caption) == said) return {e, n};
  }
  return {std::string::npos, 0};
}

// Every menu path the README names ("Help > Technical Support") leads through the menu bar's
// own captions, so that the README sends no one to a menu item the program does not have.
TEST(MenuState, EveryMenuPathOfTheReadmeIsOneOfTheMenus) {
  std::string readme = fwtest::readFile(fwtest::sourceDir() / "README.md");
  for (char& c : readme)
    if (c == '\n' || c == '\r') c = ' ';
  int paths = 0;
  // A " > " inside code (`oecosimu(x > 0, ...)`) is no menu path.
  const auto inCode = [&readme](std::size_t at) {
    return std::count(readme.begin(), readme.begin() + static_cast<long>(at), '`') % 2 == 1;
  };
  std::size_t at = readme.find(" > ");
  while (at != std::string::npos) {
    if (inCode(at)) {
      at = readme.find(" > ", at + 3);
      continue;
    }
    // The menu of the bar: the capitalised word or two just before the first " > ".
    const std::size_t sentence = readme.rfind(". ", at);
    const std::size_t from = sentence == std::string::npos ? 0 : sentence + 2;
    const std::vector<std::string> before = Words(readme.substr(from, at - from));
    std::size_t entry = std::string::npos;
    std::string path;
    for (std::size_t n = 1; n <= std::min<std::size_t>(2, before.size()); ++n) {
      const std::vector<std::string> last(before.end() - static_cast<long>(n), before.end());
      const auto [e, taken] = Named(ChildrenOf(-1), last);
      if (taken == n) entry = e, path = PlainCaption(MainMenu()[e].caption);
    }
    ASSERT_NE(entry, std::string::npos)
        << "no menu of the bar before \" > \" in \"" << readme.substr(from, at + 40 - from) << "\"";
    // Each step: the longest run of words after " > " that is an entry of the menu before it;
    // the path goes on where the next " > " follows that entry's words.
    for (;;) {
      const std::size_t next = readme.find(" > ", at + 3);
      const std::string segment =
          readme.substr(at + 3, (next == std::string::npos ? readme.size() : next) - at - 3);
      // A caption is a few words: those after them are the sentence's.
      std::vector<std::string> words = Words(segment.substr(0, 80));
      const bool more = words.size() > 6;
      if (more) words.resize(6);
      const auto [e, taken] = Named(ChildrenOf(static_cast<long>(entry)), words);
      ASSERT_NE(e, std::string::npos) << "the README names the menu path \"" << path << " > "
                                      << segment.substr(0, 40) << "\", which the menus do not have";
      path += " > " + PlainCaption(MainMenu()[e].caption);
      entry = e;
      at = next;
      if (next == std::string::npos || more || taken != words.size()) break;
    }
    ++paths;
  }
  EXPECT_GE(paths, 5);
}

}  // namespace

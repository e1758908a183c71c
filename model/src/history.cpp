// Recent-file lists and Reopen entries.
#include "fenwix/model/history.h"

#include <algorithm>
#include <array>

#include "fenwix/model/paths.h"

namespace fw::model {

// Keeps recent-file lists with the newest path first and builds the menu texts for reopening them.
// AddToHistory puts a path at the front, and PruneHistory drops the paths the caller's test
// rejects and cuts the list to its limit. MakeReopenEntry then makes a menu entry from a
// zero-based position and a path. The caller owns the list.
void AddToHistory(HistoryList& history, std::string_view path, int reopenMaxFiles) {
  // Copied first, because path may view an entry of this very list that is removed below.
  const std::string p(path);
  const auto same = std::find_if(history.begin(), history.end(),
                                 [&](const std::string& e) { return SameFile(e, p); });
  if (same != history.end()) {
    history.erase(same);
  } else if (static_cast<int>(history.size()) > EffectiveMaxFiles(reopenMaxFiles)) {
    history.pop_back();
  }
  history.insert(history.begin(), p);
}

void PruneHistory(HistoryList& history, int reopenMaxFiles,
                  const std::function<bool(const std::string&)>& exists) {
  // Runs from the back so that an erase does not shift entries still to be tested.
  for (std::size_t i = history.size(); i-- > 0;)
    if (!exists(history[i])) history.erase(history.begin() + static_cast<std::ptrdiff_t>(i));
  // Cut only after the test, so missing files take no places; the oldest entries go.
  const auto max = static_cast<std::size_t>(EffectiveMaxFiles(reopenMaxFiles));
  if (history.size() > max) history.resize(max);
}

std::string ReopenAccelerator(int position) {
  if (position < 9) return std::string(1, static_cast<char>('1' + position));
  // Letters follow the digits: position 8 gives '9', 9 gives 'A' (65), 10 gives 'B'.
  return std::string(1, static_cast<char>(56 + position));
}

ReopenEntry MakeReopenEntry(int position, const std::string& path, bool fullPaths) {
  ReopenEntry e;
  e.caption = "&" + ReopenAccelerator(position) + " " + (fullPaths ? path : FileNamePart(path));
  e.name = "Reopen" + std::to_string(position);
  e.hint = path;
  return e;
}

ReopenSubmenu ReopenSubmenuOf(int kind) {
  static constexpr auto kKinds = std::to_array<ReopenSubmenu>({
      {"MainMatrixReopen", "&Main Matrix"},
      {"SecondMatrixReopen", "&Second Matrix"},
      {"GraphRowFileReopen", "&Graph Row File"},
      {"GraphColFileReopen", "Graph &Col File"},
      {"ResultFileReopen", "&Result File"},
      {"DendrogramReopen", "&Dendrogram"},
      {"TwoWayDendrogramReopen", "&Two Way Dendrogram"},
      {"SpeciesAreaCurvesReopen", "S&pecies-area Curves"},
      {"NMSStressReopen", "&NMS Scree Plot"},
      {"DistrbutionsReopen", "Distri&butions Plot"},
  });
  // kind is the index into the table, so the rows' order and the 10 must change together; other
  // values, negative ones included, mean the project submenu.
  if (kind >= 0 && kind < 10) return kKinds[static_cast<std::size_t>(kind)];
  return {"ProjectReopen", "Pr&oject"};
}

}  // namespace fw::model

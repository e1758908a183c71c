// Layout arithmetic of the main window and its children.
#include "fenwix/model/window_layout.h"

#include "fenwix/model/paths.h"

namespace fw::model {

// Computes geometry and titles from plain numbers, flags and names and returns them by value, with
// no state shared between the functions. Divisions truncate, and the later part of a split takes
// what is left over.
PanelLayout LayoutPanels(int barWidth, int buttonWidth) {
  PanelLayout p;
  // The 4 is the four gaps of 1 between five panels. For 503 and 46, w is 453 / 5 = 90 and the
  // last panel gets 93, so it ends at 364 + 93 = 457, where the button starts.
  const int w = (barWidth - buttonWidth - 4) / 5;
  p.width = {w, w, w, w, barWidth - 4 * w - buttonWidth - 4};
  p.left[0] = 0;
  for (std::size_t i = 1; i < 5; ++i) p.left[i] = p.left[i - 1] + w + 1;
  p.buttonLeft = barWidth - buttonWidth;
  return p;
}

std::array<Rect, 5> ArrangePlaces(int w, int h) {
  const int w2 = w / 2, h2 = h / 2;
  return {{{0, 0, w2, h2},
           {0, h2, w2, h - h2},
           {w2, 0, w - w2, h2},
           {w2, 0, w - w2, h2},
           {w2, h2, w - w2, h - h2}}};
}

PaneLayout LayoutPanes(bool rowFile, bool colFile, int display, bool splitVertically,
                       int clientWidth, int clientHeight, int scrollBarWidth) {
  PaneLayout p;
  // With both files, display 0 shows rows, 1 columns and other values both; with one file, display
  // is ignored.
  if (rowFile && (!colFile || display == 0)) {
    p.shown = GraphPanes::RowOnly;
  } else if (colFile && (!rowFile || display == 1)) {
    p.shown = GraphPanes::ColOnly;
  } else if (rowFile && colFile) {
    p.shown = GraphPanes::Both;
    p.sideBySide = splitVertically;
    if (splitVertically) {
      // The first pane is wider by the scroll bar: 1000 and 16 give 508 and 492.
      p.first = (clientWidth + scrollBarWidth) / 2;
      p.second = clientWidth - p.first;
    } else {
      p.first = clientHeight / 2;
      p.second = clientHeight - p.first;
    }
  }
  return p;
}

std::string MainCaption(std::string_view version, std::string_view projectFile) {
  std::string caption = "Fenwix " + std::string(version);
  std::string name = FileNamePart(projectFile);
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot, 4);
  if (!name.empty()) caption += " - Project: " + name;
  return caption;
}

std::string MatrixCaption(std::string_view name, std::string_view file) {
  return std::string(name) + " - " + FileNamePart(file);
}

std::string TextCaption(bool resultWindow, std::string_view pane1File, bool pane1Visible,
                        std::string_view pane2File, bool pane2Visible) {
  // A result window ignores the second pane and both visibility flags.
  if (resultWindow) return "Result - " + FileNamePart(pane1File);
  std::string caption = "Graph";
  if (!pane1File.empty() && pane1Visible) caption += " - " + FileNamePart(pane1File);
  if (!pane2File.empty() && pane2Visible) caption += " - " + FileNamePart(pane2File);
  return caption;
}

}  // namespace fw::model

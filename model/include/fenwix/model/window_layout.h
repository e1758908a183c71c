// Layout arithmetic of the main window without windows: the five status panels of the
// bottom bar, the places Window > Arrange gives the child windows, the split of the
// graph-file window's two panes, and the captions of the main, matrix and text windows.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace fw::model {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// Bottom bar of width `barWidth` with the append button of width `buttonWidth` at its right:
// the panels Main, Second, Row, Col, Result (left and width) and the button's left.
struct PanelLayout {
  std::array<int, 5> left{};
  std::array<int, 5> width{};
  int buttonLeft = 0;
};
PanelLayout LayoutPanels(int barWidth, int buttonWidth);

// Window > Arrange in an MDI client area of w by h: Main, Second, Row, Col, Result.
std::array<Rect, 5> ArrangePlaces(int w, int h);

// The graph-file window: which panes show, and their sizes in a client area.
enum class GraphPanes : int { RowOnly = 0, ColOnly = 1, Both = 2, Unchanged = 3 };
struct PaneLayout {
  GraphPanes shown = GraphPanes::Unchanged;
  bool sideBySide = false;  // with both: pane 1 left of pane 2, else above it
  int first = 0;            // pane 1's width (side by side) or height
  int second = 0;           // pane 2's
};
// rowFile, colFile: the panes have files; display: 0 row only, 1 col only, 2 both.
PaneLayout LayoutPanes(bool rowFile, bool colFile, int display, bool splitVertically,
                       int clientWidth, int clientHeight, int scrollBarWidth);

// "Fenwix 5.0", with " - Project: NAME" when a project is open (NAME: the file name with
// four characters deleted from its first "." on).
std::string MainCaption(std::string_view version, std::string_view projectFile);
// "Main - SITES.WK1"
std::string MatrixCaption(std::string_view name, std::string_view file);
// The Result window: "Result - RESULT.TXT"; the graph-file window: "Graph" and " - " with
// the name of each visible pane's file.
std::string TextCaption(bool resultWindow, std::string_view pane1File, bool pane1Visible,
                        std::string_view pane2File, bool pane2Visible);

}  // namespace fw::model

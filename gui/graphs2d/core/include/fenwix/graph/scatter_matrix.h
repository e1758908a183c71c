// The scatterplot matrix's record: the 3 to 10 variables of the main and second matrices
// that the setup dialog chose (matrix, row count, name, column), and the values, ranges
// and scales that the scatterplot matrix window adds when it reads and lays them out.
// One record serves the program; the window empties it (Count 0) when it closes.
//
// The picture: cell (i, j) plots variable j across against variable i upwards, the
// names run down the diagonal from the top-left cell. A value v of item j lies at
//   x = left of column j + round(v * Scale) - Offset
//   y = bottom of row i + Offset - round(v * Scale)
// (the jittered values and scales on a jittered axis), rounded to nearest, ties to
// even, so that a variable's smallest value sits s + w + 6 pixels inside its cell's
// lower-left corner (s the symbol size, w the frame weight) and a constant variable
// sits there too.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/model/window_sections.h"

namespace fw::graph {

inline constexpr int kScatterMatrixMinVariables = 3;
inline constexpr int kScatterMatrixMaxVariables = 10;
inline constexpr const char* kScatterMatrixCountMessage =
    "Select between 3 and 10 variables to plot.";

struct ScatterMatrixItem {
  // Chosen by the setup dialog.
  std::uint8_t Matrix = 0;       // 0 main, 1 second
  std::int32_t Rows = 0;         // sample units of that matrix
  std::int32_t ValueBytes = 0;   // Rows * 8, the size of Values and of Jittered
  text::SheetText ColumnName;    // the variable's name, as its worksheet holds it
  std::int32_t ColumnIndex = 0;  // 0-based data column of the variable in its matrix
  // Filled by the window.
  std::vector<double> Values;
  std::vector<double> Jittered;
  float MinValue = 0, MaxValue = 0;
  float Scale = 0, JitterScale = 0;
  std::int32_t Offset = 0, JitterOffset = 0;
};

struct TScatterMatrixRecord {
  std::int32_t Count = 0;
  std::int32_t CellSize = 0;
  std::int32_t MatrixSize = 0;
  std::array<ScatterMatrixItem, kScatterMatrixMaxVariables> Items{};
};

// The entries chosen in one matrix's list, in list order: (list index, name); and that
// matrix's row count.
struct ScatterMatrixChoice {
  std::vector<std::pair<int, text::SheetText>> Selected;
  std::int32_t Rows = 0;
};

// Fills the record with the main matrix's chosen variables, then the second matrix's.
// Fewer than 3 or more than 10 together: the message, and the record is left as it was.
std::optional<std::string> ChooseScatterMatrixVariables(TScatterMatrixRecord& record,
                                                        const ScatterMatrixChoice& main,
                                                        const ScatterMatrixChoice& second);

class GraphKit;

// Fills every item's values from its matrix, through the kit's matrix cache, with the
// smallest and largest value. A cell the matrix does not hold (a row without numbers,
// a row or column beyond the matrix) is missing: not a number, left out of the range
// and of the picture. False as soon as a matrix cannot be loaded.
bool ReadScatterMatrix(TScatterMatrixRecord& record, GraphKit& kit);
// Frees the values and empties the record (Count 0).
void ClearScatterMatrix(TScatterMatrixRecord& record);

using ScatterMatrixFonts = std::array<model::TGraphFont, 2>;
inline constexpr int kMatrixFontTitle = 0;
inline constexpr int kMatrixFontLabels = 1;

// The labels the user moves and edits: the title and the names down the diagonal.
enum ScatterMatrixLabel : int {
  kMatrixLabelTitle = 1,
  kMatrixLabelNameFirst  // the first variable's name; the others follow in their order
};

struct ScatterMatrixStyle {
  const model::TScatterMatrixOptions* Options = nullptr;
  const ScatterMatrixFonts* Fonts = nullptr;
  const TextMeasurer* Measurer = nullptr;
  int PixelsPerInch = 96;
  // The text the user typed for a label (UTF-8), by ScatterMatrixLabel, or none; when
  // empty, the title and names are those of the setup.
  std::function<std::optional<std::string>(int)> TypedText{};
};

struct MatrixText {
  Rect Box{};  // in the client area
  // UTF-8 (the title, the run description as typed, or a label the user typed), or a
  // variable's name as its worksheet holds it, drawn and measured through the one
  // conversion of the worksheets' set.
  std::variant<std::string, text::SheetText> Text;
};

// A label's text as the screen shows it, in UTF-8 (for the label's editor).
std::string ShownText(const MatrixText& text);

struct ScatterMatrixLayout {
  bool Valid = false;
  Rect PaintBox{};  // the picture in the client area: the matrix with a 6-pixel margin
  bool TitleShown = false;
  MatrixText Title;
  std::vector<MatrixText> Names;  // one per variable, centred in its diagonal cell
};

// The layout with each label moved by offset(label): what the user's drags ask for, applied
// without laying the matrix out (and jittering it) again.
ScatterMatrixLayout MoveScatterMatrixLabels(ScatterMatrixLayout layout,
                                            const std::function<Point(int)>& offset);

// Draws a number in [0, 1) for the jitter.
using UniformSource = std::function<double()>;

// The jitter: 5 per cent of each item's range, whatever the stored jitter percentages hold.
inline constexpr double kScatterMatrixJitterPercent = 5.0;

// Lays the matrix out in a client area of width x height (below the toolbar): cell and
// matrix size, the scales of every item and, with jitter on either axis, the jittered
// values drawn afresh from `uniform`.
ScatterMatrixLayout LayoutScatterMatrix(TScatterMatrixRecord& record, int width, int height,
                                        const ScatterMatrixStyle& style, const std::string& title,
                                        bool xJitter, bool yJitter, const UniformSource& uniform);

// The whole picture (title, grid, symbols, names) on a canvas in the client area's
// pixels. bw draws the symbols in the foreground colour; printing thickens the grid.
void DrawScatterMatrix(Canvas& canvas, const TScatterMatrixRecord& record,
                       const ScatterMatrixLayout& layout, const ScatterMatrixStyle& style,
                       bool xJitter, bool yJitter, bool bw, bool printing);

// Where value k of items j (across) and i (upwards) is drawn in the client area.
Point ScatterMatrixPoint(const TScatterMatrixRecord& record, const ScatterMatrixLayout& layout,
                         int i, int j, int k, bool xJitter, bool yJitter);

}  // namespace fw::graph

// State shared by all graph windows, one of which works at a time (they are modal):
// the cache of one data matrix that overlays, grouping, joint plots and statistics
// read, the grouping lists, the symbol and colour of each point, the user's abort
// request and the drawing flags. The matrix windows and the message loop are
// reached through injected interfaces, so the kit runs and is tested headless.
// The set of graph windows owns one kit and hands it to each window through its host.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/formats/sheet_text.h"
#include "fenwix/graph/canvas.h"
#include "fenwix/graph/plot_range.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/graph/statistics.h"

namespace fw::model {
struct TGraphOptions;
}

namespace fw::graph {

enum class MatrixWhich : int { Main = 0, Second = 1 };

// Which reading of a matrix window's worksheet is shown: its scan and its file. Whatever
// is made from a matrix belongs to the matrix as it was while the stamp is the same; a
// matrix opened, closed, swapped, replaced, saved or saved under another name has another.
struct MatrixStamp {
  std::uint64_t Scan = 0;
  std::string File;
  bool operator==(const MatrixStamp&) const = default;
};

// What the kit needs to know of an open matrix window.
struct MatrixHeader {
  int NumRows = 0;
  int NumCols = 0;
  text::SheetTexts ColNames;
  std::string ColTypes;  // one of 'Q', 'C', 'M' per column
  MatrixStamp Stamp;
};

// A whole number of a column that single precision cannot hold (20240115, loaded as
// 20240116): its data row (0-based; -1 none), its value as the worksheet holds it, and
// the row's name.
struct WholeBeyondSingle {
  int Row = -1;
  double Value = 0;
  text::SheetText RowName;
};

// A matrix's data as the kit loads it: row i = sample unit i, one value per data column
// (cells without a number 0; a row without any number stays empty and counts as missing),
// and by data column the first whole number beyond single precision (empty when none).
struct MatrixContents {
  std::vector<MatrixRow> Rows;
  std::vector<WholeBeyondSingle> BeyondSingle;
  // The values as typed by rows as Rows, where the sheet holds one its single does not give
  // back (10000001.98, held as 10000002); empty when every value is its single.
  std::vector<TypedRow> Typed;
};

// The program's matrix windows, as the graph kit sees them.
class MatrixSource {
 public:
  virtual ~MatrixSource() = default;
  // The header of the matrix when its window is open, else none.
  virtual std::optional<MatrixHeader> OpenMatrix(MatrixWhich which) const = 0;
  // Reads every data row of the matrix's worksheet. All rows or a failure with its message.
  virtual bool ReadMatrix(MatrixWhich which, MatrixContents& contents, std::string& message) = 0;
};

// The window system around the kit: the message pump polled by long loops and the busy cursor.
class GraphHost {
 public:
  virtual ~GraphHost() = default;
  virtual void ProcessMessages() = 0;
  virtual void WorkingMsg(bool on) = 0;
};

// The graph options that pick point symbols and colours.
struct PointStyleOptions {
  bool ColorCode = true;
  bool SymbolCode = false;
  bool ColorCodeVectors = false;
  int SymbolsRow = 3;       // symbol code: shape * 32 + size
  int ColorSymbolsRow = 4;  // colour codes 0..31
  int ColorVectors = 4;
  int ColorGrids = 4;
  std::array<int, kPaletteSize> LegendSymbolOrder{};  // shape of group g
  std::array<int, kPaletteSize> LegendColorOrder{};   // colour code of group g
  GraphBackground GraphColor = GraphBackground::White;
  PointStyleOptions();
};

// The point-style fields of the 2-D graph preferences.
PointStyleOptions PointStylesOf(const model::TGraphOptions& options);

// The range of a column's values: Range is Max - Min, in double (two valid values can
// lie further apart than single precision reaches).
struct ValueSpan {
  float Min = 0;
  float Max = 0;
  double Range = 0;
};

struct GroupingVariable {
  text::SheetText Name;
  int Column = 0;  // 0-based column of the second matrix
};

class GraphKit {
 public:
  // Matrix data cache: row i of the matrix is row point i of the graphs. It holds the
  // matrix as its window shows it now: every load checks the window's stamp, and a matrix
  // closed or read anew since is let go (and read again when asked for).
  std::vector<MatrixRow> MatrixData;
  std::vector<TypedRow> MatrixTyped;  // the values as typed (MatrixContents::Typed)
  bool MatrixDataLoaded = false;
  int MatrixDataRows = 0;
  MatrixWhich MatrixDataIndex = MatrixWhich::Main;
  std::string MatrixDataMessage;  // why the last load failed, empty when it did not

  // Grouping, made from the second matrix and let go with it, as the cache is.
  std::optional<std::vector<GroupingVariable>>
      GroupingVariables;                      // categorical columns of the second matrix
  int GroupVariable = -1;                     // index into GroupingVariables coding the rows now
  int PendingGroupVariable = -1;              // the one last chosen by the user
  std::optional<std::vector<int>> ColorList;  // group number 0..31 per row point
  std::array<int, 2> PointCount{};            // points of the graph shown: rows, columns

  // Shared flags.
  int AbortFlag = 0;
  bool RunBusy = false;
  bool Dragging = false;
  bool LabelEditing = false;

  // The user plot range of the scatterplot and the distributions plot, by value slot;
  // it stays between openings of either window.
  PlotRange Range;

  PointStyleOptions Styles;

  // The page of the two-way preferences dialog shown last, in the two-way dendrogram and
  // the ordered matrix windows alike.
  int TwoWayPreferencesPage = 0;

  void SetHost(GraphHost* host) { host_ = host; }
  void SetMatrixSource(MatrixSource* source) { source_ = source; }
  // The header of an open matrix window; none when it is closed or no source is set.
  std::optional<MatrixHeader> OpenMatrix(MatrixWhich which) const {
    return source_ ? source_->OpenMatrix(which) : std::nullopt;
  }

  // Lets the window system run (so an Abort button can be pressed); true when the
  // user asked to stop. Long loops call it before every 50th item.
  bool AbortRequested();
  AbortPoll Poll() {
    return [this] { return AbortRequested(); };
  }

  // Makes the cache hold matrix `which` as its window shows it now; false when its window
  // is closed or the worksheet could not be read whole (then MatrixDataMessage says why).
  bool LoadMatrixData(MatrixWhich which);
  void FreeMatrixData();
  // Lets go of what was made from a matrix that its window no longer shows as it was:
  // the cache, and the grouping lists of the second matrix.
  void DropStaleCopies();
  // True when DropStaleCopies would let go of something: a window drawn from the kit's
  // copies then draws them again.
  bool CopiesStale();
  // The file of matrix `which` was rewritten: when the cache holds it, it is read again,
  // so that every window reading it sees the new cells at once.
  void ReloadMatrixData(MatrixWhich which);
  // The smallest and largest value of a cached column; none when the cache is empty.
  std::optional<ValueSpan> ColumnRange(int column) const;

  // The categorical columns of the second matrix, when it is open and has PointCount[0] rows.
  void MakeGroupingVariableList();
  // The refusal of a grouping variable of the loaded matrix that holds a code single
  // precision cannot hold, in the engines' words; none when its codes are held as they are.
  std::optional<std::string> GroupCodeRefusal(const GroupingVariable& variable) const;
  void FreeColorList() { ColorList.reset(); }
  void FreeGroupingLists();

  int PointSymbol(int i) const;            // shape of row point i
  Color PointColor(int i, bool bw) const;  // colour of row point i
  // Colour of the successional vector or grid segment ending at row i.
  Color VectorColor(int i, bool bw, bool gridMode) const;
  Color Foreground() const { return ForegroundColor(Styles.GraphColor); }
  Color Background() const { return BackgroundColor(Styles.GraphColor); }

 private:
  bool DataStale();      // the cache is of a matrix as it no longer is
  bool GroupingStale();  // the grouping lists are
  std::optional<int> groupOf(int i) const;

  GraphHost* host_ = nullptr;
  MatrixSource* source_ = nullptr;
  MatrixStamp dataStamp_;      // of the matrix the cache was read from
  MatrixStamp groupingStamp_;  // of the second matrix the grouping lists were made from
  std::vector<WholeBeyondSingle> dataBeyondSingle_;  // of the cached matrix, by column
};

}  // namespace fw::graph

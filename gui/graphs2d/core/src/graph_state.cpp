// The graph kit's shared state and services.
#include "fenwix/graph/graph_state.h"

#include <algorithm>
#include <numeric>

#include "fenwix/formats/single_edges.h"
#include "fenwix/formats/text.h"
#include "fenwix/graph/ticks.h"
#include "fenwix/model/graph_options.h"
#include "graph_parts.h"

namespace fw::graph {

namespace {
using parts::kFloatMax;
}  // namespace

// Caches a graph's matrix rows and grouping codes, and turns a point's group into its symbol and
// color. Cached copies carry the stamp of the header they came from; when that matrix no longer
// opens or its stamp differs, they count as stale and are dropped before the next load or listing.
// Symbol and color lookups share one group lookup and fall back to a graph-wide setting when a
// point has no usable group. The legend orders start as identity, so group g picks entry g until
// other orders are copied in.
PointStyleOptions::PointStyleOptions() {
  std::iota(LegendSymbolOrder.begin(), LegendSymbolOrder.end(), 0);
  std::iota(LegendColorOrder.begin(), LegendColorOrder.end(), 0);
}

PointStyleOptions PointStylesOf(const model::TGraphOptions& o) {
  PointStyleOptions s;
  s.ColorCode = o.ColorCode;
  s.SymbolCode = o.SymbolCode;
  s.ColorCodeVectors = o.ColorCodeVectors;
  s.SymbolsRow = o.SymbolsRow;
  s.ColorSymbolsRow = o.ColorSymbolsRow;
  s.ColorVectors = o.ColorVectors;
  s.ColorGrids = o.ColorGrids;
  // Copies as many entries as the options hold, so the style arrays must be at least that long.
  std::copy(o.LegendSymbolOrder.begin(), o.LegendSymbolOrder.end(), s.LegendSymbolOrder.begin());
  std::copy(o.LegendColorOrder.begin(), o.LegendColorOrder.end(), s.LegendColorOrder.begin());
  s.GraphColor = GraphBackgroundOf(o.GraphColor);
  return s;
}

// Lets the host handle its messages before reading the flag, so an abort set by a handler is seen
// in this same call.
bool GraphKit::AbortRequested() {
  if (host_) host_->ProcessMessages();
  return AbortFlag == 1;
}

// Reads only when no fresh copy of this matrix is cached. On false the cache is empty, and
// MatrixDataMessage holds whatever text the reader gave if the read itself failed.
bool GraphKit::LoadMatrixData(MatrixWhich which) {
  MatrixDataMessage.clear();
  // Stale copies go first, then a copy of another matrix, so whatever is still loaded below can be
  // reused without reading.
  DropStaleCopies();
  if (MatrixDataIndex != which) FreeMatrixData();
  const std::optional<MatrixHeader> header = OpenMatrix(which);
  if (!header) {
    FreeMatrixData();  // a closed matrix leaves nothing behind
    return false;
  }
  if (!MatrixDataLoaded) {
    if (host_) host_->WorkingMsg(true);
    MatrixContents contents;
    std::string message;
    // A read that succeeds with no rows is treated as a failure, so a load done here leaves at
    // least one row.
    if (source_->ReadMatrix(which, contents, message) && !contents.Rows.empty()) {
      MatrixData = std::move(contents.Rows);
      MatrixTyped = std::move(contents.Typed);
      MatrixDataRows = static_cast<int>(MatrixData.size());
      MatrixDataLoaded = true;
      // The stamp is the one seen before reading, so a matrix restamped during the read shows up
      // as stale at the next check.
      dataStamp_ = header->Stamp;
      dataBeyondSingle_ = std::move(contents.BeyondSingle);
    } else {
      // A partial read is no data: no row may be taken from nowhere.
      FreeMatrixData();
      MatrixDataMessage = message;
    }
    if (host_) host_->WorkingMsg(false);
  }
  if (!MatrixDataLoaded) return false;
  MatrixDataIndex = which;
  return true;
}

// Frees first because LoadMatrixData would otherwise keep a copy whose stamp is unchanged. Does
// nothing if another matrix is the cached one.
void GraphKit::ReloadMatrixData(MatrixWhich which) {
  if (!MatrixDataLoaded || MatrixDataIndex != which) return;
  FreeMatrixData();
  LoadMatrixData(which);
}

void GraphKit::FreeMatrixData() {
  MatrixData.clear();
  // clear() alone keeps the capacity; this asks for the memory back.
  MatrixData.shrink_to_fit();
  MatrixTyped.clear();
  MatrixTyped.shrink_to_fit();
  MatrixDataRows = 0;
  MatrixDataLoaded = false;
  dataStamp_ = {};
  dataBeyondSingle_.clear();
}

bool GraphKit::DataStale() {
  if (!MatrixDataLoaded) return false;
  const std::optional<MatrixHeader> h = OpenMatrix(MatrixDataIndex);
  return !h || h->Stamp != dataStamp_;
}

// Both lists depend on the second matrix and share one stamp, so either one being present is
// enough to need the check.
bool GraphKit::GroupingStale() {
  if (!GroupingVariables && !ColorList) return false;
  const std::optional<MatrixHeader> h = OpenMatrix(MatrixWhich::Second);
  return !h || h->Stamp != groupingStamp_;
}

void GraphKit::DropStaleCopies() {
  if (DataStale()) FreeMatrixData();
  if (GroupingStale()) FreeGroupingLists();
}

bool GraphKit::CopiesStale() { return DataStale() || GroupingStale(); }

// Rows too short for the column are skipped. Cells 2, -1 and 5 give low -1, high 5 and a
// difference of 6.
std::optional<ValueSpan> GraphKit::ColumnRange(int column) const {
  if (!MatrixDataLoaded || column < 0) return std::nullopt;
  float lo = kFloatMax, hi = -kFloatMax;
  for (const MatrixRow& row : MatrixData) {
    if (static_cast<std::size_t>(column) >= row.size()) continue;
    lo = std::min(lo, row[static_cast<std::size_t>(column)]);
    hi = std::max(hi, row[static_cast<std::size_t>(column)]);
  }
  // Subtracting in double keeps two huge floats of opposite sign from overflowing before
  // KeepSingle gets the result.
  return ValueSpan{lo, hi, KeepSingle(double(hi) - lo)};
}

void GraphKit::MakeGroupingVariableList() {
  if (!source_) return;
  DropStaleCopies();
  const std::optional<MatrixHeader> second = source_->OpenMatrix(MatrixWhich::Second);
  // Group codes are looked up by point index, so the second matrix needs one row per point.
  if (!second || second->NumRows != PointCount[0]) return;
  if (host_) host_->WorkingMsg(true);
  if (!GroupingVariables) GroupingVariables.emplace();
  groupingStamp_ = second->Stamp;
  const std::size_t cols = std::min(second->ColTypes.size(), second->ColNames.size());
  // The entry keeps the column's index in the matrix, not in the list: if only columns 1 and 3 are
  // of type 'C', the entries carry 1 and 3.
  for (std::size_t c = 0; c < cols; ++c)
    if (second->ColTypes[c] == 'C')
      GroupingVariables->push_back({second->ColNames[c], static_cast<int>(c)});
  if (host_) host_->WorkingMsg(false);
}

void GraphKit::FreeGroupingLists() {
  GroupingVariables.reset();
  FreeColorList();
  groupingStamp_ = {};
}

// An empty result means no objection. The variable's column is looked up in the matrix loaded at
// the moment, so the second matrix has to be the loaded one.
std::optional<std::string> GraphKit::GroupCodeRefusal(const GroupingVariable& variable) const {
  if (!MatrixDataLoaded || variable.Column < 0 ||
      static_cast<std::size_t>(variable.Column) >= dataBeyondSingle_.size())
    return std::nullopt;
  const WholeBeyondSingle& b = dataBeyondSingle_[static_cast<std::size_t>(variable.Column)];
  if (b.Row < 0) return std::nullopt;
  // Rows count from 0 inside and from 1 in the message.
  std::string row = "Row " + std::to_string(b.Row + 1);
  const std::string name(fw::text::trim(text::toUtf8(b.RowName)));
  if (!name.empty()) row += " (" + name + ")";
  return eng::wholeBeyondSingleMessage(row, b.Value, "grouping variable",
                                       fw::text::trim(text::toUtf8(variable.Name)));
}

std::optional<int> GraphKit::groupOf(int i) const {
  if (!ColorList || i < 0 || static_cast<std::size_t>(i) >= ColorList->size()) return std::nullopt;
  const int g = (*ColorList)[static_cast<std::size_t>(i)];
  // The result indexes the legend order arrays directly, so codes outside the palette are treated
  // as no group.
  if (g < 0 || g >= kPaletteSize) return std::nullopt;
  return g;
}

int GraphKit::PointSymbol(int i) const {
  const std::optional<int> g = Styles.SymbolCode ? groupOf(i) : std::nullopt;
  return g ? Styles.LegendSymbolOrder[static_cast<std::size_t>(*g)]
           : Styles.SymbolsRow / kSymbolShapes;
}

Color GraphKit::PointColor(int i, bool bw) const {
  if (bw) return Foreground();
  const std::optional<int> g = Styles.ColorCode ? groupOf(i) : std::nullopt;
  const int code =
      g ? Styles.LegendColorOrder[static_cast<std::size_t>(*g)] : Styles.ColorSymbolsRow;
  return PaletteColor(code, false, Styles.GraphColor);
}

// Vectors have their own switch, so they can follow the groups while the points do not. gridMode
// matters only when no group applies.
Color GraphKit::VectorColor(int i, bool bw, bool gridMode) const {
  if (bw) return Foreground();
  const std::optional<int> g = Styles.ColorCodeVectors ? groupOf(i) : std::nullopt;
  const int code = g ? Styles.LegendColorOrder[static_cast<std::size_t>(*g)]
                     : (gridMode ? Styles.ColorGrids : Styles.ColorVectors);
  return PaletteColor(code, false, Styles.GraphColor);
}

}  // namespace fw::graph

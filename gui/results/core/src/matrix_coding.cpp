/*
 * Turns a matrix's numbers into cell colours. Build copies the cells into two sorted tables, one
 * per column and one for the whole matrix. Effective settles which coding applies, Shade finds a
 * value's rank or relative position in the matching table as a level from 255 (lowest) down to 55
 * (highest), and CellColor turns that level into a colour. Build must run before the lookups,
 * since it sets the column count that Shade checks.
 */
#include "fenwix/resultcore/matrix_coding.h"

#include <algorithm>
#include <cmath>

#include "fenwix/graph/grouping.h"

namespace fw::resultcore {

namespace {

// Ascending, with values that are not numbers after every number.
bool Before(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

// The numbers of a sorted range: [first, end of the numbers).
std::span<const double> Numbers(std::span<const double> sorted) {
  // Relies on the order set by Before: the first NaN marks the end of the numbers.
  const auto end =
      std::find_if(sorted.begin(), sorted.end(), [](double v) { return std::isnan(v); });
  return sorted.first(static_cast<std::size_t>(end - sorted.begin()));
}

// 255 less the nearest whole number (halves to even) to fraction x 200.
int Level(double fraction) { return 255 - static_cast<int>(std::nearbyint(fraction * 200.0)); }

// Percentile: the first place holding x among `count` sorted values.
int PercentileShade(std::span<const double> sorted, double x) {
  if (sorted.size() < 2) return kFixedShade;
  const std::span<const double> numbers = Numbers(sorted);
  const auto at = std::lower_bound(numbers.begin(), numbers.end(), x);
  // A value absent from the table gets the fixed shade, not that of its nearest neighbour.
  if (at == numbers.end() || *at != x) return kFixedShade;
  // Equal values share the first one's rank, and NaNs still count in the divisor. In {1, 2, 2, 5},
  // 2 has rank 1 of 3, so 66.7 rounds to 67 and the level is 188.
  return Level(static_cast<double>(at - numbers.begin()) / static_cast<double>(sorted.size() - 1));
}

// Relative value between the smallest and the largest number.
int RelativeShade(std::span<const double> sorted, double x) {
  const std::span<const double> numbers = Numbers(sorted);
  if (numbers.empty()) return kFixedShade;
  const double lo = numbers.front(), d = numbers.back() - lo;
  // With a single distinct value there is no range to divide by.
  if (d == 0) return kFixedShade;
  return Level((x - lo) / d);
}

}  // namespace

graph::Color GradientColor(int codingColour) {
  switch (codingColour) {
    case 1:
      return {255, 0, 0};
    case 2:
      return {0, 255, 0};
    case 3:
      return {0, 0, 255};
    default:
      return {0, 0, 0};
  }
}

graph::Color ShadeColor(int v, int codingColour, bool bw) {
  // Colours 1 to 3 hold their own channel at 255 and lower the other two, so 255 gives white and
  // 55 with colour 1 gives {255, 55, 55}.
  const auto l = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
  if (bw) return {l, l, l};
  switch (codingColour) {
    case 1:
      return {255, l, l};
    case 2:
      return {l, 255, l};
    case 3:
      return {l, l, 255};
    default:
      return {l, l, l};
  }
}

void MatrixCodingTables::Clear() {
  rows_ = columns_ = 0;
  columnValues_.clear();
  allValues_.clear();
  negative_ = false;
}

void MatrixCodingTables::Build(std::span<const graph::MatrixRow> matrix, int rowCount,
                               int columnCount) {
  Clear();
  rows_ = std::max(0, rowCount);
  columns_ = std::max(0, columnCount);
  const std::size_t r = static_cast<std::size_t>(rows_);
  // Stored column by column, so that a column is one contiguous run that can be sorted in place.
  columnValues_.resize(r * static_cast<std::size_t>(columns_));
  allValues_.reserve(columnValues_.size());
  for (int c = 0; c < columns_; ++c) {
    double* column = columnValues_.data() + static_cast<std::size_t>(c) * r;
    for (int i = 0; i < rows_; ++i) {
      const double v = graph::CellValue(matrix, i, c);
      // Written as a negated test so that NaN sets the flag too.
      if (!(v >= 0)) negative_ = true;
      column[i] = v;
      allValues_.push_back(v);
    }
    // Plain < is no valid sort order once NaN is present, hence Before.
    std::sort(column, column + r, Before);
  }
  std::sort(allValues_.begin(), allValues_.end(), Before);
}

MatrixCoding MatrixCodingTables::Effective(int storedCoding) const {
  // A negative or NaN cell anywhere overrides the stored choice, presence/absence included.
  if (negative_ || storedCoding < 0 || storedCoding > 4) return MatrixCoding::PercentilesByColumns;
  return static_cast<MatrixCoding>(storedCoding);
}

int MatrixCodingTables::Shade(MatrixCoding coding, float x, int column) const {
  // The column is the matrix's own index, not a display place.
  if (std::isnan(x) || column < 0 || column >= columns_) return kFixedShade;
  const std::span<const double> col(
      columnValues_.data() + static_cast<std::size_t>(column) * static_cast<std::size_t>(rows_),
      static_cast<std::size_t>(rows_));
  switch (coding) {
    case MatrixCoding::PercentilesByColumns:
      return PercentileShade(col, x);
    case MatrixCoding::PercentilesByMatrix:
      return PercentileShade(allValues_, x);
    case MatrixCoding::RelativeByColumns:
      return RelativeShade(col, x);
    case MatrixCoding::RelativeByMatrix:
      return RelativeShade(allValues_, x);
    case MatrixCoding::PresenceAbsence:
      break;
  }
  return kFixedShade;
}

graph::Color MatrixCodingTables::CellColor(MatrixCoding coding, int codingColour, float x,
                                           int column, bool bw) const {
  if (coding == MatrixCoding::PresenceAbsence) {
    // NaN fails this test and is drawn white, like zero.
    if (x > 0) return bw ? graph::Color{0, 0, 0} : GradientColor(codingColour);
    return {255, 255, 255};
  }
  return ShadeColor(Shade(coding, x, column), codingColour, bw);
}

}  // namespace fw::resultcore

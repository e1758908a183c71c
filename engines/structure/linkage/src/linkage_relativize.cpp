// Column relativization of the two-way columns pass (see linkage_relativize.h).
#include "linkage_relativize.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "fenwix/engine/typed_values.h"
#include "fenwix/formats/moments.h"

namespace fw::linkage {

namespace {

const char* lineOf(int option) {
  switch (static_cast<ColumnRel>(option)) {
    case ColumnRel::Maximum:
      return "Relativizing matrix by column maximum.";
    case ColumnRel::Total:
      return "Relativizing matrix by column total.";
    case ColumnRel::SumOfSquares:
      return "Relativizing matrix by column sum of squares";
    case ColumnRel::StandardDeviates:
      return "Relativizing matrix by column standard deviates.";
    case ColumnRel::None:
      return "No relativation applied to columns.";
  }
  return nullptr;
}
}  // namespace

fw::eng::EngineError relativizeItems(fw::eng::TextOut& out, int option, fw::eng::Matrix& m) {
  fw::eng::EngineError e;
  const int n = m.nrows, values = m.ncols;
  const char* line = lineOf(option);
  if (line == nullptr) {
    out.line();
    out.list({"Option for column relativization not recognized:", option});
    e.set(kErrUnknownOption);
    return e;
  }
  for (int i = 0; i < n; ++i) {
    float* v = m.xmat.data() + static_cast<std::size_t>(i) * values;
    switch (static_cast<ColumnRel>(option)) {
      case ColumnRel::Maximum: {
        // Negative values are refused before the maximum is looked at: a column of
        // negatives and zeros has the maximum 0, and what is wrong is the negatives.
        if (std::any_of(v, v + values, [](float x) { return x < 0.0f; })) {
          e.set(kErrNegativeData);
          return e;
        }
        float most = v[0];
        for (int j = 1; j < values; ++j) most = std::max(most, v[j]);
        if (most == 0.0f) {
          e.set(kErrZeroMax, 0, i + 1);
          return e;
        }
        for (int j = 0; j < values; ++j) v[j] /= most;
        break;
      }
      case ColumnRel::Total: {
        double t = 0.0;
        for (int j = 0; j < values; ++j) t += v[j];
        if (t == 0.0) {
          e.set(kErrZeroSum);
          return e;
        }
        for (int j = 0; j < values; ++j) v[j] = static_cast<float>(v[j] / t);
        break;
      }
      case ColumnRel::SumOfSquares: {
        double s = 0.0;
        for (int j = 0; j < values; ++j) s += static_cast<double>(v[j]) * v[j];
        if (!(s > 0.0)) {
          e.set(kErrZeroSum);
          return e;
        }
        const double root = std::sqrt(s);
        for (int j = 0; j < values; ++j) v[j] = static_cast<float>(v[j] / root);
        break;
      }
      case ColumnRel::StandardDeviates: {
        // The values as typed: the singles' own rounding, which every deviate would carry, is
        // a 470th of the spread of latitudes of 60.0027 to 60.0036, and 10000002.7 is held
        // as 10000003.
        std::vector<double> typed(static_cast<std::size_t>(values));
        fw::eng::typedValues(m, static_cast<std::size_t>(i) * values, 1, typed);
        const fw::stats::Deviations d = fw::stats::deviations(std::span<const double>(typed));
        const double mean = d.mean;
        // One sample unit leaves no variance to divide by.
        const double sd = std::sqrt(d.variance());
        if (!(sd > 0.0)) {
          e.set(kErrZeroVariance, 0, i + 1, m.rowname[i]);
          return e;
        }
        for (int j = 0; j < values; ++j)
          v[j] = static_cast<float>((typed[static_cast<std::size_t>(j)] - mean) / sd);
        break;
      }
      case ColumnRel::None:
        break;
    }
  }
  // Every value is now the relativized single: none is kept as typed beside it.
  if (static_cast<ColumnRel>(option) != ColumnRel::None) m.values = fw::eng::CellValues{};
  out.line();
  out.line(line);
  return e;
}

}  // namespace fw::linkage

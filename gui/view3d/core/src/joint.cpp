/*
 * Prepares joint-plot vectors and row colours for the 3-D scene. Correlations become signed
 * squares, whose length against the cutoff decides whether a vector shows. A grouping column
 * becomes groups sorted by value, from which RowColours takes each row's colour code.
 */
#include "fenwix/view3d/joint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "fenwix/formats/text.h"

namespace fw::view3d {

void ApplyCutoff(std::vector<SceneVector>& vectors, const std::vector<Vec3>& r,
                 const std::vector<bool>& hasColumn, float cutoff) {
  auto sr2 = [](float x) { return x * std::fabs(x); };
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    SceneVector& v = vectors[i];
    const bool column = i < hasColumn.size() ? hasColumn[i] : i < r.size();
    // A vector without correlations gets zero components and shows whatever the cutoff is.
    if (!column || i >= r.size()) {
      v.signedR2 = {};
      v.shown = true;
      continue;
    }
    v.signedR2 = {sr2(r[i].x), sr2(r[i].y), sr2(r[i].z)};
    const float len = std::sqrt(v.signedR2.x * v.signedR2.x + v.signedR2.y * v.signedR2.y +
                                v.signedR2.z * v.signedR2.z);
    // With r = (0.6, -0.8, 0) the components are (0.36, -0.64, 0) and the length about 0.73: shown
    // at cutoff 0.7, hidden at 0.8.
    v.shown = cutoff <= len;
  }
}

// Three lines over types Q, C, Q give 0, 2, -1: a line left without a Q column gets -1.
std::vector<int> BiplotColumns(int lines, const std::vector<char>& columnTypes) {
  std::vector<int> out;
  std::size_t next = 0;
  for (int i = 0; i < lines; ++i) {
    while (next < columnTypes.size() && columnTypes[next] != 'Q') ++next;
    if (next < columnTypes.size()) {
      out.push_back(static_cast<int>(next));
      ++next;
    } else {
      out.push_back(-1);
    }
  }
  return out;
}

// The map sorts the values and keeps the first row of each: column 3, 1, 3 gives values 1, 3,
// first rows 1, 0 and row groups 1, 0, 1. Too many distinct values give an empty result.
Groups MakeGroups(const std::vector<double>& column) {
  Groups g;
  std::map<double, int> first;
  for (std::size_t row = 0; row < column.size(); ++row) {
    if (first.emplace(column[row], static_cast<int>(row)).second &&
        first.size() > static_cast<std::size_t>(kMaxGroups))
      return {};
  }
  for (const auto& [value, row] : first) {
    g.values.push_back(value);
    g.firstRow.push_back(row);
  }
  for (double v : column)
    g.rowGroup.push_back(
        static_cast<int>(std::lower_bound(g.values.begin(), g.values.end(), v) - g.values.begin()));
  g.ok = true;
  return g;
}

std::vector<Color> RowColours(const Groups& groups, const std::vector<int>& legendOrder, int rows,
                              const View3DOptions& options) {
  const View3DOptions o = Clamped(options);
  std::vector<Color> out(static_cast<std::size_t>(std::max(rows, 0)),
                         CodeColour(o.colorSymbolsRow, o.background));
  if (!o.colorCode || !groups.ok) return out;
  for (std::size_t i = 0; i < out.size() && i < groups.rowGroup.size(); ++i) {
    const auto pos = static_cast<std::size_t>(groups.rowGroup[i]);
    // A group beyond the legend order uses its own position as the colour code.
    const int code = pos < legendOrder.size() ? legendOrder[pos] : static_cast<int>(pos);
    out[i] = CodeColour(code, o.background);
  }
  return out;
}

std::string GroupText(double value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::optional<float> ParseNumber(std::string_view text) {
  text = fw::text::trimLeft(text);
  // from_chars accepts no leading plus sign, so one is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr == text.data()) return std::nullopt;
  return v;
}

}  // namespace fw::view3d

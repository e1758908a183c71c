/*
 * Prepares the settings and variable lists that an ordination graph view starts from. Rotation
 * steps are added up as whole degrees, and a row count is turned into the group sizes that divide
 * it evenly, or into a message for the user. Joint-plot items come by one of two routes: from the
 * score lines at the end of a column file, checked against the second matrix, or from that
 * matrix's header alone, which fills in names and column numbers but no scores.
 */
#include "fenwix/graph/view_setup.h"

#include <charconv>
#include <cmath>

#include "fenwix/formats/text.h"

namespace fw::graph {

// One correction is enough only while the total lies within a turn and the step is at most a turn:
// 350 plus 20 gives 10. Exactly 360 or -360 is kept.
int AccumulateRotation(int totalDegrees, double angle) {
  int t = totalDegrees + static_cast<int>(std::nearbyint(angle * kDegreesPerRadian));
  if (t > 360) t -= 360;
  if (t < -360) t += 360;
  return t;
}

float VariableAngle(float rh, float rv) {
  float radius = 0, theta = 0;
  CartesianToPolar(rh, rv, radius, theta);
  return theta;
}

std::string RotateHint(int totalDegrees) {
  return "Rotated " + std::to_string(totalDegrees) + " degrees";
}

GroupSizes ObservationGroupSizes(int count, bool grid) {
  GroupSizes g;
  const int least = grid ? 4 : 2;
  if (count < least) {
    g.message = "Minimum number of entities is " + std::to_string(least) +
                ".\rThe graph file has only " + std::to_string(count) + " entities.";
    return g;
  }
  // 12 entities give 2, 3, 4 and 6. A prime count passes the minimum but gives no divisor, hence
  // the second message.
  for (int d = 2; d < count; ++d)
    if (count % d == 0) g.divisors.push_back(d);
  if (g.divisors.empty())
    g.message =
        "Number of rows in the graph file is not evenly divisible.\rYou must have a balanced "
        "sampling design for "
        "this option.";
  return g;
}

namespace {

std::string Trim(std::string_view s) { return std::string(fw::text::trim(s)); }

// A score field: blanks around a number in "." notation; false when it is none.
bool ScoreField(const std::string& line, std::size_t from, float& v, bool blankIsZero) {
  const std::string f = from < line.size() ? Trim(line.substr(from, 12)) : std::string();
  if (f.empty()) {
    v = 0;
    return blankIsZero;
  }
  // std::from_chars takes no leading plus sign, so it is stepped over. The whole field must be
  // used up, so "1.5x" fails.
  const char* b = f.data() + (f[0] == '+' ? 1 : 0);
  const auto [ptr, ec] = std::from_chars(b, f.data() + f.size(), v);
  return ec == std::errc() && ptr == f.data() + f.size();
}

}  // namespace

std::variant<std::vector<JointPlotItem>, std::string> ReadBiplotItems(
    const std::vector<std::string>& colFileLines, int columnPointCount, const MatrixHeader& second,
    const std::string& secondShortName, const std::string& colFileShortName) {
  std::vector<JointPlotItem> items;
  std::size_t nextColumn = 0;
  for (std::size_t l = static_cast<std::size_t>(columnPointCount) + 2; l < colFileLines.size();
       ++l) {
    std::string line = colFileLines[l];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Trim(line).empty()) continue;
    JointPlotItem item;
    item.Name = text::SheetText::fromBytes(Trim(line.substr(0, 8)));
    while (nextColumn < second.ColTypes.size() && second.ColTypes[nextColumn] == 'C') ++nextColumn;
    // Categorical columns are skipped, and the names must then follow in the matrix's own order. A
    // mismatch discards the items read so far.
    if (nextColumn >= second.ColNames.size() || second.ColNames[nextColumn] != item.Name)
      return "Column names in " + secondShortName + " do not match names at end of CCA " +
             colFileShortName;
    item.Column = static_cast<int>(nextColumn++);
    // A line without its first two scores ends the list and keeps the earlier items; the third
    // score may be blank.
    if (!ScoreField(line, 8, item.Score[1], false) || !ScoreField(line, 20, item.Score[2], false))
      break;
    if (!ScoreField(line, 32, item.Score[3], true)) item.Score[3] = 0;
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<JointPlotItem> JointPlotItemsOf(const MatrixHeader& second) {
  std::vector<JointPlotItem> items;
  for (std::size_t k = 0; k < second.ColTypes.size() && k < second.ColNames.size(); ++k) {
    if (second.ColTypes[k] == 'C') continue;
    JointPlotItem item;
    item.Name = text::SheetText::fromBytes(second.ColNames[k].bytes().substr(0, 8));
    item.Column = static_cast<int>(k);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace fw::graph

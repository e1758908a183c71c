// Reading the graph score files of the 2-D ordination graph. Lines and numbers go
// through the engines' line reader and list-item parser ("." whatever the locale);
// the fields are the format's fixed columns, but a score is one complete number
// after trimming, and a missing field is an error, not a zero as for the engines.
#include "fenwix/graph/graph_files.h"

#include <algorithm>

#include "fenwix/formats/fields.h"
#include "fenwix/model/paths.h"

namespace fw::graph {

namespace {

// Start values of the axis range search (the largest single value).
constexpr float kFloatMax = 3.4e38f;
// Point lines are counted from the third line of the file.
constexpr int kFirstPointLine = 3;
constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kFieldWidth = 12;

// Text with leading and trailing blanks and control characters removed.
std::string_view trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// Columns of score field `axis` (1..3): 9-20, 21-32, 33-44.
std::string_view scoreField(std::string_view line, int axis) {
  return eng::fieldAt(line, kNameWidth + kFieldWidth * static_cast<std::size_t>(axis - 1),
                      kFieldWidth);
}

bool fieldPresent(std::string_view line, int axis) { return !scoreField(line, axis).empty(); }

}  // namespace

std::string InvalidGraphFileMsg(const std::string& fileName, int line) {
  return fileName + " invalid graph file. \rError in line " + std::to_string(line);
}

std::string EntitiesMismatchMsg(const std::string& matrixName, int matrixRows, int pointCount) {
  return matrixName + " matrix rows of \"" + std::to_string(matrixRows) +
         "\" does not match graph file rows of \"" + std::to_string(pointCount) + "\".";
}

bool ReadGraph(OrdinationGraph& g, GraphFilesState& s, int index, const std::string& fileName,
               const ErrorSink& error, const AbortPoll& abort) {
  const bool rows = index == 0;
  std::vector<GraphPoint>& list = rows ? g.RowPoints : *g.ColPoints;
  const auto fail = [&](const std::string& message) {
    if (error) error(message);
    return false;
  };

  eng::LineReader in;
  if (fileName.empty() || !in.open(fileName)) return fail(model::FileAccessErrorMsg(fileName));

  s.PointCount[index] = 0;
  for (int a = 1; a <= 3; ++a) {
    g.AxisMax[index][a] = -kFloatMax;
    g.AxisMin[index][a] = kFloatMax;
    if (rows) g.RawCentroid[a] = 0;
  }

  std::string line;
  if (in.next(line) && rows) s.GraphTitle = std::string(trim(line));
  if (in.next(line)) {
    std::string_view count = trim(line);
    if (const auto blank = count.find(' '); blank != std::string_view::npos) {
      if (count.substr(blank + 1) == "lines") s.SpeciesDisplay = SpeciesAs::Lines;
      count = trim(count.substr(0, blank));
    }
    if (!eng::parseListInt(count, s.PointCount[index])) {
      s.PointCount[index] = 0;
      return fail(InvalidGraphFileMsg(fileName, kFirstPointLine));
    }
  }

  // The first point line fixes how many axes the file has.
  bool axis2 = false, axis3 = false;
  bool convertFailed = false;
  int records = 0;
  const auto readScore = [&](std::string_view ln, int axis, GraphPoint& p) {
    if (!eng::parseListReal(trim(scoreField(ln, axis)), p.Score[axis])) return false;
    g.AxisMax[index][axis] = std::max(g.AxisMax[index][axis], p.Score[axis]);
    g.AxisMin[index][axis] = std::min(g.AxisMin[index][axis], p.Score[axis]);
    if (rows) g.RawCentroid[axis] += p.Score[axis];
    return true;
  };
  for (int i = 0; i < s.PointCount[index]; ++i) {
    if (i % kAbortPollEvery == 0 && abort && abort()) return false;
    if (!in.next(line)) break;
    if (line.empty()) continue;  // a blank line uses up its place in the count
    GraphPoint p;
    p.Name = std::string(trim(eng::fieldAt(line, 0, kNameWidth)));
    if (!readScore(line, 1, p)) {
      convertFailed = true;
      break;
    }
    if (i == 0) {
      axis2 = fieldPresent(line, 2);
      axis3 = axis2 && fieldPresent(line, 3);
      if (rows) {
        s.HasAxis2 = axis2;
        s.HasAxis3 = axis3;
      }
    }
    if ((axis2 && !readScore(line, 2, p)) || (axis3 && !readScore(line, 3, p))) {
      convertFailed = true;
      break;
    }
    list.push_back(std::move(p));
    ++records;
  }
  if (convertFailed && error) error(InvalidGraphFileMsg(fileName, records + kFirstPointLine));

  // Lines after the declared points of a column file are the biplot lines.
  if (!rows && !convertFailed) {
    while (in.next(line))
      if (!trim(line).empty()) {
        g.BiplotLines = true;
        break;
      }
  }

  // After a bad score the file's axes may be unknown: its message is the one shown.
  if (convertFailed) return false;
  if (!rows && (s.HasAxis2 != axis2 || s.HasAxis3 != axis3)) return fail(kAxesDifferMsg);
  if (records != s.PointCount[index])
    return fail(InvalidGraphFileMsg(fileName, records + kFirstPointLine));
  return records > 0;
}

bool ReadGraphFiles(OrdinationGraph& g, GraphFilesState& s, const std::string& rowFile,
                    const std::optional<std::string>& colFile, const ErrorSink& error,
                    const AbortPoll& abort) {
  g.BiplotLines = false;
  s.LabelsCreated = {false, false};
  s.LabelsToggled = {false, false};
  s.LabelShown = {};
  s.HasAxis3 = false;
  s.SpeciesDisplay = SpeciesAs::Points;
  g.RowPoints.clear();
  g.ColPoints.reset();
  const auto freeLists = [&] {
    g.RowPoints.clear();
    g.ColPoints.reset();
    return false;
  };
  if (!ReadGraph(g, s, 0, rowFile, error, abort)) return freeLists();
  s.SpeciesDisplay = SpeciesAs::Points;
  if (colFile) {
    g.ColPoints.emplace();
    if (!ReadGraph(g, s, 1, *colFile, error, abort)) return freeLists();
  }
  g.AxisCount = 1 + int(s.HasAxis2) + int(s.HasAxis3);
  if (g.AxisCount == 1) g.RankMode = true;
  for (int a = 1; a <= g.AxisCount; ++a) {
    // A CCA ordination is rotated and reflected about the origin.
    g.RawCentroid[a] = (s.PointCount[0] == 0 || g.BiplotLines)
                           ? 0.0f
                           : static_cast<float>(double(g.RawCentroid[a]) / s.PointCount[0]);
  }
  return true;
}

}  // namespace fw::graph

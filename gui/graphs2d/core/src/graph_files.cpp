// Reading the graph score files of the 2-D ordination graph through the format's one
// reader (fenwix/results/gphfile.h) under the windows' field rule: each score field
// the file has holds one complete number.
#include "fenwix/graph/graph_files.h"

#include <algorithm>
#include <climits>

#include "fenwix/formats/text.h"
#include "fenwix/model/paths.h"
#include "fenwix/results/gphfile.h"
#include "graph_parts.h"

namespace fw::graph {

namespace {

using parts::kFloatMax;

// Point lines are counted from the third line of the file.
constexpr int kFirstPointLine = 3;

// Text with leading and trailing blanks and control characters removed.
std::string_view trim(std::string_view s) { return fw::text::trimControls(s); }

}  // namespace

std::string InvalidGraphFileMsg(const std::string& fileName, int line) {
  return fileName + " invalid graph file. \rError in line " + std::to_string(line);
}

std::string RowsAgainstPointsMsg(const std::string& matrixName, int matrixRows, int pointCount) {
  std::string name = matrixName;
  if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z') name[0] = static_cast<char>(name[0] + 32);
  const auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return "The " + (name.empty() ? std::string() : name + " ") + "matrix has " +
         count(matrixRows, "row", "rows") + "; the graph has " +
         count(pointCount, "point", "points") + ".";
}

bool ReadGraph(OrdinationGraph& g, GraphFilesState& s, int index, const std::string& fileName,
               const ErrorSink& error, const AbortPoll& abort) {
  const bool rows = index == 0;
  std::vector<GraphPoint>& list = rows ? g.RowPoints : *g.ColPoints;
  const auto fail = [&](const std::string& message) {
    if (error) error(message);
    return false;
  };

  s.PointCount[index] = 0;
  for (int a = 1; a <= 3; ++a) {
    g.AxisMax[index][a] = -kFloatMax;
    g.AxisMin[index][a] = kFloatMax;
    if (rows) g.RawCentroid[a] = 0;
  }
  gph::GraphFileContent file;
  const gph::GraphReadResult r =
      fileName.empty()
          ? gph::GraphReadResult{gph::GraphReadStatus::Missing, 0}
          : gph::readGraphFile(fileName, {gph::FieldRule::Number, 3, INT_MAX, abort}, file);
  using gph::GraphReadStatus;
  if (rows && !file.title.empty()) s.GraphTitle = text::titleToUtf8(trim(file.title));
  switch (r.status) {
    case GraphReadStatus::Missing:
    case GraphReadStatus::CannotOpen:
      return fail(model::FileAccessErrorMsg(fileName));
    case GraphReadStatus::NoCount:  // a file without a count declares no points
      return false;
    case GraphReadStatus::BadCount:  // the window numbers the count line as the first point's
      return fail(InvalidGraphFileMsg(fileName, kFirstPointLine));
    case GraphReadStatus::BadLine:
      return fail(InvalidGraphFileMsg(fileName, r.line));
    case GraphReadStatus::Aborted:
      return false;
    case GraphReadStatus::Ok:
    case GraphReadStatus::Ended:
      break;
  }
  if (file.kind == gph::GraphKind::Lines) s.SpeciesDisplay = SpeciesAs::Lines;
  s.PointCount[index] = file.count;

  // The first point line fixes how many axes the file has.
  const bool axis2 = file.axesPresent >= 2, axis3 = file.axesPresent >= 3;
  if (rows) {
    s.HasAxis2 = axis2;
    s.HasAxis3 = axis3;
  }
  if (!rows && (s.HasAxis2 != axis2 || s.HasAxis3 != axis3)) return fail(kAxesDifferMsg);
  if (r.status == GraphReadStatus::Ended) return fail(InvalidGraphFileMsg(fileName, r.line));
  // Lines after the declared points of a column file are the biplot lines.
  if (!rows && file.linesFollow) g.BiplotLines = true;

  const int axes = 1 + int(axis2) + int(axis3);
  // Summed in double: scores near the largest single-precision value still average.
  double sum[4] = {};
  for (std::size_t i = 0; i < file.names.size(); ++i) {
    GraphPoint p;
    p.Name = text::SheetText::fromBytes(trim(file.names[i]));
    for (int a = 1; a <= axes; ++a) {
      p.Score[a] = file.score(static_cast<int>(i), a - 1);
      g.AxisMax[index][a] = std::max(g.AxisMax[index][a], p.Score[a]);
      g.AxisMin[index][a] = std::min(g.AxisMin[index][a], p.Score[a]);
      sum[a] += p.Score[a];
    }
    list.push_back(std::move(p));
  }
  if (rows && !file.names.empty())
    for (int a = 1; a <= axes; ++a)
      g.RawCentroid[a] = static_cast<float>(sum[a] / static_cast<double>(file.names.size()));
  // A file declaring no points fails without a message.
  return !list.empty();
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
    if (s.PointCount[0] == 0 || g.BiplotLines) g.RawCentroid[a] = 0.0f;
  }
  return true;
}

}  // namespace fw::graph

// Reading the graph score files of the 2-D ordination graph: the row file and, when
// its window is open, the column file, into the point lists of the coordinate
// engine, with the axis ranges, the row centroid and the title. Every failure is
// shown through the injected error sink in the window's own wording and line
// numbers; the window closes itself when ReadGraphFiles returns false.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/graph/coordinates.h"
#include "fenwix/graph/statistics.h"

namespace fw::graph {

// How the Graph menu shows the columns ("Species As Points / Lines / Both").
enum class SpeciesAs : int { Points = 0, Lines = 1, Both = 2 };

// What reading the files sets beside the coordinate engine's state.
struct GraphFilesState {
  std::array<int, 2> PointCount{};  // counts declared on line 2: rows, columns
  std::string GraphTitle;           // the row file's first line, trimmed
  bool HasAxis2 = false;            // the row file has a second / third axis
  bool HasAxis3 = false;
  SpeciesAs SpeciesDisplay = SpeciesAs::Points;
  std::array<bool, 2> LabelsCreated{};
  // Single point labels the user has shown by clicking (rows, columns).
  std::array<bool, 2> LabelsToggled{};
  std::array<std::vector<bool>, 2> LabelShown;
};

using ErrorSink = std::function<void(const std::string& message)>;

// "<file> invalid graph file. " CR "Error in line <n>"
std::string InvalidGraphFileMsg(const std::string& fileName, int line);
inline constexpr const char* kAxesDifferMsg = "Graph files do not have same number of axes";
// A matrix whose rows are not the graph's points, in the one wording of every command that
// reads a matrix's rows against them: "The second matrix has 30 rows; the graph has 20
// points." (`matrixName` empty: "The matrix has ...").
std::string RowsAgainstPointsMsg(const std::string& matrixName, int matrixRows, int pointCount);

// Reads one file: index 0 the rows into g.RowPoints, 1 the columns into g.ColPoints
// (which must exist). True only when the whole file was read; an abort through
// `abort` (polled before every 50th point line) fails without a message.
bool ReadGraph(OrdinationGraph& g, GraphFilesState& s, int index, const std::string& fileName,
               const ErrorSink& error, const AbortPoll& abort = {});

// Reads the row file and, when given, the column file; then the axis count, rank
// mode for a one-axis file, and the row centroid (the origin with biplot lines).
// On failure both point lists are freed.
bool ReadGraphFiles(OrdinationGraph& g, GraphFilesState& s, const std::string& rowFile,
                    const std::optional<std::string>& colFile, const ErrorSink& error,
                    const AbortPoll& abort = {});

}  // namespace fw::graph

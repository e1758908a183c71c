// The cluster engine's sections of RESULT.TXT in their fixed-column forms: the
// settings, the paragraphs of a refused distance matrix, the squared distances,
// the cycle reports, percent chaining and the text dendrogram (whose right half
// goes through the scratch file PICT.TMP when the dendrogram is wide).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/formats/format.h"
#include "fenwix/linkage/agglomerate.h"

namespace fw::linkage {

using fw::eng::TextOut;

// "  NEAREST NEIGHBOR  " .. "  MCQUITTY`S METHOD " (20 characters) of codes 1..8.
std::string_view methodName(Method m);

void writeSettings(TextOut& out, std::string_view description, Method m, bool mainDistance,
                   bool mainSquared);
void writeNotSquare(TextOut& out);
void writeNotSymmetric(TextOut& out);
void writeCentroidWarning(TextOut& out);
void writeBeta(TextOut& out, float beta);
// Every row of the symmetric matrix (the diagonal 0), seven entries a line.
void writeDistanceMatrix(TextOut& out, const UpperTriangle& d,
                         const std::vector<std::string>& names);
// The cycle's heading, the fusion and the new cluster with its members' names.
void writeCycle(TextOut& out, int cycle, const Fusion& f, int newSize, std::string_view label,
                const std::vector<std::string>& memberNames);

// Percent chaining of the tree whose items have the given depths: empty for fewer
// than 5 items. `bad` is set when the bounds leave no range (code 34).
std::optional<float> percentChaining(const std::vector<int>& depths, bool& bad);
void writeChaining(TextOut& out, float percent);

struct TextDendrogramStyle {
  bool wide = false;          // 128 columns instead of 64
  bool doubleSpaced = false;  // leaves on every other line
  bool logScale = false;      // natural logarithms of the levels
};

// The column of each fusion on a scale of `width` columns: trunc(width (L - lo) /
// (hi - lo)), at least 1; all in the last column when every level is equal.
std::vector<int> fusionColumns(const std::vector<float>& levels, float lo, float hi, int width);

// Writes the text dendrogram. `order` is the leaf order (0-based items), `names` in
// item order. False when the scratch file cannot be opened or written (code 10), with
// `failed` (where given) holding why.
bool writeTextDendrogram(TextOut& out, const std::filesystem::path& scratch,
                         const std::vector<Fusion>& fusions, const std::vector<int>& order,
                         const std::vector<std::string>& names, const TextDendrogramStyle& style,
                         platform::WriteFailure* failed = nullptr);

}  // namespace fw::linkage

// The distance matrix engine's result-file sections: the data-matrix block, the
// options summary, the measure line, the square matrix (PRINTDIST) and the list
// of pairs. Each writes fixed-column records to the open result file; a failed
// write shows in TextOut::ok().
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "fenwix/engine/distance.h"
#include "fenwix/formats/format.h"
#include "pairwise.h"

namespace fw::summary::pairwise {

// Rows of the square matrix up to this many items print on one line each; from
// it on, ten values per line.
inline constexpr int kOneLineItems = 30;
inline constexpr int kValuesPerLine = 10;

void writeDataBlock(eng::TextOut& out, int n, int p, std::string_view rowLabel,
                    std::string_view colLabel);
void writeOptionsSummary(eng::TextOut& out, const Settings& s);
void writeMeasureLine(eng::TextOut& out, std::string_view measureName);

// PRINTDIST: the heading and one block per item, values in general form 11.4.
void PRINTDIST(eng::TextOut& out, const eng::PackedDistances& d, std::span<const std::string> names,
               bool correlation);

// The pairs (i, j), i < j, in row order: numbers or names, then general form 15.6.
void writePairList(eng::TextOut& out, const eng::PackedDistances& d,
                   std::span<const std::string> names, std::string_view label, PairFormat format);

}  // namespace fw::summary::pairwise

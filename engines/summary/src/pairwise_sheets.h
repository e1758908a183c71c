// The distance matrix engine's spreadsheet files: the comma-delimited text file
// (full square form with or without the matrix header lines, or a list of pairs)
// and the matrix worksheet in list form (WK1LIST). The full worksheet is the
// library's WRITEWK1. Writers return their failure unreported; the run frame
// reports it once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "fenwix/engine/distance.h"
#include "fenwix/engine/error.h"
#include "fenwix/engine/progress.h"
#include "pairwise.h"

namespace fw::summary::pairwise {

// ---- texts of the comma-delimited file ----
// An 8-character name or label without its trailing blanks.
std::string_view nameText(std::string_view name);
// The bare digits (with a minus sign when negative).
std::string integerText(long long value);
// Fixed form 16.8 with the zeros after the point stripped ("0.5", "1.", "0."); a value
// too wide for it, or one its 8 decimals do not give back exactly as the single-precision
// value (1.45e-8, 0.0123456789), in the exponent form 1PE16.8 ("1.23456780E+07"), so that
// the file reads back as the matrix itself; false only for a value that is no finite number.
bool numberText(float value, std::string& out);

// The matrix and the names of its items, as every writer takes them.
struct Items {
  const eng::PackedDistances& d;
  std::span<const std::string> names;  // n names of 8 characters
  std::string_view label;              // the item label (8 characters)
};

// Number of pairs i < j among n items.
inline std::int64_t pairCount(std::int64_t n) { return n * (n - 1) / 2; }

// The comma-delimited file at `path`, created or replaced. Codes: 10 (cannot be
// opened), 50, -6 (a value too wide or a failed write).
eng::EngineError writeCommaDelimited(const std::filesystem::path& path, const Items& items,
                                     PairFormat format, bool headerRows,
                                     eng::ProgressSink& progress, int& lastPos);

// WK1LIST: the list form as a worksheet without header rows: row 0 holds the label
// twice and "VALUE", row k the k-th pair. Refused before the file is touched when
// the pairs would not fit the worksheet's 16-bit row numbers (-9, context 44).
// Codes: 10 (context 44), 50, -9, -7.
eng::EngineError writeWorksheetList(const std::filesystem::path& path, const Items& items,
                                    PairFormat format, eng::ProgressSink& progress, int& lastPos);

}  // namespace fw::summary::pairwise

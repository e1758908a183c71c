// Result-file sections of the distance matrix engine (see pairwise_report.h).
#include "pairwise_report.h"

#include <algorithm>

namespace fw::summary::pairwise {

namespace {

using eng::putA;
using eng::putG;
using eng::putI;
using eng::putX;

// Shared by the rules above and below the data-matrix block, so both have the same length.
const std::string kRule(59, '-');
constexpr int kNameWidth = 8;

void indented(eng::TextOut& out, std::string_view text) {
  std::string line(5, ' ');
  line += text;
  out.line(line);
}

}  // namespace

void writeDataBlock(eng::TextOut& out, int n, int p, std::string_view rowLabel,
                    std::string_view colLabel) {
  out.line();
  out.line();
  out.line("DATA MATRIX");
  out.line(kRule);
  indented(out, "Main matrix: ");
  std::string line;
  putX(line, 10);
  putI(line, n, 5);
  putX(line, 1);
  putA(line, rowLabel, kNameWidth);
  line += " (rows)";
  out.line(line);
  line.clear();
  putX(line, 10);
  putI(line, p, 5);
  putX(line, 1);
  putA(line, colLabel, kNameWidth);
  line += " (columns)";
  out.line(line);
  indented(out, "Distance matrix calculated from main matrix.");
  out.line(kRule);
}

// Echoes the settings in a fixed order. The two output choices are tested separately, so both
// lines can appear, while the form of the matrix is stated even when neither output is on.
void writeOptionsSummary(eng::TextOut& out, const Settings& s) {
  out.line();
  out.line("OPTIONS SELECTED:");
  if (s.resultOutput) indented(out, "Write matrix to result file.");
  if (s.sheetOutput) {
    indented(out, "Write matrix to spreadsheet.");
    // Header rows exist only in the full square form, so the list formats get no line about them.
    if (s.format == PairFormat::Full)
      indented(out, s.headerRows ? "Header rows for Fenwix matrix included."
                                 : "Header rows for Fenwix matrix not included.");
    indented(out, s.sheetTypeCode == static_cast<int>(SheetType::Worksheet)
                      ? "File type = *.wk1"
                      : "File type = *.csv (comma-separated values)");
  }
  switch (s.format) {
    case PairFormat::Full:
      indented(out, "Write full matrix (square, symmetrical)");
      break;
    case PairFormat::ListByNumbers:
      indented(out, "Write list-format matrix with numbers (row num, column num, value)");
      break;
    case PairFormat::ListByNames:
      indented(out, "Write list-format matrix with names (row name, column name, value)");
      break;
  }
  if (s.correlation) indented(out, "Matrix contains correlation coefficients");
}

void writeMeasureLine(eng::TextOut& out, std::string_view measureName) {
  out.line();
  std::string line(5, ' ');
  line += "Distance measure = ";
  putA(line, measureName, eng::kMeasureNameWidth);
  out.line(line);
}

// The correlation flag changes the heading only; the values print as stored. names is indexed
// without a check and needs at least d.items() entries.
void PRINTDIST(eng::TextOut& out, const eng::PackedDistances& d, std::span<const std::string> names,
               bool correlation) {
  const int n = d.items();
  out.line();
  out.line(std::string(23, ' ') + (correlation ? " C O R R E L A T I O N   M A T R I X"
                                               : " D I S T A N C E    M A T R I X"));
  // Below kOneLineItems a line holds every column; from it on, ten per line.
  const int perLine = n < kOneLineItems ? std::max(n, 1) : kValuesPerLine;
  std::string line;
  // All heading lines come first, broken at the same columns as the rows below. With 35 items
  // perLine is 10, giving four heading lines of 10, 10, 10 and 5 names, and then four lines for
  // each item.
  for (int j0 = 0; j0 < n; j0 += perLine) {
    // The 8 blanks stand over the row names. Each heading then takes 4 + 8 = 12 columns, matching
    // the 1 + 11 of a value, so a change to one width needs the same change in the other.
    line.assign(8, ' ');
    for (int j = j0; j < std::min(n, j0 + perLine); ++j) {
      putX(line, 4);
      putA(line, names[j], kNameWidth);
    }
    out.line(line);
  }
  for (int i = 0; i < n; ++i) {
    line.clear();
    putA(line, names[i], kNameWidth);
    for (int j0 = 0; j0 < n; j0 += perLine) {
      // Writes out the full line before starting the next block. The last block is left to the
      // call after the loop, and continuation lines carry blanks in place of the name.
      if (j0 > 0) {
        out.line(line);
        line.assign(8, ' ');
      }
      for (int j = j0; j < std::min(n, j0 + perLine); ++j) {
        putX(line, 1);
        putG(line, d(i, j), 11, 4);
      }
    }
    out.line(line);
  }
}

// Every format other than ListByNumbers prints names. With fewer than two items only the headings
// are written.
void writePairList(eng::TextOut& out, const eng::PackedDistances& d,
                   std::span<const std::string> names, std::string_view label, PairFormat format) {
  const int n = d.items();
  out.line();
  out.line("DISTANCE MATRIX IN LIST FORMAT");
  std::string line;
  putA(line, label, kNameWidth);
  putX(line, 1);
  putA(line, label, kNameWidth);
  line += " DISTANCE";
  out.line(line);
  for (int i = 0; i < n; ++i) {
    // Starting past i leaves out the diagonal and the mirrored half: 4 items give 3 + 2 + 1 = 6
    // lines.
    for (int j = i + 1; j < n; ++j) {
      line.clear();
      if (format == PairFormat::ListByNumbers) {
        // Numbers count from 1 and are as wide as a name, so the same column headings serve both
        // list forms.
        putI(line, i + 1, 8);
        putX(line, 1);
        putI(line, j + 1, 8);
      } else {
        putA(line, names[i], kNameWidth);
        putX(line, 1);
        putA(line, names[j], kNameWidth);
      }
      putX(line, 1);
      putG(line, d(i, j), 15, 6);
      out.line(line);
    }
  }
}

}  // namespace fw::summary::pairwise

// Reader and writer of the condensed format (see condensed.h).
#include "fenwix/datamod/condensed.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "fenwix/engine/chksize.h"
#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/gaugepos.h"
#include "fenwix/formats/fmtread.h"

namespace fw::datamod {

namespace {

using fw::eng::EngineError;
using fw::eng::Matrix;

constexpr int kErrCancelled = 50;
constexpr int kErrNonSequential = 75;
constexpr int kErrEmptyColumn = 76;
constexpr int kErrEmptyRow = 77;
constexpr int kErrTooManyItems = 111;
constexpr int kErrItemCount = 112;
constexpr int kErrRead = 113;
constexpr int kErrMemory = 9;

constexpr std::size_t kFormatColumns = 60;
constexpr std::size_t kCountColumn = 68;  // columns 69-70
constexpr std::size_t kNameLength = 8;
constexpr int kNamesPerLine = 10;
constexpr int kPairsPerLine = 4;
constexpr int kWrapLines = 10000;  // the first pass's gauge turns over every 10000 lines
constexpr int kNumberWidth = 5;

constexpr const char* kFixedFormat = "(I5,4(I5,F11.5))";
constexpr const char* kExponentFormat = "(I5,4(I5,E13.7))";
constexpr const char* kSecondStageMark = "TC    ** S";

int fail(EngineError& err, int code, int number = 0) {
  err.set(code, fw::eng::CTX_NONE, number);
  return code;
}

// A number read through a real field that must be a whole number from 0 to `limit`.
std::optional<int> wholeNumber(float v, int limit) {
  if (!std::isfinite(v) || v < 0.0f || v > static_cast<float>(limit) || v != std::floor(v))
    return std::nullopt;
  return static_cast<int>(v);
}

// The pairs of one data line: the sample number, then (species, value) up to the
// first species number 0.
struct DataLine {
  int sample = 0;
  std::vector<std::pair<int, float>> pairs;
};

// Species numbers above this cannot be a column of any matrix the size check lets through.
constexpr int kMaxNumber = 1 << 24;

// Reads one data line; false with `err` set on a failure.
bool readDataLine(const fw::eng::FormatReader& format, const fw::eng::FormatReader::NextLine& next,
                  int pairs, std::vector<float>& buf, DataLine& out, EngineError& err) {
  fw::eng::FormatReader::Items items;
  items.reals(std::span<float>(buf.data(), static_cast<std::size_t>(1 + 2 * pairs)));
  if (format.read(next, items) != fw::eng::ReadStatus::Ok) return fail(err, kErrRead), false;
  // The sample number may not be negative; 0 is the end line.
  const auto sample = wholeNumber(buf[0], kMaxNumber);
  if (!sample) return fail(err, kErrRead), false;
  out.sample = *sample;
  out.pairs.clear();
  for (int k = 0; k < pairs; ++k) {
    const auto species = wholeNumber(buf[static_cast<std::size_t>(1 + 2 * k)], kMaxNumber);
    if (!species) return fail(err, kErrRead), false;
    if (*species == 0) break;
    out.pairs.emplace_back(*species, buf[static_cast<std::size_t>(2 + 2 * k)]);
  }
  return true;
}

// `count` names, ten to a line in 8-column fields.
bool readNames(fw::eng::LineReader& in, std::vector<std::string>& names) {
  std::string line;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k % kNamesPerLine == 0 && !in.next(line)) return false;
    names[k].assign(fw::eng::fieldAt(line, (k % kNamesPerLine) * kNameLength, kNameLength));
    names[k].resize(kNameLength, ' ');
  }
  return true;
}

void writeNames(const std::vector<std::string>& names, fw::eng::TextOut& out) {
  std::string line;
  for (std::size_t k = 0; k < names.size(); ++k) {
    fw::eng::putA(line, names[k], static_cast<int>(kNameLength));
    if ((k + 1) % kNamesPerLine == 0 || k + 1 == names.size()) {
      out.line(line);
      line.clear();
    }
  }
}

}  // namespace

int readCondensed(fw::eng::LineReader& in, Matrix& m, fw::eng::ProgressSink& progress, int& lastPos,
                  EngineError& err, bool secondStage) {
  err.clear();
  if (progress.update("Importing from decorana/twinspan format..."))
    return fail(err, kErrCancelled);

  // The one-line head is read and not used; the three-line head gives the counts.
  std::string line;
  long long headRows = 0, headColumns = 0;
  if (secondStage) {
    if (!in.next(line) ||
        !fw::eng::parseIntField(fw::eng::fieldAt(line, 0, kNumberWidth), headRows))
      return fail(err, kErrRead);
    if (!in.next(line) ||
        !fw::eng::parseIntField(fw::eng::fieldAt(line, 0, kNumberWidth), headColumns))
      return fail(err, kErrRead);
    if (headRows < 1 || headColumns < 1) return fail(err, kErrRead);
  }
  if (!in.next(line) || !in.next(line)) return fail(err, kErrRead);
  std::optional<fw::eng::FormatReader> format;
  try {
    format.emplace(fw::eng::fieldAt(line, 0, kFormatColumns));
  } catch (const std::invalid_argument&) {
    return fail(err, kErrRead);
  }
  long long pairs = 0;
  if (!fw::eng::parseIntField(fw::eng::fieldAt(line, kCountColumn, 2), pairs))
    return fail(err, kErrRead);
  if (pairs < 1) {
    if (!in.next(line)) return fail(err, kErrRead);
    const auto items = fw::eng::listItems(line);
    if (items.empty() || !fw::eng::parseIntField(items.front(), pairs)) return fail(err, kErrRead);
  }
  if (pairs >= kCondensedMaxPairs + 1) return fail(err, kErrTooManyItems);
  if (pairs < 1)
    return fail(err, kErrItemCount, static_cast<int>(std::max<long long>(pairs, -999999)));

  // One pass reads every data line up to the end line into a list of cells; the
  // matrix is sized from the largest numbers seen and then filled in file order, so
  // a later pair for a cell overwrites an earlier one.
  const auto next = [&in](std::string& l) { return in.next(l); };
  std::vector<float> buf(static_cast<std::size_t>(1 + 2 * pairs));
  struct Cell {
    int sample, species;
    float value;
  };
  std::vector<Cell> cells;
  DataLine data;
  int current = 0, columns = 0;
  long lines = 0;
  for (;;) {
    if (!readDataLine(*format, next, static_cast<int>(pairs), buf, data, err)) return err.code;
    ++lines;
    if (fw::eng::GAUGEPOS(1, kWrapLines, lines % kWrapLines, lastPos, progress))
      return fail(err, kErrCancelled);
    if (data.sample == 0) break;  // the end line
    if (data.sample < current) return fail(err, kErrNonSequential);
    if (secondStage && data.sample > headRows) return fail(err, kErrRead);
    current = data.sample;
    for (const auto& [species, value] : data.pairs) {
      if (secondStage && species > headColumns) return fail(err, kErrRead);
      columns = std::max(columns, species);
      cells.push_back({current, species, value});
    }
  }

  // The names are read before the matrix is allocated, so that a file too short
  // for the counts it implies is refused before any memory is taken for them.
  if (current < 1 || columns < 1) return fail(err, fw::eng::ERR_TOO_SMALL);
  if (secondStage && !fw::eng::sizeFits(headRows, headColumns, fw::eng::SIZE_DATA))
    return fail(err, kErrMemory);
  const int rows = secondStage ? static_cast<int>(headRows) : current;
  if (secondStage) columns = static_cast<int>(headColumns);
  if (!fw::eng::sizeFits(rows, columns, fw::eng::SIZE_DATA)) return fail(err, kErrMemory);
  std::vector<std::string> colnames(static_cast<std::size_t>(columns)),
      rownames(static_cast<std::size_t>(rows));
  if (!readNames(in, colnames) || !readNames(in, rownames)) return fail(err, kErrRead);
  if (!m.allocate(rows, columns)) return fail(err, kErrMemory);
  m.colname = std::move(colnames);
  m.rowname = std::move(rownames);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (fw::eng::GAUGEPOS(1, static_cast<std::int64_t>(cells.size()),
                          static_cast<std::int64_t>(k) + 1, lastPos, progress))
      return fail(err, kErrCancelled);
    m.x(cells[k].sample - 1, cells[k].species - 1) = cells[k].value;
  }
  m.arows = "Samples ";
  m.acols = "Species ";
  m.vartype.assign(m.vartype.size(), 'Q');
  return 0;
}

int writeCondensed(const Matrix& m, const CondensedHead& head, fw::eng::TextOut& out,
                   fw::eng::ProgressSink& progress, int& lastPos, EngineError& err) {
  err.clear();
  if (progress.update("Writing file in decorana/twinspan format.")) return fail(err, kErrCancelled);

  // Empty columns and rows stop the export before anything is written.
  float smallest = 100000000.0f, largest = 0.0f;
  for (int j = 0; j < m.ncols; ++j) {
    float sum = 0.0f;
    for (int i = 0; i < m.nrows; ++i) {
      const float v = m.x(i, j);
      sum += v;
      // Negative values are sized like positive ones, so that no value of either
      // sign is lost to a field too narrow or too coarse for it.
      const float a = std::fabs(v);
      if (a > 0.0f) {
        smallest = std::min(smallest, a);
        largest = std::max(largest, a);
      }
    }
    if (sum == 0.0f) return fail(err, kErrEmptyColumn);
  }
  for (int i = 0; i < m.nrows; ++i) {
    float sum = 0.0f;
    for (int j = 0; j < m.ncols; ++j) sum += m.x(i, j);
    if (sum == 0.0f) return fail(err, kErrEmptyRow);
  }
  const bool exponent = smallest < 0.00001f || largest > 10000.0f;

  std::string line;
  if (head.secondStage) {
    fw::eng::putI(line, m.nrows, kNumberWidth);
    out.line(line);
    line.clear();
    fw::eng::putI(line, m.ncols, kNumberWidth);
    out.line(line);
    line.clear();
    fw::eng::putA(line, head.title, 80);
    out.line(line);
  } else {
    fw::eng::putI(line, m.ncols, kNumberWidth);
    fw::eng::putI(line, m.nrows, kNumberWidth);
    fw::eng::putA(line, head.title, 60);
    line += kSecondStageMark;
    out.line(line);
  }
  line.clear();
  fw::eng::putA(line, exponent ? kExponentFormat : kFixedFormat, 69);
  line += '4';
  out.line(line);

  for (int i = 0; i < m.nrows; ++i) {
    if (fw::eng::GAUGEPOS(1, m.nrows, i + 1, lastPos, progress)) return fail(err, kErrCancelled);
    int onLine = 0;
    line.clear();
    for (int j = 0; j < m.ncols; ++j) {
      const float v = m.x(i, j);
      if (v == 0.0f) continue;
      if (onLine == 0) fw::eng::putI(line, i + 1, kNumberWidth);
      fw::eng::putI(line, j + 1, kNumberWidth);
      if (exponent)
        fw::eng::putE(line, v, 13, 7);
      else
        fw::eng::putF(line, v, 11, 5);
      if (++onLine == kPairsPerLine) {
        out.line(line);
        line.clear();
        onLine = 0;
      }
    }
    if (onLine > 0) out.line(line);
  }
  out.line("00000");
  writeNames(m.colname, out);
  writeNames(m.rowname, out);
  return 0;
}

}  // namespace fw::datamod

// Reader and writer of the condensed format (see condensed.h).
#include "fenwix/datamod/condensed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "fenwix/engine/chksize.h"
#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/gaugepos.h"
#include "fenwix/engine/importable.h"
#include "fenwix/formats/editdesc.h"
#include "fenwix/formats/fixedheld.h"
#include "fenwix/formats/fmtread.h"
#include "fenwix/formats/single_edges.h"
#include "fenwix/formats/text.h"

namespace fw::datamod {

namespace {

using fw::eng::EngineError;
using fw::eng::Matrix;

constexpr std::size_t kFormatColumns = 60;
constexpr std::size_t kCountColumn = 68;  // columns 69-70
constexpr std::size_t kNameLength = 8;
constexpr int kNamesPerLine = 10;
constexpr int kPairsPerLine = 4;
constexpr int kWrapLines = 10000;  // the first pass's gauge turns over every 10000 lines
constexpr int kNumberWidth = 5;

// The value forms of the data format, each with its text in the format line. The fixed
// form and the exponent form of seven digits are the format's own; a value that neither
// gives back as the single it is (19999.996 is 0.2000000E+05 in seven digits, and a level
// of 20000 would then take it) takes nine digits, which give back every single.
struct ValueForm {
  const char* format;
  char kind;  // 'F' or 'E'
  int width, decimals;
};
constexpr ValueForm kFixedForm = {"(I5,4(I5,F11.5))", 'F', 11, 5};
constexpr ValueForm kExponentForm = {"(I5,4(I5,E13.7))", 'E', 13, 7};
constexpr ValueForm kFullForm = {"(I5,4(I5,E16.9))", 'E', 16, 9};
// Seventeen digits give back every double the worksheet holds (20240115.3, 0.1 + 0.2).
constexpr ValueForm kDoubleForm = {"(I5,4(I5,E25.17))", 'E', 25, 17};
constexpr const char* kSecondStageMark = "TC    ** S";

int fail(EngineError& err, int code, int number = 0) {
  err.set(code, fw::eng::CTX_NONE, number);
  return code;
}

// A matrix beyond the size an analysis takes, named with its counts and the limit.
int tooLarge(EngineError& err, std::int64_t rows, std::int64_t columns) {
  fail(err, kErrMemory);
  err.detail = fw::eng::sizeRefusal(rows, columns, fw::eng::SIZE_DATA);
  return kErrMemory;
}

// A failure at a row or column, which is named as well as numbered.
int failNamed(EngineError& err, int code, int number, const std::string& name) {
  fail(err, code, number);
  err.detail = "Name: " + name.substr(0, name.find_last_not_of(' ') + 1);
  return code;
}

// A number read through a real field that must be a whole number from 0 to `limit`.
std::optional<int> wholeNumber(double v, int limit) {
  if (!std::isfinite(v) || v < 0.0 || v > static_cast<double>(limit) || v != std::floor(v))
    return std::nullopt;
  return static_cast<int>(v);
}

// The pairs of one data line: the sample number, then (species, value) up to the
// first species number 0.
struct DataLine {
  int sample = 0;
  std::vector<std::pair<int, double>> pairs;  // values in double, as the file gives them
};

// Species numbers above this cannot be a column of any matrix the size check lets through.
constexpr int kMaxNumber = 1 << 24;

// Error 113 at the line last read, which the message names; `ended` when the file
// ended before what was to be read.
int failAt(EngineError& err, const fw::eng::LineReader& in, const std::string& what,
           bool ended = false) {
  fail(err, kErrCondensedRead);
  const std::string line = std::to_string(in.lineNumber());
  err.detail = in.failed() ? "The file cannot be read after line " + line + ", in " + what
               : ended     ? "The file ends after line " + line + ", in " + what
                           : "Line " + line + ": " + what;
  return kErrCondensedRead;
}

// Reads one data line; 0, or the code with `err` set.
int readDataLine(const fw::eng::FormatReader& format, fw::eng::LineReader& in, int pairs,
                 std::vector<double>& buf, DataLine& out, EngineError& err) {
  const auto next = [&in](std::string& l) { return in.next(l); };
  fw::eng::FormatReader::Items items;
  std::fill(buf.begin(), buf.end(), 0.0);
  items.reals(std::span<double>(buf.data(), static_cast<std::size_t>(1 + 2 * pairs)));
  const auto status = format.read(next, items);
  if (status == fw::eng::ReadStatus::EndOfFile && !in.failed())
    return failAt(err, in, "the data, before their end line (sample number 0).", true);
  if (status != fw::eng::ReadStatus::Ok)
    return failAt(err, in, "it does not read by the file's data format.");
  // The sample number may not be negative; 0 is the end line.
  const auto sample = wholeNumber(buf[0], kMaxNumber);
  if (!sample) return failAt(err, in, "the sample number is not a whole number from 0 up.");
  out.sample = *sample;
  out.pairs.clear();
  for (int k = 0; k < pairs; ++k) {
    const double number = buf[static_cast<std::size_t>(1 + 2 * k)];
    const auto species = wholeNumber(number, kMaxNumber);
    if (!species) return failAt(err, in, "a species number is not a whole number from 0 up.");
    if (*species != 0) {
      out.pairs.emplace_back(*species, buf[static_cast<std::size_t>(2 + 2 * k)]);
      continue;
    }
    // Species number 0 ends the pairs of the line: blank pairs read so. A value with
    // it, or a pair after it, would be dropped, so the line is refused.
    for (int rest = k; rest < pairs; ++rest)
      if (buf[static_cast<std::size_t>(1 + 2 * rest)] != 0.0 ||
          buf[static_cast<std::size_t>(2 + 2 * rest)] != 0.0)
        return failAt(err, in,
                      "species number 0 in pair " + std::to_string(k + 1) +
                          " ends the line's pairs, and a value follows it.");
    break;
  }
  return 0;
}

// The data fields of one pass through a format (groups expanded), up to `cap`.
long long dataFields(const std::vector<fw::eng::EditItem>& items, long long cap) {
  using Kind = fw::eng::EditItem::Kind;
  long long n = 0;
  for (const fw::eng::EditItem& item : items) {
    long long one = 0;
    if (item.kind == Kind::Group)
      one = dataFields(item.children, cap);
    else if (item.kind == Kind::I || item.kind == Kind::F || item.kind == Kind::E ||
             item.kind == Kind::D || item.kind == Kind::G || item.kind == Kind::A)
      one = 1;
    n += std::min(cap, one * std::max(item.repeat, 0));
    if (n >= cap) return cap;
  }
  return n;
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

void putValue(std::string& line, double v, const ValueForm& form) {
  if (form.kind == 'F')
    fw::eng::putF(line, v, form.width, form.decimals);
  else
    fw::eng::putE(line, fw::eng::normalInDigits(v, form.decimals), form.width, form.decimals);
}

// Whether the form's text of `v` gives it back (fw::eng::givesBack).
bool formGivesBack(double v, const ValueForm& form) {
  std::string field;
  putValue(field, v, form);
  return fw::eng::givesBack(field, v);
}

// formGivesBack of the fixed, the seven-digit and the nine-digit forms, each decided once per
// distinct value that is asked about: community data hold few distinct values (counts, cover
// classes), each in many cells, and writing and reading back a text costs far more than
// a look-up. The values share a small table by their bits; a value whose slot another
// holds is decided afresh, with the same answer.
class GivesBack {
 public:
  bool fixed(double v) { return ask(v, 0, kFixedForm); }
  bool seven(double v) { return ask(v, 1, kExponentForm); }
  bool nine(double v) { return ask(v, 2, kFullForm); }

 private:
  static constexpr int kSlotBits = 10;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  struct Slot {
    std::uint64_t bits = 0;
    bool used = false;
    std::int8_t known[3] = {-1, -1, -1};  // per form: -1 not asked, else 0 or 1
  };
  bool ask(double v, int form, const ValueForm& f) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Fibonacci hashing: the product's top bits depend on every bit of the value, where
    // whole numbers and halves differ only in the top bits of their mantissa (folding the
    // bits by shifts put 41 such values into 6 slots, each decided afresh at every cell).
    Slot& s = slots_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
    if (!s.used || s.bits != bits) s = Slot{bits, true, {-1, -1, -1}};
    if (s.known[form] < 0) s.known[form] = formGivesBack(v, f) ? 1 : 0;
    return s.known[form] == 1;
  }
  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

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
      return failAt(err, in, "no row count in columns 1-5.");
    if (!in.next(line) ||
        !fw::eng::parseIntField(fw::eng::fieldAt(line, 0, kNumberWidth), headColumns))
      return failAt(err, in, "no column count in columns 1-5.");
    if (headRows < 1 || headColumns < 1) return failAt(err, in, "a count below 1.");
  }
  if (!in.next(line) || !in.next(line)) return failAt(err, in, "its head.", true);
  const std::string formatLine = line;
  const long formatLineNumber = in.lineNumber();
  std::optional<fw::eng::FormatReader> format;
  try {
    format.emplace(fw::eng::fieldAt(line, 0, kFormatColumns));
  } catch (const std::invalid_argument&) {
    return failAt(err, in, "its data format cannot be read.");
  }
  long long pairs = 0;
  if (!fw::eng::parseIntField(fw::eng::fieldAt(line, kCountColumn, 2), pairs))
    return failAt(err, in, "columns 69-70 hold no count of pairs.");
  if (pairs < 1) {
    if (!in.next(line)) return failAt(err, in, "the count of pairs after the format.", true);
    const auto items = fw::eng::listItems(line);
    if (items.empty() || !fw::eng::parseIntField(items.front(), pairs))
      return failAt(err, in, "no count of pairs.");
  }
  if (pairs >= kCondensedMaxPairs + 1) {
    fail(err, kErrTooManyItems);
    err.detail = "Line " + std::to_string(in.lineNumber()) + ": " + std::to_string(pairs) +
                 " pairs a line; at most " + std::to_string(kCondensedMaxPairs) + " are read.";
    return kErrTooManyItems;
  }
  if (pairs < 1)
    return fail(err, kErrItemCount, static_cast<int>(std::max<long long>(pairs, -999999)));
  // A data line is one record of the format: a format that runs out of fields before
  // the stated pairs would start over on the next line and read its sample number as
  // a species number.
  const long long held =
      (dataFields(fw::eng::parseEditFormat(fw::eng::fieldAt(formatLine, 0, kFormatColumns)).items,
                  1 + 2 * pairs) -
       1) /
      2;
  if (held < pairs) {
    fail(err, kErrCondensedRead);
    err.detail = "Line " + std::to_string(formatLineNumber) + ": the data format holds " +
                 std::to_string(std::max(held, 0LL)) + " pairs a line, not the " +
                 std::to_string(pairs) + " the file states.";
    return kErrCondensedRead;
  }

  // One pass reads every data line up to the end line into a list of cells; the
  // matrix is sized from the largest numbers seen and then filled in file order, so
  // a later pair for a cell overwrites an earlier one.
  std::vector<double> buf(static_cast<std::size_t>(1 + 2 * pairs));
  struct Cell {
    int sample, species;
    double value;  // as the file gives it, put into the matrix by fw::eng::putImported
  };
  std::vector<Cell> cells;
  // The first value that single precision cannot hold refuses the file once the names
  // that place it are read.
  struct {
    fw::eng::SingleHold hold = fw::eng::SingleHold::Whole;
    double value = 0;
    long line = 0;
    int sample = 0, species = 0;
  } unheld;
  DataLine data;
  int current = 0, columns = 0;
  long lines = 0;
  for (;;) {
    if (readDataLine(*format, in, static_cast<int>(pairs), buf, data, err) != 0) return err.code;
    ++lines;
    if (fw::eng::GAUGEPOS(1, kWrapLines, lines % kWrapLines, lastPos, progress))
      return fail(err, kErrCancelled);
    if (data.sample == 0) break;  // the end line
    if (data.sample < current) {
      fail(err, kErrNonSequential);
      err.detail = "Line " + std::to_string(in.lineNumber()) + ": sample " +
                   std::to_string(data.sample) + " after sample " + std::to_string(current) + ".";
      return kErrNonSequential;
    }
    if (secondStage && data.sample > headRows)
      return failAt(err, in, "a sample number beyond the head's row count.");
    current = data.sample;
    for (const auto& [species, value] : data.pairs) {
      if (secondStage && species > headColumns)
        return failAt(err, in, "a species number beyond the head's column count.");
      columns = std::max(columns, species);
      if (const auto hold = fw::eng::singleHold(value);
          hold != fw::eng::SingleHold::Whole && unheld.hold == fw::eng::SingleHold::Whole)
        unheld = {hold, value, in.lineNumber(), current, species};
      cells.push_back({current, species, value});
    }
  }

  // The names are read before the matrix is allocated, so that a file too short
  // for the counts it implies is refused before any memory is taken for them.
  if (current < 1 || columns < 1) return fail(err, fw::eng::kErrTooSmall);
  if (secondStage && !fw::eng::sizeFits(headRows, headColumns, fw::eng::SIZE_DATA))
    return tooLarge(err, headRows, headColumns);
  const int rows = secondStage ? static_cast<int>(headRows) : current;
  if (secondStage) columns = static_cast<int>(headColumns);
  if (!fw::eng::sizeFits(rows, columns, fw::eng::SIZE_DATA)) return tooLarge(err, rows, columns);
  std::vector<std::string> colnames(static_cast<std::size_t>(columns)),
      rownames(static_cast<std::size_t>(rows));
  if (!readNames(in, colnames) || !readNames(in, rownames))
    return failAt(err, in, "the species and sample names.", true);
  if (unheld.hold != fw::eng::SingleHold::Whole) {
    const auto trimmed = [](const std::string& s) { return std::string(fw::text::trimRight(s)); };
    err = fw::eng::unheldValue(
        unheld.hold, unheld.value, {},
        "Line " + std::to_string(unheld.line) + ", row " + std::to_string(unheld.sample) + " (" +
            trimmed(rownames[static_cast<std::size_t>(unheld.sample - 1)]) + ")",
        unheld.species, colnames[static_cast<std::size_t>(unheld.species - 1)]);
    return err.code;
  }
  if (!m.allocate(rows, columns)) return fail(err, kErrMemory);
  m.colname = std::move(colnames);
  m.rowname = std::move(rownames);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (fw::eng::GAUGEPOS(1, static_cast<std::int64_t>(cells.size()),
                          static_cast<std::int64_t>(k) + 1, lastPos, progress))
      return fail(err, kErrCancelled);
    fw::eng::putImported(m, cells[k].sample - 1, cells[k].species - 1, cells[k].value);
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
  bool fixedHoldsAll = true;
  GivesBack givesBack;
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
        // The second stages decide on the value they read (a pseudospecies level, a
        // weight), and an export leaves each value as the worksheet holds it: a form that
        // gives back another value gives them other data.
        const double held = m.held(i, j);
        if (fixedHoldsAll && !givesBack.fixed(held)) fixedHoldsAll = false;
      }
    }
    if (sum == 0.0f) return failNamed(err, kErrEmptyColumn, j + 1, m.colname[j]);
  }
  for (int i = 0; i < m.nrows; ++i) {
    float sum = 0.0f;
    for (int j = 0; j < m.ncols; ++j) sum += m.x(i, j);
    if (sum == 0.0f) return failNamed(err, kErrEmptyRow, i + 1, m.rowname[i]);
  }
  const bool fixed = smallest >= 0.00001f && largest <= 10000.0f && fixedHoldsAll;
  // The exponent forms are asked about only where the fixed one will not do, the wider
  // only where the narrower will not, each over every value other than 0.
  const auto all = [&m](auto&& holds) {
    for (std::size_t k = 0; k < m.xmat.size(); ++k)
      if (m.xmat[k] != 0.0f && !holds(m.held(k))) return false;
    return true;
  };
  const bool sevenHoldAll = !fixed && all([&](double v) { return givesBack.seven(v); });
  const bool nineHoldAll =
      !fixed && !sevenHoldAll && all([&](double v) { return givesBack.nine(v); });
  const ValueForm& form = fixed          ? kFixedForm
                          : sevenHoldAll ? kExponentForm
                          : nineHoldAll  ? kFullForm
                                         : kDoubleForm;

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
  fw::eng::putA(line, form.format, 69);
  line += '4';
  out.line(line);

  for (int i = 0; i < m.nrows; ++i) {
    if (fw::eng::GAUGEPOS(1, m.nrows, i + 1, lastPos, progress)) return fail(err, kErrCancelled);
    int onLine = 0;
    line.clear();
    for (int j = 0; j < m.ncols; ++j) {
      if (m.x(i, j) == 0.0f) continue;
      if (onLine == 0) fw::eng::putI(line, i + 1, kNumberWidth);
      fw::eng::putI(line, j + 1, kNumberWidth);
      putValue(line, m.held(i, j), form);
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

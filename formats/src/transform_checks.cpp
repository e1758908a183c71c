// The values the monotonic transformations refuse (see transform_checks.h).
#include "fenwix/formats/transform_checks.h"

#include <cctype>
#include <charconv>

#include "fenwix/formats/format.h"

namespace fw::fmt {

namespace {

// The error codes, by the names the engines raise them with.
enum : int {
// Each FW_ERROR entry of errors.def becomes one kErr constant holding its number. Entries under
// FW_ERROR_OLDER expand to nothing, so no constant exists for them.
#define FW_ERROR(number, name, lacking, message) kErr##name = (number),
#define FW_ERROR_OLDER(number, tables, message)
#include "fenwix/formats/errors.def"
#undef FW_ERROR
#undef FW_ERROR_OLDER
};

// The null test comes first because a std::string must not be built from a null pointer; a null
// message becomes an empty text.
std::string TextOf(const char* message) { return message ? std::string(message) : std::string(); }

std::string_view trimmedRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// Returns the first value the transformation cannot take, or nullopt when it can go ahead. The
// power looks at the whole matrix row by row and ignores target; the logarithm and the arcsines go
// column by column through the targeted columns only. With several bad values, this order decides
// which one is reported.
std::optional<RefusedValue> TransformRefusal(int op, float p, int rows, int cols,
                                             const std::function<float(int, int)>& value,
                                             const std::vector<char>& target) {
  const auto refused = [&](int code, int i, int j, std::string_view takes) {
    return RefusedValue{code, i, j, value(i, j), takes};
  };
  // A column beyond the end of target counts as not targeted, so a short or empty vector is never
  // read past its end.
  const auto targeted = [&](int j) {
    return static_cast<std::size_t>(j) < target.size() && target[static_cast<std::size_t>(j)];
  };
  if (op == kTransformPower) {
    // A negative power is refused before the cells are looked at. Row and column -1 say that no
    // cell is to blame, the value carries the power itself, and RefusedValueDetail answers such a
    // refusal with an empty text.
    if (p < 0.0f) return RefusedValue{kErrNegativeParameter, -1, -1, p, {}};
    // The cells matter only for powers from 0 up to but not including 1: with 0.5 a cell of -4 is
    // refused, with 1 or 2 it passes.
    if (p < 1.0f)
      for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
          if (value(i, j) < 0.0f)
            return refused(kErrNegativeRoot, i, j,
                           "a power below 1 is a root, which takes no negative value.");
    return std::nullopt;
  }
  for (int j = 0; j < cols; ++j) {
    if (!targeted(j)) continue;
    for (int i = 0; i < rows; ++i) {
      const float v = value(i, j);
      if (op == kTransformLog && v <= 0.0f)
        return refused(kErrLogNonPositive, i, j, "the logarithm takes values above 0 only.");
      // The ends 0 and 1 are both accepted. The code depends on the side that is missed: 1.2 gives
      // kErrArcsineRange, -0.1 gives kErrNegativeRoot.
      if ((op == kTransformArcsine || op == kTransformArcsineSqrt) && (v > 1.0f || v < 0.0f))
        return refused(v > 1.0f ? kErrArcsineRange : kErrNegativeRoot, i, j,
                       "the arcsine transformations take values from 0 to 1 (proportions) only.");
    }
  }
  return std::nullopt;
}

std::string RefusedValueDetail(const RefusedValue& r, std::string_view rowWord,
                               std::string_view rowName, std::string_view colWord,
                               std::string_view colName, std::string_view matrixWord) {
  // A negative row marks a refused parameter, which has no cell to describe.
  if (r.row < 0) return {};
  std::string row(rowWord);
  // The cast to unsigned char is needed because std::toupper is undefined for negative char
  // values, which letters beyond ASCII can have.
  if (!row.empty()) row[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(row[0])));
  char digits[32];
  // Without a precision, to_chars writes the shortest digits that read back as the same value. It
  // adds no closing zero, so the text is built from the end pointer.
  const auto end = std::to_chars(digits, digits + sizeof digits, r.value).ptr;
  return row + " " + std::to_string(r.row + 1) + " (" + std::string(trimmedRight(rowName)) + "), " +
         std::string(colWord) + " " + std::to_string(r.col + 1) + " (" +
         std::string(trimmedRight(colName)) + ") of the " + std::string(matrixWord) +
         " matrix holds " + std::string(digits, end) + ": " + std::string(r.takes);
}

namespace {

// Whether the line of `code` that shows the number is written for `number`.
bool numberLineWritten(int code, int number) {
  // Code 112 shows its number whatever it is, and code 15 drops the line only for 0. A number of
  // -3 is therefore shown under 15 but dropped under 26.
  if (code == 112) return true;
  if (code == 15) return number != 0;
  return number > 0;  // 26, 27, 63 ("1 or more"), 76, 77, 240, 253 ("above 0")
}

constexpr int kNameWidth = 8;

}  // namespace

// Splits the message at its newlines and appends each line closed by CR LF, the last one too.
// Bytes 1 to 3 stand for the number and byte 4 for the name. A line with a number mark is left out
// whole when numberLineWritten says no, so no half sentence remains.
void AppendErrorLines(std::string& out, int code, std::string_view message, int number,
                      std::string_view name) {
  std::string_view rest = message;
  while (true) {
    const std::size_t nl = rest.find('\n');
    const std::string_view line = rest.substr(0, nl);
    const bool hasNumber = line.find_first_of("\x01\x02\x03") != std::string_view::npos;
    if (!hasNumber || numberLineWritten(code, number)) {
      for (char ch : line) {
        switch (ch) {
          case '\x01':
            fw::eng::putI(out, number, 6);
            break;
          case '\x02':
            fw::eng::putI(out, number, 10);
            break;
          case '\x03':
            fw::eng::putI(out, number, 12);
            break;
          case '\x04':
            fw::eng::putA(out, name, kNameWidth);
            break;
          default:
            out += ch;
        }
      }
      out += "\r\n";
    }
    // The test follows the output so that the piece after the last newline is written as well; an
    // empty message gives one empty line.
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
}

// The cases are generated from errors.def, so two FW_ERROR entries with one number would not
// compile. The text comes back as listed, with its marks unfilled. An unknown code, and one listed
// only under FW_ERROR_OLDER, gives an empty text.
std::string EngineErrorMessage(int code) {
  switch (code) {
#define FW_ERROR(number, name, lacking, message) \
  case number:                                   \
    return TextOf(message);
#define FW_ERROR_OLDER(number, tables, message)
#include "fenwix/formats/errors.def"
#undef FW_ERROR
#undef FW_ERROR_OLDER
    default:
      return {};
  }
}

}  // namespace fw::fmt

// The values the monotonic transformations refuse (power, logarithm, arcsine, arcsine square
// root): one check that MODIFY makes on the matrix it reads and the program makes on the
// matrix a command is about to send it, so that a run that would be refused is refused before
// the questions that discard work for it, in the engine's own words.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::fmt {

// The transformations by their option code ("TransOption").
inline constexpr int kTransformPower = 1;
inline constexpr int kTransformLog = 2;
inline constexpr int kTransformArcsine = 3;
inline constexpr int kTransformArcsineSqrt = 4;

// A value the transformation refuses: the error code, the cell (row and column from 0; -1
// for a refusal of the power itself) and its value, and what the transformation takes.
struct RefusedValue {
  int code = 0;
  int row = -1;
  int col = -1;
  float value = 0;
  std::string_view takes;
};

// The first value of a `rows` x `cols` matrix (value(i, j)) that transformation `op` with
// the power `p` refuses, in the order MODIFY checks them: a negative power; with a power
// below 1 a negative value anywhere, row by row; else a value the transformation does not
// take in a `target` column, column by column (MODIFY checks the arcsines' after the names
// of its selection, the others before). None when the matrix is taken.
std::optional<RefusedValue> TransformRefusal(int op, float p, int rows, int cols,
                                             const std::function<float(int, int)>& value,
                                             const std::vector<char>& target);
// Where a refused value stands: "Row 3 (Plot3), column 1 (Sp1) of the main matrix holds 0:
// the logarithm takes values above 0 only." (names without their trailing blanks).
std::string RefusedValueDetail(const RefusedValue& r, std::string_view rowWord,
                               std::string_view rowName, std::string_view colWord,
                               std::string_view colName, std::string_view matrixWord);

// The message of an engine error code in its current wording (fenwix/formats/errors.def):
// "" for none.
std::string EngineErrorMessage(int code);

// The message lines of error `code` from its wording `message` (errors.def's placeholders
// filled in with `number` and `name`; the line with the number only where the error file
// writes it), appended to `out`, each ended by CR LF.
void AppendErrorLines(std::string& out, int code, std::string_view message, int number,
                      std::string_view name);

}  // namespace fw::fmt

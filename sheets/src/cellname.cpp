// Cell names and number texts shared by the readers and the writer.
#include <charconv>
#include <string_view>

#include "fenwix/sheets/workbook.h"

namespace fw::sheets {

// Converts zero-based cell positions to spreadsheet references and back, and doubles to text.
std::string CellName(int row, int col) {
  std::string letters;
  // Letters have no zero digit, hence c - 1 at each step: col 26 starts at c = 27, gives 'A', then
  // c = 1 gives 'A', so "AA".
  for (int c = col + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

bool ParseCellName(std::string_view ref, int& row, int& col) {
  std::size_t i = 0;
  if (i < ref.size() && ref[i] == '$') ++i;
  long long c = 0;
  const std::size_t lettersStart = i;
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) {
    c = c * 26 + (ref[i] - 'A' + 1);
    // Tested after each letter, so a long run cannot overflow c.
    if (c > (1 << 24)) return false;
  }
  if (i == lettersStart) return false;
  if (i < ref.size() && ref[i] == '$') ++i;
  long long r = 0;
  const std::size_t digitsStart = i;
  for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9'; ++i) {
    r = r * 10 + (ref[i] - '0');
    if (r > (1 << 24)) return false;
  }
  // "A0" is refused because its row would be -1; row and col stay unwritten on failure.
  if (i == digitsStart || i != ref.size() || r < 1) return false;
  row = static_cast<int>(r - 1);
  col = static_cast<int>(c - 1);
  return true;
}

std::string NumberText(double value) {
  char buf[64];
  // to_chars writes no NUL, so res.ptr marks the end.
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

}  // namespace fw::sheets

// The worksheet (.wk1/.wks) record codec shared by the engines and the program:
// record layouts, little-endian encoders that append whole records to a byte
// buffer, cell decoders that check a record's length before touching its body,
// and a buffered record stream that hands out whole records of any length in
// one forward pass. Which lengths a side accepts is the side's own decision.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fw::wk1 {

enum class Opcode : std::uint16_t {
  Bof = 0,
  Eof = 1,
  Range = 6,
  Integer = 13,
  Number = 14,
  Label = 15,
  Formula = 16,
};

inline constexpr std::uint16_t kVersionWks = 0x0404;  // written by the program for a new matrix
inline constexpr std::uint16_t kVersionWk1 = 0x0406;  // written by the engines
inline constexpr std::uint8_t kFormatByte = 0x71;     // the cell format every writer uses
inline constexpr char kLabelPrefix = '\'';
inline constexpr std::size_t kHeaderSize = 4;  // opcode + body length
// Fixed body bytes before the value / text: format byte, column, row.
inline constexpr std::size_t kCellFixed = 5;
inline constexpr std::uint16_t kIntegerBody = 7;
inline constexpr std::uint16_t kNumberBody = 13;
inline constexpr std::uint16_t kLabelFixedBody = 7;  // format, column, row, prefix, NUL
inline constexpr int kMaxCoordinate = 32767;         // cells lie in 0..32767 both ways

// ---- encoding: each appends one whole record to `out` ----
void appendBof(std::string& out, std::uint16_t version);
void appendEof(std::string& out);
void appendRange(std::string& out, int firstCol, int firstRow, int lastCol, int lastRow);
void appendInteger(std::string& out, int col, int row, std::int16_t value);
void appendNumber(std::string& out, int col, int row, double value);
// Prefix "'", the text bytes, a NUL; the body is text.size() + 7 bytes.
void appendLabel(std::string& out, int col, int row, std::string_view text);

// ---- decoding ----
inline std::uint16_t getU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
double getDouble(const std::uint8_t* p);

// One record as it lies in the file; `bytes` covers header and body.
struct Record {
  std::uint16_t opcode = 0;
  std::uint16_t length = 0;  // body length as stored (a 16-bit field)
  std::uint64_t offset = 0;  // file offset of the record's first byte
  const std::uint8_t* bytes = nullptr;
  const std::uint8_t* body() const { return bytes + kHeaderSize; }
  std::size_t size() const { return kHeaderSize + length; }
  bool isCell() const { return opcode >= 13 && opcode <= 15; }
};

enum class CellKind { Integer, Number, Label };

// A decoded INTEGER, NUMBER or LABEL cell. For a label, `text` is every body byte
// after the prefix (the text and its NUL, and whatever else a foreign program put
// there); the readers cut it as their rules say.
struct Cell {
  CellKind kind = CellKind::Integer;
  std::uint16_t col = 0;
  std::uint16_t row = 0;
  double value = 0.0;  // INTEGER and NUMBER
  std::string_view text;
};

// Decodes a cell record. False when the opcode is no cell or the body is shorter
// than the cell's fixed part (a LABEL needs at least the prefix: 6 bytes).
bool decodeCell(const Record& rec, Cell& cell);

// Reads records one after another from an open file through a buffer. A record is
// always delivered whole, however long and wherever it lies in the file.
class RecordStream {
 public:
  enum class Status {
    Ok,         // `rec` holds a record, valid until the next call
    End,        // the file ended exactly at a record boundary
    Truncated,  // the file ended inside a record
    IoError,
  };

  // `file` stays owned by the caller; reading starts at its current position,
  // which the caller names in `offset` so that records know where they lie.
  RecordStream(std::FILE* file, std::uint64_t offset, std::size_t blockSize = 1u << 16);
  Status next(Record& rec);
  // Repositions the file and drops what was buffered.
  bool seek(std::uint64_t offset);
  std::uint64_t position() const { return base_ + pos_; }  // offset of the next record

 private:
  bool fill(std::size_t need);  // makes at least `need` bytes available from pos_

  std::FILE* file_;
  std::vector<std::uint8_t> buf_;
  std::size_t block_;
  std::size_t pos_ = 0, end_ = 0;
  std::uint64_t base_ = 0;  // file offset of buf_[0]
  bool eof_ = false, error_ = false;
};

// 8-character names: the first 8 characters, leading blanks removed, padded with
// blanks (the engines' rule for names and entity labels).
std::string engineName(std::string_view text);
// Leading blanks removed, cut or padded to exactly 8 characters (the writer's rule).
std::string padName(std::string_view name);

// A cell's place as the sheet shows it: column letters and row number ("B6" for
// column 1, row 5; "AA1" after "Z1").
std::string cellName(int col, int row);
// Every reader refuses a sheet holding two cell records at one place in the same words:
// "Cell B6 is given twice."
std::string givenTwiceText(int col, int row);

}  // namespace fw::wk1

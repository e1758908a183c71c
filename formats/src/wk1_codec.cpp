// Worksheet record codec: byte layouts of the records, written and read
// little-endian whatever the host, and the buffered forward record stream.
#include <algorithm>
#include <bit>
#include <cstring>

#include "fenwix/formats/text.h"
#include "fenwix/wk1/codec.h"

namespace fw::wk1 {
namespace {

// Records are built in place: one resize per record, then the bytes stored.
std::uint8_t* grow(std::string& out, std::size_t n) {
  // The old size is kept as an offset and the pointer taken after the resize, which may move the
  // buffer. The pointer holds only until out grows again.
  const std::size_t at = out.size();
  out.resize(at + n);
  return reinterpret_cast<std::uint8_t*>(out.data()) + at;
}

// Returns the place after the two bytes so that calls can be chained. Only the low 16 bits are
// stored: 65536 would be written as 0.
std::uint8_t* putU16(std::uint8_t* p, unsigned v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  return p + 2;
}

// Header and, for a cell, the format byte, column and row; returns the value's place.
std::uint8_t* startRecord(std::string& out, Opcode op, std::size_t body) {
  // The body length leaves out the header, which is added here for the space but not in the length
  // field.
  std::uint8_t* p = grow(out, kHeaderSize + body);
  p = putU16(p, static_cast<unsigned>(op));
  return putU16(p, static_cast<unsigned>(body));
}

std::uint8_t* startCell(std::string& out, Opcode op, std::size_t body, int col, int row) {
  // The body length passed in must count the format byte, column and row as well as the value,
  // since all of them are written inside the body.
  std::uint8_t* p = startRecord(out, op, body);
  *p++ = kFormatByte;
  p = putU16(p, static_cast<unsigned>(col));
  return putU16(p, static_cast<unsigned>(row));
}

}  // namespace

void appendBof(std::string& out, std::uint16_t version) {
  putU16(startRecord(out, Opcode::Bof, 2), version);
}

void appendEof(std::string& out) { startRecord(out, Opcode::Eof, 0); }

void appendRange(std::string& out, int firstCol, int firstRow, int lastCol, int lastRow) {
  std::uint8_t* p = startRecord(out, Opcode::Range, 8);
  p = putU16(p, static_cast<unsigned>(firstCol));
  p = putU16(p, static_cast<unsigned>(firstRow));
  p = putU16(p, static_cast<unsigned>(lastCol));
  putU16(p, static_cast<unsigned>(lastRow));
}

// The cast to unsigned keeps the two's complement bits, so -2 is stored as FE FF and decodeCell
// turns it back into -2.
void appendInteger(std::string& out, int col, int row, std::int16_t value) {
  putU16(startCell(out, Opcode::Integer, kIntegerBody, col, row),
         static_cast<std::uint16_t>(value));
}

void appendNumber(std::string& out, int col, int row, double value) {
  std::uint8_t* p = startCell(out, Opcode::Number, kNumberBody, col, row);
  // Shifting the bit pattern, rather than copying memory, puts the lowest byte first on any host.
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFF);
}

void appendLabel(std::string& out, int col, int row, std::string_view text) {
  text = text.substr(0, 0xFFFF - kLabelFixedBody);  // the body length is a 16-bit field
  std::uint8_t* p = startCell(out, Opcode::Label, text.size() + kLabelFixedBody, col, row);
  *p++ = static_cast<std::uint8_t>(kLabelPrefix);
  std::memcpy(p, text.data(), text.size());
  // The closing zero belongs to the body, so kLabelFixedBody has to cover it together with the
  // cell's fixed part and the prefix.
  p[text.size()] = 0;
}

double getDouble(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  // Runs from the last byte down, so that p[0] ends up in the lowest bits, the reverse of
  // appendNumber.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  return std::bit_cast<double>(bits);
}

// Returns false for a record that is no cell or is too short for its kind, and then leaves cell
// untouched, as each length test precedes the first store. A longer body is accepted.
bool decodeCell(const Record& rec, Cell& cell) {
  const std::uint8_t* b = rec.body();
  switch (static_cast<Opcode>(rec.opcode)) {
    case Opcode::Integer:
      if (rec.length < kIntegerBody) return false;
      cell.kind = CellKind::Integer;
      cell.value = static_cast<std::int16_t>(getU16(b + kCellFixed));
      break;
    case Opcode::Number:
      if (rec.length < kNumberBody) return false;
      cell.kind = CellKind::Number;
      cell.value = getDouble(b + kCellFixed);
      break;
    case Opcode::Label:
      if (rec.length < kCellFixed + 1) return false;
      cell.kind = CellKind::Label;
      cell.value = 0.0;
      // The view skips the prefix and runs to the end of the body, including the closing zero that
      // appendLabel writes. It points into the record's bytes and lives no longer than they do.
      cell.text = std::string_view(reinterpret_cast<const char*>(b + kCellFixed + 1),
                                   rec.length - kCellFixed - 1);
      break;
    default:
      return false;
  }
  // Read after the switch because its length tests guarantee that these bytes exist.
  cell.col = getU16(b + 1);
  cell.row = getU16(b + 3);
  return true;
}

// The unread bytes lie from pos_ to end_ in buf_, and base_ is the file offset of the buffer's
// first byte. Nothing is sought here, so the file must already stand at offset for the reported
// record offsets to be right.
RecordStream::RecordStream(std::FILE* file, std::uint64_t offset, std::size_t blockSize)
    : file_(file), block_(std::max<std::size_t>(blockSize, 64)), base_(offset) {
  buf_.resize(block_);
}

bool RecordStream::seek(std::uint64_t offset) {
  pos_ = end_ = 0;
  base_ = offset;
  eof_ = error_ = false;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
    error_ = true;
    return false;
  }
  return true;
}

// Makes at least need unread bytes available in one piece from pos_. It may move or reallocate the
// buffer, so pointers into it must be taken afterwards. On false, whatever was left unread stays
// in place.
bool RecordStream::fill(std::size_t need) {
  while (end_ - pos_ < need) {
    if (eof_ || error_) return false;
    if (pos_ > 0) {  // move the unread tail to the front
      std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      // Moves on by as much as pos_ falls back, so base_ + pos_ remains the file offset of the
      // next record.
      base_ += pos_;
      pos_ = 0;
    }
    if (buf_.size() < need) buf_.resize(std::max(need, buf_.size() * 2));
    // Here pos_ is 0 and end_ is below need, so the subtraction cannot wrap and at least one byte
    // is asked for.
    const std::size_t want = std::min(buf_.size() - end_, std::max(block_, need - end_));
    const std::size_t got = std::fread(buf_.data() + end_, 1, want, file_);
    end_ += got;
    // A short read only sets a flag; the loop condition is tested first, so the bytes that did
    // arrive can still satisfy the request.
    if (got < want) {
      if (std::ferror(file_))
        error_ = true;
      else
        eof_ = true;
    }
  }
  return true;
}

RecordStream::Status RecordStream::next(Record& rec) {
  if (!fill(kHeaderSize)) {
    if (error_) return Status::IoError;
    // Nothing left at a record boundary is the normal end; a few bytes, too few for a header, mean
    // a cut file.
    return end_ == pos_ ? Status::End : Status::Truncated;
  }
  const std::uint16_t length = getU16(buf_.data() + pos_ + 2);
  if (!fill(kHeaderSize + length)) return error_ ? Status::IoError : Status::Truncated;
  // Taken only after the second fill, which may have moved the header. The record points into the
  // buffer, so it must be used or copied before next is called again.
  rec.bytes = buf_.data() + pos_;
  rec.opcode = getU16(rec.bytes);
  rec.length = length;
  rec.offset = base_ + pos_;
  pos_ += kHeaderSize + length;
  return Status::Ok;
}

// Cuts to 8 characters first and trims afterwards, so leading blanks use up width: "  Acer rubrum"
// gives "Acer r" and two blanks, where padName, trimming first, gives "Acer rub".
std::string engineName(std::string_view text) {
  std::string out(fw::text::trimLeft(text.substr(0, 8)));
  out.resize(8, ' ');
  return out;
}

std::string padName(std::string_view name) {
  const auto first = name.find_first_not_of(' ');
  name = first == std::string_view::npos ? std::string_view{} : name.substr(first);
  std::string out(name.substr(0, 8));
  out.resize(8, ' ');
  return out;
}

std::string cellName(int col, int row) {
  std::string s;
  // Letters count from 1 with no zero digit, hence the c - 1: column 0 is A, 25 is Z, and 26 gives
  // c = 27, then 1, which spells AA. A negative column is taken as 0.
  for (int c = std::max(col, 0) + 1; c > 0; c = (c - 1) / 26)
    s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
  return s + std::to_string(row + 1);
}

std::string givenTwiceText(int col, int row) {
  return "Cell " + cellName(col, row) + " is given twice.";
}

}  // namespace fw::wk1

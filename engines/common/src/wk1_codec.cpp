// Worksheet record codec: byte layouts of the records, written and read
// little-endian whatever the host, and the buffered forward record stream.
#include "fenwix/wk1/codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace fw::wk1 {
namespace {

// Builds worksheet records by appending bytes to a string, and reads them back from a file. Each
// record is an opcode and a body length, two bytes apiece, then the body; the header's length must
// match the bytes appended after it. On reading, the stream buffers whole records and hands out
// pointers into its buffer, and decodeCell turns one record into a cell. A record or label text
// must therefore be used or copied before the stream moves on.
void putU16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void putHeader(std::string& out, Opcode op, unsigned length) {
  putU16(out, static_cast<unsigned>(op));
  putU16(out, length);
}

void putCellFixed(std::string& out, int col, int row) {
  out.push_back(static_cast<char>(kFormatByte));
  putU16(out, static_cast<unsigned>(col));
  putU16(out, static_cast<unsigned>(row));
}

}  // namespace

void appendBof(std::string& out, std::uint16_t version) {
  putHeader(out, Opcode::Bof, 2);
  putU16(out, version);
}

void appendEof(std::string& out) { putHeader(out, Opcode::Eof, 0); }

void appendRange(std::string& out, int firstCol, int firstRow, int lastCol, int lastRow) {
  putHeader(out, Opcode::Range, 8);
  putU16(out, static_cast<unsigned>(firstCol));
  putU16(out, static_cast<unsigned>(firstRow));
  putU16(out, static_cast<unsigned>(lastCol));
  putU16(out, static_cast<unsigned>(lastRow));
}

// A negative value goes out in two's complement: -2 becomes the bytes FE FF, and decodeCell's cast
// to int16_t restores the sign.
void appendInteger(std::string& out, int col, int row, std::int16_t value) {
  putHeader(out, Opcode::Integer, kIntegerBody);
  putCellFixed(out, col, row);
  putU16(out, static_cast<std::uint16_t>(value));
}

void appendNumber(std::string& out, int col, int row, double value) {
  putHeader(out, Opcode::Number, kNumberBody);
  putCellFixed(out, col, row);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void appendLabel(std::string& out, int col, int row, std::string_view text) {
  // The length has to count the prefix and the closing NUL as well as the text, or a reader would
  // look for the next header in the wrong place.
  putHeader(out, Opcode::Label, static_cast<unsigned>(text.size() + kLabelFixedBody));
  putCellFixed(out, col, row);
  out.push_back(kLabelPrefix);
  out.append(text);
  out.push_back('\0');
}

double getDouble(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  // Starts from the last byte because each shift pushes earlier bytes upward, leaving p[0] lowest.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  return std::bit_cast<double>(bits);
}

// Returns false for a body too short for its kind or for an opcode that is not a cell. Longer
// bodies are accepted and their extra bytes ignored, except in a label, where they belong to the
// text.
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
      // The view skips the prefix but keeps the NUL that ends the body, so callers must drop it
      // themselves.
      cell.text = std::string_view(reinterpret_cast<const char*>(b + kCellFixed + 1),
                                   rec.length - kCellFixed - 1);
      break;
    default:
      return false;
  }
  cell.col = getU16(b + 1);
  cell.row = getU16(b + 3);
  return true;
}

// Does not position the file: offset must be where the file already stands, since record offsets
// are counted from it.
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

// Makes at least need unread bytes available from pos_ on, or returns false at end of file or on
// an error. base_ is the file offset of buf_[0], so it advances by whatever is dropped from the
// front.
bool RecordStream::fill(std::size_t need) {
  while (end_ - pos_ < need) {
    if (eof_ || error_) return false;
    if (pos_ > 0) {  // move the unread tail to the front
      std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      base_ += pos_;
      pos_ = 0;
    }
    if (buf_.size() < need) buf_.resize(std::max(need, buf_.size() * 2));
    // Reads a block where there is room, for fewer calls. At this point pos_ is 0 and end_ is
    // below need, so need - end_ cannot wrap.
    const std::size_t want = std::min(buf_.size() - end_, std::max(block_, need - end_));
    const std::size_t got = std::fread(buf_.data() + end_, 1, want, file_);
    end_ += got;
    // A short read can still satisfy need; the flag then stops the next call that wants more.
    if (got < want) {
      if (std::ferror(file_)) error_ = true;
      else eof_ = true;
    }
  }
  return true;
}

RecordStream::Status RecordStream::next(Record& rec) {
  if (!fill(kHeaderSize)) {
    if (error_) return Status::IoError;
    // No bytes left means the file ended between records; one to three left over are a cut header.
    return end_ == pos_ ? Status::End : Status::Truncated;
  }
  const std::uint16_t length = getU16(buf_.data() + pos_ + 2);
  if (!fill(kHeaderSize + length)) return error_ ? Status::IoError : Status::Truncated;
  // Pointers are taken only after the second fill, which may move or reallocate the buffer.
  rec.bytes = buf_.data() + pos_;
  rec.opcode = getU16(rec.bytes);
  rec.length = length;
  rec.offset = base_ + pos_;
  pos_ += kHeaderSize + length;
  return Status::Ok;
}

// Cuts to 8 bytes before dropping leading blanks, the reverse of padName. Two blanks followed by
// ABCDEFGHIJ give ABCDEF and two blanks here, but ABCDEFGH there.
std::string engineName(std::string_view text) {
  text = text.substr(0, 8);
  const auto first = text.find_first_not_of(' ');
  text = first == std::string_view::npos ? std::string_view{} : text.substr(first);
  std::string out(text);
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

}  // namespace fw::wk1

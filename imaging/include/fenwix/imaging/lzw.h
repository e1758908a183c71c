// The variable-length-code LZW of GIF image data: codes of 3 to 12 bits packed least
// significant bit first, a clear code 2^min and an end code 2^min + 1, cut into data
// sub-blocks of at most 255 bytes after a count byte and ended by a zero-length block.
// One coder serves one image, row after row in the order the caller walks them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fenwix/imaging/bytes.h"
#include "fenwix/imaging/dib.h"

namespace fw::img {

class DibReader;
class DibWriter;

class LzwEncoder {
 public:
  // Writes the minimum code size byte (2, 4 or 8 for 1-, 4- and 8-bit rows); ELZWError
  // for the formats without a palette.
  LzwEncoder(ByteSink& out, PixelFormat format);
  // Encodes the indices of the reader's current row; the caller advances the reader.
  bool compressRow(DibReader& reader);
  // Ends the image data: the last string, the end code, the pending bytes and the block
  // terminator. Does nothing when no row was encoded.
  void finish();
  int minimumCodeSize() const { return minimum_; }

 private:
  static constexpr int kSlots = 5021;  // a prime above 4096
  struct Slot {
    std::int16_t code = -1;
    std::uint16_t prefix = 0;
    std::uint8_t suffix = 0;
  };
  void resetTable();
  void emit(unsigned code);
  void flushBlock(std::size_t bytes);

  ByteSink& out_;
  int minimum_, width_ = 0;
  unsigned clear_, end_, capacity_ = 0, next_ = 0, prefix_ = 0;
  bool started_ = false, finished_ = false;
  std::array<Slot, kSlots> table_;
  std::uint32_t bits_ = 0;  // pending bits, least significant first
  int bitCount_ = 0;
  std::vector<std::uint8_t> block_;
};

class LzwDecoder {
 public:
  // Reads the minimum code size byte; ELZWError "Unexpected end of input stream" without
  // one, "Unsupported Minimum Code Size - %d" outside 1..12 (1 is taken as 2).
  explicit LzwDecoder(ByteSource& in);
  // Fills the writer's current row with indices; false when the end code came first (or
  // had come before). EGIFError "Undefined symbol in LZW stream" for a code not in the
  // table, a string that does not start with a root, or an index the writer's pixel
  // format cannot hold.
  bool decompressRow(DibWriter& writer);
  // Skips the rest of the image data up to and including the block terminator.
  void skipRest();
  bool endSeen() const { return endSeen_; }

 private:
  static constexpr unsigned kMaxCodes = 4096;
  void resetTable();
  unsigned readCode();
  bool nextByte(std::uint8_t& byte);
  void put(DibWriter& writer, unsigned value, unsigned limit);

  ByteSource& in_;
  int minimum_, width_ = 0;
  unsigned clear_, end_, capacity_ = 0, next_ = 0, previous_ = 0, first_ = 0;
  bool started_ = false, endSeen_ = false, exhausted_ = false;
  std::array<std::uint16_t, kMaxCodes> prefix_{};
  std::array<std::uint8_t, kMaxCodes> suffix_{};
  std::vector<std::uint8_t> stack_;  // the rest of a string, last value on top
  std::uint32_t bits_ = 0;
  int bitCount_ = 0;
  int blockLeft_ = 0;
};

}  // namespace fw::img

// LZW coder of GIF image data. The encoder keeps its strings in an open-addressed hash
// over 5021 slots; the decoder keeps its table by code and stops adding entries once it
// holds 4096 codes (an encoder may defer its clear code), as GIF allows.
#include "fenwix/imaging/lzw.h"

#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/iterator.h"
#include "gif_parts.h"

namespace fw::img {

namespace {

const char* const kUndefined = "Undefined symbol in LZW stream";
constexpr int kMaxWidth = 12;

int checkedMinimum(int size) {
  // One-bit images still use a minimum of 2 in GIF, so a stated size of 1 is read as 2.
  if (size == 1) size = 2;
  if (size < 2 || size > kMaxWidth)
    throw ELZWError("Unsupported Minimum Code Size - " + std::to_string(size));
  return size;
}

}  // namespace

LzwEncoder::LzwEncoder(ByteSink& out, PixelFormat format) : out_(out) {
  switch (format) {
    case PixelFormat::Bit1:
      minimum_ = 2;
      break;
    case PixelFormat::Bit4:
      minimum_ = 4;
      break;
    case PixelFormat::Bit8:
      minimum_ = 8;
      break;
    default:
      throw ELZWError("Cannot write an image with more than 256 colours as a GIF");
  }
  // Codes below clear_ stand for single pixels. With 8 bits, clear is 256, end is 257 and the
  // first string gets 258; a 1-bit image uses a minimum of 2, giving 4, 5 and 6.
  clear_ = 1u << minimum_;
  end_ = clear_ + 1;
  putByte(out_, static_cast<unsigned>(minimum_));
}

void LzwEncoder::resetTable() {
  width_ = minimum_ + 1;
  capacity_ = 1u << width_;
  next_ = clear_ + 2;
  for (Slot& s : table_) s.code = -1;
}

// Codes are packed from the lowest bit up. At most 7 bits wait from the call before, so with a
// 12-bit code the buffer needs 19. A 9-bit code 256 sent first yields the byte 0 and leaves one
// set bit waiting.
void LzwEncoder::emit(unsigned code) {
  bits_ |= code << bitCount_;
  bitCount_ += width_;
  while (bitCount_ >= 8) {
    block_.push_back(static_cast<std::uint8_t>(bits_));
    bits_ >>= 8;
    bitCount_ -= 8;
    if (block_.size() == 255) flushBlock(255);
  }
}

void LzwEncoder::flushBlock(std::size_t bytes) {
  putByte(out_, static_cast<unsigned>(bytes));
  out_.insert(out_.end(), block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(bytes));
  block_.erase(block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(bytes));
}

// The string in prefix_ is kept between calls, so matches run across row ends and finish() must
// send the last one.
bool LzwEncoder::compressRow(DibReader& reader) {
  int k;
  if (!started_) {
    if (!reader.readIndex(k)) return true;
    // The first clear code needs a width, so the table is set up before it is sent.
    resetTable();
    emit(clear_);
    prefix_ = static_cast<unsigned>(k);
    started_ = true;
  }
  while (reader.readIndex(k)) {
    const unsigned pixel = static_cast<unsigned>(k) & 0xFF;
    int h = static_cast<int>(((pixel << 4) ^ prefix_) & 0xFFFF) % kSlots;
    // The step depends on the start slot, which spreads colliding entries. From slot 1000 it is
    // 4021, so the next slots are 1000 - 4021 + 5021 = 2000, then 3000. As 5021 is prime, the
    // probe would pass through every slot before returning to its start.
    const int step = h == 0 ? 1 : kSlots - h;
    const int start = h;
    bool full = false;
    while (table_[static_cast<std::size_t>(h)].code != -1 &&
           !(table_[static_cast<std::size_t>(h)].prefix == prefix_ &&
             table_[static_cast<std::size_t>(h)].suffix == pixel)) {
      h -= step;
      if (h < 0) h += kSlots;
      if (h == start) {
        full = true;
        break;
      }
    }
    Slot& slot = table_[static_cast<std::size_t>(h)];
    if (!full && slot.code != -1) {
      // The string is known, so it grows by this pixel and nothing is sent yet.
      prefix_ = static_cast<unsigned>(slot.code);
      continue;
    }
    if (!full) {
      slot.code = static_cast<std::int16_t>(next_);
      slot.prefix = static_cast<std::uint16_t>(prefix_);
      slot.suffix = static_cast<std::uint8_t>(pixel);
      ++next_;
    }
    emit(prefix_);
    prefix_ = pixel;
    if (full || next_ > 4095) {
      // The clear code goes out at the old width, because the decoder narrows its codes after
      // reading it. The reverse order would put the two out of step.
      emit(clear_);
      resetTable();
    } else if (next_ > capacity_) {
      ++width_;
      capacity_ <<= 1;
    }
  }
  return true;
}

void LzwEncoder::finish() {
  if (!started_ || finished_) return;
  finished_ = true;
  emit(prefix_);
  // The decoder adds an entry for that code and widens when it reaches the capacity.
  if (next_ >= capacity_ && width_ < kMaxWidth) {
    // With next_ and capacity_ both at 512, the end code is sent in 10 bits.
    ++width_;
    capacity_ <<= 1;
  }
  emit(end_);
  if (bitCount_ > 0) {
    // The last bits are padded with zeros. At most 254 bytes are waiting at this point, so the
    // block still fits its length byte.
    block_.push_back(static_cast<std::uint8_t>(bits_));
    bits_ = 0;
    bitCount_ = 0;
  }
  if (!block_.empty()) flushBlock(block_.size());
  putByte(out_, 0);
}

LzwDecoder::LzwDecoder(ByteSource& in) : in_(in) {
  const int size = in_.get();
  if (size < 0) throw ELZWError(kEndOfInput);
  minimum_ = checkedMinimum(size);
  clear_ = 1u << minimum_;
  end_ = clear_ + 1;
  stack_.reserve(kMaxCodes);
  resetTable();
}

void LzwDecoder::resetTable() {
  width_ = minimum_ + 1;
  capacity_ = 1u << width_;
  next_ = clear_ + 2;
}

// Joins the sub-blocks into one run of bytes. A zero length or the end of input sets exhausted_
// for good, so later calls do not read into whatever follows the image.
bool LzwDecoder::nextByte(std::uint8_t& byte) {
  while (blockLeft_ == 0) {
    if (exhausted_) return false;
    const int count = in_.get();
    if (count <= 0) {
      exhausted_ = true;
      return false;
    }
    blockLeft_ = count;
  }
  const int b = in_.get();
  if (b < 0) {
    exhausted_ = true;
    blockLeft_ = 0;
    return false;
  }
  --blockLeft_;
  byte = static_cast<std::uint8_t>(b);
  return true;
}

unsigned LzwDecoder::readCode() {
  while (bitCount_ < width_) {
    std::uint8_t b;
    if (!nextByte(b)) throw ELZWError(kEndOfInput);
    bits_ |= static_cast<std::uint32_t>(b) << bitCount_;
    bitCount_ += 8;
  }
  const unsigned code = bits_ & ((1u << width_) - 1);
  bits_ >>= width_;
  bitCount_ -= width_;
  return code;
}

void LzwDecoder::put(DibWriter& writer, unsigned value, unsigned limit) {
  // The limit comes from the bitmap, not the stream: with a minimum of 2, pixel value 3 is a valid
  // code but does not fit a 1-bit bitmap.
  if (value >= limit) throw EGIFError(kUndefined);
  writer.writeIndex(static_cast<int>(value));
}

bool LzwDecoder::decompressRow(DibWriter& writer) {
  const unsigned limit = 1u << bitsPerPixel(writer.format());
  int left = writer.clipWidth();
  auto rowFull = [&] { return left == 0; };
  while (!rowFull() && !endSeen_) {
    if (!started_) {
      // A clear code merely drops started_; the width is put back here, before the next code is
      // read. That code must be a single pixel, as there is no earlier string to extend.
      resetTable();
      const unsigned code = readCode();
      if (code == end_) {
        endSeen_ = true;
        break;
      }
      if (code == clear_) continue;
      if (code > clear_) throw EGIFError(kUndefined);
      previous_ = first_ = code;
      put(writer, code, limit);
      --left;
      started_ = true;
      continue;
    }
    // A string may be longer than the rest of the row. Its remaining pixels stay on the stack and
    // open the next row before another code is read.
    while (!stack_.empty() && !rowFull()) {
      put(writer, stack_.back(), limit);
      stack_.pop_back();
      --left;
    }
    if (rowFull()) break;
    const unsigned code = readCode();
    if (code == end_) {
      endSeen_ = true;
      started_ = false;
      break;
    }
    if (code == clear_) {
      started_ = false;
      continue;
    }
    if (code > next_ || (code == next_ && next_ >= kMaxCodes)) throw EGIFError(kUndefined);
    unsigned c = code;
    // The code may be the very entry about to be added: it is the previous string plus its own
    // first pixel. For pixels 7 7 7 sent as 7, 258, code 258 arrives while next_ is 258 and
    // unfolds to 7 7.
    if (code == next_) {
      stack_.push_back(static_cast<std::uint8_t>(first_));
      c = previous_;
    }
    // Walks from the last pixel back to the first, so popping the stack gives picture order. Each
    // prefix is lower than its own code, so the walk ends.
    while (c > clear_) {
      stack_.push_back(suffix_[c]);
      c = prefix_[c];
    }
    stack_.push_back(static_cast<std::uint8_t>(c));
    first_ = c;
    if (next_ < kMaxCodes) {
      prefix_[next_] = static_cast<std::uint16_t>(previous_);
      suffix_[next_] = static_cast<std::uint8_t>(first_);
      ++next_;
      if (next_ >= capacity_ && width_ < kMaxWidth) {
        ++width_;
        capacity_ <<= 1;
      }
    }
    previous_ = code;
  }
  return rowFull();
}

// Reads past the rest of the current block and all that follow, up to the terminator, leaving the
// source just behind the image data.
void LzwDecoder::skipRest() {
  if (exhausted_) return;
  while (blockLeft_ > 0) {
    if (in_.get() < 0) {
      exhausted_ = true;
      return;
    }
    --blockLeft_;
  }
  for (;;) {
    const int count = in_.get();
    if (count <= 0) break;
    if (in_.skip(static_cast<std::size_t>(count)) < static_cast<std::size_t>(count)) break;
  }
  exhausted_ = true;
}

}  // namespace fw::img

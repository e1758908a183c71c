// Row iterators over a packed bitmap. Pixels are addressed by column, so a reverse walk
// and a clipped walk touch exactly the bits of the pixels they visit.
#include "fenwix/imaging/iterator.h"

#include <algorithm>
#include <bit>

#include "fenwix/imaging/dither.h"
#include "fenwix/imaging/errors.h"

namespace fw::img {

namespace {

// Gives the right shift that brings a channel's top bit to bit 7; a negative result means a left
// shift. Mask 0xF800 gives 11 + 5 - 8 = 8, and 0x001F gives 0 + 5 - 8 = -3. The mask's bits must
// be adjacent. An absent channel gets 0, since the formula would yield 24.
int channelShift(std::uint32_t mask) {
  if (mask == 0) return 0;
  return std::countr_zero(mask) + std::popcount(mask) - 8;
}

// Narrow channels are not stretched to the full range: a 5-bit 31 is shifted left by 3 and reads
// as 248, not 255.
int readChannel(std::uint32_t pixel, std::uint32_t mask, int shift) {
  const std::uint32_t v = pixel & mask;
  return static_cast<int>((shift >= 0 ? v >> shift : v << -shift) & 0xFF);
}

// The reverse of readChannel() with the same shift. Low bits that do not fit are cut off without
// rounding, so 255 in a 5-bit channel is stored as 31.
std::uint32_t writeChannel(int value, std::uint32_t mask, int shift) {
  const std::uint32_t v = static_cast<std::uint32_t>(value) & 0xFF;
  return (shift >= 0 ? v << shift : v >> -shift) & mask;
}

}  // namespace

DibIterator::DibIterator(const Dib& dib)
    : dib_(&dib), format_(dib.format()), width_(dib.width()), height_(dib.height()) {
  if (format_ == PixelFormat::Bit16 || format_ == PixelFormat::Bit32) {
    masks_ = dib.channelMasks();
    for (int k = 0; k < 3; ++k) shifts_[k] = channelShift(masks_[k]);
  }
  // The bounds must be in place before reset(), which counts the rows from them.
  right_ = width_ - 1;
  bottom_ = height_ - 1;
  reset(0, 1);
}

// The edges are inclusive and are cut back to the bitmap, so a right edge of 200 on a width of 100
// becomes 99. An empty result throws before any member changes; otherwise the walk restarts at the
// first clipped row.
void DibIterator::setClipRect(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_ - 1);
  bottom = std::min(bottom, height_ - 1);
  if (right < left || bottom < top) throw EScanError("Invalid Clipping rectangle");
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  reset(0, 1);
}

void DibIterator::locateRow() { rowStart_ = const_cast<Dib*>(dib_)->imageRow(row_); }

// The first row counts from the top of the clip, and a step below 1 is taken as 1. The walking
// direction is kept.
void DibIterator::reset(int firstRow, int rowStep) {
  if (rowStep < 1) rowStep = 1;
  endOfImage_ = false;
  row_ = top_ + firstRow;
  rowStep_ = rowStep;
  // Rounds up, so a last partial step still counts. With 10 rows, start 2 and step 4 give (8 + 3)
  // / 4 = 2 rows, namely 2 and 6. A start past the bottom gives zero or less, which ends the walk
  // before a row is located.
  rowsLeft_ = (bottom_ + 1 - (firstRow + top_) + rowStep - 1) / rowStep;
  if (rowsLeft_ <= 0) {
    rowsLeft_ = 0;
    endOfImage_ = true;
    left_in_row_ = 0;
    return;
  }
  locateRow();
  startRow(reverse_);
}

void DibIterator::nextRow() {
  if (endOfImage_) return;
  // The count is tested before the row moves, so no row below the clip is ever located.
  if (--rowsLeft_ <= 0) {
    endOfImage_ = true;
    left_in_row_ = 0;
    return;
  }
  row_ += rowStep_;
  locateRow();
  startRow(reverse_);
}

// Returns to one end of the current row. The direction is remembered, and nextRow() and reset()
// start later rows the same way.
void DibIterator::startRow(bool reverse) {
  reverse_ = reverse;
  if (endOfImage_) return;
  x_ = reverse ? right_ : left_;
  left_in_row_ = clipWidth();
}

void DibIterator::skip(int count) {
  if (count <= 0) return;
  // Holding the count to the pixels left keeps the column from running beyond the end of the row.
  count = std::min(count, left_in_row_);
  left_in_row_ -= count;
  x_ += reverse_ ? -count : count;
}

DibReader::DibReader(const Dib& dib) : DibIterator(dib) {
  if (mapped()) palette_ = LogicalPalette::fromDib(dib);
}

int DibReader::indexAt() const {
  const std::uint8_t* row = rowBase();
  switch (format_) {
    case PixelFormat::Bit1:
      // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted down by 7 - 2 = 5.
      return (row[x_ >> 3] >> (7 - (x_ & 7))) & 1;
    case PixelFormat::Bit4:
      // Even columns use the high half of the byte, odd ones the low half.
      return (x_ & 1) ? row[x_ >> 1] & 0x0F : row[x_ >> 1] >> 4;
    default:
      return row[x_];
  }
}

// False means the row is used up; index is then left as it was, and the caller has to move on with
// nextRow().
bool DibReader::readIndex(int& index) {
  if (!atPixel()) return false;
  index = indexAt();
  advance();
  return true;
}

bool DibReader::readPixel(int& r, int& g, int& b) {
  if (!atPixel()) return false;
  const std::uint8_t* row = rowBase();
  switch (format_) {
    case PixelFormat::Bit1:
    case PixelFormat::Bit4:
    case PixelFormat::Bit8: {
      const Rgb c = palette_.rgb(indexAt());
      r = c.r;
      g = c.g;
      b = c.b;
      break;
    }
    case PixelFormat::Bit24: {
      // Bytes are stored blue first, then green, then red.
      const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x_);
      b = p[0];
      g = p[1];
      r = p[2];
      break;
    }
    case PixelFormat::Bit16:
    case PixelFormat::Bit32: {
      std::uint32_t v;
      if (format_ == PixelFormat::Bit16) {
        const std::uint8_t* p = row + 2 * static_cast<std::size_t>(x_);
        // The value is put together byte by byte, lowest first, so the result does not depend on
        // the byte order of the machine.
        v = p[0] | static_cast<std::uint32_t>(p[1]) << 8;
      } else {
        const std::uint8_t* p = row + 4 * static_cast<std::size_t>(x_);
        v = p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
            static_cast<std::uint32_t>(p[3]) << 24;
      }
      r = readChannel(v, masks_[0], shifts_[0]);
      g = readChannel(v, masks_[1], shifts_[1]);
      b = readChannel(v, masks_[2], shifts_[2]);
      break;
    }
  }
  advance();
  return true;
}

DibWriter::DibWriter(Dib& dib) : DibIterator(dib) {
  if (mapped()) palette_ = LogicalPalette::fromDib(dib);
  setDitherer(DitherKind::None);
}

DibWriter::~DibWriter() = default;

bool DibWriter::writeIndex(int index) {
  if (!atPixel()) return false;
  std::uint8_t* row = rowBase();
  switch (format_) {
    case PixelFormat::Bit1: {
      const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x_ & 7));
      std::uint8_t& byte = row[x_ >> 3];
      // Just the one bit is changed, since the same byte holds up to seven neighbouring pixels.
      // Any index other than 0 sets it.
      byte = index ? (byte | bit) : (byte & ~bit);
      break;
    }
    case PixelFormat::Bit4: {
      std::uint8_t& byte = row[x_ >> 1];
      const std::uint8_t v = static_cast<std::uint8_t>(index & 0x0F);
      byte = (x_ & 1) ? ((byte & 0xF0) | v) : ((byte & 0x0F) | v << 4);
      break;
    }
    case PixelFormat::Bit8:
      row[x_] = static_cast<std::uint8_t>(index);
      break;
    default:
      return false;
  }
  advance();
  return true;
}

bool DibWriter::writePixel(int r, int g, int b) {
  if (!atPixel()) return false;
  // writeIndex() already advances, so this returns at once; falling through would move the column
  // twice.
  if (mapped()) return writeIndex(palette_.mapColour(r, g, b));
  std::uint8_t* row = rowBase();
  if (format_ == PixelFormat::Bit24) {
    std::uint8_t* p = row + 3 * static_cast<std::size_t>(x_);
    p[0] = static_cast<std::uint8_t>(b);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(r);
  } else {
    // Bits outside the three masks come out as zero, and the pixel's old bytes are overwritten
    // completely.
    const std::uint32_t v = writeChannel(r, masks_[0], shifts_[0]) |
                            writeChannel(g, masks_[1], shifts_[1]) |
                            writeChannel(b, masks_[2], shifts_[2]);
    const int bytes = format_ == PixelFormat::Bit16 ? 2 : 4;
    std::uint8_t* p = row + static_cast<std::size_t>(bytes) * static_cast<std::size_t>(x_);
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  advance();
  return true;
}

void DibWriter::fill(int r, int g, int b) {
  reset(0, 1);
  // The colour is mapped once for the whole clip instead of at every pixel. Afterwards the writer
  // stands at the end of the image and needs a reset() before further use.
  const int index = mapped() ? palette_.mapColour(r, g, b) : 0;
  while (!endOfImage()) {
    if (mapped())
      while (writeIndex(index)) {
      }
    else
      while (writePixel(r, g, b)) {
      }
    nextRow();
  }
}

// Fills the current row and stays on it; the caller moves both iterators. The widths compared are
// those of the clips, so part of a wider bitmap can be copied.
void DibWriter::setRow(DibReader& reader) {
  if (reader.clipWidth() != clipWidth())
    throw EScanError("Cannot Set a Row from a DIB with a different number of coloums");
  if (mapped()) {
    palette_.allocateCache();
    ditherer_->dither(reader);
    return;
  }
  int r, g, b;
  while (reader.readPixel(r, g, b)) writePixel(r, g, b);
}

void DibWriter::copyRows(const Dib& source, const RowProgress& progress) {
  reset(0, 1);
  // Heights are compared here, widths in setRow() with the first row.
  if (source.height() != clipRows())
    throw EScanError("Cannot copy DIBs with different numbers of rows");
  DibReader reader(source);
  for (int y = 0; y < source.height(); ++y) {
    setRow(reader);
    if (progress) progress();
    nextRow();
    reader.nextRow();
  }
}

void DibWriter::setPalette(const LogicalPalette& palette) {
  palette_ = palette;
  // The ditherer was built on the former palette, so one of the same kind is made anew.
  setDitherer(ditherKind_);
}

// Replaces the ditherer together with whatever it carried over from earlier rows, so it is best
// chosen before the first row.
void DibWriter::setDitherer(DitherKind kind) {
  ditherKind_ = kind;
  switch (kind) {
    case DitherKind::None:
      ditherer_ = std::make_unique<NoDither>(*this, palette_);
      break;
    case DitherKind::FloydSteinberg:
      ditherer_ = std::make_unique<FSDitherer>(*this, palette_);
      break;
    case DitherKind::Mask:
      ditherer_ = std::make_unique<MaskDitherer>(*this, palette_);
      break;
  }
}

}  // namespace fw::img

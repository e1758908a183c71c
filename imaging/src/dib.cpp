// The packed device-independent bitmap: header arithmetic, colour table, BMP form and
// the conversions that map one bitmap into a palette bitmap.
#include "fenwix/imaging/dib.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "fenwix/imaging/dither.h"
#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/iterator.h"
#include "fenwix/imaging/palette.h"

namespace fw::img {

namespace {

// Offsets of the information header's fields.
enum : int {
  // Keeps a bitmap in one byte block: a 40-byte information header, then channel masks or a colour
  // table, then the pixel rows. Size, depth and resolution are read from the header bytes at each
  // call, while headerSize_ remembers where the pixels begin and must change together with the
  // block. A new bitmap starts zeroed and a foreign block is checked before use. The conversions
  // create a target bitmap, let a DibWriter with a ditherer fill its rows from the source, and
  // give it the palette as its colour table.
  kSize = 0,
  kWidth = 4,
  kHeight = 8,
  kPlanes = 12,
  kBitCount = 14,
  kCompression = 16,
  kSizeImage = 20,
  kXPels = 24,
  kYPels = 28,
  kClrUsed = 32,
  kClrImportant = 36,
};
constexpr std::size_t kInfoHeader = 40;
constexpr std::uint32_t kBitFields = 3;

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters. The
// casts come before the shifts because a top byte of 0x80 or more shifted by 24 would not fit an
// int.
std::uint32_t get32(const std::uint8_t* p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

const char* const kNoDib = "Cannot obtain a Device Independent Bitmap";

}  // namespace

std::string invalidPaletteIndex(int index) {
  return "Invalid palette index (" + std::to_string(index) + ")";
}

int bitsPerPixel(PixelFormat format) {
  // Indexed by the enumerator's value, so this table and PixelFormat must keep the same order.
  static constexpr int kBits[] = {1, 4, 8, 16, 24, 32};
  return kBits[static_cast<int>(format)];
}

// Rounds up to whole bytes: 10 pixels of 1 bit take 17 / 8 = 2 bytes, 5 pixels of 4 bits take 3.
std::size_t unpaddedRowBytes(PixelFormat format, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  switch (format) {
    case PixelFormat::Bit1:
      return (w + 7) / 8;
    case PixelFormat::Bit4:
      return (w + 1) / 2;
    default:
      return w * static_cast<std::size_t>(bitsPerPixel(format) / 8);
  }
}

std::size_t paddedRowBytes(PixelFormat format, int width) {
  // Rows end on a multiple of four bytes: 10 pixels of 24 bits need 30 bytes and take 32.
  return (unpaddedRowBytes(format, width) + 3) / 4 * 4;
}

// Any other count becomes Bit32; fromPacked() refuses unknown counts before it relies on this.
PixelFormat formatOfBitCount(int bitCount) {
  switch (bitCount) {
    case 1:
      return PixelFormat::Bit1;
    case 4:
      return PixelFormat::Bit4;
    case 8:
      return PixelFormat::Bit8;
    case 16:
      return PixelFormat::Bit16;
    case 24:
      return PixelFormat::Bit24;
    default:
      return PixelFormat::Bit32;
  }
}

Dib::Dib(PixelFormat format, int width, int height) {
  if (width < 1 || height < 1) throw EDIBError(kNoDib);
  const int bits = bitsPerPixel(format);
  // Room for all 2^bits entries of 4 bytes, so a 4-bit bitmap gets 64 bytes. The used-colours
  // field stays 0, which stands for this full table.
  const std::size_t table = bits <= 8 ? (std::size_t{4} << bits) : 0;
  const std::size_t image = paddedRowBytes(format, width) * static_cast<std::size_t>(height);
  // The image size has to fit the 32-bit header field it is stored in.
  if (image > std::numeric_limits<std::uint32_t>::max()) throw EDIBError(kNoDib);
  block_.assign(kInfoHeader + table + image, 0);
  std::uint8_t* h = block_.data();
  put32(h + kSize, kInfoHeader);
  put32(h + kWidth, static_cast<std::uint32_t>(width));
  put32(h + kHeight, static_cast<std::uint32_t>(height));
  put16(h + kPlanes, 1);
  put16(h + kBitCount, static_cast<std::uint32_t>(bits));
  put32(h + kSizeImage, static_cast<std::uint32_t>(image));
  put32(h + kXPels, kScreenPelsPerMetre);
  put32(h + kYPels, kScreenPelsPerMetre);
  headerSize_ = kInfoHeader + table;
}

Dib Dib::fromPacked(std::vector<std::uint8_t> block) {
  // The header fields below are read without bounds checks, so the block must hold a whole header
  // first.
  if (block.size() < kInfoHeader) throw EDIBError(kNoDib);
  Dib d;
  d.block_ = std::move(block);
  const std::uint32_t size = get32(d.block_.data() + kSize);
  const int bits = d.bitCount();
  const bool known = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  const std::uint32_t comp = d.compression();
  // Rows can be addressed by a fixed stride only when uncompressed; bit fields qualify because
  // they merely add three masks.
  const bool walkable = comp == 0 || (comp == kBitFields && (bits == 16 || bits == 32));
  const std::uint32_t used = static_cast<std::uint32_t>(d.headerField(kClrUsed));
  // The smallest 32-bit height is refused because height() could not negate it. The unsigned
  // comparison of the used colours also catches negative values and limits the table to 256
  // entries.
  if (size != kInfoHeader || !known || !walkable || d.headerField(kWidth) < 1 ||
      d.headerField(kHeight) == 0 ||
      d.headerField(kHeight) == std::numeric_limits<std::int32_t>::min() || used > 256)
    throw EDIBError(kNoDib);
  d.deriveHeaderSize();
  // Computed in 64 bits, since stride times height can exceed 32. Bytes beyond the last row are
  // allowed.
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(d.rowStride()) * static_cast<std::uint64_t>(d.height());
  if (d.headerSize_ + pixels > d.block_.size()) throw EDIBError(kNoDib);
  return d;
}

std::int32_t Dib::headerField(int offset) const {
  return static_cast<std::int32_t>(get32(block_.data() + offset));
}
void Dib::setHeaderField(int offset, std::int32_t value) {
  put32(block_.data() + offset, static_cast<std::uint32_t>(value));
}

int Dib::width() const { return headerField(kWidth); }
int Dib::height() const {
  const std::int32_t h = headerField(kHeight);
  // The sign only tells the row order: negative means that the top row comes first.
  return h < 0 ? -h : h;
}
bool Dib::topDown() const { return headerField(kHeight) < 0; }
int Dib::bitCount() const { return block_[kBitCount] | block_[kBitCount + 1] << 8; }
std::uint32_t Dib::compression() const { return get32(block_.data() + kCompression); }
int Dib::colourCount() const {
  const std::int32_t used = headerField(kClrUsed);
  if (used != 0) return used;
  const int bits = bitCount();
  // Zero used colours means all that the depth allows. A 32-bit depth cannot be shifted into an
  // int, so the largest int stands in.
  return bits >= 31 ? std::numeric_limits<int>::max() : 1 << bits;
}
int Dib::colourRoom() const {
  const std::size_t masks = compression() == kBitFields ? 12 : 0;
  // Counts the entries that fit before the pixels, not those in use: a new 8-bit bitmap has (1064
  // - 40) / 4 = 256.
  return static_cast<int>((headerSize_ - kInfoHeader - masks) / 4);
}
ColourRef Dib::colourEntry(int i) const {
  // Entries are stored blue, green, red, spare. The index is not checked, so the caller keeps it
  // within the table.
  const std::uint8_t* e = block_.data() + kInfoHeader + 4 * static_cast<std::size_t>(i);
  return rgbColour(e[2], e[1], e[0]);
}
std::uint32_t Dib::imageSize() const { return get32(block_.data() + kSizeImage); }
std::int32_t Dib::xPelsPerMetre() const { return headerField(kXPels); }
std::int32_t Dib::yPelsPerMetre() const { return headerField(kYPels); }
void Dib::setResolution(std::int32_t x, std::int32_t y) {
  setHeaderField(kXPels, x);
  setHeaderField(kYPels, y);
}
double Dib::aspectRatio() const {
  const std::int32_t y = yPelsPerMetre();
  return y == 0 ? 1.0 : static_cast<double>(xPelsPerMetre()) / y;
}
void Dib::setAspectRatio(double ratio) {
  // Only the horizontal resolution follows the ratio: with 3000 vertically, 1.5 gives 4500. An
  // equal ratio leaves the field as it is.
  if (ratio != aspectRatio())
    setHeaderField(kXPels, static_cast<std::int32_t>(std::lround(ratio * yPelsPerMetre())));
}

std::array<std::uint32_t, 3> Dib::channelMasks() const {
  if (compression() == kBitFields) {
    const std::uint8_t* m = block_.data() + kInfoHeader;
    return {get32(m), get32(m + 4), get32(m + 8)};
  }
  // Without explicit masks, 16-bit pixels hold five bits per channel and leave the top bit unused.
  if (bitCount() == 16) return {0x7C00, 0x03E0, 0x001F};
  return {0xFF0000, 0x00FF00, 0x0000FF};
}

// For 8 bits, 16 used colours give 40 + 64 = 104 bytes and 0 gives 40 + 1024 = 1064. A nonzero
// count is included at higher depths too, since such a table also precedes the pixels.
void Dib::deriveHeaderSize() {
  const std::int32_t used = headerField(kClrUsed);
  const int bits = bitCount();
  std::size_t size = kInfoHeader;
  if (used != 0)
    size += 4 * static_cast<std::size_t>(used);
  else if (bits <= 8)
    size += std::size_t{4} << bits;
  if (compression() == kBitFields) size += 12;
  headerSize_ = size;
}

// Grows or shrinks the gap directly before the pixels, which keeps their bytes but shifts them.
// Pointers from imageRow() are invalid afterwards.
void Dib::placePixelsAfter(std::size_t newHeaderSize) {
  if (newHeaderSize > headerSize_)
    block_.insert(block_.begin() + static_cast<std::ptrdiff_t>(headerSize_),
                  newHeaderSize - headerSize_, 0);
  else if (newHeaderSize < headerSize_)
    block_.erase(block_.begin() + static_cast<std::ptrdiff_t>(newHeaderSize),
                 block_.begin() + static_cast<std::ptrdiff_t>(headerSize_));
  headerSize_ = newHeaderSize;
}

void Dib::setColourTable(const LogicalPalette& palette) {
  // The entries are written in place, so they must fit before the pixels. After a small palette
  // the room has shrunk too, and a larger one is refused.
  if (colourRoom() < palette.count()) throw EDIBError("Unable to change DIB Colour Table");
  std::uint8_t* e = block_.data() + kInfoHeader;
  for (const Rgb& c : palette.entries()) {
    e[0] = c.b;
    e[1] = c.g;
    e[2] = c.r;
    e[3] = 0;
    e += 4;
  }
  setHeaderField(kClrUsed, palette.count());
  // deriveHeaderSize() overwrites headerSize_, but placePixelsAfter() needs the old value to find
  // the pixels, so it is put back first. Setting 16 colours on a new 8-bit bitmap moves the pixels
  // from 1064 to 104.
  const std::size_t old = headerSize_;
  deriveHeaderSize();
  const std::size_t wanted = headerSize_;
  headerSize_ = old;
  placePixelsAfter(wanted);
}

void Dib::saveToStream(ByteSink& out) const {
  // The 14 bytes are the file header written here ahead of the block.
  const std::uint32_t offset = static_cast<std::uint32_t>(headerSize_ + 14);
  out.push_back('B');
  out.push_back('M');
  putWord(out, (imageSize() + offset) & 0xFFFF);
  putWord(out, (imageSize() + offset) >> 16);
  putWord(out, 0);
  putWord(out, 0);
  putWord(out, offset & 0xFFFF);
  putWord(out, offset >> 16);
  // Taken from the dimensions, so spare bytes at the end of a packed block are not written.
  const std::size_t pixels = rowStride() * static_cast<std::size_t>(height());
  out.insert(out.end(), block_.begin(),
             block_.begin() + static_cast<std::ptrdiff_t>(headerSize_ + pixels));
}

std::uint8_t* Dib::imageRow(int y) {
  // Row y counts from the top, while memory usually starts at the bottom: with 10 rows, row 0 is
  // memory row 9. y is not checked.
  const int memoryRow = topDown() ? y : height() - 1 - y;
  return block_.data() + headerSize_ + rowStride() * static_cast<std::size_t>(memoryRow);
}
const std::uint8_t* Dib::imageRow(int y) const { return const_cast<Dib*>(this)->imageRow(y); }

Dib Dib::converted(const Dib& source, PixelFormat format, const LogicalPalette* palette,
                   DitherKind dither, const RowProgress& progress) {
  if (!isMapped(format)) throw EDIBError("Cannot convert to a pixel format without a palette");
  std::unique_ptr<LogicalPalette> own;
  if (!palette) {
    // Without a given palette, a mapped source lends its own colour table and a direct-colour
    // source gets a median-cut palette of 256.
    if (isMapped(source.format()))
      own = std::make_unique<LogicalPalette>(LogicalPalette::fromDib(source));
    else
      own = std::make_unique<QuantizedPalette>(source, 256);
    palette = own.get();
  }
  Dib out(format, source.width(), source.height());
  out.setResolution(source.xPelsPerMetre(), source.yPelsPerMetre());
  out.setTransparent(source.transparent());
  out.setTransparentColor(source.transparentColor());
  {
    // The scope ends the writer before setColourTable() below may shift the pixels inside the
    // block.
    DibWriter writer(out);
    writer.setPalette(*palette);
    writer.setDitherer(dither);
    writer.copyRows(source, progress);
  }
  out.setColourTable(*palette);
  return out;
}

Dib Dib::mask(const Dib& source, ColourRef maskColour, const RowProgress& progress) {
  Dib out(PixelFormat::Bit1, source.width(), source.height());
  out.setResolution(source.xPelsPerMetre(), source.yPelsPerMetre());
  const LogicalPalette blackWhite(LogicalPalette::Kind::BlackWhite);
  out.setColourTable(blackWhite);
  DibWriter writer(out);
  writer.setDitherer(DitherKind::Mask);
  // The cast is valid only because setDitherer() has just selected the mask ditherer; the colour
  // must be set before the rows are copied.
  static_cast<MaskDitherer&>(writer.ditherer()).maskColour = maskColour;
  writer.copyRows(source, progress);
  return out;
}

}  // namespace fw::img

// Pictures of the imaging code. ExtGraphic is the common base (transparency and size);
// Dib holds a packed device-independent bitmap in memory: the 40-byte information
// header, the colour table (blue, green, red, 0 per entry) and the pixel rows padded to
// 4 bytes, bottom row first unless the header's height is negative. Pixels are touched
// only through the readers and writers of iterator.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fenwix/imaging/bytes.h"

namespace fw::img {

class LogicalPalette;

enum class PixelFormat : int { Bit1 = 0, Bit4 = 1, Bit8 = 2, Bit16 = 3, Bit24 = 4, Bit32 = 5 };

int bitsPerPixel(PixelFormat format);
// Bytes of one row before padding, and after padding to a multiple of 4.
std::size_t unpaddedRowBytes(PixelFormat format, int width);
std::size_t paddedRowBytes(PixelFormat format, int width);
// The format a bit count stands for: 1, 4, 8, 16, 24, anything else 32 bits.
PixelFormat formatOfBitCount(int bitCount);
// Whether pixels of the format are palette indices.
inline bool isMapped(PixelFormat f) { return static_cast<int>(f) <= 2; }

// A Windows colour value 0x00BBGGRR.
using ColourRef = std::uint32_t;
inline constexpr ColourRef kWhite = 0xFFFFFF;
inline constexpr ColourRef rgbColour(int r, int g, int b) {
  return static_cast<ColourRef>(r) | static_cast<ColourRef>(g) << 8 |
         static_cast<ColourRef>(b) << 16;
}

// Called after each row of a long conversion.
using RowProgress = std::function<void()>;

// The ditherer a palette writer converts rows with (Mask: the two-level mask of one colour).
enum class DitherKind { None, FloydSteinberg, Mask };

class ExtGraphic {
 public:
  virtual ~ExtGraphic() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual std::unique_ptr<ExtGraphic> clone() const = 0;

  bool transparent() const { return transparent_; }
  void setTransparent(bool on) { transparent_ = on; }
  ColourRef transparentColor() const { return transparentColor_; }
  void setTransparentColor(ColourRef c) { transparentColor_ = c; }

 private:
  bool transparent_ = false;
  ColourRef transparentColor_ = kWhite;
};

class Dib final : public ExtGraphic {
 public:
  // Resolution of a new bitmap in pixels per metre (a 96-dpi screen, square pixels).
  static constexpr std::int32_t kScreenPelsPerMetre = 3780;

  // A new zero-filled bitmap with the colour table room of its format (2, 16, 256 or none).
  Dib(PixelFormat format, int width, int height);
  // A packed bitmap made elsewhere (a clipboard or a file); EDIBError when its header or
  // its size does not hold together, or its compression is one the iterators cannot walk.
  static Dib fromPacked(std::vector<std::uint8_t> block);

  // A copy of `source` in `format` (1, 4 or 8 bits), its pixels mapped through `palette`
  // (or a palette of the source: its colour table, or a 256-colour quantized palette)
  // by a ditherer of `dither`.
  static Dib converted(const Dib& source, PixelFormat format, const LogicalPalette* palette,
                       DitherKind dither, const RowProgress& progress = {});
  // A 1-bit mask of `source`: index 1 (white) where its colour is exactly `maskColour`.
  static Dib mask(const Dib& source, ColourRef maskColour, const RowProgress& progress = {});

  int width() const override;
  int height() const override;  // rows, whatever the header's sign
  std::unique_ptr<ExtGraphic> clone() const override { return std::make_unique<Dib>(*this); }

  bool topDown() const;
  int bitCount() const;
  PixelFormat format() const { return formatOfBitCount(bitCount()); }
  std::uint32_t compression() const;
  // Colours used, else 2^bitcount (also for the formats without a table).
  int colourCount() const;
  // Entries the header has room for.
  int colourRoom() const;
  // Colour table entry i as 0x00BBGGRR (the table stores blue, green, red, 0).
  ColourRef colourEntry(int i) const;
  std::uint32_t imageSize() const;
  std::size_t headerSize() const { return headerSize_; }
  std::int32_t xPelsPerMetre() const;
  std::int32_t yPelsPerMetre() const;
  void setResolution(std::int32_t x, std::int32_t y);
  double aspectRatio() const;
  void setAspectRatio(double ratio);
  // Red, green and blue masks of a 16- or 32-bit bitmap.
  std::array<std::uint32_t, 3> channelMasks() const;

  void setColourTable(const LogicalPalette& palette);
  // The BMP file form: "BM", file size, 0, pixel offset, then the packed bitmap.
  void saveToStream(ByteSink& out) const;

  const std::vector<std::uint8_t>& packed() const { return block_; }
  std::size_t rowStride() const { return paddedRowBytes(format(), width()); }
  // Row y of the image (0 is the top row).
  std::uint8_t* imageRow(int y);
  const std::uint8_t* imageRow(int y) const;

 private:
  Dib() = default;
  void deriveHeaderSize();
  void placePixelsAfter(std::size_t newHeaderSize);
  std::int32_t headerField(int offset) const;
  void setHeaderField(int offset, std::int32_t value);

  std::vector<std::uint8_t> block_;
  std::size_t headerSize_ = 40;
};

}  // namespace fw::img

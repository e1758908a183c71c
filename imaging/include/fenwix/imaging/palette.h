// Palettes of at most 256 colours with their colour cache (the inverse colour map that
// gives the nearest entry of any colour), and the median-cut colour quantizer.
//
// Nearest means the least weighted squared distance (2 dR)^2 + (3 dG)^2 + (dB)^2 to the
// centre of the colour's cache cell (red >> 3, green >> 2, blue >> 3), ties to the lower
// index. Cells are filled 4 x 8 x 4 at a time, searching only the entries that can be
// nearest somewhere in that block (Thomas's incremental inverse colour map).
#pragma once

#include <cstdint>
#include <vector>

#include "fenwix/imaging/dib.h"

namespace fw::img {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

class LogicalPalette {
 public:
  enum class Kind { Empty = 0, SystemDefault = 1, Greys = 2, BlackWhite = 3 };

  explicit LogicalPalette(Kind kind = Kind::Empty);
  explicit LogicalPalette(std::vector<Rgb> entries) : entries_(std::move(entries)) {}
  // A copy keeps the entries and the pinned cells; the copy's cache starts empty.
  LogicalPalette(const LogicalPalette& other);
  LogicalPalette& operator=(const LogicalPalette& other);
  virtual ~LogicalPalette() = default;

  // The colour table of a bitmap of 8 or fewer bits per pixel; empty for the others.
  static LogicalPalette fromDib(const Dib& dib);

  int count() const { return static_cast<int>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  const std::vector<Rgb>& entries() const { return entries_; }
  // N zero entries; the cache stays.
  void resize(int n);
  // No entries, no pinned cells and no cache.
  void clear();
  void setEntries(std::vector<Rgb> entries);

  // Channels of entry i; ELogPalError "Invalid palette index (%d)" outside the entries.
  std::uint8_t red(int i) const;
  std::uint8_t green(int i) const;
  std::uint8_t blue(int i) const;
  // All three; ImagingError "Invalid palette index (%d)" outside the entries.
  Rgb rgb(int i) const;
  ColourRef colour(int i) const;

  // Index of the nearest entry (0 for an empty palette). Uses and fills the cache when
  // there is one.
  int mapColour(int r, int g, int b) const;
  int mapTColor(ColourRef c) const {
    return mapColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  }
  // Nearest entry through the cache (made when missing) of a colour whose channels above
  // 255 count as 255; err* receive each channel minus the entry's.
  int quantizePixel(int r, int g, int b, int& errR, int& errG, int& errB);

  void allocateCache();
  void freeCache() { cache_.clear(); }
  bool hasCache() const { return !cache_.empty(); }

  // True when `other` has at most as many entries and they equal this palette's first ones.
  bool matches(const LogicalPalette& other) const;
  // False when some entry of a quantized palette stands for more than one cache cell.
  bool exact() const { return exact_; }

  static constexpr int kCells = 32 * 64 * 32;
  static int cellOf(int r, int g, int b) { return ((r >> 3) * 64 + (g >> 2)) * 32 + (b >> 3); }

 protected:
  std::vector<Rgb> entries_;
  mutable std::vector<std::uint16_t> cache_;  // 0: not computed; else entry + 1
  bool exact_ = true;
  // Cells that always answer one entry, whatever is nearer to the cell's centre: they
  // travel with copies (a writer maps through its own copy) and seed every new cache.
  struct Pin {
    int cell;
    int entry;
  };
  std::vector<Pin> pins_;

 private:
  // The answer for cell (rc, gc, bc); with a cache the whole block is stored.
  int fillBlock(int rc, int gc, int bc) const;
};

// How many of a bitmap's most frequent exact colours an animation frame's palette keeps
// as its own entries: room for the background, the texts and lines and the group colours
// of a graph, with three quarters of the palette left to the median cut.
inline constexpr int kKeptExactColours = 64;

// The median-cut palette of a bitmap: at most colours - 1 box colours, then white.
//
// With `keepExact` > 0, the bitmap's most frequent exact colours (up to that many, each
// covering at least one pixel in a thousand, white aside since it is always the last
// entry) come first, each pinned to its cell so that its pixels keep their colour exactly
// however they are mapped (white's cell is pinned to white); the median cut then spends
// the rest of the entries on the other pixels.
class QuantizedPalette final : public LogicalPalette {
 public:
  explicit QuantizedPalette(const Dib& dib, int colours = 256, int keepExact = 0);
  void build(const Dib& dib);

 private:
  int requested_ = 256;
  int keepExact_ = 0;
};

// The size code of a GIF colour table for n entries: the table holds 2^(code + 1).
int gifSizeCode(int n);

}  // namespace fw::img

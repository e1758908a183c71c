// Readers and writers that walk the rows of a bitmap within a clipping rectangle, one
// pixel at a time, forwards or in reverse. Rows are visited from the clip's top down,
// every RowStep-th from StartRow (the GIF interlace passes use (0, 8), (4, 8), (2, 4),
// (1, 2)); a 1- or 4-bit pixel at column x lives in byte x / 8 or x / 2 of its row, the
// leftmost pixel in the most significant bits. Writers change only the bits of the
// pixels they write, so a clipped writer leaves the rest of the bitmap as it was.
#pragma once

#include <cstdint>
#include <memory>

#include "fenwix/imaging/dib.h"
#include "fenwix/imaging/palette.h"

namespace fw::img {

class Ditherer;

class DibIterator {
 public:
  virtual ~DibIterator() = default;
  DibIterator(const DibIterator&) = delete;
  DibIterator& operator=(const DibIterator&) = delete;

  // Clamped to the image; EScanError "Invalid Clipping rectangle" when then empty.
  void setClipRect(int left, int top, int right, int bottom);
  int clipWidth() const { return right_ - left_ + 1; }
  int clipRows() const { return bottom_ - top_ + 1; }
  int clipLeft() const { return left_; }
  int clipTop() const { return top_; }
  void reset(int firstRow = 0, int rowStep = 1);
  void nextRow();
  void startRow(bool reverse);
  void skip(int count);
  bool endOfImage() const { return endOfImage_; }
  bool reverse() const { return reverse_; }
  // The image row being walked (0 is the top).
  int row() const { return row_; }
  PixelFormat format() const { return format_; }
  bool mapped() const { return isMapped(format_); }

 protected:
  DibIterator(const Dib& dib);
  bool atPixel() const { return left_in_row_ > 0; }
  void advance() {
    --left_in_row_;
    x_ += reverse_ ? -1 : 1;
  }
  std::uint8_t* rowBase() const { return rowStart_; }

  const Dib* dib_;
  PixelFormat format_;
  int x_ = 0;  // column of the current pixel
  std::array<std::uint32_t, 3> masks_{};
  std::array<int, 3> shifts_{};

 private:
  void locateRow();
  int width_, height_;
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  int row_ = 0, rowStep_ = 1, rowsLeft_ = 0, left_in_row_ = 0;
  bool reverse_ = false, endOfImage_ = false;
  std::uint8_t* rowStart_ = nullptr;
};

class DibReader final : public DibIterator {
 public:
  explicit DibReader(const Dib& dib);
  // False, with nothing read, when the row has no pixel left. A palette index beyond the
  // colour table raises ImagingError "Invalid palette index (%d)".
  bool readPixel(int& r, int& g, int& b);
  // Mapped formats only.
  bool readIndex(int& index);
  const LogicalPalette& palette() const { return palette_; }

 private:
  int indexAt() const;
  LogicalPalette palette_;
};

class DibWriter final : public DibIterator {
 public:
  explicit DibWriter(Dib& dib);
  ~DibWriter() override;

  bool writePixel(int r, int g, int b);
  bool writeIndex(int index);
  // Every clip pixel to one colour (mapped once for the palette formats).
  void fill(int r, int g, int b);
  // The reader's current row into this writer's current row; EScanError when the clip
  // widths differ. Palette formats go through the ditherer.
  void setRow(DibReader& reader);
  // Every row of `source` into the clip rows; EScanError when the row counts differ.
  void copyRows(const Dib& source, const RowProgress& progress = {});

  LogicalPalette& palette() { return palette_; }
  // A copy of `palette`, and a fresh ditherer (no carried error).
  void setPalette(const LogicalPalette& palette);
  DitherKind dithererKind() const { return ditherKind_; }
  void setDitherer(DitherKind kind);
  Ditherer& ditherer() { return *ditherer_; }

 private:
  LogicalPalette palette_;
  DitherKind ditherKind_ = DitherKind::None;
  std::unique_ptr<Ditherer> ditherer_;
};

}  // namespace fw::img

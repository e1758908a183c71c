// Bitmaps and their row iterators: bit positions of the packed formats in both walking
// directions, channel masks, row order, clipping and the BMP file form.
#include <gtest/gtest.h>

#include <cstring>

#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/iterator.h"
#include "fenwix/imaging/palette.h"

namespace fw::img {
namespace {

// Checks bitmaps by storing pixels one way and looking at them another. Some tests set bytes
// through imageRow and read them with a DibReader, others write through a DibWriter and compare
// the raw bytes. The helper readRow positions a reader on one row, starts it in the wanted
// direction and collects indexes until readIndex returns false. Later tests cover row stepping,
// packed blocks, colour tables, saving and conversion, with thrown messages compared as exact
// text.
std::vector<int> readRow(const Dib& dib, int row, bool reverse) {
  DibReader r(dib);
  r.reset(row, 1);
  r.startRow(reverse);
  std::vector<int> out;
  int i;
  while (r.readIndex(i)) out.push_back(i);
  return out;
}

TEST(Dib, FourBitRowsHoldTwoPixelsPerByteLeftInTheHighNibble) {
  Dib dib(PixelFormat::Bit4, 2, 2);
  EXPECT_EQ(dib.rowStride(), 4u);
  // 40 bytes of info header plus 16 colour entries of 4 bytes: 40 + 64 = 104.
  EXPECT_EQ(dib.headerSize(), 104u);
  dib.imageRow(0)[0] = 0x3A;
  EXPECT_EQ(readRow(dib, 0, false), (std::vector<int>{3, 10}));
  EXPECT_EQ(readRow(dib, 0, true), (std::vector<int>{10, 3}));
}

TEST(Dib, PackedWritersGiveTheSameBytesInEitherDirection) {
  struct Case {
    PixelFormat format;
    int width;
    std::vector<int> pixels;  // by column
    std::vector<std::uint8_t> bytes;
  };
  // In the 4-bit case the third pixel, 7, lands in a high nibble and the unused low nibble stays
  // 0, giving 0x70. In the 1-bit case the ninth pixel opens a second byte at its top bit, giving
  // 0x80.
  const Case cases[] = {
      {PixelFormat::Bit4, 3, {0x5, 0xC, 0x7}, {0x5C, 0x70}},
      {PixelFormat::Bit1, 9, {1, 0, 0, 0, 0, 0, 0, 1, 1}, {0x81, 0x80}},
  };
  for (const Case& c : cases)
    for (bool reverse : {false, true}) {
      Dib dib(c.format, c.width, 1);
      DibWriter w(dib);
      w.startRow(reverse);
      // The reverse writer starts at the last column, so the pixels are fed backwards: 7, C, 5 for
      // the first case.
      for (int k = 0; k < c.width; ++k)
        w.writeIndex(c.pixels[static_cast<std::size_t>(reverse ? c.width - 1 - k : k)]);
      w.nextRow();
      const std::uint8_t* row = dib.imageRow(0);
      EXPECT_EQ(std::vector<std::uint8_t>(row, row + c.bytes.size()), c.bytes)
          << c.width << reverse;
      // Both widths fill two bytes of a four-byte row, so this byte is padding and must stay
      // untouched.
      EXPECT_EQ(row[c.bytes.size()], 0);
    }
}

TEST(Dib, ClippedPackedWriterLeavesNeighbouringPixelsAlone) {
  Dib dib(PixelFormat::Bit4, 4, 1);
  dib.imageRow(0)[0] = 0xFF;
  dib.imageRow(0)[1] = 0xFF;
  DibWriter w(dib);
  // The bounds are inclusive: columns 1 and 2 of row 0. Column 1 is the low nibble of byte 0 and
  // column 2 the high nibble of byte 1.
  w.setClipRect(1, 0, 2, 0);
  w.writeIndex(0);
  w.writeIndex(0);
  EXPECT_EQ(dib.imageRow(0)[0], 0xF0);
  EXPECT_EQ(dib.imageRow(0)[1], 0x0F);
}

TEST(Dib, DirectColourChannelsFollowTheirMasks) {
  Dib d32(PixelFormat::Bit32, 1, 1);
  {
    DibWriter w(d32);
    w.writePixel(0x12, 0x34, 0x56);
  }
  const std::uint8_t* p = d32.imageRow(0);
  // The bytes are assembled low to high, so blue (0x56) comes first in memory and the fourth byte
  // is 0.
  EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24, 0x00123456);
  Dib d16(PixelFormat::Bit16, 1, 1);
  {
    DibWriter w(d16);
    w.writePixel(255, 255, 255);
  }
  EXPECT_EQ(d16.imageRow(0)[0] | d16.imageRow(0)[1] << 8, 0x7FFF);
  for (Dib* d : {&d32, &d16}) {
    DibReader r(*d);
    int red, green, blue;
    ASSERT_TRUE(r.readPixel(red, green, blue));
    // Five bits per channel keep 255 as 31, which reads back as 31 * 8 = 248.
    const int expect = d == &d32 ? 0x12 : 248;
    EXPECT_EQ(red, expect);
    EXPECT_FALSE(r.readPixel(red, green, blue));
  }
}

TEST(Dib, ResetVisitsEveryStepthRowFromTheStart) {
  Dib dib(PixelFormat::Bit8, 1, 10);
  for (int y = 0; y < 10; ++y) dib.imageRow(y)[0] = static_cast<std::uint8_t>(y);
  auto visit = [&](int start, int step) {
    DibReader r(dib);
    r.reset(start, step);
    std::vector<int> rows;
    while (!r.endOfImage()) {
      int i;
      r.readIndex(i);
      rows.push_back(i);
      r.nextRow();
    }
    return rows;
  };
  EXPECT_EQ(visit(4, 8), (std::vector<int>{4}));
  EXPECT_EQ(visit(1, 2), (std::vector<int>{1, 3, 5, 7, 9}));
  // Row 12 lies past the ten rows, so endOfImage holds at once and nothing is read. An interlace
  // pass on a short image depends on this.
  EXPECT_TRUE(visit(12, 8).empty());
}

TEST(Dib, BottomUpAndTopDownRowsInMemory) {
  // A 40-byte header, 256 colour entries of 4 bytes, then two one-pixel rows padded to 4 bytes.
  std::vector<std::uint8_t> block(40 + 1024 + 8, 0);
  block[0] = 40;
  block[4] = 1;
  // A negative height marks the first row in memory as the top row.
  const std::int32_t h = -2;
  std::memcpy(&block[8], &h, 4);
  block[12] = 1;
  block[14] = 8;
  block[40 + 1024] = 7;      // first row in memory
  block[40 + 1024 + 4] = 9;  // second
  const Dib topDown = Dib::fromPacked(block);
  EXPECT_TRUE(topDown.topDown());
  EXPECT_EQ(readRow(topDown, 0, false), (std::vector<int>{7}));
  const std::int32_t up = 2;
  std::memcpy(&block[8], &up, 4);
  // With a positive height the rows run bottom up, so row 0 is the last one in memory.
  EXPECT_EQ(readRow(Dib::fromPacked(block), 0, false), (std::vector<int>{9}));
  // Two rows need 1072 bytes and the block now has 1068.
  block.resize(40 + 1024 + 4);  // one row short
  EXPECT_THROW(Dib::fromPacked(block), EDIBError);
}

TEST(Dib, ClipAndRowErrors) {
  Dib dib(PixelFormat::Bit24, 10, 10);
  DibWriter w(dib);
  w.setClipRect(-5, -5, 1000, 1000);
  EXPECT_EQ(w.clipWidth(), 10);
  EXPECT_EQ(w.clipRows(), 10);
  try {
    w.setClipRect(8, 0, 3, 5);
    FAIL();
  } catch (const EScanError& e) {
    EXPECT_STREQ(e.what(), "Invalid Clipping rectangle");
  }
  Dib wider(PixelFormat::Bit24, 11, 10);
  DibReader r(wider);
  try {
    w.setRow(r);
    FAIL();
  } catch (const EScanError& e) {
    EXPECT_STREQ(e.what(), "Cannot Set a Row from a DIB with a different number of coloums");
  }
  Dib taller(PixelFormat::Bit24, 10, 11);
  EXPECT_THROW(w.copyRows(taller), EScanError);
}

TEST(Dib, MappedReaderRefusesAnIndexBeyondItsColourTable) {
  Dib dib(PixelFormat::Bit8, 1, 1);
  dib.setColourTable(LogicalPalette(LogicalPalette::Kind::BlackWhite));
  // Setting the byte directly puts 5 in a bitmap whose table has two entries; the lookup in
  // readPixel is what throws.
  dib.imageRow(0)[0] = 5;
  DibReader r(dib);
  int red, green, blue;
  try {
    r.readPixel(red, green, blue);
    FAIL();
  } catch (const ImagingError& e) {
    EXPECT_STREQ(e.what(), "Invalid palette index (5)");
  }
}

TEST(Dib, ColourTableMovesThePixelsAndRefusesOverflow) {
  Dib dib(PixelFormat::Bit8, 1, 1);
  dib.imageRow(0)[0] = 1;
  dib.setColourTable(LogicalPalette(LogicalPalette::Kind::BlackWhite));
  // 40 + 2 * 4. The smaller table moves the start of the pixels, so the stored 1 must move along
  // with it.
  EXPECT_EQ(dib.headerSize(), 48u);
  EXPECT_EQ(dib.colourCount(), 2);
  EXPECT_EQ(dib.colourEntry(1), kWhite);
  EXPECT_EQ(readRow(dib, 0, false), (std::vector<int>{1}));
  try {
    dib.setColourTable(LogicalPalette(LogicalPalette::Kind::Greys));
    FAIL();
  } catch (const EDIBError& e) {
    EXPECT_STREQ(e.what(), "Unable to change DIB Colour Table");
  }
}

TEST(Dib, BmpFormOfOnePixel) {
  Dib dib(PixelFormat::Bit24, 1, 1);
  ByteSink out;
  dib.saveToStream(out);
  // 14 bytes of file header, 40 of info header and one 3-byte pixel padded to 4. The pixels
  // therefore start at 54.
  ASSERT_EQ(out.size(), 58u);
  EXPECT_EQ(out[0], 'B');
  EXPECT_EQ(out[1], 'M');
  EXPECT_EQ(out[2], 58);
  EXPECT_EQ(out[10], 54);
}

TEST(Dib, ConversionAndMask) {
  Dib rgb(PixelFormat::Bit24, 3, 1);
  {
    DibWriter w(rgb);
    w.writePixel(255, 255, 255);
    w.writePixel(0, 0, 0);
    w.writePixel(255, 255, 255);
  }
  // Quantized: white's box (248, 252, 248), black's box, then the reserved white, which
  // is nearer to the centre of white's cell (252, 254, 252) than white's box colour.
  const Dib mapped = Dib::converted(rgb, PixelFormat::Bit8, nullptr, DitherKind::None);
  EXPECT_EQ(mapped.colourCount(), 3);
  // Squared distance from the cell centre is 9 + 1 + 9 = 19 to the reserved white and 16 + 4 + 16
  // = 36 to the box colour, so white takes index 2.
  EXPECT_EQ(readRow(mapped, 0, false), (std::vector<int>{2, 1, 2}));
  EXPECT_THROW(Dib::converted(rgb, PixelFormat::Bit1, nullptr, DitherKind::None), EDIBError);
  // Pixels equal to the given colour become 1, the others 0.
  const Dib m = Dib::mask(rgb, kWhite);
  EXPECT_EQ(readRow(m, 0, false), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(m.colourEntry(0), 0u);
  EXPECT_EQ(m.colourEntry(1), kWhite);
}

}  // namespace
}  // namespace fw::img

// The LZW coder: hand-packed code streams, code widths at the table's growth and at the
// end code, the full table, malformed streams, and round trips.
#include "fenwix/imaging/lzw.h"

#include <gtest/gtest.h>

#include <random>

#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/iterator.h"

namespace fw::img {
namespace {

// Packs codes of the given widths least significant bit first, in sub-blocks.
struct BitPacker {
  std::vector<std::uint8_t> bytes;
  std::uint64_t acc = 0;
  int n = 0;
  void put(unsigned code, int width) {
    acc |= static_cast<std::uint64_t>(code) << n;
    n += width;
    while (n >= 8) {
      bytes.push_back(static_cast<std::uint8_t>(acc));
      acc >>= 8;
      n -= 8;
    }
  }
  std::vector<std::uint8_t> stream(int minimum) {
    if (n > 0) bytes.push_back(static_cast<std::uint8_t>(acc));
    n = 0;
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(minimum)};
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
      const std::size_t k = std::min<std::size_t>(255, bytes.size() - at);
      out.push_back(static_cast<std::uint8_t>(k));
      out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + k));
    }
    out.push_back(0);
    return out;
  }
};

std::vector<std::uint8_t> encode(const Dib& dib) {
  ByteSink out;
  LzwEncoder enc(out, dib.format());
  DibReader r(dib);
  while (!r.endOfImage()) {
    enc.compressRow(r);
    r.nextRow();
  }
  enc.finish();
  return out;
}

// Decodes `data` into a bitmap like `shape`; returns the rows filled.
int decode(const std::vector<std::uint8_t>& data, Dib& into) {
  ByteSource in(data);
  LzwDecoder dec(in);
  DibWriter w(into);
  int rows = 0;
  while (!w.endOfImage() && dec.decompressRow(w)) {
    ++rows;
    w.nextRow();
  }
  dec.skipRest();
  EXPECT_EQ(in.remaining(), 0u);
  return rows;
}

Dib rowOf(PixelFormat f, const std::vector<int>& pixels) {
  Dib dib(f, static_cast<int>(pixels.size()), 1);
  DibWriter w(dib);
  for (int p : pixels) w.writeIndex(p);
  return dib;
}

TEST(Lzw, OnePixelIsClearRootEnd) {
  EXPECT_EQ(encode(rowOf(PixelFormat::Bit1, {0})),
            (std::vector<std::uint8_t>{0x02, 0x02, 0x44, 0x01, 0x00}));
  EXPECT_EQ(encode(rowOf(PixelFormat::Bit4, {0}))[0], 4);
  EXPECT_EQ(encode(rowOf(PixelFormat::Bit8, {0}))[0], 8);
  ByteSink out;
  try {
    LzwEncoder enc(out, PixelFormat::Bit24);
    FAIL();
  } catch (const ELZWError& e) {
    EXPECT_STREQ(e.what(), "Cannot write an image with more than 256 colours as a GIF");
  }
}

TEST(Lzw, EndCodeWidth) {
  // Minimum size 4: clear 16, end 17, codes of 5 bits until the next free code reaches
  // 32. Fourteen different pixels leave it at 31, so the end code stays at 5 bits and the
  // data ends exactly with it: a decoder that widened early would run out of input.
  std::vector<int> fourteen;
  for (int i = 0; i < 14; ++i) fourteen.push_back(i);
  const std::vector<std::uint8_t> expected{0x04, 0x0A, 0x10, 0x04, 0x31, 0x48, 0x31,
                                           0x07, 0x25, 0xB5, 0x58, 0x8B, 0x00};
  EXPECT_EQ(encode(rowOf(PixelFormat::Bit4, fourteen)), expected);
  Dib back(PixelFormat::Bit4, 14, 1);
  EXPECT_EQ(decode(expected, back), 1);
  DibReader r(back);
  for (int i = 0; i < 14; ++i) {
    int v;
    r.readIndex(v);
    EXPECT_EQ(v, i);
  }
  // Fifteen: the last code makes the decoder's table reach 32, so the end code is 6 bits
  // (86 bits in 11 bytes).
  fourteen.push_back(14);
  const std::vector<std::uint8_t> fifteen = encode(rowOf(PixelFormat::Bit4, fourteen));
  EXPECT_EQ(fifteen[1], 11);
  Dib back15(PixelFormat::Bit4, 15, 1);
  EXPECT_EQ(decode(fifteen, back15), 1);
}

TEST(Lzw, DecoderKeepsGoingOnAFullTableWithoutAClear) {
  // Minimum size 2, all pixels 0: each code after the first adds an entry until 4096
  // codes exist; the stream then goes on at 12 bits with no clear code.
  BitPacker p;
  int width = 3;
  unsigned next = 6, capacity = 8;
  const int pixels = 4300;
  p.put(4, width);
  for (int k = 1; k <= pixels; ++k) {
    p.put(0, width);
    if (k >= 2 && next < 4096) {
      ++next;
      if (next >= capacity && width < 12) {
        ++width;
        capacity *= 2;
      }
    }
  }
  p.put(5, width);
  Dib into(PixelFormat::Bit1, 100, 43);
  into.imageRow(0)[0] = 0xFF;
  EXPECT_EQ(decode(p.stream(2), into), 43);
  EXPECT_EQ(into.imageRow(0)[0], 0);
}

TEST(Lzw, MalformedStreams) {
  struct Case {
    const char* name;
    std::vector<unsigned> codes;  // 3 bits each, minimum size 2
    PixelFormat format;
    const char* error;  // nullptr: decodes
  };
  const Case cases[] = {
      {"code beyond the next free", {4, 0, 7}, PixelFormat::Bit4, "Undefined symbol in LZW stream"},
      {"first code not a root", {4, 6}, PixelFormat::Bit4, "Undefined symbol in LZW stream"},
      {"first code the end code", {4, 5}, PixelFormat::Bit4, nullptr},
      {"root beyond a 1-bit bitmap",
       {4, 2, 5},
       PixelFormat::Bit1,
       "Undefined symbol in LZW stream"},
      {"clear twice", {4, 4, 1, 5}, PixelFormat::Bit4, nullptr},
      {"no end code", {4, 1, 1}, PixelFormat::Bit8, "Unexpected end of input stream"},
  };
  for (const Case& c : cases) {
    BitPacker p;
    for (unsigned code : c.codes) p.put(code, 3);
    const std::vector<std::uint8_t> data = p.stream(2);
    Dib into(c.format, 8, 1);
    try {
      ByteSource in(data);
      LzwDecoder dec(in);
      DibWriter w(into);
      dec.decompressRow(w);
      EXPECT_EQ(c.error, nullptr) << c.name;
    } catch (const ImagingError& e) {
      ASSERT_NE(c.error, nullptr) << c.name << ": " << e.what();
      EXPECT_STREQ(e.what(), c.error) << c.name;
    }
  }
}

TEST(Lzw, EndCodeBeforeTheRowIsFull) {
  BitPacker p;
  for (unsigned code : {4u, 1u, 0u, 5u}) p.put(code, 3);
  const std::vector<std::uint8_t> data = p.stream(2);
  ByteSource in(data);
  LzwDecoder dec(in);
  Dib into(PixelFormat::Bit4, 3, 2);
  DibWriter w(into);
  EXPECT_FALSE(dec.decompressRow(w));
  w.nextRow();
  EXPECT_FALSE(dec.decompressRow(w));
  EXPECT_TRUE(dec.endSeen());
}

TEST(Lzw, MinimumCodeSizes) {
  const std::pair<int, const char*> cases[] = {
      {0, "Unsupported Minimum Code Size - 0"},
      {13, "Unsupported Minimum Code Size - 13"},
  };
  for (auto [size, message] : cases) {
    const std::vector<std::uint8_t> data{static_cast<std::uint8_t>(size), 0};
    ByteSource in(data);
    try {
      LzwDecoder dec(in);
      FAIL() << size;
    } catch (const ELZWError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
  // Size 1 counts as 2: clear 4, root 1, end 5 at 3 bits.
  BitPacker p;
  for (unsigned code : {4u, 1u, 5u}) p.put(code, 3);
  Dib into(PixelFormat::Bit4, 1, 1);
  EXPECT_EQ(decode(p.stream(1), into), 1);
  const std::vector<std::uint8_t> none;
  ByteSource empty(none);
  try {
    LzwDecoder dec(empty);
    FAIL();
  } catch (const ELZWError& e) {
    EXPECT_STREQ(e.what(), "Unexpected end of input stream");
  }
}

TEST(Lzw, RoundTrips) {
  std::mt19937 rng(47);
  struct Shape {
    PixelFormat format;
    int width, height, colours;
  };
  const Shape shapes[] = {{PixelFormat::Bit8, 1, 300, 256}, {PixelFormat::Bit8, 200, 150, 256},
                          {PixelFormat::Bit8, 120, 90, 3},  {PixelFormat::Bit4, 37, 41, 16},
                          {PixelFormat::Bit1, 333, 7, 2},   {PixelFormat::Bit8, 640, 4, 1}};
  for (const Shape& s : shapes) {
    Dib dib(s.format, s.width, s.height);
    {
      DibWriter w(dib);
      while (!w.endOfImage()) {
        // Runs of one value now and then, so long strings and the table reset both occur.
        int v = static_cast<int>(rng() % s.colours);
        while (w.writeIndex(v))
          if (rng() % 4 == 0) v = static_cast<int>(rng() % s.colours);
        w.nextRow();
      }
    }
    const std::vector<std::uint8_t> data = encode(dib);
    Dib back(s.format, s.width, s.height);
    EXPECT_EQ(decode(data, back), s.height) << s.width << "x" << s.height;
    EXPECT_EQ(back.packed(), dib.packed()) << s.width << "x" << s.height;
  }
}

}  // namespace
}  // namespace fw::img

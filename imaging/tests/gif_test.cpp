// The GIF writer and reader on streams small enough to check byte by byte, and the
// reader's handling of damaged or unusual streams.
#include "fenwix/imaging/gif.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/iterator.h"
#include "fenwix/imaging/palette.h"

namespace fw::img {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs frames through GifCompressor into memory, checks chosen bytes of the result, and decodes
// them again with GifDecompressor. Hand-made streams for the reader are joined from byte lists by
// concat and text. The helper readAll attaches a stream and calls readFrame until atEnd, gathering
// frames, placement data, warnings and the loop count; errorOf runs the same path and returns the
// message of a thrown error. On the writing side a stream is attached, frames are compressed, and
// reset closes it before the whole output is compared or read back.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The length comes from strlen, so the terminating zero is left out and a string with an inner
// zero would be cut there.
Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// A direct-colour frame has no colour table, so the compressor has to quantize it.
Dib solid24(int width, int height, int r, int g, int b) {
  Dib dib(PixelFormat::Bit24, width, height);
  DibWriter w(dib);
  w.fill(r, g, b);
  return dib;
}

// Screen 1 x 1 with a global table of two colours, black and white.
const Bytes kHeader = concat({text("GIF89a"), {1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255}});
// A 1 x 1 image of index 1 (minimum code size 2: clear 4, 1, end 5).
const Bytes kImage = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x4C, 0x01, 0x00};

// Entries of frames and infos with the same position belong together. A frame may be null, when a
// damaged plain text block was passed over with a warning.
struct Read {
  std::vector<std::unique_ptr<ExtGraphic>> frames;
  std::vector<GifFrameInfo> infos;
  std::vector<std::pair<int, std::string>> warnings;
  int loopCount = -1;
};

// The global-frame choice and the warning handler are set before the stream is attached, so they
// are in force from the first byte read. The handler stores into r by reference, which outlives
// the decompressor.
Read readAll(const Bytes& data, bool globalFrame = false) {
  Read r;
  ByteSource in(data);
  GifDecompressor dec;
  dec.useGlobalFrame = globalFrame;
  dec.onWarning = [&](int code, const std::string& m) { r.warnings.emplace_back(code, m); };
  dec.setStream(&in);
  while (!dec.atEnd()) {
    GifFrameInfo info;
    r.frames.push_back(dec.readFrame(in, info));
    r.infos.push_back(info);
  }
  // Copied after the last frame, once the blocks of the stream have been read.
  r.loopCount = dec.loopCount;
  return r;
}

// An empty result means the stream decoded without an exception; warnings do not count. Exceptions
// outside the ImagingError family pass through and fail the test.
std::string errorOf(const Bytes& data, bool globalFrame = false) {
  try {
    readAll(data, globalFrame);
  } catch (const ImagingError& e) {
    return e.what();
  }
  return "";
}

TEST(GifWriter, OneWhitePixel) {
  GifCompressor gif;
  ByteSink out;
  gif.setStream(&out);
  gif.compress(solid24(1, 1, 255, 255, 255));
  gif.reset();
  // 0xF8 sets the global table, colour resolution and sort bits, with size code 0 for two entries:
  // white's box colour and the reserved white. The data uses minimum code size 8, so its codes
  // have 9 bits: clear 256, index 1 and end 257 pack into 00 03 04 04.
  const Bytes expected = concat({text("GIF89a"),
                                 {0x01, 0x00, 0x01, 0x00, 0xF8, 0x01, 0x00},
                                 {0xF8, 0xFC, 0xF8, 0xFF, 0xFF, 0xFF},
                                 {0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},
                                 {0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00},
                                 {0x08, 0x04, 0x00, 0x03, 0x04, 0x04, 0x00},
                                 {0x3B}});
  EXPECT_EQ(out, expected);

  const Read back = readAll(out);
  ASSERT_EQ(back.frames.size(), 1u);
  const auto& dib = dynamic_cast<const Dib&>(*back.frames[0]);
  // The reader picks the format from the two-entry table, although the writer coded the pixels at
  // 8 bits.
  EXPECT_EQ(dib.format(), PixelFormat::Bit4);
  EXPECT_EQ(dib.colourCount(), 2);
  DibReader r(dib);
  int index;
  ASSERT_TRUE(r.readIndex(index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(dib.colourEntry(1), kWhite);
  EXPECT_EQ(back.infos[0], GifFrameInfo{});
  EXPECT_FALSE(dib.transparent());
}

TEST(GifWriter, FrameExtensionsAndLocalTables) {
  GifCompressor gif;
  ByteSink out;
  gif.setLoopCount(3);
  gif.comment = "hi";
  Dib first(PixelFormat::Bit8, 2, 1);
  first.setColourTable(LogicalPalette(LogicalPalette::Kind::Greys));
  first.setTransparent(true);
  first.setTransparentColor(rgbColour(6, 6, 6));
  GifFrameInfo info{1, 2, 2, true, 95};
  // The first frame's 64 greys become the global table, which the tables of later frames are
  // compared with.
  gif.compressFrame(out, first, info);
  const std::size_t afterFirst = out.size();
  // A prefix of the global table: no local table. One entry changed: a local table.
  Dib prefix(PixelFormat::Bit1, 2, 1);
  prefix.setColourTable(LogicalPalette(std::vector<Rgb>{{0, 0, 0}, {0, 0, 0}}));
  // Without a comment block, a later frame starts with its 8-byte graphic control extension, which
  // the offsets from afterFirst and afterSecond count on.
  gif.comment.clear();
  gif.compressFrame(out, prefix, {});
  const std::size_t afterSecond = out.size();
  Dib other(PixelFormat::Bit1, 2, 1);
  // The second entry is white where the global table has black, so this frame needs its own table.
  other.setColourTable(LogicalPalette(LogicalPalette::Kind::BlackWhite));
  gif.compressFrame(out, other, {});
  gif.reset();

  // Header: 64 greys in a table of 64, then the loop block.
  EXPECT_EQ(out[10], 0xF8 | 5);
  // 6 bytes of signature and 7 of screen descriptor come before the table, so the loop block
  // starts at 13 + 192 = 205.
  const std::size_t loop = 13 + 64 * 3;
  // The 19 bytes are 3 of block start, 11 of identifier and 5 of data: length 3, id 1, the count 3
  // low byte first, and the terminator.
  EXPECT_EQ(Bytes(out.begin() + loop, out.begin() + loop + 19),
            concat({{0x21, 0xFF, 11}, text("NETSCAPE2.0"), {3, 1, 3, 0, 0}}));
  const std::size_t comment = loop + 19;
  EXPECT_EQ(Bytes(out.begin() + comment, out.begin() + comment + 6),
            (Bytes{0x21, 0xFE, 2, 'h', 'i', 0}));
  // Disposal 2, user input, transparent; 95 ms as 9 hundredths; grey 6 is entry 2.
  EXPECT_EQ(Bytes(out.begin() + comment + 6, out.begin() + comment + 14),
            (Bytes{0x21, 0xF9, 4, 0x0B, 9, 0, 2, 0}));
  // 6 bytes of comment and 8 of graphic control precede the image descriptor, whose flags are at
  // offset 9.
  EXPECT_EQ(out[comment + 14 + 9], 0x00);  // first image: no local table
  EXPECT_EQ(out[afterFirst + 8 + 9], 0x00);
  // 0x80 announces a local table, and size code 0 gives it two entries.
  EXPECT_EQ(out[afterSecond + 8 + 9], 0x80);
  EXPECT_EQ(out.back(), 0x3B);

  const Read back = readAll(out);
  ASSERT_EQ(back.frames.size(), 3u);
  // The delay is stored in hundredths of a second, so 95 ms comes back as 90.
  EXPECT_EQ(back.infos[0], (GifFrameInfo{1, 2, 2, true, 90}));
  EXPECT_TRUE(back.frames[0]->transparent());
  EXPECT_EQ(back.frames[0]->transparentColor(), rgbColour(6, 6, 6));
  EXPECT_FALSE(back.frames[1]->transparent());
  EXPECT_EQ(back.loopCount, 3);
}

TEST(GifWriter, TransparentPixelsOfATrueColourFrameStayTransparent) {
  // White quantizes to its cell's box colour and to the reserved white; the pixels take
  // the reserved white, so the transparent index must be that one too.
  Dib dib = solid24(3, 1, 20, 40, 60);
  {
    DibWriter w(dib);
    w.writePixel(255, 255, 255);
  }
  dib.setTransparent(true);
  dib.setTransparentColor(kWhite);
  GifCompressor gif;
  ByteSink out;
  gif.setStream(&out);
  gif.compress(dib);
  gif.reset();
  const Read back = readAll(out);
  const auto& got = dynamic_cast<const Dib&>(*back.frames[0]);
  ASSERT_TRUE(got.transparent());
  DibReader r(got);
  int red, green, blue;
  ASSERT_TRUE(r.readPixel(red, green, blue));
  // Colours are compared, not indexes. The two whites differ, 248, 252, 248 against 255, 255, 255,
  // so a transparent index on the wrong one would show up here.
  EXPECT_EQ(rgbColour(red, green, blue), got.transparentColor());
  ASSERT_TRUE(r.readPixel(red, green, blue));
  EXPECT_NE(rgbColour(red, green, blue), got.transparentColor());
}

// A frame as the 3-D window draws it: the background, a line and a block of text in the
// ink colour with a ring of blended shades, and a patch of 1024 colours (more cells than
// a palette has entries, so the median cut must merge cells, dark ones too).
struct GraphFrame {
  Dib dib;
  std::vector<std::uint8_t> kind;  // per pixel: 0 background, 1 ink, 2 other
};

// Draws the pixels row by row and records the kind of each at y * width + x, so a test can later
// tell what a quantized pixel started as. Rows 0 to 9 hold background alone.
GraphFrame graphFrame(Rgb bg, Rgb ink) {
  constexpr int kW = 64, kH = 48;
  GraphFrame f{Dib(PixelFormat::Bit24, kW, kH), std::vector<std::uint8_t>(kW * kH, 0)};
  // Integer arithmetic rounds down: from 0 towards 255, one quarter gives 255 / 4 = 63.
  const auto mix = [&](int k) {  // k quarters of ink
    return Rgb{static_cast<std::uint8_t>((bg.r * (4 - k) + ink.r * k) / 4),
               static_cast<std::uint8_t>((bg.g * (4 - k) + ink.g * k) / 4),
               static_cast<std::uint8_t>((bg.b * (4 - k) + ink.b * k) / 4)};
  };
  DibWriter w(f.dib);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      Rgb c = bg;
      std::uint8_t kind = 0;
      const bool text = y >= 24 && y < 30 && x >= 4 && x < 17;
      // A border one pixel wide around the text block; text is excluded so that its pixels stay
      // pure ink.
      const bool ring = y >= 23 && y < 31 && x >= 3 && x < 18 && !text;
      if ((y == 12 && x >= 2 && x < 28) || text) {
        c = ink;
        kind = 1;
      } else if (ring) {
        // The argument runs from 1 to 3, so a ring pixel is never asked for as pure background or
        // pure ink.
        c = mix(1 + (x + y) % 3);
        kind = 2;
      } else if (y >= 10 && y < 42 && x >= 30 && x < 62) {
        // Red and green step by 8 over 32 columns and 32 rows, so the 1024 pixels have 1024
        // different red and green pairs whatever blue is.
        c = {static_cast<std::uint8_t>((x - 30) * 8), static_cast<std::uint8_t>((y - 10) * 8),
             static_cast<std::uint8_t>((x * y) % 256)};
        kind = 2;
      }
      f.kind[static_cast<std::size_t>(y * kW + x)] = kind;
      w.writePixel(c.r, c.g, c.b);
    }
    w.nextRow();
  }
  return f;
}

// The transparent index in a stream's graphic control extension.
int transparentIndexIn(const Bytes& gif) {
  // The extension runs 21 F9 04, flags, two delay bytes, then the index at offset 6. The result is
  // -1 if the pattern does not occur, which callers must check before using it as an index.
  for (std::size_t i = 0; i + 7 < gif.size(); ++i)
    if (gif[i] == 0x21 && gif[i + 1] == 0xF9 && gif[i + 2] == 4) return gif[i + 6];
  return -1;
}

// A recorded frame keeps its background and its ink exactly, and the transparent index is
// the one its background pixels got, on dark backgrounds as on light ones. Dithered, the
// rows above anything drawn carry no error, and the background stays nearly all transparent.
TEST(GifWriter, TransparentBackgroundIsTheIndexTheBackgroundPixelsGot) {
  struct Case {
    const char* name;
    Rgb bg, ink;
  };
  const Case cases[] = {{"black", {0, 0, 0}, {255, 255, 255}},
                        {"navy", {0, 0, 128}, {255, 255, 255}},
                        {"white", {255, 255, 255}, {0, 0, 0}},
                        {"silver", {192, 192, 192}, {0, 0, 0}}};
  for (const Case& c : cases)
    for (const DitherKind dither : {DitherKind::None, DitherKind::FloydSteinberg}) {
      SCOPED_TRACE(std::string(c.name) + (dither == DitherKind::None ? " plain" : " dithered"));
      const GraphFrame f = graphFrame(c.bg, c.ink);
      // The palette is built here and handed to the conversion, so that the test can turn the
      // indexes in the frame and in the stream back into colours.
      const QuantizedPalette palette(f.dib, 256, kKeptExactColours);
      Dib frame = Dib::converted(f.dib, PixelFormat::Bit8, &palette, dither);
      frame.setTransparent(true);
      // Transparency is given as a colour; the writer has to find the index, which is what is
      // being tested.
      frame.setTransparentColor(rgbColour(c.bg.r, c.bg.g, c.bg.b));
      GifCompressor gif;
      ByteSink out;
      gif.setStream(&out);
      gif.compress(frame);
      gif.reset();
      const int t = transparentIndexIn(out);
      ASSERT_GE(t, 0);
      EXPECT_EQ(palette.rgb(t), c.bg);
      int background = 0, transparent = 0;
      for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
          // The frame has 8 bits per pixel, so byte x of a row is the index of column x.
          const int index = frame.imageRow(y)[x];
          const std::uint8_t kind = f.kind[static_cast<std::size_t>(y * frame.width() + x)];
          if (kind == 0) {
            ++background;
            if (index == t) ++transparent;
            // Undithered, the whole background must match. Dithered, the exact check stops at row
            // 10, where the patch begins and error can spread.
            if (dither == DitherKind::None || y < 10) {
              EXPECT_EQ(index, t) << x << "," << y;
            }
          } else if (kind == 1 && dither == DitherKind::None) {
            // Kept to the plain case, because dithering may move an ink pixel to another entry.
            EXPECT_EQ(palette.rgb(index), c.ink) << x << "," << y;
          }
        }
      // At least 95 percent, without division. Of 3072 pixels, 1024 are patch, 26 line and 120
      // text and ring, which leaves 1902 background pixels; at least 1807 must be transparent.
      EXPECT_GE(transparent * 100, background * 95);
    }
}

TEST(GifWriter, SixteenBitFrameDeclaresFiveBitColourResolution) {
  GifCompressor gif;
  ByteSink out;
  Dib dib(PixelFormat::Bit16, 2, 2);
  gif.setStream(&out);
  gif.compress(dib);
  // The field holds the bits per channel less one, so 4 stands for five bits. It is part of the
  // header, so it can be checked before reset.
  EXPECT_EQ((out[10] >> 4) & 7, 4);
}

TEST(GifWriter, InterlacedDitheredFrameReadsBackInRowOrder) {
  // More cells than the palette has boxes: the quantized palette is not exact, so the
  // frame is dithered first; its rows go out in the four interlace passes.
  const int width = 64, height = 11;
  Dib dib(PixelFormat::Bit24, width, height);
  {
    DibWriter w(dib);
    for (int y = 0; y < height; ++y) {
      // Green depends on the row alone, which lets the row averages below reveal rows in the wrong
      // order.
      for (int x = 0; x < width; ++x) w.writePixel(x * 4, y * 20, (x * y * 3) % 256);
      w.nextRow();
    }
  }
  GifCompressor gif;
  gif.interlace = true;
  ByteSink out;
  int reports = 0;
  gif.onProgressReport = [&] { ++reports; };
  gif.setStream(&out);
  gif.compress(dib);
  gif.reset();
  EXPECT_GT(reports, 0);
  // Signature and screen descriptor take 13 bytes, the 256-entry table 768 and the graphic control
  // extension 8.
  const std::size_t descriptor = 13 + 3 * 256 + 8;
  ASSERT_EQ(out[descriptor], 0x2C);
  // 0x40 is the interlace flag, with no local table.
  EXPECT_EQ(out[descriptor + 9], 0x40);
  const Read back = readAll(out);
  ASSERT_EQ(back.frames.size(), 1u);
  DibReader r(dynamic_cast<const Dib&>(*back.frames[0]));
  for (int y = 0; y < height; ++y) {
    int red, green, blue, sum = 0;
    while (r.readPixel(red, green, blue)) sum += green;
    // Dithering changes single pixels but nearly keeps the row average. The tolerance of 6 is well
    // below the 20 between neighbouring rows, so a misplaced row fails.
    EXPECT_NEAR(sum / width, y * 20, 6) << y;
    r.nextRow();
  }
}

TEST(GifWriter, GrayscaleDithersAPaletteFrameToSixtyFourGreys) {
  // Eleven rows of an 8-bit frame, row y in grey y * 25 of its own colour table.
  Dib dib(PixelFormat::Bit8, 16, 11);
  std::vector<Rgb> table;
  for (int y = 0; y < 11; ++y)
    table.push_back({static_cast<std::uint8_t>(y * 25), static_cast<std::uint8_t>(y * 25),
                     static_cast<std::uint8_t>(y * 25)});
  dib.setColourTable(LogicalPalette(table));
  {
    DibWriter w(dib);
    for (int y = 0; y < 11; ++y) {
      // writeIndex returns false once the row is full, so the condition does the filling and the
      // body is empty.
      while (w.writeIndex(y)) {
      }
      w.nextRow();
    }
  }
  for (bool interlace : {false, true}) {
    GifCompressor gif;
    gif.grayscale = true;
    gif.interlace = interlace;
    ByteSink out;
    gif.setStream(&out);
    gif.compress(dib);
    gif.reset();
    EXPECT_EQ(out[10] & 7, 5);  // a global table of 64 entries
    const std::size_t descriptor = 13 + 3 * 64 + 8;
    ASSERT_EQ(out[descriptor], 0x2C);
    EXPECT_EQ(out[descriptor + 9], interlace ? 0x40 : 0x00);
    const Read back = readAll(out);
    DibReader r(dynamic_cast<const Dib&>(*back.frames[0]));
    const LogicalPalette greys(LogicalPalette::Kind::Greys);
    for (int y = 0; y < 11; ++y) {
      int red, green, blue, sum = 0;
      while (r.readPixel(red, green, blue)) {
        EXPECT_TRUE(red == green && green == blue);
        sum += red;
      }
      // The 16 pixels of a row average out to its grey, even if that grey is not among the 64.
      // Rows are 25 apart, so the tolerance of 4 also catches a wrong row order.
      EXPECT_NEAR(sum / 16.0, y * 25, 4) << interlace << " row " << y;
      r.nextRow();
    }
  }
}

TEST(GifWriter, Refusals) {
  GifCompressor gif;
  ByteSink out;
  gif.setStream(&out);
  // The type cannot change while a stream is attached; after the reset below the same call is
  // accepted.
  EXPECT_THROW(gif.setGifType(GifType::Gif87a), EGIFError);
  PlainText t;
  try {
    // No frame has been compressed yet, so there is no global table for the text colours to refer
    // to.
    gif.compressPlainText(t, {});
    FAIL();
  } catch (const EGIFError& e) {
    EXPECT_STREQ(e.what(), "A Global Palette has not been defined");
  }
  gif.reset();
  gif.setGifType(GifType::Gif87a);
  gif.setStream(&out);
  try {
    // There is still no global palette, so this message shows that the GIF type is checked first.
    gif.compressPlainText(t, {});
    FAIL();
  } catch (const EGIFError& e) {
    EXPECT_STREQ(e.what(), "A Plain Text block cannot be encoded under GIF 87a");
  }
  // A count of 0 still asks for a loop block, which is an application extension and does not exist
  // in 87a.
  gif.setLoopCount(0);
  try {
    gif.compress(solid24(1, 1, 0, 0, 0));
    FAIL();
  } catch (const EGIFError& e) {
    EXPECT_STREQ(e.what(), "A Application Extension block cannot be encoded under GIF 87a");
  }
  // A graphic that is neither a bitmap nor plain text, to reach the writer's refusal of other
  // types.
  struct Other final : ExtGraphic {
    int width() const override { return 1; }
    int height() const override { return 1; }
    std::unique_ptr<ExtGraphic> clone() const override { return std::make_unique<Other>(); }
  } other;
  try {
    gif.compressFrame(out, other, {});
    FAIL();
  } catch (const EGIFError& e) {
    EXPECT_STREQ(e.what(), "Unrecognised graphic type");
  }
}

TEST(GifWriter, AbortAtAProgressReport) {
  GifCompressor gif;
  ByteSink out;
  // The request is made from inside compress, which then ends with an exception instead of
  // returning.
  gif.onProgressReport = [&] { gif.requestAbort(); };
  gif.setStream(&out);
  try {
    gif.compress(solid24(4, 40, 1, 2, 3));
    FAIL();
  } catch (const ImagingError& e) {
    EXPECT_STREQ(e.what(), "User Abort");
  }
}

TEST(GifWriter, GlobalPaletteIsRebuiltPerStreamUnlessRetained) {
  GifCompressor gif;
  ByteSink a, b;
  gif.setStream(&a);
  gif.compress(solid24(1, 1, 0, 0, 0));
  gif.reset();
  gif.setStream(&b);
  gif.compress(solid24(1, 1, 255, 0, 0));
  gif.reset();
  // The first table entry, right after the 13 header bytes. It is the quantized red of the second
  // frame; a table kept from the first stream would begin with black.
  EXPECT_EQ(Bytes(b.begin() + 13, b.begin() + 16), (Bytes{248, 0, 0}));
}

TEST(GifReader, LoopCountBlocks) {
  // The argument supplies the sub-blocks after the identifier, including the zero that ends them.
  auto withApp = [](Bytes data) {
    return concat({kHeader, {0x21, 0xFF, 11}, text("NETSCAPE2.0"), data, kImage, {0x3B}});
  };
  EXPECT_EQ(readAll(withApp({3, 1, 0, 0, 0})).loopCount, 0);
  EXPECT_EQ(readAll(withApp({3, 1, 5, 0, 0})).loopCount, 5);
  // The sub-block id is 2 and not 1, so the 5 in it is not taken as a loop count.
  EXPECT_EQ(readAll(withApp({3, 2, 5, 0, 0})).loopCount, 0);
  int events = 0;
  const Bytes data = withApp({3, 2, 5, 0, 0});
  ByteSource in(data);
  GifDecompressor dec;
  dec.onAppExtension = [&](const std::string&, const std::string&,
                           const std::vector<std::uint8_t>&) { ++events; };
  dec.setStream(&in);
  EXPECT_EQ(events, 0);
}

TEST(GifReader, FormatFollowsTheColourCount) {
  auto image = [](int tableCode, bool local) {
    Bytes header = concat({text("GIF89a"), {1, 0, 1, 0, 0, 0, 0}});
    Bytes desc = {0x2C, 0, 0, 0, 0,
                  1,    0, 1, 0, static_cast<std::uint8_t>(local ? 0x80 | tableCode : 0)};
    // Appends a black table of 2 << tableCode entries; code 3 gives 16 entries, or 48 bytes.
    if (local) desc.resize(desc.size() + 3 * (2u << tableCode), 0);
    // 44 01 holds the 3-bit codes clear 4, index 0 and end 5, so the pixel is valid with whichever
    // table applies.
    return concat({header, desc, {0x02, 0x02, 0x44, 0x01, 0x00, 0x3B}});
  };
  auto formatOf = [](const Bytes& data) {
    return dynamic_cast<const Dib&>(*readAll(data).frames[0]).format();
  };
  EXPECT_EQ(formatOf(image(3, true)), PixelFormat::Bit4);   // 16
  EXPECT_EQ(formatOf(image(4, true)), PixelFormat::Bit8);   // 32
  EXPECT_EQ(formatOf(image(0, true)), PixelFormat::Bit4);   // 2
  EXPECT_EQ(formatOf(image(0, false)), PixelFormat::Bit8);  // the 20 default colours
}

TEST(GifReader, GlobalFramePlacesTheImageOnTheBackground) {
  // Screen 4 x 4, background index 0 (black); a 2 x 2 image of index 1 at (1, 1).
  const Bytes data = concat({text("GIF89a"),
                             {4, 0, 4, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255},
                             {0x2C, 1, 0, 1, 0, 2, 0, 2, 0, 0},
                             {0x02, 0x02, 0x8C, 0x53, 0x00, 0x3B}});
  const Read r = readAll(data, true);
  const auto& dib = dynamic_cast<const Dib&>(*r.frames[0]);
  ASSERT_EQ(dib.width(), 4);
  ASSERT_EQ(dib.height(), 4);
  DibReader rd(dib);
  std::string seen;
  while (!rd.endOfImage()) {
    int i;
    while (rd.readIndex(i)) seen += static_cast<char>('0' + i);
    rd.nextRow();
  }
  // Four rows of four: 0000, 0110, 0110, 0000.
  EXPECT_EQ(seen, "0000011001100000");
  // The position is still reported when the image has already been placed on the screen-sized
  // frame.
  EXPECT_EQ(r.infos[0].left, 1);
  EXPECT_EQ(readAll(data).frames[0]->width(), 2);
  // Reaching beyond the screen is refused with the global frame only.
  Bytes beyond = data;
  // 13 header bytes and a 6-byte table put the image separator at 19 and the left position at 20.
  // Left 3 plus width 2 reaches 5 on a screen 4 wide.
  beyond[13 + 6 + 1] = 3;  // left 3
  EXPECT_EQ(errorOf(beyond, true), "Image lies outside the logical screen");
  EXPECT_EQ(errorOf(beyond, false), "");
}

TEST(GifReader, TransparencyAppliesToTheNextImageOnly) {
  // Flags 1 switch transparency on, with index 1, which is white in the global table.
  const Bytes data = concat({kHeader, {0x21, 0xF9, 4, 1, 0, 0, 1, 0}, kImage, kImage, {0x3B}});
  const Read r = readAll(data);
  ASSERT_EQ(r.frames.size(), 2u);
  EXPECT_TRUE(r.frames[0]->transparent());
  EXPECT_EQ(r.frames[0]->transparentColor(), kWhite);
  EXPECT_FALSE(r.frames[1]->transparent());
}

TEST(GifReader, PlainTextBlocks) {
  // The block declares 11 bytes where a plain text header has 12.
  const Bytes bad = concat({kHeader, {0x21, 0x01, 11}, Bytes(11, 0), {0}, kImage, {0x3B}});
  const Read r = readAll(bad);
  ASSERT_EQ(r.frames.size(), 2u);
  // The refused block still yields an entry, a null one, and reading goes on to the image behind
  // it. Callers of readFrame must be ready for null.
  EXPECT_EQ(r.frames[0], nullptr);
  EXPECT_NE(dynamic_cast<Dib*>(r.frames[1].get()), nullptr);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0],
            std::make_pair(4098, std::string("Invalid Length (11) for Plain Text Block")));
  // The 12 bytes are position 0, 0, size 16 x 8, cells of 8 x 8, foreground index 1 and background
  // index 0. The text follows in its own sub-block.
  const Bytes good = concat(
      {kHeader, {0x21, 0x01, 12, 0, 0, 0, 0, 16, 0, 8, 0, 8, 8, 1, 0}, {2, 'O', 'K', 0, 0x3B}});
  const Read t = readAll(good);
  const auto& pt = dynamic_cast<const PlainText&>(*t.frames[0]);
  EXPECT_EQ(pt.text, "OK");
  EXPECT_EQ(pt.width(), 16);
  // The indexes are resolved through the global table, so the block carries colours.
  EXPECT_EQ(pt.foreground, kWhite);
  EXPECT_EQ(pt.background, 0u);
}

TEST(GifReader, SignaturesAndUnknownBlocks) {
  Bytes gif90 = concat({kHeader, kImage, {0x3B}});
  // The signature becomes GIF80a, which gives a warning but does not stop the reading.
  gif90[4] = '0';
  const Read r = readAll(gif90);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0], std::make_pair(4096, std::string("Unknown GIF type")));
  // Label 0x77 with one data byte. The block is skipped as a whole, so the image after it is
  // found; the 21 in the warning is the introducer in hexadecimal.
  const Read u = readAll(concat({kHeader, {0x21, 0x77, 1, 9, 0}, kImage, {0x3B}}));
  ASSERT_EQ(u.warnings.size(), 1u);
  EXPECT_EQ(u.warnings[0].second, "Unknown Block (21) found in GIF stream");
  EXPECT_EQ(u.frames.size(), 1u);
}

TEST(GifReader, DamagedStreams) {
  const Bytes full = concat({kHeader, kImage, {0x3B}});
  Bytes gif87 = concat({kHeader, {0x21, 0xFE, 1, 'x', 0}, kImage, {0x3B}});
  gif87[4] = '7';
  // The screen and the image are two rows high, but the codes are clear, one pixel and end.
  Bytes twoRows = concat({text("GIF89a"),
                          {1, 0, 2, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255},
                          {0x2C, 0, 0, 0, 0, 1, 0, 2, 0, 0},
                          {0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B}});
  Bytes hugeScreen = full;
  // Bytes 6 to 9 are the screen width and height, now 65535 each.
  hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = 0xFF;
  Bytes hugeImage = full;
  // The image separator is at 19 and the position takes 20 to 23, so 24 to 27 are the image width
  // and height.
  hugeImage[24] = hugeImage[25] = hugeImage[26] = hugeImage[27] = 0xFF;
  // Each case gives a stream, the global-frame setting and the exact message expected. The huge
  // screen is read with the global frame on, as a frame of the screen's size is then asked for.
  // The cut stream loses its last four bytes, so a sub-block announces two bytes that do not
  // follow.
  const struct {
    const char* name;
    Bytes data;
    bool globalFrame;
    const char* error;
  } cases[] = {
      {"not GIF", text("GIX89a"), false, "Not a GIF Image stream"},
      {"empty", {}, false, "Not a GIF Image stream"},
      {"short signature", text("GIF8"), false, "Unexpected end of input stream"},
      {"short global table", Bytes(kHeader.begin(), kHeader.end() - 2), false,
       "Unexpected end of input stream"},
      {"short local table", concat({kHeader, {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x81, 1, 2, 3}}), false,
       "Unexpected end of input stream"},
      {"graphic control size 5", concat({kHeader, {0x21, 0xF9, 5, 0, 0, 0, 0, 0, 0}, kImage}),
       false, "Illegal Graphic control block size"},
      {"graphic control unterminated", concat({kHeader, {0x21, 0xF9, 4, 0, 0, 0, 0, 7}, kImage}),
       false, "Block Terminator Expected but none found"},
      {"extension in 87a", gif87, false, "Illegal block (Comment) found in a GIF 87a data stream"},
      {"half the rows", twoRows, false, "Unexpected end of image"},
      {"data cut short", Bytes(full.begin(), full.end() - 4), false,
       "Unexpected end of input stream"},
      {"huge screen", hugeScreen, true, "Invalid logical screen size"},
      {"huge image", hugeImage, false, "Invalid image size in GIF stream"},
      {"zero-width image", concat({kHeader, {0x2C, 0, 0, 0, 0, 0, 0, 1, 0, 0}, {2, 2, 0x4C, 1, 0}}),
       false, "Invalid image size in GIF stream"},
      {"not an image next", concat({kHeader, kImage}), false, "Unexpected end of input stream"},
  };
  // A stream that decoded without error would give an empty string and fail here, as would a
  // different message.
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.data, c.globalFrame), c.error) << c.name;
}

}  // namespace
}  // namespace fw::img

// Palettes, the colour cache against a brute-force nearest-colour search, the median-cut
// quantizer on small images worked by hand, and the Floyd-Steinberg ditherer.
#include "fenwix/imaging/palette.h"

#include <gtest/gtest.h>

#include <random>

#include "fenwix/imaging/dither.h"
#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/iterator.h"

namespace fw::img {
namespace {

// The nearest entry to the centre of a cache cell by the weighted distance
// (2 dR)^2 + (3 dG)^2 + dB^2, ties to the lower index: a full search.
int bruteNearest(const std::vector<Rgb>& entries, int rc, int gc, int bc) {
  const int cr = 8 * rc + 4, cg = 4 * gc + 2, cb = 8 * bc + 4;
  int best = 0;
  long bestD = -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const long dr = 2 * (cr - entries[i].r), dg = 3 * (cg - entries[i].g), db = cb - entries[i].b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

Dib imageOf(int width, int height, const std::function<Rgb(int, int)>& colour) {
  Dib dib(PixelFormat::Bit24, width, height);
  DibWriter w(dib);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      w.writePixel(c.r, c.g, c.b);
    }
    w.nextRow();
  }
  return dib;
}

TEST(Palette, BlackAndWhiteSplitTheGreysAtTheWeightedMidpoint) {
  const LogicalPalette bw(LogicalPalette::Kind::BlackWhite);
  EXPECT_EQ(bw.mapColour(127, 127, 127), 0);
  EXPECT_EQ(bw.mapColour(130, 130, 130), 1);
  EXPECT_EQ(LogicalPalette().mapColour(10, 10, 10), 0);
}

TEST(Palette, ColourCacheEqualsAFullSearchForEveryCell) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    std::vector<Rgb> entries;
    const int n = seed == 1 ? 256 : seed == 2 ? 7 : 40;
    for (int i = 0; i < n; ++i) {
      // Seed 3 draws from few values, so that equal distances (ties) are common.
      const int span = seed == 3 ? 4 : 256, unit = seed == 3 ? 64 : 1;
      entries.push_back({static_cast<std::uint8_t>(rng() % span * unit),
                         static_cast<std::uint8_t>(rng() % span * unit),
                         static_cast<std::uint8_t>(rng() % span * unit)});
    }
    LogicalPalette cached(entries), plain(entries);
    cached.allocateCache();
    int mismatches = 0;
    for (int rc = 0; rc < 32; ++rc)
      for (int gc = 0; gc < 64; ++gc)
        for (int bc = 0; bc < 32; ++bc) {
          const int want = bruteNearest(entries, rc, gc, bc);
          if (cached.mapColour(8 * rc, 4 * gc, 8 * bc) != want) ++mismatches;
          if ((rc + gc + bc) % 7 == 0 &&
              plain.mapColour(8 * rc + 7, 4 * gc + 3, 8 * bc + 7) != want)
            ++mismatches;
        }
    EXPECT_EQ(mismatches, 0) << "seed " << seed;
  }
}

TEST(Palette, AccessorsAndMatching) {
  const LogicalPalette bw(LogicalPalette::Kind::BlackWhite);
  try {
    bw.red(2);
    FAIL();
  } catch (const ELogPalError& e) {
    EXPECT_STREQ(e.what(), "Invalid palette index (2)");
  }
  EXPECT_THROW(bw.rgb(2), ImagingError);
  EXPECT_EQ(bw.colour(1), kWhite);
  const LogicalPalette greys(LogicalPalette::Kind::Greys);
  EXPECT_EQ(greys.count(), 64);
  EXPECT_TRUE(greys.matches(greys));
  std::vector<Rgb> prefix(greys.entries().begin(), greys.entries().begin() + 10);
  EXPECT_TRUE(greys.matches(LogicalPalette(prefix)));
  std::vector<Rgb> changed = greys.entries();
  changed.back().b = 0;
  EXPECT_FALSE(greys.matches(LogicalPalette(changed)));
  EXPECT_FALSE(LogicalPalette(prefix).matches(greys));
}

TEST(Palette, GifSizeCodes) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 0},   {3, 1},   {4, 1},  {5, 2},
                                       {8, 2}, {9, 3}, {128, 6}, {129, 7}, {256, 7}};
  for (auto [n, code] : cases) EXPECT_EQ(gifSizeCode(n), code) << n;
}

TEST(Quantizer, OneColourGivesItsCellCornerAndWhite) {
  const QuantizedPalette q(imageOf(3, 2, [](int, int) { return Rgb{10, 20, 30}; }));
  EXPECT_EQ(q.entries(), (std::vector<Rgb>{{8, 20, 24}, {255, 255, 255}}));
  EXPECT_TRUE(q.exact());
}

TEST(Quantizer, TwoFarColoursSplitOnTheWidestSide) {
  // Cells (1, 5, 3) and (25, 25, 6): red spans 24 x 16 = 384, the widest, cut at 1 + 12.
  // The lower half is the new box, appended after the old one.
  const QuantizedPalette q(imageOf(2, 1, [](int x, int) {
    return x == 0 ? Rgb{10, 20, 30} : Rgb{200, 100, 50};
  }));
  EXPECT_EQ(q.entries(), (std::vector<Rgb>{{200, 100, 48}, {8, 20, 24}, {255, 255, 255}}));
  EXPECT_TRUE(q.exact());
  // A third colour in the second one's cell keeps that box at one cell.
  const QuantizedPalette q3(imageOf(3, 1, [](int x, int) {
    return x == 0 ? Rgb{10, 20, 30} : x == 1 ? Rgb{200, 100, 50} : Rgb{201, 101, 51};
  }));
  EXPECT_EQ(q3.count(), 3);
  EXPECT_TRUE(q3.exact());
}

TEST(Quantizer, BoxColourIsTheRoundedMeanOfItsCellsUpperEnds) {
  // A budget of one box: no split. Cells red 0 and 1 (upper ends 7, 15: mean 11), green 0
  // (3), blue cells 0 and 2 (7, 23: mean 15).
  const QuantizedPalette q(imageOf(2, 1,
                                   [](int x, int) {
                                     return x == 0 ? Rgb{0, 0, 0} : Rgb{8, 0, 16};
                                   }),
                           1);
  EXPECT_EQ(q.entries(), (std::vector<Rgb>{{11, 3, 15}, {255, 255, 255}}));
  EXPECT_FALSE(q.exact());
}

TEST(Quantizer, ManyColoursMapLikeAFullSearch) {
  const Dib image = imageOf(64, 48, [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5),
               static_cast<std::uint8_t>((x * y) % 256)};
  });
  QuantizedPalette q(image, 256);
  ASSERT_EQ(q.count(), 256);
  EXPECT_EQ(q.entries().back(), (Rgb{255, 255, 255}));
  EXPECT_FALSE(q.exact());
  // A box of one cell keeps its own cell; every other cell gets the nearest entry.
  std::vector<int> own(LogicalPalette::kCells, -1);
  {
    DibReader r(image);
    while (!r.endOfImage()) {
      int red, green, blue;
      while (r.readPixel(red, green, blue)) {
        const int cell = LogicalPalette::cellOf(red, green, blue);
        for (int i = 0; i < q.count() - 1; ++i) {
          const Rgb& e = q.entries()[static_cast<std::size_t>(i)];
          if (own[static_cast<std::size_t>(cell)] < 0 && e.r == (red & ~7) && e.g == (green & ~3) &&
              e.b == (blue & ~7))
            own[static_cast<std::size_t>(cell)] = i;
        }
      }
      r.nextRow();
    }
  }
  int mismatches = 0;
  for (int rc = 0; rc < 32; ++rc)
    for (int gc = 0; gc < 64; ++gc)
      for (int bc = 0; bc < 32; ++bc) {
        const int cell = (rc * 64 + gc) * 32 + bc;
        const int want = own[static_cast<std::size_t>(cell)] >= 0
                             ? own[static_cast<std::size_t>(cell)]
                             : bruteNearest(q.entries(), rc, gc, bc);
        if (q.mapColour(8 * rc, 4 * gc, 8 * bc) != want) ++mismatches;
      }
  EXPECT_EQ(mismatches, 0);
}

// 5000 pixels: black 4000, red 300, white 200 (always the last entry, so never kept), a
// near-black in black's cell 100 (the cell answers one kept colour: black), one grey
// pixel (under one in a thousand). Kept: black, then red; the median cut takes the rest.
TEST(Quantizer, KeptExactColoursComeFirstAndKeepTheirPixelsThroughACopy) {
  const Dib image = imageOf(100, 50, [](int x, int y) {
    if (y == 0 && x == 0) return Rgb{40, 40, 40};
    if (y < 3) return Rgb{200, 10, 10};    // 300
    if (y < 5) return Rgb{255, 255, 255};  // 200
    if (y == 5) return Rgb{1, 1, 1};       // 100
    return Rgb{0, 0, 0};                   // 4000 (less the grey)
  });
  const QuantizedPalette q(image, 256, kKeptExactColours);
  ASSERT_GE(q.count(), 4);
  EXPECT_EQ(q.entries()[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(q.entries()[1], (Rgb{200, 10, 10}));
  EXPECT_EQ(q.entries().back(), (Rgb{255, 255, 255}));
  // A writer maps through its own copy: with or without a cache, the kept colours'
  // cells (white's too) answer their own entries, and the one grey pixel its cell corner.
  LogicalPalette copy(q);
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(copy.mapColour(0, 0, 0), 0) << pass;
    EXPECT_EQ(copy.mapColour(1, 1, 1), 0) << pass;
    EXPECT_EQ(copy.mapColour(200, 10, 10), 1) << pass;
    EXPECT_EQ(copy.mapColour(255, 255, 255), copy.count() - 1) << pass;
    EXPECT_EQ(copy.rgb(copy.mapColour(40, 40, 40)), (Rgb{40, 40, 40})) << pass;
    copy.allocateCache();
  }

  // Kept colours alone leave nothing to cut: those colours and white.
  const QuantizedPalette two(imageOf(4, 1,
                                     [](int x, int) {
                                       return x < 2 ? Rgb{0, 0, 128} : Rgb{10, 20, 30};
                                     }),
                             256, kKeptExactColours);
  EXPECT_EQ(two.entries(), (std::vector<Rgb>{{0, 0, 128}, {10, 20, 30}, {255, 255, 255}}));
}

TEST(Quantizer, Errors) {
  const Dib image = imageOf(1, 1, [](int, int) { return Rgb{1, 2, 3}; });
  try {
    QuantizedPalette q(image, 257);
    FAIL();
  } catch (const EQuantError& e) {
    EXPECT_STREQ(e.what(), "Too Many Colours Required");
  }
  QuantizedPalette q(image);
  try {
    q.build(image);
    FAIL();
  } catch (const ImagingError& e) {
    EXPECT_STREQ(e.what(), "Cannot rebuild a Histogram");
  }
}

TEST(Dither, ErrorLimit) {
  const std::pair<int, int> cases[] = {{0, 0},   {15, 15}, {16, 16},   {17, 17},   {18, 17},
                                       {47, 32}, {48, 32}, {-20, -18}, {-255, -32}};
  for (auto [e, want] : cases) EXPECT_EQ(FSDitherer::limit(e), want) << e;
}

TEST(Dither, FloydSteinbergSerpentineOnMidGrey) {
  // Worked by hand: grey 128 on black and white (128 alone maps to white). Row 0 runs
  // right to left: column 1 goes white (error -127); column 0 gets (-889 + 8) / 16 = -55,
  // limited to -32: 96, black (error 96). Row 1 runs left to right: column 0 gets
  // (353 + 8) / 16 = 22, limited to 19: 147, white; column 1 gets (-756 - 347 + 8) / 16 =
  // -68, limited to -32: 96, black. Walked left to right first, row 0 would be reversed.
  const Dib grey = imageOf(2, 2, [](int, int) { return Rgb{128, 128, 128}; });
  const LogicalPalette bw(LogicalPalette::Kind::BlackWhite);
  const Dib out = Dib::converted(grey, PixelFormat::Bit8, &bw, DitherKind::FloydSteinberg);
  EXPECT_EQ(out.imageRow(0)[0], 0);
  EXPECT_EQ(out.imageRow(0)[1], 1);
  EXPECT_EQ(out.imageRow(1)[0], 1);
  EXPECT_EQ(out.imageRow(1)[1], 0);
  const Dib plain = Dib::converted(grey, PixelFormat::Bit8, &bw, DitherKind::None);
  EXPECT_EQ(plain.imageRow(0)[0], 1);
  EXPECT_EQ(plain.imageRow(1)[1], 1);
}

}  // namespace
}  // namespace fw::img

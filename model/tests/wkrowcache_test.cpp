// The grid's row cache: every text equals the sheet's own cell read, a page costs one
// pass over the file, and the cache stays bounded on a sheet with a doubled stride.
#include "fenwix/model/wkrowcache.h"

#include "fenwix/wk1/codec.h"
#include "fw_test.h"

namespace {

using namespace fw::model;
namespace wk1 = fw::wk1;

// A matrix sheet of n rows and 3 columns: integers, numbers and a long label per row.
std::string MakeSheet(int n) {
  std::string b;
  wk1::appendBof(b, wk1::kVersionWks);
  wk1::appendInteger(b, 0, 0, static_cast<std::int16_t>(n > 32767 ? 0 : n));
  wk1::appendLabel(b, 1, 0, "Stands");
  wk1::appendInteger(b, 0, 1, 3);
  wk1::appendLabel(b, 1, 1, "Species");
  for (int c = 1; c <= 3; ++c) {
    wk1::appendLabel(b, c, 2, "Q");
    wk1::appendLabel(b, c, 3, "sp" + std::to_string(c));
  }
  for (int r = 0; r < n; ++r) {
    wk1::appendLabel(b, 0, r + 4, "unit" + std::to_string(r) + "_with_a_long_name");
    wk1::appendInteger(b, 1, r + 4, static_cast<std::int16_t>(r % 1000));
    wk1::appendNumber(b, 2, r + 4, r / 3.0);
    // column 3 left empty on odd rows
    if (r % 2 == 0) wk1::appendNumber(b, 3, r + 4, 1e-7 * r);
  }
  wk1::appendEof(b);
  return b;
}

TEST(WkRowCache, TextsMatchCellReadsWithOnePassPerPage) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "m.wk1", MakeSheet(300));
  WkSheet sheet(dir / "m.wk1");
  sheet.SetupIndex(true);
  WkRowCache cache(sheet);
  for (int r = 0; r < sheet.GridRows; ++r)
    for (int c = 0; c < sheet.GridCols + 1; ++c) {
      std::string expect;
      ASSERT_TRUE(sheet.GetCell(c, r, expect));
      ASSERT_EQ(cache.Text(c, r), expect) << "cell " << c << "," << r;
    }
  EXPECT_EQ(cache.Text(1, 10), "6");
  EXPECT_EQ(cache.Text(0, 4), "unit0_with_a_long");  // labels shown cut to 17
  EXPECT_EQ(cache.PageReads(),
            (sheet.GridRows + WkRowCache::kPageRows - 1) / WkRowCache::kPageRows);
  // Painting the same cells again reads nothing.
  const int reads = cache.PageReads();
  for (int r = 0; r < 64; ++r) cache.Text(2, r);
  EXPECT_EQ(cache.PageReads(), reads);
}

TEST(WkRowCache, LargeSheetWithDoubledStride) {
  fwtest::TempDir dir;
  const int n = 20481;
  fwtest::writeFile(dir / "big.wk1", MakeSheet(n));
  WkSheet sheet(dir / "big.wk1");
  sheet.SetupIndex(false);
  sheet.SetupIndex(true);
  ASSERT_GT(sheet.IndexStride, 1);
  WkRowCache cache(sheet);
  for (int r : {4, 5, 4000, 20000, n + 3}) {
    std::string expect;
    sheet.GetCell(2, r, expect);
    EXPECT_EQ(cache.Text(2, r), expect) << r;
  }
  for (int r = 0; r < n; r += 64) cache.Text(1, r);  // far more pages than the cache keeps
  EXPECT_EQ(cache.Text(1, n + 3), std::to_string((n - 1) % 1000));
}

TEST(WkRowCache, MissingFileReportsFailure) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "m.wk1", MakeSheet(5));
  WkSheet sheet(dir / "m.wk1");
  sheet.SetupIndex(true);
  std::filesystem::remove(dir / "m.wk1");
  WkRowCache cache(sheet);
  bool ok = true;
  EXPECT_EQ(cache.Text(1, 5, &ok), "");
  EXPECT_FALSE(ok);
}

}  // namespace

// Input and output matrices in the run frame: what the error file says when a
// worksheet is missing, too small or cannot be written, and a clean round trip.
#include "fenwix/engine/wkmatrix.h"

#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

using namespace fw::eng;
namespace wk1 = fw::wk1;

// Builds a worksheet of n rows and two quantitative columns, with cells addressed as column, row
// from 0. The first two sheet rows hold the counts and entity labels, the next two the types and
// names, so data start at sheet row 4. Row names count from 1 but values from 0: r3 holds 2 and
// 20.
std::string sheet(int n) {
  std::string b;
  wk1::appendBof(b, wk1::kVersionWk1);
  wk1::appendInteger(b, 0, 0, static_cast<std::int16_t>(n));
  wk1::appendLabel(b, 1, 0, "Stands");
  wk1::appendInteger(b, 0, 1, 2);
  wk1::appendLabel(b, 1, 1, "Species");
  wk1::appendLabel(b, 1, 2, "Q");
  wk1::appendLabel(b, 2, 2, "Q");
  wk1::appendLabel(b, 1, 3, "a");
  wk1::appendLabel(b, 2, 3, "b");
  for (int i = 0; i < n; ++i) {
    wk1::appendLabel(b, 0, 4 + i, "r" + std::to_string(i + 1));
    wk1::appendNumber(b, 1, 4 + i, i);
    wk1::appendNumber(b, 2, 4 + i, 10 * i);
  }
  wk1::appendEof(b);
  return b;
}

// Members are constructed in this order, so the working directory has changed before the context
// exists and bare file names resolve inside the temporary folder.
class WkMatrix : public ::testing::Test {
 protected:
  fwtest::TempDir dir;
  fwtest::ChangeDir cd{dir.path()};
  RunContext ctx{"TESTENG", nullptr};
  std::string errorFile() {
    // The run is ended before its error file is read, so call this after the step under test.
    ctx.finish();
    return fwtest::readFile(dir / fw::files::kError);
  }
};

TEST_F(WkMatrix, ReadsTransposedAndWritesBack) {
  fwtest::writeFile(dir / fw::files::kWork, sheet(3));
  Matrix m;
  ASSERT_TRUE(readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, "Reading main matrix...",
                         Orientation::Transposed, {1, 3}, m));
  ASSERT_EQ(m.nrows, 2);
  ASSERT_EQ(m.ncols, 3);
  // Sheet column b becomes matrix row 1 and sheet row r3 becomes column 2, hence 10 * 2 = 20.
  EXPECT_EQ(m.x(1, 2), 20.0f);
  EXPECT_EQ(m.colname[2], "r3      ");
  int lastPos = 0;
  // Transposing on the way out restores the 3 by 2 sheet, so the second transposed read must
  // reproduce m exactly.
  ASSERT_TRUE(writeMatrix(ctx, fw::files::kTemp, m, Orientation::Transposed, true, lastPos));
  Matrix back;
  ASSERT_TRUE(
      readMatrix(ctx, fw::files::kTemp, CTX_RDMAIN, "", Orientation::Transposed, {1}, back));
  EXPECT_EQ(back.xmat, m.xmat);
  EXPECT_EQ(back.rowname, m.rowname);
  EXPECT_EQ(back.colname, m.colname);
  ctx.finish();
  EXPECT_FALSE(std::filesystem::exists(dir / fw::files::kError));
}

TEST_F(WkMatrix, MissingWorksheet) {
  Matrix m;
  EXPECT_FALSE(readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, "", Orientation::Straight, {1}, m));
  EXPECT_EQ(errorFile(), "Error reading main matrix.\r\nCould not find or open input file.\r\n");
}

TEST_F(WkMatrix, OneRowIsTooSmall) {
  // Two columns are announced, so the row count alone is at fault.
  fwtest::writeFile(dir / fw::files::kWork2, sheet(1));
  Matrix m;
  EXPECT_FALSE(readMatrix(ctx, fw::files::kWork2, CTX_RDSECOND, "", Orientation::Straight, {1}, m));
  EXPECT_EQ(errorFile(), "Error reading second matrix.\r\n Row:     1\r\nMatrix too small.\r\n");
}

TEST_F(WkMatrix, WriteFailuresAreReportedOnce) {
  Matrix m;
  m.allocate(2, 1);
  int lastPos = 0;
  // The parent folder is never created, so opening fails; CTX_WRTEMP selects the "temporary file"
  // heading, which the later call without it does not get.
  EXPECT_FALSE(writeMatrix(ctx, dir / "missing" / "TEMP.WK1", m, Orientation::Straight, true,
                           lastPos, CTX_WRTEMP));
  // The last line names the file and why.
  EXPECT_EQ(errorFile(),
            "Error writing temporary file.\r\nError opening output file.\r\nCould "
            "not create a new file beside " +
                (dir / "missing" / "TEMP.WK1").string() + ": " +
                std::make_error_code(std::errc::no_such_file_or_directory).message() + "\r\n");

  // errorFile() has already finished ctx, so the second failure needs its own context; its text
  // replaces the first report.
  RunContext again("TESTENG", nullptr);
  Matrix big;
  // One row over the limit: 32,764 data rows plus the four header rows make 32,768.
  big.allocate(32765, 1);
  EXPECT_FALSE(writeMatrix(again, fw::files::kTemp, big, Orientation::Straight, true, lastPos));
  EXPECT_TRUE(again.err.reported);
  again.finish();
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kError),
            "Error writing spreadsheet file.\r\nThe worksheet would have 32,765 rows; a worksheet "
            "holds at most 32,764.\r\n");
}

}  // namespace

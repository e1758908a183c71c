// The error file's exact bytes for a table of quadruples, worked out by hand from
// the message and context tables: context lines, the " Row:" line rules, the
// number and name lines, and the wordings of the older engines.
#include "fenwix/engine/errmsg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

using namespace fw::eng;

namespace {

struct MessageCase {
  const char* id;
  int code, context, number;
  const char* name;
  ErrorTable table;
  const char* want;
};

// clang-format off
const MessageCase kCases[] = {
  {"options item", 15, 6, 61, "", ErrorTable::Full,
   "Check for possible\r\n mixed or multiple version numbers of Fenwix.\r\n"
   "Error reading Fenwix options file.\r\nItem:    61\r\n"},
  {"options item 0", 15, 6, 0, "", ErrorTable::Full,
   "Check for possible\r\n mixed or multiple version numbers of Fenwix.\r\nError reading Fenwix options file.\r\n"},
  {"row line", 8, 1, 3, "", ErrorTable::Full,
   "Error reading main matrix.\r\n Row:     3\r\nError reading variable types.\r\n"},
  {"row 12", 5, 2, 12, "", ErrorTable::Full,
   "Error reading second matrix.\r\n Row:    12\r\nMatrix too small.\r\n"},
  {"no row line for 0", 8, 1, 0, "", ErrorTable::Full,
   "Error reading main matrix.\r\nError reading variable types.\r\n"},
  {"negative row", 3, 11, -5, "", ErrorTable::Full,
   "Error writing main matrix.\r\n Row:    -5\r\nData read error.\r\n"},
  {"a cancel while the main matrix is read", 50, 1, 4, "", ErrorTable::Full,
   "Program interrupted by user.\r\n"},
  {"a cancel while a graph file is written", 50, 13, 0, "", ErrorTable::Scaler,
   "Program interrupted by user.\r\n"},
  {"row too wide", 3, 42, 1234567, "", ErrorTable::Full,
   "Error writing predictor matrix.\r\n Row:******\r\nData read error.\r\n"},
  {"no row line for graph", 2, 3, 7, "", ErrorTable::Full,
   "Error reading graph file.\r\nOut of data, unexpected end of file.\r\n"},
  {"cancel", 50, 0, 0, "", ErrorTable::Full, "Program interrupted by user.\r\n"},
  {"zero variance without number", 26, 0, 0, "ALT", ErrorTable::Full,
   "Zero variance in one or more variables;\r\nattempt to divide by zero.\r\n"},
  {"zero variance with number", 26, 0, 4, "ALT", ErrorTable::Full,
   "Zero variance in one or more variables;\r\nattempt to divide by zero.\r\n"
   "Variable number     4       Name: ALT     \r\n"},
  {"relativizing sum", 27, 0, 12, "LONGNAME9", ErrorTable::Full,
   "Sum for relativizing is zero; cannot divide by zero\r\nVariable number    12       Name: LONGNAME\r\n"},
  {"empty variables", 63, 0, 2, "X", ErrorTable::Full,
   "Empty variables; attempt to divide by zero.\r\nVariable number     2   Name: X       \r\n"},
  {"empty columns", 76, 0, 9, "", ErrorTable::Full,
   "Delete empty columns from matrix, then rerun\r\nColumn number     9\r\n"},
  {"empty rows without number", 77, 0, 0, "", ErrorTable::Full,
   "Delete empty rows from matrix, then rerun\r\n"},
  {"decorana count 0", 112, 0, 0, "", ErrorTable::Full,
   "Are data in decorana condensed format?\r\nNumber of items per data line is incorrect.\r\n"
   "         0 read as number of items/line.\r\n"},
  {"wizard node", 240, 0, 31, "", ErrorTable::Full,
   "Unknown node number in wizard.\r\nNode number:          31\r\n"},
  {"name inside line", 193, 0, 0, "Y1", ErrorTable::Full,
   "Selected response variable Y1       not found in response matrix.\r\n"},
  {"name first", 244, 0, 0, "Block", ErrorTable::Full, "Block    has unbalanced group sizes.\r\n"},
  {"joined pieces", 241, 0, 0, "", ErrorTable::Full,
   "Too many bins (categories) to plot a discrete distribution. Please select continuous distribution.\r\n"},
  {"leading blank", 57, 0, 0, "", ErrorTable::Full, " Out of data reading CHOICES.TMP\r\n"},
  {"five lines", 115, 0, 0, "", ErrorTable::Full,
   "2nd matrix is empty after excluding categorical variables. \r\n"
   "Consider recoding categorical variables into binary \r\n"
   "variables (0/1 dummy variables) treated as \r\n"
   "Quantitative.  A variable with n classes should be \r\n"
   "represented by n-1 dummy variables.\r\n"},
  {"code not in table", 23, 3, 0, "", ErrorTable::Full, "Error reading graph file.\r\n"},
  {"context not in table", 4, 25, 9, "", ErrorTable::Full, "Matrix too large.\r\n"},
  {"nothing", 0, 0, 0, "", ErrorTable::Full, ""},
  {"gauge missing", 178, 0, 0, "", ErrorTable::Full, "Could not use meter.dll -- incomplete copy.\r\n"},
  {"shuffle full", 186, 0, 0, "", ErrorTable::Full,
   "Shuffling data resulted in undefined distances\r\nover 10,000 times. Abandoning effort to shuffle.\r\n"
   "See Help | Frequently Asked Questions | FAQ on NMS\r\n"},
  {"shuffle older", 186, 0, 0, "", ErrorTable::Linkage,
   "Shuffling data resulted in undefined distances\r\nover 10,000 times. Abandoning effort to shuffle\r\n"},
  {"bins older", 241, 0, 0, "", ErrorTable::Scaler, "Too many bins to plot discrete distribution\r\n"},
  {"factorial older", 243, 0, 0, "", ErrorTable::Placer, "Overflow calculating factorial\r\n"},
  {"factorial Modify", 243, 0, 0, "", ErrorTable::Modify,
   "Cannot calculate factorial with these data.\r\n Try selecting a continuous distribution instead of discrete.\r\n"},
  {"254 absent in Linkage", 254, 1, 0, "", ErrorTable::Linkage, "Error reading main matrix.\r\n"},
  {"252 kept in Scaler", 252, 0, 0, "", ErrorTable::Scaler,
   "Unequal cell sizes not permitted.  See result file for details.\r\n"},
  {"252 absent in Placer", 252, 0, 0, "", ErrorTable::Placer, ""},
  {"251 kept in Placer", 251, 0, 0, "", ErrorTable::Placer,
   "Dominance curves require 3 or more columns in the main matrix.\r\n"},
  {"251 absent in Modify", 251, 0, 0, "", ErrorTable::Modify, ""},
  {"253 absent in Scaler", 253, 0, 7, "", ErrorTable::Scaler, ""},
  {"253 in Full", 253, 0, 7, "", ErrorTable::Full, "Cannot relativize by max=0\r\nColumn number     7\r\n"},
  {"255 names the data row and the column", 255, 48, 3, "sp2", ErrorTable::Modify,
   "Error writing new matrix.\r\n Row:     3\r\n"
   "A value is not a finite single-precision number\r\n(too large, or undefined).  Column: sp2     \r\n"},
};
// clang-format on

}  // namespace

TEST(ErrorFile, ExactBytesForATableOfQuadruples) {
  for (const MessageCase& c : kCases)
    EXPECT_EQ(errorFileText(c.code, c.context, c.number, c.name, c.table), c.want) << c.id;
}

TEST(ErrorFile, EveryCodeOfTheTableWritesAMessage) {
  int written = 0;
  for (int code = -20; code <= 400; ++code)
    if (!errorFileText(code, 0, 1, "NAME", ErrorTable::Full).empty()) ++written;
  // With 294-296 (excluded codes that are no group, a negative distance), 301-305 (values
  // below or beyond single precision, no axis), 306-307 (values that are not counts,
  // densities below single precision), 308 (values too small for their densities), 309
  // (normalizing with a division by totals) and 310 (cut levels between thousandths).
  EXPECT_EQ(written, 234);
  for (int code : {-11, 23, 24, 28, 29, 53, 56, 78, 79, 88, 89, 92, 94, 103, 109, 121, 162, 271})
    EXPECT_EQ(errorFileText(code, 0, 0, ""), "") << code;
}

TEST(ErrorFile, EnginesGetTheirTableVariant) {
  EXPECT_EQ(errorTableFor("PORTER"), ErrorTable::Full);
  EXPECT_EQ(errorTableFor("DENSITY"), ErrorTable::Linkage);
  EXPECT_EQ(errorTableFor("MODIFY"), ErrorTable::Modify);
  EXPECT_EQ(errorTableFor("MATCORR"), ErrorTable::Scaler);
  EXPECT_EQ(errorTableFor("JUMBLE"), ErrorTable::Placer);
  EXPECT_EQ(errorTableFor("NOSUCH"), ErrorTable::Full);
}

TEST(ErrorFile, ReporterReplacesTheFileInTheWorkingFolder) {
  fwtest::TempDir dir;
  fwtest::ChangeDir cd(dir.path());
  fwtest::writeFile(dir / fw::files::kError, "old content that is longer than the new\r\n");
  EngineError e;
  e.set(kErrCancelled);
  EXPECT_TRUE(ERRMSG(e));
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kError), "Program interrupted by user.\r\n");
  EXPECT_TRUE(ERRMSG(0, 0, 0, ""));
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kError), "");
}

TEST(ErrorFile, AnUnwritableFolderDropsTheReport) {
  fwtest::TempDir dir;
  EngineError e;
  e.set(kErrMemory);
  EXPECT_FALSE(writeErrorFile(dir / "no such folder" / fw::files::kError, e));
}

// A report that cannot be written where it belongs (here a folder stands at its name, as a
// full disk or a folder made read-only would refuse it) never takes a file of the user's that
// happens to have the room's name: the file keeps its bytes, whether it is shorter or longer
// than the report, and the report is dropped.
TEST(ErrorFile, AFileOfTheUsersAtTheRoomsNameIsNeverTheReport) {
  for (const std::string& mine : {std::string("notes"), std::string(4096, 'n')}) {
    fwtest::TempDir dir;
    const std::filesystem::path file = dir / fw::files::kError;
    std::filesystem::create_directory(file);
    fwtest::writeFile(dir / fw::files::kErrorReserve, mine);
    EngineError e;
    e.set(kErrMemory);
    EXPECT_FALSE(writeErrorFile(file, e));
    EXPECT_EQ(fwtest::readFile(dir / fw::files::kErrorReserve), mine);
    EXPECT_TRUE(std::filesystem::is_directory(file));
  }
}

// A really full disk: without the room held by the run the report is lost (the file stays
// empty); with it the report is written in full.
TEST(ErrorFile, OnAFullDiskTheReportTakesTheRoomTheRunHeld) {
  fwtest::TempDir dir;
  fwtest::SmallDisk disk(dir / "disk");
  if (!disk) GTEST_SKIP() << "no small disk can be mounted here";
  const std::filesystem::path file = disk.path() / fw::files::kError;
  EngineError e;
  e.set(kErrMemory);
  e.detail = "Could not write RESULT.TXT: not enough space on the disk";
  disk.fill();
  EXPECT_FALSE(writeErrorFile(file, e));
  EXPECT_EQ(fwtest::readFile(file), "");

  std::filesystem::remove(disk.path() / ".filler");
  {
    fw::platform::SpaceReserve reserve(disk.path() / fw::files::kErrorReserve,
                                       fw::files::kErrorReserveBytes);
    ASSERT_TRUE(reserve.held());
    disk.fill();
    EXPECT_TRUE(fw::platform::DiskFull(disk.path()));
    ASSERT_TRUE(writeErrorFile(file, e));
    EXPECT_FALSE(std::filesystem::exists(disk.path() / fw::files::kErrorReserve));
  }
  const std::string text = fwtest::readFile(file);
  EXPECT_EQ(text.substr(0, errorFileText(e).size()), errorFileText(e));
  EXPECT_NE(text.find("RESULT.TXT: not enough space on the disk"), std::string::npos);
}

// A disk with less room than the run asks to hold (12 KiB of 16): the run holds what there
// is, and the report is written into that room, with no block left on the disk.
TEST(ErrorFile, ANearlyFullDiskStillHoldsRoomForTheReport) {
  fwtest::TempDir dir;
  fwtest::SmallDisk disk(dir / "disk");
  if (!disk) GTEST_SKIP() << "no small disk can be mounted here";
  const std::filesystem::path file = disk.path() / fw::files::kError;
  EngineError e;
  e.set(kErrWriteTemp, CTX_WRTEMP);
  e.detail = "Could not write CCA.LOG: not enough space on the disk";
  disk.fill(12 * 1024);
  fw::platform::SpaceReserve reserve(disk.path() / fw::files::kErrorReserve,
                                     fw::files::kErrorReserveBytes);
  ASSERT_TRUE(reserve.held());
  EXPECT_EQ(reserve.bytes(), 8u * 1024);
  std::filesystem::remove(disk.path() / ".filler");
  disk.fill();
  ASSERT_TRUE(writeErrorFile(file, e));
  EXPECT_EQ(fwtest::readFile(file),
            "Error writing temporary file.\r\nError writing temporary file.\r\n"
            "Could not write CCA.LOG: not enough space on the disk\r\n");
  EXPECT_FALSE(std::filesystem::exists(disk.path() / fw::files::kErrorReserve));
}

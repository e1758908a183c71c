// The NMS stress file: the writer's lines in their fixed columns, and the reader on
// written files of both kinds and on damaged files with their messages.
#include "fenwix/results/strfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fw_test.h"

namespace fw::stress {
namespace {

TEST(StressWriter, HeadAndLinesInTheirColumns) {
  EXPECT_EQ(head(true, "NMS run", 3),
            "Stress\r\nBoth\r\nNMS run" + std::string(73, ' ') + "\r\n   3\r\n");
  EXPECT_EQ(head(false, std::string(90, 'x'), 12),
            "Stress\r\nReal\r\n" + std::string(80, 'x') + "\r\n  12\r\n");
  EXPECT_EQ(realLine(12.5f, 13.0f, 20.25f), "   12.500   13.000   20.250\r\n");
  EXPECT_EQ(bothLine(1.0f, 2.0f, 3.0f, 40.5f, 45.125f, 50.0f),
            "    1.000    2.000    3.000   40.500   45.125   50.000\r\n");
  // Three decimals in nine columns leave room for 4 digits before the point and its
  // blank; a larger value, and one whose digits the decimals would cut to fewer than
  // the exponent form holds (0.0123), take the exponent form of nine columns.
  EXPECT_EQ(realLine(123456.0f, 0.0123f, 2.5f), " 1.23E+05 1.23E-02    2.500\r\n");
}

struct Files {
  fwtest::TempDir dir;
  std::filesystem::path write(const std::string& text) {
    fwtest::writeFile(dir / "STRESS.STR", text);
    return dir / "STRESS.STR";
  }
};

TEST(StressReader, ReadsWhatTheWriterWrote) {
  Files f;
  StressCurves c;
  ASSERT_EQ(readStressFile(f.write(head(true, "  NMS run  ", 2) +
                                   bothLine(30.5f, 31.0f, 32.0f, 45.0f, 50.0f, 55.5f) +
                                   bothLine(10.0f, 11.0f, 12.0f, 30.0f, 35.0f, 41.0f)),
                           c)
                .status,
            ReadStatus::Ok);
  EXPECT_EQ(c.title, "NMS run");
  EXPECT_TRUE(c.HasRandomizedData);
  EXPECT_EQ(c.DimensionCount, 2);
  ASSERT_EQ(c.points.size(), 2u);
  EXPECT_FLOAT_EQ(c.points[0].RealStress, 30.5f);
  EXPECT_FLOAT_EQ(c.points[0].RandomizedMin, 45.0f);
  EXPECT_FLOAT_EQ(c.points[0].RandomizedMean, 50.0f);
  EXPECT_FLOAT_EQ(c.points[0].RandomizedMax, 55.5f);
  EXPECT_FLOAT_EQ(c.points[1].RealStress, 10.0f);
  EXPECT_FLOAT_EQ(c.MaxRealStress, 30.5f);
  EXPECT_FLOAT_EQ(c.MaxRandomizedStress, 55.5f);

  // Real data alone: the randomized columns are not read; an empty line stores
  // nothing but counts.
  ASSERT_EQ(readStressFile(f.write(head(false, "t", 3) + realLine(20.0f, 21.0f, 22.0f) + "\r\n" +
                                   realLine(9.0f, 9.5f, 10.0f) + realLine(5.0f, 5.0f, 5.0f)),
                           c)
                .status,
            ReadStatus::Ok);
  EXPECT_FALSE(c.HasRandomizedData);
  ASSERT_EQ(c.points.size(), 2u);
  EXPECT_FLOAT_EQ(c.points[1].RealStress, 9.0f);
  EXPECT_EQ(c.points[1].RandomizedMax, 0.0f);
  EXPECT_FLOAT_EQ(c.MaxRandomizedStress, -3.4e38f);
}

TEST(StressReader, DamagedFilesAreInvalidWithTheLineOfTheMessage) {
  const std::string both = head(true, "t", 3);
  const std::string good = bothLine(1, 2, 3, 4, 5, 6);
  const struct {
    const char* name;
    std::string text;
    int line;
  } cases[] = {
      {"first line not Stress", "stress\r\nBoth\r\nt\r\n   1\r\n", 0},
      {"kind neither Both nor Real", "Stress\r\nBoth \r\nt\r\n   1\r\n", 0},
      {"count missing", "Stress\r\nReal\r\nt\r\n", 0},
      {"count not a whole number", "Stress\r\nReal\r\nt\r\n  2.5\r\n", 0},
      {"count of zero", "Stress\r\nReal\r\nt\r\n   0\r\n", 0},
      {"head without a data line", head(false, "t", 4), 0},
      {"only empty data lines", head(false, "t", 2) + "\r\n\r\n", 0},
      {"first value line bad", both + "   abc\r\n", 0},
      {"asterisks on the third line", both + good + good + realLine(1e6f, 0, 0), 7},
      {"randomized columns missing", both + good + realLine(1, 2, 3), 6},
  };
  for (const auto& c : cases) {
    Files f;
    StressCurves out;
    const ReadResult r = readStressFile(f.write(c.text), out);
    EXPECT_EQ(r.status, ReadStatus::Invalid) << c.name;
    EXPECT_EQ(r.line, c.line) << c.name;
  }
  EXPECT_EQ(invalidMessage("S.STR", {ReadStatus::Invalid, 7}),
            "S.STR invalid stress file. Error in line 7");
  EXPECT_EQ(invalidMessage("S.STR", {ReadStatus::Invalid, 0}), "S.STR invalid stress file.");
}

// A field that is no number is refused in whichever column it stands, also one the plot
// does not draw (the real data's mean and highest), naming its line once a record is stored.
TEST(StressReader, EveryColumnIsANumberOrTheFileIsInvalid) {
  const std::string nan = "      nan";
  for (const bool randomized : {true, false}) {
    const std::string good = randomized ? bothLine(1, 2, 3, 4, 5, 6) : realLine(1, 2, 3);
    const std::size_t fields = randomized ? 6 : 3;
    for (std::size_t k = 0; k < fields; ++k) {
      SCOPED_TRACE((randomized ? "Both, field " : "Real, field ") + std::to_string(k + 1));
      std::string damaged = good;
      damaged.replace(k * 9, 9, nan);
      Files f;
      StressCurves out;
      ReadResult r = readStressFile(f.write(head(randomized, "t", 3) + good + damaged), out);
      EXPECT_EQ(r.status, ReadStatus::Invalid);
      EXPECT_EQ(r.line, 6);
      r = readStressFile(f.write(head(randomized, "t", 3) + damaged), out);
      EXPECT_EQ(r.status, ReadStatus::Invalid);
      EXPECT_EQ(r.line, 0);  // no record stored yet: the message names no line
    }
  }
}

TEST(StressReader, MissingFileAndAbort) {
  Files f;
  StressCurves c;
  EXPECT_EQ(readStressFile(f.dir / "NONE.STR", c).status, ReadStatus::CannotOpen);
  const auto file = f.write(head(false, "t", 1) + realLine(1, 2, 3));
  EXPECT_EQ(readStressFile(file, c, [] { return true; }).status, ReadStatus::Aborted);
  EXPECT_TRUE(c.points.empty());
}

}  // namespace
}  // namespace fw::stress

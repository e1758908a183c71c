// The distributions file: the writer's bytes at the offsets the plot reads, a
// written file read back, the refusals of foreign files and of names that the
// file is too short to hold, and a file cut short inside its records.
#include "fenwix/results/grfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fw_test.h"

namespace fw::gr {
namespace {

// A file of 2 points of x and two curves, the second named "MISSING ".
std::string smallFile() {
  // Three variables give a 30-byte name block (3 × 9 for the names, 3 type letters) and 21-byte
  // records (9 for the point label, 3 × 4 for the values). With the 191-byte header, the two
  // records make 263 bytes. The tests below cut and patch at offsets that rest on these sizes.
  const std::vector<std::string> names = {"Width", "Observed", "MISSING "};
  const std::vector<float> p1 = {0.5f, 3.0f, kMissing};
  const std::vector<float> p2 = {1.5f, 4.25f, kMissing};
  return headStart() + headRest("Two points", 2, 3, kMissing, "Freq.   ") + nameBlock(names) +
         record(1, p1) + record(2, p2);
}

// Copies the bytes out because offsets such as 119 are not aligned for a 32-bit integer. There is
// no bounds check, so the caller must know that off + 4 lies within the string.
std::int32_t int32At(const std::string& s, std::size_t off) {
  std::int32_t v;
  std::memcpy(&v, s.data() + off, 4);
  return v;
}

float realAt(const std::string& s, std::size_t off) {
  float v;
  std::memcpy(&v, s.data() + off, 4);
  return v;
}

TEST(GrWriter, BytesAtTheirOffsets) {
  const std::string f = smallFile();
  // Stops the test on a wrong size, before the unchecked reads below could run past the end.
  ASSERT_EQ(f.size(), fileSize(2, 3));
  ASSERT_EQ(f.size(), 191u + 30u + 2u * 21u);
  EXPECT_EQ(f.substr(0, 23), std::string("    Fenwix Graphs v.10") + '\0');
  EXPECT_EQ(f.substr(23, 13), std::string(13, '\0'));
  EXPECT_EQ(f[36], 4);
  EXPECT_EQ(f[37], 0);
  // Texts are padded with blanks to their full width and closed by a zero byte: the title fills 38
  // to 117, its zero is at 118, and the counts follow at 119 and 123.
  EXPECT_EQ(f.substr(38, 80), "Two points" + std::string(70, ' '));
  EXPECT_EQ(f[118], 0);
  EXPECT_EQ(int32At(f, 119), 2);
  EXPECT_EQ(int32At(f, 123), 3);
  EXPECT_EQ(realAt(f, 127), -99.9999f);
  EXPECT_EQ(f.substr(131, 9), std::string("Freq.   ") + '\0');
  EXPECT_EQ(f[140], 0);
  EXPECT_EQ(f.substr(141, 50), std::string(50, ' '));
  EXPECT_EQ(f.substr(191, 27),
            std::string("Width   ") + '\0' + "Observed" + '\0' + "MISSING " + '\0');
  // The type letters stand together after all the names, at 191 + 3 × 9 = 218, not beside each
  // name.
  EXPECT_EQ(f.substr(218, 3), "QQQ");
  // Skips the header, the name block and one record, giving 242. The values start nine bytes
  // later, after the eight-column point number and its zero byte.
  const std::size_t rec2 = 191 + 30 + 21;
  EXPECT_EQ(f.substr(rec2, 9), std::string("       2") + '\0');
  EXPECT_EQ(realAt(f, rec2 + 9), 1.5f);
  EXPECT_EQ(realAt(f, rec2 + 13), 4.25f);
  EXPECT_EQ(realAt(f, rec2 + 17), kMissing);
}

TEST(GrReader, ReadsWhatTheWriterWrote) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "d.gr", smallFile());
  Content c;
  ASSERT_EQ(readFile(dir / "d.gr", c), ReadStatus::Ok);
  EXPECT_EQ(c.title, "Two points");
  EXPECT_EQ(c.records, 2);
  EXPECT_EQ(c.variables, 3);
  // The reader drops the padding: "Freq.   " comes back without its blanks, as do the third name
  // and the right-aligned point numbers.
  EXPECT_EQ(c.yLabel, "Freq.");
  EXPECT_EQ(c.displayMode, 0);
  EXPECT_EQ(c.names, (std::vector<std::string>{"Width", "Observed", "MISSING"}));
  EXPECT_EQ(c.types, "QQQ");
  EXPECT_EQ(c.pointNames, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(c.value(0, 0), 0.5f);
  EXPECT_EQ(c.value(1, 1), 4.25f);
  // Missing is judged by the value stored, not by the variable's name.
  EXPECT_TRUE(c.isMissing(c.value(1, 2)));
  EXPECT_FALSE(c.isMissing(c.value(1, 1)));
}

TEST(GrReader, RefusesForeignAndDamagedFiles) {
  fwtest::TempDir dir;
  const std::string good = smallFile();
  struct Case {
    const char* name;
    std::string bytes;
    ReadStatus expected;
  };
  // Works on a copy, so each case differs from the sound file in one count only.
  auto patched = [&](std::size_t off, std::int32_t v) {
    std::string s = good;
    std::memcpy(s.data() + off, &v, 4);
    return s;
  };
  std::string noMark = good;
  noMark.replace(18, 4, "v.11");
  std::string markAfterZero = good;
  // The mark's bytes are still at offset 18, so this fails only if the banner is read as text
  // ending at its first zero.
  markAfterZero[5] = '\0';  // the banner text ends before "v.10"
  std::string kind = good;
  kind[36] = 3;
  const std::vector<Case> cases = {
      {"shorter than the header", good.substr(0, 190), ReadStatus::Short},
      {"no version mark", noMark, ReadStatus::NotSupported},
      {"version mark after the zero byte", markAfterZero, ReadStatus::NotSupported},
      {"another graph kind", kind, ReadStatus::NotSupported},
      {"negative record count", patched(119, -1), ReadStatus::BadCounts},
      {"no variables", patched(123, 0), ReadStatus::BadCounts},
      {"variable count beyond the file", patched(123, 0x7fffffff), ReadStatus::BadCounts},
      {"names cut short", good.substr(0, 191 + 20), ReadStatus::BadCounts},
  };
  for (const auto& c : cases) {
    fwtest::writeFile(dir / "x.gr", c.bytes);
    Content out;
    EXPECT_EQ(readFile(dir / "x.gr", out), c.expected) << c.name;
  }
  Content out;
  EXPECT_EQ(readFile(dir / "absent.gr", out), ReadStatus::Missing);
  // The message carries the file name without its directory.
  EXPECT_EQ(notSupportedMessage(dir / "x.gr"), "x.gr is not a supported graph file.");
}

// A file cut short keeps the whole records before the cut; a header counting far more
// records than the file holds is read as far as the file goes.
TEST(GrReader, AFileCutShortGivesTheRecordsItHolds) {
  fwtest::TempDir dir;
  const std::string good = smallFile();
  std::string huge = good;
  // Unlike a negative count, one that is too large is not refused. The sizes checked below must
  // follow the records found, while declaredRecords keeps the header's number.
  const std::int32_t many = 0x7fffffff;
  std::memcpy(huge.data() + 119, &many, 4);
  struct Case {
    const char* name;
    std::string bytes;
    int records;
    std::int32_t declared;
  };
  const Case cases[] = {
      {"last record cut", good.substr(0, good.size() - 1), 1, 2},
      {"both records gone", good.substr(0, 191 + 30), 0, 2},
      {"record count beyond the file", huge, 2, many},
  };
  for (const Case& c : cases) {
    fwtest::writeFile(dir / "x.gr", c.bytes);
    Content out;
    ASSERT_EQ(readFile(dir / "x.gr", out), ReadStatus::Ok) << c.name;
    EXPECT_EQ(out.records, c.records) << c.name;
    EXPECT_EQ(out.declaredRecords, c.declared) << c.name;
    EXPECT_EQ(out.pointNames.size(), std::size_t(c.records)) << c.name;
    EXPECT_EQ(out.values.size(), std::size_t(c.records) * 3) << c.name;
  }
  fwtest::writeFile(dir / "x.gr", good.substr(0, good.size() - 1));
  Content out;
  ASSERT_EQ(readFile(dir / "x.gr", out), ReadStatus::Ok);
  // The surviving record still holds its own values, here Observed of the first point.
  EXPECT_EQ(out.value(0, 1), 3.0f);
}

TEST(GrReader, ExtraBytesAfterTheRecordsAreIgnored) {
  fwtest::TempDir dir;
  // Four bytes are less than a record, and the header's count of 2 is already met.
  fwtest::writeFile(dir / "d.gr", smallFile() + "tail");
  Content c;
  ASSERT_EQ(readFile(dir / "d.gr", c), ReadStatus::Ok);
  EXPECT_EQ(c.records, 2);
}

}  // namespace
}  // namespace fw::gr

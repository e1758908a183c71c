// The record codec: byte layouts of the encoders and the stream's delivery of
// whole records across block boundaries, cut-short files and clean ends.
#include <cstdio>

#include "fenwix/wk1/codec.h"
#include "fw_test.h"

namespace {

namespace wk1 = fw::wk1;

TEST(Wk1Codec, StandsLabelBytes) {
  std::string b;
  wk1::appendLabel(b, 1, 0, "Stands  ");
  // Opcode 15 and body length 15 come first, low byte first, then 0x71, column 1, row 0, the
  // apostrophe, eight characters and a NUL: 4 + 15 = 19 bytes. The explicit 19 keeps the NULs
  // inside the expected string.
  EXPECT_EQ(b, std::string("\x0F\x00\x0F\x00\x71\x01\x00\x00\x00\x27Stands  \x00", 19));
}

TEST(Wk1Codec, NamesAreCutLeftAdjustedAndPadded) {
  // The cut to eight comes before the left adjustment: "  Abies " is kept, then shifted and
  // padded.
  EXPECT_EQ(wk1::engineName("  Abies grandis"), "Abies   ");
  EXPECT_EQ(wk1::engineName("Abies grandis"), "Abies gr");
  EXPECT_EQ(wk1::padName("  ab"), "ab      ");
  // padName adjusts first and cuts afterwards, so the leading blanks cost no letters.
  EXPECT_EQ(wk1::padName("  abcdefghij"), "abcdefgh");
  EXPECT_EQ(wk1::padName(""), "        ");
}

TEST(Wk1Codec, CellDecodingChecksTheBodyLength) {
  std::string b;
  wk1::appendInteger(b, 3, 7, -5);
  wk1::appendNumber(b, 1, 2, 0.5);
  const auto* p = reinterpret_cast<const std::uint8_t*>(b.data());
  // The bytes start at the 4-byte header while the length covers the body alone: 4 + 7 = 11, which
  // is where the number record below begins.
  wk1::Record r{13, 7, 0, p};
  wk1::Cell c;
  ASSERT_TRUE(wk1::decodeCell(r, c));
  EXPECT_EQ(c.value, -5.0);
  EXPECT_EQ(c.col, 3);
  EXPECT_EQ(c.row, 7);
  r.length = 6;
  EXPECT_FALSE(wk1::decodeCell(r, c));
  wk1::Record n{14, 13, 11, p + 11};
  ASSERT_TRUE(wk1::decodeCell(n, c));
  EXPECT_EQ(c.value, 0.5);
  n.length = 12;
  EXPECT_FALSE(wk1::decodeCell(n, c));
}

TEST(Wk1Codec, StreamDeliversWholeRecordsAcrossBlocks) {
  fwtest::TempDir dir;
  std::string b;
  wk1::appendBof(b, wk1::kVersionWk1);
  for (int i = 0; i < 50; ++i)
    wk1::appendNumber(b, 1, i, i);                     // 17-byte records over 64-byte blocks
  wk1::appendLabel(b, 0, 50, std::string(3000, 'x'));  // far longer than a block
  wk1::appendEof(b);
  fwtest::writeFile(dir / "a.wk1", b);
  std::FILE* f = std::fopen((dir / "a.wk1").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  wk1::RecordStream s(f, 0, 64);
  wk1::Record r;
  std::uint64_t expectOffset = 0;
  int records = 0;
  while (s.next(r) == wk1::RecordStream::Status::Ok) {
    EXPECT_EQ(r.offset, expectOffset);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes), r.size()),
              b.substr(r.offset, r.size()));
    expectOffset += r.size();
    ++records;
  }
  // One BOF, 50 numbers, the label and the EOF.
  EXPECT_EQ(records, 53);
  EXPECT_EQ(s.next(r), wk1::RecordStream::Status::End);
  // BOF takes 4 + 2 bytes, hence offset 6; the seek must work even after the stream has reported
  // its end.
  ASSERT_TRUE(s.seek(6));  // back to the first NUMBER
  ASSERT_EQ(s.next(r), wk1::RecordStream::Status::Ok);
  EXPECT_EQ(r.opcode, 14);
  std::fclose(f);

  // EOF is a bare 4-byte header, so dropping two bytes leaves half a header, which must not pass
  // for a clean end.
  fwtest::writeFile(dir / "cut.wk1", b.substr(0, b.size() - 2));
  f = std::fopen((dir / "cut.wk1").c_str(), "rb");
  wk1::RecordStream t(f, 0, 64);
  wk1::RecordStream::Status st;
  while ((st = t.next(r)) == wk1::RecordStream::Status::Ok) {
  }
  EXPECT_EQ(st, wk1::RecordStream::Status::Truncated);
  std::fclose(f);
}

}  // namespace

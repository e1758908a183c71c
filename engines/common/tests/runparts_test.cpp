// Result header and run stamp, size check, gauge position and the gauge binding's
// caption buffer; expected texts and positions worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fenwix/engine/chksize.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/gaugepos.h"
#include "fenwix/engine/reshead.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

using namespace fw::eng;

// The title sits in a field of 20 characters after "Fenwix, ": "5.0" is filled out with 17 blanks,
// and the 21-character title loses its last "s". Day and hour are padded with a blank to two
// places, the minute with a zero, so 9:05 prints as " 9:05". The seconds never reach the text.
TEST(ResultHeader, LinesForFixedDates) {
  struct {
    // Filled in the order day, month, year, hour, minute, second: {9, 3, 2026, 14, 5, 0} is 9
    // March 2026, 14:05.
    RunTime t;
    const char* title;
    const char* want;
  } cases[] = {
      {{9, 3, 2026, 14, 5, 0}, "5.0", "Fenwix, 5.0                 \r\n 9 Mar 2026, 14:05\r\n"},
      {{9, 3, 2026, 9, 5, 0}, "5.0", "Fenwix, 5.0                 \r\n 9 Mar 2026,  9:05\r\n"},
      {{1, 1, 2027, 0, 0, 0}, "5.0", "Fenwix, 5.0                 \r\n 1 Jan 2027,  0:00\r\n"},
      {{31, 12, 1999, 23, 59, 59},
       "Twenty-one characters",
       "Fenwix, Twenty-one character\r\n31 Dec 1999, 23:59\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(resultHeader(c.title, c.t), c.want) << c.want;
  EXPECT_EQ(completionLines({5, 11, 2026, 7, 30, 12}),
            "\r\nCalculations completed  5 Nov 2026,  7:30\r\n");
}

// One output takes a header, a completion stamp and a second header, so the expected text also
// proves their order. RUNSTAMP with 2 writes the completion lines and leaves its title out; with 1
// it writes the same two lines as RESHEAD.
TEST(ResultHeader, ReshAndRunstampWriteWithTheGivenClock) {
  fwtest::TempDir dir;
  TextOut out(dir / "R.TXT");
  const Clock clock = fixedClock({2, 2, 2026, 10, 0, 42});
  RESHEAD(out, "5.0", clock);
  const RunTime t = RUNSTAMP(out, 2, "5.0", clock);
  RUNSTAMP(out, 1, "T", clock);
  // The file is read back below, so it has to be closed first; a failed close ends the test here.
  ASSERT_TRUE(out.close());
  // The returned time keeps the seconds that the printed stamp drops.
  EXPECT_EQ(t.second, 42);
  EXPECT_EQ(fwtest::readFile(dir / "R.TXT"),
            "Fenwix, 5.0                 \r\n 2 Feb 2026, 10:00\r\n"
            "\r\nCalculations completed  2 Feb 2026, 10:00\r\n"
            "Fenwix, T                   \r\n 2 Feb 2026, 10:00\r\n");
}

TEST(ResultHeader, TheTestClockVariableFixesLocalTime) {
  {
    const fwtest::ScopedEnv clock{{"FW_TEST_CLOCK", "2026-04-10 15:06:08"}};
    const RunTime t = localTime();
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.month, 4);
    EXPECT_EQ(t.day, 10);
    EXPECT_EQ(t.hour, 15);
    EXPECT_EQ(t.minute, 6);
    EXPECT_EQ(t.second, 8);
  }
  // Month 13 would break the upper bound below if it were accepted. The current time is not known
  // here, so only the month's range can be tested.
  const fwtest::ScopedEnv malformed{{"FW_TEST_CLOCK", "2026-13-09 14:05:07"}};  // the real clock
  const RunTime t = localTime();
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
}

// The limit is 23170 squared, 536,848,900, applied to a different count in each mode: n x p for
// data, n x n or p x p for the squares, n(n-1)/2 for the half matrix, n alone for a vector. So
// 23171 x 1 fits as data but not as a row square. 3037000500 squared is just above the largest
// signed 64-bit number and must still be refused.
TEST(SizeCheck, LimitsPerMode) {
  struct {
    std::int64_t n, p;
    int mode;
    bool fits;
  } cases[] = {
      {23170, 23170, SIZE_DATA, true},
      {23170, 23171, SIZE_DATA, false},
      {23171, 1, SIZE_ROWSQUARE, false},
      {23171, 1, SIZE_DATA, true},
      {1, 23171, SIZE_COLSQUARE, false},
      {23171, 1, SIZE_COLSQUARE, true},
      {32767, 1, SIZE_ROWHALF, true},   // 536821761 distances
      {32768, 1, SIZE_ROWHALF, false},  // 32768*32767/2 = 536854528: beyond the 16-bit counts
      {536848900, 0, SIZE_VECTOR, true},
      {536848901, 0, SIZE_VECTOR, false},
      // Counts beyond 16 bits: the products are formed in 64 bits.
      {70000, 70000, SIZE_DATA, false},
      {3037000500LL, 3037000500LL, SIZE_DATA, false},
      {46341, 46341, SIZE_ROWHALF, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sizeFits(c.n, c.p, c.mode), c.fits) << c.n << " x " << c.p << " mode " << c.mode;
}

TEST(SizeCheck, ARefusalIsReportedOnce) {
  fwtest::TempDir dir;
  fwtest::ChangeDir cd(dir.path());
  EngineError err;
  EXPECT_EQ(CHKSIZE(100, 100, SIZE_DATA, err), 0);
  // Checked before the refusal below, which creates this file in the current directory.
  EXPECT_FALSE(std::filesystem::exists(dir / fw::files::kError));
  EXPECT_EQ(CHKSIZE(23171, 23171, SIZE_ROWSQUARE, err), 9);
  EXPECT_TRUE(err.reported);
  EXPECT_EQ(err.code, 9);
  // The message speaks of memory; the line after it names the counts and the limit.
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kError),
            "Out of memory OR error allocating memory.\r\nThe matrix has 23,171 rows and 23,171 "
            "columns, 536,895,241 values; an analysis takes at most 536,848,900.\r\n");
  // With 23,171 x 1 the number of values is far below the limit, so the text names only the rows,
  // unlike the 23,171 x 23,171 refusal above. The pairs are n(n-1)/2: 46,341 x 46,340 / 2 =
  // 1,073,720,970.
  const struct {
    std::int64_t n, p;
    int mode;
    const char* limit;
  } refusals[] = {
      {23171, 1, SIZE_ROWSQUARE, "The matrix has 23,171 rows; this analysis takes at most 23,170."},
      {1, 23171, SIZE_COLSQUARE,
       "The matrix has 23,171 columns; this analysis takes at most 23,170."},
      {46341, 1, SIZE_ROWHALF,
       "The matrix has 46,341 rows, 1,073,720,970 pairs of them; an analysis takes at most "
       "536,848,900 pairs."},
      {536848901, 1, SIZE_VECTOR,
       "The matrix has 536,848,901 rows; an analysis takes at most 536,848,900."},
  };
  for (const auto& r : refusals) {
    EngineError e;
    EXPECT_EQ(CHKSIZE(r.n, r.p, r.mode, e), 9);
    EXPECT_EQ(e.detail, r.limit);
  }
}

namespace {
// Returning true asks for a cancel. The GAUGEPOS calls below give positions from 0 to 1000, so the
// default cancelAt of -1 never matches.
struct RecordingSink : ProgressSink {
  std::vector<int> positions;
  int cancelAt = -1;
  bool update(std::string_view) override { return false; }
  bool gauge(int p) override {
    positions.push_back(p);
    return p == cancelAt;
  }
};
}  // namespace

// The position is 1000 (current - first) / (last - first), rounded: for 1, 3, 2 it is 1000 x 1 / 2
// = 500. When first equals last there is nothing to divide by, and the fourth argument comes back.
TEST(GaugePosition, PositionsAndCalls) {
  EXPECT_EQ(gaugePosition(1, 3, 2, 0), 500);
  EXPECT_EQ(gaugePosition(1, 2001, 2, 0), 1);    // 0.5 rounds away from zero
  EXPECT_EQ(gaugePosition(0, 2000, 1, 7), 1);    // 0.5 again
  EXPECT_EQ(gaugePosition(0, -2000, 1, 7), -1);  // -0.5 away from zero
  EXPECT_EQ(gaugePosition(1, 1, 1, 42), 42);     // one step: no progress
  EXPECT_EQ(gaugePosition(0, 10, 20, 0), 2000);  // not clamped

  RecordingSink sink;
  int last = 0;
  EXPECT_FALSE(GAUGEPOS(1, 1, 1, last, sink));
  EXPECT_FALSE(GAUGEPOS(0, 3, 0, last, sink));        // position 0 equals lastPos 0: no call
  EXPECT_FALSE(GAUGEPOS(0, 3, 1, last, sink));        // 333
  EXPECT_FALSE(GAUGEPOS(0, 3000, 1000, last, sink));  // 333 again: no call
  EXPECT_EQ(sink.positions, std::vector<int>{333});
  EXPECT_EQ(last, 333);

  RecordingSink loop;
  last = 0;
  // The 100,001 steps make only 1000 calls: steps 0 to 49 round to 0, which last already holds,
  // step 50 gives 0.5 and so 1, and 1000 is first reached at step 99,950.
  for (int i = 0; i <= 100000; ++i) GAUGEPOS(0, 100000, i, last, loop);
  EXPECT_EQ(loop.positions.size(), 1000u);  // 1..1000, each once
  EXPECT_EQ(loop.positions.back(), 1000);

  RecordingSink cancel;
  cancel.cancelAt = 2;
  last = 0;
  EXPECT_FALSE(GAUGEPOS(0, 1000, 1, last, cancel));
  EXPECT_TRUE(GAUGEPOS(0, 1000, 2, last, cancel));
}

namespace {
// The callbacks are plain functions without a context argument, so what they record and the state
// they answer with live in globals, which the test must reset before use.
std::vector<std::string> g_captions;
std::int32_t g_cancelState = 0;
// The explicit length copies the bytes after the NUL too; without it the string would end at the
// NUL and the padding would go unseen. It also means that text must point to at least
// kCaptionBuffer readable bytes.
void fakeUpdate(const char* text, std::int32_t* state) {
  // The whole 70-character buffer: the text, a NUL, blanks.
  g_captions.emplace_back(text, MeterProgress::kCaptionBuffer);
  *state = g_cancelState;
}
void fakeGauge(const std::int32_t*, std::int32_t* state) { *state = g_cancelState; }
}  // namespace

TEST(GaugeBinding, CaptionBufferAndCancelFlag) {
  g_captions.clear();
  g_cancelState = 0;
  MeterProgress m(fakeUpdate, fakeGauge);
  EXPECT_FALSE(m.update("Reading main matrix..."));
  EXPECT_FALSE(m.update(std::string(100, 'x')));
  ASSERT_EQ(g_captions.size(), 2u);
  // 22 characters, the NUL and 47 blanks make 70. The 100-character caption is cut to 69, which
  // keeps the last byte for the NUL.
  EXPECT_EQ(g_captions[0], std::string("Reading main matrix...") + '\0' + std::string(47, ' '));
  EXPECT_EQ(g_captions[1], std::string(69, 'x') + '\0');
  g_cancelState = 1;
  EXPECT_TRUE(m.gauge(10));
  // The cancel flag set through the gauge callback can still be asked for after the call that
  // returned it.
  EXPECT_TRUE(m.cancelled());
}

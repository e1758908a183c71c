// The gauge library on its own: the window the program registers receives the
// captions and positions and carries the cancel back; headless it counts calls
// and cancels from the call after the limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fenwix/meter_binding.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

struct FakeWindow {
  std::vector<std::string> seen;
  bool cancel = false;
};

int onUpdate(void* c, const char* text) {
  auto* w = static_cast<FakeWindow*>(c);
  w->seen.push_back(std::string("U:") + text);
  return w->cancel ? 1 : 0;
}

int onGauge(void* c, int permille) {
  auto* w = static_cast<FakeWindow*>(c);
  w->seen.push_back("G:" + std::to_string(permille));
  return w->cancel ? 1 : 0;
}

class Meter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib_.bound()) << lib_.error();
    update = lib_.updateFunction();
    gauge = lib_.gaugeFunction();
    ASSERT_TRUE(lib_.cancelAfter(-1));
    ASSERT_GE(lib_.calls(), 0);
  }
  void TearDown() override { lib_.attach(nullptr); }
  void reg(const FwMeterWindow* window) { ASSERT_TRUE(lib_.attach(window)); }
  void cancelAfter(std::int32_t n) { ASSERT_TRUE(lib_.cancelAfter(n)); }
  std::int32_t calls() const { return lib_.calls(); }

  fw::meter::GaugeLibrary lib_{fwtest::programDir() / fw::files::kGaugeLibrary};
  FwMeterUpdate update = nullptr;
  FwMeterGauge gauge = nullptr;
};

}  // namespace

TEST_F(Meter, RegisteredWindowGetsTheCallsAndCancels) {
  FakeWindow w;
  FwMeterWindow cb{&w, onUpdate, onGauge};
  reg(&cb);
  std::int32_t state = 0;
  update("Reading main matrix...", &state);
  const std::int32_t pos = 500;
  gauge(&pos, &state);
  EXPECT_EQ(state, 0);
  w.cancel = true;
  gauge(&pos, &state);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(w.seen, (std::vector<std::string>{"U:Reading main matrix...", "G:500", "G:500"}));
  reg(nullptr);  // headless again: no more calls reach the window
  state = 0;
  update("x", &state);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(w.seen.size(), 3u);
}

TEST_F(Meter, HeadlessCancelsAfterNCalls) {
  cancelAfter(2);
  std::int32_t state = 0;
  const std::int32_t pos = 1;
  update("a", &state);
  gauge(&pos, &state);
  EXPECT_EQ(state, 0);
  gauge(&pos, &state);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(calls(), 3);
  cancelAfter(-1);  // restarts the count; never cancels
  state = 0;
  for (int i = 0; i < 100; ++i) update("b", &state);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(calls(), 100);
}

TEST_F(Meter, CallsCanBeLoggedForTests) {
  fwtest::TempDir dir;
  setenv(FW_METER_LOG_ENV, (dir / "meter.log").c_str(), 1);
  std::int32_t state = 0;
  const std::int32_t pos = 250;
  update("Computing distances", &state);
  gauge(&pos, &state);
  unsetenv(FW_METER_LOG_ENV);
  update("not logged", &state);
  EXPECT_EQ(fwtest::readFile(dir / "meter.log"), "UPDATE Computing distances\r\nGAUGE 250\r\n");
}

// The binding itself: a relative path is taken from the current folder (never the
// library search path), a missing file is no library, and a library without the
// gauge's exports is loaded but not bound.
TEST(GaugeBinding, RelativePathMissingFileAndForeignLibrary) {
  {
    fwtest::ChangeDir cd(fwtest::programDir());
    const fw::meter::GaugeLibrary relative(fw::files::kGaugeLibrary);
    EXPECT_TRUE(relative.bound()) << relative.error();
  }
  fwtest::TempDir empty;
  const fw::meter::GaugeLibrary missing(empty / fw::files::kGaugeLibrary);
  EXPECT_FALSE(missing.loaded());
  EXPECT_FALSE(missing.error().empty());
  EXPECT_FALSE(missing.update("x"));
  EXPECT_FALSE(missing.cancelAfter(1));

  fw::meter::GaugeLibrary foreign(fwtest::testbinDir() / "TESTENG.so");
  EXPECT_TRUE(foreign.loaded()) << foreign.error();
  EXPECT_FALSE(foreign.bound());
  EXPECT_FALSE(foreign.attach(nullptr));
  EXPECT_EQ(foreign.calls(), -1);
  EXPECT_TRUE(foreign.close());
  EXPECT_FALSE(foreign.loaded());
}

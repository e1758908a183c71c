// The gauge library on its own: the window the program registers receives the
// captions and positions and carries the cancel back; headless it counts calls
// and cancels from the call after the limit.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fenwix/meter.h"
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
    h_ = dlopen((fwtest::programDir() / fw::files::kGaugeLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h_, nullptr) << dlerror();
    update = reinterpret_cast<FwMeterUpdate>(dlsym(h_, FW_METER_UPDATE));
    gauge = reinterpret_cast<FwMeterGauge>(dlsym(h_, FW_METER_GAUGE));
    reg = reinterpret_cast<FwMeterRegister>(dlsym(h_, FW_METER_REGISTER));
    cancelAfter = reinterpret_cast<FwMeterCancelAfter>(dlsym(h_, FW_METER_CANCEL_AFTER));
    calls = reinterpret_cast<FwMeterCalls>(dlsym(h_, FW_METER_CALLS));
    ASSERT_TRUE(update && gauge && reg && cancelAfter && calls);
    cancelAfter(-1);
  }
  void TearDown() override {
    if (reg) reg(nullptr);
    if (h_) dlclose(h_);
  }
  void* h_ = nullptr;
  FwMeterUpdate update = nullptr;
  FwMeterGauge gauge = nullptr;
  FwMeterRegister reg = nullptr;
  FwMeterCancelAfter cancelAfter = nullptr;
  FwMeterCalls calls = nullptr;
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

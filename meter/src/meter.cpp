// The progress gauge library: forwards captions and positions to the window the
// program registered, or runs headless; carries the cancel request back through
// the caller's state flag. State lives only while the library is loaded.
#include "fenwix/meter.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fenwix/platform/test_switches.h"

#define FW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

FwMeterWindow g_window{};
bool g_registered = false;
bool g_limitSet = false;
int32_t g_limit = -1;
int32_t g_calls = 0;

// The environment's cancel limit and log file, read at each caption (a run starts with
// one, and shows one for each of its stages) rather than at each of the many positions of
// the bar: getenv walks the whole environment.
bool g_envRead = false;
int32_t g_envLimit = -1;
std::string g_logPath;

void readEnvironment() {
  g_envRead = true;
  g_envLimit = -1;
  if (const char* env = fw::platform::TestSwitch(FW_METER_CANCEL_ENV); env && *env) {
    int32_t n = -1;
    const char* end = env + std::strlen(env);
    auto r = std::from_chars(env, end, n);
    if (r.ec == std::errc{} && r.ptr == end) g_envLimit = n;
  }
  const char* path = fw::platform::TestSwitch(FW_METER_LOG_ENV);
  g_logPath = path ? path : "";
}

int32_t limit() {
  if (g_limitSet) return g_limit;
  if (!g_envRead) readEnvironment();
  return g_envLimit;
}

void logCall(const char* what, const char* text) {
  if (!g_envRead) readEnvironment();
  if (g_logPath.empty()) return;
  if (std::FILE* f = std::fopen(g_logPath.c_str(), "ab")) {
    std::fprintf(f, "%s %s\r\n", what, text);  // texts only: the number arrives as digits
    std::fclose(f);
  }
}

// Counts the call; true when this call is past the cancel limit.
bool limitReached() {
  ++g_calls;
  const int32_t n = limit();
  return n >= 0 && g_calls > n;
}

}  // namespace

FW_EXPORT void UPDATE(const char* text, int32_t* state) {
  const char* caption = text ? text : "";
  readEnvironment();
  logCall("UPDATE", caption);
  bool cancel = limitReached();
  if (g_registered && g_window.update && g_window.update(g_window.context, caption) != 0)
    cancel = true;
  if (cancel && state) *state = 1;
}

FW_EXPORT void GAUGE(const int32_t* permille, int32_t* state) {
  const int pos = permille ? *permille : 0;
  char digits[16];
  auto r = std::to_chars(digits, digits + sizeof digits - 1, pos);
  *r.ptr = '\0';
  logCall("GAUGE", digits);
  bool cancel = limitReached();
  if (g_registered && g_window.gauge && g_window.gauge(g_window.context, pos) != 0) cancel = true;
  if (cancel && state) *state = 1;
}

FW_EXPORT void METER_REGISTER(const FwMeterWindow* window) {
  g_registered = window != nullptr;
  g_window = window ? *window : FwMeterWindow{};
}

FW_EXPORT void METER_CANCEL_AFTER(int32_t calls) {
  g_limitSet = true;
  g_limit = calls;
  g_calls = 0;
}

FW_EXPORT int32_t METER_CALLS(void) { return g_calls; }

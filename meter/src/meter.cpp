// The progress gauge library: forwards captions and positions to the window the
// program registered, or runs headless; carries the cancel request back through
// the caller's state flag. State lives only while the library is loaded.
#include "fenwix/meter.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

FwMeterWindow g_window{};
bool g_registered = false;
bool g_limitSet = false;
int32_t g_limit = -1;
int32_t g_calls = 0;

int32_t limit() {
  if (g_limitSet) return g_limit;
  const char* env = std::getenv(FW_METER_CANCEL_ENV);
  if (!env || !*env) return -1;
  int32_t n = -1;
  const char* end = env + std::strlen(env);
  auto r = std::from_chars(env, end, n);
  return (r.ec == std::errc{} && r.ptr == end) ? n : -1;
}

void logCall(const char* what, const char* text) {
  const char* path = std::getenv(FW_METER_LOG_ENV);
  if (!path || !*path) return;
  if (std::FILE* f = std::fopen(path, "ab")) {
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

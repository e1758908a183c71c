/* The progress gauge library METER.so, which lives in the program folder.
 * Engines and the program call two exports:
 *   "UPDATE"(text, state)     shows the progress window with a NUL-terminated caption;
 *   "GAUGE"(permille, state)  moves the bar to permille/1000 (0..1000);
 * both set *state to 1 when the user asked to stop (and leave it alone otherwise).
 * The program hands the library its progress window through "METER_REGISTER"
 * (callbacks, so that the library needs no GUI toolkit); with none registered the
 * library is headless. Headless or not, it can be told to report a cancel from a
 * given call on: "METER_CANCEL_AFTER"(n) (fenwix-run's --cancel-after n), or, in a process
 * that carries the test harness (fenwix/platform/test_switches.h), the environment variable
 * FW_METER_CANCEL_AFTER=n: the first n calls pass, call n+1 and later cancel
 * (n < 0: never). There FW_METER_LOG=<file> appends one line per call ("UPDATE <text>",
 * "GAUGE <permille>") for tests. The two variables are read at each UPDATE (and at the
 * first call), not at each GAUGE. Plain C so that any side can bind it by name. */
#ifndef FENWIX_METER_H
#define FENWIX_METER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FwMeterWindow {
  void* context; /* handed back to both callbacks */
  /* Show the window with the caption; return nonzero when the user asked to stop. */
  int (*update)(void* context, const char* text);
  /* Move the bar; return nonzero when the user asked to stop. */
  int (*gauge)(void* context, int permille);
} FwMeterWindow;

typedef void (*FwMeterUpdate)(const char* text, int32_t* state);
typedef void (*FwMeterGauge)(const int32_t* permille, int32_t* state);
/* Registers the window (copied); a null pointer returns to headless mode. */
typedef void (*FwMeterRegister)(const FwMeterWindow* window);
/* Sets the cancel limit and restarts the call count. */
typedef void (*FwMeterCancelAfter)(int32_t calls);
/* Number of UPDATE and GAUGE calls since the library was loaded or the limit set. */
typedef int32_t (*FwMeterCalls)(void);

#define FW_METER_UPDATE "UPDATE"
#define FW_METER_GAUGE "GAUGE"
#define FW_METER_REGISTER "METER_REGISTER"
#define FW_METER_CANCEL_AFTER "METER_CANCEL_AFTER"
#define FW_METER_CALLS "METER_CALLS"
#define FW_METER_CANCEL_ENV "FW_METER_CANCEL_AFTER"
#define FW_METER_LOG_ENV "FW_METER_LOG"

#ifdef __cplusplus
}
#endif

#endif

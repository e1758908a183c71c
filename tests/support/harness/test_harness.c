/* The test harness's mark (fenwix/platform/test_switches.h): a process in which this library is
 * loaded obeys the test switches of its environment. Every test program links it and hands it to
 * each process it starts (LD_PRELOAD, tests/support/test_main.cpp); what a user runs never
 * carries it. Plain C without the sanitizers, so that it loads into any process a test starts. */
__attribute__((visibility("default"))) const char* fw_test_harness(void) {
  return "the Fenwix5 test harness";
}

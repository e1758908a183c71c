// The test switches: variables of the environment by which the tests change what the program,
// the run tool and the engines do (a fixed clock, a fault or a kill at a file step, a disk of
// another kind, fewer threads than asked for, the gauge's cancel and its record of calls).
//
// They are obeyed only in a process that carries the test harness: the library
// libfenwix5-test-harness.so, built beside the test engines and never in the program folder,
// which every test program links and hands to each process it starts (LD_PRELOAD). The program,
// fenwix-run and the engines that `make run` starts read none of them, whatever the user's
// environment holds. Header-only, so that the gauge library, which carries no other part of
// this layer, reads them in the same way.
//
// Every switch is in kTestSwitches, and a switch is read only through TestSwitch, whose name
// must be one of the list at compile time; the tests of the shipped programs hold the sources
// and the running programs to that (tests/shipped_switches_test.cpp).
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <string_view>

namespace fw::platform {

inline constexpr const char* kTestSwitches[] = {
    "FW_TEST_CLOCK",          // the engines' clock: every report's date and every seed from it
    "FW_TEST_FILE_FAULTS",    // a fault or a kill at the n-th file step (files.h)
    "FW_TEST_WRITE_LIMIT",    // a full disk after so many bytes (files.h)
    "FW_TEST_PLAIN_DISK",     // every disk one without second names or marks (files.h)
    "FW_TEST_MODELESS_DISK",  // every disk one that keeps no modes (file_meta.h)
    "FW_TEST_TIMELESS_DISK",  // every disk one that refuses to set times (file_meta.h)
    "FW_TEST_THREAD_LIMIT",   // threads refused past the n-th (fenwix/engine/parallel.h)
    "FW_METER_CANCEL_AFTER",  // the gauge cancels from call n+1 on (fenwix/meter.h)
    "FW_METER_LOG",           // the gauge records its calls in a file (fenwix/meter.h)
};

// The exported symbol of the test harness by which a process knows it carries it.
inline constexpr const char* kTestHarnessSymbol = "fw_test_harness";

constexpr bool IsTestSwitch(std::string_view name) {
  for (std::string_view known : kTestSwitches)
    if (name == known) return true;
  return false;
}

// The name of a switch, checked against the list where it is written.
class TestSwitchName {
 public:
  consteval TestSwitchName(const char* name) : name_(name) {  // NOLINT: a name is a switch's
    if (!IsTestSwitch(name)) throw "not a test switch: add it to kTestSwitches";
  }
  constexpr const char* c_str() const { return name_; }

 private:
  const char* name_;
};

// Whether this process carries the test harness; asked once in each library that asks.
inline bool TestHarnessPresent() {
  static const bool present = ::dlsym(RTLD_DEFAULT, kTestHarnessSymbol) != nullptr;
  return present;
}

// The value the environment gives the switch in a process that carries the test harness;
// nullptr everywhere else, as when the switch is not set.
inline const char* TestSwitch(TestSwitchName name) {
  return TestHarnessPresent() ? std::getenv(name.c_str()) : nullptr;
}

}  // namespace fw::platform

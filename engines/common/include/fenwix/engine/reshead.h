// The result header every engine writes at the top of RESULT.TXT, and the NMS
// engines' run stamp: "Fenwix, " + the 20-character title, then the date and time
// of the run as I2,1X,A3,1X,I4,",",1X,I2,":",I2.2 (" 9 Mar 2026, 14:05").
// The clock is a parameter so that tests can fix the date; the system clock can
// also be fixed for a whole process under the test harness with
// FW_TEST_CLOCK="YYYY-MM-DD HH:MM:SS" (fenwix/platform/test_switches.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "fenwix/formats/format.h"

namespace fw::eng {

struct RunTime {
  int day = 1, month = 1, year = 2000;  // 1-31, 1-12, four digits
  int hour = 0, minute = 0, second = 0;
  int hundredths = 0;
};

using Clock = std::function<RunTime()>;

// The tests' clock (fenwix/platform/test_switches.h): "YYYY-MM-DD HH:MM:SS".
inline constexpr const char* kClockVariable = "FW_TEST_CLOCK";

// Local civil time now, or, under the test harness, the time FW_TEST_CLOCK names when it is set
// and valid.
RunTime localTime();
// A clock that always answers `t` (for tests).
Clock fixedClock(RunTime t);

// "Jan" .. "Dec"; "???" outside 1..12.
std::string_view monthName(int month);

// The two header lines, each ended by CR LF. The title is cut or padded to 20.
std::string resultHeader(std::string_view title, const RunTime& t);
// An empty line, then "Calculations completed " and the date and time.
std::string completionLines(const RunTime& t);

// RESHEAD: writes the header lines with the time `clock` gives.
void RESHEAD(TextOut& out, std::string_view title, const Clock& clock = localTime);
// RUNSTAMP: kind 1 writes the header lines, any other kind the completion lines;
// returns the time it printed (seconds included, though not printed).
RunTime RUNSTAMP(TextOut& out, int kind, std::string_view title, const Clock& clock = localTime);

}  // namespace fw::eng

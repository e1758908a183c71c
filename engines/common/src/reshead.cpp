// Result header and run stamp (see reshead.h).
#include "fenwix/engine/reshead.h"

#include <charconv>
#include <cstdlib>
#include <ctime>

#include "fenwix/platform/test_switches.h"

namespace fw::eng {

namespace {

constexpr std::size_t kTitleWidth = 20;
constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";

const Format& dateFormat() {
  // Day 5, month 3, 2024 at 9:07 gives " 5 Mar 2024,  9:07": I2 pads with a blank, I2.2 with a
  // zero.
  static const Format f("(I2,1X,A3,1X,I4,',',1X,I2,':',I2.2)");
  return f;
}

std::string dateLine(const RunTime& t) {
  std::string s;
  const FmtArg args[] = {t.day, monthName(t.month), t.year, t.hour, t.minute};
  dateFormat().write(s, args);
  return s;
}

// "YYYY-MM-DD HH:MM:SS" -> RunTime; false when malformed.
bool parseStamp(std::string_view s, RunTime& t) {
  if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
    return false;
  // The digits are checked first because from_chars would take a leading minus and would stop
  // quietly at a stray character.
  auto num = [&](std::size_t at, std::size_t n, int lo, int hi, int& out) {
    const std::string_view f = s.substr(at, n);
    for (char c : f)
      if (c < '0' || c > '9') return false;
    std::from_chars(f.data(), f.data() + f.size(), out);
    return out >= lo && out <= hi;
  };
  return num(0, 4, 1, 9999, t.year) && num(5, 2, 1, 12, t.month) && num(8, 2, 1, 31, t.day) &&
         num(11, 2, 0, 23, t.hour) && num(14, 2, 0, 59, t.minute) && num(17, 2, 0, 59, t.second);
}

}  // namespace

RunTime localTime() {
  RunTime t;
  // A malformed value falls through to the system clock; the fields parseStamp may have filled by
  // then are all set again below.
  if (const char* fixed = fw::platform::TestSwitch(kClockVariable); fixed && parseStamp(fixed, t))
    return t;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  t.day = tm.tm_mday;
  // tm_mon counts from 0 and tm_year from 1900.
  t.month = tm.tm_mon + 1;
  t.year = tm.tm_year + 1900;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  // A hundredth is 10,000,000 ns, so the result is 0 to 99: 987,654,321 ns gives 98.
  t.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  return t;
}

Clock fixedClock(RunTime t) {
  // The time is captured by value, so the clock outlives the caller's variable and gives the same
  // time at each call.
  return [t] { return t; };
}

std::string_view monthName(int month) {
  // Keeps the offset below inside the table; month 3 starts at 6, "Mar".
  if (month < 1 || month > 12) return "???";
  return kMonths.substr(static_cast<std::size_t>(month - 1) * 3, 3);
}

std::string resultHeader(std::string_view title, const RunTime& t) {
  std::string s = "Fenwix, ";
  putA(s, title, kTitleWidth);
  s += "\r\n";
  return s + dateLine(t);
}

std::string completionLines(const RunTime& t) {
  return "\r\nCalculations completed " + dateLine(t);
}

void RESHEAD(TextOut& out, std::string_view title, const Clock& clock) {
  out.raw(resultHeader(title, clock()));
  out.markHeading();
}

// Kind 1 writes the header and marks a heading; another kind writes the completion lines.
RunTime RUNSTAMP(TextOut& out, int kind, std::string_view title, const Clock& clock) {
  // Read once, so that the time written and the time returned agree.
  const RunTime t = clock();
  out.raw(kind == 1 ? resultHeader(title, t) : completionLines(t));
  if (kind == 1) out.markHeading();
  return t;
}

}  // namespace fw::eng

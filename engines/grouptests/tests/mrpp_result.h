// Reading numbers back from the MRPP engines' result files in the tests.
#pragma once

#include <charconv>
#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "engine_run.h"

namespace mrpptest {

// The first number of `s` after blanks, read without regard to the locale; NaN
// when there is none.
inline double number(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  double v = std::numeric_limits<double>::quiet_NaN();
  if (first != std::string::npos) std::from_chars(s.data() + first, s.data() + s.size(), v);
  return v;
}

// The number that follows `label` on the first line holding it; NaN when the
// field says "undefined" or the label is absent.
inline double valueAfter(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  if (at == std::string::npos) return std::numeric_limits<double>::quiet_NaN();
  const std::string rest = text.substr(at + label.size(), text.find('\n', at) - at - label.size());
  return number(rest);
}

// The number that begins the line holding `suffix` (a value printed before its
// label); NaN when the suffix is absent.
inline double valueBefore(const std::string& text, const std::string& suffix) {
  const auto at = text.find(suffix);
  if (at == std::string::npos) return std::numeric_limits<double>::quiet_NaN();
  const auto nl = text.rfind('\n', at);
  const auto start = nl == std::string::npos ? 0 : nl + 1;
  return number(text.substr(start, at - start));
}

// The average distance of each group in the order printed.
inline std::vector<double> groupAverages(const std::string& text) {
  std::vector<double> out;
  const std::regex line(R"(Size:\s*\d+\s+(\S+)\s+= Average distance)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator();
       ++it)
    out.push_back(number((*it)[1]));
  return out;
}

// The lines of the pairwise table (those with " vs. ").
inline std::vector<std::string> pairwiseLines(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& l : fwtest::lines(text))
    if (l.find(" vs.") != std::string::npos) out.push_back(l);
  return out;
}

}  // namespace mrpptest

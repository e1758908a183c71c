// The fixed ranges of the options typed as numbers (see fenwix/options/ranges.h), the
// choices of those set by radio groups and check boxes (fenwix/options/choices.h) and the
// values the commands send (fenwix/options/command_runs.h).
#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "fenwix/options/choices.h"
#include "fenwix/options/command_runs.h"
#include "fenwix/options/ranges.h"

namespace fw::opt {

namespace {

// Takes blanks and tabs off both ends; a text of nothing else comes back empty, which inRange
// treats as blank.
std::string_view trimmedValue(std::string_view s) {
  const std::size_t from = s.find_first_not_of(" \t");
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(" \t") + 1 - from);
}

// The value of a whole number (digits with an optional sign) or a real ("." the point, an
// exponent allowed); nullopt for anything else.
std::optional<double> valueOf(Number number, std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (number == Number::Whole) {
    // A real typed for a whole number is refused, not rounded: "7.5" gives nullopt.
    const std::optional<long long> v = wholeValue(text);
    if (!v) return std::nullopt;
    return static_cast<double>(*v);
  }
  std::string_view digits = text;
  // from_chars takes a leading '-' but no '+', so the plus is removed by hand.
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.size() != text.size() && !digits.empty() && digits.front() == '-')
    return std::nullopt;  // "+-2": one sign only
  double v = 0.0;
  const auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::general);
  // The whole text must be used up, so "2x" fails. The test for a finite value is needed because
  // from_chars also reads "inf" and "nan" as numbers.
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

}  // namespace

// Trims the text itself, so callers may pass it as typed. "+7" gives 7; an empty text, a sign
// alone, anything after the digits and a number too large for long long give nullopt.
std::optional<long long> wholeValue(std::string_view value) {
  const std::string_view text = trimmedValue(value);
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.size() != text.size() && !digits.empty() && digits.front() == '-')
    return std::nullopt;  // "+-2": one sign only
  long long v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    return std::nullopt;
  return v;
}

// to_chars writes the shortest text that reads back as the same value, with "." as the point
// whatever the locale, so 0.5 gives "0.5" and 3.0 gives "3".
std::string numberText(double value) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string numberText(double value, Number number) {
  if (number == Number::Whole) return numberText(value);
  char buf[32];
  // A real is written from its single: 0.1 held as a single and widened to double would otherwise
  // print as 0.10000000149011612.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value));
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string rangeText(const Range& range) {
  const std::string kind = range.number == Number::Whole ? "a whole number" : "a number";
  // An infinite upper end has no number to show, so the text names the lower end alone, as in "a
  // number above 0".
  if (!std::isfinite(range.hi))
    return kind + (range.aboveLo ? " above " : " from ") + numberText(range.lo);
  std::string text =
      range.aboveLo ? kind + " above " + numberText(range.lo) + " up to " + numberText(range.hi)
                    : kind + " from " + numberText(range.lo) + " to " + numberText(range.hi);
  if (range.allowBlank) text += ", or blank";
  return text;
}

// Blank is settled first, by `allowBlank`; a text that is not a number of the right kind is out of
// range.
bool inRange(const Range& range, std::string_view value) {
  const std::string_view text = trimmedValue(value);
  if (text.empty()) return range.allowBlank;
  const std::optional<double> v = valueOf(range.number, text);
  if (!v) return false;
  // The dialogs compare a real in single precision, as the engines hold it.
  const double x = range.number == Number::Real ? static_cast<double>(static_cast<float>(*v)) : *v;
  // The limits are rounded like the value, or a limit typed exactly could fall outside: 0.1 as a
  // single is slightly above 0.1 as a double, so an upper limit of 0.1 would refuse "0.1".
  const double lo =
      range.number == Number::Real ? static_cast<double>(static_cast<float>(range.lo)) : range.lo;
  const double hi =
      range.number == Number::Real ? static_cast<double>(static_cast<float>(range.hi)) : range.hi;
  // `aboveLo` shuts out the lower limit itself; the upper limit always belongs to the range.
  return (range.aboveLo ? x > lo : x >= lo) && x <= hi;
}

// Words the refusal without testing the value, so the caller must have found it out of range
// already.
std::string outOfRange(std::string_view key, std::string_view value, const Range& range) {
  const std::string_view text = trimmedValue(value);
  return "\"" + std::string(key) + "\" is " +
         (text.empty() ? std::string("blank") : std::string(text)) +
         ", outside its range: " + rangeText(range);
}

}  // namespace fw::opt

namespace fw::opt {

// Choices without gaps are worded as a range. Others are listed: first 1, step 2 and count 3 give
// "1, 3 or 5".
std::string choicesText(const Choice& choice) {
  if (contiguous(choice)) return rangeText(rangeOfChoice(choice));
  std::string text;
  for (int k = 0; k < choice.count; ++k)
    text += (k == 0                  ? ""
             : k + 1 == choice.count ? " or "
                                     : ", ") +
            std::to_string(choice.first + k * choice.step);
  return text;
}

std::string notOffered(std::string_view key, long long value, const Choice& choice) {
  return "\"" + std::string(key) + "\" is " + std::to_string(value) +
         (contiguous(choice) ? ", outside its range: " : ", outside its choices: ") +
         choicesText(choice);
}

// Groups the values sent into runs and joins them: 0, 1, 2, 5, 7 and 8 give "0 to 2, 5, 7 or 8". A
// set without values gives an empty text.
std::string sentText(SentSet values) {
  std::vector<std::string> runs;
  for (int v = 0; v < kSentValueLimit;) {
    if (!sends(values, v)) {
      ++v;
      continue;
    }
    int last = v;
    while (sends(values, last + 1)) ++last;
    // Three values in a row are a range; two stand one by one.
    if (last - v >= 2) {
      runs.push_back(std::to_string(v) + " to " + std::to_string(last));
    } else {
      for (int k = v; k <= last; ++k) runs.push_back(std::to_string(k));
    }
    // Moves past the whole run, so no value is listed twice.
    v = last + 1;
  }
  std::string text;
  for (std::size_t i = 0; i < runs.size(); ++i)
    text += (i == 0 ? "" : i + 1 == runs.size() ? " or " : ", ") + runs[i];
  return text;
}

}  // namespace fw::opt

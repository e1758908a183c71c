// Short names of rows and columns (see shortnames.h).
#include "fenwix/formats/shortnames.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "fenwix/formats/charset.h"
#include "fenwix/formats/text.h"

namespace fw::text {

namespace {

// A name's first 8 characters as the program compares names: without the blanks and
// control characters the cut leaves at its end, as for the name's own ends.
std::string_view cut(std::string_view s) { return trimControls(s.substr(0, kShortNameWidth)); }

}  // namespace

std::vector<std::string> uniqueShortNames(const std::vector<std::string>& names,
                                          std::vector<ShortenedName>* shortened) {
  // The distinct names in order of first appearance.
  std::vector<std::string> distinct;
  std::unordered_map<std::string, std::size_t> where;
  std::vector<std::size_t> of;
  of.reserve(names.size());
  for (const std::string& n : names) {
    // A name as the program reads it from a worksheet: without the blanks around it.
    std::string key(trimControls(n));
    const auto [at, added] = where.try_emplace(key, distinct.size());
    if (added) distinct.push_back(std::move(key));
    of.push_back(at->second);
  }

  std::vector<std::string> given(distinct.size());
  std::vector<bool> done(distinct.size(), false);
  std::set<std::string, std::less<>> taken;
  // Names that fit keep themselves.
  for (std::size_t k = 0; k < distinct.size(); ++k)
    if (distinct[k].size() <= kShortNameWidth) {
      given[k] = distinct[k];
      done[k] = true;
      taken.insert(given[k]);
    }
  // A longer name whose cut is its own and no name of the file is cut to 8.
  std::map<std::string, int, std::less<>> cuts;
  for (std::size_t k = 0; k < distinct.size(); ++k)
    if (!done[k]) ++cuts[std::string(cut(distinct[k]))];
  for (std::size_t k = 0; k < distinct.size(); ++k) {
    if (done[k]) continue;
    const std::string c(cut(distinct[k]));
    if (cuts[c] == 1 && !taken.contains(c)) {
      given[k] = c;
      done[k] = true;
      taken.insert(c);
    }
  }
  // The others: their first characters, a tilde and the first number not taken (the
  // numbers of names with one cut go on from the last one given).
  std::map<std::string, long, std::less<>> next;
  const auto numbered = [&](const std::string& name) {
    long& from = next[std::string(cut(name))];
    for (long n = from + 1;; ++n) {
      const std::string suffix = "~" + std::to_string(n);
      const std::size_t room = kShortNameWidth - std::min(suffix.size(), kShortNameWidth);
      std::string candidate(trimControls(std::string_view(name).substr(0, room)));
      candidate += suffix;
      if (taken.insert(candidate).second) {
        from = n;
        return candidate;
      }
    }
  };
  for (std::size_t k = 0; k < distinct.size(); ++k)
    if (!done[k]) given[k] = numbered(distinct[k]);

  if (shortened)
    for (std::size_t k = 0; k < distinct.size(); ++k)
      if (given[k] != distinct[k]) shortened->push_back({distinct[k], given[k]});
  // A name given again is another row or column: it gets a name of its own, numbered after
  // every other name has its own, so that a repeat never changes the name of another.
  std::vector<std::size_t> firstAt(distinct.size(), 0);
  std::vector<std::string> out;
  out.reserve(names.size());
  for (std::size_t i = 0; i < of.size(); ++i) {
    const std::size_t k = of[i];
    if (firstAt[k] == 0) {
      firstAt[k] = i + 1;
      out.push_back(given[k]);
      continue;
    }
    out.push_back(numbered(distinct[k]));
    if (shortened) shortened->push_back({distinct[k], out.back(), i + 1, firstAt[k]});
  }
  return out;
}

std::vector<std::string> shortenedReport(std::string_view side,
                                         const std::vector<ShortenedName>& shortened) {
  std::vector<std::string> lines;
  const auto entry = [](const ShortenedName& s) {
    std::string line = "     " + s.shortName;
    line.resize(std::max<std::size_t>(line.size() + 2, 15), ' ');
    return line + quotedExcerpt(s.full);
  };
  bool head = false;
  for (const ShortenedName& s : shortened) {
    if (s.repeat()) continue;
    if (!std::exchange(head, true))
      lines.push_back(std::string(side) +
                      " longer than 8 characters, and the short names they get:");
    lines.push_back(entry(s));
  }
  // "Column names" names its places "column 3".
  std::string word(side.substr(0, side.rfind(" names")));
  if (!word.empty()) word[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
  bool again = false;
  for (const ShortenedName& s : shortened) {
    if (!s.repeat()) continue;
    if (!std::exchange(again, true)) {
      if (head) lines.emplace_back();
      lines.push_back(std::string(side) + " given more than once, and the names they get:");
    }
    lines.push_back(entry(s) + "  (" + word + " " + std::to_string(s.at) + ", the name of " + word +
                    " " + std::to_string(s.firstAt) + ")");
  }
  return lines;
}

std::string levelColumnName(std::string_view name, int k) {
  std::string s(name.substr(0, std::min(name.size(), kShortNameWidth)));
  s.resize(kShortNameWidth, ' ');
  const std::string digits = std::to_string(k);
  const auto d = static_cast<int>(digits.size());
  const auto end = s.find_last_not_of(' ');
  const int t = end == std::string::npos ? 0 : static_cast<int>(end) + 1;
  const int at = std::max(0, std::min(t + 1, 9 - d) - 1);
  s.replace(static_cast<std::size_t>(at), digits.size(), digits);
  s.resize(kShortNameWidth, ' ');
  return s;
}

std::string_view shortNameKey(std::string_view name) { return cut(trimControls(name)); }

bool sameShortName(std::string_view a, std::string_view b) {
  return shortNameKey(a) == shortNameKey(b);
}

TypedName typedWorksheetName(std::string_view utf8, bool cutToWidth) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t b = 0, e = utf8.size();
  while (b < e && blank(utf8[b])) ++b;
  while (e > b && blank(utf8[e - 1])) --e;
  const std::string_view name = utf8.substr(b, e - b);
  TypedName out;
  if (name.empty()) {
    out.refusal = "Entry is blank";
    return out;
  }
  Converted c = fromUtf8(name);
  if (!c.ok) {
    out.refusal = "The name cannot be used: " + unencodableName(name, c.badChar) + ".";
    return out;
  }
  // One byte a character in the worksheets' set: the bytes count the characters.
  if (cutToWidth && c.text.size() > kShortNameWidth) c.text.resize(kShortNameWidth);
  if (c.text.size() > kShortNameWidth) {
    out.refusal = "The name \"" + std::string(name) + "\" has " + std::to_string(c.text.size()) +
                  " characters: a worksheet name has at most " + std::to_string(kShortNameWidth) +
                  ".";
    return out;
  }
  out.bytes = std::move(c.text);
  return out;
}

std::string nameClash(const std::vector<std::string>& names, const std::vector<std::string>& taken,
                      std::string_view where) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string shown = quotedExcerpt(toUtf8(trimRight(names[i])));
    for (std::size_t j = 0; j < i; ++j)
      if (sameShortName(names[i], names[j])) return "The name \"" + shown + "\" is given twice.";
    for (const std::string& t : taken)
      if (sameShortName(names[i], t))
        return "The name \"" + shown + "\" is a column of " + std::string(where) + " already.";
  }
  return {};
}

}  // namespace fw::text

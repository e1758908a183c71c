// The advisor's question file (see advisor_queries.h).
#include "fenwix/model/advisor_queries.h"

#include <charconv>

#include "fenwix/formats/text.h"

namespace fw::model {

namespace {

// Blanks and control characters go from both ends, as the classic Trim does.
std::string_view Trim(std::string_view s) { return fw::text::trimControls(s); }

// A whole decimal integer with an optional sign, within 32 bits.
std::optional<std::int32_t> ReadInt(std::string_view s) {
  s = Trim(s);
  // from_chars accepts a minus sign but no plus, so the plus is taken off first: "+12" gives 12.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Overflow shows in `ec`, and characters left after the digits show in `end`; either way there
  // is no number.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

bool StartsTrimmed(std::string_view line, char c) {
  const std::string_view t = Trim(line);
  return !t.empty() && t.front() == c;
}

// The block after the header at `at`; false (with the line in `lookup`) at a bad number.
bool ReadBlock(const std::vector<std::string>& lines, std::size_t at, QueryLookup& lookup) {
  // The parts come in a fixed order: question, optional "?" line, optional "~" line, count, the
  // counted lines, and then further text up to a line holding '#' anywhere.
  QueryNode& node = lookup.node;
  std::size_t j = at + 1;
  const std::size_t size = lines.size();
  auto fail = [&lookup](std::size_t line) {
    // Indexes start at 0, reported lines at 1.
    lookup.errorLine = static_cast<int>(line + 1);
    return false;
  };
  // The first line belongs to the question even if it starts with '?' or '~'; those marks count
  // from the second line on.
  if (j < size) node.question.push_back(lines[j++]);
  while (j < size && !StartsTrimmed(lines[j], '?') && !StartsTrimmed(lines[j], '~'))
    node.question.push_back(lines[j++]);
  if (j < size && StartsTrimmed(lines[j], '?')) {
    const std::string_view rest = Trim(Trim(lines[j]).substr(1));
    // A bare "?" is accepted and leaves the help context at its default.
    if (!rest.empty()) {
      const auto context = ReadInt(rest);
      if (!context) return fail(j);
      node.helpContext = *context;
    }
    ++j;
  }
  if (j < size && StartsTrimmed(lines[j], '~')) {
    const std::string_view rest = Trim(Trim(lines[j]).substr(1));
    if (!rest.empty()) node.page = std::string(rest);
    ++j;
  }
  // Stays 0 when the lines end here. A negative count simply reads no answers.
  std::int64_t count = 0;
  if (j < size) {
    const auto n = ReadInt(lines[j]);
    if (!n) return fail(j);
    count = *n;
    ++j;
  }
  // The count covers lines, not answers: a line that is neither an action nor an answer still uses
  // up one turn.
  for (std::int64_t k = 0; k < count && j < size; ++k, ++j) {
    const std::string& line = lines[j];
    if (!line.empty() && line.front() == '@') {
      const std::string_view rest(line.data() + 1, line.size() - 1);
      const std::size_t blank = rest.find(' ');
      const std::string_view code = Trim(rest.substr(0, blank));
      if (code.empty()) continue;
      QueryAction action{std::string(code), {}};
      // "@NMS run it" gives the code "NMS" and the description "run it".
      if (blank != std::string_view::npos) action.description = std::string(rest.substr(blank + 1));
      node.actions.push_back(std::move(action));
    } else if (const std::size_t comma = line.find(','); comma != std::string::npos) {
      // The split is at the first comma, so "12,Yes, both" leads to node 12 with the text "Yes,
      // both".
      const auto next = ReadInt(std::string_view(line).substr(0, comma));
      if (!next) return fail(j);
      node.answers.push_back({*next, line.substr(comma + 1)});
    }
  }
  while (j < size && lines[j].find('#') == std::string::npos) node.moreInfo.push_back(lines[j++]);
  return true;
}

}  // namespace

std::vector<std::string> SplitQueryLines(std::string_view text) {
  const std::vector<std::string_view> lines = fw::text::splitLines(text);
  // Copies the views into strings, so the result does not depend on `text` staying alive.
  return {lines.begin(), lines.end()};
}

// Searches from the top and takes the first header with the number. A malformed header met before
// it ends the search with `errorLine` set and `found` false; headers after it are not looked at.
QueryLookup FindQueryNode(const std::vector<std::string>& lines, std::int32_t node) {
  QueryLookup lookup;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line.front() != '#') continue;
    std::string_view header = Trim(line).substr(1);
    // "##12" is a conclusion with number 12, "#12" an ordinary node.
    const bool conclusion = !header.empty() && header.front() == '#';
    if (conclusion) header.remove_prefix(1);
    const auto number = ReadInt(header);
    if (!number) {
      lookup.errorLine = static_cast<int>(i + 1);
      return lookup;
    }
    if (*number != node) continue;
    lookup.found = true;
    lookup.node.conclusion = conclusion;
    // The result can be ignored because a failure is already in `lookup.errorLine`. `found` stays
    // true then, and the node holds what was read up to the bad line.
    ReadBlock(lines, i, lookup);
    return lookup;
  }
  return lookup;
}

std::string QueryErrorMessage(int line, std::int32_t node, std::string_view path) {
  return "Error in line " + std::to_string(line) + ", node " + std::to_string(node) + "\n of " +
         std::string(path);
}

}  // namespace fw::model

// Graph score files (see gphfile.h), on the fixed-column output kit, the number
// fields of the result files and the field readers, so that scores round as in every
// other fixed-column file of the system and read back at any size.
#include "fenwix/results/gphfile.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/text.h"
#include "fenwix/results/numfield.h"

namespace fw::gph {

namespace {

constexpr int kFirstItemLine = 3;
constexpr int kAbortPollEvery = 50;

std::string_view kindWord(GraphKind kind) { return kind == GraphKind::Lines ? "lines " : "points"; }

// Text without leading and trailing blanks and control characters.
std::string_view trim(std::string_view s) { return fw::text::trimControls(s); }

// Score field `axis` (0-based): columns 9-20, 21-32, ...
std::string_view scoreField(std::string_view line, int axis) {
  return eng::fieldAt(line, kGraphNameWidth + static_cast<std::size_t>(kGraphFieldWidth) * axis,
                      kGraphFieldWidth);
}

// The fields that a line reaches: field a when the line has column 9 + 12a.
int fieldsReached(std::string_view line) {
  int n = 0;
  while (n < kGraphMaxAxes && !scoreField(line, n).empty()) ++n;
  return n;
}

// One item line under the rule; false when a field is no number.
bool readItem(std::string_view line, FieldRule rule, int axes, int axesPresent, std::string& name,
              float* row) {
  eng::FieldCursor f(line);
  f.text(kGraphNameWidth, name);
  for (int a = 0; a < axes; ++a) {
    float v = 0.0f;
    if (rule == FieldRule::Fixed) {
      if (!f.real(kGraphFieldWidth, kGraphDecimals, v)) return false;
    } else if (a == 0 || a < axesPresent) {
      if (!eng::parseListReal(trim(scoreField(line, a)), v)) return false;
    }
    row[a] = v;
  }
  return true;
}

}  // namespace

std::string scoreField(float v) {
  std::string s;
  results::putNumberField(s, v, kGraphFieldWidth, kGraphDecimals);
  return s;
}

std::string itemLine(std::string_view name, std::span<const float> scores) {
  std::string s;
  eng::putA(s, name, kGraphNameWidth);
  for (float v : scores) results::putNumberField(s, v, kGraphFieldWidth, kGraphDecimals);
  return s + "\r\n";
}

std::string graphFileText(std::string_view title, int axes, int items,
                          std::span<const float> scores, std::span<const std::string> names,
                          GraphKind kind) {
  const int k = std::clamp(axes, 0, kGraphMaxAxes);
  const int n = std::max(items, 0);
  if (names.size() < static_cast<std::size_t>(n) ||
      scores.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(k))
    throw std::invalid_argument("graphFileText: fewer names or scores than items");
  std::string out;
  const eng::Format header("(A80/I6,1X,A6)");
  const eng::FmtArg head[] = {title, n, kindWord(kind)};
  header.write(out, head);
  float row[kGraphMaxAxes] = {};
  for (int i = 0; i < n; ++i) {
    for (int a = 0; a < k; ++a) row[a] = scores[static_cast<std::size_t>(a) * n + i];
    out += itemLine(names[i], std::span<const float>(row, static_cast<std::size_t>(k)));
  }
  return out;
}

GraphReadResult readGraphFile(const std::filesystem::path& file, const ReadRules& rules,
                              GraphFileContent& out) {
  out = GraphFileContent{};
  const auto result = [](GraphReadStatus status, int at = 0) {
    return GraphReadResult{status, at};
  };
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return result(GraphReadStatus::Missing);
  // A folder opens as a stream that reads nothing: it is no file to read.
  if (!std::filesystem::is_regular_file(file, ec)) return result(GraphReadStatus::CannotOpen);
  eng::LineReader in;
  if (!in.open(file)) return result(GraphReadStatus::CannotOpen);

  std::string line;
  if (!in.next(line)) return result(GraphReadStatus::NoCount, 1);
  out.title = std::string(eng::fieldAt(line, 0, kGraphTitleWidth));
  out.title.resize(kGraphTitleWidth, ' ');
  if (!in.next(line)) return result(GraphReadStatus::NoCount, 2);
  std::string_view count = trim(line);
  if (const auto blank = count.find(' '); blank != std::string_view::npos) {
    if (trim(count.substr(blank + 1)) == "lines") out.kind = GraphKind::Lines;
    count = trim(count.substr(0, blank));
  }
  if (!eng::parseListInt(count, out.count) || out.count < 0)
    return result(GraphReadStatus::BadCount, 2);

  const int k = std::clamp(rules.axes, 0, kGraphMaxAxes);
  const int wanted = std::min(out.count, std::max(rules.capacity, 0));
  out.axes = k;
  // Items are stored as they are read, so a count the file does not hold asks for
  // no memory; the scores are laid out by axis once the items are known.
  std::vector<float> rows;  // item by item, k a row
  // A file that fails keeps its head and axesPresent but no items.
  const auto failed = [&](GraphReadStatus status, int at) {
    out.names.clear();
    return result(status, at);
  };
  for (int i = 0; i < wanted; ++i) {
    if (i % kAbortPollEvery == 0 && rules.abort && rules.abort()) {
      return failed(GraphReadStatus::Aborted, 0);
    }
    const int lineNo = kFirstItemLine + i;
    if (!in.next(line)) return failed(GraphReadStatus::Ended, lineNo);
    if (i == 0) out.axesPresent = fieldsReached(line);
    std::string name;
    rows.resize(rows.size() + static_cast<std::size_t>(k));
    if (!readItem(line, rules.fields, k, out.axesPresent, name,
                  rows.data() + rows.size() - static_cast<std::size_t>(k)))
      return failed(GraphReadStatus::BadLine, lineNo);
    out.names.push_back(std::move(name));
  }
  const std::size_t n = out.names.size();
  out.scores.assign(n * static_cast<std::size_t>(k), 0.0f);
  for (std::size_t i = 0; i < n; ++i)
    for (int a = 0; a < k; ++a)
      out.scores[static_cast<std::size_t>(a) * n + i] = rows[i * static_cast<std::size_t>(k) + a];
  if (wanted == out.count)
    while (in.next(line))
      if (!trim(line).empty()) {
        out.linesFollow = true;
        break;
      }
  return result(GraphReadStatus::Ok);
}

}  // namespace fw::gph

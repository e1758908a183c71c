// The text windows' files as bytes (see kept_text.h).
#include "fenwix/model/kept_text.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>

#include "fenwix/formats/charset.h"

namespace fw::model {

namespace {

// Past this many differences the alignment stops looking for the longest common run
// (its record would grow as their square) and keeps the lines that stand at the same
// place: an edit that touched thousands of lines.
constexpr int kMaxAlignedEdits = 3000;

// Pairs (line of the file, line shown) that are the same line, in order: the longest
// common run of `a` and `b` (Myers' difference algorithm), each list of line keys.
std::vector<std::pair<int, int>> CommonLines(const std::vector<int>& a, const std::vector<int>& b) {
  const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
  std::vector<std::pair<int, int>> pairs;
  int head = 0;  // the lines both start with
  while (head < n && head < m && a[head] == b[head]) ++head;
  int tail = 0;  // and end with
  while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) ++tail;
  for (int i = 0; i < head; ++i) pairs.emplace_back(i, i);
  const int an = n - head - tail, bn = m - head - tail;
  const auto at = [&](int i) { return a[head + i]; };
  const auto bt = [&](int j) { return b[head + j]; };

  std::vector<std::pair<int, int>> middle;  // found from the end backwards
  const int max = an + bn;
  const int off = max + 1;
  std::vector<int> v(static_cast<std::size_t>(2 * max + 3), 0);
  std::vector<std::vector<int>> trace;  // v over [-d, d] after each step d
  int found = -1;
  for (int d = 0; d <= max && d <= kMaxAlignedEdits && found < 0; ++d) {
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && v[off + k - 1] < v[off + k + 1])) ? v[off + k + 1]
                                                                       : v[off + k - 1] + 1;
      int y = x - k;
      while (x < an && y < bn && at(x) == bt(y)) ++x, ++y;
      v[off + k] = x;
      if (x >= an && y >= bn) {
        found = d;
        break;
      }
    }
    trace.emplace_back(v.begin() + off - d, v.begin() + off + d + 1);
  }
  if (found >= 0) {
    int x = an, y = bn;
    for (int d = found; d > 0; --d) {
      const std::vector<int>& prev = trace[static_cast<std::size_t>(d - 1)];
      const auto pv = [&](int k) { return prev[static_cast<std::size_t>(k + d - 1)]; };
      const int k = x - y;
      const int pk = (k == -d || (k != d && pv(k - 1) < pv(k + 1))) ? k + 1 : k - 1;
      const int px = pv(pk), py = px - pk;
      while (x > px && y > py) {
        --x, --y;
        middle.emplace_back(x, y);
      }
      x = px, y = py;
    }
    while (x > 0 && y > 0) {
      --x, --y;
      middle.emplace_back(x, y);
    }
    std::reverse(middle.begin(), middle.end());
  } else {
    for (int i = 0; i < std::min(an, bn); ++i)
      if (at(i) == bt(i)) middle.emplace_back(i, i);
  }
  for (const auto& [i, j] : middle) pairs.emplace_back(head + i, head + j);
  for (int t = tail; t > 0; --t) pairs.emplace_back(n - t, m - t);
  return pairs;
}

}  // namespace

std::string ShownLine(std::string_view bytes, TextOrigin origin) {
  if (origin == TextOrigin::Elsewhere && text::isUtf8(bytes)) return std::string(bytes);
  return text::toUtf8(bytes);
}

std::string TypedLine(std::string_view utf8) {
  text::Converted c = text::fromUtf8(utf8);
  return c.ok ? std::move(c.text) : std::string(utf8);
}

std::vector<FileLine> SplitFileLines(std::string_view bytes) {
  std::vector<FileLine> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t nl = bytes.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back({bytes.substr(start), {}});
      break;
    }
    const std::size_t textEnd = nl > start && bytes[nl - 1] == '\r' ? nl - 1 : nl;
    lines.push_back(
        {bytes.substr(start, textEnd - start), bytes.substr(textEnd, nl + 1 - textEnd)});
    start = nl + 1;
  }
  return lines;
}

std::string KeptText(std::string_view loaded, const std::vector<std::string>& shown,
                     TextOrigin origin) {
  const std::vector<FileLine> lines = SplitFileLines(loaded);
  std::string_view end = "\r\n";  // the file's own line end, CR LF for a file without one
  for (const FileLine& l : lines)
    if (!l.end.empty()) {
      end = l.end;
      break;
    }
  // Each distinct text a key, so that lines compare as numbers.
  std::unordered_map<std::string, int> keys;
  const auto key = [&keys](std::string text) {
    return keys.emplace(std::move(text), static_cast<int>(keys.size())).first->second;
  };
  std::vector<int> a, b;
  a.reserve(lines.size());
  for (const FileLine& l : lines) a.push_back(key(ShownLine(l.text, origin)));
  b.reserve(shown.size());
  for (const std::string& s : shown) b.push_back(key(s));

  std::vector<int> kept(shown.size(), -1);  // the file's line each shown line is, if any
  for (const auto& [i, j] : CommonLines(a, b)) kept[static_cast<std::size_t>(j)] = i;
  std::string out;
  std::size_t lastEnd = 0;  // the length of the end the last line was given
  for (std::size_t j = 0; j < shown.size(); ++j) {
    const int i = kept[j];
    std::string_view ending = end;
    if (i >= 0) {
      const FileLine& l = lines[static_cast<std::size_t>(i)];
      out += l.text;
      if (!l.end.empty()) ending = l.end;
    } else {
      out += TypedLine(shown[j]);
    }
    out += ending;
    lastEnd = ending.size();
  }
  // The file ended without a line end: so does the file saved.
  if (!lines.empty() && lines.back().end.empty()) out.resize(out.size() - lastEnd);
  return out;
}

}  // namespace fw::model

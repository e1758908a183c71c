// Dendrogram and two-way dendrogram files (see dendfile.h). The readers split the
// whole text into lines first, so that every count is checked against the lines
// that are there before anything is sized by it.
#include "fenwix/results/dendfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/formats/text.h"
#include "fenwix/platform/files.h"

namespace fw::dendro {

namespace {

constexpr std::size_t kField = 12;
constexpr int kAbortEvery = 50;
constexpr int kBoxLines = 6;

std::string trimmed(std::string_view s) {
  return std::string(fw::text::trim(s, fw::text::kSpaceTab));
}

// Reads tree sections from the lines, failing with the line that stopped it.
class SectionReader {
 public:
  SectionReader(const std::vector<std::string_view>& lines, const AbortPoll& abort, ReadOutcome& r)
      : lines_(lines), abort_(abort), r_(r) {}

  std::size_t at = 0;  // the next line to read (0-based)

  bool fail(ReadStatus s = ReadStatus::Invalid, long line = 0) {
    r_.status = s;
    r_.line = line;
    return false;
  }

  // One tree. `following`: the lines that must come after it (the "Columns" line).
  // `fromFirst`: the leaf order starts at item 1 (the one-way file).
  bool tree(Tree& t, std::size_t following, bool fromFirst, bool chainToEnd) {
    long long n = 0;
    if (at >= lines_.size() ||
        !fw::eng::parseIntField(fw::eng::fieldAt(lines_[at], 0, kField), n) || n < 1)
      return fail(ReadStatus::Invalid, static_cast<long>(at + 1));
    ++at;
    // Names, fusions and chain before anything is sized by the count.
    const std::size_t left = lines_.size() - at;
    if (n > static_cast<long long>(left)) return fail();
    const auto need = static_cast<unsigned long long>(3 * n - 1);
    if (need + following > left || (chainToEnd && need != left)) return fail();
    const int items = static_cast<int>(n);
    t.names.clear();
    t.fusions.clear();
    t.names.reserve(static_cast<std::size_t>(items));
    for (int i = 0; i < items; ++i)
      t.names.push_back(text::SheetText::fromBytes(trimmed(lines_[at++])));

    std::vector<char> absorbed(static_cast<std::size_t>(items), 0);
    for (int k = 0; k < items - 1; ++k) {
      if (k % kAbortEvery == 0 && abort_ && abort_()) return fail(ReadStatus::Aborted);
      const std::size_t lineNo = at + 1;
      const std::string_view line = lines_[at++];
      r_.fusionRead = true;
      if (line.empty()) continue;
      long long p = 0, q = 0;
      float level = 0.0f;
      if (!fw::eng::parseIntField(fw::eng::fieldAt(line, 0, kField), p) ||
          !fw::eng::parseIntField(fw::eng::fieldAt(line, kField, kField), q) ||
          !fw::eng::parseRealField(fw::eng::fieldAt(line, 2 * kField, kField), 0, level) ||
          !std::isfinite(level))
        return fail(ReadStatus::Invalid, static_cast<long>(lineNo));
      // Two clusters still standing, each named by one of its items.
      if (p < 1 || p > n || q < 1 || q > n || p == q || absorbed[p - 1] || absorbed[q - 1])
        return fail(ReadStatus::Invalid, static_cast<long>(lineNo));
      absorbed[q - 1] = 1;
      t.fusions.push_back({static_cast<int>(p - 1), static_cast<int>(q - 1), level});
      t.minLevel = std::min(t.minLevel, level);
      t.maxLevel = std::max(t.maxLevel, level);
    }

    std::vector<long long> chain(static_cast<std::size_t>(items));
    const std::size_t chainStart = at;
    for (int i = 0; i < items; ++i) {
      if (!fw::eng::parseIntField(fw::eng::fieldAt(lines_[at], 0, kField), chain[i]))
        return fail(ReadStatus::Invalid, static_cast<long>(at + 1));
      ++at;
    }
    const long long bad = order(chain, fromFirst, t.order);
    if (bad >= 0) return fail(ReadStatus::Invalid, static_cast<long>(chainStart + bad + 1));
    return true;
  }

 private:
  // The chain as one path through all items: entries 1..n, none repeated or naming
  // its own item, exactly one negative entry (the last leaf). Returns -1 when it is one,
  // else the 0-based position of the entry to blame, so that the message names the line
  // that is wrong: an entry out of range or naming its own item; of two entries naming
  // one item, or of two last leaves, the one whose repair makes the chain whole (the
  // later one when neither or both do); the entry that leads back to item 1 in a one-way
  // file; else the first entry the path does not reach.
  static long long order(const std::vector<long long>& chain, bool fromFirst, std::vector<int>& out,
                         bool weighRepeats = true) {
    const auto n = static_cast<long long>(chain.size());
    std::vector<long long> namedBy(chain.size(), -1);
    long long last = -1;
    for (long long i = 0; i < n; ++i) {
      const long long e = chain[i];
      if (e < 0) {
        // Of two last leaves, the one whose repair makes the chain whole, as for repeats.
        if (last >= 0) return blamed(chain, fromFirst, weighRepeats, last, i);
        last = i;
        continue;
      }
      if (e < 1 || e > n || e - 1 == i) return i;
      if (namedBy[e - 1] >= 0) return blamed(chain, fromFirst, weighRepeats, namedBy[e - 1], i);
      namedBy[e - 1] = i;
    }
    if (last < 0) return fromFirst && namedBy[0] >= 0 ? namedBy[0] : 0;
    long long head = 0;
    if (fromFirst) {
      if (namedBy[0] >= 0) return namedBy[0];
    } else {
      while (head < n && namedBy[head] >= 0) ++head;
      if (head == n) return 0;
    }
    std::vector<char> reached(chain.size(), 0);
    out.clear();
    out.reserve(chain.size());
    for (long long item = head; out.size() < chain.size();) {
      out.push_back(static_cast<int>(item));
      reached[item] = 1;
      if (chain[item] < 0) break;
      item = chain[item] - 1;
    }
    if (out.size() == chain.size()) return -1;
    for (long long i = 0; i < n; ++i)
      if (!reached[i]) return i;
    return 0;
  }

  // Of two entries that clash (`earlier` before `later`), the one to blame: the earlier
  // when only its repair makes the chain whole, else the later.
  static long long blamed(const std::vector<long long>& chain, bool fromFirst, bool weigh,
                          long long earlier, long long later) {
    return weigh && repairs(chain, fromFirst, earlier) && !repairs(chain, fromFirst, later)
               ? earlier
               : later;
  }

  // Whether giving entry `at` another value makes the chain one path: the value of an
  // item that no other entry names (or the last leaf's mark when no other entry is it).
  // A line damaged into a copy of its neighbour is told from the intact neighbour so.
  static bool repairs(const std::vector<long long>& chain, bool fromFirst, long long at) {
    const auto n = static_cast<long long>(chain.size());
    std::vector<char> named(chain.size(), 0);
    bool lastLeaf = false;
    for (long long i = 0; i < n; ++i) {
      if (i == at) continue;
      if (chain[i] < 0) lastLeaf = true;
      if (chain[i] >= 1 && chain[i] <= n) named[chain[i] - 1] = 1;
    }
    std::vector<long long> candidates;
    for (long long item = 0; item < n; ++item)
      if (!named[item] && item != at && !(fromFirst && item == 0)) candidates.push_back(item + 1);
    if (!lastLeaf) candidates.push_back(-1);
    // One changed line leaves one item unnamed; more choices than a few say the damage
    // is wider than one line, where no repair points at one.
    constexpr std::size_t kMostCandidates = 3;
    if (candidates.size() > kMostCandidates) return false;
    std::vector<long long> repaired = chain;
    std::vector<int> order;
    for (long long value : candidates) {
      repaired[at] = value;
      if (SectionReader::order(repaired, fromFirst, order, false) < 0) return true;
    }
    return false;
  }

  const std::vector<std::string_view>& lines_;
  const AbortPoll& abort_;
  ReadOutcome& r_;
};

bool wholeNumber(std::string_view s, int& v) {
  const std::string t = trimmed(s);
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  const auto [ptr, ec] = std::from_chars(b, e, v);
  return ec == std::errc() && ptr == e;
}

}  // namespace

ReadOutcome parseDendrogram(std::string_view text, Dendrogram& out, const AbortPoll& abort) {
  ReadOutcome r;
  const auto lines = fw::text::splitLines(text);
  SectionReader s(lines, abort, r);
  if (lines.empty() || lines[0] != kDendrogramMagic) {
    s.fail();
    return r;
  }
  out = Dendrogram{};
  if (lines.size() > 1) out.title = trimmed(lines[1]);
  s.at = 2;
  if (!s.tree(out.tree, 0, true, true)) out = Dendrogram{};
  return r;
}

ReadOutcome parseTwoWay(std::string_view text, TwoWayDendrogram& out, const AbortPoll& abort) {
  ReadOutcome r;
  const auto lines = fw::text::splitLines(text);
  SectionReader s(lines, abort, r);
  out = TwoWayDendrogram{};
  if (lines.empty() || lines[0] != kTwoWayMagic) {
    s.fail();
    return r;
  }
  if (lines.size() > 1) out.dateStamp = trimmed(lines[1]);
  if (lines.size() > 2) out.title = trimmed(lines[2]);
  s.at = 3;
  const bool ok = [&] {
    if (!s.tree(out.rows, 1, false, false)) return false;
    if (lines[s.at] != kColumnsLine)
      return s.fail(ReadStatus::Invalid, static_cast<long>(s.at + 1));
    ++s.at;
    if (!s.tree(out.columns, 0, false, false)) return false;
    // Blank lines at the very end (an editor's last line ending) hold no box.
    std::size_t end = lines.size();
    while (end > s.at && trimmed(lines[end - 1]).empty()) --end;
    while (s.at < end) {
      int v[kBoxLines] = {};
      for (int k = 0; k < kBoxLines; ++k) {
        const std::string_view line = s.at < end ? lines[s.at] : std::string_view{};
        if (!wholeNumber(line, v[k])) {
          r.text = std::string(line);
          return s.fail(ReadStatus::BadBox, static_cast<long>(s.at + 1));
        }
        ++s.at;
      }
      out.boxes.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
    }
    return true;
  }();
  if (!ok) {
    const std::string keep = r.text;
    out = TwoWayDendrogram{};
    r.text = keep;
  }
  return r;
}

ReadOutcome readDendrogram(const std::filesystem::path& file, Dendrogram& out,
                           const AbortPoll& abort) {
  const auto text = platform::ReadWholeFile(file);
  if (!text) {
    ReadOutcome r;
    r.status = ReadStatus::CannotOpen;
    return r;
  }
  return parseDendrogram(*text, out, abort);
}

ReadOutcome readTwoWay(const std::filesystem::path& file, TwoWayDendrogram& out,
                       const AbortPoll& abort) {
  const auto text = platform::ReadWholeFile(file);
  if (!text) {
    ReadOutcome r;
    r.status = ReadStatus::CannotOpen;
    return r;
  }
  return parseTwoWay(*text, out, abort);
}

std::string dendrogramMessage(const std::string& path, const ReadOutcome& r) {
  switch (r.status) {
    case ReadStatus::CannotOpen:
      return "Could not access " + path;
    case ReadStatus::Invalid:
    case ReadStatus::BadBox: {
      std::string m = path + " invalid dendrogram file.";
      if (r.fusionRead && r.line > 0) m += " Error in line " + std::to_string(r.line);
      return m;
    }
    default:
      return {};
  }
}

std::string twoWayMessage(const std::string& path, const ReadOutcome& r) {
  switch (r.status) {
    case ReadStatus::CannotOpen:
      return "Could not access " + path;
    case ReadStatus::Invalid:
      return path + " invalid two-way dendrogram file.";
    case ReadStatus::BadBox:
      return path + " invalid two-way dendrogram file. Error in line " + std::to_string(r.line) +
             ": '" + r.text + "' is not a valid integer value";
    default:
      return {};
  }
}

std::string textRecord(std::string_view text, int width) {
  std::string s;
  fw::eng::putA(s, text, width);
  return s;
}

std::string countRecord(int n) {
  std::string s;
  fw::eng::putI(s, n, static_cast<int>(kField));
  return s;
}

std::string nameRecord(std::string_view name) { return textRecord(name, 8); }

std::string fusionRecord(int p, int q, float level) {
  std::string s;
  fw::eng::putI(s, p, static_cast<int>(kField));
  fw::eng::putI(s, q, static_cast<int>(kField));
  // E12.5 with its first column always blank: a negative level gives up the optional
  // zero (" -.12345E+01") rather than touch the item number before it.
  fw::eng::putX(s, 1);
  fw::eng::putE(s, level, static_cast<int>(kField) - 1, 5);
  return s;
}

std::string chainRecord(int entry) { return countRecord(entry); }

bool writeTwoWay(const std::filesystem::path& file, const TwoWayDendrogram& d) {
  fw::eng::TextOut out;
  if (!out.openReplacing(file)) return false;
  out.line(kTwoWayMagic);
  out.line(d.dateStamp);
  out.line(d.title);
  const auto tree = [&](const Tree& t) {
    const int n = t.items();
    out.line(countRecord(n));
    for (const fw::text::SheetText& name : t.names) out.line(name.bytes());
    for (const Fusion& f : t.fusions) {
      std::string s;
      fw::eng::putI(s, f.first + 1, static_cast<int>(kField));
      fw::eng::putI(s, f.second + 1, static_cast<int>(kField));
      fw::eng::putE(s, f.level, static_cast<int>(kField), 4, 1);
      out.line(s);
    }
    // A file may leave fusion lines blank (the readers pass over them); the tree is
    // written with its blank lines too, so that it reads back with its layout.
    for (std::size_t k = t.fusions.size(); k + 1 < static_cast<std::size_t>(n); ++k) out.line();
    std::vector<int> follows(static_cast<std::size_t>(n), -1);
    for (std::size_t k = 0; k + 1 < t.order.size(); ++k)
      if (t.order[k] >= 0 && t.order[k] < n) follows[t.order[k]] = t.order[k + 1] + 1;
    for (int v : follows) out.line(chainRecord(v));
  };
  tree(d.rows);
  out.line(kColumnsLine);
  tree(d.columns);
  for (const Box& b : d.boxes)
    for (int v : {b.startColumn, b.startRow, b.endColumn, b.endRow, b.colour, b.weight})
      out.line(std::to_string(v));
  return out.close();
}

}  // namespace fw::dendro

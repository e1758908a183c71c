// Formatted input through the shared edit-descriptor tree (see fmtread.h).
#include "fenwix/formats/fmtread.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "fenwix/formats/fields.h"

namespace fw::eng {

namespace {

using NK = EditItem::Kind;

// Edit steps allowed for one read: a base and an allowance per value, far more
// than any row layout takes (one or two steps a value), few enough that a format
// like 99999(99999X) ends at once and a file of many rows cannot stall the reader.
constexpr long kBaseSteps = 10000;
constexpr long kStepsPerValue = 100;

void checkInput(const std::vector<EditItem>& items) {
  for (const EditItem& n : items) {
    if (n.kind == NK::Text) throw std::invalid_argument("a quoted text cannot be read");
    if (n.kind == NK::Scale) throw std::invalid_argument("a scale factor is not read");
    if (n.kind == NK::Group) checkInput(n.children);
  }
}

class Cursor {
 public:
  explicit Cursor(const std::vector<FormatReader::Items::Seg>& segs) : segs_(segs) {}
  bool more() {
    while (si_ < segs_.size() && ei_ >= size(segs_[si_])) {
      ++si_;
      ei_ = 0;
    }
    return si_ < segs_.size();
  }
  const FormatReader::Items::Seg& seg() const { return segs_[si_]; }
  std::size_t element() const { return ei_; }
  void advance() { ++ei_; }

 private:
  static std::size_t size(const FormatReader::Items::Seg& s) { return s.size(); }
  const std::vector<FormatReader::Items::Seg>& segs_;
  std::size_t si_ = 0, ei_ = 0;
};

struct ReadRun {
  const FormatReader::NextLine& next;
  Cursor cur;
  std::string line;
  std::size_t pos = 0;
  long budget = 0;
  ReadStatus status = ReadStatus::Ok;

  bool newRecord() {
    pos = 0;
    if (next(line)) return true;
    status = ReadStatus::EndOfFile;
    return false;
  }

  bool step() {
    if (--budget >= 0) return true;
    status = ReadStatus::Runaway;
    return false;
  }

  bool field(const EditItem& n) {
    const auto& s = cur.seg();
    if (s.text) {
      if (n.kind != NK::A) return bad();
      // Aw into a text of length len: w >= len takes the last len characters
      // of the field, a shorter field is padded with blanks.
      const std::size_t len = s.length;
      const std::size_t w = n.w < 0 ? len : static_cast<std::size_t>(n.w);
      const std::size_t from = w >= len ? pos + (w - len) : pos;
      std::string_view f = fieldAt(line, from, std::min(w, len));
      s.text->assign(f);
      s.text->resize(len, ' ');
      pos += w;
    } else {
      if (n.kind == NK::A) return bad();
      const std::string_view f = fieldAt(line, pos, static_cast<std::size_t>(n.w));
      if (!s.doubles.empty()) {
        if (!number(n, f, s.doubles[cur.element()])) return bad();
      } else if (!number(n, f, s.reals[cur.element()])) {
        return bad();
      }
      pos += static_cast<std::size_t>(n.w);
    }
    cur.advance();
    return true;
  }

  template <class T>
  static bool number(const EditItem& n, std::string_view f, T& v) {
    if (n.kind == NK::I) {
      long long k = 0;
      if (!parseIntField(f, k)) return false;
      v = static_cast<T>(k);
      return true;
    }
    if (!parseRealField(f, n.d, v)) return false;
    if constexpr (std::is_same_v<T, double>)
      if (v == 0.0 && nonZeroMantissa(f))
        v = std::copysign(std::numeric_limits<double>::denorm_min(), v);
    return true;
  }

  bool bad() {
    status = ReadStatus::BadField;
    return false;
  }

  // False when the read ends: no value left at a data field or a colon, or a failure.
  bool list(const std::vector<EditItem>& items, std::size_t from) {
    for (std::size_t i = from; i < items.size(); ++i) {
      const EditItem& n = items[i];
      for (int r = 0; r < n.repeat; ++r) {
        if (!step()) return false;
        switch (n.kind) {
          case NK::Group:
            if (!list(n.children, 0)) return false;
            break;
          case NK::X:
            pos += static_cast<std::size_t>(n.w);
            break;
          case NK::Slash:
            if (!newRecord()) return false;
            break;
          case NK::Colon:
            if (!cur.more()) return false;
            break;
          case NK::Text:
          case NK::Scale:
            break;  // refused when the reader was made
          default:
            if (!cur.more()) return false;
            if (!field(n)) return false;
        }
      }
    }
    return true;
  }
};

}  // namespace

std::size_t FormatReader::Items::count() const {
  std::size_t n = 0;
  for (const Seg& s : segs_) n += s.size();
  return n;
}

FormatReader::FormatReader(std::string_view spec) : fmt_(parseEditFormat(spec)) {
  checkInput(fmt_.items);
}

ReadStatus FormatReader::read(const NextLine& next, const Items& items) const {
  const long values = static_cast<long>(std::min<std::size_t>(items.count(), 1u << 24));
  ReadRun run{next,          Cursor(items.segments()), {}, 0, kBaseSteps + kStepsPerValue * values,
              ReadStatus::Ok};
  if (!run.newRecord()) return run.status;
  bool go = run.list(fmt_.items, 0);
  while (go && run.cur.more()) {
    if (!hasDataField(fmt_.items, fmt_.reversion)) return ReadStatus::Runaway;
    if (!run.newRecord()) return run.status;
    go = run.list(fmt_.items, fmt_.reversion);
  }
  return run.status;
}

}  // namespace fw::eng

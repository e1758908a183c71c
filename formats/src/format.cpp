// Fixed-column and list-directed text output (see format.h for the rules).
// Digits come from std::to_chars, which rounds correctly from the exact binary
// value with exact ties to even, and never looks at the locale.
#include "fenwix/formats/format.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "fenwix/formats/fixedheld.h"
#include "fenwix/formats/text.h"
#include "fenwix/workfiles.h"

namespace fw::eng {

namespace {

// Large enough for any double in fixed notation with up to kMaxDecimals decimals.
constexpr int kMaxDecimals = 250;
constexpr std::size_t kDigitBuf = 330 + kMaxDecimals;
// List-directed records wrap before this column, as the engines' run time did.
constexpr std::size_t kListLineWidth = 80;

void stars(std::string& out, int w) { out.append(static_cast<std::size_t>(std::max(w, 0)), '*'); }

// Appends `s` right-justified in w columns (w == 0: at its own width), or
// asterisks when it does not fit.
void justify(std::string& out, std::string_view s, int w) {
  if (w == 0) {
    out += s;
  } else if (static_cast<int>(s.size()) > w) {
    stars(out, w);
  } else {
    out.append(static_cast<std::size_t>(w) - s.size(), ' ');
    out += s;
  }
}

// NaN and infinities as the run time printed them, shortened to fit.
void putSpecial(std::string& out, double v, int w) {
  if (std::isnan(v)) return justify(out, w == 0 || w >= 3 ? "NaN" : "***", w);
  const bool neg = v < 0;
  const int room = w == 0 ? 9 : w;
  if (room >= 8 + neg) return justify(out, neg ? "-Infinity" : "Infinity", w);
  if (room >= 3 + neg) return justify(out, neg ? "-Inf" : "Inf", w);
  stars(out, w);
}

// a (a >= 0, finite) rounded to `sig` significant digits: the digits and the
// decimal exponent of the first one (value = 0.d1d2... * 10^(x+1)).
void sigDigits(double a, int sig, std::string& digits, int& x) {
  digits.clear();
  if (a == 0) {
    digits.assign(static_cast<std::size_t>(sig), '0');
    x = -1;
    return;
  }
  char buf[kDigitBuf];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, sig - 1);
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  x = 0;
  std::from_chars(p + 1 + (p[1] == '+'), r.ptr, x);
}

// How a default-width exponent of three digits is written: with its letter
// ("E+125", one column wider) or, as the last resort, without it ("+125").
enum class ThreeDigits : std::uint8_t { KeepLetter, DropLetter };

void appendExponent(std::string& s, int ex, int expDigits, char letter, ThreeDigits three,
                    bool& fits) {
  const int mag = std::abs(ex);
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, mag);
  const int nd = static_cast<int>(r.ptr - buf);
  int width;
  if (expDigits > 0) {
    if (nd > expDigits) fits = false;
    s += letter;
    width = expDigits;
  } else if (mag <= 99) {
    s += letter;
    width = 2;
  } else if (mag <= 999) {
    if (three == ThreeDigits::KeepLetter) s += letter;
    width = 3;
  } else {
    fits = false;
    width = nd;
  }
  s += ex < 0 ? '-' : '+';
  if (nd < width) s.append(static_cast<std::size_t>(width - nd), '0');
  s.append(buf, r.ptr);
}

// The exponent form of a (>= 0, finite) with d decimals and scale factor `scale`,
// its optional zero dropped when that makes it fit w; empty when the exponent
// cannot be written. `threeDigits` tells whether the exponent has three digits.
std::string eForm(double a, bool neg, int w, int d, int scale, int expDigits, char letter,
                  ThreeDigits three, bool& threeDigits) {
  // Significant digits per the scale factor: k <= 0 gives d + k, 0 < k < d + 2 gives d + 1.
  const int sig = scale <= 0 ? d + scale : d + 1;
  std::string digits;
  int x = 0;
  sigDigits(a, sig, digits, x);
  std::string s;
  bool optionalZero = false;
  if (scale <= 0) {
    optionalZero = true;
    s += "0.";
    s.append(static_cast<std::size_t>(-scale), '0');
    s += digits;
  } else {
    s.append(digits, 0, static_cast<std::size_t>(scale));
    s += '.';
    s.append(digits, static_cast<std::size_t>(scale));
  }
  const int ex = a == 0 ? 0 : x + 1 - scale;
  threeDigits = std::abs(ex) >= 100 && std::abs(ex) <= 999;
  bool fits = true;
  appendExponent(s, ex, expDigits, letter, three, fits);
  if (!fits) return {};
  const int len = static_cast<int>(s.size()) + (neg ? 1 : 0);
  if (w > 0 && len > w && optionalZero) s.erase(0, 1);
  if (neg) s.insert(s.begin(), '-');
  return s;
}

}  // namespace

// ---- single fields ------------------------------------------------------------

void putI(std::string& out, long long v, int w, int m) {
  const unsigned long long mag =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, mag);
  std::string s;
  if (v < 0) s += '-';
  const int nd = static_cast<int>(r.ptr - buf);
  if (m == 0 && v == 0) {
    // Iw.0 writes a zero as blanks only
  } else {
    if (m > nd) s.append(static_cast<std::size_t>(m - nd), '0');
    s.append(buf, r.ptr);
  }
  justify(out, s, w);
}

void putApartI(std::string& out, long long v, int w) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  const int need = static_cast<int>(r.ptr - buf);
  const bool apart = out.empty() || out.back() == ' ';
  putI(out, v, std::max(w, apart ? need : need + 1));
}

void putF(std::string& out, double v, int w, int d) {
  if (d < 0 || d > kMaxDecimals) return stars(out, w);
  if (!std::isfinite(v)) return putSpecial(out, v, w);
  const bool neg = v < 0;  // negative zero prints as zero
  const double a = std::fabs(v);
  // Cheap early refusal of values that cannot fit (also bounds the buffer use).
  if (w > 0 && a >= 1e300) return stars(out, w);
  char buf[kDigitBuf + 2];
  buf[0] = '-';
  char* first = buf + 1;
  auto r = std::to_chars(first, buf + sizeof buf - 1, a, std::chars_format::fixed, d);
  char* end = r.ptr;
  if (d == 0) *end++ = '.';
  std::string_view digits(first, static_cast<std::size_t>(end - first));
  const int len = static_cast<int>(digits.size()) + (neg ? 1 : 0);
  if (w > 0 && len > w && d > 0 && digits[0] == '0') digits.remove_prefix(1);  // optional zero
  std::string s;
  if (neg) s += '-';
  s += digits;
  justify(out, s, w);
}

namespace {

// Fw.d, or the exponent form where Fw.d fills the field with asterisks or (`tinyInE`)
// shows a value other than zero as zero. With `apart`, a field that has no blank before
// it (`out` not ending with one) keeps one: the fixed form that would fill the field takes
// fewer decimals, and the exponent form is a blank and the form one column narrower,
// E(w-1).(w-6), whose optional zero goes (a negative value gives up a digit for its sign).
// Without it, the exponent form has the field's width, Ew.(w-6).
void fixedOrExponent(std::string& out, double v, int w, int d, bool tinyInE, bool apart) {
  apart = apart && !out.empty() && out.back() != ' ';
  const std::size_t start = out.size();
  putF(out, v, w, d);
  const bool zeros = tinyInE && v != 0 && std::isfinite(v) &&
                     out.find_first_of("123456789", start) == std::string::npos;
  if (w < 7) return;
  if (out[start] != '*' && !zeros) {
    if (!apart || out[start] == ' ') return;
    for (int dd = d - 1; dd >= 1; --dd) {
      out.resize(start);
      putF(out, v, w, dd);
      if (out[start] == ' ') return;
    }
  }
  out.resize(start);
  if (!apart) return putE(out, v, w, w - 6);
  out += ' ';
  putE(out, v, w - 1, w - 6 - (v < 0 ? 1 : 0));
}

}  // namespace

void putFOrE(std::string& out, double v, int w, int d, bool tinyInE) {
  fixedOrExponent(out, v, w, d, tinyInE, true);
}

bool fixedHolds(double v, int d) {
  if (!std::isfinite(v)) return false;
  const double a = std::fabs(v);
  if (a == 0 || a >= 0.1) return true;  // d decimals are at least d significant digits
  if (d < 0 || d > kMaxDecimals) return false;
  // The value the fixed form shows, exactly as putF rounds it.
  char buf[kMaxDecimals + 8];
  const auto w = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, d);
  double shown = 0;
  std::from_chars(buf, w.ptr, shown);
  return std::fabs(shown - a) <= 5 * std::pow(10.0, -d) * a;
}

namespace {

// The number a field's text holds between its blanks, read in double; false when it holds
// none (asterisks, or anything beside the number).
bool fieldNumber(std::string_view field, double& back) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t last = field.find_last_not_of(' ');
  const auto r = std::from_chars(field.data() + first, field.data() + last + 1, back);
  return r.ec == std::errc() && r.ptr == field.data() + last + 1;
}

}  // namespace

bool readsBackAs(std::string_view field, float v) {
  double back = 0;
  return fieldNumber(field, back) && static_cast<float>(back) == v;
}

bool readsBackExactly(std::string_view field, double v) {
  double back = 0;
  return fieldNumber(field, back) && back == v;
}

bool readsBackWholePart(std::string_view field, double v) {
  double back = 0;
  return fieldNumber(field, back) && std::trunc(back) == std::trunc(v);
}

bool isSingle(double v) { return static_cast<double>(static_cast<float>(v)) == v; }

bool givesBack(std::string_view field, double v) {
  return isSingle(v) ? readsBackAs(field, static_cast<float>(v)) : readsBackExactly(field, v);
}

bool fixedReadsBack(float v, int w, int d) {
  if (!std::isfinite(v)) return false;
  std::string s;
  putF(s, v, w, d);
  return readsBackAs(s, v);
}

void putFHeldOrE(std::string& out, double v, int w, int d) {
  if (fixedHolds(v, d) || !std::isfinite(v)) return fixedOrExponent(out, v, w, d, false, false);
  putE(out, v, w, w - 6);
}

namespace {

// Whether the fixed text `s` of `a` (> 0, finite) with d decimals shows it to `sig`
// significant digits: it carries decimals down to the sig-th digit, or (`exactCounts`)
// shows the value that the rounding to sig digits shows.
bool showsDigits(std::string_view s, double a, int d, int sig, bool exactCounts) {
  std::string digits;
  int x = 0;
  sigDigits(a, sig, digits, x);  // a rounded: 0.d1d2... * 10^(x+1), first digit 10^x
  if (d >= sig - 1 - x) return true;
  if (!exactCounts || a < 0.1) return false;  // below 0.1, d decimals are fewer digits
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, sig - 1);
  double rounded = 0, shown = 0;
  std::from_chars(buf, r.ptr, rounded);
  const std::size_t first = s.find_first_not_of(" -");
  if (first == std::string_view::npos) return false;
  std::from_chars(s.data() + first, s.data() + s.size(), shown);
  return shown == rounded;
}

}  // namespace

bool fixedShowsDigits(double v, int d, int digits) {
  if (v == 0) return true;
  if (!std::isfinite(v) || d < 0 || d > kMaxDecimals) return false;
  std::string s;
  putF(s, v, 0, d);
  return showsDigits(s, std::fabs(v), d, digits, true);
}

namespace {

// The text of v (finite, not zero) that shows it to the most significant digits within
// `room` columns when no fixed form shows kReportDigits of them: 1PE with `decimals`
// decimals where it fits, else whichever of 1PE with fewer decimals and the fixed form
// without its optional zero shows more digits (1PE on a tie); empty when neither shows one.
std::string fittedReportForm(double v, int room, int decimals) {
  if (room < 1) return {};
  std::string best;
  int bestDigits = 0;
  for (int k = decimals; k >= 0; --k) {
    std::string s;
    putE(s, v, 0, k, 1);
    if (static_cast<int>(s.size()) > room) continue;
    if (k >= kReportDigits - 1) return s;
    best = s;
    bestDigits = k + 1;
    break;
  }
  // The fixed form's most decimals within the room; its digits from the first one shown.
  for (int dd = std::min(room - 1, kMaxDecimals); dd >= 0; --dd) {
    std::string s;
    putF(s, v, room, dd);
    if (s.front() == '*') continue;
    const std::size_t first = s.find_first_of("123456789");
    if (first == std::string::npos) break;
    int digits = 0;
    for (std::size_t i = first; i < s.size(); ++i) digits += s[i] != '.' ? 1 : 0;
    if (digits > bestDigits) best = s.substr(s.find_first_not_of(' '));
    break;
  }
  return best;
}

}  // namespace

void putReportValue(std::string& out, double v, int w, int d) {
  if (v == 0 || !std::isfinite(v)) return putF(out, v, w, d);
  // Whether what stands before the field already ends with a blank (or nothing does).
  const bool spaced = out.empty() || out.back() == ' ';
  // Fixed forms that leave a blank before the text: d decimals, then more (a small
  // value) while the text fits, then fewer (a large one).
  const auto fixedHeld = [&](int dd, bool& fits) {
    std::string s;
    putF(s, v, w, dd);
    fits = (spaced || s[0] == ' ') && s.find('*') == std::string::npos;
    // The layout's own decimals may show a value exactly with fewer digits ("0.500");
    // decimals added to them show all four.
    if (!fits || !showsDigits(s, std::fabs(v), dd, kReportDigits, dd == d)) return false;
    out += s;
    return true;
  };
  bool fits = true;
  for (int dd = std::max(d, 0); dd <= std::min(kMaxDecimals, w - 2) && fits; ++dd)
    if (fixedHeld(dd, fits)) return;
  for (int dd = std::min(d, kMaxDecimals) - 1; dd >= 0; --dd)
    if (fixedHeld(dd, fits)) return;
  // 1PE: sign, "d.", the decimals and an exponent of two or three digits, after a blank.
  const int expWidth = std::fabs(v) < 1e-99 || std::fabs(v) >= 1e100 ? 5 : 4;
  const int decimals = std::max(kReportDigits - 1, w - 4 - expWidth);
  const std::string s = fittedReportForm(v, w - (spaced ? 0 : 1), decimals);
  if (s.empty()) return stars(out, w);
  out.append(static_cast<std::size_t>(w) - s.size(), ' ');
  out += s;
}

void putE(std::string& out, double v, int w, int d, int scale, int expDigits, char letter) {
  if (!std::isfinite(v)) return putSpecial(out, v, w);
  const int sig = scale <= 0 ? d + scale : d + 1;
  if (d < 0 || d > kMaxDecimals || sig <= 0 || scale >= d + 2) return stars(out, w);
  const bool neg = v < 0;
  const double a = std::fabs(v);
  bool three = false;
  std::string s = eForm(a, neg, w, d, scale, expDigits, letter, ThreeDigits::KeepLetter, three);
  // An exponent of three digits keeps its letter, so that the value reads as a
  // number anywhere: the mantissa gives up a digit for it where the field has no
  // room, and only a field too narrow for that drops the letter.
  const auto tooWide = [&] { return w > 0 && static_cast<int>(s.size()) > w; };
  if (three && expDigits <= 0 && tooWide()) {
    const int fewer = scale <= 0 ? d - 1 + scale : d;  // significant digits of E(w).(d-1)
    if (fewer > 0 && scale < d + 1)
      s = eForm(a, neg, w, d - 1, scale, expDigits, letter, ThreeDigits::KeepLetter, three);
    if (three && tooWide())
      s = eForm(a, neg, w, d, scale, expDigits, letter, ThreeDigits::DropLetter, three);
  }
  if (s.empty()) return stars(out, w);
  justify(out, s, w);
}

void putG(std::string& out, double v, int w, int d, int scale, int expDigits) {
  if (!std::isfinite(v)) return putSpecial(out, v, w);
  if (d <= 0) return putE(out, v, w, d, scale, expDigits, 'E');
  const int n = expDigits > 0 ? expDigits + 2 : 4;  // blanks that stand for the exponent
  const double a = std::fabs(v);
  int k;  // decimal exponent of the value rounded to d digits, form 0.ddd * 10^k
  if (a == 0) {
    k = 1;
  } else {
    std::string digits;
    int x = 0;
    sigDigits(a, d, digits, x);
    k = x + 1;
  }
  if (k < 0 || k > d) return putE(out, v, w, d, scale, expDigits, 'E');
  std::string s;
  putF(s, v, w > 0 ? w - n : 0, d - k);
  if (s.find('*') != std::string::npos) return stars(out, w);
  out += s;
  out.append(static_cast<std::size_t>(n), ' ');
}

void putA(std::string& out, std::string_view s, int w) {
  if (w < 0) {
    out += s;
  } else if (static_cast<int>(s.size()) >= w) {
    out += s.substr(0, static_cast<std::size_t>(w));
  } else {
    out += s;
    out.append(static_cast<std::size_t>(w) - s.size(), ' ');
  }
}

void putX(std::string& out, int n) { out.append(static_cast<std::size_t>(std::max(n, 0)), ' '); }

// ---- values ---------------------------------------------------------------------

std::size_t FmtArg::count() const {
  switch (kind_) {
    case Kind::Int:
    case Kind::Float:
    case Kind::Double:
    case Kind::Text:
      return 1;
    default:
      return n_;
  }
}

struct FmtItem {
  enum class Kind { Int, Float, Double, Text } kind;
  long long i = 0;
  double d = 0;
  std::string_view s;
};

class ArgCursor {
 public:
  explicit ArgCursor(std::span<const FmtArg> args) : args_(args) {}
  bool more() {
    while (ai_ < args_.size() && ei_ >= args_[ai_].count()) {
      ++ai_;
      ei_ = 0;
    }
    return ai_ < args_.size();
  }
  std::size_t consumed() const { return taken_; }
  FmtItem next() {
    more();
    const FmtArg& a = args_[ai_];
    const std::size_t e = ei_++;
    ++taken_;
    using K = FmtArg::Kind;
    using I = FmtItem::Kind;
    switch (a.kind_) {
      case K::Int:
        return {I::Int, a.i_, 0, {}};
      case K::Float:
        return {I::Float, 0, a.d_, {}};
      case K::Double:
        return {I::Double, 0, a.d_, {}};
      case K::Text:
        return {I::Text, 0, 0, a.s_};
      case K::Ints:
        return {I::Int, static_cast<const int*>(a.p_)[e], 0, {}};
      case K::Shorts:
        return {I::Int, static_cast<const short*>(a.p_)[e], 0, {}};
      case K::Floats:
        return {I::Float, 0, static_cast<const float*>(a.p_)[e], {}};
      case K::Doubles:
        return {I::Double, 0, static_cast<const double*>(a.p_)[e], {}};
      case K::Texts:
        return {I::Text, 0, 0, static_cast<const std::string*>(a.p_)[e]};
    }
    return {};
  }

 private:
  std::span<const FmtArg> args_;
  std::size_t ai_ = 0, ei_ = 0, taken_ = 0;
};

// ---- format parsing -----------------------------------------------------------

namespace {

using Node = EditItem;
using NK = Node::Kind;

// Deeper nesting than this is no format anyone writes; refusing it bounds the
// parser's recursion on texts read from files.
constexpr int kMaxNesting = 32;

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  std::vector<Node> list(bool nested) {
    if (nested && ++depth_ > kMaxNesting) fail("groups nested too deeply");
    std::vector<Node> items;
    for (;;) {
      skip();
      if (pos_ >= s_.size()) {
        if (nested) fail("missing )");
        return items;
      }
      char c = s_[pos_];
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (c == ')') {
        if (!nested) fail("unbalanced )");
        ++pos_;
        --depth_;
        return items;
      }
      items.push_back(item());
    }
  }

 private:
  [[noreturn]] void fail(const char* why) const {
    throw std::invalid_argument(std::string("bad format \"") + std::string(s_) + "\": " + why);
  }
  void skip() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  char peekUpper() {
    skip();
    if (pos_ >= s_.size()) return '\0';
    char c = s_[pos_];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  bool number(int& v) {
    skip();
    std::size_t start = pos_;
    v = 0;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
      v = v * 10 + (s_[pos_] - '0');
      if (v > 100000) fail("number too large");
      ++pos_;
    }
    return pos_ > start;
  }
  int required(const char* what) {
    int v;
    if (!number(v)) fail(what);
    return v;
  }
  bool dot() {
    if (peekUpper() == '.') {
      ++pos_;
      return true;
    }
    return false;
  }

  Node item() {
    Node n;
    int sign = 1;
    if (peekUpper() == '-' || peekUpper() == '+') {
      sign = s_[pos_] == '-' ? -1 : 1;
      ++pos_;
    }
    int count = 0;
    const bool hasCount = number(count);
    const char c = peekUpper();
    if (c == 'P') {
      if (!hasCount) fail("P needs a scale");
      ++pos_;
      n.kind = NK::Scale;
      n.w = sign * count;
      return n;
    }
    if (sign < 0) fail("misplaced sign");
    if (hasCount && count == 0 && c != 'X') fail("zero repeat");
    if (hasCount && c != 'X') n.repeat = count;
    ++pos_;
    switch (c) {
      case '(':
        n.kind = NK::Group;
        n.children = list(true);
        return n;
      case '\'':
      case '"': {
        n.kind = NK::Text;
        for (;;) {
          if (pos_ >= s_.size()) fail("unterminated text");
          if (s_[pos_] == c) {
            if (pos_ + 1 < s_.size() && s_[pos_ + 1] == c) {
              n.text += c;
              pos_ += 2;
              continue;
            }
            ++pos_;
            return n;
          }
          n.text += s_[pos_++];
        }
      }
      case 'X':
        n.kind = NK::X;
        n.w = hasCount ? count : 1;
        return n;
      case '/':
        n.kind = NK::Slash;
        return n;
      case ':':
        n.kind = NK::Colon;
        return n;
      case 'I':
        n.kind = NK::I;
        n.w = required("I needs a width");
        if (dot()) n.d = required("I.m needs m");
        return n;
      case 'F':
      case 'E':
      case 'D':
      case 'G':
        n.kind = c == 'F' ? NK::F : c == 'E' ? NK::E : c == 'D' ? NK::D : NK::G;
        n.w = required("real field needs a width");
        if (!dot()) fail("real field needs .d");
        n.d = required("real field needs d");
        if (c != 'F' && peekUpper() == 'E') {
          ++pos_;
          n.e = required("exponent width");
          if (n.e == 0) fail("exponent width 0");
        }
        return n;
      case 'A': {
        n.kind = NK::A;
        int w;
        n.w = number(w) ? w : -1;
        return n;
      }
      default:
        fail("unknown edit descriptor");
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

bool hasDataField(const std::vector<EditItem>& list, std::size_t from) {
  for (std::size_t i = from; i < list.size(); ++i) {
    const Node& n = list[i];
    switch (n.kind) {
      case NK::I:
      case NK::F:
      case NK::E:
      case NK::D:
      case NK::G:
      case NK::A:
        return true;
      case NK::Group:
        if (hasDataField(n.children, 0)) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

namespace {

struct WriteRun {
  std::string& out;
  ArgCursor cur;
  std::string rec;
  int scale = 0;

  void endRecord() {
    out += rec;
    out += "\r\n";
    rec.clear();
  }

  [[noreturn]] static void mismatch(char field) {
    throw std::invalid_argument(std::string("format: value does not suit the ") + field + " field");
  }

  void field(const Node& n) {
    const FmtItem it = cur.next();
    const bool isText = it.kind == FmtItem::Kind::Text;
    const bool isInt = it.kind == FmtItem::Kind::Int;
    const double v = isInt ? static_cast<double>(it.i) : it.d;
    switch (n.kind) {
      case NK::I:
        if (!isInt) mismatch('I');
        return putI(rec, it.i, n.w, n.d);
      case NK::F:
        if (isText) mismatch('F');
        return putF(rec, v, n.w, n.d);
      case NK::E:
      case NK::D:
        if (isText) mismatch('E');
        return putE(rec, v, n.w, n.d, scale, n.e, n.kind == NK::E ? 'E' : 'D');
      case NK::G:
        if (isText) mismatch('G');
        if (isInt) return putI(rec, it.i, n.w);
        return putG(rec, v, n.w, n.d, scale, n.e);
      case NK::A:
        if (!isText) mismatch('A');
        return putA(rec, it.s, n.w);
      default:
        return;
    }
  }

  // False when writing stops: a data field (or a colon) met with no value left.
  bool list(const std::vector<Node>& items, std::size_t from) {
    for (std::size_t i = from; i < items.size(); ++i) {
      const Node& n = items[i];
      for (int r = 0; r < n.repeat; ++r) {
        switch (n.kind) {
          case NK::Group:
            if (!list(n.children, 0)) return false;
            break;
          case NK::Text:
            rec += n.text;
            break;
          case NK::X:
            putX(rec, n.w);
            break;
          case NK::Slash:
            endRecord();
            break;
          case NK::Scale:
            scale = n.w;
            break;
          case NK::Colon:
            if (!cur.more()) return false;
            break;
          default:
            if (!cur.more()) return false;
            field(n);
        }
      }
    }
    return true;
  }
};

}  // namespace

EditFormat parseEditFormat(std::string_view spec) {
  spec = fw::text::trim(spec, fw::text::kSpaceTab);
  // Drop the outer parentheses when they enclose the whole format.
  if (spec.size() >= 2 && spec.front() == '(' && spec.back() == ')') {
    int depth = 0;
    bool quoted = false;
    char q = 0;
    std::size_t close = 0;
    for (std::size_t i = 0; i < spec.size(); ++i) {
      char c = spec[i];
      if (quoted) {
        if (c == q) quoted = false;
      } else if (c == '\'' || c == '"') {
        quoted = true;
        q = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        close = i;
        break;
      }
    }
    if (close == spec.size() - 1) spec = spec.substr(1, spec.size() - 2);
  }
  Parser p(spec);
  EditFormat f;
  f.items = p.list(false);
  for (std::size_t i = 0; i < f.items.size(); ++i)
    if (f.items[i].kind == NK::Group) f.reversion = i;
  return f;
}

Format::Format(std::string_view spec) : parsed_(parseEditFormat(spec)) {}

Format::~Format() = default;
Format::Format(Format&&) noexcept = default;
Format& Format::operator=(Format&&) noexcept = default;

void Format::write(std::string& out, std::span<const FmtArg> args) const {
  WriteRun run{out, ArgCursor(args), {}, 0};
  bool go = run.list(parsed_.items, 0);
  while (go && run.cur.more()) {
    if (!hasDataField(parsed_.items, parsed_.reversion))
      throw std::invalid_argument("format: values left but no field to take them");
    run.endRecord();
    go = run.list(parsed_.items, parsed_.reversion);
  }
  run.endRecord();
}

std::string Format::operator()(std::initializer_list<FmtArg> args) const {
  std::string out;
  write(out, std::span<const FmtArg>(args.begin(), args.size()));
  return out;
}

std::string formatted(std::string_view spec, std::initializer_list<FmtArg> args) {
  return Format(spec)(args);
}

// ---- list-directed ---------------------------------------------------------------

namespace {

template <class T>
std::string shortestReal(T v) {
  if (!std::isfinite(v)) {
    std::string s;
    putSpecial(s, v, 0);
    return s;
  }
  if (v == 0) return "0.0";  // also negative zero
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  bool marked = false;
  for (char& c : s) {
    if (c == 'e') c = 'E';
    if (c == 'E' || c == '.') marked = true;
  }
  if (!marked) s += ".0";
  return s;
}

}  // namespace

std::string listLine(std::span<const FmtArg> args) {
  ArgCursor cur(args);
  std::string out, line;
  if (!cur.more()) return "\r\n";
  line = " ";
  bool first = true;
  bool prevText = false, prevEndsBlank = false;
  while (cur.more()) {
    const FmtItem it = cur.next();
    std::string tok;
    switch (it.kind) {
      case FmtItem::Kind::Int:
        putI(tok, it.i, 0);
        break;
      case FmtItem::Kind::Float:
        tok = shortestReal(static_cast<float>(it.d));
        break;
      case FmtItem::Kind::Double:
        tok = shortestReal(it.d);
        break;
      case FmtItem::Kind::Text:
        tok = it.s;
        break;
    }
    const bool isText = it.kind == FmtItem::Kind::Text;
    bool sep =
        !first && !(prevText && prevEndsBlank) && !(isText && !tok.empty() && tok.front() == ' ');
    if (!first && line.size() + (sep ? 1 : 0) + tok.size() > kListLineWidth) {
      out += line;
      out += "\r\n";
      line = " ";
      sep = false;
    }
    if (sep) line += ' ';
    line += tok;
    first = false;
    prevText = isText;
    prevEndsBlank = !tok.empty() && tok.back() == ' ';
  }
  out += line;
  out += "\r\n";
  return out;
}

std::string listLine(std::initializer_list<FmtArg> args) {
  return listLine(std::span<const FmtArg>(args.begin(), args.size()));
}

// ---- text files --------------------------------------------------------------------

bool TextOut::open(const std::filesystem::path& path, bool append) {
  close();
  ok_ = true;
  written_ = heading_ = 0;
  headed_ = false;
  banner_ = 0;
  path_ = path;
  failure_ = {};
  file_.reset(platform::OpenWorkingFile(path, append));
  if (!file_) {
    // Refused writing is the file's own when it is read-only, else its folder's (the file is
    // to be made there); anything else (a full disk) is met writing the file.
    const int error = errno != 0 ? errno : EIO;
    struct stat st {};
    const bool readOnly = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                          (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    const bool refused = error == EACCES || error == EPERM || error == EROFS;
    failed(refused && !readOnly ? platform::WriteFailure::Step::Create
                                : platform::WriteFailure::Step::Write,
           error);
    errno = error;
  }
  return file_ != nullptr;
}

void TextOut::failed(platform::WriteFailure::Step step, int error) {
  if (error == 0) error = EIO;
  platform::NoteWriteError(error);
  if (!failure_) failure_ = {step, {error, std::generic_category()}, path_};
}

bool TextOut::openReplacing(const std::filesystem::path& path) {
  close();
  written_ = heading_ = 0;
  headed_ = false;
  banner_ = 0;
  ok_ = replace_.open(path, files::IsWorkingFileName(path.filename().string())
                                ? platform::Links::Replace
                                : platform::Links::WriteThrough);
  return ok_;
}

void TextOut::raw(std::string_view bytes) {
  written_ += bytes.size();
  if (replace_.isOpen()) {
    if (!replace_.write(bytes)) ok_ = false;
    return;
  }
  if (!file_) {
    ok_ = false;
    return;
  }
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
    failed(platform::WriteFailure::Step::Write, errno);
    ok_ = false;
  }
}

void TextOut::write(const Format& f, std::initializer_list<FmtArg> args) {
  buf_.clear();
  f.write(buf_, std::span<const FmtArg>(args.begin(), args.size()));
  raw(buf_);
}

void TextOut::write(std::string_view spec, std::initializer_list<FmtArg> args) {
  write(Format(spec), args);
}

void TextOut::list(std::initializer_list<FmtArg> args) { raw(listLine(args)); }

void TextOut::line(std::string_view text) {
  raw(text);
  raw("\r\n");
}

bool TextOut::close() {
  if (replace_.isOpen()) {
    if (!ok_)
      replace_.discard();
    else if (replace_.commit())
      ok_ = false;
    return ok_;
  }
  if (!file_) return ok_;
  std::FILE* f = file_.release();
  if (std::fclose(f) != 0) {
    failed(platform::WriteFailure::Step::Write, errno);
    ok_ = false;
  }
  return ok_;
}

void TextOut::discard() {
  if (replace_.isOpen()) {
    replace_.discard();
    ok_ = false;
    return;
  }
  close();
}

}  // namespace fw::eng

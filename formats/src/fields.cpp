// Fixed-width and free-form field readers (see fields.h). A field is first
// compacted (blanks dropped), then turned into "digits e exponent" so that
// std::from_chars does the one correctly rounded conversion.
#include "fenwix/formats/fields.h"

#include <charconv>
#include <limits>

#include "fenwix/formats/charset.h"

namespace fw::eng {

namespace {

// Exponents beyond this many digits cannot be meant; they are refused rather
// than risking integer overflow while adding the implied decimals.
constexpr std::size_t kMaxExponentDigits = 6;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string compact(std::string_view field) {
  std::string s;
  s.reserve(field.size());
  for (char c : field)
    if (!isBlank(c)) s += c;
  return s;
}

template <class T>
bool parseInt(std::string_view field, T& out) {
  const std::string s = compact(field);
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == s.size()) {
    out = 0;
    return true;
  }
  for (std::size_t k = i; k < s.size(); ++k)
    if (!isDigit(s[k])) return false;
  // Parse with the sign so that the most negative value is accepted.
  std::string t = neg ? "-" + s.substr(i) : s.substr(i);
  T v{};
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) return false;
  out = v;
  return true;
}

template <class T>
bool parseReal(std::string_view field, int d, T& out) {
  const std::string s = compact(field);
  std::size_t i = 0;
  std::string num;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') num += '-';
    ++i;
  }
  std::string digits;
  bool point = false;
  long fracDigits = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (isDigit(c)) {
      digits += c;
      if (point) ++fracDigits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  long exponent = 0;
  if (i < s.size()) {
    if (digits.empty()) return false;
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      c = i < s.size() ? s[i] : '\0';
    } else if (c != '+' && c != '-') {
      return false;  // neither an exponent letter nor a bare exponent sign
    }
    bool eneg = false;
    if (c == '+' || c == '-') {
      eneg = c == '-';
      ++i;
    }
    const std::size_t start = i;
    for (; i < s.size() && isDigit(s[i]); ++i) {
      if (i - start >= kMaxExponentDigits) return false;
      exponent = exponent * 10 + (s[i] - '0');
    }
    if (i == start || i != s.size()) return false;
    if (eneg) exponent = -exponent;
  }
  if (digits.empty()) {
    if (point) return false;  // a lone point
    out = 0;
    return true;
  }
  if (!point) fracDigits = d;
  const long scale = exponent - fracDigits;
  num += digits;
  num += 'e';
  char buf[24];
  auto er = std::to_chars(buf, buf + sizeof buf, scale);
  num.append(buf, er.ptr);
  T v{};
  auto r = std::from_chars(num.data(), num.data() + num.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Below the smallest value the type holds: zero, as the run time read it.
    // Above the largest: refused.
    const long magnitude = static_cast<long>(digits.size()) + scale;
    if (magnitude >= 0) return false;
    out = num[0] == '-' ? -T(0) : T(0);
    return true;
  }
  if (r.ec != std::errc{} || r.ptr != num.data() + num.size()) return false;
  out = v;
  return true;
}

}  // namespace

bool parseIntField(std::string_view field, int& out) { return parseInt(field, out); }
bool parseIntField(std::string_view field, long long& out) { return parseInt(field, out); }
bool parseRealField(std::string_view field, int d, double& out) { return parseReal(field, d, out); }
bool parseRealField(std::string_view field, int d, float& out) { return parseReal(field, d, out); }

std::string_view fieldAt(std::string_view line, std::size_t col, std::size_t w) {
  if (col >= line.size()) return {};
  return line.substr(col, w);
}

std::string_view FieldCursor::take(std::size_t w) {
  std::string_view f = fieldAt(line_, pos_, w);
  pos_ += w;
  return f;
}

bool FieldCursor::integer(std::size_t w, int& out) {
  const bool good = parseIntField(take(w), out);
  ok_ = ok_ && good;
  return good;
}
bool FieldCursor::integer(std::size_t w, long long& out) {
  const bool good = parseIntField(take(w), out);
  ok_ = ok_ && good;
  return good;
}
bool FieldCursor::real(std::size_t w, int d, float& out) {
  const bool good = parseRealField(take(w), d, out);
  ok_ = ok_ && good;
  return good;
}
bool FieldCursor::real(std::size_t w, int d, double& out) {
  const bool good = parseRealField(take(w), d, out);
  ok_ = ok_ && good;
  return good;
}
void FieldCursor::text(std::size_t w, std::string& out) {
  out.assign(take(w));
  out.resize(w, ' ');
}

std::vector<std::string_view> listItems(std::string_view line) {
  std::vector<std::string_view> items;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (isBlank(c) || c == ',' || c == '\r' || c == '\n') {
      ++i;
    } else if (c == '/') {
      break;
    } else if (c == '\'' || c == '"') {
      const std::size_t close = line.find(c, i + 1);
      const std::size_t end = close == std::string_view::npos ? line.size() : close;
      items.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      std::size_t j = i;
      while (j < line.size() && !isBlank(line[j]) && line[j] != ',' && line[j] != '/' &&
             line[j] != '\r' && line[j] != '\n')
        ++j;
      items.push_back(line.substr(i, j - i));
      i = j;
    }
  }
  return items;
}

bool parseListInt(std::string_view item, int& out) {
  return !item.empty() && compact(item).size() == item.size() && parseIntField(item, out);
}
bool parseListReal(std::string_view item, double& out) {
  return !item.empty() && compact(item).size() == item.size() && parseRealField(item, 0, out);
}
bool parseListReal(std::string_view item, float& out) {
  return !item.empty() && compact(item).size() == item.size() && parseRealField(item, 0, out);
}

bool nonZeroMantissa(std::string_view number) {
  bool started = false;
  for (const char c : number) {
    if (isBlank(c)) continue;
    // An exponent letter, or a sign after the first character (the bare exponent of "1-5").
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || (started && (c == '+' || c == '-'))) break;
    started = true;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

bool LineReader::open(const std::filesystem::path& path, bool stopAtCtrlZ) {
  file_.reset(std::fopen(path.c_str(), "rb"));
  stopAtCtrlZ_ = stopAtCtrlZ;
  ended_ = file_ == nullptr;
  failed_ = false;
  set_.reset();
  ahead_.clear();
  firstNotUtf8_ = 0;
  refusal_.clear();
  lineNo_ = 0;
  return file_ != nullptr;
}

// The next line of the file as it stands, without its end.
bool LineReader::readLine(std::string& line) {
  line.clear();
  if (ended_) return false;
  std::FILE* f = file_.get();
  int c;
  bool any = false;
  while ((c = std::getc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c == '\r' && loneCr_) {
      const int d = std::getc(f);
      if (d != '\n' && d != EOF) std::ungetc(d, f);
      break;
    }
    line += static_cast<char>(c);
  }
  if (c == EOF) {
    ended_ = true;
    if (std::ferror(f)) {
      failed_ = true;
      return false;
    }
    if (!any) return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Reads ahead until a line is not UTF-8 (the file is then Windows-1252) or the file ends
// (it is UTF-8); the lines read are kept for `next`. A multi-byte character never holds a
// line end's byte, so the file is UTF-8 exactly when each of its lines is.
void LineReader::decideSet() {
  set_ = fw::text::FileSet::Utf8;
  for (std::string line; readLine(line);) {
    const bool last = stopAtCtrlZ_ && line.starts_with('\x1a');
    const bool utf8 = fw::text::isUtf8(line);
    ahead_.push_back(std::move(line));
    if (last) return;
    if (!utf8) {
      set_ = fw::text::FileSet::Windows1252;
      firstNotUtf8_ = lineNo_ + static_cast<long>(ahead_.size());
      return;
    }
  }
}

fw::text::FileSet LineReader::characterSet() {
  if (!set_) decideSet();
  return *set_;
}

std::string LineReader::characterSetNote(std::string_view file) {
  if (characterSet() == fw::text::FileSet::Utf8) return {};
  return fw::text::readAsWindows1252(file, firstNotUtf8_);
}

bool LineReader::next(std::string& line) {
  line.clear();
  if (convert_ && !set_) decideSet();
  if (!ahead_.empty()) {
    line = std::move(ahead_.front());
    ahead_.pop_front();
  } else if (!readLine(line)) {
    return false;
  }
  const auto stop = [&] {
    ended_ = true;
    ahead_.clear();
    line.clear();
  };
  if (lineNo_ == 0) line.erase(0, line.size() - fw::text::withoutByteOrderMark(line).size());
  if (convert_) {
    fw::text::Converted text = fw::text::importText(line, *set_);
    if (!text.ok) {
      refusal_ = "line " + std::to_string(lineNo_ + 1) + ": " +
                 fw::text::unencodableName(fw::text::wordAt(line, text.badAt), text.badChar);
      failed_ = true;
      stop();
      return false;
    }
    line = std::move(text.text);
  }
  if (stopAtCtrlZ_ && !line.empty() && line.front() == '\x1a') {
    stop();
    return false;
  }
  ++lineNo_;
  return true;
}

}  // namespace fw::eng

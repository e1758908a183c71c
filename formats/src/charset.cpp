// Windows-1252 <-> UTF-8 (see charset.h).
#include "fenwix/formats/charset.h"

#include <array>
#include <cstdint>

#include "fenwix/formats/text.h"
#include "fenwix/formats/typed_text.h"

namespace fw::text {
namespace {

// The characters of the bytes 0x80..0x9F; the others are their own code points.
constexpr auto kHigh = std::to_array<char32_t>(
    {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
     0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
     0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178});

// Each continuation byte carries six bits and the lead byte the rest. 0x20AC takes three bytes:
// 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, which is E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point at `i` and its length in bytes; length 0 when the bytes there are no
// well-formed UTF-8 (overlong forms and surrogates included).
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& len) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  // The bound is tested before the byte is read, so a character cut off at the end of the text
  // counts as malformed instead of being read past the end.
  const auto cont = [&](std::size_t k) { return i + k < s.size() && (b(k) & 0xC0) == 0x80; };
  // Needs i < s.size(); the loops in isUtf8 and fromUtf8 see to that.
  const unsigned char lead = b(0);
  len = 0;
  if (lead < 0x80) {
    len = 1;
    return lead;
  }
  char32_t c = 0;
  std::size_t n = 0;
  // The smallest code point that needs n bytes. C1 81 decodes to 0x41, below 0x80, and is refused
  // as overlong.
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    c = lead & 0x1F, n = 2, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    c = lead & 0x0F, n = 3, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    c = lead & 0x07, n = 4, least = 0x10000;
  } else {
    // A continuation byte standing first, or a lead of 0xF8 and above.
    return 0;
  }
  for (std::size_t k = 1; k < n; ++k) {
    if (!cont(k)) return 0;
    c = (c << 6) | (b(k) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  len = n;
  return c;
}

// The worksheet byte of a code point; -1 when the set has none.
int byteOf(char32_t c) {
  // 0x80..0x9F is left out on purpose and goes through the table: U+0081 is found there and gives
  // 0x81, but U+0080 is not, since byte 0x80 stands for 0x20AC.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (std::size_t k = 0; k < kHigh.size(); ++k)
    if (kHigh[k] == c) return static_cast<int>(0x80 + k);
  return -1;
}

}  // namespace

std::string_view withoutByteOrderMark(std::string_view line) {
  if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  return line;
}

std::string toUtf8(std::string_view worksheet) {
  std::string out;
  out.reserve(worksheet.size());
  for (const char ch : worksheet) {
    // Where char is signed, a byte from 0x80 up would be negative, and the range test and table
    // index would go wrong.
    const auto b = static_cast<unsigned char>(ch);
    appendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char32_t>(b));
  }
  return out;
}

bool isUtf8(std::string_view s) {
  for (std::size_t i = 0, len = 0; i < s.size(); i += len) {
    decodeAt(s, i, len);
    // Besides giving the answer, this keeps the loop from standing still on a length of 0.
    if (len == 0) return false;
  }
  return true;
}

std::string titleToUtf8(std::string_view title) { return toUtf8(title); }

// A path that the set cannot hold is returned with its bytes unchanged, so the caller gets no sign
// of the failure.
std::string pathInReport(std::string_view path) {
  Converted c = fromUtf8(path);
  return c.ok ? std::move(c.text) : std::string(path);
}

// Either `bytes` or `refusal` is filled. Empty input leaves both empty, so success shows in an
// empty `refusal`, not in `bytes`.
TypedText typedText(std::string_view utf8) {
  TypedText out;
  Converted c = fromUtf8(utf8);
  if (c.ok)
    out.bytes = std::move(c.text);
  else
    out.refusal = "\"" + fw::text::quotedExcerpt(utf8) + "\" holds \"" + c.badChar +
                  "\", which the worksheets' character set (Windows-1252) cannot hold";
  return out;
}

Converted fromUtf8(std::string_view utf8) {
  Converted r;
  r.text.reserve(utf8.size());
  for (std::size_t i = 0, len = 0; i < utf8.size(); i += len) {
    const char32_t c = decodeAt(utf8, i, len);
    // The length must be tested first: decodeAt returns 0 for malformed bytes, and byteOf would
    // accept that as the character NUL.
    const int byte = len == 0 ? -1 : byteOf(c);
    if (byte < 0) {
      r.ok = false;
      r.badAt = i;
      // Malformed bytes have no length, so just the first one is reported.
      r.badChar = std::string(utf8.substr(i, len == 0 ? 1 : len));
      // No half-converted text is handed out with a failure.
      r.text.clear();
      return r;
    }
    r.text += static_cast<char>(byte);
  }
  return r;
}

// Only the UTF-8 branch can fail; a Windows-1252 line already holds worksheet bytes and is copied
// as it is.
Converted importText(std::string_view line, FileSet set) {
  if (set == FileSet::Utf8) return fromUtf8(line);
  return Converted{true, std::string(line), 0, {}};
}

std::string readAsWindows1252(std::string_view file, long line) {
  return std::string(file) + " read as Windows-1252, as line " + std::to_string(line) +
         " is not UTF-8.";
}

std::string unencodableName(std::string_view utf8Name, std::string_view badChar) {
  return "the name \"" + fw::text::quotedExcerpt(utf8Name) + "\" holds \"" + std::string(badChar) +
         "\", which a worksheet cannot hold";
}

// `at` is a byte offset such as Converted::badAt. The word runs from after the last delimiter
// before it to the first delimiter at or after it: in "ab,cd;e", offset 4 gives "cd". On a
// delimiter it gives the word that ends there, so offset 2 gives "ab".
std::string_view wordAt(std::string_view line, std::size_t at) {
  constexpr std::string_view kDelimiters = "\t,; \"'";
  if (at > line.size()) at = line.size();
  const std::size_t before = line.substr(0, at).find_last_of(kDelimiters);
  const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
  const std::size_t end = line.find_first_of(kDelimiters, at);
  return line.substr(start, (end == std::string_view::npos ? line.size() : end) - start);
}

}  // namespace fw::text

// A text as a worksheet holds it: a row or column name, an entity label ("Stands",
// "Species"), a hint made of them. Its bytes are in the worksheets' own character set
// (fenwix/formats/charset.h), which is not the screen's: a SheetText turns into display
// text through toUtf8 alone (on the screen through fw::gui::FromWorksheet, which calls it).
// It has no conversion to std::string, std::string_view or const char*, and no
// concatenation with other text, so that a message or a caption that takes a name any
// other way does not compile. Nor does a string become one but through fromBytes, the
// one named door that says "these bytes are in the worksheets' set" (a string literal of
// the program's own aside): a std::string, a view or a `const char*` variable given where
// worksheet text is meant does not compile, so UTF-8 taken for a name is seen where it is
// written. Its bytes() are for what keeps the worksheet set: a worksheet or an options
// file written, a comparison, a lookup.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "fenwix/formats/charset.h"

namespace fw::text {

class SheetText {
 public:
  SheetText() = default;
  // A literal of the program's own ("Stands", a test's name) is worksheet text as written:
  // a constant array of characters alone, up to its end or its first NUL. A pointer, a
  // buffer filled at run time or a string held anywhere goes through fromBytes.
  template <std::size_t N>
  SheetText(const char (&literal)[N])  // NOLINT(google-explicit-constructor)
      : bytes_(literal, static_cast<std::size_t>(std::find(literal, literal + N, '\0') - literal)) {
  }
  template <std::size_t N>
  SheetText(char (&buffer)[N]) = delete;

  // Bytes that are in the worksheets' set already: read from a worksheet or from a file
  // an engine wrote, converted by fromUtf8, or the program's own ASCII (a number).
  static SheetText fromBytes(std::string_view bytes) {
    return SheetText(Bytes{std::string(bytes)});
  }

  // The worksheet bytes, for what stores or compares them; never for the screen.
  const std::string& bytes() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }
  void clear() { bytes_.clear(); }
  // The text up to the first `stop` (all of it when there is none).
  SheetText upTo(char stop) const { return fromBytes(bytes_.substr(0, bytes_.find(stop))); }

  friend bool operator==(const SheetText&, const SheetText&) = default;
  friend std::strong_ordering operator<=>(const SheetText&, const SheetText&) = default;

 private:
  struct Bytes {
    std::string text;
  };
  explicit SheetText(Bytes bytes) : bytes_(std::move(bytes.text)) {}

  std::string bytes_;
};

using SheetTexts = std::vector<SheetText>;

// Worksheet text put together from worksheet texts and the program's own words, which are
// literals in ASCII and so the same bytes in the worksheets' set: "Rows: " and an entity
// label make a list item that is still worksheet text, shown through toUtf8 alone. Each
// piece is a SheetText (a number made one by fromBytes) or a literal: a plain string does
// not compile here either.
template <typename... Items>
requires(std::is_constructible_v<SheetText, const Items&>&&...) SheetText
    joined(const Items&... items) {
  std::string out;
  (out.append(SheetText(items).bytes()), ...);
  return SheetText::fromBytes(std::move(out));
}

// The one conversion to display text.
inline std::string toUtf8(const SheetText& text) { return toUtf8(std::string_view(text.bytes())); }

// Worksheet bytes as read from a sheet, each as a SheetText.
inline SheetTexts sheetTexts(const std::vector<std::string>& bytes) {
  SheetTexts out;
  out.reserve(bytes.size());
  for (const std::string& b : bytes) out.push_back(SheetText::fromBytes(b));
  return out;
}
// The bytes of each, for a list that goes to a file or an engine.
inline std::vector<std::string> bytesOf(const SheetTexts& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const SheetText& t : texts) out.push_back(t.bytes());
  return out;
}

}  // namespace fw::text

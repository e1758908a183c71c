// A text as a worksheet holds it: a row or column name, an entity label ("Stands",
// "Species"), a hint made of them. Its bytes are in the worksheets' own character set
// (fenwix/formats/charset.h), which is not the screen's: a SheetText turns into display
// text through toUtf8 alone (on the screen through fw::gui::FromWorksheet, which calls it).
// It has no conversion to std::string, std::string_view or const char*, and no
// concatenation with other text, so that a message or a caption that takes a name any
// other way does not compile. Its bytes() are for what keeps the worksheet set: a
// worksheet or an options file written, a comparison, a lookup.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fenwix/formats/charset.h"

namespace fw::text {

class SheetText {
 public:
  SheetText() = default;
  explicit SheetText(std::string bytes) : bytes_(std::move(bytes)) {}
  explicit SheetText(std::string_view bytes) : bytes_(bytes) {}
  // A literal of the program's own ("Stands", a test's name) is worksheet text as written.
  SheetText(const char* bytes) : bytes_(bytes) {}  // NOLINT(google-explicit-constructor)

  // The worksheet bytes, for what stores or compares them; never for the screen.
  const std::string& bytes() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }
  void clear() { bytes_.clear(); }
  // The text up to the first `stop` (all of it when there is none).
  SheetText upTo(char stop) const { return SheetText(bytes_.substr(0, bytes_.find(stop))); }

  friend bool operator==(const SheetText&, const SheetText&) = default;
  friend std::strong_ordering operator<=>(const SheetText&, const SheetText&) = default;

 private:
  std::string bytes_;
};

using SheetTexts = std::vector<SheetText>;

// Worksheet text put together from worksheet texts and the program's own words and
// numbers, which are ASCII and so the same bytes in the worksheets' set: "Rows: " and an
// entity label make a list item that is still worksheet text, shown through toUtf8 alone.
namespace detail {
inline std::string_view bytesOfItem(const SheetText& t) { return t.bytes(); }
inline std::string_view bytesOfItem(std::string_view ascii) { return ascii; }
inline std::string_view bytesOfItem(const char* ascii) { return ascii; }
}  // namespace detail
template <typename... Items>
SheetText joined(const Items&... items) {
  std::string out;
  (out.append(detail::bytesOfItem(items)), ...);
  return SheetText(std::move(out));
}

// The one conversion to display text.
inline std::string toUtf8(const SheetText& text) { return toUtf8(std::string_view(text.bytes())); }

// Worksheet bytes as read from a sheet, each as a SheetText.
inline SheetTexts sheetTexts(const std::vector<std::string>& bytes) {
  SheetTexts out;
  out.reserve(bytes.size());
  for (const std::string& b : bytes) out.emplace_back(b);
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

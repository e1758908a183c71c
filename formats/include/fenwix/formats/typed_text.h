// A text typed for a file in the worksheets' set that is no name (the run description, a
// graph's title): converted through the one conversion (fenwix/formats/charset.h), its
// characters the bytes, or refused naming the character the set lacks.
#pragma once

#include <string>
#include <string_view>

namespace fw::text {

// A line of text typed for the worksheets' set: its bytes, one a character, or the refusal
// that names the text and the first character the set cannot hold. The caller counts the
// characters (the bytes) against its field.
struct TypedText {
  std::string bytes;
  std::string refusal;  // empty when the text is held
  bool ok() const { return refusal.empty(); }
};
TypedText typedText(std::string_view utf8);

}  // namespace fw::text

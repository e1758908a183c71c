// Worksheet text (fenwix/formats/sheet_text.h) is made from a string only through the one
// named conversion, fromBytes, or from a literal of the program's own: the compiler refuses
// a std::string, a view or a C string held in a variable where worksheet text is meant, so
// that UTF-8 (a typed text, a path) cannot pass for a worksheet's name unseen.
#include "fenwix/formats/sheet_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace fw::text {
namespace {

static_assert(!std::is_constructible_v<SheetText, std::string>);
static_assert(!std::is_constructible_v<SheetText, const std::string&>);
static_assert(!std::is_constructible_v<SheetText, std::string_view>);
static_assert(!std::is_constructible_v<SheetText, const char*>);
static_assert(!std::is_constructible_v<SheetText, char*>);
static_assert(!std::is_convertible_v<std::string, SheetText>);
static_assert(!std::is_convertible_v<std::string_view, SheetText>);
static_assert(!std::is_convertible_v<const char*, SheetText>);
// A buffer filled at run time is no literal either.
static_assert(!std::is_constructible_v<SheetText, char (&)[9]>);
// A literal is worksheet text as written ("Stands").
static_assert(std::is_convertible_v<const char (&)[7], SheetText>);
// Nor does it turn back into a string but through bytes().
static_assert(!std::is_convertible_v<SheetText, std::string>);
static_assert(!std::is_convertible_v<SheetText, std::string_view>);
static_assert(!std::is_convertible_v<SheetText, const char*>);

// joined() takes worksheet texts and literals alone.
template <typename... Pieces>
concept Joinable = requires(const Pieces&... pieces) {
  joined(pieces...);
};
static_assert(Joinable<SheetText, char[3], SheetText>);
static_assert(!Joinable<SheetText, std::string>);
static_assert(!Joinable<char[3], std::string_view>);
static_assert(!Joinable<SheetText, const char*>);

TEST(SheetText, LiteralsFromBytesAndJoinedKeepTheWorksheetsBytes) {
  const SheetText literal =
      "Esp\xE8"
      "ces";
  EXPECT_EQ(literal.bytes(),
            "Esp\xE8"
            "ces");
  const char withNul[] = "ab\0cd";
  EXPECT_EQ(SheetText(withNul).bytes(), "ab");  // a literal ends at its first NUL
  const std::string read = "\xC3\xA9paiss";     // bytes that also read as UTF-8
  const SheetText name = SheetText::fromBytes(read);
  EXPECT_EQ(name.bytes(), read);
  EXPECT_EQ(toUtf8(name), "\xC3\x83\xC2\xA9paiss");  // the worksheet's "Ã©paiss"
  EXPECT_EQ(joined("Rows: ", name, " (", SheetText::fromBytes("12"), ")").bytes(),
            "Rows: \xC3\xA9paiss (12)");
  EXPECT_EQ(name.upTo('i').bytes(), "\xC3\xA9pa");
}

}  // namespace
}  // namespace fw::text

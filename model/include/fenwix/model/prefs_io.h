// Shared pieces of the preference records: value domains, the graph font record and the two
// section visitors that read and write a record's keys. Each record lists its keys once, in
// file order, in a `visitFields(visitor, record)` template beside it; reading walks that list
// with a record that starts as the defaults, so every field's current value is its default.
// A value read from a file that lies outside its field's domain keeps the default.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "fenwix/model/ini_file.h"

namespace fw::model {

// The allowed values of a number field.
struct Domain {
  std::int32_t lo = INT32_MIN;
  std::int32_t hi = INT32_MAX;
  bool symbolCode = false;  // additionally, the size part (code mod 32) is at most 8
};

namespace domain {
inline constexpr Domain kAny{};
inline constexpr Domain kColourIndex{0, 31};  // the graph palette
inline constexpr Domain kLineWeight{1, 9};    // the weight picker's list
inline constexpr Domain kBackground{0, 3};    // white, gray, black, navy
inline constexpr Domain kFrameType{0, 2};
inline constexpr Domain kTickType{0, 2};
inline constexpr Domain kLabelsFrom{0, 2};
inline constexpr Domain kLineStyle{0, 4};
inline constexpr Domain kSymbolShape{0, 31};         // columns of the symbol picker
inline constexpr Domain kSymbolSize{0, 8};           // rows of the symbol picker
inline constexpr Domain kSymbolCode{0, 1023, true};  // shape * 32 + size
inline constexpr Domain kBoolean{0, 1};
// The largest point size a font dialog offers; beyond it a label would not fit on any page.
inline constexpr Domain kFontSize{1, 1638};
inline constexpr Domain kFontStyle{0, 15};  // bits 1 bold, 2 italic, 4 underline, 8 strike-out
// Window and grid extents in pixels: anything beyond this is no screen but a damaged value.
inline constexpr Domain kExtent{1, 32767};
}  // namespace domain

// An integer as decimal text, independent of the locale.
inline std::string decimalText(std::int64_t v) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

inline bool inDomain(std::int64_t v, const Domain& d) {
  return v >= d.lo && v <= d.hi && (!d.symbolCode || v % 32 <= 8);
}

// One font of a graph or text window; keys "<font> Name", "<font> Size", "<font> Style".
struct TGraphFont {
  std::string Name;
  std::int32_t Size = 10;
  std::int32_t Style = 0;
  bool operator==(const TGraphFont&) const = default;
};
using TChildFont = TGraphFont;

// A visitor template is instantiated for the record (reading) and the const record (writing).
template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// Reads the keys of one section into a record whose fields hold their defaults.
class SectionReader {
 public:
  SectionReader(const IniFile& ini, std::string_view section) : ini_(ini), section_(section) {}
  void flag(std::string_view key, bool& f) const { f = ini_.readBool(section_, key, f); }
  void text(std::string_view key, std::string& f) const { f = ini_.readString(section_, key, f); }
  void number(std::string_view key, std::int32_t& f, const Domain& d) const {
    const std::int32_t v = ini_.readInteger(section_, key, f);
    if (inDomain(v, d)) f = v;
  }
  // 16-bit fields keep the low 16 bits of the integer read, as the component always did.
  void number(std::string_view key, std::uint16_t& f, const Domain& d) const {
    const auto v = static_cast<std::uint16_t>(ini_.readInteger(section_, key, f));
    if (inDomain(v, d)) f = v;
  }
  void number(std::string_view key, std::int16_t& f, const Domain& d) const {
    const auto v = static_cast<std::int16_t>(ini_.readInteger(section_, key, f));
    if (inDomain(v, d)) f = v;
  }
  void font(std::string_view name, TGraphFont& f) const {
    const std::string n(name);
    text(n + " Name", f.Name);
    number(n + " Size", f.Size, domain::kFontSize);
    number(n + " Style", f.Style, domain::kFontStyle);
  }

 private:
  const IniFile& ini_;
  std::string_view section_;
};

// Writes the keys of one section as they are held; nothing is tested on writing.
class SectionWriter {
 public:
  SectionWriter(IniFile& ini, std::string_view section) : ini_(ini), section_(section) {}
  void flag(std::string_view key, const bool& f) const { ini_.writeBool(section_, key, f); }
  void text(std::string_view key, const std::string& f) const {
    ini_.writeString(section_, key, f);
  }
  template <class Int>
  void number(std::string_view key, const Int& f, const Domain&) const {
    ini_.writeInteger(section_, key, f);
  }
  void font(std::string_view name, const TGraphFont& f) const {
    const std::string n(name);
    text(n + " Name", f.Name);
    number(n + " Size", f.Size, domain::kFontSize);
    number(n + " Style", f.Style, domain::kFontStyle);
  }

 private:
  IniFile& ini_;
  std::string_view section_;
};

// Reads a whole record from a section: defaults first, then every key present and valid.
template <class Record>
Record readRecord(const IniFile& ini, std::string_view section, const Record& defaults) {
  Record r = defaults;
  SectionReader reader(ini, section);
  visitFields(reader, r);
  return r;
}

template <class Record>
void writeRecord(IniFile& ini, std::string_view section, const Record& r) {
  SectionWriter writer(ini, section);
  visitFields(writer, r);
}

}  // namespace fw::model

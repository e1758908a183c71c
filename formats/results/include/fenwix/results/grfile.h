// Distributions files (.gr): a binary file, little-endian, single-precision reals,
// no record marks. A 191-byte header (banner, graph kind 4, title, the number of
// points R and of variables V, the missing-value code, the y label, the display
// mode and the curve to show first), V names of 9 bytes (8 characters and a zero
// byte; name 1 is the x variable, the others the curves), V type bytes "Q", then R
// records of 9 + 4V bytes: the point number in 8 characters, a zero byte, x and the
// V - 1 curve values. Written by the distributions engine, read by the
// distributions plot. Plain C++ without a display.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw::gr {

inline constexpr std::size_t kHeaderSize = 191;
inline constexpr std::string_view kBanner = "    Fenwix Graphs v.10";  // 22 characters
inline constexpr std::string_view kVersionMark = "v.10";
inline constexpr std::uint8_t kKindDistributions = 4;
inline constexpr float kMissing = -99.9999f;
inline constexpr int kNameWidth = 8;
inline constexpr std::string_view kMissingName = "MISSING ";  // a curve the plot does not offer

// Header offsets used by the reader and by the plot's "save data as" rewrite.
inline constexpr std::size_t kOffKind = 36;
inline constexpr std::size_t kOffTitle = 38;
inline constexpr std::size_t kOffRecords = 119;
inline constexpr std::size_t kOffVariables = 123;
inline constexpr std::size_t kOffMissing = 127;
inline constexpr std::size_t kOffYLabel = 131;
inline constexpr std::size_t kOffMode = 140;
inline constexpr std::size_t kOffStartIndex = 169;

// Bytes of a file of R records of V variables.
constexpr std::uint64_t fileSize(std::uint64_t records, std::uint64_t variables) {
  return kHeaderSize + 10 * variables + records * (9 + 4 * variables);
}

// ---- writing ------------------------------------------------------------------
// Offsets 0..37: the banner, its zero byte, 13 zero bytes and the graph kind 4.
std::string headStart();
// Offsets 38..190: the description (80 characters), R, V, the missing-value code,
// the y label (8 characters), the display mode 0 and 50 blanks.
std::string headRest(std::string_view description, std::int32_t records, std::int32_t variables,
                     float missing, std::string_view yLabel);
// The name block (each name cut or padded to 8 characters and a zero byte) and
// one "Q" per name.
std::string nameBlock(std::span<const std::string> names);
// One record: `number` right-justified in 8 characters, a zero byte, the values.
std::string record(std::int32_t number, std::span<const float> values);

// ---- reading ------------------------------------------------------------------
struct Content {
  std::string title;                 // up to its zero byte, without leading and trailing blanks
  std::int32_t records = 0;          // records read: fewer than declared in a file cut short
  std::int32_t declaredRecords = 0;  // the header's count
  std::int32_t variables = 0;
  float missing = kMissing;
  std::string yLabel;                   // as stored, trimmed ("Freq." for counts)
  std::uint8_t displayMode = 0;         // 0: all curves at first; otherwise one curve
  std::int16_t startIndex = 0;          // the curve shown first, among the listed curves
  std::vector<std::string> names;       // V names, up to their zero byte, trimmed, at most 8
  std::string types;                    // V type bytes
  std::vector<std::string> pointNames;  // R record names, trimmed
  std::vector<float> values;            // R x V, record by record; slot 0 is x
  float value(int rec, int var) const {
    return values[static_cast<std::size_t>(rec) * static_cast<std::size_t>(variables) +
                  static_cast<std::size_t>(var)];
  }
  // The missing-value code, or a value that is not a number.
  bool isMissing(float v) const { return v != v || v == missing; }
};

enum class ReadStatus : int {
  Ok = 0,
  Missing = 1,       // the file does not exist
  CannotOpen = 2,    // it exists but cannot be read
  Short = 3,         // shorter than the header
  NotSupported = 4,  // no "v.10" in the banner, or a graph kind other than 4
  BadCounts = 5,     // R below 0, V below 1, or more names than the file holds
};

// Reads the whole file. The counts are checked against the file's size before
// anything is allocated, so a damaged header can neither overrun the file nor ask
// for more memory than the file could fill. A file cut short inside its records
// gives the whole records it holds (`records` below `declaredRecords`).
ReadStatus readFile(const std::filesystem::path& file, Content& out);

// "<file name> is not a supported graph file." (the name without its folder).
std::string notSupportedMessage(const std::filesystem::path& file);

}  // namespace fw::gr

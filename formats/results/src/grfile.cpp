// Distributions files (see grfile.h).
#include "fenwix/results/grfile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <system_error>

#include "fenwix/formats/text.h"

namespace fw::gr {

namespace {

// Builds the parts of a binary distributions file as byte strings and reads such a file back into
// memory. The writing functions do no file output: the caller places the two head parts first,
// then the name block, then one record for each point. readFile takes the same layout apart in
// that order, with a fixed head, 10 bytes for each variable and then records of equal length. It
// checks both counts against the file size before it allocates anything that depends on them.
// Numbers are copied in the machine's own byte order, which is why the build stops on a big-endian
// machine.
static_assert(std::endian::native == std::endian::little, "the file is little-endian");

void putInt32(std::string& s, std::int32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);
  s.append(b, 4);
}

void putReal(std::string& s, float v) {
  char b[4];
  std::memcpy(b, &v, 4);
  s.append(b, 4);
}

// `text` cut or padded with blanks to `width`.
void putText(std::string& s, std::string_view text, std::size_t width) {
  const std::string_view t = text.substr(0, std::min(text.size(), width));
  s.append(t);
  // The text was cut to at most `width` first, so this subtraction cannot wrap below zero, and the
  // fields behind it stay at their offsets.
  s.append(width - t.size(), ' ');
}

// Copies byte by byte because a field may start at an offset not aligned for T. There is no bounds
// check: off + sizeof(T) must lie within `bytes`.
template <class T>
T getAt(const std::string& bytes, std::size_t off) {
  T v;
  std::memcpy(&v, bytes.data() + off, sizeof(T));
  return v;
}

std::string trimmed(std::string_view s) { return std::string(fw::text::trim(s)); }

// The characters of bytes[off, off + width) up to the first zero byte, trimmed.
std::string zeroEnded(const std::string& bytes, std::size_t off, std::size_t width) {
  // A field with no zero byte is taken at its full width. The caller must make sure that off +
  // width lies within `bytes`.
  std::string_view s(bytes.data() + off, width);
  const auto zero = s.find('\0');
  if (zero != std::string_view::npos) s = s.substr(0, zero);
  return trimmed(s);
}

}  // namespace

std::string headStart() {
  std::string s(kBanner);
  s.append(1 + 12 + 1, '\0');
  s.push_back(static_cast<char>(kKindDistributions));
  s.push_back('\0');  // the high byte of the 16-bit kind
  return s;
}

std::string headRest(std::string_view description, std::int32_t records, std::int32_t variables,
                     float missing, std::string_view yLabel) {
  std::string s;
  putText(s, description, 80);
  s.push_back('\0');
  putInt32(s, records);
  putInt32(s, variables);
  putReal(s, missing);
  putText(s, yLabel, kNameWidth);
  s.push_back('\0');
  s.push_back('\0');  // display mode: every curve at first
  s.append(50, ' ');
  return s;
}

// Each name takes kNameWidth characters and a zero byte, and the one-letter types follow together
// after the last name. readFile relies on this when it counts 9 + 1 bytes for each variable.
std::string nameBlock(std::span<const std::string> names) {
  std::string s;
  for (const auto& n : names) {
    putText(s, n, kNameWidth);
    s.push_back('\0');
  }
  s.append(names.size(), 'Q');
  return s;
}

std::string record(std::int32_t number, std::span<const float> values) {
  std::string s = std::to_string(number);
  // Right-aligns the number, so 12 becomes six blanks and "12". The width is held at 8 characters,
  // because with the zero byte the values must start at byte 9 of the record.
  if (s.size() < 8) s.insert(0, 8 - s.size(), ' ');
  s.resize(8);
  s.push_back('\0');
  for (float v : values) putReal(s, v);
  return s;
}

ReadStatus readFile(const std::filesystem::path& file, Content& out) {
  // The old content is dropped before any check, so a call that fails early leaves an empty
  // Content, not the previous file's.
  out = Content{};
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return ReadStatus::Missing;
  std::ifstream in(file, std::ios::binary);
  if (!in) return ReadStatus::CannotOpen;
  in.seekg(0, std::ios::end);
  // The end position gives the size on which all later limits rest; tellg returns -1 on failure,
  // hence the test for a negative value.
  const std::streamoff end = in.tellg();
  in.seekg(0, std::ios::beg);
  if (end < 0 || !in) return ReadStatus::CannotOpen;
  const auto size = static_cast<std::uint64_t>(end);
  if (size < kHeaderSize) return ReadStatus::Short;

  std::string head(kHeaderSize, '\0');
  if (!in.read(head.data(), static_cast<std::streamsize>(kHeaderSize))) return ReadStatus::Short;
  const std::string banner = zeroEnded(head, 0, 23);
  // Only the low byte of the 16-bit kind is compared.
  if (banner.find(kVersionMark) == std::string::npos ||
      static_cast<std::uint8_t>(head[kOffKind]) != kKindDistributions)
    return ReadStatus::NotSupported;

  const auto records = getAt<std::int32_t>(head, kOffRecords);
  const auto variables = getAt<std::int32_t>(head, kOffVariables);
  if (records < 0 || variables < 1) return ReadStatus::BadCounts;
  // Compared by division, so no product can overflow whatever the header says.
  const std::uint64_t v = static_cast<std::uint64_t>(variables);
  // Every variable needs 10 bytes of names and types. Passing this test also guarantees that the
  // subtraction for `rest` below cannot wrap.
  if (v > (size - kHeaderSize) / 10) return ReadStatus::BadCounts;
  // A file cut short inside its records keeps the whole records it holds; nothing is
  // allocated for records the file cannot hold.
  const std::uint64_t rest = size - kHeaderSize - 10 * v;
  // A record is 9 bytes of point name and 4 for each variable. With 3 variables that makes 21
  // bytes, so 50 remaining bytes hold 2 records even if the head declares 5. The result never
  // exceeds `records`, so it fits the 32-bit type.
  const auto held = static_cast<std::int32_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(records), rest / (9 + 4 * v)));

  out.title = zeroEnded(head, kOffTitle, 81);
  out.records = held;
  // Differs from `records` when the file was cut short, which lets a caller notice the loss.
  out.declaredRecords = records;
  out.variables = variables;
  out.missing = getAt<float>(head, kOffMissing);
  out.yLabel = zeroEnded(head, kOffYLabel, 9);
  out.displayMode = static_cast<std::uint8_t>(head[kOffMode]);
  out.startIndex = getAt<std::int16_t>(head, kOffStartIndex);

  std::string names(10 * v, '\0');
  if (!in.read(names.data(), static_cast<std::streamsize>(names.size())))
    return ReadStatus::BadCounts;
  out.names.reserve(v);
  for (std::uint64_t i = 0; i < v; ++i) {
    std::string n = zeroEnded(names, 9 * i, 9);
    // An entry without a zero byte can come back longer than a name may be. It is trimmed again
    // because the cut can leave a blank at the end.
    if (n.size() > kNameWidth) n = trimmed(n.substr(0, kNameWidth));
    out.names.push_back(std::move(n));
  }
  out.types = names.substr(9 * v, v);

  const std::size_t recSize = 9 + 4 * v;
  std::string rec(recSize, '\0');
  out.pointNames.reserve(static_cast<std::size_t>(held));
  out.values.resize(static_cast<std::size_t>(held) * v);
  for (std::int32_t r = 0; r < held; ++r) {
    if (!in.read(rec.data(), static_cast<std::streamsize>(recSize))) return ReadStatus::BadCounts;
    out.pointNames.push_back(zeroEnded(rec, 0, 9));
    // Values are stored point by point: variable j of point r is at r * v + j.
    std::memcpy(out.values.data() + static_cast<std::size_t>(r) * v, rec.data() + 9, 4 * v);
  }
  return ReadStatus::Ok;
}

std::string notSupportedMessage(const std::filesystem::path& file) {
  return file.filename().string() + " is not a supported graph file.";
}

}  // namespace fw::gr

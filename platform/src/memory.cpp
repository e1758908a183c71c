// Available physical memory from /proc/meminfo (see memory.h).
#include "fenwix/platform/memory.h"

#include <charconv>
#include <string>

#include "fenwix/platform/files.h"

namespace fw::platform {
namespace {

constexpr std::uint64_t kBytesPerKiB = 1024;  // /proc/meminfo counts in kB of 1024 bytes

// The kB figure of one "Name:   123 kB" line, when present.
std::optional<std::uint64_t> field(std::string_view text, std::string_view name) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // The length is tested first so that the character after the name lies inside the line; it
    // must be the colon, or a longer name with the same start would match.
    if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != ':')
      continue;
    line.remove_prefix(name.size() + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    std::uint64_t kib = 0;
    auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), kib);
    // No digits, or a figure too large for 64 bits, ends the search with nullopt.
    if (ec != std::errc() || ptr == line.data()) return std::nullopt;
    return kib * kBytesPerKiB;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> AvailableMemoryFromMeminfo(std::string_view meminfo) {
  if (auto avail = field(meminfo, "MemAvailable")) return avail;
  auto free = field(meminfo, "MemFree");
  // Without MemAvailable the sum needs MemFree, while the other two count as 0 when absent: 100,
  // 20 and no Cached line give 120 kB, 122880 bytes.
  if (!free) return std::nullopt;
  return *free + field(meminfo, "Buffers").value_or(0) + field(meminfo, "Cached").value_or(0);
}

std::uint64_t AvailableMemory() {
  const auto text = ReadWholeFile("/proc/meminfo");
  // 0 also stands for a figure that could not be read or parsed.
  if (!text) return 0;
  return AvailableMemoryFromMeminfo(*text).value_or(0);
}

}  // namespace fw::platform

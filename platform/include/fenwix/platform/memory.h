// The physical memory now available, as a 64-bit byte count (never wrapped at 4 GiB),
// from /proc/meminfo: MemAvailable, or MemFree + Buffers + Cached on kernels without it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace fw::platform {

std::uint64_t AvailableMemory();  // 0 when the figure cannot be had

// The figure from the text of /proc/meminfo; nullopt when it holds none.
std::optional<std::uint64_t> AvailableMemoryFromMeminfo(std::string_view meminfo);

}  // namespace fw::platform

// File services the program expects from its platform: a file's last-write time as a
// Windows-style file time, and replacing a file whole without ever leaving a partial
// one behind (written beside it under a temporary name, then renamed into place).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace fw::platform {

// 100-nanosecond intervals between 1 January 1601 and 1 January 1970 (UTC).
inline constexpr std::uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

// Last-write time in 100-ns intervals since 1 January 1601 UTC; nullopt when the file
// cannot be found.
std::optional<std::uint64_t> FileTime(const std::filesystem::path& file);

// Writes `bytes` to a temporary file in the target's folder and renames it over the
// target. A target that exists but that we may not write (read-only) is left alone and
// reported, as a direct rewrite would fail. On any failure the target keeps its old
// content and no temporary file remains.
std::error_code ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes);

}  // namespace fw::platform

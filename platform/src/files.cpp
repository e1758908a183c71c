// File times and whole-file replacement on POSIX (see files.h).
#include "fenwix/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

namespace fw::platform {
namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kNanosecondsPerTick = 100;
constexpr int kTemporaryNameAttempts = 100;

std::error_code lastError() { return {errno, std::generic_category()}; }

// Writes all bytes, retrying short writes and interruptions.
std::error_code writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::string temporaryName(const std::filesystem::path& target, int attempt) {
  char buf[48];
  std::string name = target.string() + ".";
  auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long>(::getpid())).ptr;
  name.append(buf, end);
  name += "-";
  end = std::to_chars(buf, buf + sizeof buf, attempt).ptr;
  name.append(buf, end);
  name += ".new";
  return name;
}

}  // namespace

std::optional<std::uint64_t> FileTime(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  const auto seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  const auto ticks = static_cast<std::int64_t>(kFileTimeUnixEpoch) +
                     seconds * static_cast<std::int64_t>(kTicksPerSecond) +
                     static_cast<std::int64_t>(st.st_mtim.tv_nsec) / static_cast<std::int64_t>(kNanosecondsPerTick);
  return ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
}

std::error_code ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes) {
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) return lastError();

  int fd = -1;
  std::string temp;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
    temp = temporaryName(target, attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return lastError();
  }
  if (fd < 0) return std::make_error_code(std::errc::file_exists);

  std::error_code ec = writeAll(fd, bytes);
  if (!ec && ::fsync(fd) != 0) ec = lastError();
  if (::close(fd) != 0 && !ec) ec = lastError();
  if (!ec && ::rename(temp.c_str(), target.c_str()) != 0) ec = lastError();
  if (ec) ::unlink(temp.c_str());
  return ec;
}

}  // namespace fw::platform

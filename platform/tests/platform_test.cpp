// Platform replacements: Windows-style file times, whole-file replacement without
// leftovers, and the available-memory figure beyond 4 GiB.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "fenwix/platform/files.h"
#include "fenwix/platform/memory.h"
#include "fw_test.h"

namespace {

TEST(Platform, FileTimeCountsFrom1601) {
  fwtest::TempDir dir;
  const auto file = dir / "f";
  fwtest::writeFile(file, "x");
  const timespec epoch[2] = {{0, 0}, {0, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), epoch, 0), 0);
  EXPECT_EQ(fw::platform::FileTime(file), fw::platform::kFileTimeUnixEpoch);
  const timespec later[2] = {{1, 999}, {1, 999}};  // 1 s and 999 ns: 9 whole ticks of 100 ns
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
  EXPECT_EQ(fw::platform::FileTime(file), fw::platform::kFileTimeUnixEpoch + 10'000'009u);
  EXPECT_FALSE(fw::platform::FileTime(dir / "none"));
}

TEST(Platform, ReplaceFileContents) {
  fwtest::TempDir dir;
  const auto file = dir / "opts";
  ASSERT_FALSE(fw::platform::ReplaceFileContents(file, "first"));
  ASSERT_FALSE(fw::platform::ReplaceFileContents(file, "second"));
  EXPECT_EQ(fwtest::readFile(file), "second");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);
  EXPECT_TRUE(fw::platform::ReplaceFileContents(dir / "no folder" / "opts", "x"));
}

TEST(Platform, AvailableMemoryBeyond4GiB) {
  EXPECT_EQ(fw::platform::AvailableMemoryFromMeminfo(
                "MemTotal:       67108864 kB\nMemFree:         1000 kB\nMemAvailable:    8388608 kB\n"),
            8'589'934'592u);
  EXPECT_EQ(fw::platform::AvailableMemoryFromMeminfo(
                "MemTotal: 9 kB\nMemFree: 4194304 kB\nBuffers: 1024 kB\nCached: 1048576 kB\n"),
            (4194304u + 1024u + 1048576u) * 1024ull);
  EXPECT_FALSE(fw::platform::AvailableMemoryFromMeminfo("SwapTotal: 5 kB\n"));
  EXPECT_GT(fw::platform::AvailableMemory(), 0u);
}

}  // namespace

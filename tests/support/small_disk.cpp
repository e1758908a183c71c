// A really full disk for the tests: a small tmpfs mounted for one test (see fw_test.h).
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fw_test.h"

namespace fs = std::filesystem;

namespace fwtest {

// Mounts a small tmpfs so that tests meet real out-of-space errors. The fill calls exhaust bytes
// or inodes and then give some back; unfill removes what they left, found by its name prefix.
SmallDisk::SmallDisk(const fs::path& at, unsigned long kib, unsigned long inodes) : at_(at) {
  std::error_code ec;
  fs::create_directories(at_, ec);
  std::string size = "size=" + std::to_string(kib) + "k";
  if (inodes > 0) size += ",nr_inodes=" + std::to_string(inodes);
  mounted_ = !ec && ::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  // Detaching works even while files on the mount are still open.
  if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
}

void SmallDisk::fill(unsigned long long leaveBytes) {
  const fs::path filler = at_ / ".filler";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) throw std::runtime_error("cannot fill " + at_.string());
  const std::string block(4096, 'x');
  // Ends when a write fails or writes nothing; a short write just leads to another try.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  const off_t size = ::lseek(fd, 0, SEEK_END);
  // A filler of 1048576 bytes with 10000 to leave is cut to 1038576; a request of the filler's
  // size or more empties it.
  const off_t keep =
      size > static_cast<off_t>(leaveBytes) ? size - static_cast<off_t>(leaveBytes) : 0;
  const bool cut = ::ftruncate(fd, keep) == 0;
  ::close(fd);
  if (!cut) throw std::runtime_error("cannot give room back on " + at_.string());
}

void SmallDisk::fillFiles(unsigned leave) {
  std::vector<fs::path> made;
  for (int i = 0;; ++i) {
    const fs::path file = at_ / (".filler" + std::to_string(i));
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) break;
    ::close(fd);
    made.push_back(file);
  }
  // Each removed empty file frees one inode, so a leave of 2 lets two new files be made.
  for (unsigned k = 0; k < leave && !made.empty(); ++k) {
    fs::remove(made.back());
    made.pop_back();
  }
}

void SmallDisk::unfill() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(at_, ec))
    if (e.path().filename().string().starts_with(".filler")) fs::remove(e.path(), ec);
}

}  // namespace fwtest

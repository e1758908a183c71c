// The immutable attribute for the tests of files nobody may write (see fw_test.h). Apart
// from small_disk.cpp: <linux/fs.h> and <sys/mount.h> do not go together.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "fw_test.h"

namespace fs = std::filesystem;

namespace fwtest {

namespace {

bool setImmutable(const fs::path& p, bool on) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

}  // namespace

Immutable::Immutable(const fs::path& p) : path_(p), set_(setImmutable(p, true)) {}

Immutable::~Immutable() {
  if (set_) setImmutable(path_, false);
}

}  // namespace fwtest

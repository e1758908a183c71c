// What the tests' FUSE disks share (see fuse_mount.h).
#include "fuse_mount.h"

#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fwtest {

std::string fuseMountMissing() {
  if (::geteuid() != 0) return "a mount needs root";
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse";
  return {};
}

void unmountDisk(const fs::path& at, const fs::path& away) {
  std::error_code ec;
  const std::string here = fs::current_path(ec).string();
  // The added "/" keeps siblings out: with the disk at /tmp/d, /tmp/d/x counts as inside, /tmp/d2
  // does not.
  if (!ec && (here == at.string() || here.starts_with(at.string() + "/")))
    fs::current_path(away, ec);
  // Any failure of the plain unmount, not only a busy disk, leads to the lazy one.
  if (::umount2(at.c_str(), 0) != 0) ::umount2(at.c_str(), MNT_DETACH);
}

}  // namespace fwtest

// A disk that ignores letter case for the tests: an exFAT image mounted through FUSE (see
// fw_test.h).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "fuse_mount.h"
#include "fw_test.h"

namespace fs = std::filesystem;

namespace fwtest {
namespace {

// Runs `command` through the shell; its exit status, and its first line of output in `line`.
int shell(const std::string& command, std::string* line = nullptr) {
  std::FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  char buf[512] = {};
  const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
  const int status = ::pclose(p);
  if (line) {
    *line = got ? buf : "";
    while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool onPath(const char* tool) {
  return shell(std::string("command -v ") + tool + " >/dev/null") == 0;
}

}  // namespace

CaseBlindDisk::CaseBlindDisk(unsigned long mib) {
  image_ = dir_ / "stick.img";
  at_ = dir_ / "stick";
  why_ = fuseMountMissing();
  if (!why_.empty()) return;
  for (const char* tool : {"mkfs.exfat", "mount.exfat-fuse", "losetup"})
    if (!onPath(tool)) {
      why_ = std::string("no ") + tool + " (packages exfatprogs, exfat-fuse)";
      return;
    }
  std::error_code ec;
  fs::create_directories(at_, ec);
  if (ec || shell("truncate -s " + std::to_string(mib) + "M '" + image_.string() + "'") != 0 ||
      shell("mkfs.exfat '" + image_.string() + "' >/dev/null") != 0) {
    why_ = "mkfs.exfat failed";
    return;
  }
  if (shell("losetup -f --show '" + image_.string() + "'", &loop_) != 0 || loop_.empty()) {
    why_ = "no free loop device";
    loop_.clear();
    return;
  }
  mounted_ = mount();
}

bool CaseBlindDisk::mount() {
  if (shell("mount.exfat-fuse -o noatime '" + loop_ + "' '" + at_.string() + "' >/dev/null") != 0) {
    why_ = "mount.exfat-fuse failed";
    return false;
  }
  return true;
}

bool CaseBlindDisk::stop() {
  std::string pid;
  if (!mounted_ || shell("pgrep -f '[m]ount.exfat-fuse .* " + loop_ + " '", &pid) != 0 ||
      pid.empty()) {
    why_ = "the disk's driver was not found";
    return false;
  }
  stopped_ = std::stoi(pid);
  if (::kill(stopped_, SIGSTOP) != 0) {
    stopped_ = 0;
    why_ = "the disk's driver could not be stopped";
    return false;
  }
  return true;
}

void CaseBlindDisk::resume() {
  if (stopped_ != 0) ::kill(stopped_, SIGCONT);
  stopped_ = 0;
}

void CaseBlindDisk::unmount() {
  resume();
  if (!mounted_) return;
  // The driver writes its last blocks when it is let go: waited for, so that the image is whole
  // before it is mounted again (the pattern's brackets keep the shell that asks out of it).
  unmountDisk(at_, dir_.path());
  fwtest::WaitUntil(
      [this] { return shell("pgrep -f '[m]ount.exfat-fuse .* " + loop_ + " ' >/dev/null") != 0; });
  mounted_ = false;
}

bool CaseBlindDisk::remount() {
  unmount();
  mounted_ = mount();
  return mounted_;
}

std::vector<std::string> CaseBlindDisk::listed(const fs::path& folder) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(at_ / folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

CaseBlindDisk::~CaseBlindDisk() {
  unmount();
  if (!loop_.empty()) shell("losetup -d '" + loop_ + "'");
}

}  // namespace fwtest

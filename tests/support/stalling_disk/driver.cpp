// The driver of the tests' stalling disk (fw_test.h, StallingDisk): a FUSE file system that
// passes every request through to a folder, and that on command holds each request it takes
// until told to answer again, as the driver of a stick that hangs holds the request it has read.
//
//   fenwix5-stalling-disk DISK-FOLDER BACKING MOUNT-POINT
//
// Standard input carries the test's commands, one byte each: 's' holds every request from now
// on, 'r' answers them again. Standard output tells the test 'm' once mounted and 'h' when it
// first holds a request after an 's'. At the end of standard input (the test has ended, or was
// killed) the driver answers again, unmounts, removes DISK-FOLDER and ends: nothing of the disk
// stays on the machine.
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::string g_backing, g_mount, g_folder;
std::mutex g_guard;
std::condition_variable g_answer;
bool g_holding = false, g_told = false, g_orphaned = false;

void tell(char what) {
  while (::write(1, &what, 1) < 0 && errno == EINTR) {
  }
}

// Every request passes here first: held while the disk stalls.
void gate() {
  std::unique_lock<std::mutex> lock(g_guard);
  if (!g_holding) return;
  if (!g_told) {
    g_told = true;
    tell('h');
  }
  g_answer.wait(lock, [] { return !g_holding; });
}

std::string real(const char* path) { return g_backing + path; }
int result(int r) { return r < 0 ? -errno : r; }

int opGetattr(const char* path, struct stat* st, fuse_file_info* fi) {
  gate();
  if (fi) return result(::fstat(static_cast<int>(fi->fh), st));
  return result(::lstat(real(path).c_str(), st));
}
int opReadlink(const char* path, char* buf, size_t size) {
  gate();
  const ssize_t n = ::readlink(real(path).c_str(), buf, size - 1);
  if (n < 0) return -errno;
  buf[n] = '\0';
  return 0;
}
int opMkdir(const char* path, mode_t mode) {
  gate();
  return result(::mkdir(real(path).c_str(), mode));
}
int opUnlink(const char* path) {
  gate();
  return result(::unlink(real(path).c_str()));
}
int opRmdir(const char* path) {
  gate();
  return result(::rmdir(real(path).c_str()));
}
int opSymlink(const char* to, const char* path) {
  gate();
  return result(::symlink(to, real(path).c_str()));
}
int opRename(const char* from, const char* to, unsigned flags) {
  gate();
  return result(::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags));
}
int opLink(const char* from, const char* to) {
  gate();
  return result(::link(real(from).c_str(), real(to).c_str()));
}
int opChmod(const char* path, mode_t mode, fuse_file_info* fi) {
  gate();
  if (fi) return result(::fchmod(static_cast<int>(fi->fh), mode));
  return result(::chmod(real(path).c_str(), mode));
}
int opChown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
  gate();
  if (fi) return result(::fchown(static_cast<int>(fi->fh), uid, gid));
  return result(::lchown(real(path).c_str(), uid, gid));
}
int opTruncate(const char* path, off_t size, fuse_file_info* fi) {
  gate();
  if (fi) return result(::ftruncate(static_cast<int>(fi->fh), size));
  return result(::truncate(real(path).c_str(), size));
}
int opUtimens(const char* path, const timespec tv[2], fuse_file_info* fi) {
  gate();
  if (fi) return result(::futimens(static_cast<int>(fi->fh), tv));
  return result(::utimensat(AT_FDCWD, real(path).c_str(), tv, AT_SYMLINK_NOFOLLOW));
}
int opOpen(const char* path, fuse_file_info* fi) {
  gate();
  const int fd = ::open(real(path).c_str(), fi->flags);
  if (fd < 0) return -errno;
  fi->fh = static_cast<uint64_t>(fd);
  return 0;
}
int opCreate(const char* path, mode_t mode, fuse_file_info* fi) {
  gate();
  const int fd = ::open(real(path).c_str(), fi->flags, mode);
  if (fd < 0) return -errno;
  fi->fh = static_cast<uint64_t>(fd);
  return 0;
}
int opRead(const char*, char* buf, size_t size, off_t at, fuse_file_info* fi) {
  gate();
  return result(static_cast<int>(::pread(static_cast<int>(fi->fh), buf, size, at)));
}
int opWrite(const char*, const char* buf, size_t size, off_t at, fuse_file_info* fi) {
  gate();
  return result(static_cast<int>(::pwrite(static_cast<int>(fi->fh), buf, size, at)));
}
int opStatfs(const char*, struct statvfs* st) {
  gate();
  return result(::statvfs(g_backing.c_str(), st));
}
int opFlush(const char*, fuse_file_info*) {
  gate();
  return 0;
}
int opRelease(const char*, fuse_file_info* fi) {
  ::close(static_cast<int>(fi->fh));  // no answer is awaited
  return 0;
}
int opFsync(const char*, int data, fuse_file_info* fi) {
  gate();
  const int fd = static_cast<int>(fi->fh);
  return result(data ? ::fdatasync(fd) : ::fsync(fd));
}
int opOpendir(const char* path, fuse_file_info* fi) {
  gate();
  DIR* dir = ::opendir(real(path).c_str());
  if (!dir) return -errno;
  fi->fh = reinterpret_cast<uint64_t>(dir);
  return 0;
}
int opReaddir(const char*, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info* fi,
              fuse_readdir_flags) {
  gate();
  DIR* dir = reinterpret_cast<DIR*>(fi->fh);
  ::rewinddir(dir);
  while (const dirent* e = ::readdir(dir)) {
    struct stat st {};
    st.st_ino = e->d_ino;
    st.st_mode = static_cast<mode_t>(DTTOIF(e->d_type));
    if (fill(buf, e->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  return 0;
}
int opReleasedir(const char*, fuse_file_info* fi) {
  ::closedir(reinterpret_cast<DIR*>(fi->fh));
  return 0;
}
int opFsyncdir(const char* path, int, fuse_file_info*) {
  gate();
  const int fd = ::open(real(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return -errno;
  const int r = result(::fsync(fd));
  ::close(fd);
  return r;
}
int opAccess(const char* path, int mask) {
  gate();
  return result(::access(real(path).c_str(), mask));
}
int opFallocate(const char*, int mode, off_t at, off_t length, fuse_file_info* fi) {
  gate();
  return result(::fallocate(static_cast<int>(fi->fh), mode, at, length));
}

void* opInit(fuse_conn_info*, fuse_config* cfg) {
  // Nothing answered from the kernel's memory of the disk: every look-up reaches the driver.
  cfg->use_ino = 1;
  cfg->entry_timeout = 0;
  cfg->attr_timeout = 0;
  cfg->negative_timeout = 0;
  return nullptr;
}

// The test's commands, and at their end the guard's work.
void listen(fuse* f) {
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(0, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::lock_guard<std::mutex> lock(g_guard);
    if (c == 's') {
      g_holding = true;
      g_told = false;
    } else if (c == 'r') {
      g_holding = false;
      g_answer.notify_all();
    }
  }
  {
    const std::lock_guard<std::mutex> lock(g_guard);
    g_orphaned = true;
    g_holding = false;
    g_answer.notify_all();
  }
  // The loop told first: the mount's end returns it, and the main thread then destroys `f`,
  // which this thread must not touch after that.
  fuse_exit(f);
  ::umount2(g_mount.c_str(), MNT_DETACH);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DISK-FOLDER BACKING MOUNT-POINT\n", argv[0]);
    return 2;
  }
  g_folder = argv[1];
  g_backing = argv[2];
  g_mount = argv[3];
  fuse_operations ops{};
  ops.getattr = opGetattr;
  ops.readlink = opReadlink;
  ops.mkdir = opMkdir;
  ops.unlink = opUnlink;
  ops.rmdir = opRmdir;
  ops.symlink = opSymlink;
  ops.rename = opRename;
  ops.link = opLink;
  ops.chmod = opChmod;
  ops.chown = opChown;
  ops.truncate = opTruncate;
  ops.open = opOpen;
  ops.read = opRead;
  ops.write = opWrite;
  ops.statfs = opStatfs;
  ops.flush = opFlush;
  ops.release = opRelease;
  ops.fsync = opFsync;
  ops.opendir = opOpendir;
  ops.readdir = opReaddir;
  ops.releasedir = opReleasedir;
  ops.fsyncdir = opFsyncdir;
  ops.init = opInit;
  ops.access = opAccess;
  ops.create = opCreate;
  ops.utimens = opUtimens;
  ops.fallocate = opFallocate;
  char name[] = "fenwix5-stalling-disk";
  char* args[] = {name, nullptr};
  fuse_args fa = FUSE_ARGS_INIT(1, args);
  fuse* f = fuse_new(&fa, &ops, sizeof ops, nullptr);
  if (!f || fuse_mount(f, g_mount.c_str()) != 0) return 1;
  tell('m');
  std::thread(listen, f).detach();
  fuse_loop(f);
  fuse_unmount(f);
  fuse_destroy(f);
  bool orphaned = false;
  {
    const std::lock_guard<std::mutex> lock(g_guard);
    orphaned = g_orphaned;
  }
  // The mount point may stay held by the kernel a while after the mount has gone (seconds on a
  // busy machine): tries for up to five minutes, below the limit of any test that uses it.
  for (int tries = 0; orphaned && tries < 1500; ++tries) {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    if (!std::filesystem::exists(g_folder, ec)) break;
    ::umount2(g_mount.c_str(), MNT_DETACH);
    ::usleep(200'000);
  }
  ::_exit(0);
}

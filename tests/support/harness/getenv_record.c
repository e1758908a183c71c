/* Records the name of every variable a process reads from its environment (getenv and
 * secure_getenv, which Qt's qgetenv calls as well), one a line, in the file that
 * FW_GETENV_RECORD names: loaded by LD_PRELOAD into the shipped programs, it shows which
 * variables they really ask for (tests/shipped_switches_test.cpp). It carries no test harness.
 * Plain C without the sanitizers, so that it loads into any process. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stddef.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

typedef char* (*Reader)(const char*);

static Reader real(const char* name) { return (Reader)dlsym(RTLD_NEXT, name); }

/* The record's descriptor, opened at the first read (-1: none named, -2: not yet asked). */
static int recordFd(void) {
  static int fd = -2;
  if (fd == -2) {
    static Reader plain;
    if (!plain) plain = real("getenv");
    const char* path = plain ? plain("FW_GETENV_RECORD") : NULL;
    fd = path && *path ? open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
  }
  return fd;
}

static void note(const char* name) {
  const int fd = recordFd();
  if (fd < 0 || !name) return;
  struct iovec line[2] = {{(void*)name, strlen(name)}, {(void*)"\n", 1}};
  (void)writev(fd, line, 2); /* one write a line, whole beside other threads' */
}

__attribute__((visibility("default"))) char* getenv(const char* name) {
  static Reader next;
  if (!next) next = real("getenv");
  note(name);
  return next ? next(name) : NULL;
}

__attribute__((visibility("default"))) char* secure_getenv(const char* name) {
  static Reader next;
  if (!next) next = real("secure_getenv");
  note(name);
  return next ? next(name) : NULL;
}

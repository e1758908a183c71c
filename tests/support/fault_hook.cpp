// The platform's fault hook for the tests (see fw_test.h).
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "fenwix/platform/files.h"
#include "fw_test.h"

namespace fwtest {

namespace {
fw::platform::FaultRecord* recordAt(void* at) {
  return static_cast<fw::platform::FaultRecord*>(at);
}
}  // namespace

// state_ is declared before ownRecord_, so its folder exists when its path goes into
// XDG_STATE_HOME.
FaultHook::FaultHook() : ownRecord_{{"XDG_STATE_HOME", state_.path().c_str()}} {
  path_ = dir_ / "faults";
  // The file gets its full size before it is mapped: touching a mapped page of an empty file would
  // raise SIGBUS. The zeros also leave failAt at 0, so nothing is armed.
  writeFile(path_, std::string(sizeof(fw::platform::FaultRecord), '\0'));
  const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  void* at = fd < 0 ? MAP_FAILED
                    : ::mmap(nullptr, sizeof(fw::platform::FaultRecord), PROT_READ | PROT_WRITE,
                             MAP_SHARED, fd, 0);
  // The mapping stays valid after its descriptor is closed.
  if (fd >= 0) ::close(fd);
  if (at == MAP_FAILED) throw std::runtime_error("cannot map the fault record");
  record_ = at;
  ::setenv(fw::platform::kFaultVariable, path_.c_str(), 1);
}

FaultHook::~FaultHook() {
  ::unsetenv(fw::platform::kFaultVariable);
  ::munmap(record_, sizeof(fw::platform::FaultRecord));
}

void FaultHook::arm(std::uint64_t at, int error, bool sticky) {
  fw::platform::FaultRecord* r = recordAt(record_);
  // Disarmed first; failAt is stored last, atomically, so a process that reads the new step there
  // also finds its error and sticky in place.
  r->failAt = 0;
  r->steps = 0;
  r->error = error;
  r->sticky = sticky ? 1 : 0;
  __atomic_store_n(&r->failAt, at, __ATOMIC_SEQ_CST);
}

std::uint64_t FaultHook::steps() const {
  return __atomic_load_n(&recordAt(record_)->steps, __ATOMIC_SEQ_CST);
}

}  // namespace fwtest

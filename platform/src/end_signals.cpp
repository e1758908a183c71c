// The end signals through a pipe of our own: the handler writes the signal's number and
// nothing else (write is safe in a handler), and the program reads it in its loop.
#include "fenwix/platform/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <iterator>

namespace fw::platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
volatile int gWrite = -1;              // NOLINT: read by the handler
volatile std::sig_atomic_t gCame = 0;  // NOLINT: written by the handler
// The signals taken over here: one the process was started with ignored (nohup, a job started
// in the background) stays ignored.
bool gTaken[sizeof kSignals / sizeof kSignals[0]] = {};

void Caught(int signal) {
  const int saved = errno;
  gCame = 1;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (gWrite >= 0) static_cast<void>(::write(gWrite, &number, 1));
  errno = saved;
}

// A second signal of the kind acts as it would without us (SA_RESETHAND): a program that does
// not end at the first ends at the second.
void Act(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = handler == SIG_DFL ? 0 : SA_RESTART | SA_RESETHAND;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

EndSignals::EndSignals() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_ = ends[0];
  write_ = ends[1];
  gWrite = write_;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction now {};
    gTaken[i] = ::sigaction(kSignals[i], nullptr, &now) == 0 && now.sa_handler != SIG_IGN;
    if (gTaken[i]) Act(kSignals[i], Caught);
  }
}

EndSignals::~EndSignals() {
  if (read_ < 0) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    if (gTaken[i]) Act(kSignals[i], SIG_DFL);
  gWrite = -1;
  ::close(read_);
  ::close(write_);
}

bool EndSignals::Came() { return gCame != 0; }

int EndSignals::Take() {
  unsigned char number = 0;
  if (read_ < 0 || ::read(read_, &number, 1) != 1) return 0;
  return number;
}

void EndSignals::EndAs(int signal) {
  Act(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);  // a signal the process had been told to ignore
}

}  // namespace fw::platform

// The signals that end a program, taken over by EndSignals, each in a child process of its own:
// the first comes through the descriptor, a second of the kind ends the process at once as the
// signal does without us, and a signal the process was started with ignored stays ignored.
#include "fenwix/platform/end_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

using fw::platform::EndSignals;

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kBoundMs = 60000;  // a bound for a broken child only, no timing

// Reads one byte from `fd` (or -1 when the writer went first).
int ReadByte(int fd) {
  unsigned char b = 0;
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, kBoundMs) != 1 || ::read(fd, &b, 1) != 1) return -1;
  return b;
}

void WriteByte(int fd, unsigned char b) { static_cast<void>(::write(fd, &b, 1)); }

// Waits for `child` within the bound; kills it when it outlives the bound (0 then).
int Reap(pid_t child) {
  pollfd none{-1, 0, 0};
  int status = 0;
  for (int waited = 0; waited < kBoundMs; waited += 10) {
    if (::waitpid(child, &status, WNOHANG) == child) return status;
    ::poll(&none, 0, 10);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return 0;
}

TEST(EndSignals, TheFirstSignalComesThroughTheDescriptorAndASecondEndsTheProcessAtOnce) {
  for (const int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report[0]);
      std::signal(signal, SIG_DFL);
      const EndSignals ending;
      WriteByte(report[1], 'r');
      pollfd p{ending.fd(), POLLIN, 0};
      int ready = -1;
      while ((ready = ::poll(&p, 1, kBoundMs)) < 0 && errno == EINTR) {
      }  // the handler ran meanwhile
      if (ready != 1) ::_exit(2);
      WriteByte(report[1], static_cast<unsigned char>(const_cast<EndSignals&>(ending).Take()));
      for (;;) ::pause();  // only the second signal ends it
    }
    ::close(report[1]);
    ASSERT_EQ(ReadByte(report[0]), 'r');
    ::kill(child, signal);
    EXPECT_EQ(ReadByte(report[0]), signal) << "the first signal did not come through";
    ::kill(child, signal);
    const int status = Reap(child);
    ::close(report[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the second signal did not end the process";
    EXPECT_EQ(WTERMSIG(status), signal);
  }
}

TEST(EndSignals, ASignalTheProcessWasStartedWithIgnoredStaysIgnored) {
  for (const int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    int report[2], go[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report[0]);
      ::close(go[1]);
      std::signal(signal, SIG_IGN);  // nohup, a job started in the background
      EndSignals ending;
      WriteByte(report[1], 'r');
      // The signal was sent before this byte: a handler would have run as the read returned.
      if (ReadByte(go[0]) != 'g') ::_exit(2);
      struct sigaction now {};
      ::sigaction(signal, nullptr, &now);
      const bool ignored = now.sa_handler == SIG_IGN;
      ::_exit(ignored && !EndSignals::Came() && ending.Take() == 0 ? 0 : 1);
    }
    ::close(report[1]);
    ::close(go[0]);
    ASSERT_EQ(ReadByte(report[0]), 'r');
    ::kill(child, signal);
    WriteByte(go[1], 'g');
    const int status = Reap(child);
    ::close(report[0]);
    ::close(go[1]);
    ASSERT_TRUE(WIFEXITED(status)) << "the ignored signal ended the process";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the ignored signal was taken over";
  }
}

}  // namespace

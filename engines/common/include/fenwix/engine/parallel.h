// Independent pieces of work spread over the machine's cores. Randomized runs draw
// every random number on the calling thread first, in the order a one-thread run
// draws them, and only then hand the independent evaluations to parallelFor; each
// evaluation writes its own slot, and the caller reads the slots in run order, so
// that a seeded run gives the same files whatever the thread count.
//
// The system may refuse a new thread (a process or thread limit). Nothing here lets that
// end the program: the threads that started do the work, and with none the calling
// thread does it all, with the same files. For tests (under the test harness alone,
// fenwix/platform/test_switches.h), FW_TEST_THREAD_LIMIT=n refuses
// every thread past the n-th that one call asks for, as the system would.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace fw::eng {

// The number of threads to use: the environment variable FW_THREADS when it holds a
// whole number from 1 to 256, else workersFor the CPUs the process may run on (its affinity
// mask: taskset, a container's CPU set) and the CPU quota of its cgroup (cpu.max of cgroup v2,
// cpu.cfs_quota_us and cpu.cfs_period_us of v1; the tightest of its own cgroup's and those
// above it, read once a process).
int workerCount();

// The threads for a process that may run on `cores` CPUs under a quota of `quota`
// microseconds of CPU time every `period` (none when either is 0 or less): the cores, no more
// than the CPUs the quota gives rounded up, at least 1 and at most 256.
int workersFor(int cores, long long quota, long long period);

// A CPU quota: `quota` microseconds every `period`; none when either is 0.
struct CpuQuota {
  long long quota = 0, period = 0;
};

// The tightest CPU quota of the process's cgroups, from the text of /proc/self/cgroup and of
// /proc/self/mountinfo, the cgroup file systems read below `root` (empty: where they are
// mounted): of the cpu controller of v1 and of the unified hierarchy, in the process's own
// cgroup and every one above it that the mount shows.
CpuQuota cgroupQuota(std::string_view selfCgroup, std::string_view mountInfo,
                     const std::filesystem::path& root);

// Calls body(i) once for every i in [begin, end), on up to `threads` threads (0: the
// workerCount()); with one thread, or one item, everything runs on the calling thread
// in order. Items are handed out one at a time, so uneven items share the load. The
// first exception thrown by a body is rethrown on the calling thread after all
// threads have stopped; items not yet started are then skipped.
void parallelFor(int begin, int end, const std::function<void(int)>& body, int threads = 0);

// parallelFor for work whose items are long beside the pace the gauge wants: the calling
// thread takes items like the others, and once none is left it waits for the other
// threads' last items while calling `poll` every `every`, so that the run's gauge moves
// and a cancel is seen from the run's own thread until the last item ends. The items
// and their order are those of parallelFor, which is this with an empty `poll`; `poll`
// runs on the calling thread only. An exception from `poll` ends the polling: no item
// starts after it, the items under way end as they do (an item that sees the cancel
// through its own means stops sooner), and it reaches the caller once they have.
void parallelForPolled(int begin, int end, const std::function<void(int)>& body, int threads,
                       const std::function<void()>& poll, std::chrono::milliseconds every);

inline constexpr const char* kThreadLimitVariable = "FW_TEST_THREAD_LIMIT";

// Starts a thread running `fn` at the end of `pool`; false, with `pool` as it was, when
// the system refuses it (or the test limit does: `pool` already holds that many).
bool startThread(std::vector<std::thread>& pool, std::function<void()> fn);

// True when the test limit lets a call that has started `started` threads start one more.
bool threadAllowed(std::size_t started);

// `fn` run on a thread of its own, or, when no thread can be had, by the calling thread
// when the result is asked for (get or wait).
template <class F>
auto besideOrLater(F&& fn) -> std::future<std::invoke_result_t<std::decay_t<F>&>> {
  // Held apart from the launch, so that a refused launch leaves `fn` for the deferred run.
  auto held = std::make_shared<std::decay_t<F>>(std::forward<F>(fn));
  if (threadAllowed(0)) {
    try {
      return std::async(std::launch::async, [held] { return (*held)(); });
    } catch (const std::system_error&) {
      // no thread: the caller runs it
    }
  }
  return std::async(std::launch::deferred, [held] { return (*held)(); });
}

}  // namespace fw::eng

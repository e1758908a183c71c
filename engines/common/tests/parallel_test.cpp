#include "fenwix/engine/parallel.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "fw_test.h"

namespace {

using fw::eng::parallelFor;
using fw::eng::workerCount;

TEST(ParallelFor, EveryItemOnceWhateverTheThreadCount) {
  for (int threads : {1, 2, 3, 8, 64}) {
    std::vector<std::atomic<int>> hits(1000);
    parallelFor(
        0, 1000, [&](int i) { hits[i].fetch_add(1); }, threads);
    for (int i = 0; i < 1000; ++i)
      ASSERT_EQ(hits[i].load(), 1) << "item " << i << ", threads " << threads;
  }
  int calls = 0;
  parallelFor(
      5, 5, [&](int) { ++calls; }, 4);
  parallelFor(
      5, 2, [&](int) { ++calls; }, 4);
  EXPECT_EQ(calls, 0);
}

TEST(ParallelFor, OneThreadRunsInOrderOnTheCaller) {
  std::vector<int> order;
  parallelFor(
      3, 8, [&](int i) { order.push_back(i); }, 1);
  EXPECT_EQ(order, (std::vector<int>{3, 4, 5, 6, 7}));
}

TEST(ParallelFor, AnExceptionReachesTheCaller) {
  for (int threads : {1, 4}) {
    EXPECT_THROW(parallelFor(
                     0, 100,
                     [](int i) {
                       if (i == 37) throw std::runtime_error("item 37");
                     },
                     threads),
                 std::runtime_error);
  }
}

// The system refusing threads past a limit: what started works beside the caller, and
// with none the caller does it all; a task meant to run beside runs when asked for.
TEST(ParallelFor, RefusedThreadsLeaveTheWorkToTheThreadsThereAre) {
  const std::thread::id caller = std::this_thread::get_id();
  for (const char* limit : {"0", "2"}) {
    ::setenv(fw::eng::kThreadLimitVariable, limit, 1);
    std::vector<std::atomic<int>> hits(500);
    std::mutex lock;
    std::set<std::thread::id> seen;
    parallelFor(
        0, 500,
        [&](int i) {
          hits[i].fetch_add(1);
          std::lock_guard<std::mutex> hold(lock);
          seen.insert(std::this_thread::get_id());
        },
        8);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(hits[i].load(), 1) << i;
    EXPECT_LE(seen.size(), std::string_view(limit) == "0" ? 1u : 3u);
    if (std::string_view(limit) == "0") {
      EXPECT_EQ(*seen.begin(), caller);
    }

    std::vector<std::thread> pool;
    int started = 0;
    while (started < 5 && fw::eng::startThread(pool, [] {})) ++started;
    for (auto& t : pool) t.join();
    EXPECT_EQ(started, std::string_view(limit) == "0" ? 0 : 2);

    std::future<std::thread::id> where =
        fw::eng::besideOrLater([] { return std::this_thread::get_id(); });
    const std::thread::id ran = where.get();
    EXPECT_EQ(ran == caller, std::string_view(limit) == "0");
    ::unsetenv(fw::eng::kThreadLimitVariable);
  }
}

TEST(WorkerCount, TheEnvironmentFixesItWhenWhole) {
  struct Case {
    const char* text;
    bool fixed;
    int expected;
  };
  const Case cases[] = {{"3", true, 3},   {"1", true, 1}, {"0", false, 0},  {"-2", false, 0},
                        {"4x", false, 0}, {"", false, 0}, {"999", false, 0}};
  ::unsetenv("FW_THREADS");
  const int machine = workerCount();
  EXPECT_GE(machine, 1);
  for (const Case& c : cases) {
    ::setenv("FW_THREADS", c.text, 1);
    EXPECT_EQ(workerCount(), c.fixed ? c.expected : machine) << '"' << c.text << '"';
  }
  ::unsetenv("FW_THREADS");
}

// The cores a process may run on, no more than its CPU quota gives (rounded up: a quota of
// one and a half CPUs keeps two threads busy), one at the least and 256 at the most.
TEST(WorkerCount, TheCoresThereAreAndTheQuotaBoundIt) {
  struct Case {
    int cores;
    long long quota, period;
    int expected;
  };
  const Case cases[] = {
      {8, 0, 0, 8},             // no quota
      {8, -1, 100000, 8},       // v1's "no quota"
      {1, 0, 0, 1},             // taskset -c 0
      {8, 100000, 100000, 1},   // one CPU
      {8, 150000, 100000, 2},   // one and a half
      {8, 50000, 100000, 1},    // half a CPU
      {4, 800000, 100000, 4},   // a quota above the cores
      {3, 1000000, 250000, 3},  // four CPUs' quota on three cores
      {0, 0, 0, 1},             // no mask read
      {512, 0, 0, 256},         // at most 256
      {8, 200000, 0, 8},        // no period: no quota
  };
  for (const Case& c : cases)
    EXPECT_EQ(fw::eng::workersFor(c.cores, c.quota, c.period), c.expected)
        << c.cores << " cores, " << c.quota << "/" << c.period;
}

// The quota of the process's cgroups as the files of a cgroup file system give it: of v2's
// cpu.max and v1's cpu controller, its own cgroup's or one above it, whichever is tighter, below
// a container's bind mount of its own cgroup as well; none where no limit is set.
TEST(WorkerCount, TheQuotaIsTheTightestOfTheProcesssCgroups) {
  namespace fs = std::filesystem;
  const std::string hybrid =
      "4:memory:/user/job\n3:cpu,cpuacct:/user/job\n1:name=systemd:/user/job\n0::/user/job\n";
  const std::string hybridMounts =
      "30 23 0:29 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"
      "33 30 0:30 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
      "34 30 0:31 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
      "42 30 0:39 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n";
  const std::string unified = "0::/app.slice/run.scope\n";
  const std::string unifiedMounts = "32 23 0:29 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
  // A container whose own cgroup is mounted as the root of the hierarchy.
  const std::string container = "0::/docker/abc\n";
  const std::string containerMounts =
      "32 23 0:29 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n";
  struct Case {
    const char* what;
    std::string self, mounts;
    std::vector<std::pair<const char*, const char*>> files;  // below the root
    long long quota, period;
  };
  const std::vector<Case> cases = {
      {"v2, its own cgroup",
       unified,
       unifiedMounts,
       {{"sys/fs/cgroup/app.slice/run.scope/cpu.max", "150000 100000\n"},
        {"sys/fs/cgroup/app.slice/cpu.max", "max 100000\n"}},
       150000,
       100000},
      {"v2, the one above tighter",
       unified,
       unifiedMounts,
       {{"sys/fs/cgroup/app.slice/run.scope/cpu.max", "400000 100000\n"},
        {"sys/fs/cgroup/app.slice/cpu.max", "50000 50000\n"}},
       50000,
       50000},
      {"v2, no limit",
       unified,
       unifiedMounts,
       {{"sys/fs/cgroup/app.slice/run.scope/cpu.max", "max 100000\n"}},
       0,
       0},
      {"v1 beside an empty v2",
       hybrid,
       hybridMounts,
       {{"sys/fs/cgroup/cpu,cpuacct/user/job/cpu.cfs_quota_us", "200000\n"},
        {"sys/fs/cgroup/cpu,cpuacct/user/job/cpu.cfs_period_us", "100000\n"},
        {"sys/fs/cgroup/cpu,cpuacct/user/cpu.cfs_quota_us", "-1\n"},
        {"sys/fs/cgroup/cpu,cpuacct/user/cpu.cfs_period_us", "100000\n"}},
       200000,
       100000},
      {"v1, no limit",
       hybrid,
       hybridMounts,
       {{"sys/fs/cgroup/cpu,cpuacct/user/job/cpu.cfs_quota_us", "-1\n"},
        {"sys/fs/cgroup/cpu,cpuacct/user/job/cpu.cfs_period_us", "100000\n"}},
       0,
       0},
      {"v1 and v2 both, v2 tighter",
       hybrid,
       hybridMounts,
       {{"sys/fs/cgroup/cpu,cpuacct/user/job/cpu.cfs_quota_us", "300000\n"},
        {"sys/fs/cgroup/cpu,cpuacct/user/job/cpu.cfs_period_us", "100000\n"},
        {"sys/fs/cgroup/unified/user/cpu.max", "100000 100000\n"}},
       100000,
       100000},
      {"a container's own cgroup at the mount's root",
       container,
       containerMounts,
       {{"sys/fs/cgroup/cpu.max", "200000 100000\n"}},
       200000,
       100000},
      {"no cgroup file system", unified, "", {}, 0, 0},
  };
  for (const Case& c : cases) {
    fwtest::TempDir root;
    for (const auto& [file, text] : c.files) {
      fs::create_directories((root / file).parent_path());
      fwtest::writeFile(root / file, text);
    }
    const fw::eng::CpuQuota q = fw::eng::cgroupQuota(c.self, c.mounts, root.path());
    EXPECT_EQ(q.quota, c.quota) << c.what;
    EXPECT_EQ(q.period, c.period) << c.what;
  }
}

// A process allowed one core (as taskset -c 0 leaves it) runs one thread, whatever the machine
// has.
TEST(WorkerCount, AProcessOnOneCoreRunsOneThread) {
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::unsetenv("FW_THREADS");
    cpu_set_t now, one;
    CPU_ZERO(&one);
    if (::sched_getaffinity(0, sizeof now, &now) != 0) ::_exit(100);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &now)) {
        CPU_SET(cpu, &one);
        break;
      }
    if (::sched_setaffinity(0, sizeof one, &one) != 0) ::_exit(101);
    ::_exit(workerCount());
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace

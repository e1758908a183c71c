#include "fenwix/engine/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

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

}  // namespace

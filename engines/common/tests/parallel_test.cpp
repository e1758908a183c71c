#include "fenwix/engine/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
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

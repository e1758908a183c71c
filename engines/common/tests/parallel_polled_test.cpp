#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "fenwix/engine/parallel.h"

namespace {

using fw::eng::parallelForPolled;
constexpr std::chrono::milliseconds kEvery{1};

struct Cancelled {};

// Two items on two threads: the caller's item ends as soon as the other thread holds the
// other item, so that the caller is left to wait, and to poll, while that one works.
struct TwoItems {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> taken{0};
  std::atomic<int> polls{0};
  std::atomic<bool> otherThreadPolled{false};
  std::atomic<bool> otherEnded{false};

  // The caller's item: back once the other item has been taken too.
  void callersItem() {
    while (taken.load() < 2) std::this_thread::yield();
  }
};

TEST(ParallelForPolled, TheCallerPollsWhileTheOtherThreadsWork) {
  TwoItems t;
  std::vector<int> done(2, 0);
  int pollsSeenByTheOther = 0;
  parallelForPolled(
      0, 2,
      [&](int i) {
        ++t.taken;
        ++done[i];
        if (std::this_thread::get_id() == t.caller) return t.callersItem();
        // The other item lasts until the caller has polled three times.
        while (t.polls.load() < 3) std::this_thread::yield();
        pollsSeenByTheOther = t.polls.load();
        t.otherEnded = true;
      },
      2,
      [&] {
        if (std::this_thread::get_id() != t.caller) t.otherThreadPolled = true;
        ++t.polls;
      },
      kEvery);
  EXPECT_EQ(done, (std::vector<int>{1, 1}));
  EXPECT_TRUE(t.otherEnded);
  EXPECT_GE(pollsSeenByTheOther, 3);
  EXPECT_FALSE(t.otherThreadPolled);
}

TEST(ParallelForPolled, ACancelInThePollStopsTheOthersAtTheirNextPieceAndReachesTheCaller) {
  TwoItems t;
  std::atomic<bool> stop{false};
  std::atomic<int> pieces{0};
  int pollsAtCancel = -1;
  bool caught = false;
  try {
    parallelForPolled(
        0, 2,
        [&](int) {
          ++t.taken;
          if (std::this_thread::get_id() == t.caller) return t.callersItem();
          // Pieces of work, each beginning with a look at the stop, as a ranking's do.
          while (!stop.load()) {
            ++pieces;
            std::this_thread::yield();
          }
          // The piece under way at the cancel ends: long enough for the caller to poll
          // again, were it to.
          for (int i = 0; i < 200000; ++i) std::this_thread::yield();
          t.otherEnded = true;
        },
        2,
        [&] {
          ++t.polls;
          // The user's cancel, once the other item is at work.
          if (pieces.load() > 0) {
            if (!stop.load()) pollsAtCancel = t.polls.load();
            stop = true;
            throw Cancelled{};
          }
        },
        kEvery);
  } catch (const Cancelled&) {
    caught = true;
  }
  EXPECT_TRUE(caught);
  // The other item had ended before the cancel reached the caller, and the poll was not
  // called again after the cancel.
  EXPECT_TRUE(t.otherEnded);
  EXPECT_GE(pollsAtCancel, 1);
  EXPECT_EQ(t.polls.load(), pollsAtCancel);
}

}  // namespace

/*
 * Spreads the calls body(begin) to body(end - 1) over several threads, with the calling thread
 * taking its share. The threads draw indexes from one atomic counter, so a slow item holds up only
 * the thread that has it. Once the caller finds no more work it calls poll at intervals until the
 * other threads are done. The first exception, from body or from poll, is kept under the mutex,
 * stops further indexes from being taken and is rethrown after the join.
 */
#include "fenwix/engine/parallel_polled.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "fenwix/engine/parallel.h"

namespace fw::eng {

void parallelForPolled(int begin, int end, const std::function<void(int)>& body, int threads,
                       const std::function<void()>& poll, std::chrono::milliseconds every) {
  if (end <= begin) return;
  const int items = end - begin;
  int count = threads > 0 ? threads : workerCount();
  count = std::min(count, items);
  // With one thread or one item the caller does it all: poll is not called, and an exception
  // leaves at once.
  if (count <= 1) {
    for (int i = begin; i < end; ++i) body(i);
    return;
  }

  std::atomic<int> next{begin};
  std::atomic<bool> failed{false};
  std::exception_ptr first;
  std::mutex lock;  // guards `first` and `running`
  std::condition_variable ended;
  int running = 0;
  auto work = [&] {
    for (;;) {
      if (failed.load(std::memory_order_relaxed)) return;
      const int i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= end) return;
      try {
        body(i);
      } catch (...) {
        std::lock_guard<std::mutex> hold(lock);
        if (!first) first = std::current_exception();
        failed.store(true, std::memory_order_relaxed);
      }
    }
  };
  auto worker = [&] {
    work();
    std::lock_guard<std::mutex> hold(lock);
    --running;
    ended.notify_all();
  };

  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(count - 1));
  for (int t = 1; t < count; ++t) {
    {
      std::lock_guard<std::mutex> hold(lock);
      // Counted before the thread starts, since a quick worker could otherwise decrement first.
      ++running;
    }
    if (!startThread(pool, worker)) {
      std::lock_guard<std::mutex> hold(lock);
      --running;
      break;
    }
  }
  work();
  {
    std::unique_lock<std::mutex> hold(lock);
    while (running > 0) {
      // The wait gives up the mutex, so finishing workers can count themselves out; false means
      // that `every` passed with some still running.
      if (ended.wait_for(hold, every, [&] { return running == 0; })) break;
      hold.unlock();
      try {
        poll();
      } catch (...) {
        hold.lock();
        if (!first) first = std::current_exception();
        failed.store(true, std::memory_order_relaxed);
        // Polled no more: the others end at their next item, or sooner where their items
        // see the stop themselves.
        ended.wait(hold, [&] { return running == 0; });
        break;
      }
      hold.lock();
    }
  }
  // The workers hold references to the locals above, so they must end before this frame does.
  for (auto& thread : pool) thread.join();
  if (first) std::rethrow_exception(first);
}

}  // namespace fw::eng

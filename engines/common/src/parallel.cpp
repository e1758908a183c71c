#include "fenwix/engine/parallel.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace fw::eng {

int workerCount() {
  if (const char* text = std::getenv("FW_THREADS"); text != nullptr && *text != '\0') {
    int value = 0;
    const char* last = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, last, value);
    if (ec == std::errc() && ptr == last && value >= 1 && value <= 256) return value;
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min(cores, 256u));
}

void parallelFor(int begin, int end, const std::function<void(int)>& body, int threads) {
  if (end <= begin) return;
  const int items = end - begin;
  int count = threads > 0 ? threads : workerCount();
  count = std::min(count, items);
  if (count <= 1) {
    for (int i = begin; i < end; ++i) body(i);
    return;
  }

  std::atomic<int> next{begin};
  std::atomic<bool> failed{false};
  std::exception_ptr first;
  std::mutex firstLock;
  auto work = [&] {
    for (;;) {
      if (failed.load(std::memory_order_relaxed)) return;
      const int i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= end) return;
      try {
        body(i);
      } catch (...) {
        std::lock_guard<std::mutex> hold(firstLock);
        if (!first) first = std::current_exception();
        failed.store(true, std::memory_order_relaxed);
      }
    }
  };

  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(count - 1));
  for (int t = 1; t < count; ++t) pool.emplace_back(work);
  work();
  for (auto& thread : pool) thread.join();
  if (first) std::rethrow_exception(first);
}

}  // namespace fw::eng

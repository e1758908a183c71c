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

bool threadAllowed(std::size_t started) {
  const char* text = std::getenv(kThreadLimitVariable);
  if (text == nullptr || *text == '\0') return true;
  std::size_t limit = 0;
  const char* last = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, last, limit);
  return ec != std::errc() || ptr != last || started < limit;
}

bool startThread(std::vector<std::thread>& pool, std::function<void()> fn) {
  if (!threadAllowed(pool.size())) return false;
  try {
    pool.emplace_back(std::move(fn));
  } catch (const std::system_error&) {
    return false;  // EAGAIN: a process or thread limit
  }
  return true;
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

  // The threads the system gives, up to count - 1; the calling thread works as well.
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(count - 1));
  for (int t = 1; t < count; ++t)
    if (!startThread(pool, work)) break;
  work();
  for (auto& thread : pool) thread.join();
  if (first) std::rethrow_exception(first);
}

}  // namespace fw::eng

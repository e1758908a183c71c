#include "fenwix/engine/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fenwix/platform/files.h"
#include "fenwix/platform/test_switches.h"

namespace fw::eng {

namespace {

std::vector<std::string_view> fieldsOf(std::string_view line, char by) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t at = line.find(by);
    fields.push_back(line.substr(0, at));
    if (at == std::string_view::npos) return fields;
    line.remove_prefix(at + 1);
  }
}

bool hasToken(std::string_view list, std::string_view token) {
  for (const std::string_view item : fieldsOf(list, ','))
    if (item == token) return true;
  return false;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string text;
  std::getline(in, text, '\0');
  return text;
}

long long wholeNumber(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : -1;
}

// The tighter of two quotas (the fewer CPUs they give); one of none gives the other.
CpuQuota tighter(CpuQuota a, CpuQuota b) {
  if (b.quota <= 0 || b.period <= 0) return a;
  if (a.quota <= 0 || a.period <= 0) return b;
  return static_cast<long double>(b.quota) * static_cast<long double>(a.period) <
                 static_cast<long double>(a.quota) * static_cast<long double>(b.period)
             ? b
             : a;
}

// The quota a cgroup folder sets: cpu.max of the unified hierarchy ("max 100000", or "50000
// 100000"), or the cpu controller's cpu.cfs_quota_us (-1: none) and cpu.cfs_period_us.
CpuQuota quotaIn(const std::filesystem::path& dir, bool unified) {
  CpuQuota q;
  if (unified) {
    const std::optional<std::string> max = readSmallFile(dir / "cpu.max");
    if (!max) return q;
    const std::vector<std::string_view> parts = fieldsOf(*max, ' ');
    if (parts.size() >= 2) q = {wholeNumber(parts[0]), wholeNumber(parts[1])};
  } else {
    const std::optional<std::string> quota = readSmallFile(dir / "cpu.cfs_quota_us");
    const std::optional<std::string> period = readSmallFile(dir / "cpu.cfs_period_us");
    if (quota && period) q = {wholeNumber(*quota), wholeNumber(*period)};
  }
  if (q.quota <= 0 || q.period <= 0) q = {};
  return q;
}

// The CPUs the process may run on, as its affinity mask counts them; 0 when it cannot be read.
int affinityCores() {
  for (int size = CPU_SETSIZE; size <= (1 << 16); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(static_cast<std::size_t>(size));
    if (set == nullptr) return 0;
    const std::size_t bytes = CPU_ALLOC_SIZE(static_cast<std::size_t>(size));
    CPU_ZERO_S(bytes, set);
    const int got = ::sched_getaffinity(0, bytes, set);
    const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
    const int error = errno;
    CPU_FREE(set);
    if (got == 0) return count;
    if (error != EINVAL) return 0;  // EINVAL: more CPUs than the set holds
  }
  return 0;
}

}  // namespace

int workersFor(int cores, long long quota, long long period) {
  long long workers = cores > 0 ? cores : 1;
  if (quota > 0 && period > 0) workers = std::min(workers, (quota + period - 1) / period);
  return static_cast<int>(std::clamp(workers, 1LL, 256LL));
}

CpuQuota cgroupQuota(std::string_view selfCgroup, std::string_view mountInfo,
                     const std::filesystem::path& root) {
  CpuQuota found;
  for (const std::string_view line : fieldsOf(mountInfo, '\n')) {
    const std::vector<std::string_view> f = fieldsOf(line, ' ');
    const auto dash = std::find(f.begin(), f.end(), "-");
    if (f.size() < 5 || dash == f.end() || f.end() - dash < 4) continue;
    const std::string_view type = dash[1], options = dash[3];
    const bool unified = type == "cgroup2";
    if (!unified && !(type == "cgroup" && hasToken(options, "cpu"))) continue;
    // The process's cgroup in this hierarchy: "0::<path>" in the unified one, else the line
    // whose controllers name cpu.
    std::optional<std::string> own;
    for (const std::string_view entry : fieldsOf(selfCgroup, '\n')) {
      const std::size_t a = entry.find(':'), b = entry.find(':', a + 1);
      if (a == std::string_view::npos || b == std::string_view::npos) continue;
      const std::string_view controllers = entry.substr(a + 1, b - a - 1);
      if (unified ? entry.substr(0, a) == "0" && controllers.empty() : hasToken(controllers, "cpu"))
        own = std::string(entry.substr(b + 1));
    }
    if (!own) continue;
    // The mount shows the hierarchy from its own root (a container's bind mount of its
    // cgroup): the process's path below that root, which holds the limits of the folders
    // above it as well.
    const std::string mountRoot = fw::platform::MountinfoField(f[3]);
    std::string below = *own;
    if (mountRoot != "/") {
      if (below != mountRoot && !below.starts_with(mountRoot + "/")) continue;
      below.erase(0, mountRoot.size());
    }
    const std::filesystem::path at = root.empty()
                                         ? std::filesystem::path(fw::platform::MountinfoField(f[4]))
                                         : root / fw::platform::MountinfoField(f[4]).substr(1);
    below.erase(0, below.find_first_not_of('/'));
    const std::filesystem::path top = at.lexically_normal();
    std::filesystem::path dir = (top / below).lexically_normal();
    // The folders from the process's own up to the mount's root, whose limits all apply.
    for (int depth = 0; depth < 64; ++depth) {
      found = tighter(found, quotaIn(dir, unified));
      if (dir == top || dir == dir.parent_path()) break;
      dir = dir.parent_path();
    }
  }
  return found;
}

int workerCount() {
  if (const char* text = std::getenv("FW_THREADS"); text != nullptr && *text != '\0') {
    int value = 0;
    const char* last = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, last, value);
    if (ec == std::errc() && ptr == last && value >= 1 && value <= 256) return value;
  }
  // The quota is read once a process: a few small files, where the cores the process may run
  // on are asked at every call.
  static const CpuQuota quota = [] {
    const std::optional<std::string> self = readSmallFile("/proc/self/cgroup");
    const std::optional<std::string> mounts = readSmallFile("/proc/self/mountinfo");
    return self && mounts ? cgroupQuota(*self, *mounts, {}) : CpuQuota{};
  }();
  int cores = affinityCores();
  if (cores <= 0) cores = static_cast<int>(std::min(std::thread::hardware_concurrency(), 256u));
  return workersFor(cores, quota.quota, quota.period);
}

bool threadAllowed(std::size_t started) {
  const char* text = fw::platform::TestSwitch(kThreadLimitVariable);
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

void parallelForPolled(int begin, int end, const std::function<void(int)>& body, int threads,
                       const std::function<void()>& poll, std::chrono::milliseconds every) {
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
  std::mutex lock;  // guards `first` and `running`
  std::condition_variable ended;
  int running = 0;  // the started threads not yet out of work
  auto keepFirst = [&](std::exception_ptr thrown) {
    if (!first) first = std::move(thrown);
    failed.store(true, std::memory_order_relaxed);
  };
  auto work = [&] {
    for (;;) {
      if (failed.load(std::memory_order_relaxed)) return;
      const int i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= end) return;
      try {
        body(i);
      } catch (...) {
        std::lock_guard<std::mutex> hold(lock);
        keepFirst(std::current_exception());
      }
    }
  };
  auto worker = [&] {
    work();
    std::lock_guard<std::mutex> hold(lock);
    --running;
    ended.notify_all();
  };

  // The threads the system gives, up to count - 1; the calling thread works as well.
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(count - 1));
  for (int t = 1; t < count; ++t) {
    {
      std::lock_guard<std::mutex> hold(lock);
      ++running;
    }
    if (!startThread(pool, worker)) {
      std::lock_guard<std::mutex> hold(lock);
      --running;
      break;
    }
  }
  work();
  if (poll) {
    std::unique_lock<std::mutex> hold(lock);
    while (running > 0) {
      if (ended.wait_for(hold, every, [&] { return running == 0; })) break;
      hold.unlock();
      try {
        poll();
      } catch (...) {
        hold.lock();
        keepFirst(std::current_exception());
        // Polled no more: the others end at their next item, or sooner where their items
        // see the stop themselves.
        ended.wait(hold, [&] { return running == 0; });
        break;
      }
      hold.lock();
    }
  }
  for (auto& thread : pool) thread.join();
  if (first) std::rethrow_exception(first);
}

void parallelFor(int begin, int end, const std::function<void(int)>& body, int threads) {
  parallelForPolled(begin, end, body, threads, {}, {});
}

}  // namespace fw::eng

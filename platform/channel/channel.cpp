// What the program and the engines it loads share in one process (see
// fenwix/platform/channel.h): one copy of this library is loaded however many libraries
// carry the rest of the platform layer, so its state is the process's own, reached by
// function calls and never through the environment.
#include "fenwix/platform/channel.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::atomic<std::uint64_t> g_refusals{0};
std::atomic<std::uint64_t> g_syncs{0};

// The run's record: guarded, copied out whole, so that a reader never sees half a path.
std::mutex& recordGuard() {
  static std::mutex m;
  return m;
}
std::string& record() {
  static std::string path;
  return path;
}

}  // namespace

extern "C" {

FW_CHANNEL_API void fw_channel_note_refusal() {
  g_refusals.fetch_add(1, std::memory_order_relaxed);
}

FW_CHANNEL_API std::uint64_t fw_channel_refusals() {
  return g_refusals.load(std::memory_order_relaxed);
}

FW_CHANNEL_API void fw_channel_note_sync() { g_syncs.fetch_add(1, std::memory_order_relaxed); }

FW_CHANNEL_API std::uint64_t fw_channel_syncs() { return g_syncs.load(std::memory_order_relaxed); }

FW_CHANNEL_API void fw_channel_set_record(const char* path) {
  const std::lock_guard<std::mutex> lock(recordGuard());
  record().assign(path ? path : "");
}

FW_CHANNEL_API std::size_t fw_channel_record(char* buffer, std::size_t capacity) {
  const std::lock_guard<std::mutex> lock(recordGuard());
  const std::string& path = record();
  if (buffer && capacity > path.size()) {
    std::memcpy(buffer, path.data(), path.size());
    buffer[path.size()] = '\0';
  }
  return path.size();
}

}  // extern "C"

/*
 * Owns one dlopen handle: construction either gets it or keeps an error text, a move empties the
 * source so that the handle is closed once, and the destructor closes what is left.
 */
#include "fenwix/platform/library.h"

#include <dlfcn.h>

#include <utility>

namespace fw::platform {

Library::Library(const std::filesystem::path& path)
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) {
    const char* why = dlerror();
    error_ = why ? why : "cannot load " + path.string();
  }
}

Library::~Library() { close(); }

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

void* Library::symbol(const std::string& name) const {
  return handle_ ? dlsym(handle_, name.c_str()) : nullptr;
}

bool Library::resident(const std::filesystem::path& path) {
  // With RTLD_NOLOAD nothing gets loaded; a handle comes back only when the library is already in
  // the process.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!h) return false;
  dlclose(h);  // only the reference just taken
  return true;
}

bool Library::close() {
  const bool freed = handle_ == nullptr || dlclose(handle_) == 0;
  // Cleared even when dlclose fails, so a second call does nothing and returns true.
  handle_ = nullptr;
  return freed;
}

}  // namespace fw::platform

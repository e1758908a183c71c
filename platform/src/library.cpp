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

void Library::close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace fw::platform

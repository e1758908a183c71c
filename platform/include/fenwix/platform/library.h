// A shared library bound by path (dlopen with RTLD_NOW | RTLD_LOCAL) and released
// when the object goes away: the engines, the gauge and add-in libraries.
#pragma once

#include <filesystem>
#include <string>

namespace fw::platform {

class Library {
 public:
  Library() = default;
  explicit Library(const std::filesystem::path& path);
  ~Library();
  Library(Library&& other) noexcept;
  Library& operator=(Library&& other) noexcept;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  explicit operator bool() const { return handle_ != nullptr; }
  void* handle() const { return handle_; }
  // The address of an exported name, or null.
  void* symbol(const std::string& name) const;
  // What the loader said when the library could not be loaded.
  const std::string& error() const { return error_; }
  // True while the library at `path` is loaded in this process (by anyone).
  static bool resident(const std::filesystem::path& path);
  // Unloads the library; false when the loader reported a failure.
  bool close();

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace fw::platform

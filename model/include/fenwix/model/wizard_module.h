// The advisor module WIZARD.so in the program folder, bound by path with the entry point
// "WIZARD" (the file name without its extension), called with three pointers to 32-bit
// integers: node, answer and state. The module may change the node; 0 after a call means
// it failed and wrote its reason into the error file of the working folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "fenwix/platform/library.h"

namespace fw::model {

inline constexpr const char* kWizardEntry = "WIZARD";

class WizardModule {
 public:
  enum class Bind { Bound, Missing, NotLoaded, NoEntry };

  // Binds <programFolder>WIZARD.so; the message for anything but Bound comes from Message.
  Bind Load(const std::filesystem::path& programFolder);
  bool bound() const { return entry_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }
  // Calls the entry point; returns the node as the module left it (0 when not bound).
  std::int32_t Call(std::int32_t node, std::int32_t answer, std::int32_t state);
  // Releases the library.
  void Release();

  // "<path> not found.", "<path> not loaded." or "Library entry point not found.".
  static std::string Message(Bind bind, const std::filesystem::path& path);
  // The message Load gives when the program folder holds no module, which no answer of the
  // user's changes: told before anything is asked. Empty when the module's file is there.
  static std::string MissingMessage(const std::filesystem::path& programFolder);

 private:
  using Entry = void (*)(std::int32_t*, std::int32_t*, std::int32_t*);
  platform::Library library_;
  Entry entry_ = nullptr;
  std::filesystem::path path_;
};

}  // namespace fw::model

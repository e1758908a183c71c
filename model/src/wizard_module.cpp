// The advisor module's binding (see wizard_module.h).
#include "fenwix/model/wizard_module.h"

#include <system_error>

#include "fenwix/workfiles.h"

namespace fw::model {

namespace {

// Binds a library in the program folder at run time and calls its single entry point. Load checks
// the file, opens it and looks up the symbol, and its result can be worded by Message; Call works
// only after Bound.
std::filesystem::path ModuleFile(const std::filesystem::path& programFolder) {
  return programFolder / (std::string(kWizardEntry) + files::kLibrarySuffix);
}

bool Present(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string WizardModule::MissingMessage(const std::filesystem::path& programFolder) {
  const std::filesystem::path path = ModuleFile(programFolder);
  return Present(path) ? std::string() : Message(Bind::Missing, path);
}

WizardModule::Bind WizardModule::Load(const std::filesystem::path& programFolder) {
  // Dropping the old binding first means a failed Load leaves Call returning 0.
  Release();
  path_ = ModuleFile(programFolder);
  if (!Present(path_)) return Bind::Missing;
  platform::Library library(path_);
  if (!library) return Bind::NotLoaded;
  auto* entry = reinterpret_cast<Entry>(library.symbol(kWizardEntry));
  if (!entry) return Bind::NoEntry;
  // The member must own the library, since entry_ points into it.
  library_ = std::move(library);
  entry_ = entry;
  return Bind::Bound;
}

std::int32_t WizardModule::Call(std::int32_t node, std::int32_t answer, std::int32_t state) {
  if (!entry_) return 0;
  // The entry gets addresses of local copies; only node is handed back.
  entry_(&node, &answer, &state);
  return node;
}

void WizardModule::Release() {
  // Cleared before closing, so entry_ never points into an unloaded library.
  entry_ = nullptr;
  library_.close();
}

std::string WizardModule::Message(Bind bind, const std::filesystem::path& path) {
  switch (bind) {
    case Bind::Missing:
      return path.string() + " not found.";
    case Bind::NotLoaded:
      return path.string() + " not loaded.";
    case Bind::NoEntry:
      return "Library entry point not found.";
    case Bind::Bound:
      break;
  }
  return {};
}

}  // namespace fw::model

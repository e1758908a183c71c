// The advisor module's binding (see wizard_module.h).
#include "fenwix/model/wizard_module.h"

#include <system_error>

#include "fenwix/workfiles.h"

namespace fw::model {

WizardModule::Bind WizardModule::Load(const std::filesystem::path& programFolder) {
  Release();
  path_ = programFolder / (std::string(kWizardEntry) + files::kLibrarySuffix);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path_, ec)) return Bind::Missing;
  platform::Library library(path_);
  if (!library) return Bind::NotLoaded;
  auto* entry = reinterpret_cast<Entry>(library.symbol(kWizardEntry));
  if (!entry) return Bind::NoEntry;
  library_ = std::move(library);
  entry_ = entry;
  return Bind::Bound;
}

std::int32_t WizardModule::Call(std::int32_t node, std::int32_t answer, std::int32_t state) {
  if (!entry_) return 0;
  entry_(&node, &answer, &state);
  return node;
}

void WizardModule::Release() {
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

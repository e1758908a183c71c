/*
 * Loads the gauge library and turns its exports into typed function pointers, which the wrappers
 * test for null before each call. The constructor fills the pointers once the load has succeeded;
 * close() clears them before it unloads, so a closed object answers like one never loaded.
 */
#include "fenwix/meter_binding.h"

namespace fw::meter {

namespace {

template <typename Fn>
Fn bind(const platform::Library& library, const char* name) {
  // The cast is unchecked: Fn must match the export's real signature.
  return reinterpret_cast<Fn>(library.symbol(name));
}

}  // namespace

GaugeLibrary::GaugeLibrary(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  // A failed absolute() sets ec instead of throwing; the path is then used as given.
  library_ = platform::Library(ec ? file : absolute);
  if (!library_) return;
  update_ = bind<FwMeterUpdate>(library_, FW_METER_UPDATE);
  gauge_ = bind<FwMeterGauge>(library_, FW_METER_GAUGE);
  register_ = bind<FwMeterRegister>(library_, FW_METER_REGISTER);
  cancelAfter_ = bind<FwMeterCancelAfter>(library_, FW_METER_CANCEL_AFTER);
  calls_ = bind<FwMeterCalls>(library_, FW_METER_CALLS);
}

bool GaugeLibrary::update(const char* text) const {
  // Starts at 0 because the library writes the flag only on a cancel.
  std::int32_t state = 0;
  if (update_) update_(text, &state);
  return state == 1;
}

bool GaugeLibrary::gauge(int permille) const {
  std::int32_t state = 0;
  const std::int32_t pos = permille;
  if (gauge_) gauge_(&pos, &state);
  return state == 1;
}

bool GaugeLibrary::attach(const FwMeterWindow* window) const {
  if (!register_) return false;
  register_(window);
  return true;
}

bool GaugeLibrary::cancelAfter(std::int32_t calls) const {
  if (!cancelAfter_) return false;
  cancelAfter_(calls);
  return true;
}

std::int32_t GaugeLibrary::calls() const { return calls_ ? calls_() : -1; }

bool GaugeLibrary::close() {
  update_ = nullptr;
  gauge_ = nullptr;
  register_ = nullptr;
  cancelAfter_ = nullptr;
  calls_ = nullptr;
  return library_.close();
}

}  // namespace fw::meter

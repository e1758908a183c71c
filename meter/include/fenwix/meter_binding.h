// The gauge library METER.so bound by absolute path: the engine run frame, the
// engine runner, the program's gauge session and progress window and the tests
// all load it here, through the platform's library binding. UPDATE and GAUGE are
// what every side needs; METER_REGISTER, METER_CANCEL_AFTER and METER_CALLS are
// there for the program and the tests when the library has them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "fenwix/meter.h"
#include "fenwix/platform/library.h"

namespace fw::meter {

class GaugeLibrary {
 public:
  GaugeLibrary() = default;
  // Loads the library file (a relative path is taken from the current folder,
  // never looked up on the library search path) and binds its exports.
  explicit GaugeLibrary(const std::filesystem::path& file);

  // The library was loaded.
  bool loaded() const { return static_cast<bool>(library_); }
  // Loaded, with both UPDATE and GAUGE.
  bool bound() const { return update_ != nullptr && gauge_ != nullptr; }
  // What the loader said when the library could not be loaded.
  const std::string& error() const { return library_.error(); }

  FwMeterUpdate updateFunction() const { return update_; }
  FwMeterGauge gaugeFunction() const { return gauge_; }
  // UPDATE with a caption and GAUGE with a bar position (0..1000), each with a
  // fresh cancel state; true when the gauge reported that the user asked to stop.
  bool update(const char* text) const;
  bool gauge(int permille) const;

  // METER_REGISTER: the window gets the gauge's calls (null: headless again).
  // False when the library has no such export.
  bool attach(const FwMeterWindow* window) const;
  // METER_CANCEL_AFTER: the first `calls` calls pass, later ones cancel (< 0 never).
  bool cancelAfter(std::int32_t calls) const;
  // METER_CALLS: the calls counted so far, or -1 without the export.
  std::int32_t calls() const;

  // Unloads the library; false when the loader reported a failure.
  bool close();

 private:
  platform::Library library_;
  FwMeterUpdate update_ = nullptr;
  FwMeterGauge gauge_ = nullptr;
  FwMeterRegister register_ = nullptr;
  FwMeterCancelAfter cancelAfter_ = nullptr;
  FwMeterCalls calls_ = nullptr;
};

}  // namespace fw::meter

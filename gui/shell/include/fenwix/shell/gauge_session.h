// The gauge library bound by the program itself, for its own long operations (printing,
// spreadsheet import and export, the 2-D graph's variance computation): METER.so is
// loaded from the program folder with a progress window of its own, the captions and
// bar positions go through the library's UPDATE and GAUGE exports, and the library is
// freed when the session ends. Update and Gauge return true once the user asked to stop.
#pragma once

#include <memory>
#include <string>

namespace fw::meter {
class GaugeLibrary;
}

namespace fw::gui {

class TProgressForm;

class GaugeSession {
 public:
  // Null when the library is missing or lacks its exports (the caller goes on without it).
  static std::unique_ptr<GaugeSession> Load(const std::string& programDir);
  ~GaugeSession();
  GaugeSession(const GaugeSession&) = delete;
  GaugeSession& operator=(const GaugeSession&) = delete;

  bool Update(const std::string& caption);
  bool Gauge(int permille);
  TProgressForm& Window() { return *window_; }

 private:
  GaugeSession() = default;
  std::unique_ptr<meter::GaugeLibrary> gauge_;
  std::unique_ptr<TProgressForm> window_;
};

}  // namespace fw::gui

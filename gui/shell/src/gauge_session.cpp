// The program's own use of the gauge library (see gauge_session.h).
#include "fenwix/shell/gauge_session.h"

#include <dlfcn.h>

#include <filesystem>

#include "fenwix/shell/progress_form.h"
#include "fenwix/meter.h"
#include "fenwix/workfiles.h"

namespace fw::gui {

std::unique_ptr<GaugeSession> GaugeSession::Load(const std::string& programDir) {
  const std::string path = (std::filesystem::path(programDir) / files::kGaugeLibrary).string();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  std::unique_ptr<GaugeSession> s(new GaugeSession);
  s->handle_ = handle;
  s->update_ = dlsym(handle, FW_METER_UPDATE);
  s->gauge_ = dlsym(handle, FW_METER_GAUGE);
  if (!s->update_ || !s->gauge_) return nullptr;
  s->window_ = std::make_unique<TProgressForm>();
  s->window_->Bind(handle);
  s->window_->Start();
  return s;
}

GaugeSession::~GaugeSession() {
  if (window_) window_->Finish();
  if (handle_) {
    // Back to headless before the library goes, so that nothing points at the window.
    if (auto reg = reinterpret_cast<FwMeterRegister>(dlsym(handle_, FW_METER_REGISTER))) reg(nullptr);
    dlclose(handle_);
  }
}

bool GaugeSession::Update(const std::string& caption) {
  std::int32_t state = 0;
  reinterpret_cast<FwMeterUpdate>(update_)(caption.c_str(), &state);
  return state == 1;
}

bool GaugeSession::Gauge(int permille) {
  std::int32_t state = 0;
  const std::int32_t pos = permille;
  reinterpret_cast<FwMeterGauge>(gauge_)(&pos, &state);
  return state == 1;
}

}  // namespace fw::gui

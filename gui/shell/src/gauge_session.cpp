// The program's own use of the gauge library (see gauge_session.h).
#include "fenwix/shell/gauge_session.h"

#include <filesystem>

#include "fenwix/meter_binding.h"
#include "fenwix/shell/progress_form.h"
#include "fenwix/workfiles.h"

namespace fw::gui {

std::unique_ptr<GaugeSession> GaugeSession::Load(const std::string& programDir) {
  auto gauge = std::make_unique<meter::GaugeLibrary>(std::filesystem::path(programDir) /
                                                     files::kGaugeLibrary);
  if (!gauge->bound()) return nullptr;
  std::unique_ptr<GaugeSession> s(new GaugeSession);
  s->gauge_ = std::move(gauge);
  s->window_ = std::make_unique<TProgressForm>();
  s->window_->Bind(*s->gauge_);
  s->window_->Start();
  return s;
}

GaugeSession::~GaugeSession() {
  if (window_) window_->Finish();
  // Back to headless before the library goes, so that nothing points at the window.
  if (gauge_) gauge_->attach(nullptr);
}

bool GaugeSession::Update(const std::string& caption) { return gauge_->update(caption.c_str()); }

bool GaugeSession::Gauge(int permille) { return gauge_->gauge(permille); }

}  // namespace fw::gui

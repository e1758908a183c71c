// Engine runs for the program: the runner core (working-folder preparation, the engine
// library with the gauge bound, second stages) with the main window as its host: questions
// and errors through the message seam, the options file written from the main window's
// settings record, the end and error beeps of the preferences. The run commands build the
// request and turn the outcome into windows; the program installs this service in
// TMainForm::services.engines together with that after-run handling.
#pragma once

#include <memory>

#include "fenwix/kit/seams.h"

namespace fw::gui {

class TMainForm;
class TProgressForm;

class RunnerEngineService final : public EngineService {
 public:
  explicit RunnerEngineService(TMainForm& main);
  ~RunnerEngineService() override;
  // Runs in the main window's current program and start-in folders.
  model::RunOutcome Run(const model::RunRequest& request) override;
  bool Busy() const override { return busy_; }
  std::string Refusal(const model::RunRequest& request) override;
  // The progress window handed to the gauge library during a run.
  TProgressForm& Progress();

 private:
  class Host;
  TMainForm& main_;
  std::unique_ptr<Host> host_;
  bool busy_ = false;
};

}  // namespace fw::gui

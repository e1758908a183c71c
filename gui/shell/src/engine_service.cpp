// The engine-run seam over the runner core.
#include "fenwix/shell/engine_service.h"

#include <QApplication>

#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/program_end.h"
#include "fenwix/shell/progress_form.h"

namespace fw::gui {

class RunnerEngineService::Host final : public model::RunnerHost {
 public:
  explicit Host(TMainForm& main) : main_(main) {}
  // Nothing is shown or asked once the program is to end: the run ends as after Cancel.
  void showError(const std::string& text) override {
    if (EndingWanted()) return;
    // The box is not hidden behind the progress window, nor does the window come back over
    // it when the program is activated (it shows again with the next caption when the run
    // goes on).
    progress.PutAway();
    // An engine's error lines hold names in the worksheets' set, paths in UTF-8: each line
    // is read by what it reads as.
    main_.services.messages->Show(FromTextFile(text, model::TextOrigin::Elsewhere), MsgIcon::Error,
                                  MsgButtons::Ok);
  }
  bool askYesNo(const std::string& text) override {
    if (EndingWanted()) return false;
    progress.PutAway();
    return main_.services.messages->Show(QString::fromStdString(text), MsgIcon::Warning,
                                         MsgButtons::YesNo) == mrYes;
  }
  bool writeOptions(const std::filesystem::path& file, std::string& why) override {
    const std::error_code ec = model::WriteOptionsFile(main_.AnalysisOptions, file);
    if (ec) why = model::OptionsFileError(main_.AnalysisOptions, ec, file.parent_path());
    return !ec;
  }
  // An add-in's TEMP.CSV or TEMP2.CSV is converted by PORTER into the worksheet.
  void setImportOptions(const std::string& csvName, const std::string& workFile) override {
    model::AnalysisOptions& o = main_.AnalysisOptions;
    o.ImportExportOption = 1;
    o.FileType = 5;
    o.ImportName = csvName;
    o.SummaryType = 1;
    o.ImportExportWorkFile = workFile;
  }
  // The runner's own passes between the stages of a run show the newest caption too.
  void processEvents() override {
    progress.ShowNewest();
    QApplication::processEvents();
  }
  void processEventsWithoutInput() override {
    progress.ShowNewest();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  void beep(bool) override { QApplication::beep(); }
  // The progress window goes to the gauge library each time the runner loads it.
  void gaugeLoaded(const meter::GaugeLibrary& gauge) override { progress.Bind(gauge); }
  void addInCaption(const std::string& caption) override { progress.Update(caption.c_str()); }
  // The failed run's report stands behind the error box.
  void engineFailed(const std::filesystem::path& report) override {
    main_.ShowFailedReport(report.string());
  }
  bool endBeep() const override { return main_.Settings.MainOptions.AnalysisEndBeep; }
  bool errorBeep() const override { return main_.Settings.MainOptions.AnalysisErrorBeep; }

  TProgressForm progress;

 private:
  TMainForm& main_;
};

RunnerEngineService::RunnerEngineService(TMainForm& main)
    : main_(main), host_(std::make_unique<Host>(main)) {}

TProgressForm& RunnerEngineService::Progress() { return host_->progress; }

RunnerEngineService::~RunnerEngineService() = default;

std::string RunnerEngineService::Refusal(const model::RunRequest& request) {
  return model::runRefusal(main_.ExecutablePath, main_.StartInFolder, request);
}

model::RunOutcome RunnerEngineService::Run(const model::RunRequest& request) {
  if (busy_) return {};
  busy_ = true;
  host_->progress.Start();
  model::EngineRunner runner(main_.ExecutablePath, main_.StartInFolder, *host_);
  model::RunOutcome outcome = runner.run(request);
  host_->progress.Finish();
  busy_ = false;
  return outcome;
}

}  // namespace fw::gui

// The engine-run seam over the runner core: the options file comes from the main window's
// settings record, a missing engine is reported through the message seam, and a run that
// could not start leaves the service free for the next one; a run refused because another
// run holds the working folder says so in the error box and writes nothing.
#include "fenwix/shell/engine_service.h"

#include <filesystem>

#include "fenwix/model/shell_messages.h"
#include "fenwix/platform/file_lock.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

TEST(EngineService, MissingEngineIsReportedAndOptionsAreWritten) {
  fwgui::MainWindow w({.programDir = fwtest::programDir()});
  fwgui::Fakes& f = w.f;
  TMainForm& form = *w.form;
  ASSERT_TRUE(w.Start());
  fwgui::TMainFormTestAccess::Options(form).Description = "A described run";
  RunnerEngineService engines(form);
  fw::model::RunRequest request;
  request.name = "NOSUCHENGINE";
  const fw::model::RunOutcome outcome = engines.Run(request);
  EXPECT_EQ(outcome.stage, fw::model::RunStage::EngineMissing);
  EXPECT_TRUE(f.messages.saw(QStringLiteral("Could not find")));
  EXPECT_FALSE(engines.Busy());
  EXPECT_NE(fwtest::readFile(w.work / fw::files::kOptions).find("A described run"),
            std::string::npos);
}

TEST(EngineService, ARunInAFolderThatAnotherRunHoldsIsRefusedInTheErrorBox) {
  fwgui::MainWindow w({.programDir = fwtest::programDir()});
  fwtest::TempDir& work = w.work;
  fwgui::Fakes& f = w.f;
  TMainForm& form = *w.form;
  ASSERT_TRUE(w.Start());
  fw::platform::FileLock held(work / fw::files::kRunLock);  // another window's or fenwix-run's run
  ASSERT_TRUE(held);
  RunnerEngineService engines(form);
  fw::model::RunRequest request;
  request.name = "TESTENG";
  const fw::model::RunOutcome outcome = engines.Run(request);
  EXPECT_EQ(outcome.stage, fw::model::RunStage::Refused);
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].toStdString(), outcome.message);
  EXPECT_TRUE(f.messages.saw(QStringLiteral("Another run is in progress in the working folder")));
  EXPECT_FALSE(engines.Busy());
  EXPECT_FALSE(fs::exists(work / fw::files::kOptions));
}

}  // namespace

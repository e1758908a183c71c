// Ordination > NMS and the Graph menu's 3-D and scree-plot items driven through the main
// window: scripted dialogs answer, and the engine seam receives SCALER with the graph
// files expected while the options file written for the run holds the typed values.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

// Records each run and writes the options file from the settings record, as the runner does.
struct RecordingEngines final : EngineService {
  // Run dereferences this pointer, so it must be set before a command can start a run.
  TMainForm* form = nullptr;
  fs::path folder;
  std::vector<fw::model::RunRequest> runs;
  // The options file is written during the call, so it holds the settings as the dialogs left them
  // when the run was asked for. No engine starts, and a default outcome goes back to the window.
  fw::model::RunOutcome Run(const fw::model::RunRequest& r) override {
    runs.push_back(r);
    EXPECT_FALSE(fw::model::WriteOptionsFile(form->Options(), folder / "FENWIX5.TMP"));
    return {};
  }
  bool Busy() const override { return false; }
};

// The value on the line after the line that is exactly `key`, or "?" when there is none. The line
// breaks on both sides keep "Axes" from matching inside a longer key, and also mean that a key on
// the file's very first line is not found.
std::string ValueOf(const std::string& file, const std::string& key) {
  const std::size_t at = file.find("\r\n" + key + "\r\n");
  if (at == std::string::npos) return "?";
  // Skips the key and its two CRLF pairs: "Axes" found at 10 puts the value at 10 + 4 + 4 = 18. A
  // value that ends the file without a CRLF is returned to the file's end.
  const std::size_t start = at + key.size() + 4;
  return file.substr(start, file.find("\r\n", start) - start);
}

TEST(AnalysisCommands, OrdinationNmsRunsScalerWithTheTypedValues) {
  // Declared before the window, which holds its address, so that it is destroyed after it.
  RecordingEngines engines;
  fwgui::MainWindow w({.engineService = &engines});
  fwtest::TempDir& work = w.work;
  fwgui::Fakes& f = w.f;
  std::unique_ptr<TMainForm>& form = w.form;
  engines.folder = work.path();
  engines.form = form.get();
  ASSERT_TRUE(w.Start());
  f.files.answers.push_back(QString::fromStdString((work / "gradients.wk1").string()));
  form->OpenAMatrixClick(ChildKind::Main);
  ASSERT_NE(form->Window(ChildKind::Main), nullptr);

  // The scripted answers are used in the order the dialogs open: setup, random numbers,
  // description. The casts are unchecked, so the order here must match the command's.
  f.dialogs.script.push_back([](QDialog& d) {
    auto& setup = static_cast<fw::dialogs::TNMSSetupForm&>(d);
    EXPECT_EQ(setup.GraphColCheckBox->text(), "Calculate scores for Species by weighted averaging");
    setup.Edit("AxesEdit")->setText("3");
    setup.Edit("RealRunsEdit")->setText("10");
    // Typed with the decimal separator in use; the options file is still expected to hold "0.3"
    // with a point.
    setup.Edit("StepLengthEdit")
        ->setText(QString::fromStdString(fw::model::PointToDecimalSeparator("0.3")));
    setup.DistanceRadioGroup->SetItemIndex(1);
    setup.Button1->click();
    return d.result();
  });
  f.dialogs.script.push_back([](QDialog& d) {
    auto& random = static_cast<fw::dialogs::TRandomNumbersForm&>(d);
    random.SourceRadioGroup->SetItemIndex(1);
    random.SeedOneEdit->setText("17");
    random.Button1->click();
    return d.result();
  });
  f.dialogs.script.push_back([](QDialog& d) {
    d.findChild<QLineEdit*>("DescribeEdit")->setText("Sample NMS");
    d.accept();
    return static_cast<int>(mrOk);
  });
  QAction* nms = form->MenuItem(QStringLiteral("NMS"));
  ASSERT_NE(nms, nullptr);
  nms->trigger();

  // Stops the test here if no run was recorded, since the lines below index the first one.
  ASSERT_EQ(engines.runs.size(), 1u);
  EXPECT_EQ(engines.runs[0].name, "SCALER");
  EXPECT_TRUE(engines.runs[0].expectGraphFiles);
  EXPECT_EQ(engines.runs[0].mainMatrix, fs::path(form->Child(ChildKind::Main).FileName));
  EXPECT_EQ(form->Preferences().Graph.Graph.VarianceDistance, 1);
  const std::string options = fwtest::readFile(work / "FENWIX5.TMP");
  EXPECT_EQ(ValueOf(options, "Axes"), "3");
  EXPECT_EQ(ValueOf(options, "NMSRealRuns"), "10");
  EXPECT_EQ(ValueOf(options, "StepLength"), "0.3");
  // The item chosen at index 1 is written as 2: the file counts from one, the radio group from
  // zero.
  EXPECT_EQ(ValueOf(options, "NmsDistance"), "2");
  EXPECT_EQ(ValueOf(options, "NMSRandomSeeds"), "17");
}

TEST(AnalysisCommands, HintsOfAnNmsRunCarryTheirOwnTextsAndFlags) {
  fwgui::MainWindow w;
  fwgui::Fakes& f = w.f;
  TMainForm& form = *w.form;
  // The flag is on, yet StressGraphMsg still opens its window, with the box checked from the flag.
  fwgui::TMainFormTestAccess::Settings(form).MainOptions.SuppressStressGraphMsg = true;
  f.dialogs.script.push_back([](QDialog& d) {
    auto* box = d.findChild<QCheckBox*>("DontShowCheckBox");
    EXPECT_TRUE(box->isChecked());
    box->setChecked(false);  // written back whichever way the window closes
    d.reject();
    return static_cast<int>(mrCancel);
  });
  form.StressGraphMsg();
  EXPECT_FALSE(form.Preferences().MainOptions.SuppressStressGraphMsg);
  f.dialogs.script.push_back([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Ordination Graph Message");
    return static_cast<int>(mrOk);
  });
  form.OrdGraphMsg(true);
  EXPECT_EQ(f.dialogs.shown, (std::vector<QString>{"TStressGraphMsgForm", "TOrdGraphMsgForm"}));
}

}  // namespace

// Advisor > Show Current Profile and File > Memory Requirements through the main window's
// menus: the "Advisor Setup" texts and flags, ADVISOR.TMP written before PROFILER is handed
// to the engine seam, and the estimate dialog filled from the open matrix and the program
// folder's libraries.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>

#include "fenwix/dialogs/memory_form.h"
#include "fenwix/dialogs/prescribe_form.h"
#include "fenwix/model/advisor.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

TEST(ShowCurrentProfile, StoresTheTickedFactsThenWritesTheAdvisorFileAndRunsProfiler) {
  fwgui::FakeEngines engines;
  fwtest::TempDir program;
  fwgui::MainWindow w({.programDir = program.path(), .engineService = &engines});
  fw::model::AdvisorState before;
  before.DataTypes.SecondAbundancePresenceData = 1;
  ASSERT_FALSE(fw::model::WriteAdvisorFile(w.work / fw::files::kAdvisor, before, "", ""));
  ASSERT_TRUE(w.Start());
  w.Open(ChildKind::Main, "gradients.wk1");

  // Without the module in the program folder: said at once, before anything is asked.
  w.form->MenuItem(QStringLiteral("ShowCurrentProfile"))->trigger();
  EXPECT_TRUE(w.f.dialogs.shown.empty());
  ASSERT_EQ(w.f.messages.shown.size(), 1u);
  EXPECT_EQ(w.f.messages.shown[0].toStdString(),
            "Could not find " +
                (program / ("PROFILER" + std::string(fw::files::kLibrarySuffix))).string());
  EXPECT_TRUE(engines.runs.empty());
  fwtest::writeFile(program / ("PROFILER" + std::string(fw::files::kLibrarySuffix)), "module");

  // Cancel in "Advisor Setup": nothing runs, nothing is written.
  w.f.dialogs.script.push_back([](QDialog&) { return int{mrCancel}; });
  w.form->MenuItem(QStringLiteral("ShowCurrentProfile"))->trigger();
  EXPECT_TRUE(engines.runs.empty());

  w.f.dialogs.script.push_back([](QDialog& d) {
    auto& f = static_cast<fw::dialogs::TPrescribeForm&>(d);
    EXPECT_EQ(f.MainCheckBox->text(),
              "Main matrix contains species abundance or presence absence data");
    EXPECT_EQ(f.SecondCheckBox->text(),
              "Second matrix contains species abundance or presence absence data");
    EXPECT_FALSE(f.MainCheckBox->isChecked());
    EXPECT_TRUE(f.SecondCheckBox->isChecked());
    EXPECT_FALSE(f.SecondCheckBox->isEnabled());  // no second matrix open
    f.MainCheckBox->setChecked(true);
    return fwgui::PressOk(f);
  });
  w.f.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
  w.form->MenuItem(QStringLiteral("ShowCurrentProfile"))->trigger();
  EXPECT_EQ(w.f.dialogs.titles.back(), "Profiler");
  EXPECT_EQ(engines.runs, std::vector<std::string>{"PROFILER"});
  fw::model::AdvisorState after;
  ASSERT_TRUE(fw::model::ReadAdvisorFile(after, w.work / fw::files::kAdvisor));
  EXPECT_EQ(after.DataTypes.MainAbundancePresenceData, 1);
  EXPECT_EQ(after.DataTypes.SecondAbundancePresenceData, 1);  // kept while greyed
}

TEST(MemoryRequirements, StartsFromTheOpenMatrixAndTheProgramFoldersLibraries) {
  fwtest::TempDir program;
  fwtest::writeFile(program / "MODIFY.so", std::string(1000, 'x'));
  fwgui::FakeEngines engines;
  fwgui::MainWindow w({.programDir = program.path(), .engineService = &engines});
  ASSERT_TRUE(w.Start());
  w.Open(ChildKind::Main, "gradients.wk1");  // 30 plots by 12 species
  QStringList sizes, figures;
  w.f.dialogs.script.push_back([&](QDialog& d) {
    auto& f = static_cast<fw::dialogs::TMemoryRequirementsForm&>(d);
    sizes = {f.MainRowsEdit->text(), f.MainColsEdit->text(), f.SecondRowsEdit->text(),
             f.SecondColsEdit->text()};
    figures = {f.MemLabels[0]->text(), f.MemLabels[2]->text(), f.AvailableMemoryLabel->text()};
    return fwgui::PressOk(f);
  });
  w.form->MenuItem(QStringLiteral("MemoryRequirements"))->trigger();
  EXPECT_EQ(sizes, (QStringList{"30", "12", "0", "0"}));
  ASSERT_EQ(figures.size(), 3);
  // Data Transformations: 31*30 + 4*360 + (1000 + 51200) + 8*30 + 8*12 = 54906 bytes.
  EXPECT_EQ(figures[0], "0.1 mb");
  // Shuffle Data without a JUMBLE library: 4*360 + 16*30 + 9*12 = 2028 bytes.
  EXPECT_EQ(figures[1], "< 0.05 mb");
  EXPECT_TRUE(figures[2].endsWith(" mb"));
  EXPECT_TRUE(engines.runs.empty());
}

}  // namespace

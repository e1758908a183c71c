// The advisor module's binding from a program folder: the three failures with their
// messages, and the calls through the entry point of the test module.
#include "fenwix/model/wizard_module.h"

#include <gtest/gtest.h>

#include "fw_test.h"

namespace fw::model {
namespace {

namespace fs = std::filesystem;

TEST(WizardModule, MissingUnloadableAndEntrylessModulesAreNamed) {
  fwtest::TempDir program;
  WizardModule m;
  const fs::path path = program / "WIZARD.so";
  EXPECT_EQ(m.Load(program.path()), WizardModule::Bind::Missing);
  EXPECT_EQ(WizardModule::Message(WizardModule::Bind::Missing, path),
            path.string() + " not found.");

  // Plain text now stands at the path, so the bind gets past Missing and fails at loading the
  // library.
  fwtest::writeFile(path, "not a library");
  EXPECT_EQ(m.Load(program.path()), WizardModule::Bind::NotLoaded);
  EXPECT_EQ(WizardModule::Message(WizardModule::Bind::NotLoaded, path),
            path.string() + " not loaded.");

  // The text file has to go first, because create_symlink fails on a path that exists. RUNOK.so
  // does load, which leaves the absent entry point as the failure.
  fs::remove(path);
  fs::create_symlink(fwtest::testbinDir() / "RUNOK.so", path);
  EXPECT_EQ(m.Load(program.path()), WizardModule::Bind::NoEntry);
  EXPECT_EQ(WizardModule::Message(WizardModule::Bind::NoEntry, path),
            "Library entry point not found.");
  EXPECT_FALSE(m.bound());
  // With nothing bound, Call still returns, and its answer is 0.
  EXPECT_EQ(m.Call(5, 0, 0), 0);
}

TEST(WizardModule, CallsPassNodeAnswerAndStateAndReturnTheModulesNode) {
  fwtest::TempDir work;
  // WORK.WK1 and WIZARD.LOG are taken from the current folder, so the test moves into its own
  // folder before the first call.
  fwtest::ChangeDir in(work.path());
  WizardModule m;
  ASSERT_EQ(m.Load(fwtest::testbinDir()), WizardModule::Bind::Bound);
  EXPECT_EQ(m.Call(0, 0, 0), 0);  // no WORK.WK1: refused
  fwtest::writeFile(work / "WORK.WK1", "");
  EXPECT_EQ(m.Call(0, 0, 0), 1);
  EXPECT_EQ(m.Call(50, 2, 0), 5);  // redirected
  EXPECT_EQ(m.Call(7, 0, 1), 7);
  m.Release();
  EXPECT_FALSE(m.bound());
  // The refused first call is logged too, so four calls give four lines.
  EXPECT_EQ(fwtest::readFile(work / "WIZARD.LOG"), "0 0 0\r\n0 0 0\r\n50 2 0\r\n7 0 1\r\n");
}

}  // namespace
}  // namespace fw::model

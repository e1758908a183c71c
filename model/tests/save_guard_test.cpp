// The save-name guard: reserved names in any letter case, and every held file seen
// through another spelling of its path, a link or a hard link; the files a save may
// rewrite pass.
#include "fenwix/model/save_guard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fenwix/model/paths.h"
#include "fw_test.h"

namespace fw::model {
namespace {

namespace fs = std::filesystem;

TEST(SaveNameGuard, RefusesReservedNamesAndEveryHeldFileByIdentity) {
  fwtest::TempDir dir;
  fs::create_directories(dir / "work");
  fs::create_directories(dir / "data");
  for (const char* f : {"data/main.wk1", "data/env.wk1", "data/row.gph", "data/report.txt",
                        "data/study.prj", "data/start.gph", "work/WORK.WK1", "data/other.wk1"})
    fwtest::writeFile(dir / f, f);
  fs::create_symlink(dir / "data/main.wk1", dir / "data/link.wk1");
  fs::create_hard_link(dir / "work/WORK.WK1", dir / "data/hard.wk1");
  HeldFiles held;
  held.windows = {(dir / "data/main.wk1").string(), (dir / "data/env.wk1").string(),
                  (dir / "data/row.gph").string(), "", (dir / "data/report.txt").string()};
  held.read = {(dir / "data/start.gph").string()};
  held.workingFolder = (dir / "work").string() + "/";
  held.project = (dir / "data/study.prj").string();
  const SaveNameGuard guard(held);
  fwtest::ChangeDir cd(dir / "data");

  struct Case {
    const char* target;
    bool reserved;  // else in use, or free when `inUse` is false too
    bool inUse;
  };
  const Case cases[] = {
      {"elsewhere/work.wk1", true, false},  // a working file's name in any folder and case
      {"Distrib.GR", true, false},          //
      {"main.wk1", false, true},            // relative spelling of the main matrix
      {"../data/./env.wk1", false, true},   // the second matrix through another path
      {"link.wk1", false, true},            // a link to the main matrix
      {"hard.wk1", false, true},            // a hard link to the working folder's WORK.WK1
      {"row.gph", false, true},             // the Graph Row window's file
      {"report.txt", false, true},          // the Result window's file
      {"study.prj", false, true},           // the open project
      {"start.gph", false, true},           // read by the next run
      {"MAIN.WK1", false, false},           // another file on a case-sensitive system
      {"other.wk1", false, false},          // an existing file of nobody's
      {"new.wk1", false, false},            // a new file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string refusal = guard.Refusal(c.target);
    if (c.reserved)
      EXPECT_EQ(refusal, ReservedNameMessage(c.target));
    else if (c.inUse)
      EXPECT_EQ(refusal, FileInUseMessage(c.target));
    else
      EXPECT_EQ(refusal, "");
  }
}

TEST(SaveNameGuard, AllowsTheFilesASaveMayRewriteAndNoReservedName) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "main.wk1", "m");
  fwtest::writeFile(dir / "study.prj", "p");
  HeldFiles held;
  held.windows = {(dir / "main.wk1").string()};
  held.project = (dir / "study.prj").string();
  SaveNameGuard guard(held);
  guard.Allow((dir / "study.prj").string()).Allow((dir / "RESULT.TXT").string());
  EXPECT_EQ(guard.Refusal((dir / "study.prj").string()), "");
  EXPECT_EQ(guard.Refusal((dir / "main.wk1").string()),
            FileInUseMessage((dir / "main.wk1").string()));
  EXPECT_EQ(guard.Refusal((dir / "RESULT.TXT").string()),
            ReservedNameMessage((dir / "RESULT.TXT").string()));
  // Nothing held: only the reserved names are refused.
  EXPECT_EQ(SaveNameGuard().Refusal((dir / "main.wk1").string()), "");
}

}  // namespace
}  // namespace fw::model

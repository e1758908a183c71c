// Layout arithmetic, captions and the working-folder probe.
#include "fenwix/model/window_layout.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <iterator>

#include "fenwix/model/shell_messages.h"
#include "fenwix/model/startin.h"
#include "fenwix/platform/file_lock.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

using namespace fw::model;
namespace fs = std::filesystem;

TEST(WindowLayout, PanelsFillTheBarBesideTheButton) {
  const PanelLayout p = LayoutPanels(1003, 120);
  const int w = (1003 - 120 - 4) / 5;
  EXPECT_EQ(p.width[0], w);
  EXPECT_EQ(p.left[1], w + 1);
  EXPECT_EQ(p.left[4], 4 * (w + 1));
  EXPECT_EQ(p.width[4], 1003 - 4 * w - 120 - 4);
  EXPECT_EQ(p.buttonLeft, 883);
}

TEST(WindowLayout, ArrangeQuarters) {
  const auto r = ArrangePlaces(801, 601);
  EXPECT_EQ(r[0], (Rect{0, 0, 400, 300}));
  EXPECT_EQ(r[1], (Rect{0, 300, 400, 301}));
  EXPECT_EQ(r[2], (Rect{400, 0, 401, 300}));
  EXPECT_EQ(r[3], r[2]);
  EXPECT_EQ(r[4], (Rect{400, 300, 401, 301}));
}

TEST(WindowLayout, GraphPanes) {
  // Only the Col file: pane 2 fills the window whatever the display choice.
  for (int d = 0; d < 3; ++d)
    EXPECT_EQ(LayoutPanes(false, true, d, true, 500, 300, 17).shown, GraphPanes::ColOnly);
  EXPECT_EQ(LayoutPanes(true, true, 1, true, 500, 300, 17).shown, GraphPanes::ColOnly);
  EXPECT_EQ(LayoutPanes(true, true, 0, true, 500, 300, 17).shown, GraphPanes::RowOnly);
  // Side by side with an odd width: the two widths add up to the client width.
  const PaneLayout side = LayoutPanes(true, true, 2, true, 501, 300, 17);
  EXPECT_TRUE(side.sideBySide);
  EXPECT_EQ(side.first, (501 + 17) / 2);
  EXPECT_EQ(side.first + side.second, 501);
  const PaneLayout stacked = LayoutPanes(true, true, 2, false, 501, 301, 17);
  EXPECT_EQ(stacked.first, 150);
  EXPECT_EQ(stacked.second, 151);
  EXPECT_EQ(LayoutPanes(false, false, 2, true, 1, 1, 0).shown, GraphPanes::Unchanged);
}

TEST(WindowLayout, Captions) {
  EXPECT_EQ(MainCaption("5.0", ""), "Fenwix 5.0");
  EXPECT_EQ(MainCaption("5.0", "/p/SITES.prj"), "Fenwix 5.0 - Project: SITES");
  EXPECT_EQ(MainCaption("5.0", "/p/SITES"), "Fenwix 5.0 - Project: SITES");
  EXPECT_EQ(MatrixCaption("Main", "/d/SITES.WK1"), "Main - SITES.WK1");
  EXPECT_EQ(TextCaption(true, "/w/RESULT.TXT", true, "", false), "Result - RESULT.TXT");
  EXPECT_EQ(TextCaption(false, "", false, "/w/GRAPHCOL.GPH", true), "Graph - GRAPHCOL.GPH");
  EXPECT_EQ(TextCaption(false, "/w/R.GPH", false, "/w/C.GPH", true), "Graph - C.GPH");
  EXPECT_EQ(TextCaption(false, "/w/R.GPH", true, "/w/C.GPH", true), "Graph - R.GPH - C.GPH");
}

TEST(StartIn, ProbeLeavesNothingBehind) {
  fwtest::TempDir dir;
  const StartInStatus st = TestStartInFolder(dir.path().string());
  EXPECT_TRUE(st.StartInExists);
  EXPECT_TRUE(st.StartInWritable);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_EQ(WithTrailingSlash(dir.path().string()).back(), '/');
  EXPECT_EQ(WithTrailingSlash("/"), "/");
}

// A folder that a program holds (its lock file locked) is reported held, and free again once
// the lock goes; a folder at the lock file's name is reported as a lock that cannot be made.
TEST(StartIn, AFolderAProgramHoldsIsReportedHeld) {
  fwtest::TempDir dir;
  {
    fw::platform::FileLock program(dir / fw::files::kProgramLock);
    ASSERT_TRUE(program);
    const StartInStatus st = TestStartInFolder(dir.path().string());
    EXPECT_TRUE(st.StartInWritable);
    EXPECT_TRUE(st.HeldByProgram);
    EXPECT_FALSE(st.ok());
  }
  const StartInStatus st = TestStartInFolder(dir.path().string());
  EXPECT_FALSE(st.HeldByProgram);
  EXPECT_TRUE(st.ok());

  fwtest::TempDir odd;
  fs::create_directory(odd / fw::files::kProgramLock);
  const StartInStatus blocked = TestStartInFolder(odd.path().string());
  EXPECT_FALSE(blocked.LockError.empty());
  EXPECT_FALSE(blocked.ok());

  // A symbolic link at the name is never followed, and the message says it is in the way.
  fwtest::TempDir linked, elsewhere;
  fwtest::writeFile(elsewhere / "target", "someone's file");
  fs::create_symlink(elsewhere / "target", linked / fw::files::kProgramLock);
  const StartInStatus link = TestStartInFolder(linked.path().string());
  ASSERT_FALSE(link.ok());
  const std::string says =
      fw::model::msg::StartInCannotLock(linked.path().string(), link.LockError);
  EXPECT_NE(says.find((linked / fw::files::kProgramLock).string() +
                      " is a symbolic link, which the program never follows: it is in the way "
                      "of the program's own lock file. Remove the link"),
            std::string::npos)
      << says;
  EXPECT_EQ(fwtest::readFile(elsewhere / "target"), "someone's file");
}

// A holder locks the folder a moment before it makes its lock file there, and a run removes
// the lock file it made a moment before it lets the folder go. Either moment, caught by another
// program starting there, is told as it is: a holder starting makes its file, one ending lets
// the folder go (and the other takes it). Only a folder held the while without its file has
// lost it.
TEST(StartIn, AHolderStartingOrEndingIsNeverSaidToHaveLostItsLockFile) {
  enum class Then { MakesItsFile, LetsGo, Nothing };
  const struct {
    const char* name;
    Then then;
    ProgramHold hold;
    fw::platform::FileLock::State taken;
    const char* says;
  } cases[] = {
      {"starting", Then::MakesItsFile, ProgramHold::LockFile, fw::platform::FileLock::State::Busy,
       "(it holds the lock file .fenwix5-program.lock there)"},
      {"ending", Then::LetsGo, ProgramHold::None, fw::platform::FileLock::State::Held,
       "(it was ending, and has let the folder go since: try again)"},
      {"its file removed", Then::Nothing, ProgramHold::Removed, fw::platform::FileLock::State::Busy,
       "(it holds the folder itself; its lock file .fenwix5-program.lock there has been "
       "removed)"},
  };
  for (const auto& c : cases) {
    for (const bool taking : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (taking ? ", taking the lock" : ", asking"));
      fwtest::TempDir dir;
      // The other holder, between its lock on the folder and its lock file.
      const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(folder, 0);
      ASSERT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0);
      // What it does once it has been looked at, however long the looks take.
      int looks = 0;
      const auto other = [&] {
        if (++looks > 1) return;
        if (c.then == Then::MakesItsFile) fwtest::writeFile(dir / fw::files::kProgramLock, "");
        if (c.then == Then::LetsGo) ::flock(folder, LOCK_UN);
      };
      if (taking) {
        const fw::platform::FileLock lock = TakeProgramLock(dir.path(), other);
        EXPECT_EQ(lock.state(), c.taken);
      } else {
        EXPECT_EQ(ProgramHoldOf(dir.path(), other), c.hold);
        const std::string says = msg::FolderHeldByProgram(dir.path().string());
        EXPECT_NE(says.find(c.says), std::string::npos) << says;
      }
      EXPECT_GE(looks, 1);
      ::close(folder);
    }
  }
}

TEST(StartIn, MissingFolderOrFileIsNoFolder) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "plain", "data");
  for (const fs::path& p : {dir / "missing", dir / "plain", dir / "plain" / "below"}) {
    const StartInStatus st = TestStartInFolder(p.string());
    EXPECT_FALSE(st.StartInExists) << p;
    EXPECT_FALSE(st.StartInWritable) << p;
  }
  EXPECT_EQ(fwtest::readFile(dir / "plain"), "data");
}

// An empty probe left by a run that ended abruptly goes; a file of the probe's name that
// holds something is the user's: it stays as it was, and the folder still tests writable.
TEST(StartIn, LeftoverProbeIsRemovedAndAUsersFileOfItsNameKept) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / fw::files::kWriteProbe, "");
  EXPECT_TRUE(TestStartInFolder(dir.path().string()).StartInWritable);
  EXPECT_TRUE(fs::is_empty(dir.path()));

  fwtest::writeFile(dir / fw::files::kWriteProbe, "field notes");
  EXPECT_TRUE(TestStartInFolder(dir.path().string()).StartInWritable);
  EXPECT_EQ(fwtest::readFile(dir / fw::files::kWriteProbe), "field notes");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace

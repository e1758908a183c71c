// Every writer of the program and the engines that writes over a file goes through the
// platform's replacement: a table of writers, each checked over a file with mode 0640,
// through a symbolic link, into a new file, and on a full disk (which must report a
// failure and leave the old file byte for byte as it was, with no temporary file left).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fenwix/engine/wkwrite.h"
#include "fenwix/formats/format.h"
#include "fenwix/model/advisor.h"
#include "fenwix/model/ini_file.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/project_file.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/settings_file.h"
#include "fenwix/model/wksave.h"
#include "fenwix/platform/files.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using namespace fw::model;

// A whole matrix of one row and one column: the two definition rows, the type, the name,
// and the row with its name and value.
class OneCellGrid : public GridText {
 public:
  int RowCount() const override { return 5; }
  int ColCount() const override { return 2; }
  std::string Text(int c, int r) const override {
    static const char* const cells[5][2] = {
        {"1", "Stands"}, {"1", "Species"}, {"", "Q"}, {"", "ACRU"}, {"S1", "12"}};
    return cells[r][c];
  }
};

// A writer puts new content over `target`; true when it reports success. `folder` holds
// what it may read from (a copy's source).
struct Writer {
  const char* name;
  std::function<bool(const fs::path& target, const fs::path& folder)> write;
  bool needsExistingTarget = false;
  // Writes only the program's own working file of that name (the options file, the
  // selection list): a link there is replaced, never written through.
  bool workingFile = false;
};

bool iniSave(const fs::path& target) {
  IniFile ini;
  ini.writeInteger("Section", "Key", 12345);
  try {
    ini.save(target);
    return true;
  } catch (const IniWriteError&) {
    return false;
  }
}

template <typename F>
bool noThrow(F f) {
  try {
    f();
    return true;
  } catch (const IniWriteError&) {
    return false;
  }
}

const Writer kWriters[] = {
    {"options file",
     [](const fs::path& t, const fs::path&) {
       return !WriteOptionsFile(AnalysisOptions{}, t, '.');
     },
     false, true},
    {"advisor file",
     [](const fs::path& t, const fs::path&) {
       return !WriteAdvisorFile(t, AdvisorState{}, "m", "");
     },
     false, true},
    {"INI file", [](const fs::path& t, const fs::path&) { return iniSave(t); }},
    {"settings file",
     [](const fs::path& t, const fs::path&) {
       return noThrow([&] { WriteIniFile(t, SettingsFile{}, '.'); });
     }},
    {"project file",
     [](const fs::path& t, const fs::path&) {
       return noThrow([&] { WriteProjectFile(t, ProjectContents{}, '.'); });
     }},
    {"worksheet save",
     [](const fs::path& t, const fs::path&) { return SaveEdit(t, nullptr, OneCellGrid{}).ok(); }},
    {"copy keeping the date",
     [](const fs::path& t, const fs::path& folder) {
       return copyFileKeepDate(folder / "source.wk1", t);
     }},
    {"append",
     [](const fs::path& t, const fs::path& folder) { return AppendFile(folder / "source.wk1", t); },
     true},
    {"selection list",
     [](const fs::path& t, const fs::path&) {
       return writeChoicesFile(t, {"Species1", "Species2"});
     },
     false, true},
    {"engine text file",
     [](const fs::path& t, const fs::path&) {
       fw::eng::TextOut out;
       if (!out.openReplacing(t)) return false;
       out.line("an export file of an engine");
       return out.close();
     }},
    {"engine worksheet",
     [](const fs::path& t, const fs::path&) {
       fw::eng::Matrix m;
       m.arows = "Stands";
       m.acols = "Species";
       m.allocate(1, 1);
       m.xmat = {2.5f};
       m.rowname = {"S1"};
       m.colname = {"Sp1"};
       m.vartype = "Q";
       fw::eng::WkOutput out;
       if (!out.openReplacing(t)) return false;
       fw::eng::NullProgress quiet;
       fw::eng::EngineError err;
       int last = 0;
       fwtest::ChangeDir cd(t.parent_path());  // a failure leaves the engine's error file here
       return fw::eng::WRITEWK1(out, m, fw::eng::Orientation::Straight, true, quiet, last, err) ==
              0;
     }},
};

const std::string kOld = "the user's previous file\r\n";

unsigned modeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

// The names in `folder` other than the writer's fixed inputs.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n != "source.wk1" && n != "FENWIX.ERR") names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class FileWriters : public ::testing::Test {
 protected:
  fwtest::TempDir dir;
  void SetUp() override { fwtest::writeFile(dir / "source.wk1", "bytes of the source worksheet"); }
};

TEST_F(FileWriters, KeepTheModeOfTheFileTheyReplace) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    const fs::path target = dir / "target";
    fwtest::writeFile(target, kOld);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(w.write(target, dir.path()));
    EXPECT_NE(fwtest::readFile(target), kOld);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{"target"});
    fs::remove(target);
  }
}

TEST_F(FileWriters, WriteThroughALinkWhichStaysALink) {
  fs::create_directory(dir / "elsewhere");
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    const fs::path real = dir / "elsewhere" / "real";
    fwtest::writeFile(real, kOld);
    fs::create_symlink(real, dir / "link");
    ASSERT_TRUE(w.write(dir / "link", dir.path()));
    // The program's own working files replace the link: the file it named keeps its bytes.
    EXPECT_EQ(fs::is_symlink(dir / "link"), !w.workingFile);
    EXPECT_EQ(fwtest::readFile(real) == kOld, w.workingFile);
    EXPECT_EQ(leftovers(dir / "elsewhere"), std::vector<std::string>{"real"});
    fs::remove(dir / "link");
    fs::remove(real);
  }
}

TEST_F(FileWriters, ANewFileGetsTheUsualModeUnderTheUmask) {
  const mode_t old = ::umask(022);
  for (const Writer& w : kWriters) {
    if (w.needsExistingTarget) continue;
    SCOPED_TRACE(w.name);
    const fs::path target = dir / "new";
    ASSERT_TRUE(w.write(target, dir.path()));
    EXPECT_EQ(modeOf(target), 0644u);
    fs::remove(target);
  }
  ::umask(old);
}

TEST_F(FileWriters, AFullDiskReportsAFailureAndLeavesTheOldFile) {
  fwtest::WriteLimit full(8);
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    const fs::path target = dir / "target";
    fwtest::writeFile(target, kOld);
    EXPECT_FALSE(w.write(target, dir.path()));
    EXPECT_EQ(fwtest::readFile(target), kOld);
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{"target"});
  }
}

// The save's check copy goes to the shared temporary folder, where another user may plant
// names: a link at the name it once had by the process id is never written through, and
// nothing of the copy is left there.
TEST_F(FileWriters, TheSaveCheckCopyUsesNoNameAnotherUserCouldPlant) {
  fwtest::TempDir shared, elsewhere;
  fwtest::writeFile(elsewhere / "victim", kOld);
  const fs::path planted = shared / ("fenwix-save-check-" + std::to_string(::getpid()) + ".wk1");
  fs::create_symlink(elsewhere / "victim", planted);
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  ::setenv("TMPDIR", shared.path().c_str(), 1);
  const SaveResult result = SaveEdit(dir / "m.wk1", nullptr, OneCellGrid{});
  if (before)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(fwtest::readFile(elsewhere / "victim"), kOld);
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(shared.path())) left.push_back(e.path());
  EXPECT_EQ(left, std::vector<fs::path>{planted});
}

TEST_F(FileWriters, TheirFailuresSayWhatFailed) {
  fwtest::WriteLimit full(8);
  const fs::path target = dir / "FENWIX5.INI";
  try {
    IniFile ini;
    ini.writeInteger("Section", "Key", 12345);
    ini.save(target);
    FAIL() << "no error";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Unable to write to " + target.string() + ": not enough space on the disk");
  }
  const SaveResult saved = SaveEdit(dir / "m.wk1", nullptr, OneCellGrid{});
  EXPECT_EQ(saved.status, SaveStatus::WriteFailed);
  EXPECT_EQ(saved.message,
            "Could not write " + (dir / "m.wk1").string() + ": not enough space on the disk");
  EXPECT_EQ(WriteOptionsFile(AnalysisOptions{}, dir / "o.tmp", '.'), std::errc::no_space_on_device);
  fw::platform::WriteFailure why;
  EXPECT_FALSE(copyFileKeepDate(dir / "source.wk1", dir / "copy.wk1", &why));
  EXPECT_TRUE(why.noSpace());
}

}  // namespace

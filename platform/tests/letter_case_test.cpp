// Disks that ignore letter case: names folded as their tables fold them, and the probe that
// asks a folder how it treats case.
#include "fenwix/platform/letter_case.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "fenwix/platform/files.h"
#include "fenwix/platform/own_record.h"
#include "fw_test.h"

namespace fs = std::filesystem;
using fw::platform::IgnoresLetterCase;
using fw::platform::ListedAs;
using fw::platform::RefusedCharacter;
using fw::platform::SameNameThere;
using fw::platform::ShowsCapitalsInSmallLetters;

// Files made in `dir` while `work` runs, seen by inotify: a question to a disk that tells
// letter case apart is answered by lookups alone, with no probe made there.
std::vector<std::string> madeDuring(const fs::path& dir, const std::function<void()>& work) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(fd, 0);
  ::inotify_add_watch(fd, dir.c_str(), IN_CREATE);
  work();
  std::vector<std::string> made;
  alignas(struct inotify_event) char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    for (char* p = buf; p < buf + n;) {
      const auto* e = reinterpret_cast<const struct inotify_event*>(p);
      if (e->len > 0) made.emplace_back(e->name);
      p += sizeof(struct inotify_event) + e->len;
    }
  ::close(fd);
  return made;
}

// On a disk that tells letter case apart, two spellings are two names, whatever their letters,
// and the answer costs no file made; the program's names in capitals are listed as made.
TEST(LetterCase, ADiskThatTellsCaseApartIsAnsweredWithoutAProbe) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "Result.txt", "mine");
  fwtest::writeFile(dir / "RESULT.TXT", "the run's");
  fwtest::writeFile(dir / "rừng.wk1", "mine");
  const std::vector<std::string> made = madeDuring(dir.path(), [&] {
    EXPECT_FALSE(IgnoresLetterCase(dir.path()));
    EXPECT_FALSE(SameNameThere(dir.path(), "Result.txt", "RESULT.TXT"));
    EXPECT_FALSE(SameNameThere(dir.path(), "rừng.wk1", "RỪNG.WK1"));    // one there, one not
    EXPECT_FALSE(SameNameThere(dir.path(), "ґрунт.wk1", "ҐРУНТ.WK1"));  // neither there
    EXPECT_FALSE(SameNameThere(dir.path(), "new.csv", "NEW.CSV"));
    EXPECT_EQ(ListedAs(dir.path(), "RỪNG.WK1", fw::platform::ListedNames(dir.path())),
              std::nullopt);
    EXPECT_EQ(ListedAs(dir.path(), "RESULT.TXT", fw::platform::ListedNames(dir.path())),
              "RESULT.TXT");
  });
  EXPECT_EQ(made, std::vector<std::string>{});
  // Names of ASCII alone that differ in more than case are two without asking anything.
  EXPECT_FALSE(fw::platform::MayBeOneName("a.wk1", "b.wk1"));
  EXPECT_TRUE(fw::platform::MayBeOneName("a.wk1", "A.WK1"));
  EXPECT_TRUE(fw::platform::MayBeOneName("ſ.wk1", "S.WK1"));
  EXPECT_FALSE(ShowsCapitalsInSmallLetters(dir.path()));
}

// On a stick (exFAT through FUSE, its own table of capitals on the disk) names are one where
// the disk says so, asked by a probe: ừ and Ừ, ǆ and Ǆ, ա and Ա are one; ı and I, ſ and S,
// µ and Μ, and the title-case ǅ and Ǆ are two. A name it resolves while the folder lists it
// otherwise is that entry. The disk keeps the case each name was made with. Nothing stays on
// the disk.
TEST(LetterCase, AStickIsAskedWhichNamesAreOne) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  fs::create_directory(stick / "run");
  const fs::path run = stick / "run";
  fwtest::writeFile(run / "rừng.wk1", "a");
  fwtest::writeFile(run / "copy.wk1", "a");  // the same size and time: told apart by the disk
  fwtest::writeFile(run / "Result.txt", "b");
  struct Case {
    const char *a, *b;
    bool one;
  };
  for (const Case& c :
       {Case{"rừng.wk1", "RỪNG.WK1", true}, Case{"rừng.wk1", "rừng.WK1", true},
        Case{"ǆ.txt", "Ǆ.txt", true}, Case{"ǅ.txt", "Ǆ.txt", false}, Case{"ա.txt", "Ա.txt", true},
        Case{"ı.txt", "I.txt", false}, Case{"ſ.txt", "S.txt", false}, Case{"µ.txt", "Μ.txt", false},
        Case{"Result.txt", "RESULT.TXT", true}, Case{"rừng.wk1", "copy.wk1", false},
        Case{"rừng.wk1", "rưng.wk1", false}}) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    EXPECT_EQ(SameNameThere(run, c.a, c.b), c.one);
    EXPECT_EQ(SameNameThere(run, c.b, c.a), c.one);
  }
  const std::vector<std::string> listed = fw::platform::ListedNames(run);
  EXPECT_EQ(ListedAs(run, "RỪNG.WK1", listed), "rừng.wk1");
  EXPECT_EQ(ListedAs(run, "RESULT.TXT", listed), "Result.txt");
  EXPECT_EQ(ListedAs(run, "COPY.WK1", listed), "copy.wk1");
  EXPECT_EQ(ListedAs(run, "RƯNG.WK1", listed), std::nullopt);
  EXPECT_FALSE(ShowsCapitalsInSmallLetters(run));
  ASSERT_TRUE(stick.remount()) << stick.why();
  EXPECT_EQ(stick.listed("run"), (std::vector<std::string>{"Result.txt", "copy.wk1", "rừng.wk1"}));
}

// A name with a character the disk refuses is told by that character, asked of the disk with
// the error it gave: exFAT through FUSE refuses ":" and "?" (and says ENOENT); a file that
// cannot be written for it says so, and what to do. A folder that is not there, or a name the
// disk takes, names no character.
TEST(LetterCase, TheCharacterADiskRefusesIsAskedOfIt) {
  fwtest::TempDir plain;
  EXPECT_EQ(RefusedCharacter(plain / "none", "a:b.wk1", ENOENT), std::nullopt);
  EXPECT_EQ(RefusedCharacter(plain.path(), "a:b.wk1", ENOENT), std::nullopt);
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  struct Case {
    const char *name, *refused;
  };
  for (const Case& c : {Case{"a:b.wk1", ":"}, Case{"plot 1?.wk1", "?"}, Case{"ừ-a*b.wk1", "*"},
                        Case{"say \"b\".wk1", "\""},
                        Case{"a\x01"
                             "b.wk1",
                             "\x01"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RefusedCharacter(stick.path(), c.name, ENOENT), std::string(c.refused));
    const fw::platform::WriteFailure failed =
        fw::platform::ReplaceFileContents(stick / c.name, "data");
    ASSERT_TRUE(failed);
    const std::string quote = c.refused[0] == '"' ? "'" : "\"";
    const std::string shown =
        c.refused[0] == 1 ? "with code 1" : quote + std::string(c.refused) + quote;
    EXPECT_EQ(failed.message(), "Could not write " + (stick / c.name).string() +
                                    ": the disk that holds " + stick.path().string() +
                                    " does not allow the character " + shown + " in a file name (" +
                                    std::generic_category().message(ENOENT) +
                                    "). Choose a name without it.");
  }
  EXPECT_EQ(RefusedCharacter(stick.path(), "a-b.wk1", ENOENT), std::nullopt);
  EXPECT_EQ(RefusedCharacter(stick / "none", "a:b.wk1", ENOENT), std::nullopt);
  EXPECT_FALSE(fw::platform::ReplaceFileContents(stick / "a-b ừ.wk1", "data"));
  ASSERT_TRUE(stick.remount()) << stick.why();
  EXPECT_EQ(stick.listed(), std::vector<std::string>{"a-b ừ.wk1"});
}

// A name longer than the disk takes is refused with its length counted as the disk counts it
// against its limit (asked of it): bytes on a local disk, characters on a stick (exFAT keeps
// names as UTF-16). A name the stick takes, of letters of two and three bytes, is written
// whole, the file written beside it first included, and is there after a remount.
TEST(LetterCase, ANameTooLongIsToldInTheUnitsTheDiskCounts) {
  namespace fs = std::filesystem;
  std::string acute256, acute200, ascii256(256, 'n');
  for (int i = 0; i < 256; ++i) (i < 200 ? acute200 : acute256) += "\xC3\xA9";
  acute256 = acute200 + acute256;
  // 196 characters of two and three bytes among plain ones, and ".txt": 200 characters.
  std::string name;
  const std::string_view phrase = "rừng nhiệt đới ẩm ";
  for (std::size_t i = 0, characters = 0; characters < 196; i = (i + 1) % phrase.size()) {
    name += phrase[i];
    if (i + 1 == phrase.size() || (static_cast<unsigned char>(phrase[i + 1]) & 0xC0) != 0x80)
      ++characters;
  }
  name += ".txt";
  const auto says = [](const fs::path& folder, const std::string& file) {
    const fw::platform::WriteFailure failed =
        fw::platform::ReplaceFileContents(folder / file, "data");
    return failed ? failed.message() : std::string("written");
  };
  const auto tooLong = [](const fs::path& folder, const std::string& file, const char* count) {
    return "Could not write " + (folder / file).string() +
           ": its name is too long for the disk that holds " + folder.string() + " (" + count +
           "). Choose a shorter name.";
  };
  fwtest::TempDir plain;
  EXPECT_EQ(says(plain.path(), acute200),
            tooLong(plain.path(), acute200,
                    "400 bytes, at most 255; a letter outside A to Z takes two bytes or more"));
  EXPECT_EQ(says(plain.path(), ascii256),
            tooLong(plain.path(), ascii256, "256 characters, at most 255"));
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  EXPECT_EQ(says(stick.path(), acute256),
            tooLong(stick.path(), acute256, "256 characters, at most 255"));
  EXPECT_EQ(says(stick.path(), ascii256),
            tooLong(stick.path(), ascii256, "256 characters, at most 255"));
  EXPECT_EQ(says(stick.path(), acute200), "written");
  EXPECT_EQ(says(stick.path(), name), "written");
  ASSERT_TRUE(stick.remount()) << stick.why();
  std::vector<std::string> both = {acute200, name};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(stick.listed(), both);
}

// A folder is asked by a hidden file of the program's own that is gone again at once: a disk
// that ignores case says so, one that tells case apart says that, and a file of the user's
// named as a probe would be stays.
TEST(LetterCase, AFolderIsAskedByAProbeThatLeavesNothing) {
  fwtest::TempDir plain;
  fwtest::writeFile(plain / ".fenwix5-case.aaaaaa", "mine");
  fwtest::writeFile(plain / ".FENWIX5-CASE.AAAAAA", "mine too");
  EXPECT_FALSE(IgnoresLetterCase(plain.path()));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(plain.path()))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".FENWIX5-CASE.AAAAAA", ".fenwix5-case.aaaaaa"}));

  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  fs::create_directory(stick / "run");
  EXPECT_TRUE(IgnoresLetterCase(stick / "run"));
  EXPECT_TRUE(IgnoresLetterCase(stick / "RUN"));
  EXPECT_TRUE(IgnoresLetterCase(stick.path()));
  EXPECT_FALSE(IgnoresLetterCase(stick / "none"));
  ASSERT_TRUE(stick.remount()) << stick.why();
  EXPECT_EQ(stick.listed(), std::vector<std::string>{"run"});
  EXPECT_TRUE(stick.listed("run").empty());
}

// A process killed while its probe stands (made, not yet removed) leaves it: the next clean-up of
// the folder removes it as the program's own (a probe that carries the name it asked about as
// well), also once the stick was mounted again and the folder renamed, and a user's file at a
// probe's name stays.
TEST(LetterCase, AProbeAKillLeftGoesAfterARemountAndARename) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  fwtest::TempDir hookDir, state;
  const fwtest::ScopedEnv record{{"XDG_STATE_HOME", state.path().c_str()}};
  const fs::path hookFile = hookDir / "faults";
  fwtest::writeFile(hookFile, std::string(sizeof(fw::platform::FaultRecord), '\0'));
  const int fd = ::open(hookFile.c_str(), O_RDWR | O_CLOEXEC);
  void* at =
      ::mmap(nullptr, sizeof(fw::platform::FaultRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  ASSERT_NE(at, MAP_FAILED);
  auto* hook = static_cast<fw::platform::FaultRecord*>(at);
  const fwtest::ScopedEnv faults{{fw::platform::kFaultVariable, hookFile.c_str()}};
  fs::create_directory(stick / "run");
  fwtest::writeFile(stick / "run/.fenwix5-case.Ab12Cd", "the user's");
  // The probes' steps: the note, then the file made; the kill comes at the step after that.
  // One probe asks whether two names are one, the other whether capitals show in small letters.
  const std::function<void()> probes[] = {[&] { SameNameThere(stick / "run", "ừ.txt", "Ừ.TXT"); },
                                          [&] { ShowsCapitalsInSmallLetters(stick / "run"); }};
  for (const auto& probe : probes) {
    const pid_t child = ::fork();
    if (child == 0) {
      hook->steps = 0;
      hook->error = 0;
      __atomic_store_n(&hook->failAt, 2, __ATOMIC_SEQ_CST);
      probe();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    __atomic_store_n(&hook->failAt, 0, __ATOMIC_SEQ_CST);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == fw::platform::kKilledExitCode)
        << status << " steps " << hook->steps;
  }
  ASSERT_EQ(stick.listed("run").size(), 3u) << "the probes are left";
  ASSERT_TRUE(stick.remount()) << stick.why();
  fs::rename(stick / "run", stick / "moved");
  EXPECT_EQ(fw::platform::RemoveAbandonedReplacements(stick / "moved"), 2);
  ASSERT_TRUE(stick.remount()) << stick.why();
  EXPECT_EQ(stick.listed("moved"), std::vector<std::string>{".fenwix5-case.Ab12Cd"});
  ::munmap(at, sizeof(fw::platform::FaultRecord));
}

// A folder of the program's own on a stick (a kept folder) is proved by the token of its name
// once the stick is mounted again, with other inode numbers; found so, it is noted as the disk
// numbers it now, so that a sweep of its folder's notes keeps its note. Once it goes, after
// another remount, nothing of it stays in the user's record.
TEST(LetterCase, AFolderOfTheProgramsProvedByItsTokenIsNotedAsTheDiskNumbersItNow) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  fwtest::TempDir state;
  const fwtest::ScopedEnv record{{"XDG_STATE_HOME", state.path().c_str()}};
  fs::create_directory(stick / "run");
  const fs::path kept = fw::platform::MakeNotedFolder(stick / "run", ".fenwix5-kept.");
  ASSERT_FALSE(kept.empty());
  fwtest::writeFile(stick / "run/data.csv", "1,2\n");
  const std::optional<std::string> made = fw::platform::NotedTag(kept);
  ASSERT_TRUE(made && made->starts_with('@'));
  for (int mount = 0; mount < 2; ++mount) {
    SCOPED_TRACE("mounted again " + std::to_string(mount + 1) + " times");
    ASSERT_TRUE(stick.remount()) << stick.why();
    // The driver numbers entries as they are first looked up: another name first.
    ASSERT_TRUE(fs::exists(stick / "run/data.csv"));
    EXPECT_TRUE(fw::platform::IsNotedOwn(kept));
    const std::optional<std::string> now = fw::platform::NotedTag(kept);
    ASSERT_TRUE(now && now->starts_with('@'));
    EXPECT_NE(*now, *made) << "the disk numbered it as before";
    fw::platform::SweepOwnNotes(stick / "run");
    EXPECT_EQ(fw::platform::NotedTag(kept), now);
  }
  EXPECT_EQ(fw::platform::RemoveEmptyFolder(kept), 0);
  EXPECT_EQ(fw::platform::ForgetOwn(kept), 0);
  fw::platform::SweepOwnNotes(stick / "run");
  EXPECT_TRUE(fs::is_empty(fw::platform::OwnRecordFolder()));
}

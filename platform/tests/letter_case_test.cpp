// Disks that ignore letter case: names folded as their tables fold them, and the probe that
// asks a folder how it treats case.
#include "fenwix/platform/letter_case.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fenwix/platform/files.h"
#include "fw_test.h"

namespace fs = std::filesystem;
using fw::platform::CaseFolded;
using fw::platform::IgnoresLetterCase;
using fw::platform::SameFoldedName;

// Capitals from the Unicode character database's simple upper-case mappings (UnicodeData.txt,
// field 12), letter by letter.
TEST(LetterCase, NamesAreFoldedAsTheDisksTablesFoldThem) {
  struct Case {
    const char *name, *folded;
  };
  for (const Case& c : {
           Case{"result.txt", "RESULT.TXT"}, Case{"Work2.wk1", "WORK2.WK1"},
           Case{".fenwix5~x.a1B2c3", ".FENWIX5~X.A1B2C3"}, Case{"été", "ÉTÉ"},  // U+00E9 -> U+00C9
           Case{"ÿ", "Ÿ"},                                                      // U+00FF -> U+0178
           Case{"µ", "Μ"},                                                      // U+00B5 -> U+039C
           Case{"×÷", "×÷"},                                                    // signs, no letters
           Case{"ß", "ß"},                                                      // no single capital
           Case{"āĳő", "ĀĲŐ"},      // U+0101, U+0133, U+0151
           Case{"ĺňžŀ", "ĹŇŽĿ"},    // the runs paired the other way: U+013A, U+0148, U+017E, U+0140
           Case{"ıĸſ", "ıĸſ"},      // U+0131, U+0138, U+017F: left as they are
           Case{"λόγος", "ΛΌΓΟΣ"},  // final sigma U+03C2 -> U+03A3
           Case{"ώάή", "ΏΆΉ"},      // U+03CE -> U+038F, U+03AC -> U+0386, U+03AE -> U+0389
           Case{"ёжик", "ЁЖИК"},    // U+0451 -> U+0401
           Case{"日本.txt", "日本.TXT"},    // three-byte letters kept
           Case{"a\xff\xc3", "A\xff\xc3"},  // bytes that are no UTF-8 kept
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CaseFolded(c.name), c.folded);
  }
  EXPECT_TRUE(SameFoldedName("Result.txt", "RESULT.TXT"));
  EXPECT_FALSE(SameFoldedName("Result.txt", "RESULT.TXT "));
  EXPECT_FALSE(SameFoldedName("Ete.txt", "Été.txt"));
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
// the folder removes it as the program's own, also once the stick was mounted again and the
// folder renamed, and a user's file at a probe's name stays.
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
  // The probe's steps: its note, then the file made; the kill comes at the step after that.
  const pid_t child = ::fork();
  if (child == 0) {
    hook->steps = 0;
    hook->error = 0;
    __atomic_store_n(&hook->failAt, 2, __ATOMIC_SEQ_CST);
    fw::platform::IgnoresLetterCase(stick / "run");
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  __atomic_store_n(&hook->failAt, 0, __ATOMIC_SEQ_CST);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == fw::platform::kKilledExitCode)
      << status << " steps " << hook->steps;
  ASSERT_EQ(stick.listed("run").size(), 2u) << "the probe is left";
  ASSERT_TRUE(stick.remount()) << stick.why();
  fs::rename(stick / "run", stick / "moved");
  EXPECT_EQ(fw::platform::RemoveAbandonedReplacements(stick / "moved"), 1);
  ASSERT_TRUE(stick.remount()) << stick.why();
  EXPECT_EQ(stick.listed("moved"), std::vector<std::string>{".fenwix5-case.Ab12Cd"});
  ::munmap(at, sizeof(fw::platform::FaultRecord));
}

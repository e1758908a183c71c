// File and path helpers: reserved and run-file names, folders and proposals, the
// large-file limit, appending, date stamps, same-file checks and the separators.
#include "fenwix/model/paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "fw_test.h"

namespace {

using namespace fw::model;

TEST(Paths, ReservedNamesInAnyLetterCase) {
  // Every file a run writes, from the table of the engines' files, besides the program's own.
  for (const char* p : {"/w/CONFIG6.GPH", "NestRows.GPH", "nestcols.gph", "SortedMatrix.WK1",
                        "LOGLIST.TXT", "shepard.txt", "DISCREPANCIES.TXT", "RANDEIGS.WK1",
                        "STRESS.STR", "TEMP.STR", "READTMP.LOG", "TMPERR.TMP"})
    EXPECT_TRUE(IsReservedName(p)) << p;
  for (const char* p :
       {"work.wk1", "/data/WORK.WK1", "/x/Distrib.gr", "DISTRIB.GR", "distrib.gr", "fenwix5.tmp",
        "/w/DendPrep.twd", "DENDPREP.TWD", "advisor.TMP", "prescrib.fil"})
    EXPECT_TRUE(IsReservedName(p)) << p;
  for (const char* p : {"mydata.wk1", "/work.wk1/dune.wk1", "WORK.WK", "", "/data/"})
    EXPECT_FALSE(IsReservedName(p)) << p;
  EXPECT_EQ(ReservedNameMessage("/d/work.wk1"),
            "WORK.WK1 is a reserved name used by FENWIX.\nDo you wish to select another file?");
}

TEST(Paths, RunFilesCountLetterCase) {
  EXPECT_TRUE(IsRunFile("/w/RESULT.TXT"));
  EXPECT_TRUE(IsRunFile("GRAPHCOL.GPH"));
  EXPECT_FALSE(IsRunFile("/w/result.txt"));
  EXPECT_FALSE(IsRunFile("/w/TEMP.WK1"));
}

TEST(Paths, FoldersAndProposals) {
  PathDefaults d{"", "/home/u/start/"};
  EXPECT_EQ(GetDefaultPath(d), "/home/u/start/");
  EXPECT_EQ(HistoryFolder(d, {}), "/home/u/start/");
  EXPECT_EQ(HistoryFileName({}), "");
  const std::vector<std::string> history = {"/data/new/dune.wk1", "/data/old/x.wk1"};
  EXPECT_EQ(HistoryFolder(d, history), "/data/new/");
  EXPECT_EQ(HistoryFileName(history), "dune.wk1");
  SetDefaultPath(d, "/data/plots/site.wk1");
  EXPECT_EQ(GetDefaultPath(d), "/data/plots/");
  EXPECT_EQ(FolderOfFile(d, ""), "/data/plots/");
  EXPECT_EQ(FolderOfFile(d, "bare.txt"), "");
  EXPECT_EQ(NameWithoutExt("/a/b/MY.FILE.WK1"), "MY.FILE");
  EXPECT_EQ(NameWithoutExt("/a/b/NAME"), "NAME");
  EXPECT_EQ(NameWithoutExt(""), "");
}

TEST(Paths, LargeFiles) {
  EXPECT_FALSE(IsLargeFile(51'200'000));
  EXPECT_TRUE(IsLargeFile(51'200'001));
  EXPECT_EQ(LargeFileMessage("/d/big.wk1", 60'000'000),
            "/d/big.wk1\nis 58 MB in size and will load slowly.\nDo you want to continue to open "
            "the file?");
}

TEST(Paths, AppendFile) {
  fwtest::TempDir dir;
  const std::string source(5000, 's');  // more than two blocks
  fwtest::writeFile(dir / "src.txt", source);
  fwtest::writeFile(dir / "dst.txt", "head\r\n");
  EXPECT_TRUE(AppendFile(dir / "src.txt", dir / "dst.txt"));
  EXPECT_EQ(fwtest::readFile(dir / "dst.txt"), "head\r\n" + source);
  EXPECT_FALSE(AppendFile(dir / "src.txt", dir / "missing.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.txt"));
  EXPECT_FALSE(AppendFile(dir / "nosource.txt", dir / "dst.txt"));
  EXPECT_EQ(CouldNotAppendMsg("/d/src.txt"), "Could not append\n\n/d/src.txt");

  // What stopped it names the file that did and why (the system's words, in its language):
  // the target, or the report read.
  std::filesystem::create_directory(dir / "folder");
  const struct {
    std::filesystem::path source, target;
    std::string why;
  } stops[] = {
      {dir / "src.txt", dir / "missing.txt",
       (dir / "missing.txt").string() + ": " + std::generic_category().message(ENOENT)},
      {dir / "src.txt", dir / "folder",
       (dir / "folder").string() + ": " + std::generic_category().message(EISDIR)},
      {dir / "nosource.txt", dir / "dst.txt",
       (dir / "nosource.txt").string() + ": it could not be read"},
  };
  for (const auto& stop : stops) {
    std::string why;
    EXPECT_FALSE(AppendFile(stop.source, stop.target, &why));
    EXPECT_EQ(why, stop.why);
  }
  EXPECT_EQ(fwtest::readFile(dir / "dst.txt"), "head\r\n" + source);
  EXPECT_EQ(CouldNotAppendMsg("/d/RESULT.TXT", "/e/day.txt: Read-only file system"),
            "Could not append\n\n/d/RESULT.TXT\n\n/e/day.txt: Read-only file system");
}

TEST(Paths, FileDateStampIsAWindowsFileTime) {
  fwtest::TempDir dir;
  const auto file = dir / "m.wk1";
  fwtest::writeFile(file, "x");
  // 1 January 2000 00:00:00 UTC plus 1.5 s: 946684800 s after 1970, and 1970 lies
  // 11644473600 s after 1601, in 100-ns ticks.
  const timespec times[2] = {{946684801, 500000000}, {946684801, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(FileDateStamp(file), "125911584015000000");
  EXPECT_EQ(FileDateStamp(dir / "none.wk1"), "0");
}

TEST(Paths, SameFileByIdentity) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "a.wk1", "a");
  fwtest::writeFile(dir / "b.wk1", "b");
  std::filesystem::create_symlink(dir / "a.wk1", dir / "link.wk1");
  fwtest::ChangeDir cd(dir.path());
  EXPECT_TRUE(SameFile("a.wk1", dir / "a.wk1"));
  EXPECT_TRUE(SameFile(dir / "link.wk1", dir / "a.wk1"));
  EXPECT_TRUE(SameFile(dir / "sub/../a.wk1", dir / "a.wk1"));
  EXPECT_FALSE(SameFile(dir / "a.wk1", dir / "b.wk1"));
  EXPECT_FALSE(SameFile(dir / "A.WK1", dir / "a.wk1"));
  EXPECT_TRUE(SameFile(dir / "new.wk1", "new.wk1"));
  const std::vector<std::string> open = {"", (dir / "b.wk1").string()};
  EXPECT_TRUE(FileInUse("b.wk1", open));
  EXPECT_FALSE(FileInUse("a.wk1", open));
}

// On a disk that ignores letter case, names that differ in case alone are one file, also
// where the driver gives each spelling its own inode number (exFAT through FUSE), the folders
// spelt so as well; other names, and the same names in other folders, are other files.
TEST(Paths, SameFileOnADiskThatIgnoresLetterCase) {
  fwtest::CaseBlindDisk stick;
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  std::filesystem::create_directories(stick / "Data/sub");
  std::filesystem::create_directories(stick / "other");
  fwtest::writeFile(stick / "Data/dune.wk1", "d");
  fwtest::writeFile(stick / "other/dune.wk1", "o");
  fwtest::writeFile(stick / "Data/Été.txt", "e");
  struct Case {
    const char *a, *b;
    bool same;
  };
  for (const Case& c :
       {Case{"Data/dune.wk1", "Data/DUNE.WK1", true}, Case{"Data/dune.wk1", "DATA/Dune.Wk1", true},
        Case{"Data/dune.wk1", "data/sub/../DUNE.WK1", true},
        Case{"Data/Été.txt", "Data/ÉTÉ.TXT", true},
        Case{"Data/new.csv", "Data/NEW.CSV", true},  // neither there yet
        Case{"Data/sub", "DATA/SUB/", true}, Case{"Data/dune.wk1", "other/DUNE.WK1", false},
        Case{"Data/dune.wk1", "Data/dune.wk2", false},
        Case{"Data/Été.txt", "Data/Ete.txt", false}}) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    EXPECT_EQ(SameFile(stick / c.a, stick / c.b), c.same);
    EXPECT_EQ(FileInUse(stick / c.b, std::vector<std::string>{(stick / c.a).string()}), c.same);
  }
  // The question leaves nothing on the disk.
  ASSERT_TRUE(stick.remount()) << stick.why();
  EXPECT_EQ(stick.listed(), (std::vector<std::string>{"Data", "other"}));
  EXPECT_EQ(stick.listed("Data"), (std::vector<std::string>{"dune.wk1", "sub", "Été.txt"}));
}

// Every pair of a letter and its capital that Unicode's simple upper-case mapping gives (each
// character whose capital is one character, from Python's unicodedata, across every block),
// as names the user gives on a stick: "Same file" says what the disk says, asked afresh after a
// remount (the stick's own table of capitals folds ừ and Ừ, ⓐ and Ⓐ, not ı and I, ſ and S, µ
// and Μ, nor the letters beyond the first 65,536 code points), both with the user's file
// there and (for a tenth of them) with neither name there yet. The questions leave nothing on
// the disk.
TEST(Paths, SameFileOnAStickIsWhatTheDiskSaysForEveryLetterAndItsCapital) {
  fwtest::CaseBlindDisk stick(64);
  if (!stick) GTEST_SKIP() << "no disk that ignores letter case: " << stick.why();
  std::FILE* py = ::popen(
      "python3 -c 'import sys\n"
      "for p in range(0x110000):\n"
      "    if 0xD800 <= p < 0xE000: continue\n"
      "    u = chr(p).upper()\n"
      "    if len(u) == 1 and u != chr(p): print(\"%X %X\" % (p, ord(u)))' 2>/dev/null",
      "r");
  ASSERT_NE(py, nullptr);
  std::vector<std::pair<std::string, std::string>> pairs;  // the letter, its capital (UTF-8)
  const auto utf8 = [](unsigned long c) {
    std::string s;
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      s += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      s += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return s;
  };
  for (unsigned long a = 0, b = 0; std::fscanf(py, "%lX %lX", &a, &b) == 2;)
    pairs.emplace_back(utf8(a), utf8(b));
  if (::pclose(py) != 0 && pairs.empty()) GTEST_SKIP() << "no python3 to list the capitals";
  ASSERT_GT(pairs.size(), 1000u);
  // A hundred pairs a folder, each name its own number before its letter.
  constexpr std::size_t kPerFolder = 100;
  const auto folderOf = [&stick](std::size_t i) {
    return stick / ("f" + std::to_string(i / kPerFolder));
  };
  const auto name = [&pairs](char kind, std::size_t i, bool capital) {
    return kind + std::to_string(i) + (capital ? pairs[i].second : pairs[i].first) + ".txt";
  };
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    std::filesystem::create_directories(folderOf(i));
    fwtest::writeFile(folderOf(i) / name('p', i, false), "mine");
  }
  // Each question the stick answers goes through its driver, a few milliseconds a step: the
  // names not there yet are asked of every tenth pair, which the same probe answers.
  constexpr std::size_t kFreshEvery = 10;
  std::vector<char> there(pairs.size()), fresh(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    there[i] = SameFile(folderOf(i) / name('p', i, false), folderOf(i) / name('p', i, true));
    if (i % kFreshEvery == 0)
      fresh[i] = SameFile(folderOf(i) / name('q', i, true), folderOf(i) / name('q', i, false));
  }
  ASSERT_TRUE(stick.remount()) << stick.why();
  std::size_t one = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(pairs[i].first + " " + pairs[i].second);
    struct stat st {};
    const bool disk = ::lstat((folderOf(i) / name('p', i, true)).c_str(), &st) == 0;
    one += disk ? 1 : 0;
    EXPECT_EQ(static_cast<bool>(there[i]), disk);
    if (i % kFreshEvery == 0) {
      EXPECT_EQ(static_cast<bool>(fresh[i]), disk);
    }
  }
  // Both answers occur: the disk folds most letters and leaves some.
  EXPECT_GT(one, pairs.size() / 2);
  EXPECT_LT(one, pairs.size());
  for (std::size_t f = 0; f * kPerFolder < pairs.size(); ++f) {
    std::vector<std::string> mine;
    for (std::size_t i = f * kPerFolder; i < std::min(pairs.size(), (f + 1) * kPerFolder); ++i)
      mine.push_back(name('p', i, false));
    std::sort(mine.begin(), mine.end());
    EXPECT_EQ(stick.listed("f" + std::to_string(f)), mine);
  }
}

TEST(Paths, SeparatorsAndMessages) {
  EXPECT_EQ(PointToDecimalSeparator("1.5 and .25", ','), "1,5 and ,25");
  EXPECT_EQ(DecimalSeparatorToPoint("1,5", ','), "1.5");
  EXPECT_EQ(DecimalSeparatorToPoint("1,5", '.'), "1,5");
  EXPECT_EQ(FileAccessErrorMsg("/d/x"), "File access error /d/x");
  EXPECT_EQ(CategoryLimitMsg("Habitat"),
            "Maximum displayable categories is 32.\nThe 'Habitat' category exceeds that.");
}

}  // namespace

// The engines' graph score file writer: a file replaced and read back under the
// engines' field rule, and the writer's failures as the error file reports them.
// The format's bytes and its reader are tested in formats/results.
#include "fenwix/engine/graphfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fenwix/engine/errmsg.h"
#include "fw_test.h"

namespace fw::eng {
namespace {

TEST(GraphFile, WriteReplacesAndReadsBack) {
  fwtest::TempDir dir;
  const auto path = dir / "GRAPHROW.GPH";
  const std::vector<std::string> many = {"A", "B", "C", "D"};
  const std::vector<float> four(8, 1.0f);
  ASSERT_EQ(writeGraphFile(path, "old", 2, 4, four, many, GraphKind::Points).code, 0);
  const std::vector<std::string> names = {"S1", "S2"};
  const std::vector<float> s = {0.123456f, -2.0f, 3.5f, 0.000004f};
  ASSERT_EQ(writeGraphFile(path, "new", 2, 2, s, names, GraphKind::Lines).code, 0);
  EXPECT_EQ(fwtest::readFile(path), graphFileText("new", 2, 2, s, names, GraphKind::Lines));

  // The engines' reader: at most `capacity` items, the count as the file states it.
  GraphFileContent g;
  ASSERT_EQ(readGraphFile(path, 3, 1, g).status, GraphReadStatus::Ok);
  EXPECT_EQ(g.count, 2);
  EXPECT_EQ(g.names, (std::vector<std::string>{"S1      "}));
  EXPECT_EQ(g.score(0, 1), 3.5f);
  EXPECT_EQ(g.score(0, 2), 0.0f) << "a third axis beyond the line reads as 0";
}

TEST(GraphFile, OpenFailureIsReportedAsMinusSixInTheGraphContext) {
  fwtest::TempDir dir;
  fwtest::ChangeDir cd(dir.path());
  const std::vector<std::string> names = {"A"};
  const std::vector<float> s = {1.0f};
  const EngineError err =
      writeGraphFile(dir / "no-such-folder" / "X.GPH", "t", 1, 1, s, names, GraphKind::Points);
  EXPECT_EQ(err.code, -6);
  // The run frame alone writes the error file; the last line names the file and why.
  EXPECT_FALSE(err.reported);
  EXPECT_FALSE(std::filesystem::exists(dir / "FENWIX.ERR"));
  EXPECT_EQ(errorReportText(err),
            "Error writing graph file.\r\nCould not create a new file beside " +
                (dir / "no-such-folder" / "X.GPH").string() + ": " +
                std::make_error_code(std::errc::no_such_file_or_directory).message() + "\r\n");
}

// A full device: the context line, then the file and the full disk (the device is written
// as it is, never replaced by a plain file).
TEST(GraphFile, WriteFailureIsReportedAsTheGraphContextAndTheFile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fwtest::TempDir dir;
  fwtest::ChangeDir cd(dir.path());
  const std::vector<std::string> names = {"A"};
  const std::vector<float> s = {1.0f};
  const EngineError err = writeGraphFile("/dev/full", "t", 1, 1, s, names, GraphKind::Points);
  EXPECT_TRUE(err);
  EXPECT_FALSE(err.reported);
  EXPECT_FALSE(std::filesystem::exists(dir / "FENWIX.ERR"));
  EXPECT_EQ(errorReportText(err),
            "Error writing graph file.\r\nCould not write /dev/full: not enough space on the "
            "disk\r\n");
  struct stat st {};
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
}  // namespace fw::eng

// Project files: a round trip of the options block, the five window files and every graph
// section and history; sections hidden in the block; a project without sections.
#include "fenwix/model/project_file.h"

#include "fenwix/model/optionsfile.h"
#include "prefs_test_util.h"

namespace {

using namespace fw::model;

// An options block as the options writer ends it; its run description holds text that looks
// like a section and a key.
const std::string kBlock =
    "5.0\r\nTitle\r\n[Main Window]\r\nFile=/home/u/decoy.wk1\r\nTransOption\r\n     3\r\n"
    "\x1A\r\n";

ProjectContents sampleProject(const std::filesystem::path& dir) {
  ProjectContents p;
  p.OptionsBlock = kBlock;
  for (int k = 0; k < kChildCount; ++k)
    p.WindowFiles[static_cast<std::size_t>(k)] =
        dir.string() + "/" + kChildNames[static_cast<std::size_t>(k)] + ".wk1";
  fwtest::perturbGraph(p.Graph, dir);
  return p;
}

TEST(ProjectFile, RoundTripRestoresOptionsWindowsAndHistories) {
  fwtest::TempDir dir;
  const ProjectContents p = sampleProject(dir.path());
  const auto path = dir / "survey.prj";
  WriteProjectFile(path, p);
  const std::string bytes = fwtest::readFile(path);
  EXPECT_EQ(bytes.substr(0, kBlock.size()), kBlock);
  EXPECT_EQ(bytes.substr(kBlock.size(), 20), "[Main Window]\r\nFile=");  // sections follow

  const ProjectContents back = ReadProjectFile(path);
  EXPECT_EQ(back.OptionsBlock, kBlock);
  EXPECT_EQ(back.WindowFiles, p.WindowFiles);
  EXPECT_EQ(back.Graph.ChildHistories, p.Graph.ChildHistories);
  EXPECT_EQ(back.Graph.DendrogramHistory, p.Graph.DendrogramHistory);
  EXPECT_EQ(back.Graph.ScoresSpreadsheetHistory, p.Graph.ScoresSpreadsheetHistory);
  EXPECT_EQ(back.Graph, p.Graph);
  EXPECT_EQ(back, p);
  EXPECT_EQ(FormatProject(back), bytes);
}

TEST(ProjectFile, WindowSectionsHoldOnlyTheFile) {
  fwtest::TempDir dir;
  const IniFile ini = IniFile::parseAfterCtrlZ(FormatProject(sampleProject(dir.path())));
  for (const char* name : kChildNames)
    EXPECT_EQ(ini.readSectionKeys(std::string(name) + " Window"), std::vector<std::string>{"File"});
  EXPECT_FALSE(ini.sectionExists("FENWIX Options"));
  EXPECT_FALSE(ini.sectionExists("Project History"));
}

TEST(ProjectFile, WithoutSectionsEverythingTakesItsDefault) {
  // Only the options block: the window files are empty, the preferences default, the
  // histories empty (opening such a project empties every Reopen list).
  const ProjectContents p = ParseProject(kBlock);
  EXPECT_EQ(p.OptionsBlock, kBlock);
  for (const std::string& f : p.WindowFiles) EXPECT_EQ(f, "");
  EXPECT_EQ(p.Graph, ReadAllGraphOptions(IniFile{}));

  // A damaged file without its Ctrl-Z line: no section is looked for in it at all.
  const std::string noEnd = "5.0\r\n[Row Window]\r\nFile=/x.gph\r\n";
  const ProjectContents q = ParseProject(noEnd);
  EXPECT_EQ(q.OptionsBlock, noEnd);
  EXPECT_EQ(q.WindowFiles[2], "");

  fwtest::TempDir dir;
  EXPECT_EQ(ReadProjectFile(dir / "none.prj").OptionsBlock, "");
}

// A file whose Ctrl-Z line has no proper end (cut off after it, or left with doubled CRs by
// an older save) is read with its sections, and written once and twice it stays the same.
TEST(ProjectFile, ACtrlZLineWithoutItsEndReadsAndWritesBackUnchanged) {
  const std::string block = "5.0\r\nOPT\r\n\x1a";
  const std::string sections = "[Row Window]\r\nFile=/r.gph\r\n";
  const struct {
    const char* name;
    std::string text;
    std::string rowFile;
  } cases[] = {
      {"cut after the Ctrl-Z", block, ""},
      {"cut after its CR", block + "\r", ""},
      {"a LF alone", block + "\n" + sections, "/r.gph"},
      {"CRs doubled", block + "\r\r\n" + sections, "/r.gph"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProjectContents read = ParseProject(c.text, '.');
    EXPECT_EQ(read.WindowFiles[2], c.rowFile);
    const std::string once = FormatProject(read, '.');
    const ProjectContents back = ParseProject(once, '.');
    EXPECT_EQ(back, read);
    EXPECT_EQ(FormatProject(back, '.'), once);
    EXPECT_EQ(once.find("[Row Window]"), once.rfind("[Row Window]"));  // no section twice
  }
}

TEST(ProjectFile, FailedSaveLeavesTheOldProject) {
  fwtest::TempDir dir;
  const auto path = dir / "sub" / "survey.prj";
  EXPECT_THROW(WriteProjectFile(path, sampleProject(dir.path())), IniWriteError);
  std::filesystem::create_directory(dir / "sub");
  fwtest::writeFile(path, kBlock);
  std::filesystem::create_directory(dir / "sub" / "blocker.prj");
  EXPECT_THROW(WriteProjectFile(dir / "sub" / "blocker.prj", sampleProject(dir.path())),
               IniWriteError);
  EXPECT_EQ(fwtest::readFile(path), kBlock);
}

// With the options writer and reader of the settings record: the options come back whole,
// and a description that reads like a section does not turn into one.

TEST(ProjectFile, OptionsBlockFromTheOptionsWriterRoundTrips) {
  fwtest::TempDir dir;
  AnalysisOptions options = DefaultAnalysisOptions;
  options.Description = "[Main Window]";
  options.SpeciesFile = "/data/species.txt";
  ProjectContents p;
  ASSERT_TRUE(FormatOptionsFile(options, p.OptionsBlock));
  p.WindowFiles[0] = "/data/sites.wk1";
  WriteProjectFile(dir / "survey.prj", p);

  const ProjectContents back = ReadProjectFile(dir / "survey.prj");
  EXPECT_EQ(back.WindowFiles, p.WindowFiles);
  AnalysisOptions restored = DefaultAnalysisOptions;
  ReadOptionsText(restored, back.OptionsBlock);
  EXPECT_EQ(restored.Description, "[Main Window]");
  EXPECT_EQ(restored.SpeciesFile, "/data/species.txt");
  std::string again;
  ASSERT_TRUE(FormatOptionsFile(restored, again));
  EXPECT_EQ(again, p.OptionsBlock);
}

}  // namespace

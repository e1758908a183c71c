// The program's options writer and reader: the default file byte for byte against a
// fixture worked out by hand, the real-number forms, the LevelCheck probe, the
// tolerated ends of older files, the values the reader passes over, and the safe
// replacement of the file.
#include "fenwix/model/optionsfile.h"

#include <gtest/gtest.h>

#include <string>

#include "fenwix/model/settings.h"
#include "fenwix/options/layout.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

using fw::model::AnalysisOptions;

// Holds the expected bytes in the source tree, so a deliberate change to the layout or to a
// default needs that data file changed by hand as well.
std::string golden() {
  return fwtest::readFile(fwtest::sourceDir() / "model/tests/data/FENWIX5.default.TMP");
}

// A failed format is recorded without ending the test, so the caller goes on with whatever text
// was produced.
std::string formatted(const AnalysisOptions& o, char sep = '.') {
  std::string text;
  EXPECT_TRUE(fw::model::FormatOptionsFile(o, text, sep));
  return text;
}

// The text of a file cut right after the value line(s) of `record`, Ctrl-Z appended.
std::string cutAfter(const std::string& full, int record) {
  // Counts lines instead of searching for the key, since a key can occur twice in the file. A
  // plain record adds two lines (key and value), a seed pair three, the cut levels ten.
  int lines = 1;  // the version line
  for (const auto& r : fw::opt::kLayout) {
    // Stopping here relies on the layout table being in ascending record order.
    if (r.record > record) break;
    lines += 1 + (r.form == fw::opt::Form::SeedPair    ? 2
                  : r.form == fw::opt::Form::CutLevels ? 9
                                                       : 1);
  }
  std::size_t pos = 0;
  // Each step lands just past the next line feed. Asking for more lines than the text has would
  // make find return npos, and adding 1 wraps that to 0, so the count would start over from the
  // top.
  for (int k = 0; k < lines; ++k) pos = full.find('\n', pos) + 1;
  return full.substr(0, pos) + "\x1A\r\n";
}

TEST(OptionsFile, DefaultFileEqualsTheHandMadeFixture) {
  AnalysisOptions o;
  // The path is written into the file, so it has to be the one the fixture holds.
  o.ExecutablePath = "/opt/fenwix5/";
  fwtest::TempDir dir;
  ASSERT_FALSE(fw::model::WriteOptionsFile(o, dir / fw::files::kOptions));
  const std::string text = fwtest::readFile(dir / fw::files::kOptions);
  EXPECT_EQ(text, golden());

  // The landmarks of a default file, independently of the fixture.
  std::size_t lines = 0;
  // The text is cut before the Ctrl-Z, so the terminator's own line end is not counted.
  for (char c : text.substr(0, text.find('\x1A'))) lines += c == '\n';
  EXPECT_EQ(lines, 468u);
  EXPECT_EQ(text.substr(text.size() - 3), "\x1A\r\n");
  // "Description" is empty by default yet still takes a value line. Dropping that line would move
  // the records after it, which are found by position.
  EXPECT_EQ(text.substr(0, 23), "5.0\r\nDescription\r\n\r\nTra");
}

TEST(OptionsFile, RealForms) {
  struct Case {
    const char* typed;
    char sep;
    const char* written;
  };
  // The separator becomes a point, and a number without one gains it at the end or before the
  // exponent: "15" gives "15." and "1E-5" gives "1.E-5". Empty text stays empty instead of turning
  // into a lone point.
  const Case cases[] = {
      {"15", '.', "15."},     {"0.00001", '.', "0.00001"}, {"", '.', ""},    {".20", '.', ".20"},
      {"2,0", ',', "2.0"},    {"2,5", ',', "2.5"},         {"5", ',', "5."}, {"1E-5", '.', "1.E-5"},
      {"-3e2", ',', "-3.e2"}, {"1,5E3", ',', "1.5E3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fw::model::WriteRealOption(c.typed, c.sep), c.written) << c.typed;
}

TEST(OptionsFile, RealsComeBackWithTheLocaleSeparatorAndCutToCapacity) {
  AnalysisOptions o;
  o.DistributionsOptions.FixedPercent = "15";
  o.OutlierOptions.Cutoff = "2,0";
  std::string text = formatted(o, ',');
  // A longer real in the file than "Limit" can hold.
  const std::string limitLine = "Limit\r\n5.\r\n";
  text.replace(text.find(limitLine), limitLine.size(), "Limit\r\n12.5\r\n");

  AnalysisOptions back;
  fw::model::ReadOptionsText(back, text, ',');
  // Typed as "15", written as "15.", and read back with the point turned into the comma, so a
  // round trip does not restore the typed text exactly.
  EXPECT_EQ(back.DistributionsOptions.FixedPercent, "15,");
  EXPECT_EQ(back.OutlierOptions.Cutoff, "2,0");
  EXPECT_EQ(back.NmsOptions.NMSStable, "0,00001");
  // "12.5" is cut to the two characters this field holds, which leaves neither separator nor
  // decimals.
  EXPECT_EQ(back.NmsScoresOptions.Limit, "12");
}

TEST(OptionsFile, OutliersOptionIsWrittenPlusFour) {
  const std::string text = formatted(AnalysisOptions{});
  EXPECT_NE(text.find("\r\nOutliersOption\r\n4\r\n"), std::string::npos);
  AnalysisOptions back;
  // Starts away from the expected 0, so the check passes only if the reader takes the 4 from the
  // file and subtracts the offset again.
  back.OutlierOptions.OutliersOption = 3;
  fw::model::ReadOptionsText(back, text, '.');
  EXPECT_EQ(back.OutlierOptions.OutliersOption, 0);
}

// The source differs from the defaults in each field set here. A value that leaked through the
// reader would therefore show up in the running settings.
TEST(OptionsFile, ValuesTheProgramSetsItselfAreNotReadBack) {
  AnalysisOptions src;
  src.TransOption = 5;
  src.ImportExportOption = 2;
  src.DCARA = 1;
  src.ModifyOption = 4;
  src.ClusterTwoWay = 1;
  src.TwoWayMainFileAge = "133000000000000000";
  src.ExecutablePath = "/elsewhere/";
  src.SummaryType = 3;  // read back, written as it is
  AnalysisOptions running;
  running.ExecutablePath = "/opt/fenwix5/";
  fw::model::ReadOptionsText(running, formatted(src), '.');
  EXPECT_EQ(running.TransOption, 0);
  EXPECT_EQ(running.ImportExportOption, 0);
  EXPECT_EQ(running.DCARA, 0);
  EXPECT_EQ(running.ModifyOption, 0);
  EXPECT_EQ(running.ClusterTwoWay, 0);
  EXPECT_EQ(running.TwoWayMainFileAge, "");
  EXPECT_EQ(running.ExecutablePath, "/opt/fenwix5/");
  EXPECT_EQ(running.SummaryType, 3);
}

TEST(OptionsFile, LevelCheckProbe) {
  AnalysisOptions src;
  // These values differ from their defaults and lie before, at and after the probe, so the checks
  // below show how far reading got.
  src.ClustrGroupOptions.GroupName = "GRP";
  src.ClustrGroupOptions.LevelCheck = 4;
  src.ClustrBetaValue = "-.5";
  src.NmsOptions.MaxIterations = "400";
  const std::string full = formatted(src);

  {  // a current file
    AnalysisOptions back;
    fw::model::ReadOptionsText(back, full, '.');
    EXPECT_EQ(back.ClustrGroupOptions.LevelCheck, 4);
    EXPECT_EQ(back.ClustrBetaValue, "-.5");
    EXPECT_EQ(back.NmsOptions.MaxIterations, "400");
  }
  {  // written before "LevelCheck" existed: "ClustrBetaValue" right after "GroupName"
    std::string old = full;
    // The choice 4 is stored plus one, hence the 5. Both lines of the record go, leaving the next
    // key where "LevelCheck" is expected.
    const std::string record = "LevelCheck\r\n5\r\n";
    old.erase(old.find(record), record.size());
    AnalysisOptions back;
    fw::model::ReadOptionsText(back, old, '.');
    EXPECT_EQ(back.ClustrGroupOptions.LevelCheck, 0);
    EXPECT_EQ(back.ClustrBetaValue, "-.5");
    EXPECT_EQ(back.NmsOptions.MaxIterations, "400");
  }
  // A stored 0 is below the lowest value the writer gives, since choice 0 is written as 1. Fields
  // before the probe keep what was read, and those after it keep their defaults.
  for (const char* bad : {"0", "40001"}) {  // an unknown make: reading stops there
    std::string odd = full;
    // 15 is the length of the matched record: ten letters, two line ends of two bytes, and one
    // digit.
    odd.replace(odd.find("LevelCheck\r\n5\r\n"), 15, std::string("LevelCheck\r\n") + bad + "\r\n");
    AnalysisOptions back;
    fw::model::ReadOptionsText(back, odd, '.');
    EXPECT_EQ(back.ClustrGroupOptions.GroupName, "GRP") << bad;
    EXPECT_EQ(back.ClustrGroupOptions.LevelCheck, 0) << bad;
    EXPECT_EQ(back.ClustrBetaValue, "-.25") << bad;
    EXPECT_EQ(back.NmsOptions.MaxIterations, "250") << bad;
  }
  {  // other key lines are never checked
    std::string renamed = full;
    // The value still arrives because the reader goes by line position, not by key name.
    renamed.replace(renamed.find("MaxIterations"), 13, "Iterationen");
    AnalysisOptions back;
    fw::model::ReadOptionsText(back, renamed, '.');
    EXPECT_EQ(back.NmsOptions.MaxIterations, "400");
  }
}

TEST(OptionsFile, OlderShorterFilesStopQuietly) {
  AnalysisOptions src;
  src.SpeciesAreaDistance = 3;              // record 174
  src.ClustrOptions.CrudeDen = 0;           // 177
  src.DistanceMatrixOptions.Distance = 5;   // 185
  src.PcaOptions.PCARandomizationTest = 1;  // 187
  const std::string full = formatted(src);
  struct Case {
    int lastRecord;
    std::uint16_t crudeDen, distance, pcaTest;
  };
  // The expected values switch from default to source as the cut moves down. After record 174
  // "CrudeDen" is still its default 1; after 185 it is the source's 0 and "Distance" is 5, while
  // the later PCA test stays 0.
  for (const Case& c : {Case{174, 1, 0, 0}, Case{185, 0, 5, 0}, Case{227, 0, 5, 1}}) {
    AnalysisOptions back;
    fw::model::ReadOptionsText(back, cutAfter(full, c.lastRecord), '.');
    EXPECT_EQ(back.SpeciesAreaDistance, 3) << c.lastRecord;
    EXPECT_EQ(back.ClustrOptions.CrudeDen, c.crudeDen) << c.lastRecord;
    EXPECT_EQ(back.DistanceMatrixOptions.Distance, c.distance) << c.lastRecord;
    EXPECT_EQ(back.PcaOptions.PCARandomizationTest, c.pcaTest) << c.lastRecord;
  }
}

TEST(OptionsFile, ReadingStopsAfterTheLastRecordOfAProject) {
  AnalysisOptions src;
  src.OutlierOptions.Cutoff = "3.0";
  const std::string block = formatted(src);
  const std::string project = block + "[Main Window]\r\nTop=10\r\n";
  AnalysisOptions back;
  const std::size_t used = fw::model::ReadOptionsText(back, project, '.');
  EXPECT_EQ(back.OutlierOptions.Cutoff, "3.0");
  // The three bytes left over are the Ctrl-Z and its line end. The count returned stops before
  // them, so a caller looking for the sections has to skip that line itself.
  EXPECT_EQ(used, block.size() - 3) << "the INI sections start after the Ctrl-Z line";
}

TEST(OptionsFile, MissingFileChangesNothing) {
  fwtest::TempDir dir;
  AnalysisOptions o;
  // Unlike the default of 250, so a reader that reset the settings before failing would be
  // noticed.
  o.NmsOptions.MaxIterations = "77";
  EXPECT_FALSE(fw::model::ReadOptionsFile(o, dir / "FENWIX5.TMP"));
  EXPECT_EQ(o.NmsOptions.MaxIterations, "77");
}

TEST(OptionsFile, WriteFailureIsReportedAndTheOldFileKept) {
  fwtest::TempDir dir;
  // The result is an error code, so true means failure here and ASSERT_FALSE further down means
  // success.
  EXPECT_TRUE(
      fw::model::WriteOptionsFile(AnalysisOptions{}, dir / "no such folder" / "FENWIX5.TMP"));

  const auto file = dir / fw::files::kOptions;
  fwtest::writeFile(file, "old");
  AnalysisOptions broken;
  broken.ImportName = "/data/line\nbreak.wk1";  // would shift every later record
  EXPECT_EQ(fw::model::WriteOptionsFile(broken, file), std::errc::invalid_argument);
  EXPECT_EQ(fwtest::readFile(file), "old");

  ASSERT_FALSE(fw::model::WriteOptionsFile(AnalysisOptions{}, file));
  // Counts after one refused and one successful write to this folder. A leftover from either, or a
  // folder created for the first failing path, would make it more than one.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

}  // namespace

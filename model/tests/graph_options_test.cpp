// Graph option files and the ordination graphs' sections: round trips of .op2 and .op3 files,
// the symbol-code test, the decimal separator of the typed reals, the three-r key, and the
// graph window sections' own checks.
#include "fenwix/model/graph_options.h"

#include "fenwix/model/window_sections.h"
#include "prefs_test_util.h"

namespace {

using namespace fw::model;

GraphOptionsSection changedSection() {
  GraphOptionsSection s;
  fwtest::Perturber p;
  p.number("", s.VarianceDistance, domain::kDistanceMeasure);
  p.record(s.GraphOptions);
  s.GraphOptions.EnvelopeStdDev = PointToDecimalSeparator("1.75");
  p.number("", s.AxisScaling, domain::kAxisScaling);
  s.VariableCutoff = PointToDecimalSeparator("0.5");
  p.number("", s.VectorScale, domain::kVectorScale);
  p.fonts(s.GraphFonts);
  return s;
}

TEST(GraphOptionFile, Op2AndOp3RoundTrip) {
  fwtest::TempDir dir;
  const GraphOptionsSection s = changedSection();
  for (const char* name : {"Graph5.op2", "Graph5.op3"}) {
    WriteGraphOptionsFile(dir / name, s);
    EXPECT_EQ(ReadGraphOptionsFile(dir / name), s) << name;
    const IniFile file = IniFile::load(dir / name);
    EXPECT_TRUE(file.sectionExists("Graph Options"));
    EXPECT_FALSE(file.sectionExists("Ordination 3D Options"));
  }
  // Both kinds hold the same section: the files are identical.
  EXPECT_EQ(fwtest::readFile(dir / "Graph5.op2"), fwtest::readFile(dir / "Graph5.op3"));
}

TEST(GraphOptionFile, FileWithoutTheSectionGivesDefaults) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "other.op2", "[Something]\r\nFlexibility=9\r\n");
  const GraphOptionsSection defaults = ReadGraphOptions(IniFile{});
  EXPECT_EQ(defaults.GraphOptions.EnvelopeStdDev, PointToDecimalSeparator("2.0"));
  EXPECT_EQ(ReadGraphOptionsFile(dir / "other.op2"), defaults);
  EXPECT_EQ(ReadGraphOptionsFile(dir / "missing.op2"), defaults);
  // Saving into it keeps what else it holds.
  WriteGraphOptionsFile(dir / "other.op2", changedSection());
  EXPECT_EQ(IniFile::load(dir / "other.op2").readInteger("Something", "Flexibility", 0), 9);
}

TEST(GraphOptions, SymbolCodeTest) {
  struct Case {
    const char* stored;
    std::uint16_t read;
  };
  // 1000 is shape 31 in size 8; 1023 has size 31, 1024 is above 1023, 9 has size 9.
  const Case cases[] = {{"1000", 1000}, {"1023", 3}, {"1024", 3}, {"9", 3},
                        {"8", 8},       {"-1", 3},   {"0x20", 32}};
  for (const Case& c : cases) {
    const IniFile ini = IniFile::parse(std::string("[Graph Options]\r\nSymbols Row=") + c.stored);
    EXPECT_EQ(ReadGraphOptions(ini).GraphOptions.SymbolsRow, c.read) << c.stored;
  }
  const IniFile stress = IniFile::parse("[Stress Options]\r\nRandomized Symbol=9\r\n");
  EXPECT_EQ(ReadAllGraphOptions(stress).StressOptions.RandomizedSymbol, 225);
}

TEST(GraphOptions, TypedRealsKeepThePointInTheFile) {
  GraphOptionsSection s;
  s.GraphOptions.EnvelopeStdDev = "2,5";  // as typed under a comma locale
  s.VariableCutoff = ",300";
  IniFile ini;
  WriteGraphOptions(ini, s, ',');
  EXPECT_EQ(ini.readString("Graph Options", "EnvelopeStdDev", ""), "2.5");
  EXPECT_EQ(ini.readString("Graph Options", "Variable Cutoff", ""), ".300");
  const GraphOptionsSection back = ReadGraphOptions(ini, ',');
  EXPECT_EQ(back.GraphOptions.EnvelopeStdDev, "2,5");
  EXPECT_EQ(back.VariableCutoff, ",300");
  EXPECT_EQ(ReadGraphOptions(ini, '.').GraphOptions.EnvelopeStdDev, "2.5");
}

TEST(GraphOptions, ValuesOutsideTheirDomainsTakeTheDefault) {
  const IniFile ini = IniFile::parse(
      "[Graph Options]\r\nEnvelopeStdDev=3.5\r\nVariable Cutoff=abc\r\nFlexibility=0\r\n"
      "Color Symbols Row=32\r\nLegend Color Order 5=-1\r\nLegend Symbol Order 6=31\r\n"
      "Weight Frame=10\r\nTick Type=65537\r\nFrame Type=3\r\n"
      "[Ordination 3D Options]\r\nRotation Delay=0\r\nSymbol Col=5\r\nColor Frame=0x1F\r\n"
      "Column Lines Arrow Size=9\r\n");
  const GraphOptionsSection g = ReadGraphOptions(ini);
  EXPECT_EQ(g.GraphOptions.EnvelopeStdDev, PointToDecimalSeparator("2.0"));
  EXPECT_EQ(g.VariableCutoff, PointToDecimalSeparator(".200"));
  EXPECT_EQ(g.GraphOptions.Flexibility, 3);
  EXPECT_EQ(g.GraphOptions.ColorSymbolsRow, 4);
  EXPECT_EQ(g.GraphOptions.LegendColorOrder[5], 5);
  EXPECT_EQ(g.GraphOptions.LegendSymbolOrder[6], 31);
  EXPECT_EQ(g.GraphOptions.WeightFrame, 2);
  EXPECT_EQ(g.GraphOptions.TickType, 1);  // a 16-bit field keeps the low 16 bits: 1
  EXPECT_EQ(g.GraphOptions.FrameType, 0);
  const Graph3DSection d3 = ReadGraph3DOptions(ini);
  EXPECT_EQ(d3.Graph3DOptions.RotationDelay, 2);
  EXPECT_EQ(d3.Graph3DOptions.SymbolCol, 4);
  EXPECT_EQ(d3.Graph3DOptions.ColorFrame, 31);
  // The key is spelled with three r: the two-r spelling is another key.
  EXPECT_EQ(d3.Graph3DOptions.ColumnLinesArrowSize, 5);
}

TEST(GraphSections, DialogChoicesAndGraphFiles) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "tree.den", "x");
  const IniFile ini = IniFile::parse(
      "[Delete Filters]\r\nCompare Value=123456789\r\nLogic=5\r\n"
      "[Dendrogram Window]\r\nFile=" +
      (dir / "tree.den").string() +
      "\r\n"
      "[Stress Window]\r\nFile=" +
      (dir / "gone.str").string() +
      "\r\n"
      "[Vectors]\r\nTranslation=1\r\n");
  const AllGraphOptions a = ReadAllGraphOptions(ini);
  EXPECT_EQ(a.DeleteCompareValue, "12345678");
  EXPECT_EQ(a.DeleteLogic, 5);
  EXPECT_EQ(a.DendrogramFile, (dir / "tree.den").string());
  EXPECT_EQ(a.StressFile, "");
  EXPECT_EQ(a.VectorsTranslation, 1);
  EXPECT_TRUE(a.TranslateAllAxes);
  // Without its section the envelope dialog offers the CSV format and no axes.
  EXPECT_EQ(a.EnvelopeCurvesOptions, DefaultEnvelopeCurvesOptions);
  EXPECT_EQ(a.EnvelopeCurvesOptions.FileFormat, 1);
}

TEST(GraphSections, CutTextKeepsWholeCharacters) {
  EXPECT_EQ(CutText("abc", 8), "abc");
  EXPECT_EQ(CutText("123456789", 8), "12345678");
  EXPECT_EQ(CutText("1234567\xC3\xA9", 8), "1234567");  // "é" would be split
}

}  // namespace

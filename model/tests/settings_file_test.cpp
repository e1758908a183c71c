// The settings file: the golden first-start file, the first-start geometry, a round trip of
// every section, the placement rules of maximized and minimized windows, the edge values of
// the preferences, and a damaged file that loads with defaults.
#include "fenwix/model/settings_file.h"

#include "prefs_test_util.h"

namespace {

using namespace fw::model;
using fwtest::FakeScreen;

// Window places are worked out from the screen size, so two reads can be compared only when both
// use this same screen.
const FakeScreen kScreen;

std::filesystem::path fixture(const char* name) {
  return fwtest::sourceDir() / "model/tests/data" / name;
}

// An empty IniFile has no keys, so each setting takes its default. The other tests use this result
// as their baseline and as a valid starting point to change.
SettingsFile firstStart() { return ReadIniFile(IniFile{}, kScreen); }

TEST(SettingsFile, DefaultsWriteTheGoldenFile) {
  fwtest::TempDir dir;
  const auto path = dir / "FENWIX5.INI";
  // The argument is evaluated before the write, so the read meets a path that does not exist yet
  // in the new temporary folder. The file written afterwards therefore holds pure defaults, and
  // any change to a default, a key or the order of output shows up against the fixture.
  WriteIniFile(path, ReadIniFile(path, kScreen));
  EXPECT_EQ(fwtest::readFile(path), fwtest::readFile(fixture("default_settings.ini")));
}

TEST(SettingsFile, FirstStartGeometry) {
  const SettingsFile s = firstStart();
  // Maximized; restored it is two thirds of the 1280 x 1024 screen, centred.
  EXPECT_EQ(s.MainWindow, (WindowPlacement{2, 853, 682, 171, 213}));
  // The fields run file, width, height, top, left, column width, row height. The first four
  // distinct places split a 1275 x 901 client area into quarters. Halving rounds down, so the left
  // column is 637 wide and the right one takes the remaining 638; the upper row is 450 high and
  // the lower one 451.
  const auto child = [&](int k) { return s.Children[static_cast<std::size_t>(k)]; };
  EXPECT_EQ(child(0), (ChildWindowPrefs{"", 637, 450, 0, 0, 83, 20}));
  EXPECT_EQ(child(1), (ChildWindowPrefs{"", 637, 451, 450, 0, 83, 20}));
  EXPECT_EQ(child(2), (ChildWindowPrefs{"", 638, 450, 0, 637, 83, 20}));
  // Children 2 and 3 share the upper right quarter, so five windows fit into four places.
  EXPECT_EQ(child(3), child(2));
  EXPECT_EQ(child(4), (ChildWindowPrefs{"", 638, 451, 450, 637, 83, 20}));
  // The fields run state, width, height, top, left. Centring gives the last two: (1024 - 576) / 2
  // = 224 and (1280 - 650) / 2 = 315. The 600 x 450 windows below come to 287 and 340 in the same
  // way.
  EXPECT_EQ(s.GraphWindows[0], (WindowPlacement{0, 650, 576, 224, 315}));
  EXPECT_EQ(s.GraphWindows[1], (WindowPlacement{0, 650, 576, 224, 315}));
  for (int g = 2; g < kGraphWindowCount; ++g)
    EXPECT_EQ(s.GraphWindows[static_cast<std::size_t>(g)],
              (WindowPlacement{0, 600, 450, 287, 340}));
  EXPECT_EQ(s.MoreInfoTop, 362);
  EXPECT_EQ(s.MoreInfoLeft, 440);
  EXPECT_EQ(s.AnimatedGifOptions.ViewerBackground, 0x00F0F0F0);
}

// Defaults are worked out after the stored values are read, so one stored size moves the
// neighbouring windows. A height of -4 counts as not stored, which is why the dendrogram window
// keeps 450.
TEST(SettingsFile, ChildDefaultsFollowTheValuesRead) {
  // Main is stored 1000 x 600: the others fill the rest of the 1275 x 901 client area.
  const SettingsFile s = ReadIniFile(
      IniFile::parse("[Main Window]\r\nWidth=1000\r\nHeight=600\r\n[Graphing Window]\r\n"
                     "Width=500\r\n[Dendrogram Window]\r\nWidth=300\r\nHeight=-4\r\n"),
      kScreen);
  // The height left under the main window is 901 - 600 = 301, and the width left beside it is 1275
  // - 1000 = 275.
  EXPECT_EQ(s.Children[1], (ChildWindowPrefs{"", 1000, 301, 600, 0, 83, 20}));
  EXPECT_EQ(s.Children[2], (ChildWindowPrefs{"", 275, 600, 0, 1000, 83, 20}));
  EXPECT_EQ(s.Children[4], (ChildWindowPrefs{"", 275, 301, 600, 1000, 83, 20}));
  // The ordination graph without a stored height takes 650 x 576 over the width read.
  EXPECT_EQ(s.GraphWindows[0], (WindowPlacement{0, 650, 576, 224, 315}));
  // Another window keeps its designed height, centred with the width read.
  EXPECT_EQ(s.GraphWindows[2], (WindowPlacement{0, 300, 450, 287, 490}));
}

// Moves the settings away from their defaults, so that a field the writer or reader forgets comes
// back different. Values must stay inside the range the reader accepts, or the default would
// replace them and the round trip would fail for the wrong reason.
SettingsFile everythingChanged(const std::filesystem::path& dir) {
  SettingsFile s = firstStart();
  fwtest::Perturber p;
  s.ProjectFileName = dir.string() + "/survey.prj";
  s.DefaultPath = dir.string() + "/";
  p.record(s.MainOptions);
  // The orientation is written only when there is a printer. Without this line the 1 set below
  // would never reach the file.
  s.HasPrinter = true;
  s.PrinterOrientation = 1;
  s.PrintScale = 75;
  s.TopMarginScale = 30;
  s.LeftMarginScale = 40;
  s.ResolutionScale = 200;
  s.GraphFileDisplay = 1;
  s.SplitVertically = false;
  // State 0 is needed here and for the graph windows below: a maximized window stores no new size
  // or position, and a minimized one stores nothing.
  s.MainWindow = {0, 900, 700, 11, 12};
  for (int k = 0; k < kChildCount; ++k) {
    // Only the first two children get their own cell sizes, for example 91 and 26 for k = 1. The
    // others keep the default 83 and 20.
    ChildWindowPrefs& c = s.Children[static_cast<std::size_t>(k)];
    c = {dir.string() + "/file" + decimalText(k),
         100 + k,
         200 + k,
         10 * k,
         20 * k,
         k < 2 ? 90 + k : 83,
         k < 2 ? 25 + k : 20};
  }
  // The top runs from 0 down into negative numbers, -3 for g = 3. A negative position must survive
  // the round trip, although a negative size is refused.
  for (int g = 0; g < kGraphWindowCount; ++g)
    s.GraphWindows[static_cast<std::size_t>(g)] = {0, 300 + g, 400 + g, -g, 5 * g};
  s.MoreInfoTop = 33;
  s.MoreInfoLeft = -4;
  s.WizardNode = 7;
  s.WizardStep = 3;
  s.WizardTop = 40;
  s.WizardLeft = 50;
  s.WizardWidth = 500;
  s.WizardHeight = 400;
  p.fonts(s.ChildFonts);
  // The names are deliberately out of alphabetical order, so a list that came back sorted would
  // fail.
  s.ProjectHistory = {dir.string() + "/b.prj", dir.string() + "/a.prj"};
  s.ModuleList = {"/opt/addins/smooth.so", "/opt/addins/plot"};
  p.record(s.AnimatedGifOptions);
  fwtest::perturbGraph(s.Graph, dir);
  return s;
}

TEST(SettingsFile, EverySectionRoundTrips) {
  fwtest::TempDir dir;
  const SettingsFile s = everythingChanged(dir.path());
  const auto path = dir / "FENWIX5.INI";
  WriteIniFile(path, s);
  SettingsFile back = ReadIniFile(path, kScreen);
  EXPECT_EQ(back.PrinterOrientation, 1);
  back.HasPrinter = true;  // the platform's answer, not a stored value
  // Section by section first, so that a failure names the section.
  EXPECT_EQ(back.MainOptions, s.MainOptions);
  EXPECT_EQ(back.Children, s.Children);
  EXPECT_EQ(back.GraphWindows, s.GraphWindows);
  EXPECT_EQ(back.ChildFonts, s.ChildFonts);
  EXPECT_EQ(back.AnimatedGifOptions, s.AnimatedGifOptions);
  EXPECT_EQ(back.Graph.Graph, s.Graph.Graph);
  EXPECT_EQ(back.Graph.Graph3D, s.Graph.Graph3D);
  EXPECT_EQ(back.Graph.ScatterMatrixOptions, s.Graph.ScatterMatrixOptions);
  EXPECT_EQ(back.Graph.ScatterplotOptions, s.Graph.ScatterplotOptions);
  EXPECT_EQ(back.Graph.DistributionsPlotOptions, s.Graph.DistributionsPlotOptions);
  EXPECT_EQ(back.Graph.DendrogramOptions, s.Graph.DendrogramOptions);
  EXPECT_EQ(back.Graph.SpeciesCurvesOptions, s.Graph.SpeciesCurvesOptions);
  EXPECT_EQ(back.Graph.StressOptions, s.Graph.StressOptions);
  EXPECT_EQ(back.Graph.EnvelopeCurvesOptions, s.Graph.EnvelopeCurvesOptions);
  EXPECT_EQ(back.Graph.ChildHistories, s.Graph.ChildHistories);
  EXPECT_EQ(back.Graph, s.Graph);
  // The whole comparison also covers what no line above names, such as the margins, the wizard's
  // place and the two lists. It needs HasPrinter set by hand first.
  EXPECT_EQ(back, s);

  // A second write of what was read changes nothing.
  const std::string first = fwtest::readFile(path);
  WriteIniFile(path, back);
  EXPECT_EQ(fwtest::readFile(path), first);
}

TEST(SettingsFile, MaximizedWindowKeepsItsNormalPlaceAndMinimizedWritesNothing) {
  IniFile ini = IniFile::parse(
      "[FENWIX]\r\nWindowState=0\r\nWidth=800\r\nHeight=600\r\nTop=5\r\nLeft=6\r\n"
      "[Scatterplot]\r\nWindowState=0\r\nWidth=500\r\nHeight=400\r\nTop=1\r\nLeft=2\r\n");
  SettingsFile s = ReadIniFile(ini, kScreen);
  // Writing goes into the ini that already holds values. For state 2 only the state changes, so
  // the dummy ones must not replace 800 x 600 at 5, 6.
  s.MainWindow = {2, 1, 1, 1, 1};
  // For state 1 not even the state is written: the section still says 0 and keeps its old place.
  s.GraphWindows[static_cast<std::size_t>(GraphWindow::Scatterplot)] = {1, 9, 9, 9, 9};
  WriteIniFile(ini, s);
  const SettingsFile back = ReadIniFile(ini, kScreen);
  EXPECT_EQ(back.MainWindow, (WindowPlacement{2, 800, 600, 5, 6}));
  EXPECT_EQ(back.GraphWindows[static_cast<std::size_t>(GraphWindow::Scatterplot)],
            (WindowPlacement{0, 500, 400, 1, 2}));
}

TEST(SettingsFile, PreferenceEdgeValues) {
  // Section and key names match in any letter case, and a number may be hexadecimal: 0x0C reads as
  // 12. The x is no number, so that beep falls back to its default, which is on.
  IniFile ini = IniFile::parse(
      "[fenwix options]\r\nREOPENMAXFILES=0x0C\r\nAnalysisEndBeep=2\r\nAnalysisErrorBeep=x\r\n"
      "Graph File Display=5\r\nPrinter Orientation=1\r\n");
  SettingsFile s = ReadIniFile(ini, kScreen);
  EXPECT_EQ(s.MainOptions.ReopenMaxFiles, 12);
  EXPECT_TRUE(s.MainOptions.AnalysisEndBeep);
  EXPECT_TRUE(s.MainOptions.AnalysisErrorBeep);
  EXPECT_EQ(s.GraphFileDisplay, 5);  // checks no radio item
  EXPECT_EQ(s.PrinterOrientation, 1);
  WriteIniFile(ini, s);  // no printer: the orientation stays as the file had it
  // The reader lets the 5 through unchanged and the writer turns it into 0. The fallback of -1
  // tells a stored 0 from a missing key.
  EXPECT_EQ(ini.readInteger("FENWIX Options", "Graph File Display", -1), 0);
  EXPECT_EQ(ini.readInteger("FENWIX Options", "Printer Orientation", -1), 1);
  EXPECT_EQ(ini.readString("FENWIX Options", "ReopenMaxFiles", ""), "12");

  EXPECT_EQ(ReadIniFile(IniFile::parse("[FENWIX Options]\r\nReopenMaxFiles=abc\r\n"), kScreen)
                .MainOptions.ReopenMaxFiles,
            10);
  // With no printer and no earlier value to keep, the orientation key is not created at all.
  IniFile fresh;
  WriteIniFile(fresh, firstStart());
  EXPECT_FALSE(fresh.value("FENWIX Options", "Printer Orientation"));
}

TEST(SettingsFile, HistoriesKeepFilesThatDifferOnlyInCaseAndNamesWithEquals) {
  SettingsFile s = firstStart();
  // Key lookup ignores case and a line splits at an equals sign, so these names would merge or be
  // cut if they were stored as keys.
  s.ProjectHistory = {"/data/Survey.prj", "/data/survey.prj", "/data/a=b.prj"};
  IniFile ini;
  WriteIniFile(ini, s);
  EXPECT_EQ(ReadIniFile(ini, kScreen).ProjectHistory, s.ProjectHistory);
  // The order of a new list replaces the old one.
  s.ProjectHistory = {"/data/a=b.prj"};
  // The shorter list goes into the same ini, so entries left over from the three earlier names
  // would show up in the read below.
  WriteIniFile(ini, s);
  EXPECT_EQ(ReadIniFile(ini, kScreen).ProjectHistory, s.ProjectHistory);
}

// Every number key of every record holds junk or a value outside its domain, some sections
// are missing, the section lines are mangled: everything reads as its default.
TEST(SettingsFile, DamagedFileLoadsWithDefaults) {
  IniFile ini;
  // The record passed in supplies the fields to visit. The ini is captured by reference, so the
  // junk of all calls gathers in one file.
  const auto junk = [&ini](const char* section, const auto& record) {
    fwtest::JunkWriter w{ini, section};
    visitFields(w, record);
  };
  const auto junkFonts = [&ini](const char* section, const auto& keys) {
    fwtest::JunkWriter w{ini, section};
    for (const char* k : keys) w.font(k, TGraphFont{});
  };
  junk("FENWIX Options", DefaultMainOptions);
  for (const char* key :
       {"Print Scale", "Top Margin Scale", "Resolution Scale", "Printer Orientation"})
    ini.writeString("FENWIX Options", key, "-3");
  // This one tests the upper side of the range: 40 is accepted in the round trip, 101 is not.
  ini.writeString("FENWIX Options", "Left Margin Scale", "101");
  ini.writeString("FENWIX", "Width", "0");
  ini.writeString("FENWIX", "Height", "-200");
  // The known states end at 2, so 7 here and 3 for the graphing window must fall back to 2 and 0.
  ini.writeString("FENWIX", "WindowState", "7");
  ini.writeString("Main Window", "ColWidth", "0");
  ini.writeString("Second Window", "RowHeight", "99999");
  ini.writeString("Graphing Window", "WindowState", "3");
  junk("Animated GIF", DefaultAnimatedGifOptions);
  junkFonts("Screen Font", std::array<const char*, 2>{"Matrix", "Text"});
  junk("Graph Options", DefaultGraphOptions);
  // These follow the junk for the same section, so they are the values that stand if a key was
  // already written.
  ini.writeString("Graph Options", "EnvelopeStdDev", "wide");
  ini.writeString("Graph Options", "Variable Cutoff", "-0.5");
  ini.writeString("Graph Options", "Variance Distance", "8");
  ini.writeString("Graph Options", "Axis Scaling", "3");
  ini.writeString("Graph Options", "Vector Scale", "0");
  junkFonts("Graph Options", kGraphFontKeys);
  junk("Ordination 3D Options", DefaultGraph3DOptions);
  junk("Scatter Matrix Options", DefaultScatterMatrixOptions);
  junk("Scatterplot Options", DefaultScatterplotOptions);
  junk("Distributions Plot Options", DefaultDistributionsPlotOptions);
  junk("Dendrogram Options", DefaultDendrogramOptions);
  ini.writeString("Dendrogram Options", "Printing Pages", "0");
  junkFonts("Dendrogram Options", kDendrogramFontKeys);
  junk("Species Curves Options", DefaultSpeciesCurvesOptions);
  junk("Stress Options", DefaultStressOptions);
  ini.writeString("Delete Filters", "Logic", "6");
  ini.writeString("Vectors", "Translation", "3");
  ini.writeString("Stress Window", "File", "/no/such/file.str");
  // Broken lines cannot be made through writeString, so they are appended to the text and
  // everything is parsed again. The header without a closing bracket must not let File Format=0
  // take effect.
  const std::string text = ini.text() +
                           "[Envelope Curves\r\nFile Format=0\r\n=\r\n\x01\x02\xff\r\n" +
                           "[Wizard]]\r\nnoise without equals\r\n";

  const SettingsFile damaged = ReadIniFile(IniFile::parse(text), kScreen);
  EXPECT_EQ(damaged.MainOptions, DefaultMainOptions);
  EXPECT_EQ(damaged.MainWindow, firstStart().MainWindow);
  EXPECT_EQ(damaged.Children, firstStart().Children);
  EXPECT_EQ(damaged.GraphWindows, firstStart().GraphWindows);
  EXPECT_EQ(damaged.AnimatedGifOptions, firstStart().AnimatedGifOptions);
  EXPECT_EQ(damaged.ChildFonts, DefaultChildFonts);
  EXPECT_EQ(damaged.Graph.Graph, ReadGraphOptions(IniFile{}));
  EXPECT_EQ(damaged.Graph.Graph3D, Graph3DSection{});
  EXPECT_EQ(damaged.Graph.ScatterMatrixOptions, DefaultScatterMatrixOptions);
  EXPECT_EQ(damaged.Graph.ScatterplotOptions, DefaultScatterplotOptions);
  EXPECT_EQ(damaged.Graph.DistributionsPlotOptions, DefaultDistributionsPlotOptions);
  EXPECT_EQ(damaged.Graph.DendrogramOptions, DefaultDendrogramOptions);
  EXPECT_EQ(damaged.Graph.SpeciesCurvesOptions, DefaultSpeciesCurvesOptions);
  EXPECT_EQ(damaged.Graph.StressOptions, DefaultStressOptions);
  EXPECT_EQ(damaged.Graph.EnvelopeCurvesOptions.FileFormat, 1);  // the CSV format, no axes
  // Catches what the lines above leave out, such as the print scales, the margins and the stress
  // file that does not exist.
  EXPECT_EQ(damaged, firstStart());
}

}  // namespace

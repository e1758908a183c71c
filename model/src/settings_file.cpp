// Reading and writing the settings file, section by section in the order in which a new
// file receives them. Window defaults are worked out one value at a time, each from the
// values already settled (the centring defaults use the width and height just read).
#include "fenwix/model/settings_file.h"

namespace fw::model {
namespace {

// Moves the program's settings between a SettingsFile record and the sections of an INI file.
// Reading takes each window value from its key or from a default worked out of the screen sizes
// and the values read before it, so the main window has to be settled before the child windows,
// and Main, Second and Row before Result. Writing uses the same section names, but leaves out a
// minimized window's place and, without a printer, the page orientation. The path overloads wrap
// the IniFile ones with loading and saving.
constexpr const char* kOptions = "FENWIX Options";
constexpr const char* kMainWindow = "FENWIX";
constexpr const char* kWizard = "Wizard";
constexpr const char* kMoreInfo = "More Info Window";
constexpr const char* kAnimatedGif = "Animated GIF";
// Positions in these two arrays are part of the ChildFonts index, kind * 2 + target: "Printer
// Font" with "Text" is 1 * 2 + 1 = 3. Reordering either array would attach the stored fonts to
// other elements.
constexpr auto kFontSections = std::to_array<const char*>({"Screen Font", "Printer Font"});
constexpr auto kFontTargets = std::to_array<const char*>({"Matrix", "Text"});

// k indexes kChildNames without a check, so it must lie in 0..kChildCount-1. Reader and writer
// both take the name from here, which keeps their sections the same.
std::string childWindowSection(int k) {
  return std::string(kChildNames[static_cast<std::size_t>(k)]) + " Window";
}

// v starts as def, so the default is the result whenever number() leaves v untouched.
std::int32_t readNumber(const IniFile& ini, std::string_view section, std::string_view key,
                        std::int32_t def, const Domain& d) {
  std::int32_t v = def;
  SectionReader(ini, section).number(key, v, d);
  return v;
}

void readMainWindow(const IniFile& ini, const ScreenSize& scr, WindowPlacement& w) {
  using domain::kExtent;
  // The multiplication comes first because 2 / 3 alone is 0 in integers. A screen of 1920 x 1080
  // gives 1280 x 720, centred at Top 180 and Left 320.
  w.Width = readNumber(ini, kMainWindow, "Width", scr.Width * 2 / 3, kExtent);
  w.Height = readNumber(ini, kMainWindow, "Height", scr.Height * 2 / 3, kExtent);
  // A window larger than the screen gets a negative default here: a stored height of 1200 on a
  // screen of 1080 gives -60.
  w.Top = readNumber(ini, kMainWindow, "Top", (scr.Height - w.Height) / 2, domain::kAny);
  w.Left = readNumber(ini, kMainWindow, "Left", (scr.Width - w.Width) / 2, domain::kAny);
  w.State = readNumber(ini, kMainWindow, "WindowState",
                       static_cast<std::int32_t>(WindowState::Maximized), domain::kWindowState);
}

// With no settings file the five child windows tile the client area in quarters: Main top
// left, Second below it, Row and Col in one place top right, Result bottom right.
void readChildWindows(const IniFile& ini, const ScreenSize& client,
                      std::array<ChildWindowPrefs, kChildCount>& c) {
  const std::int32_t R = client.Width;
  const std::int32_t B = client.Height;
  for (int k = 0; k < kChildCount; ++k) {
    const std::string sec = childWindowSection(k);
    ChildWindowPrefs& w = c[static_cast<std::size_t>(k)];
    // These refer into the array being filled, so the loop must run upwards: a case may use only
    // windows of a lower index, whose values are already final.
    const ChildWindowPrefs& main = c[0];
    const ChildWindowPrefs& second = c[1];
    const ChildWindowPrefs& row = c[2];
    std::int32_t dw = 0, dh = 0, dt = 0, dl = 0;
    switch (k) {
      case 0:
        dw = R / 2, dh = B / 2, dt = 0, dl = 0;
        break;
      case 1:
        // Second takes the height Main leaves: with a client height of 800 and a stored Main
        // height of 500 it defaults to 300 high at Top 500.
        dw = main.Width, dh = B - main.Height, dt = main.Height, dl = 0;
        break;
      case 2:
      case 3:
        dw = R - main.Width, dh = main.Height, dt = 0, dl = main.Width;
        break;
      default:
        // Result follows the places of Row and Second as read, not the plain quarters, so a stored
        // Row position moves its default too.
        dw = row.Width, dh = second.Height, dt = second.Top, dl = row.Left;
        break;
    }
    w.FileName = ini.readString(sec, "File", "");
    w.Width = readNumber(ini, sec, "Width", dw, domain::kExtent);
    w.Height = readNumber(ini, sec, "Height", dh, domain::kExtent);
    w.Top = readNumber(ini, sec, "Top", dt, domain::kAny);
    w.Left = readNumber(ini, sec, "Left", dl, domain::kAny);
    // Only Main and Second have cell sizes in the file; the second child loop of WriteIniFile has
    // the same bound and must change with this one.
    if (k < 2) {
      w.ColWidth = readNumber(ini, sec, "ColWidth", ChildWindowPrefs{}.ColWidth, domain::kExtent);
      w.RowHeight =
          readNumber(ini, sec, "RowHeight", ChildWindowPrefs{}.RowHeight, domain::kExtent);
    }
  }
}

// A stored width or height is taken when positive; otherwise the designed size stays, except
// for the two ordination graphs, which then get their standard size.
void readGraphWindow(const IniFile& ini, const ScreenDefaults& screen, GraphWindow id,
                     WindowPlacement& w) {
  // The enum value is the index, so the section table must keep the order of GraphWindow.
  const char* sec = kGraphWindowSections[static_cast<std::size_t>(id)];
  const ScreenSize scr = screen.screen();
  const ScreenSize designed = screen.designedSize(id);
  w.Width = readNumber(ini, sec, "Width", designed.Width, domain::kExtent);
  // The default 0 marks a height that is not stored; the designed height cannot be passed here, or
  // the branches below could not tell the two cases apart.
  const std::int32_t height = readNumber(ini, sec, "Height", 0, domain::kExtent);
  if (height > 0) {
    w.Height = height;
  } else if (id == GraphWindow::Graphing || id == GraphWindow::Graphing3D) {
    // Both sides are replaced, including a width just read from the file.
    w.Width = kOrdinationGraphSize.Width;
    w.Height = kOrdinationGraphSize.Height;
  } else {
    w.Height = designed.Height;
  }
  // Centring has to wait until the branches above have settled both sides.
  w.Top = readNumber(ini, sec, "Top", (scr.Height - w.Height) / 2, domain::kAny);
  w.Left = readNumber(ini, sec, "Left", (scr.Width - w.Width) / 2, domain::kAny);
  w.State = readNumber(ini, sec, "WindowState", static_cast<std::int32_t>(WindowState::Normal),
                       domain::kWindowState);
}

// A minimized window stores nothing; a maximized one only its state, so the normal place
// of an earlier run stays in the file.
void writePlacement(IniFile& ini, std::string_view sec, const WindowPlacement& w) {
  if (w.State == static_cast<std::int32_t>(WindowState::Minimized)) return;
  // The minimized state never gets this far, so a window closed minimized comes back in the state
  // of an earlier save, or in the default one.
  ini.writeInteger(sec, "WindowState", w.State);
  if (w.State != static_cast<std::int32_t>(WindowState::Normal)) return;
  ini.writeInteger(sec, "Width", w.Width);
  ini.writeInteger(sec, "Height", w.Height);
  ini.writeInteger(sec, "Top", w.Top);
  ini.writeInteger(sec, "Left", w.Left);
}

}  // namespace

// Fills a default-built record section by section. screen supplies the sizes and the colour that
// defaults need; sep is only handed on to the graph options.
SettingsFile ReadIniFile(const IniFile& ini, const ScreenDefaults& screen, char sep) {
  SettingsFile s;
  // 1. Preferences.
  const SectionReader opt(ini, kOptions);
  opt.text("Project", s.ProjectFileName);
  opt.text("Default Path", s.DefaultPath);
  // WriteIniFile makes the same call with a SectionWriter, so MainOptions goes through visitFields
  // in both directions.
  visitFields(opt, s.MainOptions);
  opt.number("Printer Orientation", s.PrinterOrientation, domain::kPrinterOrientation);
  opt.number("Print Scale", s.PrintScale, domain::kPrintScale);
  opt.number("Top Margin Scale", s.TopMarginScale, domain::kMarginScale);
  opt.number("Left Margin Scale", s.LeftMarginScale, domain::kMarginScale);
  opt.number("Resolution Scale", s.ResolutionScale, domain::kResolutionScale);
  opt.number("Graph File Display", s.GraphFileDisplay, domain::kAny);
  opt.flag("Split Vertically", s.SplitVertically);

  // 2.-4. Window places.
  readMainWindow(ini, screen.screen(), s.MainWindow);
  // The client area is computed from the main window just read, so this call cannot move above
  // readMainWindow.
  readChildWindows(ini, screen.clientArea(s.MainWindow), s.Children);
  for (int g = 0; g < kGraphWindowCount; ++g)
    readGraphWindow(ini, screen, static_cast<GraphWindow>(g),
                    s.GraphWindows[static_cast<std::size_t>(g)]);

  // 5. The advisor wizard.
  const SectionReader wiz(ini, kWizard);
  wiz.number("Node", s.WizardNode, domain::kAny);
  wiz.number("Step", s.WizardStep, domain::kAny);
  wiz.number("Top", s.WizardTop, domain::kAny);
  wiz.number("Left", s.WizardLeft, domain::kAny);
  wiz.number("Width", s.WizardWidth, domain::kAny);
  wiz.number("Height", s.WizardHeight, domain::kAny);

  // 6. The more-information window keeps its designed size and is centred by default.
  const ScreenSize scr = screen.screen();
  // The size serves only for centring and is not stored: a designed height of 300 on a screen of
  // 1080 gives a default Top of 390.
  const ScreenSize info = screen.designedSize(GraphWindow::MoreInfo);
  s.MoreInfoTop = readNumber(ini, kMoreInfo, "Top", (scr.Height - info.Height) / 2, domain::kAny);
  s.MoreInfoLeft = readNumber(ini, kMoreInfo, "Left", (scr.Width - info.Width) / 2, domain::kAny);

  // 7. Fonts: element kind * 2 + target.
  for (std::size_t kind = 0; kind < 2; ++kind)
    for (std::size_t target = 0; target < 2; ++target)
      SectionReader(ini, kFontSections[kind])
          .font(kFontTargets[target], s.ChildFonts[kind * 2 + target]);

  // 8.-10.
  s.ProjectHistory = ReadHistory(ini, "Project History");
  s.ModuleList = ReadHistory(ini, "Module History");
  // Works on a copy, because the viewer background defaults to the screen's button colour, which
  // is known only at run time.
  TAnimatedGifOptions gifDefaults = DefaultAnimatedGifOptions;
  gifDefaults.ViewerBackground = screen.buttonFaceColor();
  s.AnimatedGifOptions = readRecord(ini, kAnimatedGif, gifDefaults);
  s.Graph = ReadAllGraphOptions(ini, sep);
  return s;
}

// The integers written directly here go out as they stand in s, apart from Graph File Display;
// their domains are applied on the next read.
void WriteIniFile(IniFile& ini, const SettingsFile& s, char sep) {
  // 1. Preferences.
  const SectionWriter opt(ini, kOptions);
  opt.text("Project", s.ProjectFileName);
  opt.text("Default Path", s.DefaultPath);
  visitFields(opt, s.MainOptions);
  // Without a printer the key is skipped, and an orientation already in the file stays.
  if (s.HasPrinter) ini.writeInteger(kOptions, "Printer Orientation", s.PrinterOrientation);
  ini.writeInteger(kOptions, "Print Scale", s.PrintScale);
  ini.writeInteger(kOptions, "Top Margin Scale", s.TopMarginScale);
  ini.writeInteger(kOptions, "Left Margin Scale", s.LeftMarginScale);
  ini.writeInteger(kOptions, "Resolution Scale", s.ResolutionScale);
  // Reading accepts this number with kAny, so the record may hold an unknown value; it is written
  // as 0. For example 7 becomes 0 while 1 stays 1.
  const bool known = inDomain(s.GraphFileDisplay, Domain{0, 2});
  ini.writeInteger(kOptions, "Graph File Display", known ? s.GraphFileDisplay : 0);
  ini.writeBool(kOptions, "Split Vertically", s.SplitVertically);

  // 2.-4. Window places.
  writePlacement(ini, kMainWindow, s.MainWindow);
  for (int k = 0; k < kChildCount; ++k) {
    const std::string sec = childWindowSection(k);
    const ChildWindowPrefs& c = s.Children[static_cast<std::size_t>(k)];
    // Child windows have no stored state, so their place is written every time, without the early
    // returns of writePlacement.
    ini.writeString(sec, "File", c.FileName);
    ini.writeInteger(sec, "Width", c.Width);
    ini.writeInteger(sec, "Height", c.Height);
    ini.writeInteger(sec, "Top", c.Top);
    ini.writeInteger(sec, "Left", c.Left);
  }
  for (int k = 0; k < 2; ++k) {
    const ChildWindowPrefs& c = s.Children[static_cast<std::size_t>(k)];
    ini.writeInteger(childWindowSection(k), "ColWidth", c.ColWidth);
    ini.writeInteger(childWindowSection(k), "RowHeight", c.RowHeight);
  }
  for (int g = 0; g < kGraphWindowCount; ++g)
    writePlacement(ini, kGraphWindowSections[static_cast<std::size_t>(g)],
                   s.GraphWindows[static_cast<std::size_t>(g)]);

  // 5.-6.
  ini.writeInteger(kWizard, "Node", s.WizardNode);
  ini.writeInteger(kWizard, "Step", s.WizardStep);
  ini.writeInteger(kWizard, "Top", s.WizardTop);
  ini.writeInteger(kWizard, "Left", s.WizardLeft);
  ini.writeInteger(kWizard, "Width", s.WizardWidth);
  ini.writeInteger(kWizard, "Height", s.WizardHeight);
  ini.writeInteger(kMoreInfo, "Top", s.MoreInfoTop);
  ini.writeInteger(kMoreInfo, "Left", s.MoreInfoLeft);

  // 7. Fonts.
  for (std::size_t kind = 0; kind < 2; ++kind)
    for (std::size_t target = 0; target < 2; ++target)
      SectionWriter(ini, kFontSections[kind])
          .font(kFontTargets[target], s.ChildFonts[kind * 2 + target]);

  // 8.-10.
  WriteHistory(ini, "Project History", s.ProjectHistory);
  WriteHistory(ini, "Module History", s.ModuleList);
  writeRecord(ini, kAnimatedGif, s.AnimatedGifOptions);
  WriteAllGraphOptions(ini, s.Graph, sep);
}

SettingsFile ReadIniFile(const std::filesystem::path& path, const ScreenDefaults& screen,
                         char sep) {
  return ReadIniFile(IniFile::load(path), screen, sep);
}

void WriteIniFile(const std::filesystem::path& path, const SettingsFile& s, char sep) {
  // Starts from the existing file rather than an empty one, since WriteIniFile skips some keys and
  // their earlier values must survive the save.
  IniFile ini = IniFile::loadForUpdate(path);
  WriteIniFile(ini, s, sep);
  ini.save(path);
}

}  // namespace fw::model

// The settings file FENWIX5.INI: the Preferences dialog's flags, print and resolution scales,
// the places of the main, child, graph and information windows, the files last shown in the
// child windows, the matrix and text fonts, the project and add-in module lists, the advisor
// wizard's place, the animated-GIF recorder's settings and, at the end, every graph section
// (window_sections.h). Read once at start, written once at close. Defaults that depend on the
// screen (first-start geometry, the button-face colour) come from a ScreenDefaults.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fenwix/model/ini_file.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/prefs_io.h"
#include "fenwix/model/window_sections.h"

namespace fw::model {

namespace domain {
inline constexpr Domain kReopenMaxFiles{1, 50};
inline constexpr Domain kPrintScale{1, 1000};  // percent of the page
inline constexpr Domain kMarginScale{0, 100};  // percent of the free margin
inline constexpr Domain kResolutionScale{100, 400};
inline constexpr Domain kPrinterOrientation{0, 1};  // portrait, landscape
inline constexpr Domain kWindowState{0, 2};         // normal, minimized, maximized
inline constexpr Domain kRotateDirection{0, 2};     // horizontally, vertically, both
inline constexpr Domain kGifSteps{0, 4};            // index into 18, 24, 36, 72, 360 steps
inline constexpr Domain kDisplayTime{1, 32767};     // hundredths of a second
}  // namespace domain

// ---- The Preferences dialog's flags.
struct TMainOptions {
  bool SuppressOpeningMsg = false;
  bool SuppressOrdGraphMsg = false;
  bool SuppressNMSScoresMsg = false;
  bool SuppressDendGraphMsg = false;
  bool SuppressSpecGraphMsg = false;
  bool SuppressStressGraphMsg = false;
  bool SuppressMatchingNamesMsg = false;
  bool AnalysisEndBeep = true;
  bool AnalysisErrorBeep = true;
  bool SearchNotFoundBeep = true;
  bool ReopenFilePaths = true;
  bool ReopenFileHints = true;
  std::int32_t ReopenMaxFiles = 10;
  bool operator==(const TMainOptions&) const = default;
};
inline const TMainOptions DefaultMainOptions{};

template <class V, class R>
requires RecordOf<R, TMainOptions>
void visitFields(V& v, R& o) {
  v.flag("SuppressOpeningMsg", o.SuppressOpeningMsg);
  v.flag("SuppressOrdGraphMsg", o.SuppressOrdGraphMsg);
  v.flag("SuppressNMSScoresMsg", o.SuppressNMSScoresMsg);
  v.flag("SuppressDendGraphMsg", o.SuppressDendGraphMsg);
  v.flag("SuppressSpecGraphMsg", o.SuppressSpecGraphMsg);
  v.flag("SuppressStressGraphMsg", o.SuppressStressGraphMsg);
  v.flag("SuppressMatchingNamesMsg", o.SuppressMatchingNamesMsg);
  v.flag("AnalysisEndBeep", o.AnalysisEndBeep);
  v.flag("AnalysisErrorBeep", o.AnalysisErrorBeep);
  v.flag("SearchNotFoundBeep", o.SearchNotFoundBeep);
  v.flag("ReopenFilePaths", o.ReopenFilePaths);
  v.flag("ReopenFileHints", o.ReopenFileHints);
  v.number("ReopenMaxFiles", o.ReopenMaxFiles, domain::kReopenMaxFiles);
}

// ---- The animated-GIF recorder's settings, section "Animated GIF".
// The usual button-face colour, for callers that have no screen to ask.
inline constexpr std::int32_t kFallbackButtonFace = 0x00F0F0F0;

struct TAnimatedGifOptions {
  std::uint16_t Direction = 0;   // rotate 0 horizontally, 1 vertically, 2 both
  std::uint16_t Horizontal = 0;  // 0 left, 1 right
  std::uint16_t Vertical = 0;    // 0 up, 1 down
  std::uint16_t Steps = 2;       // index into 18, 24, 36, 72, 360
  std::uint16_t Resolution = 1;  // 0 low, 1 high
  std::int32_t DisplayTime = 50;
  bool Continuous = true;
  bool Transparent = false;
  bool SaveBW = false;
  std::int32_t ViewerBackground = kFallbackButtonFace;  // the screen's button face when read
  std::string GIFFileName;
  bool operator==(const TAnimatedGifOptions&) const = default;
};
inline const TAnimatedGifOptions DefaultAnimatedGifOptions{};

template <class V, class R>
requires RecordOf<R, TAnimatedGifOptions>
void visitFields(V& v, R& o) {
  using namespace domain;
  v.number("Direction", o.Direction, kRotateDirection);
  v.number("Horizontal", o.Horizontal, kBoolean);
  v.number("Vertical", o.Vertical, kBoolean);
  v.number("Steps", o.Steps, kGifSteps);
  v.number("Resolution", o.Resolution, kBoolean);
  v.number("Display Time", o.DisplayTime, kDisplayTime);
  v.flag("Continuous", o.Continuous);
  v.flag("Transparent", o.Transparent);
  v.flag("Save BW", o.SaveBW);
  v.number("Viewer Background", o.ViewerBackground, kAny);
  v.text("GIF FileName", o.GIFFileName);
}

// ---- Window places.
enum class WindowState : std::int32_t { Normal = 0, Minimized = 1, Maximized = 2 };

struct WindowPlacement {
  std::int32_t State = static_cast<std::int32_t>(WindowState::Normal);
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Top = 0;
  std::int32_t Left = 0;
  bool operator==(const WindowPlacement&) const = default;
};

struct ScreenSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// The graph windows whose section keeps their whole placement (graph_windows.def), by the
// place of their section in the file, and after them the wizard's More Information window.
inline constexpr int kGraphWindowCount = 0
#define FW_GRAPH_WINDOW(id, className, caption, reads, place, filePlace, section) +1
#define FW_INFO_WINDOW(id, className, caption, reads)
#include "fenwix/model/graph_windows.def"
#undef FW_GRAPH_WINDOW
#undef FW_INFO_WINDOW
    ;
enum class GraphWindow : int {
#define FW_GRAPH_WINDOW(id, className, caption, reads, place, filePlace, section) place = filePlace,
#define FW_INFO_WINDOW(id, className, caption, reads)
#include "fenwix/model/graph_windows.def"
#undef FW_GRAPH_WINDOW
#undef FW_INFO_WINDOW
  MoreInfo = kGraphWindowCount,  // its section holds only "Top" and "Left"
};

namespace detail {
struct GraphWindowPlaceRow {
  int filePlace;
  const char* section;
};
inline constexpr auto kGraphWindowPlaceRows = std::to_array<GraphWindowPlaceRow>({
#define FW_GRAPH_WINDOW(id, className, caption, reads, place, filePlace, section) \
  {filePlace, section},
#define FW_INFO_WINDOW(id, className, caption, reads)
#include "fenwix/model/graph_windows.def"
#undef FW_GRAPH_WINDOW
#undef FW_INFO_WINDOW
});
// The windows' sections take each place in the file once.
constexpr bool PlacesAreAPermutation() {
  std::array<bool, kGraphWindowPlaceRows.size()> taken{};
  for (const GraphWindowPlaceRow& r : kGraphWindowPlaceRows) {
    if (r.filePlace < 0 || r.filePlace >= kGraphWindowCount) return false;
    if (taken[static_cast<std::size_t>(r.filePlace)]) return false;
    taken[static_cast<std::size_t>(r.filePlace)] = true;
  }
  return true;
}
static_assert(PlacesAreAPermutation(), "each graph window's section has a place of its own");
}  // namespace detail

// The sections, in the order of the file.
inline constexpr auto kGraphWindowSections = [] {
  std::array<const char*, kGraphWindowCount> out{};
  for (const detail::GraphWindowPlaceRow& r : detail::kGraphWindowPlaceRows)
    out[static_cast<std::size_t>(r.filePlace)] = r.section;
  return out;
}();

// Size of the 2-D and 3-D ordination graphs when no height was stored.
inline constexpr ScreenSize kOrdinationGraphSize{650, 576};

// What only the screen knows. The GUI implements it over its windows; tests fake it.
class ScreenDefaults {
 public:
  virtual ~ScreenDefaults() = default;
  virtual ScreenSize screen() const = 0;
  // The main window's MDI client area once the main window has taken `mainWindow`.
  virtual ScreenSize clientArea(const WindowPlacement& mainWindow) const = 0;
  // The size a graph or information window was designed with.
  virtual ScreenSize designedSize(GraphWindow w) const = 0;
  // The system's button-face colour as a 0x00BBGGRR value.
  virtual std::int32_t buttonFaceColor() const = 0;
};

// One child window's part of the settings file ("<Name> Window").
struct ChildWindowPrefs {
  std::string FileName;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Top = 0;
  std::int32_t Left = 0;
  std::int32_t ColWidth = 83;  // Main and Second only
  std::int32_t RowHeight = 20;
  bool operator==(const ChildWindowPrefs&) const = default;
};

// The Window menu's choice of graph files shown.
enum class GraphFileDisplay : std::int32_t {
  GraphRowOnly = 0,
  GraphColOnly = 1,
  BothGraphFiles = 2
};

// Fonts of the child windows: screen matrix, screen text, printer matrix, printer text.
inline const std::array<TChildFont, 4> DefaultChildFonts{
    {{"Courier New", 10, 0}, {"Courier New", 10, 0}, {"Courier New", 8, 0}, {"Courier New", 8, 0}}};

// Everything the settings file holds.
struct SettingsFile {
  std::string ProjectFileName;
  std::string DefaultPath;
  TMainOptions MainOptions;
  bool HasPrinter = false;  // "Printer Orientation" is written only with a printer installed
  std::int32_t PrinterOrientation = 0;  // applied by the caller only when a printer is installed
  std::int32_t PrintScale = 60;
  std::int32_t TopMarginScale = 50;
  std::int32_t LeftMarginScale = 50;
  std::int32_t ResolutionScale = 100;
  // As read; a value outside 0 to 2 checks no radio item and is written back as 0.
  std::int32_t GraphFileDisplay = static_cast<std::int32_t>(GraphFileDisplay::BothGraphFiles);
  bool SplitVertically = true;

  WindowPlacement MainWindow;
  std::array<ChildWindowPrefs, kChildCount> Children;
  std::array<WindowPlacement, kGraphWindowCount> GraphWindows;
  std::int32_t MoreInfoTop = 0;
  std::int32_t MoreInfoLeft = 0;

  std::int32_t WizardNode = 1;
  std::int32_t WizardStep = 1;
  std::int32_t WizardTop = 0;
  std::int32_t WizardLeft = 0;
  std::int32_t WizardWidth = 0;  // 0: the wizard window was never placed
  std::int32_t WizardHeight = 0;

  std::array<TChildFont, 4> ChildFonts = DefaultChildFonts;
  HistoryList ProjectHistory;
  HistoryList ModuleList;
  TAnimatedGifOptions AnimatedGifOptions;
  AllGraphOptions Graph;

  bool operator==(const SettingsFile&) const = default;
};

// Reads the settings file; a missing file, section or key or a bad value gives its default.
SettingsFile ReadIniFile(const std::filesystem::path& path, const ScreenDefaults& screen,
                         char sep = LocaleDecimalSeparator());
// Writes the settings file over its old content (other keys and sections stay). A failed write
// raises IniWriteError and leaves the old file unchanged.
void WriteIniFile(const std::filesystem::path& path, const SettingsFile& s,
                  char sep = LocaleDecimalSeparator());
// The same on a document in memory.
SettingsFile ReadIniFile(const IniFile& ini, const ScreenDefaults& screen,
                         char sep = LocaleDecimalSeparator());
void WriteIniFile(IniFile& ini, const SettingsFile& s, char sep = LocaleDecimalSeparator());

}  // namespace fw::model

// The main menu as data, and its enabled state as a function of the program's state:
// which child windows are open, which matrices are in edit mode, whether the Result
// window shows a run's temporary RESULT.TXT, the Reopen lists, the add-in modules
// and the graph files at hand. The program builds its menu bar from the entries and
// applies the state to its menu items (found by object name) after every operation;
// tests call it on any state.
#pragma once

#include <array>
#include <span>
#include <string>

namespace fw::model {

// One entry of the main menu bar. Each menu is followed by its entries, one level deeper.
enum class MenuEntryKind : int {
  Menu,
  Filled,  // a menu whose entries the program makes (the Reopen lists, Modify Data)
  Item,
  Choice,  // a checkable item; choices in a row form a group with one checked
  Separator,
};

struct MenuEntry {
  int level = 0;  // 0 a menu of the bar, 1 its entries, 2 the entries of a submenu
  MenuEntryKind kind = MenuEntryKind::Item;
  const char* name = "";  // the object name, by which the program binds the command
  const char* caption = "";
  const char* shortcut = "";  // portable key text ("F7", "Ctrl+C", "Shift+F5"); "" none
};

// The main menu bar's entries in menu order.
std::span<const MenuEntry> MainMenu();

// Every menu entry whose enabled state the program derives, with its object name in
// kMenuItemNames. Entries not listed here keep their state.
enum class MenuItem : int {
  // File > Reopen: the project list, then kinds 0 to 9 in submenu order.
  ProjectReopen = 0,
  MainMatrixReopen = 1,
  SecondMatrixReopen = 2,
  GraphRowFileReopen = 3,
  GraphColFileReopen = 4,
  ResultFileReopen = 5,
  DendrogramReopen = 6,
  TwoWayDendrogramReopen = 7,
  SpeciesAreaCurvesReopen = 8,
  NMSStressReopen = 9,
  DistrbutionsReopen = 10,
  Reopen = 11,
  // File > Close
  CloseMainMatrix = 12,
  CloseSecondMatrix = 13,
  CloseGraphRowFile = 14,
  CloseGraphColFile = 15,
  CloseResultFile = 16,
  Close1 = 17,
  CloseAll = 18,  // Window > Close All
  // File > Save
  SaveProject = 19,
  SaveMainMatrix = 20,
  SaveSecondMatrix = 21,
  Save1 = 22,
  // File > Save As
  SaveAsMain = 23,
  SaveAsSecond = 24,
  SaveAsGraphRow = 25,
  SaveAsGraphCol = 26,
  SaveAsResult = 27,
  SaveAsResultTxt = 28,
  SaveAs1 = 29,
  AppendResults = 30,
  AppendResultsBtn = 31,
  // File > Export Matrix, Switch Matrix
  ExportMainMatrix = 32,
  ExportSecondMatrix = 33,
  ExportMatrix = 34,
  MainToSecond = 35,
  SecondToMain = 36,
  SwapMainAndSecond = 37,
  SwitchMatrix = 38,
  // File > Print
  PrintMain = 39,
  PrintSecond = 40,
  PrintGraphRow = 41,
  PrintGraphCol = 42,
  PrintResult = 43,
  PrintResultTxt = 44,
  Print1 = 45,
  PrintSetup = 46,
  // Advisor, Edit, Window
  Advisor = 47,
  AdvisorWizard = 48,
  Edit = 49,
  Window = 50,
  EditMatrixMain = 51,
  EditMatrixSecond = 52,
  EndEditingMain = 53,
  EndEditingSecond = 54,
  MatrixParamsMain = 55,
  MatrixParamsSecond = 56,
  EditMatrix = 57,
  EndEditingMatrix = 58,
  MatrixParameters = 59,
  SearchResults = 60,
  // Modify Data
  ModifyData = 61,
  TransformationsMain = 62,
  RelativizationsMain = 63,
  TransposeMain = 64,
  DeleteRowsMain = 65,
  DeleteColumnsMain = 66,
  ConstantMain = 67,
  RandomSampleMain = 68,
  ShuffleMain = 69,
  TransformationsSecond = 70,
  RelativizationsSecond = 71,
  TransposeSecond = 72,
  DeleteRowsSecond = 73,
  DeleteColumnsSecond = 74,
  ConstantSecond = 75,
  RandomSampleSecond = 76,
  ShuffleSecond = 77,
  // "Filtered By Main/Second Matrix" under Delete Rows > Main, Second and Both
  DeleteRowsMainFilterMain = 78,
  DeleteRowsMainFilterSecond = 79,
  DeleteRowsSecondFilterMain = 80,
  DeleteRowsSecondFilterSecond = 81,
  DeleteRowsBothFilterMain = 82,
  DeleteRowsBothFilterSecond = 83,
  BealsSmoothing = 84,
  AppendMatrix = 85,
  WeightedAveraging = 86,
  TwoWayClusterAnalysis = 87,
  MantelTest = 88,
  DominanceCurves = 89,
  DeleteRowsBoth = 90,
  RandomSampleBoth = 91,
  MultiplyMatrices = 92,
  // Summary
  RowColumnSummary = 93,
  OutlierAnalysis = 94,
  SummarySpeciesArea = 95,
  SpeciesLists = 96,
  Ordination = 97,
  Groups = 98,
  // Tools
  RemoveModule = 99,
  // Graph
  GraphOrdination = 100,
  Graph3DOrdination = 101,
  ClusterDendogram = 102,
  TwoWayClusterDendogram = 103,
  GraphSpeciesAreaCurves = 104,
  NMSStress = 105,
  Scatterplots = 106,
  Distributions = 107,
  DistributionsMain = 108,
  DistributionsSecond = 109,
  ScatterplotMatrix = 110,
  OrderedMainMatrix = 111,
  Graph = 112,
};
inline constexpr int kMenuItemCount = 113;

// Object names of the menu entries, indexed by MenuItem.
extern const std::array<const char*, kMenuItemCount> kMenuItemNames;

// Reopen kinds in submenu order: the project list (-2) at 0, kinds 0..9 at 1..10.
inline constexpr int kReopenListCount = 11;

// What UpdateMenus looks at. Child windows are indexed Main, Second, Row, Col, Result.
struct MenuInputs {
  std::array<bool, 5> open{};     // M, S, R, C, T: the record's window is open
  std::array<bool, 2> editing{};  // EM, ES
  bool resultTemporary = false;   // RT: the Result window shows a run's RESULT.TXT
  bool anyChild = false;          // at least one MDI child window exists
  bool projectOpen = false;
  bool hasPrinter = false;
  std::array<int, kReopenListCount> reopenCounts{};  // entries of each Reopen submenu
  int moduleCount = 0;                               // module entries of the Tools menu
  bool dendrogramFile = false;                       // DendrogramFile not empty
  bool twoWayFile = false;
  bool speciesAreaFile = false;
  bool stressFile = false;
  std::array<int, 2> numCols{};  // NumCols of Main and Second
  bool splitVertically = true;   // the preference "Split Vertically"
};

struct MenuState {
  std::array<bool, kMenuItemCount> enabled{};
  bool modulesEnabled = false;  // each module entry of the Tools menu
  std::string splitCaption;     // the Window menu's split item
  bool operator[](MenuItem i) const { return enabled[static_cast<std::size_t>(i)]; }
};

MenuState ComputeMenuState(const MenuInputs& in);

}  // namespace fw::model

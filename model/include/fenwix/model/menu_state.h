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

// Every menu entry whose enabled state the program derives (menu_items.def), with its object
// name in kMenuItemNames. Entries not listed there keep their state.
enum class MenuItem : int {
#define FW_MENU_ITEM(name) name,
#include "fenwix/model/menu_items.def"
#undef FW_MENU_ITEM
};

// Object names of the menu entries, indexed by MenuItem.
inline constexpr auto kMenuItemNames = std::to_array<const char*>({
#define FW_MENU_ITEM(name) #name,
#include "fenwix/model/menu_items.def"
#undef FW_MENU_ITEM
});
inline constexpr int kMenuItemCount = static_cast<int>(kMenuItemNames.size());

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
  // For each of GraphFileItems(), in its order: the file its window draws is named (the
  // setting of that kind is not empty).
  std::array<bool, 4> graphFiles{};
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

// The Graph menu's items that show a graph result file: the kind of that file (5 dendrogram,
// 6 two-way dendrogram, 7 species-area curves, 8 NMS stress, as File > Open numbers them), the
// name a run writes it under in the working folder, and whether the window also needs the
// main matrix. An item is enabled while its file is named; a run that removes the file
// leaves it unnamed.
struct GraphFileItem {
  MenuItem item;
  int kind;
  const char* runFile;
  bool needsMain;
};
std::span<const GraphFileItem, 4> GraphFileItems();

}  // namespace fw::model

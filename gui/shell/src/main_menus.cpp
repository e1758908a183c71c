// The main menu bar: built from the model's list of entries (object names, captions, keys)
// with each item's command bound by object name, and UpdateMenus, which applies the
// computed menu state to them; the Reopen lists, the Tools menu's add-in modules and the
// Window menu's list of open windows.
#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "child_state.h"
#include "fenwix/commands/advisor_commands.h"
#include "fenwix/commands/cluster_commands.h"
#include "fenwix/commands/command_host.h"
#include "fenwix/commands/file_commands.h"
#include "fenwix/commands/graph_commands.h"
#include "fenwix/commands/group_commands.h"
#include "fenwix/commands/memory_commands.h"
#include "fenwix/commands/ordination_commands.h"
#include "fenwix/commands/profile_commands.h"
#include "fenwix/commands/summary_commands.h"
#include "fenwix/model/addin_modules.h"
#include "fenwix/model/history.h"
#include "fenwix/model/inputchecks.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/shell/main_form.h"

namespace fw::gui {

// Builds the menu bar from a table of entries and keeps its enabled states, captions and variable
// lists in step with the shell's state. The object name ties the parts together: CreateMenus pairs
// entries with MenuCommands by it, and later code finds menus and items by it again. UpdateMenus
// gathers the window's state, has the model compute the result and applies it. The Reopen, Tools
// and Window lists are torn down and rebuilt from their current data. CreateMenus has to run
// before UpdateMenus or BuildToolsMenu, since both use pointers it stores without checking them.
QMenu* TMainForm::AddMenu(QWidget* parent, const char* name, const char* caption) {
  QMenu* menu = nullptr;
  if (auto* bar = qobject_cast<QMenuBar*>(parent)) {
    menu = bar->addMenu(QString::fromLatin1(caption));
  } else {
    // A parent that is not a menu bar is taken to be a QMenu without a check, so callers may pass
    // only these two.
    menu = static_cast<QMenu*>(parent)->addMenu(QString::fromLatin1(caption));
  }
  menu->setObjectName(QString::fromLatin1(name));
  // The menu's own action gets the same name as the menu, so MenuItem finds a submenu by name just
  // like an ordinary item, while findChild<QMenu*> with that name still gives the menu itself.
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

QAction* TMainForm::AddCommand(QMenu* menu, const char* name, const char* caption,
                               std::function<void(commands::AdvisorCommandHost&)> command,
                               const QKeySequence& key) {
  // Goes through AddItem, so a host command gets the same ending of cell edits and the same
  // shortcut handling as a plain one.
  return AddItem(
      menu, name, caption, [this, command = std::move(command)] { RunCommand(command); }, key);
}

QAction* TMainForm::AddItem(QMenu* menu, const char* name, const char* caption,
                            std::function<void()> onClick, const QKeySequence& key) {
  QAction* a = menu->addAction(QString::fromLatin1(caption));
  a->setObjectName(QString::fromLatin1(name));
  // An entry without a key arrives here as an empty sequence and is left without a shortcut.
  if (!key.isEmpty()) a->setShortcut(key);
  // A cell still in edit is ended (and checked) before any command of the menus takes it.
  connect(a, &QAction::triggered, this, [this, f = std::move(onClick)] {
    // When EndCellEdits returns false the click is dropped and the command does not run.
    if (EndCellEdits()) f();
  });
  return a;
}

QAction* TMainForm::MenuItem(const QString& objectName) const {
  // The search goes through all descendants of the form and gives null when no action has the
  // name. Names must therefore be unique: with duplicates only one of the actions would be
  // reached.
  return findChild<QAction*>(objectName);
}

// The command of each item of the main menu, and what a menu does as it opens, by object
// name. The menus' layout, captions and keys are model::MainMenu().
std::map<std::string, std::function<void()>, std::less<>> TMainForm::MenuCommands() {
  using commands::AdvisorCommandHost;
  using commands::CommandHost;
  using W = commands::GraphWindowKind;
  using K = ChildKind;
  // An item whose command runs with this window as host.
  auto run = [this](std::function<void(AdvisorCommandHost&)> command) {
    // The closure keeps its own copy of the command, because it is called long after MenuCommands
    // has returned.
    return [this, command = std::move(command)] { RunCommand(command); };
  };
  // After the dendrogram windows the menus follow what they opened or closed.
  auto resultWindow = [run, this](W kind) {
    // The kind is bound by value here, so one helper serves several items; the menu update runs
    // only once the click handler has returned.
    return run([this, kind](AdvisorCommandHost& h) {
      commands::ShowResultWindowClick(h, kind);
      if (kind == W::Dendrogram || kind == W::TwoWayDendrogram) UpdateMenus();
    });
  };
  // Keys that name a menu, such as "File", "Edit" and "Window", run as that menu is about to open;
  // the others run on a click. A key may appear only once, as a map built from a list keeps one
  // entry per key and drops the rest silently.
  return {
      // File
      {"File", [this] { UpdateMenus(); }},
      {"NewProject", [this] { NewProjectClick(); }},
      {"NewMainMatrix", [this] { MatrixNewClick(K::Main); }},
      {"NewSecondMatrix", [this] { MatrixNewClick(K::Second); }},
      {"OpenProject", [this] { OpenProjectClick(); }},
      {"OpenMainMatrix", [this] { OpenAMatrixClick(K::Main); }},
      {"OpenSecondMatrix", [this] { OpenAMatrixClick(K::Second); }},
      {"OpenGraphRowFile", [this] { OpenATextClick(K::Row); }},
      {"OpenGraphColFile", [this] { OpenATextClick(K::Col); }},
      {"OpenResultFile", [this] { OpenATextClick(K::Result); }},
      {"DendrogramOpen", [this] { DendrogramOpenClick(); }},
      {"DendrogramTwoWayOpen", [this] { DendrogramTwoWayOpenClick(); }},
      {"SpeciesAreaCurvesOpen", [this] { SpeciesAreaCurvesOpenClick(); }},
      {"StressOpen", [this] { StressOpenClick(); }},
      {"OpenDistributionsFile", [this] { OpenDistributionsFileClick(); }},
      {"CloseMainMatrix", [this] { CloseAClick(K::Main); }},
      {"CloseSecondMatrix", [this] { CloseAClick(K::Second); }},
      {"CloseGraphRowFile", [this] { CloseAClick(K::Row); }},
      {"CloseGraphColFile", [this] { CloseAClick(K::Col); }},
      {"CloseResultFile", [this] { CloseAClick(K::Result); }},
      {"CloseAll1", [this] { CloseAllClick(); }},
      {"SaveProject", [this] { SaveProjectClick(); }},
      {"SaveMainMatrix", [this] { SaveClick(K::Main); }},
      {"SaveSecondMatrix", [this] { SaveClick(K::Second); }},
      {"SaveProjectAs", [this] { SaveProjectAsClick(); }},
      {"SaveAsMain", [this] { SaveAsClick(FileItem::Main); }},
      {"SaveAsSecond", [this] { SaveAsClick(FileItem::Second); }},
      {"SaveAsGraphRow", [this] { SaveAsClick(FileItem::Row); }},
      {"SaveAsGraphCol", [this] { SaveAsClick(FileItem::Col); }},
      {"SaveAsResult", [this] { SaveAsClick(FileItem::Result); }},
      {"SaveAsResultTxt", [this] { SaveAsClick(FileItem::ResultTxt); }},
      {"AppendResults", [this] { AppendResult(); }},
      {"ImportMainMatrix",
       run([](AdvisorCommandHost& h) { commands::ImportMatrixClick(h, K::Main); })},
      {"ImportSecondMatrix",
       run([](AdvisorCommandHost& h) { commands::ImportMatrixClick(h, K::Second); })},
      {"ExportMainMatrix", run([](AdvisorCommandHost& h) { commands::DoExportClick(h, K::Main); })},
      {"ExportSecondMatrix",
       run([](AdvisorCommandHost& h) { commands::DoExportClick(h, K::Second); })},
      {"MainToSecond", [this] { SwitchAMatrix(MatrixSwitch::MainToSecond); }},
      {"SecondToMain", [this] { SwitchAMatrix(MatrixSwitch::SecondToMain); }},
      {"SwapMainAndSecond", [this] { SwitchAMatrix(MatrixSwitch::Swap); }},
      {"PrintMain", [this] { PrintAFile(FileItem::Main); }},
      {"PrintSecond", [this] { PrintAFile(FileItem::Second); }},
      {"PrintGraphRow", [this] { PrintAFile(FileItem::Row); }},
      {"PrintGraphCol", [this] { PrintAFile(FileItem::Col); }},
      {"PrintResult", [this] { PrintAFile(FileItem::Result); }},
      {"PrintResultTxt", [this] { PrintAFile(FileItem::ResultTxt); }},
      {"PrintSetup", [this] { PrintSetupClick(); }},
      {"Font", [this] { FontClick(); }},
      {"MemoryRequirements", run([this](AdvisorCommandHost& h) {
         // The available memory is asked for at each click, not when the menus are built, so the
         // figure passed on is current.
         commands::MemoryRequirementsClick(h, ExecutablePath, model::AvailableMemory());
       })},
      {"Delete1", [this] { Delete1Click(); }},
      {"Exit1", [this] { QMainWindow::close(); }},
      // Edit
      {"Edit", [this] { EditClick(); }},
      {"Copy1", [this] { Copy1Click(); }},
      {"SelectAll1", [this] { SelectAllClick(); }},
      {"SearchResults", [this] { Find1Click(); }},
      {"EditMatrixMain", [this] { EditMatrixClick(K::Main); }},
      {"EditMatrixSecond", [this] { EditMatrixClick(K::Second); }},
      {"EndEditingMain", [this] { MatrixEndEditClick(K::Main); }},
      {"EndEditingSecond", [this] { MatrixEndEditClick(K::Second); }},
      {"MatrixParamsMain", [this] { MatrixParametersClick(K::Main); }},
      {"MatrixParamsSecond", [this] { MatrixParametersClick(K::Second); }},
      // Advisor, Summary, Ordination
      {"ShowCurrentProfile", run(&commands::ShowCurrentProfileClick)},
      {"AdvisorWizard", run(&commands::WizardClick)},
      {"CompactFormat1", run(&commands::CompactFormat1Click)},
      {"RowColumnSummary", run(&commands::RowColumnSummaryClick)},
      {"OutlierAnalysis", run(&commands::OutlierAnalysisClick)},
      {"SummarySpeciesArea", run(&commands::Species1Click)},
      {"SpeciesLists", run(&commands::SpeciesLists1Click)},
      {"WriteDistanceMatrix", run(&commands::WriteDistanceMatrixClick)},
      {"Bray", run(&commands::BrayClick)},
      {"CCA", run(&commands::CCAClick)},
      {"DCA", run(&commands::DCAClick)},
      {"NMS", run(&commands::NMSClick)},
      {"NMSScores", run(&commands::NMSScoresClick)},
      {"PCA", run(&commands::PCAClick)},
      {"RA", run(&commands::RAClick)},
      {"WeightedAveraging", run(&commands::WeightedAveragingClick)},
      // Graph
      {"GraphOrdination2D", run(&commands::GraphOrdinationClick)},
      {"Graph3DOrdination", run(&commands::Graph3DOrdinationClick)},
      {"ClusterDendogram", resultWindow(W::Dendrogram)},
      {"TwoWayClusterDendogram", resultWindow(W::TwoWayDendrogram)},
      {"OrderedMainMatrix", resultWindow(W::OrderedMatrix)},
      {"GraphSpeciesAreaCurves", resultWindow(W::SpeciesCurves)},
      {"NMSStress", run(&commands::NMSStressClick)},
      {"Scatterplots", run(&commands::ScatterplotsClick)},
      {"DominanceCurves", run(&commands::DominanceCurvesClick)},
      {"ScatterplotMatrix", run(&commands::ScatterplotMatrixClick)},
      {"DistributionsMain", run([](CommandHost& h) { commands::DistributionsClick(h, K::Main); })},
      {"DistributionsSecond",
       run([](CommandHost& h) { commands::DistributionsClick(h, K::Second); })},
      // Groups
      {"ClusterAnalysis", run(&commands::ClusterAnalysisClick)},
      {"TwoWayClusterAnalysis", run(&commands::TwoWayClusterAnalysisClick)},
      {"MRPP", run(&commands::MRPPClick)},
      {"MRBP", run(&commands::MRBPClick)},
      {"TWINSPAN", run(&commands::TWINSPANClick)},
      {"IndicatorSpeciesAnalysis", run(&commands::IndicatorSpeciesAnalysisClick)},
      {"MantelTest", run(&commands::MantelTestClick)},
      {"PerMANOVA", run(&commands::PerMANOVAClick)},
      // Tools, Window, Options, Help
      {"AddModule", [this] { AddModuleClick(); }},
      {"RemoveModule", [this] { RemoveModuleClick(); }},
      {"Window",
       [this] {
         // The states are refreshed first, then the window list is rebuilt, each time the menu
         // opens. A window opened or closed since the last time is thus reflected without any
         // notice from it.
         UpdateMenus();
         // The menu is looked up at opening time because this map is made before CreateMenus has
         // added any menu.
         ListChildWindows(findChild<QMenu*>(QStringLiteral("Window")));
       }},
      {"Tile1", [this] { Tile1Click(); }},
      {"Cascade1", [this] { Cascade1Click(); }},
      {"Arrange1", [this] { Arrange1Click(); }},
      {"GraphRowOnly", [this] { GraphCheckClick(0); }},
      {"GraphColOnly", [this] { GraphCheckClick(1); }},
      {"BothGraphFiles", [this] { GraphCheckClick(2); }},
      {"Split", [this] { SplitClick(); }},
      {"CloseAll", [this] { CloseAllClick(); }},
      {"Preferences", [this] { PreferencesClick(); }},
      {"Contents1", [this] { Contents1Click(); }},
      {"FrequentlyAskedQuestions1", [this] { FrequentlyAskedQuestions1Click(); }},
      {"HowToUseHelp1", [this] { HowToUseHelp1Click(); }},
      {"TechnicalSupport1", [this] { TechnicalSupport1Click(); }},
      {"InternetSupport1", [this] { InternetSupport1Click(); }},
      {"About1", [this] { About1Click(); }},
  };
}

// The menus a Filled entry leaves to the program: the Reopen lists (made from the
// histories by UpdateReopenMenu) and Modify Data.
void TMainForm::FillMenu(QMenu* menu) {
  // The name decides what is filled in, so the menu must already carry its object name; AddMenu
  // sets it before CreateMenus calls this.
  if (menu->objectName() == QLatin1String("ModifyData")) {
    CreateModifyMenu(menu);
    return;
  }
  // Any Filled entry other than ModifyData ends up here and becomes the Reopen menu. A new Filled
  // entry needs its own branch above, or it would receive the Reopen lists and replace this
  // pointer.
  reopenMenu_ = menu;
  // CurrentMenuInputs looks for this submenu under the same literal name, so the two must change
  // together.
  AddMenu(menu, "ProjectReopen", "Pr&oject");
  menu->addSeparator();
  // The submenus are made empty, one for each kind from 0 to 9; BuildReopenSubmenu finds them by
  // name later and puts in the entries.
  for (int k = 0; k < 10; ++k) {
    const model::ReopenSubmenu s = model::ReopenSubmenuOf(k);
    AddMenu(menu, s.name, s.caption);
  }
}

// Builds the menu bar from model::MainMenu(), each item bound to its command by object
// name; an item without a command, or a command without an item, is a fault of the build.
void TMainForm::CreateMenus() {
  // This map is used up as the entries are bound: each command is moved out and its key erased, so
  // whatever is left after the loop belongs to no entry.
  std::map<std::string, std::function<void()>, std::less<>> commandOf = MenuCommands();
  // Three levels of menus fit, 0 to 2, so a menu entry may not have a higher level, while an item
  // or separator may be at level 3.
  std::array<QMenu*, 3> open{};  // the menu being filled at each level
  QActionGroup* choices = nullptr;
  for (const model::MenuEntry& e : model::MainMenu()) {
    using K = model::MenuEntryKind;
    // An entry hangs on the menu last opened one level up. After a level 0 menu is stored in
    // open[0], a level 1 entry takes open[0] as its parent, so the table must list a menu before
    // its contents. Separators and items need level 1 or more, because their parent is cast to
    // QMenu.
    QWidget* parent = e.level == 0 ? static_cast<QWidget*>(menuBar())
                                   : open[static_cast<std::size_t>(e.level - 1)];
    // Any other entry, a separator included, ends the current group of choices. Choice entries
    // that follow each other directly share one group; two separate groups need something between
    // them in the table.
    if (e.kind != K::Choice) choices = nullptr;
    if (e.kind == K::Separator) {
      static_cast<QMenu*>(parent)->addSeparator();
      continue;
    }
    // The map's transparent comparison lets the lookup use a string_view without making a string
    // for each entry. A separator has been dealt with before this point, so its name is never
    // looked up.
    const auto command = commandOf.find(std::string_view(e.name));
    if (e.kind == K::Menu || e.kind == K::Filled) {
      QMenu* menu = AddMenu(parent, e.name, e.caption);
      open[static_cast<std::size_t>(e.level)] = menu;
      // A command is optional for a menu, unlike for an item. It is connected straight to
      // aboutToShow, so opening a menu does not end a cell edit.
      if (command != commandOf.end()) {
        connect(menu, &QMenu::aboutToShow, this, std::move(command->second));
        commandOf.erase(command);
      }
      if (e.kind == K::Filled) FillMenu(menu);
      continue;
    }
    if (command == commandOf.end())
      throw std::logic_error(std::string("The menu item ") + e.name + " has no command");
    // Shortcuts are read as portable text, so the table's key names mean the same whatever the
    // language of the user's system.
    QAction* a = AddItem(static_cast<QMenu*>(parent), e.name, e.caption, std::move(command->second),
                         QKeySequence(QString::fromLatin1(e.shortcut), QKeySequence::PortableText));
    commandOf.erase(command);
    if (e.kind == K::Choice) {
      // An action group is exclusive by default, so checking one choice unchecks the others in it.
      if (!choices) choices = new QActionGroup(this);
      a->setCheckable(true);
      choices->addAction(a);
    }
  }
  if (!commandOf.empty())
    throw std::logic_error("The menu command " + commandOf.begin()->first + " has no item");
  // Kept for UpdateMenus and BuildToolsMenu, which use them without a null check; the table must
  // therefore hold a menu "Tools" and an item "Split".
  toolsMenu_ = findChild<QMenu*>(QStringLiteral("Tools"));
  split_ = MenuItem(QStringLiteral("Split"));
  // The order matters: the position of a name here is the number its command passes to
  // GraphCheckClick and the value compared with Settings.GraphFileDisplay. With a setting of 1,
  // GraphColOnly is checked.
  const std::array<const char*, 3> display{"GraphRowOnly", "GraphColOnly", "BothGraphFiles"};
  for (std::size_t i = 0; i < display.size(); ++i) {
    graphDisplay_[i] = MenuItem(QString::fromLatin1(display[i]));
    // setChecked does not emit triggered, so restoring the saved choice does not run
    // GraphCheckClick.
    graphDisplay_[i]->setChecked(static_cast<int>(i) == Settings.GraphFileDisplay);
  }
}

model::MenuInputs TMainForm::CurrentMenuInputs() const {
  model::MenuInputs in;
  // A kind counts as open when its window pointer is not null.
  for (ChildKind k : kAllChildKinds) in.open[ToIndex(k)] = windows_[k] != nullptr;
  in.editing = {ChildParams[ChildKind::Main].Editing, ChildParams[ChildKind::Second].Editing};
  in.resultTemporary = ChildParams[ChildKind::Result].Temporary;
  in.anyChild = MdiChildCount() > 0;
  in.projectOpen = !ProjectFileName.empty();
  in.hasPrinter = HasPrinter;
  // This is the fallback for a missing ProjectReopen submenu; when the submenu exists, the number
  // of its entries replaces this value further down.
  in.reopenCounts[0] = static_cast<int>(Settings.ProjectHistory.size());
  for (int k = 0; k < 10; ++k) {
    // Slot 0 is the project list, so kind k goes to slot k + 1; kind 5 is counted in slot 6. The
    // count is taken from the entries in the submenu, not from the history, so it shows the lists
    // as they were last rebuilt.
    const QMenu* m = findChild<QMenu*>(QString::fromLatin1(model::ReopenSubmenuOf(k).name));
    in.reopenCounts[static_cast<std::size_t>(k + 1)] =
        m ? static_cast<int>(m->actions().size()) : 0;
  }
  if (const QMenu* m = findChild<QMenu*>(QStringLiteral("ProjectReopen")))
    in.reopenCounts[0] = static_cast<int>(m->actions().size());
  in.moduleCount = static_cast<int>(Settings.ModuleList.size());
  // Each graph file item is reported as present when GraphResultFile gives a non-empty name for
  // its kind.
  for (std::size_t i = 0; i < model::GraphFileItems().size(); ++i)
    in.graphFiles[i] = !GraphResultFile(model::GraphFileItems()[i].kind).empty();
  in.numCols = {ChildParams[ChildKind::Main].NumCols, ChildParams[ChildKind::Second].NumCols};
  in.splitVertically = Settings.SplitVertically;
  return in;
}

void TMainForm::UpdateMenus() {
  // The state is computed afresh from the current inputs on each call, so callers need not say
  // what has changed.
  const model::MenuState st = model::ComputeMenuState(CurrentMenuInputs());
  for (int i = 0; i < model::kMenuItemCount; ++i) {
    // kMenuItemNames and the enabled flags share one index, so their order must agree.
    const QString name = QString::fromLatin1(model::kMenuItemNames[static_cast<std::size_t>(i)]);
    const bool on = st.enabled[static_cast<std::size_t>(i)];
    // This one name belongs to a button rather than a menu action, so it is set directly. A name
    // with no action is passed over without an error.
    if (name == QLatin1String("AppendResultsBtn")) {
      AppendResultsBtn->setEnabled(on);
    } else if (QAction* a = MenuItem(name)) {
      a->setEnabled(on);
    }
  }
  // Only the entries BuildToolsMenu marked with "Module" are touched. The test is whether the
  // property exists, not its value, since the first module carries 0.
  for (QAction* a : toolsMenu_->actions())
    if (a->property("Module").isValid()) a->setEnabled(st.modulesEnabled);
  split_->setText(QString::fromStdString(st.splitCaption));
}

model::HistoryList& TMainForm::HistoryOfKind(int kind) {
  // The result is a reference into the live settings or child parameters, so pruning or adding
  // through it changes the stored history itself. Kinds without a case of their own are mapped to
  // a child window's history; in UpdateReopenMenu these are 0 to 4.
  model::AllGraphOptions& g = Settings.Graph;
  switch (kind) {
    case model::kProjectKind:
      return Settings.ProjectHistory;
    case 5:
      return g.DendrogramHistory;
    case 6:
      return g.TwoWayHistory;
    case 7:
      return g.SpeciesAreaHistory;
    case 8:
      return g.StressHistory;
    case 9:
      return g.DistributionsHistory;
    default:
      return ChildParams[ChildKindOf(kind)].History;
  }
}

void TMainForm::BuildReopenSubmenu(int kind, model::HistoryList& history) {
  QMenu* sub = findChild<QMenu*>(QString::fromLatin1(model::ReopenSubmenuOf(kind).name));
  // Pruning comes before the check for the submenu, so the stored history is cut down even when
  // there is no menu to show it.
  model::PruneHistory(history, Settings.MainOptions.ReopenMaxFiles, [](const std::string& p) {
    // With the error code, a path that cannot be examined, such as one on a lost drive, answers
    // false instead of throwing out of the rebuild.
    std::error_code ec;
    return std::filesystem::exists(p, ec);
  });
  if (!sub) return;
  // With names alone in the entries, the folder of the entry under the mouse shows as a hint.
  const model::TMainOptions& o = Settings.MainOptions;
  // Menus hide tool tips by default. They are turned on only when captions lack the folder and
  // hints are wanted; with full paths shown the hint would add nothing.
  sub->setToolTipsVisible(!o.ReopenFilePaths && o.ReopenFileHints);
  for (QAction* a : sub->actions()) {
    // The entry leaves the menu at once, so it is neither shown nor counted with the new ones. Its
    // deletion waits for the event loop, so a rebuild started from an entry's own click does not
    // destroy the action still emitting the signal.
    sub->removeAction(a);
    a->deleteLater();
  }
  for (std::size_t i = 0; i < history.size(); ++i) {
    const model::ReopenEntry e = model::MakeReopenEntry(static_cast<int>(i), history[i],
                                                        Settings.MainOptions.ReopenFilePaths);
    QAction* a = sub->addAction(QString::fromStdString(e.caption));
    a->setObjectName(QString::fromStdString(e.name));
    a->setStatusTip(QString::fromStdString(e.hint));
    a->setToolTip(QString::fromStdString(model::FolderPart(e.hint)));
    // All entries of one submenu carry the same kind here, so the entry alone tells which list it
    // came from.
    a->setProperty("Tag", kind);
    // The click keeps the path itself rather than a position in the history, so it still opens the
    // file the entry shows if the history is reordered meanwhile.
    const std::string path = e.hint;
    connect(a, &QAction::triggered, this, [this, kind, path] {
      if (EndCellEdits()) ReOpenClick(kind, path);
    });
  }
}

void TMainForm::UpdateReopenMenu() {
  for (int k = 0; k < 10; ++k) BuildReopenSubmenu(k, HistoryOfKind(k));
  // The project history has a kind number of its own outside the loop's 0 to 9, so it is rebuilt
  // separately.
  BuildReopenSubmenu(model::kProjectKind, Settings.ProjectHistory);
}

void TMainForm::AddToHistory(int kind, model::HistoryList& history, const std::string& path) {
  model::SetDefaultPath(Paths, path);
  // The history passed must be the one that belongs to kind, since the submenu of that kind is
  // rebuilt from it just below.
  model::AddToHistory(history, path, Settings.MainOptions.ReopenMaxFiles);
  // A history kept under kNoSubmenuKind is only stored. Enabled states are not refreshed here;
  // they follow at the next UpdateMenus, for example when the File menu opens.
  if (kind != model::kNoSubmenuKind) BuildReopenSubmenu(kind, history);
}

// The add-in modules as entries of the Tools menu after its two fixed entries and the
// separator "AddIn"; modules whose files are gone leave the list first.
void TMainForm::BuildToolsMenu() {
  // This is a copy of the list, so deleting actions, which also takes them out of the menu, does
  // not disturb the loop. With two modules there are five entries, and 2 to 4 go: the separator
  // and both modules.
  const QList<QAction*> entries = toolsMenu_->actions();
  // Deleted at once (never from one of their own clicks), so that no stale entry of the
  // same name outlives the rebuild.
  for (qsizetype i = 2; i < entries.size(); ++i) delete entries[i];
  // Missing modules must go before the entries are made, because each entry below remembers its
  // position in this list.
  model::DropMissingModules(Settings.ModuleList, [](const std::string& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
  });
  if (!Settings.ModuleList.empty())
    toolsMenu_->addSeparator()->setObjectName(QStringLiteral("AddIn"));
  for (std::size_t i = 0; i < Settings.ModuleList.size(); ++i) {
    const std::string& path = Settings.ModuleList[i];
    const model::ModuleEntry e = model::MakeModuleEntry(static_cast<int>(i), path);
    QAction* a = toolsMenu_->addAction(QString::fromStdString(e.caption));
    a->setObjectName(QString::fromStdString(e.name));
    // UpdateMenus recognises module entries by this property, and the separator and the fixed
    // entries lack it.
    a->setProperty("Module", static_cast<int>(i));
    a->setProperty("HelpContext", model::kModuleEntryHelpContext);
    a->setStatusTip(QString::fromStdString(path));
    // The click keeps the position, not the path, so it is right only while the list stays as it
    // is now. After any change to ModuleList this method has to run again.
    connect(a, &QAction::triggered, this, [this, i] {
      if (EndCellEdits()) AddInClick(static_cast<int>(i));
    });
  }
  // New actions start enabled and the module count may have changed, so the states are applied
  // again at the end.
  UpdateMenus();
}

// The open child windows at the end of the Window menu; choosing one brings it to the front.
void TMainForm::ListChildWindows(QMenu* window) {
  for (QAction* a : window->actions()) {
    // The mark tells the listed windows from the menu's fixed items, which stay. Its value does
    // not matter, so the separator's -1 counts as well.
    if (!a->property("ChildWindow").isValid()) continue;
    window->removeAction(a);
    a->deleteLater();
  }
  const QList<QMdiSubWindow*> children = MdiArea->subWindowList();
  // Without open windows no separator is added either, so the menu does not end in a bare line.
  if (children.isEmpty()) return;
  QAction* separator = window->addSeparator();
  separator->setProperty("ChildWindow", -1);
  for (int i = 0; i < children.size(); ++i) {
    QMdiSubWindow* w = children[i];
    // The number is a keyboard mnemonic: the first window shows as 1 and answers to that key. From
    // the tenth on only the first digit is underlined, so window 10 shares the key 1 with window
    // 1. The title is joined after arg has run, so a percent sign in it is left alone.
    QAction* a = window->addAction(QStringLiteral("&%1 ").arg(i + 1) + w->windowTitle());
    a->setProperty("ChildWindow", i);
    a->setCheckable(true);
    a->setChecked(w == MdiArea->activeSubWindow());
    // The list is renewed only as the menu opens, so an entry can outlive its window. The guarded
    // pointer turns null when the window is destroyed, and the click then does nothing.
    connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
      if (!w) return;
      ShowChildNormal(*w);
      MdiArea->setActiveSubWindow(w);
    });
  }
}

}  // namespace fw::gui

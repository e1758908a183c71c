// The main menu bar: its entries with their object names, captions, keys and handlers, and
// UpdateMenus, which applies the computed menu state to them; the Reopen lists, the Tools
// menu's add-in modules and the Window menu's list of open windows.
#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <filesystem>
#include <tuple>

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

QMenu* TMainForm::AddMenu(QWidget* parent, const char* name, const char* caption) {
  QMenu* menu = nullptr;
  if (auto* bar = qobject_cast<QMenuBar*>(parent)) {
    menu = bar->addMenu(QString::fromLatin1(caption));
  } else {
    menu = static_cast<QMenu*>(parent)->addMenu(QString::fromLatin1(caption));
  }
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

QAction* TMainForm::AddCommand(QMenu* menu, const char* name, const char* caption,
                               std::function<void(commands::AdvisorCommandHost&)> command,
                               const QKeySequence& key) {
  return AddItem(
      menu, name, caption, [this, command = std::move(command)] { RunCommand(command); }, key);
}

QAction* TMainForm::AddItem(QMenu* menu, const char* name, const char* caption,
                            std::function<void()> onClick, const QKeySequence& key) {
  QAction* a = menu->addAction(QString::fromLatin1(caption));
  a->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) a->setShortcut(key);
  connect(a, &QAction::triggered, this, [f = std::move(onClick)] { f(); });
  return a;
}

QAction* TMainForm::MenuItem(const QString& objectName) const {
  return findChild<QAction*>(objectName);
}

void TMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  // ---- File
  QMenu* file = AddMenu(bar, "File", "&File");
  connect(file, &QMenu::aboutToShow, this, [this] { UpdateMenus(); });
  QMenu* newMenu = AddMenu(file, "New1", "&New");
  AddItem(newMenu, "NewProject", "Pr&oject", [this] { NewProjectClick(); });
  AddItem(newMenu, "NewMainMatrix", "&Main Matrix", [this] { MatrixNewClick(ChildKind::Main); });
  AddItem(newMenu, "NewSecondMatrix", "&Second Matrix",
          [this] { MatrixNewClick(ChildKind::Second); });
  QMenu* open = AddMenu(file, "Open1", "&Open");
  AddItem(open, "OpenProject", "Pr&oject", [this] { OpenProjectClick(); });
  AddItem(
      open, "OpenMainMatrix", "&Main Matrix", [this] { OpenAMatrixClick(ChildKind::Main); },
      Qt::Key_F7);
  AddItem(
      open, "OpenSecondMatrix", "&Second Matrix", [this] { OpenAMatrixClick(ChildKind::Second); },
      Qt::Key_F8);
  AddItem(
      open, "OpenGraphRowFile", "&Graph Row File", [this] { OpenATextClick(ChildKind::Row); },
      Qt::Key_F9);
  AddItem(open, "OpenGraphColFile", "Graph &Col File", [this] { OpenATextClick(ChildKind::Col); });
  AddItem(
      open, "OpenResultFile", "&Result File", [this] { OpenATextClick(ChildKind::Result); },
      Qt::Key_F10);
  open->addSeparator();
  AddItem(open, "DendrogramOpen", "&Dendrogram", [this] { DendrogramOpenClick(); });
  AddItem(open, "DendrogramTwoWayOpen", "&Two Way Dendrogram",
          [this] { DendrogramTwoWayOpenClick(); });
  AddItem(open, "SpeciesAreaCurvesOpen", "S&pecies-area Curves",
          [this] { SpeciesAreaCurvesOpenClick(); });
  AddItem(open, "StressOpen", "&NMS Scree Plot", [this] { StressOpenClick(); });
  AddItem(open, "OpenDistributionsFile", "Distri&butions Plot",
          [this] { OpenDistributionsFileClick(); });
  reopenMenu_ = AddMenu(file, "Reopen", "&Reopen");
  AddMenu(reopenMenu_, "ProjectReopen", "Pr&oject");
  reopenMenu_->addSeparator();
  for (int k = 0; k < 10; ++k) {
    const model::ReopenSubmenu s = model::ReopenSubmenuOf(k);
    AddMenu(reopenMenu_, s.name, s.caption);
  }
  QMenu* close = AddMenu(file, "Close1", "&Close...");
  AddItem(close, "CloseMainMatrix", "&Main Matrix", [this] { CloseAClick(ChildKind::Main); });
  AddItem(close, "CloseSecondMatrix", "&Second Matrix", [this] { CloseAClick(ChildKind::Second); });
  AddItem(close, "CloseGraphRowFile", "&Graph Row File", [this] { CloseAClick(ChildKind::Row); });
  AddItem(close, "CloseGraphColFile", "Graph &Col File", [this] { CloseAClick(ChildKind::Col); });
  AddItem(close, "CloseResultFile", "&Result File", [this] { CloseAClick(ChildKind::Result); });
  close->addSeparator();
  AddItem(close, "CloseAll1", "Cl&ose All", [this] { CloseAllClick(); });
  QMenu* save = AddMenu(file, "Save1", "&Save");
  AddItem(save, "SaveProject", "Pr&oject", [this] { SaveProjectClick(); });
  AddItem(save, "SaveMainMatrix", "&Main Matrix", [this] { SaveClick(ChildKind::Main); });
  AddItem(save, "SaveSecondMatrix", "&Second Matrix", [this] { SaveClick(ChildKind::Second); });
  QMenu* saveAs = AddMenu(file, "SaveAs1", "Sa&ve As...");
  AddItem(saveAs, "SaveProjectAs", "Pr&oject", [this] { SaveProjectAsClick(); });
  static constexpr std::array<std::pair<const char*, const char*>, 6> kSaveAsItems{
      {{"SaveAsMain", "&Main: "},
       {"SaveAsSecond", "&Second: "},
       {"SaveAsGraphRow", "&Graph Row: "},
       {"SaveAsGraphCol", "Graph &Col: "},
       {"SaveAsResult", "&Result: "},
       {"SaveAsResultTxt", "RESULT.&TXT"}}};
  for (int tag = 0; tag < 6; ++tag) {
    const auto& [name, caption] = kSaveAsItems[static_cast<std::size_t>(tag)];
    AddItem(saveAs, name, caption, [this, tag] { SaveAsClick(static_cast<FileItem>(tag)); });
  }
  MenuItem(QStringLiteral("SaveAsGraphRow"))->setShortcut(Qt::Key_F2);
  MenuItem(QStringLiteral("SaveAsResult"))->setShortcut(Qt::Key_F3);
  MenuItem(QStringLiteral("SaveAsMain"))->setShortcut(Qt::Key_F5);
  MenuItem(QStringLiteral("SaveAsSecond"))->setShortcut(Qt::Key_F6);
  AddItem(
      file, "AppendResults", "&Append Results", [this] { AppendResult(); }, Qt::Key_F4);
  file->addSeparator();
  QMenu* importM = AddMenu(file, "ImportMatrix", "&Import Matrix");
  AddCommand(importM, "ImportMainMatrix", "&Main Matrix", [](commands::AdvisorCommandHost& h) {
    commands::ImportMatrixClick(h, ChildKind::Main);
  });
  AddCommand(importM, "ImportSecondMatrix", "&Second Matrix", [](commands::AdvisorCommandHost& h) {
    commands::ImportMatrixClick(h, ChildKind::Second);
  });
  QMenu* exportM = AddMenu(file, "ExportMatrix", "&Export Matrix...");
  AddCommand(exportM, "ExportMainMatrix", "&Main Matrix",
             [](commands::AdvisorCommandHost& h) { commands::DoExportClick(h, ChildKind::Main); });
  AddCommand(exportM, "ExportSecondMatrix", "&Second Matrix", [](commands::AdvisorCommandHost& h) {
    commands::DoExportClick(h, ChildKind::Second);
  });
  QMenu* sw = AddMenu(file, "SwitchMatrix", "S&witch Matrix...");
  AddItem(sw, "MainToSecond", "&Main To Second",
          [this] { SwitchAMatrix(MatrixSwitch::MainToSecond); });
  AddItem(sw, "SecondToMain", "&Second To Main",
          [this] { SwitchAMatrix(MatrixSwitch::SecondToMain); });
  AddItem(sw, "SwapMainAndSecond", "S&wap Main And Second",
          [this] { SwitchAMatrix(MatrixSwitch::Swap); });
  file->addSeparator();
  QMenu* print = AddMenu(file, "Print1", "&Print...");
  static constexpr std::array<std::tuple<const char*, const char*, int>, 6> kPrintItems{
      {{"PrintMain", "&Main", Qt::SHIFT | Qt::Key_F5},
       {"PrintSecond", "&Second", Qt::SHIFT | Qt::Key_F6},
       {"PrintGraphRow", "&Graph Row", Qt::SHIFT | Qt::Key_F2},
       {"PrintGraphCol", "Graph &Col", 0},
       {"PrintResult", "&Result", Qt::SHIFT | Qt::Key_F3},
       {"PrintResultTxt", "RESULT.&TXT", Qt::SHIFT | Qt::Key_F4}}};
  for (int tag = 0; tag < 6; ++tag) {
    const auto& [name, caption, key] = kPrintItems[static_cast<std::size_t>(tag)];
    AddItem(
        print, name, caption, [this, tag] { PrintAFile(static_cast<FileItem>(tag)); },
        QKeySequence(key));
  }
  AddItem(file, "PrintSetup", "Pri&nt Setup...", [this] { PrintSetupClick(); });
  AddItem(file, "Font", "&Font...", [this] { FontClick(); });
  AddCommand(file, "MemoryRequirements", "&Memory Requirements",
             [this](commands::AdvisorCommandHost& h) {
               commands::MemoryRequirementsClick(h, ExecutablePath, model::AvailableMemory());
             });
  AddItem(file, "Delete1", "De&lete File", [this] { Delete1Click(); });
  file->addSeparator();
  AddItem(file, "Exit1", "E&xit", [this] { QMainWindow::close(); });

  // ---- Edit
  QMenu* edit = AddMenu(bar, "Edit", "&Edit");
  connect(edit, &QMenu::aboutToShow, this, [this] { EditClick(); });
  AddItem(
      edit, "Copy1", "&Copy", [this] { Copy1Click(); }, QKeySequence(Qt::CTRL | Qt::Key_C));
  AddItem(
      edit, "SelectAll1", "Select &All", [this] { SelectAllClick(); },
      QKeySequence(Qt::CTRL | Qt::Key_A));
  AddItem(
      edit, "SearchResults", "&Search Results...", [this] { Find1Click(); },
      QKeySequence(Qt::CTRL | Qt::Key_F));
  edit->addSeparator();
  QMenu* em = AddMenu(edit, "EditMatrix", "&Edit Matrix...");
  AddItem(em, "EditMatrixMain", "&Main Matrix", [this] { EditMatrixClick(ChildKind::Main); });
  AddItem(em, "EditMatrixSecond", "&Second Matrix", [this] { EditMatrixClick(ChildKind::Second); });
  QMenu* ee = AddMenu(edit, "EndEditingMatrix", "En&d Editing Matrix...");
  AddItem(ee, "EndEditingMain", "&Main Matrix", [this] { MatrixEndEditClick(ChildKind::Main); });
  AddItem(ee, "EndEditingSecond", "&Second Matrix",
          [this] { MatrixEndEditClick(ChildKind::Second); });
  QMenu* mp = AddMenu(edit, "MatrixParameters", "&Matrix Parameters...");
  AddItem(mp, "MatrixParamsMain", "&Main Matrix",
          [this] { MatrixParametersClick(ChildKind::Main); });
  AddItem(mp, "MatrixParamsSecond", "&Second Matrix",
          [this] { MatrixParametersClick(ChildKind::Second); });

  // ---- Advisor
  QMenu* advisor = AddMenu(bar, "Advisor", "&Advisor");
  AddCommand(advisor, "ShowCurrentProfile", "&Show Current Profile",
             &commands::ShowCurrentProfileClick);
  AddCommand(advisor, "AdvisorWizard", "&Wizard", &commands::WizardClick);

  // ---- Modify Data (modify_menu.cpp)
  CreateModifyMenu(bar);

  // ---- Summary
  QMenu* summary = AddMenu(bar, "Summary", "&Summary");
  AddCommand(summary, "CompactFormat1", "&Compact-Format Data Summary",
             &commands::CompactFormat1Click);
  AddCommand(summary, "RowColumnSummary", "&Row And Column Summary",
             &commands::RowColumnSummaryClick);
  AddCommand(summary, "OutlierAnalysis", "&Outlier Analysis", &commands::OutlierAnalysisClick);
  AddCommand(summary, "SummarySpeciesArea", "&Species-area Curves", &commands::Species1Click);
  AddCommand(summary, "SpeciesLists", "Species &Lists", &commands::SpeciesLists1Click);
  AddCommand(summary, "WriteDistanceMatrix", "&Write Distance Matrix",
             &commands::WriteDistanceMatrixClick);

  // ---- Ordination
  QMenu* ordination = AddMenu(bar, "Ordination", "&Ordination");
  AddCommand(ordination, "Bray", "&Bray-Curtis", &commands::BrayClick);
  AddCommand(ordination, "CCA", "&CCA", &commands::CCAClick);
  AddCommand(ordination, "DCA", "&DCA (DECORANA)", &commands::DCAClick);
  AddCommand(ordination, "NMS", "&NMS", &commands::NMSClick);
  AddCommand(ordination, "NMSScores", "NMS &Scores", &commands::NMSScoresClick);
  AddCommand(ordination, "PCA", "&PCA", &commands::PCAClick);
  AddCommand(ordination, "RA", "&RA", &commands::RAClick);
  AddCommand(ordination, "WeightedAveraging", "&Weighted Averaging",
             &commands::WeightedAveragingClick);

  // ---- Graph
  QMenu* graph = AddMenu(bar, "Graph", "&Graph");
  QMenu* ord = AddMenu(graph, "GraphOrdination", "&Graph Ordination");
  AddCommand(ord, "GraphOrdination2D", "&2D", &commands::GraphOrdinationClick);
  AddCommand(ord, "Graph3DOrdination", "&3D", &commands::Graph3DOrdinationClick);
  using W = commands::GraphWindowKind;
  for (const auto& [name, caption, kind] :
       {std::tuple{"ClusterDendogram", "&Cluster Dendrogram", W::Dendrogram},
        std::tuple{"TwoWayClusterDendogram", "&Two-way Cluster Dendrogram", W::TwoWayDendrogram},
        std::tuple{"OrderedMainMatrix", "&Ordered Main Matrix", W::OrderedMatrix},
        std::tuple{"GraphSpeciesAreaCurves", "&Species-area Curves", W::SpeciesCurves}})
    // After the dendrogram windows the menus follow what they opened or closed.
    AddCommand(graph, name, caption, [this, kind](commands::AdvisorCommandHost& h) {
      commands::ShowResultWindowClick(h, kind);
      if (kind == W::Dendrogram || kind == W::TwoWayDendrogram) UpdateMenus();
    });
  AddCommand(graph, "NMSStress", "&NMS Scree Plot", &commands::NMSStressClick);
  AddCommand(graph, "Scatterplots", "&Scatterplot", &commands::ScatterplotsClick);
  AddCommand(graph, "DominanceCurves", "D&ominance Curves", &commands::DominanceCurvesClick);
  AddCommand(graph, "ScatterplotMatrix", "Scatterplot &Matrix", &commands::ScatterplotMatrixClick);
  QMenu* distributions = AddMenu(graph, "Distributions", "&Distributions");
  AddCommand(distributions, "DistributionsMain", "&Main Matrix",
             [](commands::CommandHost& h) { commands::DistributionsClick(h, ChildKind::Main); });
  AddCommand(distributions, "DistributionsSecond", "&Second Matrix",
             [](commands::CommandHost& h) { commands::DistributionsClick(h, ChildKind::Second); });

  // ---- Groups
  QMenu* groups = AddMenu(bar, "Groups", "G&roups");
  AddCommand(groups, "ClusterAnalysis", "&Cluster Analysis", &commands::ClusterAnalysisClick);
  AddCommand(groups, "TwoWayClusterAnalysis", "&Two-way Cluster Analysis",
             &commands::TwoWayClusterAnalysisClick);
  AddCommand(groups, "MRPP", "&MRPP", &commands::MRPPClick);
  AddCommand(groups, "MRBP", "&Blocked MRPP (MRBP)", &commands::MRBPClick);
  AddCommand(groups, "TWINSPAN", "&TWINSPAN", &commands::TWINSPANClick);
  AddCommand(groups, "IndicatorSpeciesAnalysis", "&Indicator Species Analysis",
             &commands::IndicatorSpeciesAnalysisClick);
  AddCommand(groups, "MantelTest", "M&antel Test", &commands::MantelTestClick);
  AddCommand(groups, "PerMANOVA", "&PerMANOVA", &commands::PerMANOVAClick);

  // ---- Tools
  toolsMenu_ = AddMenu(bar, "Tools", "&Tools");
  AddItem(toolsMenu_, "AddModule", "&Add Module", [this] { AddModuleClick(); });
  AddItem(toolsMenu_, "RemoveModule", "&Remove Module", [this] { RemoveModuleClick(); });

  // ---- Window
  QMenu* window = AddMenu(bar, "Window", "&Window");
  connect(window, &QMenu::aboutToShow, this, [this, window] {
    UpdateMenus();
    ListChildWindows(window);
  });
  AddItem(window, "Tile1", "&Tile", [this] { Tile1Click(); });
  AddItem(window, "Cascade1", "C&ascade", [this] { Cascade1Click(); });
  AddItem(window, "Arrange1", "A&rrange", [this] { Arrange1Click(); });
  window->addSeparator();
  auto* group = new QActionGroup(this);
  static constexpr std::array<std::pair<const char*, const char*>, 3> kDisplay{
      {{"GraphRowOnly", "Graph R&ow File Only"},
       {"GraphColOnly", "Graph &Col File Only"},
       {"BothGraphFiles", "&Both Graph Files"}}};
  for (int i = 0; i < 3; ++i) {
    QAction* a =
        AddItem(window, kDisplay[static_cast<std::size_t>(i)].first,
                kDisplay[static_cast<std::size_t>(i)].second, [this, i] { GraphCheckClick(i); });
    a->setCheckable(true);
    a->setChecked(i == Settings.GraphFileDisplay);
    group->addAction(a);
    graphDisplay_[static_cast<std::size_t>(i)] = a;
  }
  split_ = AddItem(window, "Split", "&Split Vertically", [this] { SplitClick(); });
  window->addSeparator();
  AddItem(window, "CloseAll", "Cl&ose All", [this] { CloseAllClick(); });

  // ---- Options, Help
  QMenu* options = AddMenu(bar, "Options", "O&ptions");
  AddItem(options, "Preferences", "&Preferences...", [this] { PreferencesClick(); });
  QMenu* help = AddMenu(bar, "Help", "&Help");
  AddItem(
      help, "Contents1", "&Contents", [this] { Contents1Click(); }, Qt::Key_F1);
  AddItem(help, "FrequentlyAskedQuestions1", "&Frequently Asked Questions",
          [this] { FrequentlyAskedQuestions1Click(); });
  AddItem(help, "HowToUseHelp1", "&How To Use Help", [this] { HowToUseHelp1Click(); });
  help->addSeparator();
  AddItem(help, "TechnicalSupport1", "&Technical Support", [this] { TechnicalSupport1Click(); });
  AddItem(help, "InternetSupport1", "&Internet Support", [this] { InternetSupport1Click(); });
  AddItem(help, "About1", "&About", [this] { About1Click(); });
}

model::MenuInputs TMainForm::CurrentMenuInputs() const {
  model::MenuInputs in;
  for (ChildKind k : kAllChildKinds) in.open[ToIndex(k)] = windows_[k] != nullptr;
  in.editing = {ChildParams[ChildKind::Main].Editing, ChildParams[ChildKind::Second].Editing};
  in.resultTemporary = ChildParams[ChildKind::Result].Temporary;
  in.anyChild = MdiChildCount() > 0;
  in.projectOpen = !ProjectFileName.empty();
  in.hasPrinter = HasPrinter;
  in.reopenCounts[0] = static_cast<int>(Settings.ProjectHistory.size());
  for (int k = 0; k < 10; ++k) {
    const QMenu* m = findChild<QMenu*>(QString::fromLatin1(model::ReopenSubmenuOf(k).name));
    in.reopenCounts[static_cast<std::size_t>(k + 1)] =
        m ? static_cast<int>(m->actions().size()) : 0;
  }
  if (const QMenu* m = findChild<QMenu*>(QStringLiteral("ProjectReopen")))
    in.reopenCounts[0] = static_cast<int>(m->actions().size());
  in.moduleCount = static_cast<int>(Settings.ModuleList.size());
  in.dendrogramFile = !DendrogramFile.empty();
  in.twoWayFile = !TwoWayFile.empty();
  in.speciesAreaFile = !SpeciesAreaFile.empty();
  in.stressFile = !StressFile.empty();
  in.numCols = {ChildParams[ChildKind::Main].NumCols, ChildParams[ChildKind::Second].NumCols};
  in.splitVertically = Settings.SplitVertically;
  return in;
}

void TMainForm::UpdateMenus() {
  const model::MenuState st = model::ComputeMenuState(CurrentMenuInputs());
  for (int i = 0; i < model::kMenuItemCount; ++i) {
    const QString name = QString::fromLatin1(model::kMenuItemNames[static_cast<std::size_t>(i)]);
    const bool on = st.enabled[static_cast<std::size_t>(i)];
    if (name == QLatin1String("AppendResultsBtn")) {
      AppendResultsBtn->setEnabled(on);
    } else if (QAction* a = MenuItem(name)) {
      a->setEnabled(on);
    }
  }
  for (QAction* a : toolsMenu_->actions())
    if (a->property("Module").isValid()) a->setEnabled(st.modulesEnabled);
  split_->setText(QString::fromStdString(st.splitCaption));
}

model::HistoryList& TMainForm::HistoryOfKind(int kind) {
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
  model::PruneHistory(history, Settings.MainOptions.ReopenMaxFiles, [](const std::string& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
  });
  if (!sub) return;
  // With names alone in the entries, the folder of the entry under the mouse shows as a hint.
  const model::TMainOptions& o = Settings.MainOptions;
  sub->setToolTipsVisible(!o.ReopenFilePaths && o.ReopenFileHints);
  for (QAction* a : sub->actions()) {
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
    a->setProperty("Tag", kind);
    const std::string path = e.hint;
    connect(a, &QAction::triggered, this, [this, kind, path] { ReOpenClick(kind, path); });
  }
}

void TMainForm::UpdateReopenMenu() {
  for (int k = 0; k < 10; ++k) BuildReopenSubmenu(k, HistoryOfKind(k));
  BuildReopenSubmenu(model::kProjectKind, Settings.ProjectHistory);
}

void TMainForm::AddToHistory(int kind, model::HistoryList& history, const std::string& path) {
  model::SetDefaultPath(Paths, path);
  model::AddToHistory(history, path, Settings.MainOptions.ReopenMaxFiles);
  if (kind != model::kNoSubmenuKind) BuildReopenSubmenu(kind, history);
}

// The add-in modules as entries of the Tools menu after its two fixed entries and the
// separator "AddIn"; modules whose files are gone leave the list first.
void TMainForm::BuildToolsMenu() {
  const QList<QAction*> entries = toolsMenu_->actions();
  // Deleted at once (never from one of their own clicks), so that no stale entry of the
  // same name outlives the rebuild.
  for (qsizetype i = 2; i < entries.size(); ++i) delete entries[i];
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
    a->setProperty("Module", static_cast<int>(i));
    a->setProperty("HelpContext", model::kModuleEntryHelpContext);
    a->setStatusTip(QString::fromStdString(path));
    connect(a, &QAction::triggered, this, [this, i] { AddInClick(static_cast<int>(i)); });
  }
  UpdateMenus();
}

// The open child windows at the end of the Window menu; choosing one brings it to the front.
void TMainForm::ListChildWindows(QMenu* window) {
  for (QAction* a : window->actions()) {
    if (!a->property("ChildWindow").isValid()) continue;
    window->removeAction(a);
    a->deleteLater();
  }
  const QList<QMdiSubWindow*> children = MdiArea->subWindowList();
  if (children.isEmpty()) return;
  QAction* separator = window->addSeparator();
  separator->setProperty("ChildWindow", -1);
  for (int i = 0; i < children.size(); ++i) {
    QMdiSubWindow* w = children[i];
    QAction* a = window->addAction(QStringLiteral("&%1 ").arg(i + 1) + w->windowTitle());
    a->setProperty("ChildWindow", i);
    a->setCheckable(true);
    a->setChecked(w == MdiArea->activeSubWindow());
    connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
      if (!w) return;
      w->showNormal();
      MdiArea->setActiveSubWindow(w);
    });
  }
}

}  // namespace fw::gui

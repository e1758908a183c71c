// The main menu bar as one list of entries, and the rules of its enabled state, one line
// per entry, in the order of the menu. Parent entries follow from their children.
#include "fenwix/model/menu_state.h"

#include "fenwix/workfiles.h"

namespace fw::model {

namespace {

using K = MenuEntryKind;

// clang-format off
constexpr MenuEntry kMainMenu[] = {
    {0, K::Menu, "File", "&File"},
      {1, K::Menu, "New1", "&New"},
        {2, K::Item, "NewProject", "Pr&oject"},
        {2, K::Item, "NewMainMatrix", "&Main Matrix"},
        {2, K::Item, "NewSecondMatrix", "&Second Matrix"},
      {1, K::Menu, "Open1", "&Open"},
        {2, K::Item, "OpenProject", "Pr&oject"},
        {2, K::Item, "OpenMainMatrix", "&Main Matrix", "F7"},
        {2, K::Item, "OpenSecondMatrix", "&Second Matrix", "F8"},
        {2, K::Item, "OpenGraphRowFile", "&Graph Row File", "F9"},
        {2, K::Item, "OpenGraphColFile", "Graph &Col File"},
        {2, K::Item, "OpenResultFile", "&Result File", "F10"},
        {2, K::Separator},
        {2, K::Item, "DendrogramOpen", "&Dendrogram"},
        {2, K::Item, "DendrogramTwoWayOpen", "&Two Way Dendrogram"},
        {2, K::Item, "SpeciesAreaCurvesOpen", "S&pecies-area Curves"},
        {2, K::Item, "StressOpen", "&NMS Scree Plot"},
        {2, K::Item, "OpenDistributionsFile", "Distri&butions Plot"},
      {1, K::Filled, "Reopen", "&Reopen"},
      {1, K::Menu, "Close1", "&Close..."},
        {2, K::Item, "CloseMainMatrix", "&Main Matrix"},
        {2, K::Item, "CloseSecondMatrix", "&Second Matrix"},
        {2, K::Item, "CloseGraphRowFile", "&Graph Row File"},
        {2, K::Item, "CloseGraphColFile", "Graph &Col File"},
        {2, K::Item, "CloseResultFile", "&Result File"},
        {2, K::Separator},
        {2, K::Item, "CloseAll1", "Cl&ose All"},
      {1, K::Menu, "Save1", "&Save"},
        {2, K::Item, "SaveProject", "Pr&oject"},
        {2, K::Item, "SaveMainMatrix", "&Main Matrix"},
        {2, K::Item, "SaveSecondMatrix", "&Second Matrix"},
      {1, K::Menu, "SaveAs1", "Sa&ve As..."},
        {2, K::Item, "SaveProjectAs", "Pr&oject"},
        {2, K::Item, "SaveAsMain", "&Main: ", "F5"},
        {2, K::Item, "SaveAsSecond", "&Second: ", "F6"},
        {2, K::Item, "SaveAsGraphRow", "&Graph Row: ", "F2"},
        {2, K::Item, "SaveAsGraphCol", "Graph &Col: "},
        {2, K::Item, "SaveAsResult", "&Result: ", "F3"},
        {2, K::Item, "SaveAsResultTxt", "RESULT.&TXT"},
      {1, K::Item, "AppendResults", "&Append Results", "F4"},
      {1, K::Separator},
      {1, K::Menu, "ImportMatrix", "&Import Matrix"},
        {2, K::Item, "ImportMainMatrix", "&Main Matrix"},
        {2, K::Item, "ImportSecondMatrix", "&Second Matrix"},
      {1, K::Menu, "ExportMatrix", "&Export Matrix..."},
        {2, K::Item, "ExportMainMatrix", "&Main Matrix"},
        {2, K::Item, "ExportSecondMatrix", "&Second Matrix"},
      {1, K::Menu, "SwitchMatrix", "S&witch Matrix..."},
        {2, K::Item, "MainToSecond", "&Main To Second"},
        {2, K::Item, "SecondToMain", "&Second To Main"},
        {2, K::Item, "SwapMainAndSecond", "S&wap Main And Second"},
      {1, K::Separator},
      {1, K::Menu, "Print1", "&Print..."},
        {2, K::Item, "PrintMain", "&Main", "Shift+F5"},
        {2, K::Item, "PrintSecond", "&Second", "Shift+F6"},
        {2, K::Item, "PrintGraphRow", "&Graph Row", "Shift+F2"},
        {2, K::Item, "PrintGraphCol", "Graph &Col"},
        {2, K::Item, "PrintResult", "&Result", "Shift+F3"},
        {2, K::Item, "PrintResultTxt", "RESULT.&TXT", "Shift+F4"},
      {1, K::Item, "PrintSetup", "Pri&nt Setup..."},
      {1, K::Item, "Font", "&Font..."},
      {1, K::Item, "MemoryRequirements", "&Memory Requirements"},
      {1, K::Item, "Delete1", "De&lete File"},
      {1, K::Separator},
      {1, K::Item, "Exit1", "E&xit"},
    {0, K::Menu, "Edit", "&Edit"},
      {1, K::Item, "Copy1", "&Copy", "Ctrl+C"},
      {1, K::Item, "SelectAll1", "Select &All", "Ctrl+A"},
      {1, K::Item, "SearchResults", "&Search Results...", "Ctrl+F"},
      {1, K::Separator},
      {1, K::Menu, "EditMatrix", "&Edit Matrix..."},
        {2, K::Item, "EditMatrixMain", "&Main Matrix"},
        {2, K::Item, "EditMatrixSecond", "&Second Matrix"},
      {1, K::Menu, "EndEditingMatrix", "En&d Editing Matrix..."},
        {2, K::Item, "EndEditingMain", "&Main Matrix"},
        {2, K::Item, "EndEditingSecond", "&Second Matrix"},
      {1, K::Menu, "MatrixParameters", "&Matrix Parameters..."},
        {2, K::Item, "MatrixParamsMain", "&Main Matrix"},
        {2, K::Item, "MatrixParamsSecond", "&Second Matrix"},
    {0, K::Menu, "Advisor", "&Advisor"},
      {1, K::Item, "ShowCurrentProfile", "&Show Current Profile"},
      {1, K::Item, "AdvisorWizard", "&Wizard"},
    {0, K::Filled, "ModifyData", "&Modify Data"},
    {0, K::Menu, "Summary", "&Summary"},
      {1, K::Item, "CompactFormat1", "&Compact-Format Data Summary"},
      {1, K::Item, "RowColumnSummary", "&Row And Column Summary"},
      {1, K::Item, "OutlierAnalysis", "&Outlier Analysis"},
      {1, K::Item, "SummarySpeciesArea", "&Species-area Curves"},
      {1, K::Item, "SpeciesLists", "Species &Lists"},
      {1, K::Item, "WriteDistanceMatrix", "&Write Distance Matrix"},
    {0, K::Menu, "Ordination", "&Ordination"},
      {1, K::Item, "Bray", "&Bray-Curtis"},
      {1, K::Item, "CCA", "&CCA"},
      {1, K::Item, "DCA", "&DCA (DECORANA)"},
      {1, K::Item, "NMS", "&NMS"},
      {1, K::Item, "NMSScores", "NMS &Scores"},
      {1, K::Item, "PCA", "&PCA"},
      {1, K::Item, "RA", "&RA"},
      {1, K::Item, "WeightedAveraging", "&Weighted Averaging"},
    {0, K::Menu, "Graph", "&Graph"},
      {1, K::Menu, "GraphOrdination", "&Graph Ordination"},
        {2, K::Item, "GraphOrdination2D", "&2D"},
        {2, K::Item, "Graph3DOrdination", "&3D"},
      {1, K::Item, "ClusterDendogram", "&Cluster Dendrogram"},
      {1, K::Item, "TwoWayClusterDendogram", "&Two-way Cluster Dendrogram"},
      {1, K::Item, "OrderedMainMatrix", "&Ordered Main Matrix"},
      {1, K::Item, "GraphSpeciesAreaCurves", "&Species-area Curves"},
      {1, K::Item, "NMSStress", "&NMS Scree Plot"},
      {1, K::Item, "Scatterplots", "&Scatterplot"},
      {1, K::Item, "DominanceCurves", "D&ominance Curves"},
      {1, K::Item, "ScatterplotMatrix", "Scatterplot &Matrix"},
      {1, K::Menu, "Distributions", "&Distributions"},
        {2, K::Item, "DistributionsMain", "&Main Matrix"},
        {2, K::Item, "DistributionsSecond", "&Second Matrix"},
    {0, K::Menu, "Groups", "G&roups"},
      {1, K::Item, "ClusterAnalysis", "&Cluster Analysis"},
      {1, K::Item, "TwoWayClusterAnalysis", "&Two-way Cluster Analysis"},
      {1, K::Item, "MRPP", "&MRPP"},
      {1, K::Item, "MRBP", "&Blocked MRPP (MRBP)"},
      {1, K::Item, "TWINSPAN", "&TWINSPAN"},
      {1, K::Item, "IndicatorSpeciesAnalysis", "&Indicator Species Analysis"},
      {1, K::Item, "MantelTest", "M&antel Test"},
      {1, K::Item, "PerMANOVA", "&PerMANOVA"},
    {0, K::Menu, "Tools", "&Tools"},
      {1, K::Item, "AddModule", "&Add Module"},
      {1, K::Item, "RemoveModule", "&Remove Module"},
    {0, K::Menu, "Window", "&Window"},
      {1, K::Item, "Tile1", "&Tile"},
      {1, K::Item, "Cascade1", "C&ascade"},
      {1, K::Item, "Arrange1", "A&rrange"},
      {1, K::Separator},
      {1, K::Choice, "GraphRowOnly", "Graph R&ow File Only"},
      {1, K::Choice, "GraphColOnly", "Graph &Col File Only"},
      {1, K::Choice, "BothGraphFiles", "&Both Graph Files"},
      {1, K::Item, "Split", "&Split Vertically"},
      {1, K::Separator},
      {1, K::Item, "CloseAll", "Cl&ose All"},
    {0, K::Menu, "Options", "O&ptions"},
      {1, K::Item, "Preferences", "&Preferences..."},
    {0, K::Menu, "Help", "&Help"},
      {1, K::Item, "Contents1", "&Contents", "F1"},
      {1, K::Item, "FrequentlyAskedQuestions1", "&Frequently Asked Questions"},
      {1, K::Item, "HowToUseHelp1", "&How To Use Help"},
      {1, K::Separator},
      {1, K::Item, "TechnicalSupport1", "&Technical Support"},
      {1, K::Item, "InternetSupport1", "&Internet Support"},
      {1, K::Item, "About1", "&About"},
};
// clang-format on

}  // namespace

// The span points into a constant array that lives as long as the program, so it can be kept. The
// tree is flattened: the first field is the depth, and an entry's children are the deeper entries
// that follow it, up to the next one at its own depth or less. "New1" at depth 1 thus owns the
// three entries at depth 2 before "Open1". The two Filled entries, "Reopen" and "ModifyData", have
// no children in the table, though ComputeMenuState sets states for items such as ProjectReopen
// and TransformationsMain that are not listed in it.
std::span<const MenuEntry> MainMenu() { return kMainMenu; }

// Works out the whole state afresh from the inputs and keeps nothing between calls, so a change in
// windows, editing or files needs a new call. Single entries are decided from the inputs; some
// parents then read their children's results back, while others repeat the condition directly. A
// changed rule for a child may therefore need the same change in its parent.
MenuState ComputeMenuState(const MenuInputs& in) {
  using enum MenuItem;
  // An entry that no rule below sets keeps the value MenuState starts with. The single analyses
  // such as PCA or MRPP are among these; the rules decide only their parents, Ordination and
  // Groups.
  MenuState st;
  // The enumerator's number is the index into the enabled list. Setting an entry twice is allowed,
  // and the later call wins.
  auto set = [&](MenuItem i, bool v) { st.enabled[static_cast<std::size_t>(i)] = v; };
  // Reads what set has already stored, so a line that uses it must come after the lines for the
  // entries it asks about. Asked too early, it would return the starting value instead of the
  // rule's result.
  auto on = [&](MenuItem i) { return st[i]; };
  // The order of the open flags is fixed: main matrix, second matrix, graph row file, graph column
  // file, result file. The editing flags on the next line use the same first two places.
  const bool M = in.open[0], S = in.open[1], R = in.open[2], C = in.open[3], T = in.open[4];
  // RT only chooses between two entries for the same result window: when T is set, exactly one of
  // SaveAsResult and SaveAsResultTxt is on, and likewise for PrintResult and PrintResultTxt.
  // Without T, RT enables nothing.
  const bool EM = in.editing[0], ES = in.editing[1], RT = in.resultTemporary;

  // File > Reopen
  bool anyReopen = false;
  // The reopen items are reached by adding k to ProjectReopen, so their enumerators must stay
  // consecutive and in the order of reopenCounts. An enumerator put in between would shift the
  // states of those after it.
  for (int k = 0; k < kReopenListCount; ++k) {
    const bool has = in.reopenCounts[static_cast<std::size_t>(k)] > 0;
    set(static_cast<MenuItem>(static_cast<int>(ProjectReopen) + k), has);
    // The loop does not stop at the first list with files, because each list's own item still has
    // to be set. Counts of 0, 2 and 0 in the first three enable only the second of these, and that
    // one is enough to enable Reopen.
    anyReopen = anyReopen || has;
  }
  set(Reopen, anyReopen);

  // File > Close
  set(CloseMainMatrix, M);
  set(CloseSecondMatrix, S);
  set(CloseGraphRowFile, R);
  set(CloseGraphColFile, C);
  set(CloseResultFile, T);
  // One open window of the five kinds is enough. The same value serves the Close submenu and the
  // separate CloseAll entry, so the two cannot differ.
  const bool anyClose = M || S || R || C || T;
  set(Close1, anyClose);
  set(CloseAll, anyClose);

  // File > Save, Save As, Append Results
  set(SaveProject, in.projectOpen);
  set(SaveMainMatrix, M && EM);
  set(SaveSecondMatrix, S && ES);
  set(Save1, on(SaveProject) || on(SaveMainMatrix) || on(SaveSecondMatrix));
  set(SaveAsMain, M);
  set(SaveAsSecond, S);
  set(SaveAsGraphRow, R);
  set(SaveAsGraphCol, C);
  set(SaveAsResult, T && !RT);
  set(SaveAsResultTxt, T && RT);
  set(SaveAs1, true);  // its "Pr&oject" entry is always offered, even with no window open
  set(AppendResults, T && RT);
  set(AppendResultsBtn, T && RT);

  // File > Export Matrix, Switch Matrix
  set(ExportMainMatrix, M);
  set(ExportSecondMatrix, S);
  set(ExportMatrix, M || S);
  set(MainToSecond, M && !S);
  set(SecondToMain, S && !M);
  set(SwapMainAndSecond, M && S);
  set(SwitchMatrix, M || S);

  // File > Print
  set(PrintMain, M);
  set(PrintSecond, S);
  set(PrintGraphRow, R);
  set(PrintGraphCol, C);
  set(PrintResult, T && !RT);
  set(PrintResultTxt, T && RT);
  // The printer is asked about only for Print1 and PrintSetup. The entries inside the submenu
  // follow their windows alone, so without a printer PrintMain can be on while its parent Print1
  // is off.
  const bool anyPrint = M || S || R || C || T;
  set(Print1, in.hasPrinter && anyPrint);
  set(PrintSetup, in.hasPrinter && anyPrint);

  // Advisor, Edit, Window
  set(Advisor, M);
  set(AdvisorWizard, M);
  set(Edit, in.anyChild);
  set(Window, in.anyChild);
  set(EditMatrixMain, M && !EM);
  set(EditMatrixSecond, S && !ES);
  set(EndEditingMain, M && EM);
  set(EndEditingSecond, S && ES);
  set(MatrixParamsMain, M);
  set(MatrixParamsSecond, S);
  set(EditMatrix, on(EditMatrixMain) || on(EditMatrixSecond));
  set(EndEditingMatrix, on(EndEditingMain) || on(EndEditingSecond));
  set(MatrixParameters, M || S);
  set(SearchResults, T);

  // Modify Data
  set(ModifyData, M || S);
  // The main matrix alone decides these, including the filter entries whose names mention Second
  // or Both. Editing plays no part, so they stay on while the matrix is being edited.
  for (MenuItem i :
       {TransformationsMain, RelativizationsMain, TransposeMain, DeleteRowsMain, DeleteColumnsMain,
        ConstantMain, RandomSampleMain, ShuffleMain, DeleteRowsMainFilterMain,
        DeleteRowsSecondFilterMain, DeleteRowsBothFilterMain})
    set(i, M);
  // The mirror of the loop above, for the second matrix. An entry added to one list usually has
  // its partner in the other; the entries that need both matrices are set one by one further down.
  for (MenuItem i :
       {TransformationsSecond, RelativizationsSecond, TransposeSecond, DeleteRowsSecond,
        DeleteColumnsSecond, ConstantSecond, RandomSampleSecond, ShuffleSecond,
        DeleteRowsMainFilterSecond, DeleteRowsSecondFilterSecond, DeleteRowsBothFilterSecond})
    set(i, S);
  // These entries are spread over several menus but share one rule. The loop has to run before the
  // Graph line near the end, which reads DominanceCurves back. WeightedAveraging,
  // TwoWayClusterAnalysis and MantelTest have the same condition as their parents Ordination and
  // Groups.
  for (MenuItem i : {BealsSmoothing, AppendMatrix, WeightedAveraging, TwoWayClusterAnalysis,
                     MantelTest, DominanceCurves})
    set(i, M);
  set(DeleteRowsBoth, M && S);
  set(RandomSampleBoth, M && S);
  set(MultiplyMatrices, M && S);

  // Summary, Ordination, Groups, Tools
  for (MenuItem i : {RowColumnSummary, OutlierAnalysis, SummarySpeciesArea, SpeciesLists})
    set(i, M || S);
  set(Ordination, M);
  set(Groups, M);
  set(RemoveModule, in.moduleCount > 0);
  // A single flag kept apart from the enabled list. It follows the main matrix and not the number
  // of modules, which decides RemoveModule on the line above.
  st.modulesEnabled = M;

  // Graph
  set(GraphOrdination, M && R);
  set(Graph3DOrdination, M && R);
  // graphFiles[i] and GraphFileItems()[i] are paired by position, so both must keep the same
  // order. With every file present but no main matrix, ClusterDendogram, GraphSpeciesAreaCurves
  // and NMSStress are on and TwoWayClusterDendogram is off, being the one with needsMain set.
  for (std::size_t i = 0; i < GraphFileItems().size(); ++i) {
    // The span returned here is a temporary, but its elements are static, so the reference stays
    // valid after it is gone.
    const GraphFileItem& g = GraphFileItems()[i];
    set(g.item, in.graphFiles[i] && (M || !g.needsMain));
  }
  set(Scatterplots, M || S);
  set(Distributions, M || S);
  set(DistributionsMain, M);
  set(DistributionsSecond, S);
  // A closed matrix counts as 0 columns, whatever numCols still holds for it. The columns of both
  // are added up, so a main matrix with 2 and a second with 1 make 3 and enable ScatterplotMatrix,
  // while the main matrix alone, with 2, does not.
  const int columns = (M ? in.numCols[0] : 0) + (S ? in.numCols[1] : 0);
  set(ScatterplotMatrix, columns > 2);
  set(OrderedMainMatrix, M && (R || C));
  set(Graph, on(GraphOrdination) || on(ClusterDendogram) || on(TwoWayClusterDendogram) ||
                 on(GraphSpeciesAreaCurves) || on(NMSStress) || on(Scatterplots) ||
                 on(ScatterplotMatrix) || on(OrderedMainMatrix) || on(DominanceCurves));

  // The caption tells what choosing the entry will do next, so it names the opposite of the
  // present split. The fixed text in kMainMenu is the one for splitVertically being false, and has
  // to be replaced by this one when it is true.
  st.splitCaption = in.splitVertically ? "&Split Horizontally" : "&Split Vertically";
  return st;
}

// The extent of 4 is part of the return type, so a row added to or removed from the table does not
// compile until it is changed as well. ComputeMenuState also reads one graphFiles flag for each
// row.
std::span<const GraphFileItem, 4> GraphFileItems() {
  // Static because the returned span only points at the rows; an ordinary local array would be
  // gone once the function returns. The last field of a row is needsMain, which ties the entry to
  // an open main matrix in addition to its file.
  static constexpr GraphFileItem kItems[] = {
      {MenuItem::ClusterDendogram, 5, files::kDendrogram, false},
      {MenuItem::TwoWayClusterDendogram, 6, files::kTwoWay, true},
      {MenuItem::GraphSpeciesAreaCurves, 7, files::kSpeciesArea, false},
      {MenuItem::NMSStress, 8, files::kStress, false},
  };
  return kItems;
}

}  // namespace fw::model

// The rules of the main menu's enabled state, one line per entry, in the order of
// the menu. Parent entries follow from their children.
#include "fenwix/model/menu_state.h"

namespace fw::model {

const std::array<const char*, kMenuItemCount> kMenuItemNames{"ProjectReopen",
                                                             "MainMatrixReopen",
                                                             "SecondMatrixReopen",
                                                             "GraphRowFileReopen",
                                                             "GraphColFileReopen",
                                                             "ResultFileReopen",
                                                             "DendrogramReopen",
                                                             "TwoWayDendrogramReopen",
                                                             "SpeciesAreaCurvesReopen",
                                                             "NMSStressReopen",
                                                             "DistrbutionsReopen",
                                                             "Reopen",
                                                             "CloseMainMatrix",
                                                             "CloseSecondMatrix",
                                                             "CloseGraphRowFile",
                                                             "CloseGraphColFile",
                                                             "CloseResultFile",
                                                             "Close1",
                                                             "CloseAll",
                                                             "SaveProject",
                                                             "SaveMainMatrix",
                                                             "SaveSecondMatrix",
                                                             "Save1",
                                                             "SaveAsMain",
                                                             "SaveAsSecond",
                                                             "SaveAsGraphRow",
                                                             "SaveAsGraphCol",
                                                             "SaveAsResult",
                                                             "SaveAsResultTxt",
                                                             "SaveAs1",
                                                             "AppendResults",
                                                             "AppendResultsBtn",
                                                             "ExportMainMatrix",
                                                             "ExportSecondMatrix",
                                                             "ExportMatrix",
                                                             "MainToSecond",
                                                             "SecondToMain",
                                                             "SwapMainAndSecond",
                                                             "SwitchMatrix",
                                                             "PrintMain",
                                                             "PrintSecond",
                                                             "PrintGraphRow",
                                                             "PrintGraphCol",
                                                             "PrintResult",
                                                             "PrintResultTxt",
                                                             "Print1",
                                                             "PrintSetup",
                                                             "Advisor",
                                                             "AdvisorWizard",
                                                             "Edit",
                                                             "Window",
                                                             "EditMatrixMain",
                                                             "EditMatrixSecond",
                                                             "EndEditingMain",
                                                             "EndEditingSecond",
                                                             "MatrixParamsMain",
                                                             "MatrixParamsSecond",
                                                             "EditMatrix",
                                                             "EndEditingMatrix",
                                                             "MatrixParameters",
                                                             "SearchResults",
                                                             "ModifyData",
                                                             "TransformationsMain",
                                                             "RelativizationsMain",
                                                             "TransposeMain",
                                                             "DeleteRowsMain",
                                                             "DeleteColumnsMain",
                                                             "ConstantMain",
                                                             "RandomSampleMain",
                                                             "ShuffleMain",
                                                             "TransformationsSecond",
                                                             "RelativizationsSecond",
                                                             "TransposeSecond",
                                                             "DeleteRowsSecond",
                                                             "DeleteColumnsSecond",
                                                             "ConstantSecond",
                                                             "RandomSampleSecond",
                                                             "ShuffleSecond",
                                                             "DeleteRowsMainFilterMain",
                                                             "DeleteRowsMainFilterSecond",
                                                             "DeleteRowsSecondFilterMain",
                                                             "DeleteRowsSecondFilterSecond",
                                                             "DeleteRowsBothFilterMain",
                                                             "DeleteRowsBothFilterSecond",
                                                             "BealsSmoothing",
                                                             "AppendMatrix",
                                                             "WeightedAveraging",
                                                             "TwoWayClusterAnalysis",
                                                             "MantelTest",
                                                             "DominanceCurves",
                                                             "DeleteRowsBoth",
                                                             "RandomSampleBoth",
                                                             "MultiplyMatrices",
                                                             "RowColumnSummary",
                                                             "OutlierAnalysis",
                                                             "SummarySpeciesArea",
                                                             "SpeciesLists",
                                                             "Ordination",
                                                             "Groups",
                                                             "RemoveModule",
                                                             "GraphOrdination",
                                                             "Graph3DOrdination",
                                                             "ClusterDendogram",
                                                             "TwoWayClusterDendogram",
                                                             "GraphSpeciesAreaCurves",
                                                             "NMSStress",
                                                             "Scatterplots",
                                                             "Distributions",
                                                             "DistributionsMain",
                                                             "DistributionsSecond",
                                                             "ScatterplotMatrix",
                                                             "OrderedMainMatrix",
                                                             "Graph"};

MenuState ComputeMenuState(const MenuInputs& in) {
  using enum MenuItem;
  MenuState st;
  auto set = [&](MenuItem i, bool v) { st.enabled[static_cast<std::size_t>(i)] = v; };
  auto on = [&](MenuItem i) { return st[i]; };
  const bool M = in.open[0], S = in.open[1], R = in.open[2], C = in.open[3], T = in.open[4];
  const bool EM = in.editing[0], ES = in.editing[1], RT = in.resultTemporary;

  // File > Reopen
  bool anyReopen = false;
  for (int k = 0; k < kReopenListCount; ++k) {
    const bool has = in.reopenCounts[static_cast<std::size_t>(k)] > 0;
    set(static_cast<MenuItem>(static_cast<int>(ProjectReopen) + k), has);
    anyReopen = anyReopen || has;
  }
  set(Reopen, anyReopen);

  // File > Close
  set(CloseMainMatrix, M);
  set(CloseSecondMatrix, S);
  set(CloseGraphRowFile, R);
  set(CloseGraphColFile, C);
  set(CloseResultFile, T);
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
  for (MenuItem i :
       {TransformationsMain, RelativizationsMain, TransposeMain, DeleteRowsMain, DeleteColumnsMain,
        ConstantMain, RandomSampleMain, ShuffleMain, DeleteRowsMainFilterMain,
        DeleteRowsSecondFilterMain, DeleteRowsBothFilterMain})
    set(i, M);
  for (MenuItem i :
       {TransformationsSecond, RelativizationsSecond, TransposeSecond, DeleteRowsSecond,
        DeleteColumnsSecond, ConstantSecond, RandomSampleSecond, ShuffleSecond,
        DeleteRowsMainFilterSecond, DeleteRowsSecondFilterSecond, DeleteRowsBothFilterSecond})
    set(i, S);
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
  st.modulesEnabled = M;

  // Graph
  set(GraphOrdination, M && R);
  set(Graph3DOrdination, M && R);
  set(ClusterDendogram, in.dendrogramFile);
  set(TwoWayClusterDendogram, in.twoWayFile && M);
  set(GraphSpeciesAreaCurves, in.speciesAreaFile);
  set(NMSStress, in.stressFile);
  set(Scatterplots, M || S);
  set(Distributions, M || S);
  set(DistributionsMain, M);
  set(DistributionsSecond, S);
  const int columns = (M ? in.numCols[0] : 0) + (S ? in.numCols[1] : 0);
  set(ScatterplotMatrix, columns > 2);
  set(OrderedMainMatrix, M && (R || C));
  set(Graph, on(GraphOrdination) || on(ClusterDendogram) || on(TwoWayClusterDendogram) ||
                 on(GraphSpeciesAreaCurves) || on(NMSStress) || on(Scatterplots) ||
                 on(ScatterplotMatrix) || on(OrderedMainMatrix) || on(DominanceCurves));

  st.splitCaption = in.splitVertically ? "&Split Horizontally" : "&Split Vertically";
  return st;
}

}  // namespace fw::model

// Export of the 2-D ordination graph's working coordinates: the rows or columns as a
// graph score file (text) or as a data-matrix worksheet. Each file is written whole
// as a replacement, so a failure leaves an existing file as it was.
#include "fenwix/formats/charset.h"
#include "fenwix/formats/typed_text.h"
#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/save_names.h"
#include "fenwix/graph/score_export.h"
#include "fenwix/model/paths.h"
#include "fenwix/platform/files.h"

namespace fw::graph {

namespace {

constexpr int kScoresHelp = 4507;

}  // namespace

// The file to write the scores of rows (tag 0) or columns (1) to; false when cancelled.
bool TGraphMainForm::SaveScoresFileName(int tag, const char* filter, const char* ext,
                                        std::string& file) {
  OptionFileRequest r;
  r.Title = "Save " + text::toUtf8(tag == 0 ? RowEntity() : ColEntity()) + " Scores As";
  r.Filter = filter;
  r.DefaultExt = ext;
  r.HelpContext = kScoresHelp;
  const std::optional<std::string> chosen = AskSaveFile(host_, r);
  if (!chosen) return false;
  host_.SetDefaultPath(*chosen);
  file = *chosen;
  return true;
}

void TGraphMainForm::SaveScoresAsTextFileClick(int tag) {
  if (Kit().RunBusy) return;
  const std::vector<GraphPoint>* list =
      tag == 0 ? &Graph.RowPoints : (Graph.ColPoints ? &*Graph.ColPoints : nullptr);
  if (!list || list->empty()) return;
  std::string file;
  if (!SaveScoresFileName(tag, "Graph file (*.gph)|*.gph|All files (*.*)|*.*", "gph", file)) return;
  // The title goes into the file in the worksheets' set, as the engines write it and the
  // graph windows read it; one typed with a character that set lacks is refused by name.
  const text::TypedText title = text::typedText(Files.GraphTitle);
  if (!title.ok()) {
    host_.ShowError("The graph's title cannot be written into " + file + ": " + title.refusal +
                    ".");
    return;
  }
  host_.WorkingMsg(true);
  const std::vector<JointPlotItem>* joint =
      tag == 1 && Graph.BiplotLines && Graph.JointPlotList ? &*Graph.JointPlotList : nullptr;
  std::string bytes;
  for (const std::string& line : ScoresTextLines(title.bytes, *list, Graph.AxisCount, joint))
    bytes += line + "\r\n";
  const platform::WriteFailure f = platform::ReplaceFileContents(file, bytes);
  host_.WorkingMsg(false);
  if (f) host_.ShowError(model::FileAccessErrorMsg(file));
}

void TGraphMainForm::SaveAsSpreadsheetClick(int tag) {
  if (Kit().RunBusy) return;
  const std::vector<GraphPoint>* list =
      tag == 0 ? &Graph.RowPoints : (Graph.ColPoints ? &*Graph.ColPoints : nullptr);
  if (!list || list->empty()) return;
  std::string file;
  if (!SaveScoresFileName(tag, "Lotus 1-2-3 (*.wk1)|*.wk1", "wk1", file)) return;
  TSpreadParamsForm form(
      {"Axis 1", "Axis 2", "Axis 3"}, Files.HasAxis3, true,
      [this](AskKind, const std::string& text) {
        host_.ShowError(text);
        return true;
      },
      this);
  form.setWindowTitle(QString::fromStdString(model::FileNamePart(file) + " Parameters"));
  if (RunSmallDialog(form) != QDialog::Accepted) return;
  const std::optional<std::string> sheet = ScoresWorksheet(
      *list, Graph.AxisCount, RowEntity().bytes(), form.SpeciesName(), form.AxisNames());
  if (!sheet) {
    host_.ShowError("Too many points for a worksheet: at most " +
                    std::to_string(kMaxWorksheetPoints) + " rows can be saved.");
    return;
  }
  host_.WorkingMsg(true);
  const platform::WriteFailure f = platform::ReplaceFileContents(file, *sheet);
  host_.WorkingMsg(false);
  if (f) host_.ShowError(model::FileAccessErrorMsg(file));
}

// The row scores appended as columns of the second matrix: its worksheet rewritten whole
// (through TEMP2.WK1 in the working folder, then over the matrix's file), its window
// reading it again, and the graph's matrix data and joint plot following it.
void TGraphMainForm::AddToSecondClick() {
  GraphKit& kit = Kit();
  if (kit.RunBusy || !SecondMatrixOpen() || Graph.RowPoints.empty() || !EntitiesMatchMatrix(1))
    return;
  if (!host_.SecondMatrixSettled()) return;  // its unsaved edits first
  const std::string second = host_.Matrix(1).FileName;
  const std::string shortName = model::FileNamePart(second);
  if (AddedToSecond && !host_.Ask(Question::InformationYesNo,
                                  text::toUtf8(RowEntity()) + " already added to second matrix " +
                                      shortName + " .\rDo you want to append again?"))
    return;
  TSpreadParamsForm form(
      {"Axis 1", "Axis 2", "Axis 3"}, Files.HasAxis3, false,
      [this](AskKind, const std::string& text) {
        host_.ShowError(text);
        return true;
      },
      this);
  form.setWindowTitle(QString::fromStdString(shortName + " Parameters"));
  form.SetTakenNames(SheetColumnNames(second), shortName);
  if (RunSmallDialog(form) != QDialog::Accepted) return;
  host_.WorkingMsg(true);
  std::string bytes, error;
  if (!AppendScoresToSheet(second, Graph.RowPoints, Graph.AxisCount, form.AxisNames(), bytes,
                           error)) {
    host_.WorkingMsg(false);
    host_.ShowError(error);
    return;
  }
  if (const std::optional<std::string> failed =
          WriteAddedToSecond(host_.WorkingFolder(), second, bytes,
                             host_.Matrix(0).Open ? host_.Matrix(0).FileName : std::string())) {
    host_.WorkingMsg(false);
    host_.ShowError(*failed);
    return;
  }
  AddedToSecond = true;
  host_.SecondMatrixRewritten();
  kit.ReloadMatrixData(MatrixWhich::Second);
  // The groups are read again from the second matrix as it is now.
  const int chosen = kit.GroupVariable;
  MakeGroupingLists();
  if (kit.GroupingVariables && chosen >= 0 && chosen < int(kit.GroupingVariables->size()))
    kit.GroupVariable = chosen;
  MakeColorList(true);
  if (Graph.JointPlotList && !Graph.BiplotLines) {
    Graph.JointPlotList.reset();
    CreateJointPlotList();
    FormResize();
  }
  host_.WorkingMsg(false);
}

}  // namespace fw::graph

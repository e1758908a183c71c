// Envelope curves of the 2-D ordination graph: for every quantitative variable of the
// main and second matrix, the smoothed upper envelope along each chosen axis, written
// as a fixed-width or comma-delimited text file.
#include <QCheckBox>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/save_names.h"
#include "fenwix/graph/score_export.h"
#include "fenwix/model/paths.h"
#include "fenwix/platform/files.h"

namespace fw::graph {

namespace {
// One command runs from the checks to the finished file: it finds the usable matrices, lets the
// user choose matrices, axes and format, asks for a file name, and computes a curve for each 'Q'
// column on each chosen axis. The output is gathered in memory and written in a single call after
// the loops. The graph kit holds the data of one matrix at a time and shares it with the rest of
// the window, so the matrix held before is loaded again at the end.
constexpr int kEnvelopeSaveHelp = 38;
}  // namespace

void TGraphMainForm::SaveEnvelopeCurvesClick() {
  GraphKit& kit = Kit();
  // Past this test there is at least one row point, which the dereferenced minimum and maximum
  // below rely on.
  if (kit.RunBusy || Graph.RowPoints.empty()) return;
  const auto usable = [&](int m) {
    if (m == 1 && !SecondMatrixOpen()) return false;
    if (!EntitiesMatchMatrix(m)) return false;
    const std::optional<MatrixHeader> h = kit.OpenMatrix(static_cast<MatrixWhich>(m));
    if (h && h->ColTypes.find('Q') != std::string::npos) return true;
    host_.ShowError(host_.Matrix(m).Name + " matrix has no 'Q' variables.");
    return false;
  };
  // Both matrices are tested before the decision, so either can report its lack of 'Q' variables;
  // one usable matrix is enough to go on.
  const bool mainOk = usable(0);
  const bool secondOk = usable(1);
  if (!mainOk && !secondOk) return;
  model::TEnvelopeCurvesOptions& o = host_.EnvelopeCurvesOptions();
  TEnvelopeForm form(
      mainOk, secondOk, Graph.AxisCount,
      [this](AskKind, const std::string& text) { return host_.Ask(Question::ErrorYesNo, text); },
      this);
  form.MainMatrixCheckBox->setChecked(o.MM);
  form.SecondMatrixCheckBox->setChecked(o.SM);
  // These pointers tie the stored axis flags to the check boxes by position. The same arrays fill
  // the dialog, take its answers and later select the axes.
  const std::array<bool*, 3> ma{&o.MA1, &o.MA2, &o.MA3}, sa{&o.SA1, &o.SA2, &o.SA3};
  for (std::size_t a = 0; a < 3; ++a) {
    form.MAxisCheckBoxes[a]->setChecked(*ma[a]);
    form.SAxisCheckBoxes[a]->setChecked(*sa[a]);
  }
  form.FileFormatRadioGroup[o.FileFormat == 1 ? 1 : 0]->setChecked(true);
  form.MatrixCheckBoxClick();
  // Cancelling here leaves the options as they were. Cancelling the file dialog further down does
  // not, since the answers are stored by then.
  if (RunSmallDialog(form) != QDialog::Accepted) return;
  o.MM = form.MainMatrixCheckBox->isChecked();
  o.SM = form.SecondMatrixCheckBox->isChecked();
  for (std::size_t a = 0; a < 3; ++a) {
    *ma[a] = form.MAxisCheckBoxes[a]->isChecked();
    *sa[a] = form.SAxisCheckBoxes[a]->isChecked();
  }
  o.FileFormat = form.FileFormat();
  const bool csv = o.FileFormat == 1;
  OptionFileRequest r;
  r.Title = "Save Envelope Curves As";
  r.Filter = csv ? "Comma-delimited (*.csv)|*.csv|All files (*.*)|*.*"
                 : "Text file (*.txt)|*.txt|All files (*.*)|*.*";
  r.DefaultExt = csv ? "csv" : "txt";
  // A reference to the name kept for the chosen format, so assigning the new file leaves the other
  // format's name alone.
  std::string& remembered = csv ? o.CSVFileName : o.FixFileName;
  r.FileName = model::FileNamePart(remembered);
  r.Folder = std::filesystem::path(remembered).parent_path().string();
  r.HelpContext = kEnvelopeSaveHelp;
  const std::optional<std::string> chosen = AskSaveFile(host_, r);
  if (!chosen) return;
  const std::string file = *chosen;
  remembered = file;
  host_.WorkingMsg(true);
  // Noted before the loop, because LoadMatrixData replaces the data the kit holds.
  const bool hadData = kit.MatrixDataLoaded;
  const MatrixWhich held = kit.MatrixDataIndex;
  const model::TGraphOptions& go = host_.GraphOptions().GraphOptions;
  const double multiplier = ParseEnvelopeMultiplier(go.EnvelopeStdDev);
  std::string bytes;
  fw::csv::Out rows(fw::csv::File::EnvelopeCurves);
  for (int m = 0; m < 2; ++m) {
    // A stored tick can belong to a matrix that is not usable now, so both conditions count.
    const bool use = m == 0 ? (o.MM && mainOk) : (o.SM && secondOk);
    if (!use || !kit.LoadMatrixData(static_cast<MatrixWhich>(m))) continue;
    const std::optional<MatrixHeader> h = kit.OpenMatrix(static_cast<MatrixWhich>(m));
    if (!h) continue;
    const std::array<bool*, 3>& axes = m == 0 ? ma : sa;
    // Axes count from 1 in Coord but from 0 in the flags: axis 2 reads axes[1] and Coord[2]. The
    // flag arrays hold three entries, so AxisCount must not exceed 3.
    for (int a = 1; a <= Graph.AxisCount; ++a) {
      if (!*axes[static_cast<std::size_t>(a - 1)]) continue;
      std::vector<float> coords;
      for (const GraphPoint& p : Graph.RowPoints) coords.push_back(p.Coord[a]);
      const auto [lo, hi] = std::minmax_element(coords.begin(), coords.end());
      std::vector<std::string> names;
      std::vector<EnvelopeSeries> curves;
      // The shorter of the two lengths ends the loop: 5 columns with the types "QQC" look at three
      // columns and use two.
      for (int k = 0; k < h->NumCols && k < static_cast<int>(h->ColTypes.size()); ++k) {
        if (h->ColTypes[static_cast<std::size_t>(k)] != 'Q') continue;
        std::vector<float> values;
        // A row too short for this column gives 0 instead of being skipped, so the values stay in
        // step with the row points.
        for (const MatrixRow& row : kit.MatrixData)
          values.push_back(
              static_cast<std::size_t>(k) < row.size() ? row[static_cast<std::size_t>(k)] : 0.0f);
        // Values and coordinates must pair up one to one: with 10 points, 8 matrix rows gain two
        // zeros and 12 rows lose their last two.
        values.resize(coords.size(), 0.0f);
        names.push_back(h->ColNames[static_cast<std::size_t>(k)].bytes());
        curves.push_back(ComputeEnvelope(coords, values, *lo, *hi, go.Flexibility, multiplier));
      }
      if (csv)
        EnvelopeRows(a, names, curves, rows);
      else
        for (const std::string& line : EnvelopeLines(a, names, curves)) bytes += line + "\r\n";
    }
  }
  const platform::WriteFailure f = platform::ReplaceFileContents(file, csv ? rows.bytes() : bytes);
  // Runs after a failed write too. If no matrix was loaded before, the last one read here stays
  // loaded.
  if (hadData && kit.MatrixDataIndex != held) kit.LoadMatrixData(held);
  host_.WorkingMsg(false);
  if (f) host_.ShowError(model::FileAccessErrorMsg(file));
}

}  // namespace fw::graph

// Rotation of the shown axis pair of the 2-D ordination graph: by an entered angle,
// step by step, or onto the correlation vector of a variable of the main or second
// matrix. Each pair keeps its own total in whole degrees, which the coordinate
// engine applies to the raw scores whenever it recomputes.
#include <QToolButton>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/statistics.h"
#include "fenwix/graph/view_dialogs.h"
#include "fenwix/graph/view_setup.h"

namespace fw::graph {

void TGraphMainForm::Rotate(double angle) {
  ZeroLabelMoved();
  int& total = Graph.TotalRotation[Graph.AxisPair];
  total = AccumulateRotation(total, angle);
  if (auto* b = findChild<QToolButton*>(QStringLiteral("RotateSpeedButton")))
    b->setToolTip(QString::fromStdString(RotateHint(total)));
  RecalcCoordinates(Graph);
}

void TGraphMainForm::RotateSpeedButtonClick() {
  if (Kit().RunBusy) return;
  const bool second = SecondMatrixOpen();
  TRotateByForm form(second || RotateBy < 3 ? RotateBy : 0, second, this);
  if (RunSmallDialog(form) != QDialog::Accepted) return;
  RotateBy = form.RotateBy();
  switch (RotateBy) {
    case 0:
      RotateByAngleClick();
      break;
    case 1:
      RotateByAngleContinuousClick();
      break;
    case 2:
      RotateByVariableClick(0);
      break;
    case 3:
      RotateByVariableClick(1);
      break;
    default:
      break;
  }
}

void TGraphMainForm::RotateByAngleClick() {
  if (Kit().RunBusy) return;
  TRotateAForm form(RotationDegrees, Graph.TotalRotation[Graph.AxisPair], this);
  if (RunSmallDialog(form) != QDialog::Accepted) return;
  RotationDegrees = form.Degrees();
  Rotate(RotationDegrees / kDegreesPerRadian);
  UpdateScatterPlot();
}

void TGraphMainForm::RotateByAngleContinuousClick() {
  if (Kit().RunBusy) return;
  model::TGraphOptions& o = host_.GraphOptions().GraphOptions;
  TRepeatRotateForm form(
      o.ContinuousRotationDegrees, Graph.TotalRotation[Graph.AxisPair],
      [this](int degrees) {
        Rotate(degrees / kDegreesPerRadian);
        UpdateScatterPlot();
        return Graph.TotalRotation[Graph.AxisPair];
      },
      this);
  form.move(geometry().topLeft());
  form.setMinimumWidth(width());
  RunSmallDialog(form);
  o.ContinuousRotationDegrees = form.Degrees();
}

void TGraphMainForm::RotateByVariableClick(int matrix) {
  GraphKit& kit = Kit();
  if (kit.RunBusy) return;
  // Rows that do not match the graph are known before the variable is asked for.
  if (!EntitiesMatchMatrix(matrix)) return;
  const std::optional<MatrixHeader> header = kit.OpenMatrix(static_cast<MatrixWhich>(matrix));
  const text::SheetTexts names = header ? header->ColNames : text::SheetTexts{};
  TRotateByVarForm form(
      host_.Matrix(matrix).Name, host_.Matrix(matrix).RowEntity, names,
      [this](AskKind, const std::string& text) { return host_.Ask(Question::ErrorYesNo, text); },
      this);
  if (RunSmallDialog(form) != QDialog::Accepted) return;
  RotationVariable = form.Variable();
  const MatrixWhich which = static_cast<MatrixWhich>(matrix);
  if (!kit.LoadMatrixData(which)) {
    if (!kit.MatrixDataMessage.empty()) host_.ShowError(kit.MatrixDataMessage);
    return;
  }
  // A correlation that cannot be computed counts as 0.
  const auto r = [&](int axis) {
    const CorrelationResult c =
        PearsonWithColumn(Graph.RowPoints, kit.MatrixData, RotationVariable, axis, kit.MatrixTyped);
    return c.ok ? c.R : 0.0f;
  };
  const float angle = VariableAngle(r(Graph.ShownAxes[0]), r(Graph.ShownAxes[1]));
  RotationDegrees = AccumulateRotation(0, angle);
  Rotate(angle);
  if (matrix == 0 && (Graph.JointPlotList || kindButtons_[2]->isChecked()))
    kit.LoadMatrixData(MatrixWhich::Second);
  UpdateScatterPlot();
}

}  // namespace fw::graph

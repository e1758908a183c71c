/*
 * Shows the main matrix as a table ordered along one chosen axis. ReadData loads the matrix, hands
 * it with the row and column score files to view_, and refreshes the axis menu; LayoutPicture then
 * lays the table out, and PictureSize, Grid and PaintAndDraw work from that result. Choosing an
 * axis changes view_ and lays the picture out again without reading the files. Outlines, scrolling
 * and name editing come from the base window.
 */
#include "fenwix/results_gui/ordered_matrix_form.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>

#include "fenwix/graph/graph_state.h"

namespace fw::results_gui {

namespace {

// The window has no data file of its own: it reads the Row and Col windows' files.
const ResultWindowSpec kOrderedMatrixSpec{
    "TOrderedMatrixForm", "Ordered Main Matrix", 0, "", "", "", 7};

std::string ShortName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

TOrderedMatrixForm::TOrderedMatrixForm(ResultWindowHost& host, QWidget* parent)
    : TOrderedTableWindow(host, kOrderedMatrixSpec, "Begin Outline", parent) {
  setWindowTitle(QStringLiteral("Ordered Main Matrix"));
  Action("OpenGraph")->setVisible(false);
  Action("SaveFileAs")->setVisible(false);
  QMenu* file = MenuBar()->findChild<QMenu*>(QStringLiteral("File1"));
  file->actions()[2]->setVisible(false);  // the separator after them
  auto* axis = new QMenu(QStringLiteral("&Axis"), MenuBar());
  axis->setObjectName(QStringLiteral("TheAxis"));
  // "&Axis" follows "Grou&ps".
  MenuBar()->insertMenu(MenuBar()->actions()[3], axis);
  auto* group = new QActionGroup(axis);
  // Axes count from 1, and the number is part of the object name, by which UpdateAxisMenu finds
  // the item again.
  for (int a = 1; a <= resultcore::kOrderedAxes; ++a) {
    QAction* item = axis->addAction(QString::number(a));
    item->setObjectName(QStringLiteral("Axis%1").arg(a));
    item->setCheckable(true);
    group->addAction(item);
    connect(item, &QAction::triggered, this, [this, a] { AxisClick(a); });
  }
  // The base constructor tied outline cancelling to the menus that existed then; this one is newer
  // and needs its own connection.
  connect(axis, &QMenu::aboutToShow, this, [this] {
    CancelBoxClick();
    UpdateAxisMenu();
  });
  UpdateAxisMenu();
}

void TOrderedMatrixForm::UpdateAxisMenu() {
  for (int a = 1; a <= resultcore::kOrderedAxes; ++a) {
    QAction* item = Action(QStringLiteral("Axis%1").arg(a).toLatin1().constData());
    // With two axes read, items 1 and 2 are enabled and the higher ones are greyed.
    item->setEnabled(a <= view_.AxisCount());
    item->setChecked(a == view_.CurrentAxis());
  }
}

bool TOrderedMatrixForm::ReadData(const std::string&) {
  // The scores of the Row window only while it is open: a closed window leaves a name
  // behind that is not its file (and may be an earlier run's).
  const graph::GraphFileNames files = services_.GraphFiles();
  rowFile_ =
      files.RowOpen && !files.Row.empty() ? std::optional<std::string>(files.Row) : std::nullopt;
  colFile_ = files.Col;
  const std::optional<resultcore::MainMatrix> matrix = LoadMainMatrix();
  if (!matrix) {
    view_.Clear();
    return false;
  }
  services_.WorkingMsg(true);
  // Escape in the table window sets this flag to 1, so an earlier press is wiped before the read
  // starts.
  services_.Kit().AbortFlag = 0;
  const bool ok = view_.Read(
      rowFile_, colFile_, *matrix, [this](const std::string& e) { services_.ShowError(e); },
      services_.Kit().Poll());
  // Taken down before ok is tested, so that a failed read does not leave the message standing.
  services_.WorkingMsg(false);
  UpdateAxisMenu();
  if (!ok) return false;
  SetUpGrouping(view_.Rows().Names);
  FitWindowOnce();
  return true;
}

void TOrderedMatrixForm::SetCaption() {
  std::string caption = "Ordered Main Matrix";
  if (rowFile_) caption += " - " + ShortName(*rowFile_);
  if (colFile_) caption += " - " + ShortName(*colFile_);
  caption += " - Axis " + std::to_string(view_.CurrentAxis());
  setWindowTitle(QString::fromStdString(caption));
}

void TOrderedMatrixForm::AxisClick(int axis) {
  CancelBoxClick();
  // The axis changes first, because the caption and the menu below both read it back from view_.
  view_.SetAxis(axis);
  // The axis titles read the new axis; where the user moved them they stay.
  ForgetLabelText(resultcore::kTableLabelColumnAxis);
  ForgetLabelText(resultcore::kTableLabelRowAxis);
  SetCaption();
  UpdateAxisMenu();
  Relayout();
}

// The given size is ignored: the table's own layout decides it. FitPaintBox asks PictureSize, so
// the layout must come first.
void TOrderedMatrixForm::LayoutPicture(int, int) {
  view_.Layout(Style());
  FitPaintBox();
}

QSize TOrderedMatrixForm::PictureSize() const {
  const resultcore::OrderedLayout& L = view_.GetLayout();
  return L.Valid ? QSize(L.Width, L.Height) : QSize(1, 1);
}

// The pointer leads into view_'s layout, so callers fetch it afresh and test for null.
const resultcore::TableGrid* TOrderedMatrixForm::Grid() const {
  return view_.GetLayout().Valid ? &view_.GetLayout().Grid : nullptr;
}

const char* TOrderedMatrixForm::IdleHint() const {
  return "Left click element for value\rRight click elements for outline drawing menu";
}

void TOrderedMatrixForm::PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) {
  view_.PaintAndDraw(canvas, blackAndWhite, Printing());
}

}  // namespace fw::results_gui

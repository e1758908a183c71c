/*
 * Runs the window of a two-way dendrogram: ReadData() loads the main matrix and the dendrogram
 * file, checks one against the other and hands both to view_, which does the layout, the painting
 * and the hit tests. The mouse handlers share node_, nodeAt_ and nodeShown_: a move over a tree
 * node marks it, and a press acts on the marked node, so a press without an earlier hit does
 * nothing here. node_ and nodeAt_ mean something only while nodeShown_ is true, so showing,
 * reading and flipping all reset that flag.
 */
#include "fenwix/results_gui/twoway_form.h"

#include <QMouseEvent>

#include "fenwix/graph/graph_state.h"
#include "fenwix/model/paths.h"

namespace fw::results_gui {

namespace {

const ResultWindowSpec kTwoWaySpec{"TDendrogramTwoWayGraphForm",
                                   "Cluster Analysis Two-way Dendrogram",
                                   kTwoWayKind,
                                   "Save Two-way Dendrogram As",
                                   "Dendrogram two way file (*.twd)|*.twd",
                                   "twd",
                                   4};

constexpr const char* kDateQuestion =
    "Main matrix file date does not match the date on matrix used to create the "
    "dendrogram.\rDo you wish to continue?";

}  // namespace

TDendrogramTwoWayGraphForm::TDendrogramTwoWayGraphForm(ResultWindowHost& host, QWidget* parent)
    : TOrderedTableWindow(host, kTwoWaySpec, "Start Drawing Outline", parent) {
  setWindowTitle(QStringLiteral("Cluster Analysis Two-way Dendrogram"));
  Action("OpenGraph")->setText(QStringLiteral("&Open Data For Graph..."));
}

void TDendrogramTwoWayGraphForm::showEvent(QShowEvent* event) {
  nodeShown_ = false;
  TOrderedTableWindow::showEvent(event);
}

bool TDendrogramTwoWayGraphForm::ReadData(const std::string& file) {
  view_.Clear();
  nodeShown_ = false;
  const std::optional<resultcore::MainMatrix> matrix = LoadMainMatrix();
  if (!matrix) return false;
  services_.WorkingMsg(true);
  // Cleared before the reader gets the kit's poll, so that a stop left over from an earlier run
  // does not end this one.
  services_.Kit().AbortFlag = 0;
  dendro::TwoWayDendrogram d;
  const dendro::ReadOutcome r = dendro::readTwoWay(file, d, services_.Kit().Poll());
  services_.WorkingMsg(false);
  if (!r) {
    const std::string message = dendro::twoWayMessage(file, r);
    if (!message.empty()) services_.ShowError(message);
    // An invalid file is forgotten, so the Graph menu no longer offers it.
    if (r.status == dendro::ReadStatus::Invalid) host_.SetDataFile(kTwoWayKind, std::string());
    return false;
  }
  // Stands before Set(), which takes d by move. A different stamp is only a warning; if the user
  // declines, the view stays empty because Clear() has already run.
  if (d.dateStamp != model::FileDateStamp(services_.Matrix(0).FileName) &&
      !services_.Ask(graph::Question::WarningYesNo, kDateQuestion))
    return false;
  const int rows = matrix->Rows;
  switch (view_.Set(std::move(d), *matrix)) {
    case resultcore::TwoWayView::ReadFailure::None:
      SetUpGrouping(view_.File().rows.names);
      FitWindowOnce();
      return true;
    // A wrong row count leaves the file registered with the host; any other failure of Set() is
    // reported as an invalid file and the name is forgotten.
    case resultcore::TwoWayView::ReadFailure::RowCount:
      services_.ShowError("Rows of main matrix of " + std::to_string(rows) +
                          " does not match rows of dendrogram graph file.");
      return false;
    default: {
      dendro::ReadOutcome invalid;
      invalid.status = dendro::ReadStatus::Invalid;
      services_.ShowError(dendro::twoWayMessage(file, invalid));
      host_.SetDataFile(kTwoWayKind, std::string());
      return false;
    }
  }
}

bool TDendrogramTwoWayGraphForm::SaveDataFile(const std::string& target) {
  if (dendro::writeTwoWay(target, view_.File())) return true;
  services_.ShowError(model::FileAccessErrorMsg(target));
  return false;
}

void TDendrogramTwoWayGraphForm::LayoutPicture(int, int) {
  // The picture's size comes from the layout and not from the two arguments, so the paint box is
  // fitted only afterwards.
  view_.Layout(Style());
  FitPaintBox();
}

QSize TDendrogramTwoWayGraphForm::PictureSize() const {
  const resultcore::TwoWayLayout& L = view_.GetLayout();
  return L.Valid ? QSize(L.Width, L.Height) : QSize(1, 1);
}

const resultcore::TableGrid* TDendrogramTwoWayGraphForm::Grid() const {
  // Points into the layout that view_ holds, so the caller does not own it; null while there is no
  // valid layout.
  return view_.GetLayout().Valid ? &view_.GetLayout().Grid : nullptr;
}

const char* TDendrogramTwoWayGraphForm::IdleHint() const {
  return "Left click element or node for value\rRight click elements for outline drawing "
         "menu\rRight click node to flip order";
}

void TDendrogramTwoWayGraphForm::PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) {
  view_.PaintAndDraw(canvas, blackAndWhite, Printing());
}

void TDendrogramTwoWayGraphForm::PaintScreenOverlay(graph::Canvas& canvas) {
  TOrderedTableWindow::PaintScreenOverlay(canvas);
  if (nodeShown_) view_.PaintButton(canvas, nodeAt_);
}

void TDendrogramTwoWayGraphForm::NodeMouseMove(graph::Point p) {
  if (!view_.Loaded()) return;
  const std::optional<resultcore::TreeNode> hit = view_.NodeAt(p);
  if (hit) {
    const graph::Point at = view_.NodePoint(*hit);
    // Repaints only when the mark appears or moves to another point, not on every move within one
    // node.
    if (!nodeShown_ || !(at == nodeAt_)) {
      node_ = *hit;
      nodeAt_ = at;
      nodeShown_ = true;
      Repaint();
    }
  } else if (nodeShown_) {
    nodeShown_ = false;
    Repaint();
  }
}

bool TDendrogramTwoWayGraphForm::NodeMouseDown(QMouseEvent* e) {
  // An outline that is armed but not yet being dragged goes before a marked node. Past this test
  // the press counts as handled, even for a button that does nothing.
  if (!nodeShown_ || (OutlineArmed() && !OutlineDragging())) return false;
  if (e->button() == Qt::LeftButton) {
    ShowHintNow(text::SheetText::fromBytes(view_.NodeHint(node_)));
  } else if (e->button() == Qt::RightButton) {
    // A flip moves nodes, so the old mark is dropped before the new layout; the pointer, which has
    // not moved, is then tested again to mark the node now under it.
    view_.SwapSubtrees(node_);
    nodeShown_ = false;
    Relayout();
    const QPoint q = e->position().toPoint();
    NodeMouseMove({q.x(), q.y()});
  }
  return true;
}

}  // namespace fw::results_gui

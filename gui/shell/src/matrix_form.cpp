// The matrix window.
#include "fenwix/gui/matrix_form.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMdiArea>
#include <QTableView>
#include <QTimer>

#include <algorithm>

#include "fenwix/gui/main_form.h"
#include "fenwix/gui/matrix_model.h"
#include "fenwix/shell/paths.h"
#include "fenwix/shell/shell_messages.h"
#include "fenwix/shell/window_layout.h"

namespace fw::gui {

TMatrixForm::TMatrixForm(TMainForm& main) : QMdiSubWindow(nullptr), main_(main) {
  setObjectName(QStringLiteral("MatrixForm"));
  setWindowTitle(QStringLiteral("Matrix"));
  setAttribute(Qt::WA_DeleteOnClose);
  StringGrid1 = new QTableView(this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  Model = new MatrixModel(Sheet, this);
  Model->SetOnFailure([this] { CouldNotAccess(); });
  StringGrid1->setModel(Model);
  StringGrid1->setFrameShape(QFrame::NoFrame);
  StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setTextElideMode(Qt::ElideNone);  // a long text is cut, as in the grid it replaces
  StringGrid1->setWordWrap(false);
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setWidget(StringGrid1);
}

TMatrixForm::~TMatrixForm() = default;

void TMatrixForm::SetupIndex() {
  Sheet.SetupIndex(FullScan);
  if (!FullScan || !Params) return;
  const shell::SheetParams& p = Sheet.Params;
  Params->NumRows = p.NumRows;
  Params->NumCols = p.NumCols;
  Params->RowEntity = p.RowEntity;
  Params->ColEntity = p.ColEntity;
  Params->RowNames = p.RowNames;
  Params->ColNames = p.ColNames;
  Params->ColTypes.clear();
  for (char t : p.ColTypes) Params->ColTypes.emplace_back(1, t);
}

void TMatrixForm::SetupWindow() {
  SetupIndex();
  const int cols = std::max(Sheet.GridCols, Params ? Params->NumCols + 1 : 0);
  const int rows = std::max(Sheet.GridRows, Params ? Params->NumRows + 4 : 0);
  Model->Reset(rows, cols);
  if (cols > 1 && rows > 4) StringGrid1->setCurrentIndex(Model->index(4, 1));
}

void TMatrixForm::PositionWindow() {
  Params = main_.CurrentChild;
  setGeometry(Params->Left, Params->Top, Params->Width, Params->Height);
  SetCaption();
}

void TMatrixForm::SetCaption() {
  if (Params) setWindowTitle(QString::fromStdString(shell::MatrixCaption(Params->Name, Params->FileName)));
}

void TMatrixForm::SetWidths() {
  if (!Params) return;
  StringGrid1->horizontalHeader()->setDefaultSectionSize(Params->ColWidth);
  StringGrid1->verticalHeader()->setDefaultSectionSize(Params->RowHeight);
}

void TMatrixForm::SetFont() {
  const shell::TChildFont& f = main_.Settings.ChildFonts[0];
  QFont font(QString::fromStdString(f.Name), f.Size);
  font.setStyleHint(QFont::Monospace);
  font.setBold(f.Style & 1);
  font.setItalic(f.Style & 2);
  StringGrid1->setFont(font);
  const int minHeight = QFontMetrics(font).height() + 4;
  if (Params && Params->RowHeight < minHeight) Params->RowHeight = minHeight;
  SetWidths();
}

bool TMatrixForm::GetCell(int col, int row, std::string& text) const {
  return Sheet.GetCell(col, row, text);
}

QString TMatrixForm::CellText(int col, int row) const {
  return Model->data(Model->index(row, col), Qt::DisplayRole).toString();
}

void TMatrixForm::SelectCell(int col, int row, bool toTop) {
  const QModelIndex index = Model->index(row, col);
  if (!index.isValid()) return;
  StringGrid1->setCurrentIndex(index);
  StringGrid1->scrollTo(index, toTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

void TMatrixForm::CouldNotAccess() {
  if (closed_) return;
  Sheet.Unreadable = true;
  main_.services.messages->Show(QString::fromStdString(shell::msg::CouldNotAccess(Sheet.WkFileName.string())),
                                MsgIcon::Error, MsgButtons::Ok);
  close();
}

bool TMatrixForm::FormCloseQuery() {
  if (!Params) return true;
  if (Params->Editing && !main_.EditedOK(Params->Index)) return false;
  if (!main_.ModifiedOK(Params->Index)) return false;
  if (!isMinimized() && !isMaximized()) {
    Params->Width = width(), Params->Height = height();
    Params->Top = y(), Params->Left = x();
  }
  return true;
}

void TMatrixForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  if (!Params) return;
  Params->RowNames.clear();
  Params->ColNames.clear();
  Params->ColTypes.clear();
  Params->Form = nullptr;
  Params->FileName = shell::FolderPart(Params->FileName);
  Params->ShortName.clear();
  main_.UpdatePanels();
}

void TMatrixForm::closeEvent(QCloseEvent* event) {
  if (!closed_ && !Sheet.Unreadable && !FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  QMdiSubWindow::closeEvent(event);
  // The menus see the window gone once it has left the MDI area.
  QTimer::singleShot(0, &main_, [m = &main_] { m->UpdateMenus(); });
}

}  // namespace fw::gui

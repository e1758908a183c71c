// Editing a matrix in its window: edit mode (every cell editable, typed texts override
// the file's cells), leaving it, the matrix parameters, a new matrix that lives only in
// the grid until saved, and writing the edited matrix through the worksheet writer
// (the grid's typed cells merged with the file's cell records).
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "child_state.h"
#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/formats/text.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/cellref.h"
#include "fenwix/model/celltext.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/wksave.h"
#include "fenwix/shell/frozen_panes.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/workfiles.h"
#include "shell_parts.h"

namespace fw::gui {

namespace fs = std::filesystem;

namespace {

using parts::kUntitled;
using parts::Q;

// The grid of a matrix window as the worksheet writer reads it.
class ModelGrid final : public model::GridText {
 public:
  explicit ModelGrid(const MatrixModel& m) : m_(m) {}
  int RowCount() const override { return m_.rowCount(); }
  int ColCount() const override { return m_.columnCount(); }
  std::string Text(int col, int row) const override {
    // A typed text the worksheet cannot hold was refused when its cell was left.
    const fw::text::Converted typed = ToWorksheet(m_.Typed(col, row));
    return typed.ok ? typed.text : m_.Typed(col, row).toLatin1().toStdString();
  }

 private:
  const MatrixModel& m_;
};

// Applies the record's counts and entity names to the grid: the grid takes the new size
// (cells beyond it dropped), and each definition cell that differs from what the cell
// shows is typed in. True (and the window modified) when a value was typed.
bool SetParameters(TMatrixForm& m, const TChildParams& r) {
  MatrixModel& model = *m.Model;
  const int rows = r.NumRows + 4, cols = r.NumCols + 1;
  for (int row = 0; row < model.rowCount(); ++row)
    for (int col = 0; col < model.columnCount(); ++col)
      if ((row >= rows || col >= cols) && !model.Typed(col, row).isEmpty())
        model.SetTyped(col, row, {});
  model.Resize(rows, cols);
  bool changed = false;
  auto put = [&](int col, int row, const text::SheetText& value) {
    if (m.CellText(col, row) == FromWorksheet(value)) return;
    model.SetTyped(col, row, FromWorksheet(value));
    changed = true;
  };
  put(0, 0, text::SheetText::fromBytes(std::to_string(r.NumRows)));
  put(0, 1, text::SheetText::fromBytes(std::to_string(r.NumCols)));
  put(1, 0, r.RowEntity);
  put(1, 1, r.ColEntity);
  if (changed) m.Modified = true;
  return changed;
}

// The name cells: the column names (row 4 of the sheet, column B on) and the row names
// (column A, row 5 on).
bool IsNameCell(int col, int row) {
  return (row == 3 && col >= 1) || (col == 0 && row >= MatrixModel::kFixedRows);
}

// The name of name cell (col, row) as the grid holds it, in the worksheets' set: the text
// typed there, else the file's.
std::string GridName(const MatrixModel& model, int col, int row) {
  const QString typed = model.Typed(col, row);
  if (!typed.isEmpty()) {
    const fw::text::Converted t = ToWorksheet(typed);
    return t.ok ? t.text : std::string();
  }
  if (col > 0) return model.SheetCell(col, row);
  const std::vector<std::string>& names = model.SheetRowNames();
  const auto k = static_cast<std::size_t>(row - MatrixModel::kFixedRows);
  return k < names.size() ? names[k] : std::string();
}

// A name cell as the user finds it: "row 3 (cell A7)", "column 2 (cell C4)".
std::string NamePlace(int col, int row) {
  return (col == 0 ? "row " + std::to_string(row - 3) : "column " + std::to_string(col)) +
         " (cell " + model::CellRef(col, row) + ")";
}

std::string Capitalized(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// Two names of one line that are one name to the analyses (fw::text::sameShortName): how
// the second (at `other`) stands to the first, and why the two cannot both be kept.
struct NamePair {
  std::string said;  // " has that name." or " is named "...", the same in its first 8 ..."
  std::string why;
};
NamePair PairText(std::string_view name, std::string_view otherName, bool rows) {
  using fw::text::toUtf8;
  using fw::text::trimControls;
  if (trimControls(name) == trimControls(otherName))
    return {" has that name.", std::string("The results of two ") + (rows ? "rows" : "columns") +
                                   " of one name could not be told apart."};
  return {" is named \"" + toUtf8(std::string(trimControls(otherName))) +
              "\", the same in its first " + std::to_string(model::kNameWidth) + " characters.",
          "The analyses keep " + std::to_string(model::kNameWidth) +
              " characters of a name, so their results would show both as \"" +
              toUtf8(std::string(fw::text::shortNameKey(name))) + "\"."};
}

// The refusal of `name` (worksheet bytes) typed into name cell (col, row) when another
// name cell of its line holds a name that is one with it to the analyses; empty when none
// does. The row names are compared with the row names, the column names with the column
// names.
std::string TypedNameClash(const MatrixModel& model, int col, int row, const std::string& name) {
  const std::string_view key = fw::text::shortNameKey(name);
  if (key.empty()) return {};
  const bool rows = col == 0;
  const int first = rows ? MatrixModel::kFixedRows : 1;
  const int end = rows ? model.rowCount() : model.columnCount();
  for (int k = first; k < end; ++k) {
    const int c = rows ? 0 : k, r = rows ? k : 3;
    if (c == col && r == row) continue;
    const std::string other = GridName(model, c, r);
    if (fw::text::shortNameKey(other) != key) continue;
    const NamePair pair = PairText(name, other, rows);
    return Capitalized(NamePlace(col, row)) + " cannot take the name \"" +
           fw::text::toUtf8(std::string(fw::text::trimControls(name))) + "\": " + NamePlace(c, r) +
           pair.said + "\r\r" + pair.why +
           " Type another name, or press Esc to put back the one the cell had.";
  }
  return {};
}

// The refusal of new counts `r` (from the Matrix Parameters dialog) that would bring back
// into the grid a row or column the file holds, whose name is one to the analyses with a
// name typed into the grid meanwhile; empty when the counts bring back no such name. A
// name the user typed is never made a duplicate behind their back.
std::string ReturningNameClash(const MatrixModel& model, const TChildParams& r) {
  for (const bool rows : {true, false}) {
    const int first = rows ? MatrixModel::kFixedRows : 1;
    const int shown = rows ? model.rowCount() : model.columnCount();
    const int wanted = rows ? r.NumRows + MatrixModel::kFixedRows : r.NumCols + 1;
    if (wanted <= shown) continue;
    const auto cell = [rows](int k) { return rows ? QPoint(0, k) : QPoint(k, 3); };
    // The names typed into the line, by their key.
    std::unordered_map<std::string, std::pair<int, std::string>> typed;
    for (int k = first; k < shown; ++k) {
      const QPoint at = cell(k);
      if (model.Typed(at.x(), at.y()).isEmpty()) continue;
      std::string name = GridName(model, at.x(), at.y());
      std::string key(fw::text::shortNameKey(name));
      if (!key.empty()) typed.try_emplace(std::move(key), k, std::move(name));
    }
    if (typed.empty()) continue;
    for (int k = std::max(shown, first); k < wanted; ++k) {
      const QPoint at = cell(k);
      const std::string name = GridName(model, at.x(), at.y());
      const auto found = typed.find(std::string(fw::text::shortNameKey(name)));
      if (found == typed.end()) continue;
      const QPoint mine = cell(found->second.first);
      const std::string& given = found->second.second;
      const NamePair pair = PairText(given, name, rows);
      const std::string count =
          rows ? std::to_string(r.NumRows) + " rows" : std::to_string(r.NumCols) + " columns";
      return "The matrix cannot have " + count + " while " + NamePlace(mine.x(), mine.y()) +
             " is named \"" + fw::text::toUtf8(std::string(fw::text::trimControls(given))) +
             "\": " + NamePlace(at.x(), at.y()) + ", which the file holds," + pair.said + "\r\r" +
             pair.why + " Rename " + NamePlace(mine.x(), mine.y()) + " first.";
    }
  }
  return {};
}

bool IsDataCell(const QModelIndex& at) {
  return at.column() > 0 && at.row() >= MatrixModel::kFixedRows;
}
bool IsDefinitionCell(const QModelIndex& at) {
  return at.isValid() && at.column() <= 1 && at.row() <= 1;
}

// The grid's editor: a data cell takes only the keys of a real number (digits, sign,
// exponent and the decimal separator of the locale or "."), and what is typed there is
// stored with "." so that it saves as a number in any locale. Opening the editor begins
// the window's in-place edit of the cell; Esc puts back what the cell held when it began.
class CellEditDelegate final : public NumberCellDelegate {
 public:
  CellEditDelegate(TMatrixForm& form, QObject* parent) : NumberCellDelegate(parent), m_(form) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& at) const override {
    QWidget* w = NumberCellDelegate::createEditor(parent, option, at);
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && IsDataCell(at)) {
      const QString keys =
          QStringLiteral("[0-9+\\-eE.%1]*").arg(QRegularExpression::escape(Separator()));
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression(keys), edit));
    }
    const QPoint cell(at.column(), at.row());
    if (!m_.EditTextFetched || m_.EditCell != cell) {
      m_.EditCell = cell;
      m_.EditStartText = m_.Model->Typed(cell.x(), cell.y());
    }
    m_.EditTextFetched = true;
    editor_ = w;
    editorAt_ = at;
    return w;
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& at) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || !IsDataCell(at)) return NumberCellDelegate::setModelData(editor, model, at);
    QString text = edit->text();
    text.replace(Separator(), QStringLiteral("."));
    model->setData(at, text, Qt::EditRole);
  }
  // An editor still open on `at` gives the cell its text (a key that moves the cell reaches
  // the grid before the editor is closed).
  void Commit(const QModelIndex& at) {
    if (OpenOn(at)) emit commitData(editor_);
  }
  // Closes an editor still open on `at` (its text has been taken).
  void Close(const QModelIndex& at) {
    if (OpenOn(at)) emit closeEditor(editor_, QAbstractItemDelegate::NoHint);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_.EditTextFetched &&
        editorAt_.isValid() && QPoint(editorAt_.column(), editorAt_.row()) == m_.EditCell) {
      m_.Model->SetTyped(m_.EditCell.x(), m_.EditCell.y(), m_.EditStartText);
      m_.EditTextFetched = false;
    }
    return NumberCellDelegate::eventFilter(object, event);
  }

 private:
  static QString Separator() { return QString(QLatin1Char(model::LocaleDecimalSeparator())); }
  // The editor made last is still the grid's editor of `at` (one the grid has closed already,
  // on a focus change, is waiting to be deleted and takes nothing more).
  bool OpenOn(const QModelIndex& at) const {
    const auto* grid = qobject_cast<const QAbstractItemView*>(parent());
    return editor_ && editorAt_ == at && grid && grid->indexWidget(at) == editor_;
  }
  TMatrixForm& m_;
  mutable QPointer<QWidget> editor_;
  mutable QPersistentModelIndex editorAt_;
};

}  // namespace

void TMainForm::EditMatrixClick(ChildKind kind) {
  TChildParams& r = ChildParams[kind];
  CurrentChild = &r;
  TMatrixForm* m = MatrixFormOf(kind);
  if (!m) return;
  m->Model->SetEditing(true);
  m->Fixed->SetShown(false);
  QTableView* grid = m->StringGrid1;
  if (!dynamic_cast<CellEditDelegate*>(grid->itemDelegate())) {
    grid->setItemDelegate(new CellEditDelegate(*m, grid));
    m->Moves->MayMove = [this, m](const QModelIndex& from, const QModelIndex& to) {
      return MayLeaveCell(*m, from, to);
    };
  }
  m->EditTextFetched = false;
  grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  grid->setTabKeyNavigation(true);
  const int minHeight = QFontMetrics(grid->font()).height() + 2;
  if (r.RowHeight < minHeight) r.RowHeight = minHeight;
  m->SetWidths();
  m->SelectCell(1, 4, false);
  m->SelectCell(1, 2, false);
  if (QAction* f2 = MenuItem(QStringLiteral("SaveAsGraphRow")))
    f2->setShortcut({});  // F2 edits the cell
  m->Model->SetOnEdit([m] { m->Modified = true; });
  r.Editing = true;
  m->Modified = false;
  MdiArea->setActiveSubWindow(m);
  grid->setFocus();
  UpdateMenus();
}

// The checks of the cell the user leaves in edit mode; then a move onto a definition cell
// shows the matrix parameters instead (they are changed there, never typed). A refused move
// keeps the cell, with its editor open again on a text to correct.
bool TMainForm::MayLeaveCell(TMatrixForm& m, const QModelIndex& from, const QModelIndex& to) {
  if (!m.Model->Editing()) return true;
  if (!CellTextAccepted(m, from)) return false;
  if (IsDefinitionCell(to)) {
    const ChildKind kind = m.Params ? m.Params->Kind : ChildKind::Main;
    QTimer::singleShot(0, &m, [this, kind] { MatrixParametersClick(kind); });
    return false;
  }
  m.EditTextFetched = false;
  return true;
}

// The text of cell `at` taken from an editor still open on it and checked as a cell being
// left is; false (the user told, the editor open again on the text) when a check refuses.
bool TMainForm::CellTextAccepted(TMatrixForm& m, const QModelIndex& at) {
  const int col = at.column(), row = at.row();
  if (auto* delegate = dynamic_cast<CellEditDelegate*>(m.StringGrid1->itemDelegate()))
    delegate->Commit(at);
  if (!m.EditTextFetched && m.Model->Typed(col, row).isEmpty()) return true;
  // The cell's text in the worksheets' character set; one it cannot hold is refused.
  const QString shown = m.CellText(col, row).trimmed();
  const fw::text::Converted text = ToWorksheet(shown);
  model::CheckResult checked =
      text.ok ? model::CheckMatrixCell(col, row, text.text)
              : model::CheckResult{
                    false, "The cell cannot hold its text: " +
                               fw::text::unencodableName(shown.toStdString(), text.badChar) + "."};
  // A name the user gave (typed or pasted) may not be one to the analyses with another
  // name of its line; a name the file holds as it is was the file's, and is named by the
  // check before a run.
  if (checked && IsNameCell(col, row) && !m.Model->Typed(col, row).isEmpty())
    if (std::string clash = TypedNameClash(*m.Model, col, row, text.text); !clash.empty())
      checked = {false, std::move(clash)};
  if (checked) return true;
  services.messages->Show(Q(checked.message), MsgIcon::Error, MsgButtons::Ok);
  QTimer::singleShot(0, m.StringGrid1, [grid = m.StringGrid1, at = QPersistentModelIndex(at)] {
    if (at.isValid() && grid->currentIndex() == at) grid->edit(at);
  });
  return false;
}

bool TMainForm::EndCellEdit(ChildKind kind) {
  TMatrixForm* m = MatrixFormOf(kind);
  if (!m || !ChildParams[kind].Editing || !m->Model->Editing() || !m->EditTextFetched) return true;
  const QModelIndex at = m->Model->index(m->EditCell.y(), m->EditCell.x());
  if (!at.isValid()) return true;
  if (!CellTextAccepted(*m, at)) {
    MdiArea->setActiveSubWindow(m);
    return false;
  }
  if (auto* delegate = dynamic_cast<CellEditDelegate*>(m->StringGrid1->itemDelegate()))
    delegate->Close(at);
  m->EditTextFetched = false;
  return true;
}

bool TMainForm::EndCellEdits() {
  return EndCellEdit(ChildKind::Main) && EndCellEdit(ChildKind::Second);
}

void TMainForm::EndEditing() {
  TChildParams& r = *CurrentChild;
  TMatrixForm* m = MatrixFormOf(r.Kind);
  if (m) {
    QTableView* grid = m->StringGrid1;
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setTabKeyNavigation(false);
    m->Model->SetEditing(false);
    m->Model->ClearTyped();
    const int cols = std::max(m->Sheet.GridCols, r.NumCols + 1);
    const int rows = std::max(m->Sheet.GridRows, r.NumRows + 4);
    m->Model->Resize(rows, cols);
    m->Fixed->SetShown(true);
    if (rows > 5) m->SelectCell(1, 5, false);
    m->SelectCell(1, 4, false);
    m->Modified = false;
  }
  if (QAction* f2 = MenuItem(QStringLiteral("SaveAsGraphRow"))) f2->setShortcut(Qt::Key_F2);
  r.Editing = false;
  UpdateMenus();
}

void TMainForm::MatrixEndEditClick(ChildKind kind) {
  CurrentChild = &ChildParams[kind];
  if (!EditedOK(kind)) return;
  CurrentChild = &ChildParams[kind];
  if (CurrentChild->Editing) EndEditing();
  UpdatePanels();
  UpdateMenus();
}

void TMainForm::MatrixParametersClick(ChildKind kind) {
  TChildParams& r = ChildParams[kind];
  CurrentChild = &r;
  TMatrixForm* m = MatrixFormOf(kind);
  if (!m) return;
  const TChildParams kept = r;
  dialogs::TMatrixParamsForm form(r, services.messages, services.help, this);
  if (services.dialogs->Run(form) != mrOk) return;
  if (const std::string clash = ReturningNameClash(*m->Model, r); !clash.empty()) {
    services.messages->Show(Q(clash), MsgIcon::Error, MsgButtons::Ok);
    r.NumRows = kept.NumRows, r.NumCols = kept.NumCols;
    r.RowEntity = kept.RowEntity, r.ColEntity = kept.ColEntity;
    return;
  }
  if (!SetParameters(*m, r)) return;
  if (!r.Editing) EditMatrixClick(kind);
  m->Modified = true;
  UpdateMenus();
}

void TMainForm::MatrixNewClick(ChildKind kind) {
  TChildParams& r = ChildParams[kind];
  const TChildParams kept = r;
  r.NumRows = 0, r.NumCols = 0;
  r.RowEntity = text::SheetText("Stands"), r.ColEntity = text::SheetText("Species");
  dialogs::TMatrixParamsForm form(r, services.messages, services.help, this);
  const bool confirmed = services.dialogs->Run(form) == mrOk;
  const TChildParams wanted = r;
  // The guards see the open matrix as it was; the new counts wait for their answer.
  r.NumRows = kept.NumRows, r.NumCols = kept.NumCols;
  r.RowEntity = kept.RowEntity, r.ColEntity = kept.ColEntity;
  if (!confirmed || !EditedOK(kind) || !ModifiedOK(kind)) return;
  CurrentChild = &r;
  if (!CreateMatrixForm()) return;
  TMatrixForm* m = MatrixFormOf(kind);
  r.NumRows = wanted.NumRows, r.NumCols = wanted.NumCols;
  r.RowEntity = wanted.RowEntity, r.ColEntity = wanted.ColEntity;
  r.FileName = kUntitled;
  r.ShortName = kUntitled;
  r.Temporary = false;
  UpdatePanels();
  m->FullScan = true;
  m->Sheet = model::WkSheet(kUntitled);
  m->Model->ClearTyped();
  m->Model->Resize(0, 0);
  m->SetCaption();
  ShowChildNormal(*m);
  MdiArea->setActiveSubWindow(m);
  SetParameters(*m, r);
  EditMatrixClick(kind);
  m->Modified = true;
  UpdateMenus();
  UpdateProjectModified();
}

bool TMainForm::SaveEdit(const std::string& path) {
  TChildParams& r = *CurrentChild;
  TMatrixForm* m = MatrixFormOf(r.Kind);
  if (!m) return false;
  WorkingMsg(true);
  const bool isNew = r.FileName == kUntitled;
  const model::SaveResult res =
      model::SaveEdit(path, isNew ? nullptr : &m->Sheet, ModelGrid(*m->Model));
  WorkingMsg(false);
  switch (res.status) {
    case model::SaveStatus::Ok:
      m->Modified = false;
      return true;
    case model::SaveStatus::NotANumber:
    case model::SaveStatus::ShapeNotFilled:
      // Which cell stopped the save; nothing was written over the target.
      services.messages->Show(Q(res.message), MsgIcon::Error, MsgButtons::Ok);
      m->SelectCell(res.col, res.row, false);
      return false;
    case model::SaveStatus::SourceFailed:
      services.messages->Show(Q(model::FileAccessErrorMsg(m->Sheet.WkFileName.string())),
                              MsgIcon::Error, MsgButtons::Ok);
      return false;
    default:  // what failed follows the message (a full disk says so)
      services.messages->Show(
          Q(model::FileAccessErrorMsg(path) + (res.message.empty() ? "" : "\r" + res.message)),
          MsgIcon::Error, MsgButtons::Ok);
      return false;
  }
}

}  // namespace fw::gui

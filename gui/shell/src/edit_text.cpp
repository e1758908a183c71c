// The Edit menu's Copy, Select All and Search Results: copying the selected block of a
// matrix or the selected text of a text pane, selecting all data or text, and finding and
// replacing in the Result window's text.
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/replace_dialog.h"
#include "fenwix/shell/text_form.h"

namespace fw::gui {

namespace {

// The pane a text window's copy and select-all work on: pane 2 when it has the focus,
// else pane 1.
QPlainTextEdit* FocusedPane(TTextForm* t) {
  return t->RichEdit2->hasFocus() ? t->RichEdit2 : t->RichEdit1;
}

}  // namespace

void TMainForm::EditClick() {
  UpdateCopy();
  UpdateMenus();
}

void TMainForm::UpdateCopy() {
  QAction* copy = MenuItem(QStringLiteral("Copy1"));
  copy->setEnabled(false);
  QMdiSubWindow* active = MdiArea->activeSubWindow();
  if (auto* m = qobject_cast<TMatrixForm*>(active); m && m->Params) {
    copyKind_ = ToInt(m->Params->Kind);
    copyBlock_ = m->SelectedBlock();
    copy->setEnabled(copyBlock_.width() * copyBlock_.height() > 1);
  } else if (auto* t = qobject_cast<TTextForm*>(active)) {
    QPlainTextEdit* pane = t->RichEdit2->hasFocus()   ? t->RichEdit2
                           : t->RichEdit1->hasFocus() ? t->RichEdit1
                                                      : nullptr;
    TChildParams* record = pane ? t->Panes[pane == t->RichEdit2 ? 1 : 0] : nullptr;
    if (record && pane->textCursor().hasSelection()) {
      copyKind_ = ToInt(record->Kind);
      copy->setEnabled(true);
    }
  }
  MenuItem(QStringLiteral("SelectAll1"))
      ->setEnabled(std::any_of(kAllChildKinds.begin(), kAllChildKinds.end(),
                               [this](ChildKind k) { return windows_[k] != nullptr; }));
}

void TMainForm::Copy1Click() {
  if (copyKind_ < 0) return;
  const ChildKind kind = ChildKindOf(copyKind_);
  if (TMatrixForm* m = MatrixFormOf(kind)) {
    WorkingMsg(true);
    QString text;
    for (int i = 0; i < TMatrixForm::BlockLineCount(copyBlock_); ++i)
      text += FromWorksheet(m->BlockLine(copyBlock_, i)) + QLatin1Char('\n');
    QGuiApplication::clipboard()->setText(text);
    WorkingMsg(false);
  } else if (TTextForm* t = TextFormOf(kind)) {
    WorkingMsg(true);
    FocusedPane(t)->copy();
    WorkingMsg(false);
  }
}

void TMainForm::SelectAllClick() {
  QMdiSubWindow* active = MdiArea->activeSubWindow();
  if (auto* m = qobject_cast<TMatrixForm*>(active))
    m->SelectData();
  else if (auto* t = qobject_cast<TTextForm*>(active))
    FocusedPane(t)->selectAll();
}

void TMainForm::Find1Click() {
  TTextForm* t = TextFormOf(ChildKind::Result);
  if (!t) return;
  MdiArea->setActiveSubWindow(t);
  t->RichEdit1->setFocus();
  ReplaceDialog1->show();
  ReplaceDialog1->raise();
  ReplaceDialog1->activateWindow();
}

// A search runs from the end of the selection to the end of the text, then once from the
// start, so that any match in the text is found whatever the caret's place. A replacement
// search goes on after the inserted text, so a replacement holding the text it replaces
// does not loop; Replace All goes to the end and then from the start up to its first
// match, which replaces every match once.
void TMainForm::ResultsOnFind(FindAction action) {
  TTextForm* t = TextFormOf(ChildKind::Result);
  if (!t) return;
  QPlainTextEdit* pane = t->RichEdit1;
  QTextDocument* doc = pane->document();
  QTextDocument::FindFlags flags;
  if (ReplaceDialog1->MatchCase()) flags |= QTextDocument::FindCaseSensitively;
  if (ReplaceDialog1->WholeWord()) flags |= QTextDocument::FindWholeWords;
  const QString what = ReplaceDialog1->FindText();
  const QString with = ReplaceDialog1->ReplaceText();

  const int from = pane->textCursor().selectionEnd();
  QTextCursor found = what.isEmpty() ? QTextCursor() : doc->find(what, from, flags);
  if (found.isNull() && !what.isEmpty() && from > 0) found = doc->find(what, 0, flags);
  if (found.isNull()) {
    if (Settings.MainOptions.SearchNotFoundBeep) QApplication::beep();
    services.messages->Show(QString::fromStdString(model::msg::SearchNotFound(what.toStdString())),
                            MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  pane->setTextCursor(found);
  QScrollBar* bar = pane->verticalScrollBar();  // in lines: the first line shown
  const int line = doc->findBlock(found.selectionStart()).blockNumber();
  bar->setValue(bar->value() + (line - bar->value()) / 2);

  if (action == FindAction::Replace) {
    QTextCursor c = pane->textCursor();
    c.insertText(with);
    pane->setTextCursor(c);
  } else if (action == FindAction::ReplaceAll) {
    // Found from the start already: every match lies ahead. Else the run wraps once and
    // stops at the first match's start, which the edits before it move along.
    const bool fromStart = found.selectionStart() < from;
    QTextCursor stop(doc);
    stop.setPosition(found.selectionStart());
    stop.setKeepPositionOnInsert(true);
    bool wrapped = fromStart;
    QTextCursor c = found;
    c.beginEditBlock();
    for (;;) {
      const int at = c.selectionStart();
      c.insertText(with);
      QTextCursor next = doc->find(what, at + static_cast<int>(with.size()), flags);
      if (next.isNull() && !wrapped) {
        wrapped = true;
        next = doc->find(what, 0, flags);
      }
      if (next.isNull()) break;
      if (wrapped && !fromStart && next.selectionEnd() > stop.position()) break;
      c.setPosition(next.selectionStart());
      c.setPosition(next.selectionEnd(), QTextCursor::KeepAnchor);
    }
    c.endEditBlock();
    c.clearSelection();
    pane->setTextCursor(c);
  }
}

}  // namespace fw::gui

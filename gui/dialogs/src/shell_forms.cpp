// The main window's questions about its windows (see shell_forms.h).
#include "fenwix/dialogs/shell_forms.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "fenwix/dialogs/dialog_messages.h"
#include "fenwix/kit/child_params.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/kit/seams.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/inputchecks.h"

namespace fw::dialogs {

namespace {

// Builds three modal questions: what to do with a transformed matrix, whether to save a file, and
// what size and names a matrix should have. Each button other than Help passes a result code to
// done, and that code is the answer. The first two forms only report the choice. The matrix form
// also checks its four edits on OK and writes them to record_ together, once every check and
// confirmation has passed. The help service may be null, in which case the Help buttons do
// nothing.
QPushButton* AddButton(QDialog& d, QHBoxLayout* row, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), &d);
  b->setObjectName(QString::fromLatin1(name));
  row->addWidget(b);
  return b;
}

// The row "OK", `second`, "Help" that ends a form: OK closes with mrOk, the second
// button with mrCancel, Help shows the form's help page.
void AddOkButtonRow(QDialog& d, QVBoxLayout* layout, const char* second, gui::HelpService* help,
                    int helpContext, QPushButton*& ok, QPushButton*& other,
                    QPushButton*& helpButton) {
  auto* row = new QHBoxLayout;
  // The three buttons come back through reference parameters, so the calling form's own members
  // are set here.
  ok = AddButton(d, row, "Button1", "OK");
  other = AddButton(d, row, "Button2", second);
  helpButton = AddButton(d, row, "Button3", "&Help");
  layout->addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.done(gui::mrOk); });
  QObject::connect(other, &QPushButton::clicked, &d, [&d] { d.done(gui::mrCancel); });
  // The help service and page number are captured by value, because these parameters are gone by
  // the time the button is clicked. The dialog as context ends the connection when it is
  // destroyed.
  QObject::connect(helpButton, &QPushButton::clicked, &d, [help, helpContext] {
    if (help) help->ShowContext(helpContext);
  });
  gui::AddHelpKey(&d, help, helpContext);
}

}  // namespace

TAskUseTempForm::TAskUseTempForm(gui::HelpService* help, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TAskUseTempForm"));
  setWindowTitle(QStringLiteral("Transformed Matrix"));
  auto* layout = new QVBoxLayout(this);
  // Made without text; the question has to be set before the form is of use.
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  layout->addWidget(Label1);
  AddOkButtonRow(*this, layout, "&Discard", help, kAskUseTempHelpContext, Button1, Button2,
                 Button3);
}

TModifiedForm::TModifiedForm(gui::HelpService* help, int helpContext, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TModifiedForm"));
  auto* layout = new QVBoxLayout(this);
  NotSavedLabel = new QLabel(this);
  NotSavedLabel->setObjectName(QStringLiteral("NotSavedLabel"));
  layout->addWidget(NotSavedLabel);
  SaveNowLabel = new QLabel(QStringLiteral("Save file now?"), this);
  SaveNowLabel->setObjectName(QStringLiteral("SaveNowLabel"));
  layout->addWidget(SaveNowLabel);
  auto* row = new QHBoxLayout;
  SaveButton = AddButton(*this, row, "SaveButton", "&Save");
  AppendButton = AddButton(*this, row, "AppendButton", "&Append");
  DiscardButton = AddButton(*this, row, "DiscardButton", "&Discard");
  CancelButton = AddButton(*this, row, "CancelButton", "Cancel");
  Button3 = AddButton(*this, row, "Button3", "&Help");
  layout->addLayout(row);
  // An explicitly hidden child stays hidden when the form is shown, so Append appears only after a
  // call that shows it.
  AppendButton->hide();
  connect(SaveButton, &QPushButton::clicked, this, [this] { done(gui::mrOk); });
  connect(AppendButton, &QPushButton::clicked, this, [this] { done(gui::mrAppend); });
  connect(DiscardButton, &QPushButton::clicked, this, [this] { done(gui::mrDiscard); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(gui::mrCancel); });
  connect(Button3, &QPushButton::clicked, this, [help, helpContext] {
    if (help) help->ShowContext(helpContext);
  });
  gui::AddHelpKey(this, help, helpContext);
}

TMatrixParamsForm::TMatrixParamsForm(gui::TChildParams& record, gui::MessageService* messages,
                                     gui::HelpService* help, QWidget* parent)
    : QDialog(parent), record_(record), messages_(messages) {
  setObjectName(QStringLiteral("TMatrixParamsForm"));
  setWindowTitle(QString::fromStdString(record.Name) + QStringLiteral(" Matrix Parameters"));
  auto* layout = new QVBoxLayout(this);
  // Builds one group with a count and a name, and hands the two edits back by reference. It runs
  // once for the rows and once for the columns.
  auto box = [this, layout](const char* title, const char* countName, const char* countCaption,
                            const char* nameName, int count, const fw::text::SheetText& name,
                            QLineEdit*& countEdit, QLineEdit*& nameEdit) {
    auto* group = new QGroupBox(QString::fromLatin1(title), this);
    auto* form = new QFormLayout(group);
    countEdit = new QLineEdit(QString::number(count), group);
    countEdit->setObjectName(QString::fromLatin1(countName));
    // Eight digits give at most 99999999, which fits a 32-bit integer, so a typed count cannot
    // overflow when it is converted.
    countEdit->setMaxLength(8);
    // The pattern also accepts an empty text, so that the field can be cleared while typing;
    // CheckIntegerEdit deals with blanks and range on OK.
    countEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), countEdit));
    nameEdit = new QLineEdit(gui::FromWorksheet(name), group);
    nameEdit->setObjectName(QString::fromLatin1(nameName));
    nameEdit->setMaxLength(8);
    form->addRow(QString::fromLatin1(countCaption), countEdit);
    form->addRow(QStringLiteral("Name ="), nameEdit);
    layout->addWidget(group);
  };
  box("Stands", "StandsRowsEdit", "Rows =", "StandsNameEdit", record.NumRows, record.RowEntity,
      StandsRowsEdit, StandsNameEdit);
  box("Species", "SpeciesColumnsEdit", "Columns =", "SpeciesNameEdit", record.NumCols,
      record.ColEntity, SpeciesColumnsEdit, SpeciesNameEdit);
  AddOkButtonRow(*this, layout, "Cancel", help, kMatrixParamsHelpContext, Button1, Button2,
                 Button3);
  StandsRowsEdit->setFocus();
}

void TMatrixParamsForm::done(int result) {
  if (result == gui::mrOk && !FormCloseQuery()) return;
  // Every result but mrOk becomes mrCancel. That covers the code QDialog passes for Escape, so
  // this form needs no reject of its own.
  QDialog::done(result == gui::mrOk ? gui::mrOk : gui::mrCancel);
}

bool TMatrixParamsForm::FormCloseQuery() {
  // Returns false so that the checks below can report, set the focus and fail in one statement.
  auto refuse = [this](QLineEdit* edit, const std::string& message) {
    if (messages_)
      messages_->Show(QString::fromStdString(message), gui::MsgIcon::Error, gui::MsgButtons::Ok);
    edit->setFocus();
    return false;
  };
  auto count = [&](QLineEdit* edit, std::int32_t& value) {
    const std::string text = edit->text().toStdString();
    const model::CheckResult c = model::CheckIntegerEdit(text, 1, kMaxMatrixSize, false);
    if (!c) return refuse(edit, c.message);
    // Converted only after the check has accepted the text, with surrounding blanks removed.
    value = edit->text().trimmed().toInt();
    return true;
  };
  // A name in the worksheets' character set: one it cannot hold is refused by name.
  auto name = [&](QLineEdit* edit, fw::text::SheetText& value) {
    fw::text::Converted typed = gui::ToWorksheet(edit->text());
    if (!typed.ok)
      return refuse(edit, "The name cannot be used: " +
                              fw::text::unencodableName(edit->text().toStdString(), typed.badChar) +
                              ".");
    const model::CheckResult c = model::CheckNameEdit(typed.text);
    // The text is moved out here, so CheckNameEdit has to come first.
    value = fw::text::SheetText::fromBytes(std::move(typed.text));
    // The edit is rewritten even when the check fails, so it shows the name as converted.
    edit->setText(gui::FromWorksheet(value));
    return c ? true : refuse(edit, c.message);
  };
  // Entries are gathered in locals, leaving record_ alone while a refusal is still possible. The
  // checks run in reading order and stop at the first failure, so one message appears at a time.
  std::int32_t rows = 0, cols = 0;
  fw::text::SheetText rowName, colName;
  if (!count(StandsRowsEdit, rows) || !name(StandsNameEdit, rowName) ||
      !count(SpeciesColumnsEdit, cols) || !name(SpeciesNameEdit, colName))
    return false;
  auto reduced = [this](QLineEdit* edit, const char* text) {
    // With no message service the reduction counts as confirmed.
    if (messages_ && messages_->Show(QString::fromLatin1(text), gui::MsgIcon::Confirmation,
                                     gui::MsgButtons::OkCancel) != gui::mrOk) {
      edit->setFocus();
      return false;
    }
    return true;
  };
  // Only a smaller count asks: going from 50 rows to 40 needs a confirmation, 50 or 60 does not.
  if (rows < record_.NumRows && !reduced(StandsRowsEdit, msg::kRowsReduced)) return false;
  if (cols < record_.NumCols && !reduced(SpeciesColumnsEdit, msg::kColumnsReduced)) return false;
  // Written after both questions, so declining the column reduction leaves the row count unchanged
  // as well.
  record_.NumRows = rows;
  record_.NumCols = cols;
  record_.RowEntity = rowName;
  record_.ColEntity = colName;
  return true;
}

// Escape and closing the window arrive here, and give the same result as the button that cancels.
// TModifiedForm does likewise.
void TAskUseTempForm::reject() { done(gui::mrCancel); }
void TModifiedForm::reject() { done(gui::mrCancel); }

}  // namespace fw::dialogs

// The main window's questions about its windows (see shell_forms.h).
#include "fenwix/dialogs/shell_forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "fenwix/gui/seams.h"

namespace fw::dialogs {

namespace {

QPushButton* AddButton(QDialog& d, QHBoxLayout* row, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), &d);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  row->addWidget(b);
  return b;
}

}  // namespace

TAskUseTempForm::TAskUseTempForm(gui::HelpService* help, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TAskUseTempForm"));
  setWindowTitle(QStringLiteral("Transformed Matrix"));
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  layout->addWidget(Label1);
  auto* row = new QHBoxLayout;
  Button1 = AddButton(*this, row, "Button1", "OK");
  Button2 = AddButton(*this, row, "Button2", "&Discard");
  Button3 = AddButton(*this, row, "Button3", "&Help");
  layout->addLayout(row);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { done(gui::mrOk); });
  connect(Button2, &QPushButton::clicked, this, [this] { done(gui::mrCancel); });
  connect(Button3, &QPushButton::clicked, this, [help] {
    if (help) help->ShowContext(kAskUseTempHelpContext);
  });
}

TModifiedForm::TModifiedForm(gui::HelpService* help, int helpContext, QWidget* parent) : QDialog(parent) {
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
  AppendButton->hide();
  SaveButton->setDefault(true);
  connect(SaveButton, &QPushButton::clicked, this, [this] { done(gui::mrOk); });
  connect(AppendButton, &QPushButton::clicked, this, [this] { done(gui::mrAppend); });
  connect(DiscardButton, &QPushButton::clicked, this, [this] { done(gui::mrDiscard); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(gui::mrCancel); });
  connect(Button3, &QPushButton::clicked, this, [help, helpContext] {
    if (help) help->ShowContext(helpContext);
  });
}

void TAskUseTempForm::reject() { done(gui::mrCancel); }
void TModifiedForm::reject() { done(gui::mrCancel); }

}  // namespace fw::dialogs

// The hint dialogs.
#include "fenwix/gui/hint_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fenwix/gui/seams.h"
#include "fenwix/shell/shell_messages.h"

namespace fw::gui {

// Builds a modal message box with read-only text, a check box and an OK button, plus Cancel when
// asked for. The buttons end the dialog through done(), so the caller gets mrOk or mrCancel as the
// result. The check box is not acted on here: its state has to be read from DontShowCheckBox by
// whoever shows the dialog.
THintMessageForm::THintMessageForm(QWidget* parent, const QString& objectName, const QString& caption,
                                   const QString& text, bool withCancel)
    : QDialog(parent) {
  setObjectName(objectName);
  setWindowTitle(caption);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit(text, this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setMinimumSize(420, 140);
  layout->addWidget(Memo1);
  DontShowCheckBox = new QCheckBox(QString::fromLatin1(shell::msg::kDontShow), this);
  DontShowCheckBox->setObjectName(QStringLiteral("DontShowCheckBox"));
  layout->addWidget(DontShowCheckBox);
  auto* buttons = new QHBoxLayout();
  // The stretch comes before the buttons and so pushes them to the far end of the row.
  buttons->addStretch();
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  buttons->addWidget(Button1);
  connect(Button1, &QPushButton::clicked, this, [this] { done(mrOk); });
  // Button2 is assigned only on this path.
  if (withCancel) {
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button2);
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });
  }
  layout->addLayout(buttons);
}

}  // namespace fw::gui

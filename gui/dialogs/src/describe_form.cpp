// The run description dialog (see describe_form.h).
#include "fenwix/dialogs/describe_form.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "fenwix/dialogs/analysis_fields.h"

namespace fw::dialogs {
namespace {

// A line edit selects its whole text when the keyboard comes to it by Tab or a shortcut (as
// it does when the dialog shows): the last title would go with the first key typed. The
// title stays unselected, the cursor after it, whichever way the keyboard comes.
class KeepUnselected final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusIn) return false;
    auto* edit = static_cast<QLineEdit*>(watched);
    static_cast<QObject*>(edit)->event(event);  // the edit's own handling first
    edit->deselect();
    edit->setCursorPosition(edit->text().size());
    return true;
  }
};

}  // namespace

TDescribeForm::TDescribeForm(const DialogContext& context, const QString& caption, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TDescribeForm"), caption, kDescribeHelpContext,
                   parent) {
  auto* label = new QLabel(QStringLiteral("Descriptive title for results:"), this);
  label->setObjectName(QStringLiteral("DescribeLabel"));
  Body()->addWidget(label);
  DescribeEdit = MakeFieldEdit(kDescribeField, this);
  DescribeEdit->setMinimumWidth(480);
  label->setBuddy(DescribeEdit);
  Body()->addWidget(DescribeEdit);
  BindFields({kDescribeField});
  DescribeEdit->installEventFilter(new KeepUnselected(DescribeEdit));
  DescribeEdit->deselect();
  DescribeEdit->setCursorPosition(DescribeEdit->text().size());
  DescribeEdit->setFocus(Qt::OtherFocusReason);
}

bool GetDescription(const DialogContext& context, gui::DialogFactory& dialogs,
                    const QString& caption, QWidget* parent) {
  TDescribeForm form(context, caption, parent);
  return dialogs.Run(form) == gui::mrOk;
}

}  // namespace fw::dialogs

// The run description dialog (see describe_form.h).
#include "fenwix/dialogs/describe_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace fw::dialogs {
namespace {

constexpr FieldSpec kDescribeField{
    FieldKind::Text, "DescribeEdit", "Description", 0, KeyFilter::None, 80};

}  // namespace

TDescribeForm::TDescribeForm(const DialogContext& context, const QString& caption, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TDescribeForm"), caption, kDescribeHelpContext,
                   parent) {
  auto* label = new QLabel(QStringLiteral("Descriptive title for results:"), this);
  label->setObjectName(QStringLiteral("DescribeLabel"));
  Body()->addWidget(label);
  DescribeEdit = MakeFieldEdit(kDescribeField, this);
  DescribeEdit->setMinimumWidth(480);
  Body()->addWidget(DescribeEdit);
  BindFields({kDescribeField});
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

// The find-and-replace dialog (see replace_dialog.h).
#include "fenwix/shell/replace_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fw::gui {

// Builds a non-modal find-and-replace window and reports what the user asks for, without searching
// anything itself. The three action buttons emit the same signal with a different action, and that
// signal carries no text or options. Whoever handles it reads those through the accessors, which
// return what the widgets hold at that moment.
TReplaceDialog::TReplaceDialog(std::function<void(int context)> showHelp, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ReplaceDialog1"));
  setWindowTitle(QStringLiteral("Replace"));
  setModal(false);
  auto* grid = new QGridLayout(this);
  auto field = [this, grid](int row, const char* name, const char* caption) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    auto* label = new QLabel(QString::fromLatin1(caption), this);
    // The buddy link lets the caption's Alt key move the focus to the edit beside it, so each
    // letter marked with & must stay unique in the dialog.
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
  };
  FindEdit = field(0, "FindEdit", "Fi&nd what:");
  ReplaceEdit = field(1, "ReplaceEdit", "Re&place with:");
  MatchCaseCheckBox = new QCheckBox(QStringLiteral("Match &case"), this);
  MatchCaseCheckBox->setObjectName(QStringLiteral("MatchCaseCheckBox"));
  WholeWordCheckBox = new QCheckBox(QStringLiteral("Match &whole word only"), this);
  WholeWordCheckBox->setObjectName(QStringLiteral("WholeWordCheckBox"));
  grid->addWidget(WholeWordCheckBox, 2, 0, 1, 2);
  grid->addWidget(MatchCaseCheckBox, 3, 0, 1, 2);
  // Row 4 holds no field and takes the spare height, keeping rows 0 to 3 together at the top.
  grid->setRowStretch(4, 1);

  auto* buttons = new QVBoxLayout;
  auto button = [this, buttons](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    buttons->addWidget(b);
    return b;
  };
  FindNextButton = button("FindNextButton", "&Find Next");
  ReplaceButton = button("ReplaceButton", "&Replace");
  ReplaceAllButton = button("ReplaceAllButton", "Replace &All");
  CancelButton = button("CancelButton", "Cancel");
  HelpButton = button("HelpButton", "&Help");
  buttons->addStretch();
  // Column 2, spanning rows 0 to 4, so the buttons do not stretch the field rows.
  grid->addLayout(buttons, 0, 2, 5, 1);

  // Nothing to search for: only Cancel can be pressed.
  auto enable = [this] {
    // The text is not trimmed: a single space counts as something to find. An empty replacement
    // leaves the buttons enabled.
    const bool any = !FindEdit->text().isEmpty();
    for (QPushButton* b : {FindNextButton, ReplaceButton, ReplaceAllButton}) b->setEnabled(any);
  };
  connect(FindEdit, &QLineEdit::textChanged, this, enable);
  // textChanged fires only on a change, so the initial empty state is applied by hand, once the
  // three buttons exist.
  enable();
  connect(FindNextButton, &QPushButton::clicked, this, [this] { emit Find(FindAction::Find); });
  connect(ReplaceButton, &QPushButton::clicked, this, [this] { emit Find(FindAction::Replace); });
  connect(ReplaceAllButton, &QPushButton::clicked, this,
          [this] { emit Find(FindAction::ReplaceAll); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::hide);
  // The callback moves into the connection, leaving the parameter unusable afterwards; it is
  // called unchecked, so it must not be empty.
  connect(HelpButton, &QPushButton::clicked, this,
          [showHelp = std::move(showHelp)] { showHelp(kReplaceHelpContext); });
}

QString TReplaceDialog::FindText() const { return FindEdit->text(); }
QString TReplaceDialog::ReplaceText() const { return ReplaceEdit->text(); }
bool TReplaceDialog::MatchCase() const { return MatchCaseCheckBox->isChecked(); }
bool TReplaceDialog::WholeWord() const { return WholeWordCheckBox->isChecked(); }

}  // namespace fw::gui

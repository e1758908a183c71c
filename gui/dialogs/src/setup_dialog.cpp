// The setup-dialog base, the radio group and the key-filter validator (see setup_dialog.h).
#include "fenwix/dialogs/setup_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>
#include <string_view>

#include "fenwix/dialogs/dialog_messages.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/model/inputchecks.h"

namespace fw::dialogs {

// ---- Radio group ------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& objectName, const QString& caption,
                         const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  setObjectName(objectName);
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    b->setObjectName(objectName + QStringLiteral("Item") + QString::number(i));
    // The position in items serves as the button's id, so the index_ kept here, the id in
    // idToggled and the argument of Button are the same number.
    group_->addButton(b, i);
    layout->addWidget(b);
  }
  // Clicks and arrow keys check a button; a change made by SetItemIndex is already known.
  connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    // Going from item 0 to item 2 by a click toggles two buttons. The one going off is ignored,
    // and the one coming on sets index_ to 2 and emits Click once.
    if (!checked || id == index_) return;
    index_ = id;
    emit Click();
  });
}

int TRadioGroup::ItemIndex() const { return index_; }

// An index of -1 means that no item is chosen, and one out of range is treated the same: 7 in a
// group of three becomes -1. Click is emitted only when the index really changes.
void TRadioGroup::SetItemIndex(int index) {
  if (index < -1 || index >= group_->buttons().size()) index = -1;
  if (index == index_) return;
  // Must be set before the button is checked. The toggle handler then finds id equal to index_ and
  // stays quiet, so Click comes once, from the end of this method.
  index_ = index;
  if (index >= 0) {
    group_->button(index)->setChecked(true);
  } else if (QAbstractButton* b = group_->checkedButton()) {
    // An exclusive group does not let its checked button be unchecked, so exclusiveness is lifted
    // for that one step.
    group_->setExclusive(false);
    b->setChecked(false);
    group_->setExclusive(true);
  }
  emit Click();
}

QStringList TRadioGroup::Items() const {
  QStringList out;
  for (QAbstractButton* b : group_->buttons()) out << b->text();
  return out;
}

// Gives null for an index that has no button.
QWidget* TRadioGroup::Button(int index) const { return group_->button(index); }

// ---- Key filters ------------------------------------------------------------------

KeyFilterValidator::KeyFilterValidator(KeyFilter filter, QObject* parent)
    : QValidator(parent), filter_(filter) {}

// Judges characters one by one, not the number as a whole. An empty or half-typed entry such as
// "-" is not held back for being incomplete; blanks and ranges are left to the checks made on OK.
QValidator::State KeyFilterValidator::validate(QString& input, int& /*pos*/) const {
  const char decimal = model::LocaleDecimalSeparator();
  for (QChar q : input) {
    const char16_t u = q.unicode();
    // Must come before the narrowing to char, which would drop the high byte: U+0131 would turn
    // into 0x31, the digit 1.
    if (u > 0x7F) return Invalid;
    const char c = static_cast<char>(u);
    const bool ok = filter_ == KeyFilter::Integer ? model::IsIntegerKey(c)
                    : filter_ == KeyFilter::Real  ? model::IsRealKey(c, decimal)
                                                  : true;
    if (!ok) return Invalid;
  }
  return Acceptable;
}

QCheckBox* MakeCheckBox(const char* name, const QString& caption, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QLabel* MakeLabel(const char* name, const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

const FieldSpec& FieldOf(std::span<const FieldSpec> table, const char* control) {
  // Names are compared by content, since equal literals need not share an address. With no match
  // the first row is returned, so the table must hold at least one row.
  for (const FieldSpec& f : table)
    if (std::string_view(f.control) == control) return f;
  return table.front();
}

QLineEdit* MakeFieldEdit(const FieldSpec& field, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  // The object name is what ties the edit to its field: ControlOf looks it up by this name.
  edit->setObjectName(QString::fromLatin1(field.control));
  if (field.maxLength > 0) edit->setMaxLength(field.maxLength);
  // The edit is the validator's parent and deletes it along with itself.
  if (field.filter != KeyFilter::None)
    edit->setValidator(new KeyFilterValidator(field.filter, edit));
  return edit;
}

// ---- The dialog -------------------------------------------------------------------

TSetupDialog::TSetupDialog(const DialogContext& context, const QString& objectName,
                           const QString& caption, int helpContext, QWidget* parent)
    : QDialog(parent), context_(context), helpContext_(helpContext) {
  setObjectName(objectName);
  setWindowTitle(caption);
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  // The body is placed above the button row now, so columns that derived dialogs add later still
  // come out over the buttons.
  body_ = new QVBoxLayout();
  outer->addLayout(body_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button3 = new QPushButton(QStringLiteral("&Help"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2->setObjectName(QStringLiteral("Button2"));
  Button3->setObjectName(QStringLiteral("Button3"));
  for (QPushButton* b : {Button1, Button2, Button3}) buttons->addWidget(b);
  outer->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, [this] { done(gui::mrOk); });
  connect(Button2, &QPushButton::clicked, this, [this] { done(gui::mrCancel); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  gui::AddHelpKey(this, [this] { Button3Click(); });
}

void WidenToCaption(QWidget& window) {
  // The frame shows the caption with the program's name after it, beside its icon and
  // buttons; a window narrower than that text gets its caption cut in the middle.
  constexpr int kFrameRoom = 120;
  QFont titleFont = window.font();
  titleFont.setBold(true);
  QString shown = window.windowTitle();
  const QString program = QGuiApplication::applicationDisplayName();
  if (!program.isEmpty()) shown += QStringLiteral(" \u2014 ") + program;
  // Text 300 pixels wide asks for a window of 420. A window that is already wider keeps its size,
  // as nothing here narrows it.
  const int wanted = QFontMetrics(titleFont).horizontalAdvance(shown) + kFrameRoom;
  if (window.width() < wanted) window.resize(wanted, window.height());
}

void TSetupDialog::showEvent(QShowEvent* event) {
  WidenToCaption(*this);
  QDialog::showEvent(event);
}

void TSetupDialog::Button3Click() {
  if (context_.help) context_.help->ShowContext(helpContext_);
}

// QDialog calls this for Escape and for closing the window. Going through done gives both the same
// result and the same BeforeClose call as the Cancel button.
void TSetupDialog::reject() { done(gui::mrCancel); }

int TSetupDialog::RememberedPage(const char* dialog) const {
  // Page 0 stands for both cases: no store of pages, and a dialog that has no entry in it yet.
  // Looking up with find avoids adding an entry.
  if (!context_.pages) return 0;
  const auto it = context_.pages->find(dialog);
  return it == context_.pages->end() ? 0 : it->second;
}

void TSetupDialog::RememberPage(const char* dialog, int page) {
  if (context_.pages) (*context_.pages)[dialog] = page;
}

void TSetupDialog::done(int result) {
  // Runs on every attempt to close, before the checks, so an OK that is refused and tried again
  // calls it again.
  BeforeClose(result);
  if (result == gui::mrOk && !FormCloseQuery()) {
    // RefuseOrCancel sets this during FormCloseQuery when the user answers Cancel. It is cleared
    // before closing so that it cannot affect a later run of the same dialog.
    if (cancelAfterRefusal_) {
      cancelAfterRefusal_ = false;
      QDialog::done(gui::mrCancel);
      return;
    }
    // The base's done is not called, so the dialog stays open, with no result left over from the
    // refused OK.
    setResult(gui::mrNone);
    return;
  }
  QDialog::done(result);
}

// The tab widgets are made by the dialogs after the base: they are set before the first
// show sizes the dialog.
bool TSetupDialog::event(QEvent* event) {
  if (event->type() == QEvent::Polish) ShowWholeTabs(this);
  return QDialog::event(event);
}

void ShowWholeTabs(QWidget* dialog) {
  // The search goes through all levels, so tab widgets nested in pages are included. Without
  // scroll buttons or shortened captions, the tab bar asks the layout for room for its full tabs.
  for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
  }
}

QWidget* TSetupDialog::ControlOf(const FieldSpec& field) const {
  // Searches all levels below the dialog, so controls inside group boxes and tab pages are found
  // too. The result is null when no widget has the name.
  return findChild<QWidget*>(QString::fromLatin1(field.control));
}

// Call this after the controls are made, because fields find them by object name. A field whose
// control is not there yet gets no limits and no value.
void TSetupDialog::BindFields(std::vector<FieldSpec> fields) {
  fields_ = std::move(fields);
  for (const FieldSpec& f : fields_) {
    if (auto* e = qobject_cast<QLineEdit*>(ControlOf(f))) {
      if (f.maxLength > 0) e->setMaxLength(f.maxLength);
      // A validator already set, by MakeFieldEdit or by the dialog itself, is kept.
      if (f.filter != KeyFilter::None && !e->validator())
        e->setValidator(new KeyFilterValidator(f.filter, e));
    }
  }
  LoadFields();
}

void TSetupDialog::LoadFields() {
  // Without options the controls keep whatever state they were given.
  if (!context_.options) return;
  for (const FieldSpec& f : fields_) {
    const std::string v = LoadField(f, *context_.options);
    QWidget* w = ControlOf(f);
    if (auto* r = qobject_cast<TRadioGroup*>(w)) {
      // Text that is not a number converts to 0 and so selects the first item.
      r->SetItemIndex(QString::fromStdString(v).toInt());
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
      // Anything but "0" checks the box, an empty text included.
      c->setChecked(v != "0");
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      e->setText(QString::fromStdString(v));
    }
  }
}

// Gives one text per field in the order of fields_, so that a single index serves the fields,
// these values and CheckedFields. A radio group with nothing chosen gives "-1".
FieldValues TSetupDialog::CurrentValues() const {
  FieldValues out;
  out.reserve(fields_.size());
  for (const FieldSpec& f : fields_) {
    QWidget* w = ControlOf(f);
    if (auto* r = qobject_cast<TRadioGroup*>(w)) {
      out.push_back(std::to_string(r->ItemIndex()));
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
      out.push_back(c->isChecked() ? "1" : "0");
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      out.push_back(e->text().toStdString());
    } else if (auto* b = qobject_cast<QComboBox*>(w)) {
      out.push_back(b->currentText().toStdString());
    } else {
      // The empty entry keeps later values at their proper index when a field has no control of a
      // known kind.
      out.emplace_back();
    }
  }
  return out;
}

std::vector<bool> TSetupDialog::CheckedFields() const {
  std::vector<bool> out;
  out.reserve(fields_.size());
  for (const FieldSpec& f : fields_) {
    QWidget* w = ControlOf(f);
    // A control also counts as disabled when a parent such as its group box is, so such fields are
    // marked false along with missing ones.
    out.push_back(w && w->isEnabled());
  }
  return out;
}

void TSetupDialog::Refuse(QWidget* control) {
  if (!control) return;
  // A page of a tab widget sits in the tab widget's stack: make it current first.
  for (QWidget* w = control; w && w != this; w = w->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    if (!stack) continue;
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(w);
  }
  // Set last, once the page with the control is the current one.
  control->setFocus(Qt::OtherFocusReason);
}

void TSetupDialog::ShowError(const QString& text) {
  if (context_.messages) context_.messages->Show(text, gui::MsgIcon::Error, gui::MsgButtons::Ok);
}

bool TSetupDialog::RefuseOrCancel(const QString& text, QWidget* control) {
  // With no message service the answer counts as OK, so the dialog stays open and the control gets
  // the focus.
  const int answer = context_.messages ? context_.messages->Show(text, gui::MsgIcon::Error,
                                                                 gui::MsgButtons::OkCancel)
                                       : gui::mrOk;
  // Only notes the wish to cancel; done acts on it after FormCloseQuery has returned false.
  if (answer == gui::mrCancel)
    cancelAfterRefusal_ = true;
  else
    Refuse(control);
  // The result is false for both answers, so a check can end with a return of this call.
  return false;
}

QVBoxLayout* TSetupDialog::NewColumn() {
  // The row of columns is made on first use; later calls add another column to it and make that
  // the current one.
  if (!columns_) {
    columns_ = new QHBoxLayout();
    body_->addLayout(columns_);
  }
  column_ = new QVBoxLayout();
  columns_->addLayout(column_);
  return column_;
}

TRadioGroup* TSetupDialog::AddRadio(const char* name, const QString& caption,
                                    const QStringList& items) {
  auto* r = new TRadioGroup(QString::fromLatin1(name), caption, items, this);
  Column()->addWidget(r);
  return r;
}

QCheckBox* TSetupDialog::AddCheck(const char* name, const QString& caption) {
  auto* c = new QCheckBox(caption, this);
  c->setObjectName(QString::fromLatin1(name));
  Column()->addWidget(c);
  return c;
}

QLineEdit* TSetupDialog::AddEdit(const FieldSpec& field, const QString& label) {
  auto* row = new QHBoxLayout();
  auto* l = new QLabel(label, this);
  QLineEdit* e = MakeFieldEdit(field, this);
  // Leaves room for two digits more than the limit, plus 12 pixels: with 8 characters and digits 7
  // pixels wide, that is 10 * 7 + 12 = 82.
  if (field.maxLength > 0)
    e->setMaximumWidth(
        e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (field.maxLength + 2) + 12);
  // FieldLabel relies on this link to find the caption that names the field in an error message.
  l->setBuddy(e);
  row->addWidget(l);
  row->addWidget(e);
  row->addStretch();
  Column()->addLayout(row);
  return e;
}

QLabel* TSetupDialog::AddLabel(const char* name, const QString& text) {
  auto* l = new QLabel(text, this);
  l->setObjectName(QString::fromLatin1(name));
  Column()->addWidget(l);
  return l;
}

QString TSetupDialog::FieldLabel(const FieldSpec& field) const {
  const QWidget* control = ControlOf(field);
  if (!control) return {};
  const QLabel* found = nullptr;
  for (const QLabel* label : findChildren<QLabel*>())
    if (label->buddy() == control) found = label;
  QString stem = control->objectName();
  // Labels without a buddy are matched by name: for "RowsEdit" the last four characters are cut
  // and "RowsLabel" is looked up.
  if (!found && stem.endsWith(QLatin1String("Edit"))) {
    stem.chop(4);
    found = findChild<QLabel*>(stem + QStringLiteral("Label"));
  }
  if (!found) return {};
  QString name = found->text();
  name.remove(QLatin1Char('&'));
  name = name.trimmed();
  // Strips trailing signs one at a time with the blanks between them, so "&Rows =" ends up as
  // "Rows".
  while (name.endsWith(QLatin1Char('=')) || name.endsWith(QLatin1Char(':')))
    name = name.chopped(1).trimmed();
  return name;
}

// A refusal names its field by the label that stands for its edit, where the dialog has one:
// "Entry is blank: Name for rows (eg. plots, stands)", "Entry is blank: Rows are"; a text the
// worksheets' set cannot hold, "Descriptive title for results: "..." holds ...".
bool TSetupDialog::NamedByLabel(const FieldSpec& field) {
  return field.kind == FieldKind::Name || field.kind == FieldKind::Text ||
         ((field.kind == FieldKind::IntegerText || field.kind == FieldKind::RealText) &&
          field.blankSaysBlank && !field.allowBlank);
}

QString TSetupDialog::NamedFieldError(const QString& message, const FieldSpec& field,
                                      const QWidget* control) const {
  const QString name = control ? FieldLabel(field) : QString();
  // With no control or no label to name, the message goes out as it came.
  if (name.isEmpty()) return message;
  // Tested before the field's kind, so a blank Text field also gets its name after the message and
  // not in front.
  if (message == QLatin1String(msg::kEntryIsBlank)) return message + QStringLiteral(": ") + name;
  if (field.kind == FieldKind::Text) return name + QStringLiteral(": ") + message;
  return message;
}

// The order matters: early checks, then the field table, then extra checks, and storing only after
// all have passed. A false from any of them leaves the options unwritten by this method.
bool TSetupDialog::FormCloseQuery() {
  if (!EarlyChecks()) return false;
  // Read after EarlyChecks, so changes it makes to the controls count. Changes made by ExtraChecks
  // are not in these values, which are the ones stored below.
  const FieldValues values = CurrentValues();
  const std::vector<bool> checked = CheckedFields();
  if (auto err = ValidateFields(fields_, values, checked)) {
    // The error carries an index into fields_, which holds good because the values and the checked
    // list were built in the same order.
    QWidget* control = ControlOf(fields_[err->field]);
    ShowError(NamedFieldError(QString::fromStdString(err->message), fields_[err->field], control));
    Refuse(control);
    return false;
  }
  if (!ExtraChecks()) return false;
  if (context_.options) {
    StoreFields(fields_, values, checked, *context_.options);
    // Names are trimmed on the way back, and the edit shows what was kept.
    for (const FieldSpec& f : fields_)
      if (f.kind == FieldKind::Name || f.kind == FieldKind::Text)
        if (auto* e = qobject_cast<QLineEdit*>(ControlOf(f)))
          e->setText(QString::fromStdString(LoadField(f, *context_.options)));
  }
  // Runs even when there are no options, so a derived dialog can keep its results elsewhere.
  StoreExtra();
  return true;
}

}  // namespace fw::dialogs

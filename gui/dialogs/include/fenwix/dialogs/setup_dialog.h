// The base of the setup and message dialogs: OK (Button1), Cancel (Button2) and "&Help"
// (Button3) under a body the dialog fills; the close box cancels (Return and Escape: the
// program's dialog keys, fenwix/kit/dialog_keys.h). OK runs the close query: the field table's
// checks (the first failure shows its message, switches to the control's page and focuses it, and
// the dialog stays open with nothing written), the dialog's own checks, then the write-back to the
// settings record. Cancel never writes. Tab pages can be remembered per dialog for as long as the
// program runs.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QStringList>
#include <QValidator>
#include <map>
#include <string>
#include <vector>

#include "fenwix/dialogs/field_table.h"
#include "fenwix/kit/seams.h"

class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace fw::dialogs {

// What a dialog needs of the program.
struct DialogContext {
  gui::MessageService* messages = nullptr;
  gui::HelpService* help = nullptr;
  model::AnalysisOptions* options = nullptr;  // null for dialogs the caller fills
  // The page each dialog class was last closed on, kept by the main window until the
  // program ends; null where nothing is remembered.
  std::map<std::string, int>* pages = nullptr;
};

// A radio group with a caption and items; the item index follows the classic ItemIndex
// (-1 none). Setting it in code emits Click when it changes, as a user's click does.
class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRadioGroup(const QString& objectName, const QString& caption, const QStringList& items,
              QWidget* parent = nullptr);
  int ItemIndex() const;
  void SetItemIndex(int index);
  QStringList Items() const;
  QWidget* Button(int index) const;

 signals:
  void Click();

 private:
  QButtonGroup* group_;
  int index_ = -1;
};

// The key filters of the edits: a text is accepted only when every character passes.
class KeyFilterValidator : public QValidator {
 public:
  KeyFilterValidator(KeyFilter filter, QObject* parent);
  State validate(QString& input, int& pos) const override;

 private:
  KeyFilter filter_;
};

class TSetupDialog : public QDialog {
  Q_OBJECT

 public:
  TSetupDialog(const DialogContext& context, const QString& objectName, const QString& caption,
               int helpContext, QWidget* parent = nullptr);

  QPushButton* Button1 = nullptr;  // "OK"
  QPushButton* Button2 = nullptr;  // "Cancel"
  QPushButton* Button3 = nullptr;  // "&Help"

  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int context) { helpContext_ = context; }  // a command's own context
  void Button3Click();
  // OK runs the close query and closes only when it passes; other results close at once.
  void done(int result) override;
  void reject() override;  // Escape and the close box: Cancel

  // The bound fields, their controls' current texts, and whether each is checked now.
  const std::vector<FieldSpec>& Fields() const { return fields_; }
  QWidget* ControlOf(const FieldSpec& field) const;
  FieldValues CurrentValues() const;
  // The words of the label that stands for a field's control, by which a refusal names the
  // field ("Rows are"): the label whose buddy it is, or the label named after it (RowsEdit,
  // RowsLabel), without "&", "=" and ":"; empty when there is none.
  QString FieldLabel(const FieldSpec& field) const;
  // Whether a field's check can refuse a blank or a character by the field's name: a name,
  // a text, a number that says "Entry is blank".
  static bool NamedByLabel(const FieldSpec& field);

 protected:
  // Widens the dialog to its caption, which the window frame would otherwise cut.
  void showEvent(QShowEvent* event) override;
  QVBoxLayout* Body() const { return body_; }
  // Binds the table to controls already made (by object name), gives the edits their
  // widths and key filters, and loads the controls from the settings record.
  void BindFields(std::vector<FieldSpec> fields);
  void LoadFields();
  // A bound field is checked when its control is enabled (disabled pages and edits are not).
  virtual std::vector<bool> CheckedFields() const;
  // The dialog's own checks before and after the table's; false refuses (after Refuse,
  // RefuseOrCancel or a message).
  virtual bool EarlyChecks() { return true; }
  virtual bool ExtraChecks() { return true; }
  // The dialog's own writes after the table's.
  virtual void StoreExtra() {}
  // Called on every close, whatever the result (before the checks).
  virtual void BeforeClose(int /*result*/) {}
  // Switches to the page holding `control` and focuses it.
  void Refuse(QWidget* control);
  void ShowError(const QString& text);
  // A refuse-or-cancel message (error icon, OK and Cancel): OK refocuses `control` and the
  // dialog stays open; Cancel closes it with mrCancel and nothing written. Returns false.
  bool RefuseOrCancel(const QString& text, QWidget* control);

  // Building the body: a new column to the right of the last, and controls added to the
  // current column (the body itself until a column is made).
  QVBoxLayout* NewColumn();
  TRadioGroup* AddRadio(const char* name, const QString& caption, const QStringList& items);
  QCheckBox* AddCheck(const char* name, const QString& caption);
  QLineEdit* AddEdit(const FieldSpec& field, const QString& label);
  QLabel* AddLabel(const char* name, const QString& text);
  QVBoxLayout* Column() const { return column_ ? column_ : body_; }

  bool event(QEvent* event) override;

  // The page remembered for a dialog class (0 before its first close or without a store).
  int RememberedPage(const char* dialog) const;
  void RememberPage(const char* dialog, int page);

  DialogContext context_;

 private:
  bool FormCloseQuery();
  QString NamedFieldError(const QString& message, const FieldSpec& field,
                          const QWidget* control) const;

  int helpContext_;
  QVBoxLayout* body_ = nullptr;
  QHBoxLayout* columns_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  bool cancelAfterRefusal_ = false;
  std::vector<FieldSpec> fields_;
};

// Every tab bar in the dialog shows all its captions whole: the dialog's natural and least
// width take in the whole row of tabs (no scroll arrows, no cut captions).
void ShowWholeTabs(QWidget* dialog);

// Creates a line edit for a field of a table: name, width, key filter.
QLineEdit* MakeFieldEdit(const FieldSpec& field, QWidget* parent);

// A check box or a label with its object name (the control's name) and caption.
QCheckBox* MakeCheckBox(const char* name, const QString& caption, QWidget* parent);
QLabel* MakeLabel(const char* name, const QString& caption, QWidget* parent);

// Widens a dialog to its caption, which the window frame would otherwise cut.
void WidenToCaption(QWidget& window);

// The field of `control` in a table (the table's first field when none has that name).
const FieldSpec& FieldOf(std::span<const FieldSpec> table, const char* control);

}  // namespace fw::dialogs

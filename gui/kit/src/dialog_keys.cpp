// Return, Space and Escape in every dialog (see dialog_keys.h).
#include "fenwix/kit/dialog_keys.h"

#include <cxxabi.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <typeinfo>

namespace fw::gui {

namespace {

// The setup dialogs take Return away from the buttons as OK, but for the shuffle and two of
// the warnings, whose Return only presses the focused button; Escape is every setup dialog's
// Cancel.
constexpr auto kDialogKinds = std::to_array<DialogKind>({
    // Bases of the dialogs below.
    {"TSetupDialog", "OK", "Cancel", KeysBy::Base},
    {"TModifyDialog", "OK", "Cancel", KeysBy::Base},
    {"TSupportForm", nullptr, nullptr, KeysBy::Base},
    {"TPreferencesDialog", "OK", "Cancel", KeysBy::Base},
    // The main window's questions and its own dialogs.
    {"TModifiedForm", nullptr, "Cancel"},
    {"TAskUseTempForm", nullptr, "Discard"},
    {"TMatrixParamsForm", "OK", "Cancel"},
    {"TStartInForm", nullptr, "Cancel"},
    {"TFontForm", nullptr, "Cancel"},
    {"TMainOptionsForm", "OK", "Cancel"},
    {"THintForm", "OK", nullptr},
    {"TAboutForm", nullptr, nullptr},
    {"TTechnicalHelpForm", nullptr, nullptr},
    {"TInternetForm", nullptr, nullptr},
    {"TWizardForm", "NextButton", "OKButton", KeysBy::Form},  // Enter is Next, Escape is OK
    {"TMoreInfoForm", "OK", nullptr},
    {"TReplaceDialog", "FindNextButton", "Cancel"},
    {"TProgressForm", nullptr, nullptr},
    // Setup dialogs.
    {"TDescribeForm", "OK", "Cancel"},
    {"TPrescribeForm", "OK", "Cancel"},
    {"TMemoryRequirementsForm", "OK", "Cancel"},
    {"TAddModuleForm", "OK", "Cancel"},
    {"TRemoveModuleForm", "OK", "Cancel"},
    {"TFileTypeForm", "OK", "Cancel"},
    {"TImportDataTypeForm", "OK", "Cancel"},
    {"TImportDatabaseForm", "OK", "Cancel"},
    {"TExportDatabaseForm", "OK", "Cancel"},
    {"TTreeDataForm", "OK", "Cancel"},
    {"TTreeMainForm", "OK", "Cancel"},
    {"TTransPowerForm", "OK", "Cancel"},
    {"TRelGeneralForm", "OK", "Cancel"},
    {"TRelOptionsForm", "OK", "Cancel"},
    {"TMulAddConstantForm", "OK", "Cancel"},
    {"TDeleteNForm", "OK", "Cancel"},
    {"TTransArcForm", "OK", "Cancel"},
    {"TTransposeForm", "OK", "Cancel"},
    {"TShuffleForm", nullptr, "Cancel"},
    {"TSelectionListForm", "OK", "Cancel"},
    {"TDeleteFForm", "OK", "Cancel"},
    {"TRandomSampleForm", "OK", "Cancel"},
    {"TMultiplyTypeForm", "OK", "Cancel"},
    {"TMatrixWarningForm", "OK", "Cancel"},
    {"TCompactDataTypeForm", "OK", "Cancel"},
    {"TRowColsForm", "OK", "Cancel"},
    {"TOutliersForm", "OK", "Cancel"},
    {"TSpeciesListSetupForm", "OK", "Cancel"},
    {"TAggregateStatisticsForm", "OK", "Cancel"},
    {"TDistanceMeasureForm", "OK", "Cancel"},
    {"TWriteDistanceMatrixSetupForm", "OK", "Cancel"},
    {"TSelectBoxForm", "OK", "Cancel"},
    {"TScatterMatrixSetupForm", "OK", "Cancel"},
    {"TDistributionsForm", "OK", "Cancel"},
    {"TPRINAXSetupForm", "OK", "Cancel"},
    {"TCcaSetupForm", "OK", "Cancel"},
    {"TRaSetupForm", "OK", "Cancel"},
    {"TDecoranaSetupForm", "OK", "Cancel"},
    {"TTwinSpanForm", "OK", "Cancel"},
    {"TBcordSetupForm", "OK", "Cancel"},
    {"TBcordDeviationForm", "OK", "Cancel"},
    {"TBcordSubjectiveForm", "OK", "Cancel"},
    {"TBcordEndpointMethodForm", "OK", "Cancel"},
    {"TBcordPickListForm", "OK", "Cancel"},
    {"TNMSSetupForm", "OK", "Cancel"},
    {"TRandomNumbersForm", "OK", "Cancel"},
    {"TNMSScoreForm", "OK", "Cancel"},
    {"TNMSUserFlagForm", "OK", "Cancel"},
    {"TClustrSetupForm", "OK", "Cancel"},
    {"TClustrSetupTwoWayForm", "OK", "Cancel"},
    {"TClustrBetaForm", "OK", "Cancel"},
    {"TClustrGroupForm", "OK", "Cancel"},
    {"TClustrWarningForm", nullptr, "Cancel"},
    {"TMRPPGroupingMatrixForm", "OK", "Cancel"},
    {"TMRPPGroupVariableForm", "OK", "Cancel"},
    {"TBMRPPGroupVariableForm", "OK", "Cancel"},
    {"TGroupCWarningForm", nullptr, "Cancel"},
    {"TMRPPGroupWeightForm", "OK", "Cancel"},
    {"TBMRPPGroupWeightForm", "OK", "Cancel"},
    {"TIndicatorSetupForm", "OK", "Cancel"},
    {"TMantelTestForm", "OK", "Cancel"},
    {"TPerMANOVAForm", "OK", "Cancel"},
    {"TMRPPGroupNumbersForm", "OK", "Cancel"},
    // The graph windows' dialogs.
    {"TColorGroupForm", "OK", "Cancel"},
    {"TPtLabelForm", "OK", "Cancel"},
    {"TVectorsForm", "OK", "Cancel"},
    {"TGridForm", "OK", "Cancel"},
    {"TRepeatRotateForm", "Done", "Done"},
    {"TSpreadParamsForm", "OK", "Cancel"},
    {"TEnvelopeForm", "OK", "Cancel"},
    {"TResolutionForm", "OK", "Cancel"},
    {"TPageSetupForm", "OK", "Cancel"},
    {"TGraphOptionsForm", "OK", "Cancel"},
    {"TLegendSymbolOrderForm", "OK", "Cancel", KeysBy::Form},  // Escape closes an open picker first
    {"TVariableCutoffForm", "OK", "Cancel"},
    {"TRotateByForm", "OK", "Cancel"},
    {"TRotateAForm", "OK", "Cancel"},
    {"TRotateByVarForm", "OK", "Cancel"},
    {"TPercentOfVarianceNewForm", "OK", "Cancel"},
    {"TAnimationForm", "OK", "Cancel"},
    {"TAbortForm", nullptr, "Abort"},
    {"AnimationViewerForm", nullptr, nullptr},
    // The result windows' dialogs; the preferences' pickers take Enter and Escape first.
    {"TDendrogramOptionsForm", "OK", "Cancel", KeysBy::Form},
    {"TDendrogramTwoWayOptionsForm", "OK", "Cancel", KeysBy::Form},
    {"TDistributionsOptionsForm", "OK", "Cancel", KeysBy::Form},
    {"TScatterMatrixOptionsForm", "OK", "Cancel", KeysBy::Form},
    {"TScatterplotOptionsForm", "OK", "Cancel", KeysBy::Form},
    {"TSpeciesCurvesOptionsForm", "OK", "Cancel", KeysBy::Form},
    {"TStressOptionsForm", "OK", "Cancel", KeysBy::Form},
    {"TOrdination3DGraphOptionsForm", "OK", "Cancel", KeysBy::Form},
    {"TDendrogramPages", "OK", "Cancel"},
    {"TSpeciesListForm", "OK", "Cancel"},
    {"TRangeDialog", "OK", "Cancel"},
    // Qt's dialogs: message boxes, files, colours, fonts, printing.
    {"QMessageBox", nullptr, nullptr, KeysBy::Qt},
    {"QFileDialog", nullptr, "Cancel", KeysBy::Base},  // shown as CheckedFileDialog
    {"CheckedFileDialog", nullptr, "Cancel", KeysBy::Qt},
    {"QColorDialog", nullptr, "Cancel", KeysBy::Qt},
    {"QFontDialog", nullptr, "Cancel", KeysBy::Qt},
    {"QAbstractPrintDialog", nullptr, "Cancel", KeysBy::Base},
    {"QPrintDialog", nullptr, "Cancel", KeysBy::Qt},
    {"QPageSetupDialog", nullptr, "Cancel", KeysBy::Qt},
});

bool IsEnter(const QKeyEvent& key) {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// No modifier held; the keypad's Enter carries the keypad flag of its own.
bool Unmodified(const QKeyEvent& key) {
  return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A button that its dialog shows (hidden by none of its parents) and that takes clicks.
bool Usable(const QPushButton* b) { return b && b->isVisibleTo(b->window()) && b->isEnabled(); }

// Return's button drawn as the dialog's default, and each button drawn so while it has the
// focus, as Return presses it then. A button box keeps no focus proxy: Qt's Tab from a box's
// last button goes through the box to its proxy, its first button, where buttons added to the
// box stand before it in the focus chain (the graph preferences' defaults buttons), and the
// keyboard would never leave the box.
void ReadyForKeys(QDialog& dialog, const DialogKind* kind) {
  QPushButton* enter = kind && kind->enter ? DialogButton(dialog, kind->enter) : nullptr;
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
    if (b->window() != &dialog || b->focusPolicy() == Qt::NoFocus) continue;
    b->setAutoDefault(true);
    b->setDefault(b == enter);
  }
  for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
    if (box->window() == &dialog) box->setFocusProxy(nullptr);
}

}  // namespace

std::span<const DialogKind> DialogKinds() { return kDialogKinds; }

QString DialogClassName(const QDialog& dialog) {
  const char* mangled = typeid(dialog).name();
  int status = 0;
  const std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  const QString qualified =
      QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
  return qualified.mid(qualified.lastIndexOf(QLatin1Char(':')) + 1);
}

const DialogKind* DialogKindOf(const QDialog& dialog) {
  const QString cls = DialogClassName(dialog);
  for (const DialogKind& k : kDialogKinds)
    if (cls == QLatin1String(k.name)) return &k;
  return nullptr;
}

QPushButton* DialogButton(const QDialog& dialog, const char* button) {
  const QString wanted = QString::fromLatin1(button);
  QPushButton* byCaption = nullptr;
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
    if (b->window() != &dialog) continue;
    if (b->objectName() == wanted) return b;
    if (!byCaption && b->text().remove(QLatin1Char('&')) == wanted) byCaption = b;
  }
  return byCaption;
}

DialogKeys::DialogKeys(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

bool DialogKeys::Press(QObject* receiver, const QKeyEvent& key) {
  if (!receiver->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(receiver);
  auto* dialog = qobject_cast<QDialog*>(widget->window());
  if (!dialog) return false;
  const bool enter = IsEnter(key) && Unmodified(key);
  const bool escape = key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier;
  if (!enter && !escape) return false;
  // Return on a push button presses it, before the button's window or any handler of the
  // dialog's own sees the key.
  if (enter && widget == QApplication::focusWidget()) {
    auto* button = qobject_cast<QPushButton*>(widget);
    if (Usable(button)) {
      button->click();
      return true;
    }
  }
  // Away from the buttons the key reaches the dialog only when the widget with the focus (an
  // editor, a grid's cell editor, an open list) has not taken it for itself.
  if (widget != dialog) return false;
  const DialogKind* kind = DialogKindOf(*dialog);
  if (kind && kind->keys != KeysBy::List) return false;
  const char* named = kind ? (enter ? kind->enter : kind->escape) : nullptr;
  QPushButton* button = named ? DialogButton(*dialog, named) : nullptr;
  if (Usable(button)) {
    button->click();
  } else if (escape) {
    dialog->reject();
  }
  return true;
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog && dialog->isWindow()) {
      const DialogKind* kind = DialogKindOf(*dialog);
      if (!kind || kind->keys == KeysBy::List || kind->keys == KeysBy::Form)
        ReadyForKeys(*dialog, kind);
    }
    return false;
  }
  return event->type() == QEvent::KeyPress && Press(watched, *static_cast<QKeyEvent*>(event));
}

}  // namespace fw::gui

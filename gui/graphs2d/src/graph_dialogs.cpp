// The small dialogs of the graph windows.
#include "fenwix/graph/graph_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <optional>

#include "fenwix/formats/shortnames.h"
#include "fenwix/graph/graph_help.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/kit/list_selection.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/kit/worksheet_text.h"

namespace fw::graph {

namespace {

// The help page number is kept as a dynamic property, so a plain QDialog can carry it without a
// common base class. OkCancelHelpButtons and TRepeatRotateForm set it, and DialogHelpContext reads
// it back.
const char* const kHelpContextProperty = "HelpContext";

// The widget gets its member's name as object name. In a multi list a click toggles one item and
// leaves the others as they were; a single list holds at most one choice.
QListWidget* list(QWidget* parent, const char* name, bool multi) {
  auto* l = new QListWidget(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setSelectionMode(multi ? QAbstractItemView::MultiSelection
                            : QAbstractItemView::SingleSelection);
  if (!multi) gui::SelectCurrentItem(l);
  return l;
}

// The divisors offered, the one equal to `selected` chosen (else the first).
QListWidget* observationsList(QWidget* parent, const std::vector<int>& divisors, int selected) {
  QListWidget* l = list(parent, "ObservationsListBox", false);
  // Row 0 stands when no divisor equals `selected`: with divisors 1, 2, 4 a selected 4 gives row
  // 2, while a selected 3 gives row 0.
  int row = 0;
  for (std::size_t i = 0; i < divisors.size(); ++i) {
    l->addItem(QString::number(divisors[i]));
    if (divisors[i] == selected) row = static_cast<int>(i);
  }
  // An empty list has no row to choose, so nothing is selected and chosenObservations raises its
  // message on OK.
  if (l->count() > 0) l->setCurrentRow(row);
  return l;
}

// The first selected divisor; none selected: the message, OK refocusing the list.
std::optional<int> chosenObservations(QDialog* d, QListWidget* l, const std::vector<int>& divisors,
                                      const DialogAsk& ask) {
  // The row is used directly as an index into `divisors`. That holds because observationsList adds
  // one item per divisor in the same order, so neither the list nor the vector may be sorted or
  // changed on its own.
  const QList<QListWidgetItem*> sel = l->selectedItems();
  if (!sel.isEmpty()) return divisors[static_cast<std::size_t>(l->row(sel.front()))];
  // Without a callback, or when the user answers Cancel, the whole dialog is rejected. In either
  // case the caller gets none and must return without storing anything.
  if (ask && ask(AskKind::ErrorOkCancel, kZeroObservationsMsg))
    l->setFocus();
  else
    d->reject();
  return std::nullopt;
}

QRadioButton* radio(QWidget* parent, const char* caption) {
  return new QRadioButton(QString::fromLatin1(caption), parent);
}

}  // namespace

// Found by object name among the dialog's children, so a Help button must be named "HelpBtn" to be
// reached. Null when the dialog has none.
QPushButton* DialogHelpButton(QDialog& dialog) {
  return dialog.findChild<QPushButton*>(QStringLiteral("HelpBtn"));
}

// A dialog whose property was not set answers 0, since an invalid QVariant converts to 0.
int DialogHelpContext(const QDialog& dialog) {
  return dialog.property(kHelpContextProperty).toInt();
}

// Builds the standard button row and records the help page on the dialog in the same step. The box
// is a child of `d`, and the caller still has to put it into a layout.
QDialogButtonBox* OkCancelHelpButtons(QDialog* d, int helpContext) {
  d->setProperty(kHelpContextProperty, helpContext);
  auto* box = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, d);
  box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  box->button(QDialogButtonBox::Ok)->setDefault(true);
  box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  box->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("HelpBtn"));
  box->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
  gui::AddHelpKey(box->button(QDialogButtonBox::Help));  // F1 presses Help
  // QDialog::accept is virtual, so this connection reaches the checks in overrides such as
  // TVectorsForm::accept, which decide whether the dialog really closes.
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return box;
}

// Call this once on a finished dialog: the button and the page number must exist already, and a
// second call would make one click show help twice.
void ConnectHelpButton(QDialog& dialog, const std::function<void(int)>& showHelp) {
  QPushButton* help = DialogHelpButton(dialog);
  if (!help || !showHelp) return;
  // The page is read now and captured by value with the callback, so a property changed later has
  // no effect on the button.
  const int context = DialogHelpContext(dialog);
  QObject::connect(help, &QPushButton::clicked, &dialog,
                   [showHelp, context] { showHelp(context); });
}

TColorGroupForm::TColorGroupForm(const text::SheetTexts& variables, int itemIndex, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TColorGroupForm"));
  setWindowTitle(QStringLiteral("Select Grouping Variable"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Grouping variable:"), this));
  ColorCategoryListBox = list(this, "ColorCategoryListBox", false);
  for (const text::SheetText& v : variables) ColorCategoryListBox->addItem(gui::FromWorksheet(v));
  // An index outside the list, such as -1 for no grouping variable yet, chooses no row here
  // instead of falling back to the first.
  if (itemIndex >= 0 && itemIndex < ColorCategoryListBox->count())
    ColorCategoryListBox->setCurrentRow(itemIndex);
  layout->addWidget(ColorCategoryListBox);
  layout->addWidget(OkCancelHelpButtons(this, GraphHelpContext("TColorGroupForm")));
}

// Gives -1 when the list has no current row, so the caller must check before using it as an index.
int TColorGroupForm::ItemIndex() const { return ColorCategoryListBox->currentRow(); }

TPtLabelForm::TPtLabelForm(const Items& rows, const Items& cols, const text::SheetText& rowEntity,
                           const text::SheetText& colEntity, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TPtLabelForm"));
  setWindowTitle(QStringLiteral("Label Points"));
  auto* grid = new QGridLayout(this);
  // Builds one side of the dialog and hands the three widgets back through the reference
  // parameters. `c` serves both as the grid column and as the tag that ClearButtonClick uses to
  // tell the lists apart.
  const auto column = [&](int c, const Items& items, const text::SheetText& entity,
                          const char* listName, const char* labelName, const char* clearName,
                          QListWidget*& box, QLabel*& label, QPushButton*& clear) {
    label = new QLabel(gui::FromWorksheet(entity), this);
    label->setObjectName(QString::fromLatin1(labelName));
    box = list(this, listName, true);
    for (const auto& [name, marked] : items) {
      box->addItem(gui::FromWorksheet(name));
      // The mark is set only after the item is in the list, because the selection belongs to the
      // list and an item outside one cannot hold it.
      box->item(box->count() - 1)->setSelected(marked);
    }
    clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QString::fromLatin1(clearName));
    clear->setProperty("Tag", c);
    // `c` is captured by value because the click comes long after this call of the lambda has
    // ended.
    connect(clear, &QPushButton::clicked, this, [this, c] { ClearButtonClick(c); });
    grid->addWidget(label, 0, c);
    grid->addWidget(box, 1, c);
    grid->addWidget(clear, 2, c);
    // A side without items is hidden but still created, so Marks and ClearButtonClick can use both
    // lists without a null check.
    label->setVisible(!items.empty());
    box->setVisible(!items.empty());
    clear->setVisible(!items.empty());
  };
  column(0, rows, rowEntity, "StandsListBox", "StandsLabel", "StandsClearButton", StandsListBox,
         StandsLabel, StandsClearButton);
  column(1, cols, colEntity, "SpeciesListBox", "SpeciesLabel", "SpeciesClearButton", SpeciesListBox,
         SpeciesLabel, SpeciesClearButton);
  grid->addWidget(OkCancelHelpButtons(this, GraphHelpContext("TPtLabelForm")), 3, 0, 1, 2);
}

// One flag per item in list order, so the result lines up with the items given to the constructor.
// An empty side gives an empty vector; any `which` other than 0 means the columns.
std::vector<bool> TPtLabelForm::Marks(int which) const {
  const QListWidget* box = which == 0 ? StandsListBox : SpeciesListBox;
  std::vector<bool> marks;
  for (int i = 0; i < box->count(); ++i) marks.push_back(box->item(i)->isSelected());
  return marks;
}

// ---- Vectors and grid ------------------------------------------------------------------------

TVectorsForm::TVectorsForm(VectorsState& state, DialogAsk ask, QWidget* parent)
    : QDialog(parent), state_(state), ask_(std::move(ask)) {
  setObjectName(QStringLiteral("TVectorsForm"));
  setWindowTitle(QStringLiteral("Vectors"));
  auto* layout = new QVBoxLayout(this);
  auto* translation = new QGroupBox(QStringLiteral("Translation"), this);
  translation->setObjectName(QStringLiteral("TranslationRadioGroup"));
  auto* tl = new QVBoxLayout(translation);
  // The order of the captions is the stored code: accept saves the index of the checked button, 0
  // for None up to 2 for unit length.
  for (const char* c : {"None", "To origin", "To origin and set to unit length"}) {
    TranslationRadioGroup.push_back(radio(translation, c));
    tl->addWidget(TranslationRadioGroup.back());
    // The slot uses TranslateAllAxesCheckBox, which does not exist yet at this point. This works
    // because no button is checked until the end of the constructor, so keep the first setChecked
    // after the check box is made.
    connect(TranslationRadioGroup.back(), &QRadioButton::toggled, this,
            [this] { TranslationRadioGroupClick(); });
  }
  layout->addWidget(translation);
  TranslateAllAxesCheckBox = new QCheckBox(QStringLiteral("Translate all three axes"), this);
  TranslateAllAxesCheckBox->setObjectName(QStringLiteral("TranslateAllAxesCheckBox"));
  TranslateAllAxesCheckBox->setChecked(state.TranslateAllAxes);
  layout->addWidget(TranslateAllAxesCheckBox);
  layout->addWidget(new QLabel(QStringLiteral("Number of observations per sample unit:"), this));
  ObservationsListBox = observationsList(this, state.Divisors, state.ObservationsPerUnit);
  layout->addWidget(ObservationsListBox);
  EntitesGroupedByRadioGroup =
      new QGroupBox(QStringLiteral("Rows in main matrix are grouped by:"), this);
  EntitesGroupedByRadioGroup->setObjectName(QStringLiteral("EntitesGroupedByRadioGroup"));
  auto* gl = new QHBoxLayout(EntitesGroupedByRadioGroup);
  for (const char* c : {"Sample unit", "Time"}) {
    GroupedByButtons.push_back(radio(EntitesGroupedByRadioGroup, c));
    gl->addWidget(GroupedByButtons.back());
  }
  // Only bit 2 is looked at: a value of 1 picks "Sample unit", while 2 or 3 picks "Time".
  GroupedByButtons[(state.GroupedBy & 2) ? 1 : 0]->setChecked(true);
  // In grid mode the group is hidden, and accept then leaves GroupedBy as it was.
  EntitesGroupedByRadioGroup->setVisible(!state.GridMode);
  layout->addWidget(EntitesGroupedByRadioGroup);
  layout->addWidget(OkCancelHelpButtons(this, GraphHelpContext("TVectorsForm")));
  // A stored value outside 0..2 is taken as None, which keeps the index into the three buttons
  // valid.
  const int t = state.Translation >= 0 && state.Translation <= 2 ? state.Translation : 0;
  TranslationRadioGroup[static_cast<std::size_t>(t)]->setChecked(true);
  TranslationRadioGroupClick();
}

// Translating all three axes makes sense only with a third axis and a translation other than None.
// Disabling the box does not clear its tick, so the choice returns when a translation is picked
// again.
void TVectorsForm::TranslationRadioGroupClick() {
  TranslateAllAxesCheckBox->setEnabled(state_.AxisCount >= 3 &&
                                       !TranslationRadioGroup[0]->isChecked());
}

// Runs in two stages: first the checks and questions, which may return early, then the writes to
// state_. Keep any new check above the first write, or a refused OK would leave the settings half
// changed.
void TVectorsForm::accept() {
  const std::optional<int> units =
      chosenObservations(this, ObservationsListBox, state_.Divisors, ask_);
  // chosenObservations has already shown the message and either refocused the list or rejected the
  // dialog, so nothing is left to do here.
  if (!units) return;
  int translation = 0;
  for (std::size_t i = 0; i < TranslationRadioGroup.size(); ++i)
    if (TranslationRadioGroup[i]->isChecked()) translation = static_cast<int>(i);
  if (translation > 0) {
    // Column points or labels stand in the way only while the Graph Col file is open; without it
    // the flags are left alone and no question is asked about them.
    const bool columns = (state_.PlotPointsCol || state_.LabelPointsCol) && state_.GraphColOpen;
    if (columns) {
      // The text adapts to what must change. With AxisScaling 1 it asks for "scaling from raw
      // scores,\rand both column points and labels options be disabled."; with AxisScaling 0 it
      // names the column points and labels alone.
      const std::string q = std::string("Vector translation requires ") +
                            (state_.AxisScaling != 0 ? "scaling from raw scores,\rand both " : "") +
                            "column points and labels options be disabled." + "\r" +
                            "Do you wish those settings made for you now and continue?";
      // A missing callback counts as No: the dialog stays open with state_ untouched, since the
      // settings are not changed without consent.
      if (!ask_ || !ask_(AskKind::InformationYesNo, q)) return;
    } else if (state_.AxisScaling != 0) {
      if (!ask_ || !ask_(AskKind::WarningYesNo,
                         "Vector translation requires scaling from raw scores.\rDo you wish "
                         "that setting made for you now and continue?"))
        return;
    }
    // Reached only after a Yes, or when nothing conflicted. A translation above 0 is therefore
    // stored together with AxisScaling 0 and, if the column file is open, with column points and
    // labels off.
    if (columns) state_.PlotPointsCol = state_.LabelPointsCol = false;
    state_.AxisScaling = 0;
  }
  state_.ObservationsPerUnit = *units;
  // Writes plain 1 or 2, so an earlier value of 3 becomes 2 if "Time" is left chosen.
  if (!state_.GridMode) state_.GroupedBy = GroupedByButtons[1]->isChecked() ? 2 : 1;
  state_.Translation = translation;
  state_.TranslateAllAxes = TranslateAllAxesCheckBox->isChecked();
  QDialog::accept();
}

TGridForm::TGridForm(VectorsState& state, DialogAsk ask, QWidget* parent)
    : QDialog(parent), state_(state), ask_(std::move(ask)) {
  setObjectName(QStringLiteral("TGridForm"));
  setWindowTitle(QStringLiteral("Grid"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Number of observations per sample unit:"), this));
  ObservationsListBox = observationsList(this, state.Divisors, state.ObservationsPerUnit);
  layout->addWidget(ObservationsListBox);
  layout->addWidget(OkCancelHelpButtons(this, GraphHelpContext("TGridForm")));
}

// Same contract as the vectors dialog: without a chosen divisor nothing is stored, and the helper
// has decided whether the dialog stays open.
void TGridForm::accept() {
  const std::optional<int> units =
      chosenObservations(this, ObservationsListBox, state_.Divisors, ask_);
  if (!units) return;
  state_.ObservationsPerUnit = *units;
  QDialog::accept();
}

// ---- Repeated rotation --------------------------------------------------------------------------

TRepeatRotateForm::TRepeatRotateForm(int degrees, int totalDegrees, std::function<int(int)> rotate,
                                     QWidget* parent)
    : QDialog(parent), rotate_(std::move(rotate)) {
  setObjectName(QStringLiteral("TRepeatRotateForm"));
  setWindowTitle(QStringLiteral("Rotation By Angle Continuous"));
  // This dialog makes its own buttons rather than calling OkCancelHelpButtons, so it must set the
  // help page itself and name its Help button "HelpBtn" for ConnectHelpButton to work.
  setProperty(kHelpContextProperty, GraphHelpContext("TRepeatRotateForm"));
  auto* grid = new QGridLayout(this);
  RotationSpinEdit = new QSpinBox(this);
  RotationSpinEdit->setObjectName(QStringLiteral("RotationSpinEdit"));
  // The range comes before the value because a spin box clamps to its current range, by default
  // 0..99: a step of 180 set first would become 99.
  RotationSpinEdit->setRange(-360, 360);
  RotationSpinEdit->setSingleStep(5);
  RotationSpinEdit->setValue(degrees);
  TotalDegreesLabel = new QLabel(QString::number(totalDegrees), this);
  TotalDegreesLabel->setObjectName(QStringLiteral("TotalDegreesLabel"));
  const auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default, so Enter would press a focused Previous or Next
    // and turn the graph. With this off, Done stays the default button.
    b->setAutoDefault(false);
    return b;
  };
  PreviousButton = button("PreviousButton", "&Previous");
  NextButton = button("NextButton", "&Next");
  DoneButton = button("DoneButton", "Done");
  DoneButton->setDefault(true);
  QPushButton* help = button("HelpBtn", "&Help");
  gui::AddHelpKey(help);
  grid->addWidget(new QLabel(QStringLiteral("Degrees per step:"), this), 0, 0);
  grid->addWidget(RotationSpinEdit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Total degrees:"), this), 1, 0);
  grid->addWidget(TotalDegreesLabel, 1, 1);
  grid->addWidget(PreviousButton, 2, 0);
  grid->addWidget(NextButton, 2, 1);
  grid->addWidget(DoneButton, 3, 0);
  grid->addWidget(help, 3, 1);
  connect(PreviousButton, &QPushButton::clicked, this, [this] { PreviousButtonClick(); });
  connect(NextButton, &QPushButton::clicked, this, [this] { NextButtonClick(); });
  // Done is also the cancel button: either way the degrees are kept.
  connect(DoneButton, &QPushButton::clicked, this, &QDialog::accept);
  // Connected after the starting value was set, so that change is not signalled here and
  // UpdateButtons has to be called once by hand.
  connect(RotationSpinEdit, &QSpinBox::valueChanged, this, [this] { UpdateButtons(); });
  UpdateButtons();
}

// A step of 0 would turn nothing, so both buttons are disabled; Rotate refuses 0 as well.
void TRepeatRotateForm::UpdateButtons() {
  PreviousButton->setEnabled(RotationSpinEdit->value() != 0);
  NextButton->setEnabled(RotationSpinEdit->value() != 0);
}

int TRepeatRotateForm::Degrees() const { return RotationSpinEdit->value(); }

// Passes the turn to the callback and shows the total it returns; the dialog keeps no sum of its
// own. The rotating_ flag drops a click that arrives while the callback is still running, for
// example if it lets events through.
void TRepeatRotateForm::Rotate(int degrees) {
  if (rotating_ || degrees == 0 || !rotate_) return;
  rotating_ = true;
  TotalDegreesLabel->setText(QString::number(rotate_(degrees)));
  rotating_ = false;
}

void TRepeatRotateForm::NextButtonClick() { Rotate(RotationSpinEdit->value()); }
// The sign is flipped: with a step of 15 this turns by -15, and with a step of -15 by 15, so it
// undoes one Next in either case.
void TRepeatRotateForm::PreviousButtonClick() { Rotate(-RotationSpinEdit->value()); }

// ---- Column names of exported scores ------------------------------------------------------------

TSpreadParamsForm::TSpreadParamsForm(const text::SheetTexts& axisNames, bool hasAxis3,
                                     bool showSpeciesName, DialogAsk ask, QWidget* parent)
    : QDialog(parent), ask_(std::move(ask)) {
  setObjectName(QStringLiteral("TSpreadParamsForm"));
  setWindowTitle(QStringLiteral("Parameters"));
  auto* layout = new QVBoxLayout(this);
  auto* names = new QGroupBox(QStringLiteral("Column Names"), this);
  auto* grid = new QGridLayout(names);
  // Returns the label with its edit so that the Z row can be disabled as a pair.
  const auto edit = [&](int row, const char* name, const char* caption,
                        const text::SheetText& text) {
    auto* label = new QLabel(QString::fromLatin1(caption), names);
    auto* e = new QLineEdit(gui::FromWorksheet(text), names);
    e->setObjectName(QString::fromLatin1(name));
    grid->addWidget(label, row, 0);
    grid->addWidget(e, row, 1);
    return std::pair{label, e};
  };
  // Missing names fall back one by one: with a single name given, X shows that name and Y shows
  // "Axis 2".
  const auto name = [&](std::size_t i, const char* fallback) {
    return i < axisNames.size() ? axisNames[i] : text::SheetText::fromBytes(fallback);
  };
  XAxisEdit = edit(0, "XAxisEdit", "X axis =", name(0, "Axis 1")).second;
  YAxisEdit = edit(1, "YAxisEdit", "Y axis =", name(1, "Axis 2")).second;
  // Without a third axis the Z edit is empty and disabled. accept then skips it, and AxisNames
  // gives an empty string in its place.
  auto [zLabel, z] =
      edit(2, "ZAxisEdit", "Z axis =", hasAxis3 ? name(2, "Axis 3") : text::SheetText());
  ZAxisEdit = z;
  zLabel->setEnabled(hasAxis3);
  ZAxisEdit->setEnabled(hasAxis3);
  layout->addWidget(names);
  auto* species = new QHBoxLayout;
  auto* speciesLabel = new QLabel(QStringLiteral("Species name ="), this);
  SpeciesNameEdit = new QLineEdit(QStringLiteral("Axes"), this);
  SpeciesNameEdit->setObjectName(QStringLiteral("SpeciesNameEdit"));
  species->addWidget(speciesLabel);
  species->addWidget(SpeciesNameEdit);
  speciesLabel->setVisible(showSpeciesName);
  SpeciesNameEdit->setVisible(showSpeciesName);
  layout->addLayout(species);
  layout->addWidget(OkCancelHelpButtons(this, GraphHelpContext("TSpreadParamsForm")));
}

// Call this before the dialog is shown: accept hands both values to nameClash, and until then it
// compares against whatever they held before.
void TSpreadParamsForm::SetTakenNames(std::vector<std::string> names, std::string sheet) {
  taken_ = std::move(names);
  sheet_ = std::move(sheet);
}

namespace {

// The worksheet bytes of an edit's name (empty when disabled or refused by its check).
std::string EditName(const QLineEdit* e) {
  if (!e || !e->isEnabled()) return {};
  return fw::text::typedWorksheetName(e->text().toStdString()).bytes;
}

}  // namespace

// The result has three entries in the order X, Y, Z, so the caller can index by axis; an empty
// string marks an axis without a usable name.
std::array<std::string, 3> TSpreadParamsForm::AxisNames() const {
  return {EditName(XAxisEdit), EditName(YAxisEdit), EditName(ZAxisEdit)};
}

std::string TSpreadParamsForm::SpeciesName() const {
  // isHidden is true only for a widget hidden on purpose. isVisible would not do, because it is
  // also false for a shown edit once the dialog has closed, which is when the caller is likely to
  // ask.
  return SpeciesNameEdit->isHidden() ? std::string("Axes") : EditName(SpeciesNameEdit);
}

void TSpreadParamsForm::accept() {
  // Moves the focus to the offending edit even when there is no callback to show the message, and
  // leaves the dialog open.
  const auto refuse = [this](QLineEdit* e, const std::string& message) {
    if (ask_) ask_(AskKind::ErrorOk, message);
    e->setFocus();
  };
  std::vector<std::string> given;
  for (QLineEdit* e : {XAxisEdit, YAxisEdit, ZAxisEdit, SpeciesNameEdit}) {
    if (!e->isEnabled() || (e == SpeciesNameEdit && e->isHidden())) continue;
    const fw::text::TypedName typed = fw::text::typedWorksheetName(e->text().toStdString());
    if (!typed.ok()) return refuse(e, typed.refusal);
    // The accepted form is written back, so the user sees the name that will be used. Edits that
    // passed keep this form even if a later one is refused.
    e->setText(gui::FromWorksheet(text::SheetText::fromBytes(typed.bytes)));
    // The species name is checked for form only; it is not compared with the axis names or the
    // taken ones.
    if (e == SpeciesNameEdit) continue;
    // The name is added before the clash check, which runs again after each axis. As the earlier
    // names have already passed, a clash reported now came in with `e`, and that is the edit to
    // focus.
    given.push_back(typed.bytes);
    if (const std::string clash = fw::text::nameClash(given, taken_, sheet_); !clash.empty())
      return refuse(e, clash);
  }
  QDialog::accept();
}

// ---- Envelope curves ----------------------------------------------------------------------------

TEnvelopeForm::TEnvelopeForm(bool mainEnabled, bool secondEnabled, int axisCount, DialogAsk ask,
                             QWidget* parent)
    : QDialog(parent), ask_(std::move(ask)), axisCount_(axisCount) {
  setObjectName(QStringLiteral("TEnvelopeForm"));
  setWindowTitle(QStringLiteral("Save Envelope Curves"));
  auto* layout = new QVBoxLayout(this);
  auto* axes = new QGroupBox(QStringLiteral("Axes To Save"), this);
  auto* grid = new QGridLayout(axes);
  // Every box made here reruns the enabling rule when toggled. The rule changes only whether boxes
  // are enabled, not their ticks, so it cannot set itself off again.
  const auto box = [&](const QString& name, const QString& caption, int row, int col) {
    auto* b = new QCheckBox(caption, axes);
    b->setObjectName(name);
    grid->addWidget(b, row, col);
    connect(b, &QCheckBox::toggled, this, [this] { MatrixCheckBoxClick(); });
    return b;
  };
  MainMatrixCheckBox =
      box(QStringLiteral("MainMatrixCheckBox"), QStringLiteral("Main Matrix"), 0, 0);
  SecondMatrixCheckBox =
      box(QStringLiteral("SecondMatrixCheckBox"), QStringLiteral("Second Matrix"), 0, 1);
  // Axis `a` goes to grid row `a`, below the matrix boxes in row 0, with the main matrix on the
  // left. In the vectors the same axis has index a - 1.
  for (int a = 1; a <= 3; ++a) {
    MAxisCheckBoxes.push_back(
        box(QStringLiteral("MAxis%1CheckBox").arg(a), QStringLiteral("Axis %1").arg(a), a, 0));
    SAxisCheckBoxes.push_back(
        box(QStringLiteral("SAxis%1CheckBox").arg(a), QStringLiteral("Axis %1").arg(a), a, 1));
  }
  MainMatrixCheckBox->setEnabled(mainEnabled);
  SecondMatrixCheckBox->setEnabled(secondEnabled);
  layout->addWidget(axes);
  auto* format = new QGroupBox(QStringLiteral("File Format"), this);
  format->setObjectName(QStringLiteral("FileFormatRadioGroup"));
  auto* fl = new QVBoxLayout(format);
  for (const char* c : {"Fixed Width", "CSV"}) {
    FileFormatRadioGroup.push_back(radio(format, c));
    fl->addWidget(FileFormatRadioGroup.back());
  }
  FileFormatRadioGroup[0]->setChecked(true);
  layout->addWidget(format);
  layout->addWidget(OkCancelHelpButtons(this, GraphHelpContext("TEnvelopeForm")));
  // The matrix boxes start unticked, so this first call closes the axis boxes until a matrix is
  // chosen.
  MatrixCheckBoxClick();
}

// An axis box is open when its matrix box is enabled and ticked and, for axes 2 and 3,
// the axis exists.
void TEnvelopeForm::MatrixCheckBoxClick() {
  // `a` counts from 0 here: with an axisCount_ of 2, indexes 0 and 1 open with their matrix while
  // index 2, "Axis 3", stays closed.
  for (int m = 0; m < 2; ++m) {
    const QCheckBox* matrix = m == 0 ? MainMatrixCheckBox : SecondMatrixCheckBox;
    const bool open = matrix->isEnabled() && matrix->isChecked();
    const std::vector<QCheckBox*>& axes = m == 0 ? MAxisCheckBoxes : SAxisCheckBoxes;
    for (int a = 0; a < static_cast<int>(axes.size()); ++a)
      axes[static_cast<std::size_t>(a)]->setEnabled(open && a < axisCount_);
  }
}

// OK needs at least one chosen matrix, and at least one axis for each matrix chosen. Main with
// Axis 1 ticked and Second with no axis gives `any` true but `everyHasAxis` false, so the question
// is asked.
void TEnvelopeForm::accept() {
  bool any = false, everyHasAxis = true;
  for (int m = 0; m < 2; ++m) {
    const QCheckBox* matrix = m == 0 ? MainMatrixCheckBox : SecondMatrixCheckBox;
    if (!matrix->isEnabled() || !matrix->isChecked()) continue;
    any = true;
    bool axis = false;
    // The enabled test matters because a box keeps its tick when it is disabled, and such a tick
    // must not count as a choice.
    for (const QCheckBox* b : m == 0 ? MAxisCheckBoxes : SAxisCheckBoxes)
      axis = axis || (b->isEnabled() && b->isChecked());
    everyHasAxis = everyHasAxis && axis;
  }
  if (any && everyHasAxis) {
    QDialog::accept();
    return;
  }
  // OK in the message returns the user to the open dialog; Cancel, or having no callback, closes
  // it as rejected.
  if (!ask_ || !ask_(AskKind::ErrorOkCancel, kEnvelopeChoiceMsg)) reject();
}

// The codes follow the order of the buttons: 0 is fixed width, 1 is CSV.
int TEnvelopeForm::FileFormat() const { return FileFormatRadioGroup[1]->isChecked() ? 1 : 0; }

// `tag` is the grid column given when the button was made, 0 for the rows. Marks reads the list
// itself, so right after this it gives false for each item on that side.
void TPtLabelForm::ClearButtonClick(int tag) {
  (tag == 0 ? StandsListBox : SpeciesListBox)->clearSelection();
}

}  // namespace fw::graph

// The NMS setup and random-numbers dialogs (see nms_setup_form.h).
#include "fenwix/dialogs/nms_setup_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "fenwix/dialogs/dialog_messages.h"
#include "fenwix/dialogs/summary_fields.h"
#include "fenwix/kit/worksheet_text.h"

namespace fw::dialogs {
namespace {

// Runs the four-page NMS setup and the random-number dialog. The setup constructor creates the
// controls, restores the last page, fills the coordinates list, binds the fields and then applies
// the enabling rules; autopilot locks the parameter and output pages and also turns off their
// checks and the storing of the coordinates file. The random-number dialog never touches the
// options itself: RunRandomNumberStep loads the values, passes them through Fill, runs the dialog
// and stores Values() only when it is accepted.
constexpr const char* kNmsDialog = "TNMSSetupForm";

// Finds a table entry by control name, comparing text rather than pointers. An unknown name yields
// the first entry, so the names in the constructor's edits list must match the table exactly.
const FieldSpec& NmsField(const char* control) {
  for (const NmsFieldSpec& f : NmsSetupFields())
    if (std::string_view(control) == f.field.control) return f.field;
  return NmsSetupFields().front().field;
}

// The page is created without a parent; addTab hands it to the tab widget, which then owns it.
// Pages are numbered in the order of these calls, and the remembered page is such a number.
QWidget* Page(QTabWidget* tabs, const char* name, const char* caption) {
  auto* page = new QWidget();
  page->setObjectName(QString::fromLatin1(name));
  tabs->addTab(page, QString::fromLatin1(caption));
  return page;
}

// The object name is the link between a box and its entry in the field table, so it has to stay in
// step with that table.
QCheckBox* Check(QWidget* parent, QLayout* layout, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  layout->addWidget(box);
  return box;
}

}  // namespace

// Returns a fresh list on each call, so a caller may drop items from its copy, as the NMS scores
// dialog does.
QStringList DistanceItems() {
  QStringList items;
  for (const char* item : kDistanceItems) items << QString::fromLatin1(item);
  return items;
}

// ---- NMS setup ----------------------------------------------------------------------

TNMSSetupForm::TNMSSetupForm(const NmsSetupContext& context, QWidget* parent)
    : TSetupDialog(context.dialog, QStringLiteral("TNMSSetupForm"), QStringLiteral("NMS Setup"),
                   kNmsSetupHelpContext, parent),
      nms_(context) {
  NMSPageControl = new QTabWidget(this);
  NMSPageControl->setObjectName(QStringLiteral("NMSPageControl"));
  Body()->addWidget(NMSPageControl);
  AutopilotTabSheet = Page(NMSPageControl, "AutopilotTabSheet", "Autopilot");
  DistanceMeasureTabSheet = Page(NMSPageControl, "DistanceMeasureTabSheet", "Distance Measure");
  ParameterSetupTabSheet = Page(NMSPageControl, "ParameterSetupTabSheet", "Parameter Setup");
  OutputOptionsTabSheet = Page(NMSPageControl, "OutputOptionsTabSheet", "Output Options");

  // Autopilot.
  auto* auto_ = new QVBoxLayout(AutopilotTabSheet);
  AutopilotCheckBox =
      Check(AutopilotTabSheet, auto_, "AutopilotCheckBox", QStringLiteral("Autopilot mode"));
  SpeedRadioGroup =
      new TRadioGroup(QStringLiteral("SpeedRadioGroup"), QStringLiteral("Speed vs Thoroughness"),
                      {QStringLiteral("Quick and dirty"), QStringLiteral("Medium"),
                       QStringLiteral("Slow and thorough")},
                      AutopilotTabSheet);
  auto_->addWidget(SpeedRadioGroup);
  auto_->addStretch();

  // Distance measure.
  auto* dist = new QVBoxLayout(DistanceMeasureTabSheet);
  // Shows the full list of measures, unlike the scores dialog, which leaves one out.
  DistanceRadioGroup =
      new TRadioGroup(QStringLiteral("DistanceRadioGroup"), QStringLiteral("Distance Measure"),
                      DistanceItems(), DistanceMeasureTabSheet);
  dist->addWidget(DistanceRadioGroup);

  // Parameter setup: labels aligned by blanks before their "=".
  auto* param = new QVBoxLayout(ParameterSetupTabSheet);
  auto* form = new QFormLayout();
  param->addLayout(form);
  const std::pair<const char*, const char*> edits[] = {
      {"AxesEdit", "Number of axes k                   ="},
      {"MaxIterationsEdit", "Maximum number of iterations       ="},
      {"StepLengthEdit", "Initial step length                ="},
      {"RealRunsEdit", "Number of runs with real data      ="},
      {"StableEdit", "Stability criterion                ="},
      {"LastNEdit", "Iterations to evaluate stability   ="},
  };
  // Each name does double duty: it selects the field entry and, through that entry, names the
  // edit. The entry is thus the same one BindFields receives below.
  for (const auto& [name, label] : edits)
    form->addRow(QString::fromLatin1(label), MakeFieldEdit(NmsField(name), ParameterSetupTabSheet));
  Check(ParameterSetupTabSheet, param, "StepDownCheckBox",
        QStringLiteral("Step down in dimensionality"));
  auto* start = new QGroupBox(QStringLiteral("Starting Coordinates"), ParameterSetupTabSheet);
  start->setObjectName(QStringLiteral("StartingCoordinatesGroupBox"));
  auto* startLayout = new QHBoxLayout(start);
  // The item order matters: item 1, reading from a file, is the one CoordinatesRadioGroupClick and
  // ExtraChecks test for.
  CoordinatesRadioGroup = new TRadioGroup(
      QStringLiteral("CoordinatesRadioGroup"), QStringLiteral("Source"),
      {QStringLiteral("Random numbers"), QStringLiteral("Read from graph file")}, start);
  startLayout->addWidget(CoordinatesRadioGroup);
  auto* fileBox = new QVBoxLayout();
  GraphFileComboBox = new QComboBox(start);
  GraphFileComboBox->setObjectName(QStringLiteral("GraphFileComboBox"));
  GraphFileComboBox->setMinimumContentsLength(24);
  ChooseButton = new QPushButton(QStringLiteral("&Choose..."), start);
  ChooseButton->setObjectName(QStringLiteral("ChooseButton"));
  fileBox->addWidget(GraphFileComboBox);
  fileBox->addWidget(ChooseButton);
  startLayout->addLayout(fileBox);
  param->addWidget(start);

  // Output options.
  auto* out = new QVBoxLayout(OutputOptionsTabSheet);
  const std::pair<const char*, const char*> boxes[] = {
      {"WriteDistanceCheckBox", "Write distance matrix"},
      {"WriteCoordinatesCheckBox", "Write starting coordinates"},
      {"ListStressCheckBox", "List stress, etc. for each iteration"},
      {"WriteConfigurationCheckBox", "Write final configuration"},
      {"PlotDistanceCheckBox", "Plot distance vs dissimilarity"},
      {"RandomizationTestCheckBox", "Randomization test"},
      {"VarimaxRotationCheckBox", "Varimax rotation"},
      {"LogListCheckBox", "Run log"},
      {"StressCheckBox", "Plot stress vs. iteration"},
  };
  for (const auto& [name, caption] : boxes)
    Check(OutputOptionsTabSheet, out, name, QString::fromLatin1(caption));
  // Kept apart from the list above because its caption is put together at run time from the column
  // entity's name.
  GraphColCheckBox =
      Check(OutputOptionsTabSheet, out, "GraphColCheckBox",
            QStringLiteral("Calculate scores for ") + gui::FromWorksheet(nms_.colEntity) +
                QStringLiteral(" by weighted averaging"));

  connect(AutopilotCheckBox, &QCheckBox::toggled, this, [this] { AutopilotCheckBoxClick(); });
  connect(CoordinatesRadioGroup, &TRadioGroup::Click, this,
          [this] { CoordinatesRadioGroupClick(); });
  connect(ChooseButton, &QPushButton::clicked, this, [this] { ChooseButtonClick(); });

  // FormCreate: the remembered page, the coordinates files, the fields, the enabling rules.
  NMSPageControl->setCurrentIndex(RememberedPage(kNmsDialog));
  // StoreExtra writes back whatever this list has selected, so the stored file has to be selected
  // here for an unchanged dialog to keep it.
  UpdateCoordinatesFile();
  std::vector<FieldSpec> fields;
  // BindFields takes plain field entries, so they are copied out of the larger NMS entries in
  // table order.
  for (const NmsFieldSpec& f : NmsSetupFields()) fields.push_back(f.field);
  BindFields(std::move(fields));
  // Both handlers are called by hand because their signals fire on changes, and a control that
  // already has its bound value may send none.
  AutopilotCheckBoxClick();
  CoordinatesRadioGroupClick();
}

QLineEdit* TNMSSetupForm::Edit(const char* name) const {
  return findChild<QLineEdit*>(QString::fromLatin1(name));
}

void TNMSSetupForm::AutopilotCheckBoxClick() {
  const bool autopilot = AutopilotCheckBox->isChecked();
  // The disabled text colour is taken from the palette, so the greyed captions follow the current
  // theme.
  const QColor text =
      palette().color(autopilot ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
  for (QWidget* page : {ParameterSetupTabSheet, OutputOptionsTabSheet}) {
    // Looked up from the page widget instead of using fixed numbers, so the order of the tabs can
    // change without touching this loop.
    const int i = NMSPageControl->indexOf(page);
    NMSPageControl->setTabEnabled(i, !autopilot);
    NMSPageControl->tabBar()->setTabTextColor(i, text);
  }
  // Speed is the opposite case: it counts only in autopilot mode and is greyed otherwise.
  SpeedRadioGroup->setEnabled(autopilot);
}

void TNMSSetupForm::CoordinatesRadioGroupClick() {
  // No selection gives an index other than 1, so the file controls are then disabled as for random
  // numbers.
  const bool fromFile = CoordinatesRadioGroup->ItemIndex() == 1;
  GraphFileComboBox->setEnabled(fromFile);
  ChooseButton->setEnabled(fromFile);
}

void TNMSSetupForm::UpdateCoordinatesFile() {
  GraphFileComboBox->clear();
  // Without a history the list stays empty, with index -1.
  if (!nms_.coordinatesHistory) return;
  // The conditional yields a temporary string, and binding it to a const reference keeps it alive
  // to the end of the method. It is a copy, so later changes to the option don't show in it.
  const std::string& current = context_.options ? context_.options->NMSRandomFile : std::string();
  int selected = -1;
  for (const std::string& path : *nms_.coordinatesHistory) {
    const QString full = QString::fromStdString(path);
    // Entries show the file name alone; the item keeps the full path.
    GraphFileComboBox->addItem(QFileInfo(full).fileName(), full);
    // Full paths are compared, exactly and with case, and the first match wins. With /a/r.gph and
    // /b/r.gph in the history both rows read r.gph, but only the stored one is selected.
    if (path == current && selected < 0) selected = GraphFileComboBox->count() - 1;
  }
  // A stored file that is not in the history gives -1, a blank list.
  GraphFileComboBox->setCurrentIndex(selected);
}

void TNMSSetupForm::ChooseButtonClick() {
  // The callback reports whether something was chosen; the list is then rebuilt from the history
  // and selects the file named in the options, not one returned here.
  if (nms_.chooseCoordinatesFile && nms_.chooseCoordinatesFile()) UpdateCoordinatesFile();
}

std::vector<bool> TNMSSetupForm::CheckedFields() const {
  // In autopilot mode nothing is checked; otherwise every edit of the table is.
  std::vector<bool> out(Fields().size(), !AutopilotCheckBox->isChecked());
  return out;
}

bool TNMSSetupForm::ExtraChecks() {
  // Autopilot also skips the file check, as the coordinates controls are on a disabled page.
  if (AutopilotCheckBox->isChecked()) return true;
  if (CoordinatesRadioGroup->ItemIndex() == 1 && GraphFileComboBox->currentIndex() < 0) {
    // The page is brought to the front first: a control on a hidden page can't show the focus, and
    // the error would seem to have no cause.
    NMSPageControl->setCurrentWidget(ParameterSetupTabSheet);
    ShowError(QString::fromLatin1(msg::kEntryIsBlank));
    GraphFileComboBox->setFocus(Qt::OtherFocusReason);
    return false;
  }
  return true;
}

void TNMSSetupForm::StoreExtra() {
  // In autopilot mode the coordinates file from an earlier manual setup is kept.
  if (AutopilotCheckBox->isChecked() || !context_.options) return;
  const int i = GraphFileComboBox->currentIndex();
  // The full path comes from the item's data, as its text is only the file name. A list without a
  // selection clears the option.
  context_.options->NMSRandomFile =
      i < 0 ? std::string() : GraphFileComboBox->itemData(i).toString().toStdString();
}

void TNMSSetupForm::BeforeClose(int /*result*/) {
  // Runs whatever the result, so the page is remembered after a cancel as well.
  RememberPage(kNmsDialog, NMSPageControl->currentIndex());
}

// ---- Random numbers -----------------------------------------------------------------

TRandomNumbersForm::TRandomNumbersForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TRandomNumbersForm"),
                   QStringLiteral("NMS Random Numbers"), kRandomNumbersHelpContext, parent) {
  // Item 1 is the user-supplied seed, the case SourceClick tests for; RandomNumberValues carries
  // the same index in source.
  SourceRadioGroup = new TRadioGroup(
      QStringLiteral("SourceRadioGroup"), QStringLiteral("Source For Random Number Seeds"),
      {QStringLiteral("Use time of day"), QStringLiteral("User supplied seed")}, this);
  Body()->addWidget(SourceRadioGroup);
  auto* form = new QFormLayout();
  Body()->addLayout(form);
  UserSeedLabel = new QLabel(QStringLiteral("User supplied seed integer  ="), this);
  UserSeedLabel->setObjectName(QStringLiteral("UserSeedLabel"));
  SeedOneEdit = MakeFieldEdit(kSeedField, this);
  form->addRow(UserSeedLabel, SeedOneEdit);
  RandomizedRunsLabel = new QLabel(QStringLiteral("Number of runs ="), this);
  RandomizedRunsLabel->setObjectName(QStringLiteral("RandomizedRunsLabel"));
  RandomizationRunsEdit = MakeFieldEdit(kRunsField, this);
  form->addRow(RandomizedRunsLabel, RandomizationRunsEdit);
  connect(SourceRadioGroup, &TRadioGroup::Click, this, [this] { SourceClick(); });
  // The caller fills the controls; the table only checks them (nothing is bound to a key).
  BindFields({kSeedField, kRunsField});
}

// The seed can be edited only when the user supplies it; with the time of day both label and edit
// are greyed.
void TRandomNumbersForm::SourceClick() {
  UserSeedLabel->setEnabled(SourceRadioGroup->ItemIndex() == 1);
  SeedOneEdit->setEnabled(UserSeedLabel->isEnabled());
}

void TRandomNumbersForm::showEvent(QShowEvent* event) {
  // Applied again on showing, so the seed controls agree with the source even if Fill was never
  // called.
  SourceClick();
  TSetupDialog::showEvent(event);
}

void TRandomNumbersForm::Fill(const RandomNumberValues& values) {
  SourceRadioGroup->SetItemIndex(values.source);
  SeedOneEdit->setText(QString::fromStdString(values.seed));
  RandomizationRunsEdit->setText(QString::fromStdString(values.runs));
  // Whether the run count applies is decided by the caller. Values() reads the same state back
  // from the edit, so the flag makes the round trip unchanged.
  RandomizedRunsLabel->setEnabled(values.runsEnabled);
  RandomizationRunsEdit->setEnabled(values.runsEnabled);
  // Called here so the seed controls follow the new source without relying on SetItemIndex to emit
  // Click.
  SourceClick();
}

RandomNumberValues TRandomNumbersForm::Values() const {
  return {SourceRadioGroup->ItemIndex(), SeedOneEdit->text().toStdString(),
          RandomizationRunsEdit->text().toStdString(), RandomizationRunsEdit->isEnabled()};
}

// Returns true only when the values were accepted and stored. False means there were no options or
// the dialog was not accepted, and the options are then unchanged.
bool RunRandomNumberStep(RandomAnalysis analysis, const DialogContext& context,
                         gui::DialogFactory& dialogs, QWidget* parent) {
  if (!context.options) return false;
  // A copy, so clearing its options pointer leaves the caller's context intact; the load and store
  // below still need that pointer.
  DialogContext own = context;
  own.options = nullptr;  // the dialog writes nothing itself
  TRandomNumbersForm form(own, parent);
  // For Nms the title set by the constructor stands; the other analyses bring their own caption.
  if (analysis != RandomAnalysis::Nms)
    form.setWindowTitle(QString::fromLatin1(RandomKeysOf(analysis).caption));
  form.Fill(LoadRandomNumbers(analysis, *context.options));
  if (dialogs.Run(form) != gui::mrOk) return false;
  StoreRandomNumbers(analysis, form.Values(), *context.options);
  return true;
}

}  // namespace fw::dialogs

// The PCA, CCA, RA, DCA, TWINSPAN and Bray-Curtis setup dialogs (see ordination_forms.h).
#include "fenwix/dialogs/ordination_forms.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "fenwix/dialogs/analysis_fields.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/kit/worksheet_text.h"
#include "form_parts.h"

namespace fw::dialogs {
namespace {

using parts::Q;
using parts::Table;

}  // namespace

// ---- PCA -----------------------------------------------------------------------------

TPRINAXSetupForm::TPRINAXSetupForm(const DialogContext& context, const text::SheetText& colEntity,
                                   QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TPRINAXSetupForm"),
                   QStringLiteral("Principal Components Analysis"), kPcaSetupHelpContext, parent) {
  // Radio items are numbered from zero in the order of the captions, here and in the dialogs
  // below, so a caption inserted in the middle changes the number of those after it.
  AddRadio("CrossProductsRadioGroup", QStringLiteral("Cross-products Matrix"),
           {QStringLiteral("Correlation"), QStringLiteral("Variance/Covariance (centered)"),
            QStringLiteral("Non-centered")});
  CalculateScoresForRadioGroup =
      AddRadio("CalculateScoresForRadioGroup",
               QStringLiteral("Calculate Scores For ") + gui::FromWorksheet(colEntity),
               {QStringLiteral("none"), QStringLiteral("distance-based biplot"),
                QStringLiteral("by weighted averaging")});
  AddCheck("ListCrossProductsCheckBox", QStringLiteral("List the Cross-products Matrix"));
  AddCheck("RandomizationTestCheckBox", QStringLiteral("Randomization test"));
  // Bound last, once all the controls exist under the names given above.
  BindFields(Table(PcaSetupFields()));
}

// ---- CCA -----------------------------------------------------------------------------

TCcaSetupForm::TCcaSetupForm(const DialogContext& context, const CcaEntities& e, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TCcaSetupForm"), QStringLiteral("CCA Setup"),
                   kCcaSetupHelpContext, parent) {
  AddRadio("StandardizedByRadioGroup", QStringLiteral("Row and columns scores standardized by"),
           {QStringLiteral("Centering and normalizing"), QStringLiteral("Hill's scaling")});
  // The entity names come from the main matrix in this group. The next group mixes the two
  // matrices: linear combinations use the columns of the second one, derived scores those of the
  // main one.
  AddRadio("ScalingScoresRadioGroup", QStringLiteral("Scaling of ordination scores"),
           {QStringLiteral("Optimize columns: ") + gui::FromWorksheet(e.mainCol),
            QStringLiteral("Optimize rows:      ") + gui::FromWorksheet(e.mainRow),
            QStringLiteral("Compromise")});
  AddRadio("ScoreGraphRadioGroup", QStringLiteral("Scores for graphing"),
           {gui::FromWorksheet(e.mainRow) + QStringLiteral(" scores are linear combinations of ") +
                gui::FromWorksheet(e.secondCol),
            gui::FromWorksheet(e.mainRow) + QStringLiteral(" scores are derived from ") +
                gui::FromWorksheet(e.mainCol)});
  AddCheck("CorrelationCheckBox",
           QStringLiteral("List correlation coefficients for second matrix"));
  RandomizationTestCheckBox =
      AddCheck("RandomizationTestCheckBox", QStringLiteral("Randomization test"));
  NullHypothesisRadioGroup = AddRadio(
      "NullHypothesisRadioGroup", QStringLiteral("Test Null Hypothesis"),
      {QStringLiteral("No relationships between matrices"),
       QStringLiteral(
           "No structure in main matrix and therefore no relationships between matrices")});
  // Connected before the fields are bound, so a change made by the binding already reaches the
  // handler.
  connect(RandomizationTestCheckBox, &QCheckBox::toggled, this,
          [this] { RandomizationTestCheckBoxClick(); });
  BindFields(Table(CcaSetupFields()));
  // If the box stays unchecked during the binding no toggled signal is sent, and the hypothesis
  // group would stay enabled for a test that is switched off.
  RandomizationTestCheckBoxClick();
}

// The hypothesis matters only when a randomization test is run. Greying the group leaves its
// selected item as it is.
void TCcaSetupForm::RandomizationTestCheckBoxClick() {
  NullHypothesisRadioGroup->setEnabled(RandomizationTestCheckBox->isChecked());
}

// ---- RA, DCA -------------------------------------------------------------------------

TRaSetupForm::TRaSetupForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TRaSetupForm"), QStringLiteral("RA Setup"),
                   kRaSetupHelpContext, parent) {
  AddCheck("RaOptionCheckBox", QStringLiteral("Downweight rare species"));
  BindFields(Table(RaSetupFields()));
}

TDecoranaSetupForm::TDecoranaSetupForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TDecoranaSetupForm"), QStringLiteral("DCA Setup"),
                   kDcaSetupHelpContext, parent) {
  AddCheck("DownWeightCheckBox", QStringLiteral("Downweight rare species"));
  AddCheck("RescaleCheckBox", QStringLiteral("Rescale axes"));
  // Edits are looked up by control name, so the order on screen doesn't depend on the order of the
  // table.
  AddEdit(FieldOf(DcaSetupFields(), "ThresholdEdit"), QStringLiteral("Rescaling threshold"));
  AddEdit(FieldOf(DcaSetupFields(), "SegmentsEdit"), QStringLiteral("Number of segments"));
  BindFields(Table(DcaSetupFields()));
}

// ---- TWINSPAN --------------------------------------------------------------------------

TTwinSpanForm::TTwinSpanForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TTwinSpanForm"), QStringLiteral("TWINSPAN Setup"),
                   kTwinSpanHelpContext, parent) {
  NewColumn();
  // Item 3, user defined, is the only one for which EarlyChecks reads the edits below.
  CutLevelsRadioGroup =
      AddRadio("CutLevelsRadioGroup", QStringLiteral("Pseudospecies Cut Levels"),
               {QStringLiteral("0    2    5   10   20"), QStringLiteral("0  .02  .05  .10  .20"),
                QStringLiteral("0 (ie. presence/absence)"), QStringLiteral("User defined below")});
  AddLabel("UserLevelsLabel", QStringLiteral("User defined cutoff levels (up to nine):"));
  auto* grid = new QGridLayout();
  Column()->addLayout(grid);
  // Nine edits, matching the "up to nine" in the label. They are created from a shared field entry
  // and kept in CutLevelEdits, apart from the table bound below.
  for (int i = 0; i < 9; ++i) {
    // A copy for each edit, since the control name is changed on it.
    FieldSpec f = kCutLevelEdit;
    const std::string name = "Edit" + std::to_string(i + 1);
    // The pointer is valid only while name lives, to the end of this pass, so f must not be kept
    // beyond it.
    f.control = name.c_str();
    QLineEdit* e = MakeFieldEdit(f, this);
    e->setProperty("Tag", 1);
    // Room for nine digits in the current font plus 12 pixels, which keeps five edits to a row
    // narrow.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 12);
    // Five to a row: i = 4 goes to row 0, column 4, and i = 7 to row 1, column 2.
    grid->addWidget(e, i / 5, i % 5);
    CutLevelEdits.push_back(e);
  }
  Column()->addStretch();
  NewColumn();
  const auto& t = TwinSpanLimitFields();
  AddEdit(FieldOf(t, "IndicatorsEdit"),
          QStringLiteral("Maximum number of indicators per division ="));
  AddEdit(FieldOf(t, "DivisionsEdit"), QStringLiteral("Maximum level of divisions"));
  AddEdit(FieldOf(t, "GroupSizeEdit"), QStringLiteral("Minimum group size for division"));
  AddEdit(FieldOf(t, "SpeciesEdit"), QStringLiteral("Maximum number of species in final table  ="));
  Column()->addStretch();
  // Covers the four limits; the cut levels are loaded just below and checked and stored by
  // EarlyChecks.
  BindFields(Table(t));
  // Loads one level per edit, so CutLevels must have at least as many entries as there are edits,
  // nine.
  if (context_.options)
    for (std::size_t i = 0; i < CutLevelEdits.size(); ++i)
      CutLevelEdits[i]->setText(Q(context_.options->TwinSpanOptions.CutLevels[i].str()));
}

bool TTwinSpanForm::EarlyChecks() {
  // For the three preset choices the edits are ignored, and whatever they hold neither blocks the
  // dialog nor changes the stored levels.
  if (CutLevelsRadioGroup->ItemIndex() != 3) return true;
  std::vector<std::string> texts;
  // Texts are gathered in edit order, so an index from the walk is also an index into
  // CutLevelEdits.
  for (QLineEdit* e : CutLevelEdits) texts.push_back(e->text().toStdString());
  const CutLevelWalk walk = WalkCutLevels(texts);
  // The levels that passed are stored before a later refusal.
  if (context_.options) {
    auto& levels = context_.options->TwinSpanOptions.CutLevels;
    // Bounded by both sizes, so neither array is read or written past its end.
    for (std::size_t i = 0; i < walk.stored.size() && i < levels.size(); ++i)
      levels[i] = walk.stored[i];
    // Only a complete walk clears the rest. If four levels are stored and none failed, entries 4
    // and up become empty; if it failed after three, entries 0 to 2 are new and the others keep
    // their old values.
    if (!walk.failed)
      for (std::size_t i = walk.stored.size(); i < levels.size(); ++i) levels[i] = "";
  }
  if (!walk.failed) return true;
  // failed holds the index of the refused edit; the return above makes sure it has a value here.
  QLineEdit* at = CutLevelEdits[*walk.failed];
  // The walk decides which kind of refusal applies: one goes through RefuseOrCancel, the other
  // shows the error and always returns false.
  if (walk.refuseOrCancel) return RefuseOrCancel(Q(walk.message), at);
  ShowError(Q(walk.message));
  Refuse(at);
  return false;
}

// ---- Bray-Curtis -----------------------------------------------------------------------

TBcordSetupForm::TBcordSetupForm(const DialogContext& context, const text::SheetText& colEntity,
                                 QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TBcordSetupForm"), QStringLiteral("Bray-Curtis Setup"),
                   kBcordSetupHelpContext, parent) {
  // One list for both groups below, so projection geometry and residual distances offer the same
  // items in the same order.
  const QStringList geometry{QStringLiteral("Euclidean"), QStringLiteral("City-block 1-2W/(A+B)")};
  NewColumn();
  // The full list of measures, without the removal made in the NMS scores dialog.
  AddRadio("DistanceRadioGroup", QStringLiteral("Distance Measure"), DistanceItems());
  // The last item, Subjective, is missing from TBcordEndpointMethodForm, which asks for the method
  // of the remaining axes.
  AddRadio("EndPointRadioGroup", QStringLiteral("Endpoint Selection Method"),
           {QStringLiteral("Bray-Curtis original"), QStringLiteral("Variance-regression"),
            QStringLiteral("Minimum deviation"), QStringLiteral("Subjective")});
  NewColumn();
  AddRadio("AxisProjectionRadioGroup", QStringLiteral("Axis Projection Geometry"), geometry);
  AddRadio("ResidualDistancesRadioGroup", QStringLiteral("Residual Distances"), geometry);
  const auto& t = BcordSetupFields();
  AddEdit(FieldOf(t, "AxesEdit"), QStringLiteral("Number of axes"));
  AddEdit(FieldOf(t, "ListAxesEdit"), QStringLiteral("List residual Matrix for axis"));
  AddCheck("ListDistanceCheckBox", QStringLiteral("List distance Matrix"));
  AddCheck("GraphColCheckBox", QStringLiteral("Calculate scores for ") +
                                   gui::FromWorksheet(colEntity) +
                                   QStringLiteral(" by weighted averaging"));
  Column()->addStretch();
  BindFields(Table(t));
}

bool TBcordSetupForm::ExtraChecks() {
  // Found by the object names from the field table. The pointers are used without a test, so these
  // names must stay the same as in BcordSetupFields().
  auto* axes = findChild<QLineEdit*>(QStringLiteral("AxesEdit"));
  auto* list = findChild<QLineEdit*>(QStringLiteral("ListAxesEdit"));
  // A residual matrix can be listed only for an axis that is computed, and equal numbers pass.
  // With 3 axes, listing axis 3 is accepted; with 2 axes, listing axis 3 is refused.
  if (TextAsInt(axes->text().toStdString(), 0) >= TextAsInt(list->text().toStdString(), 0))
    return true;
  // The message quotes both texts as typed, and the focus target is the number of axes rather than
  // the list axis.
  return RefuseOrCancel(QStringLiteral("Number of axes (") + axes->text() +
                            QStringLiteral(") must be\n") +
                            QStringLiteral("greater than or equal to\nlist residual axis (") +
                            list->text() + QStringLiteral(")"),
                        axes);
}

TBcordDeviationForm::TBcordDeviationForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TBcordDeviationForm"),
                   QStringLiteral("Bray-Curtis Minimum Deviation"), kBcordDeviationHelpContext,
                   parent) {
  AddRadio("BcordResidualRadioGroup", QStringLiteral("Residual Distance Geometry"),
           {QStringLiteral("Euclidean"), QStringLiteral("City-block 1-2W/A+B")});
  BindFields(Table(BcordDeviationFields()));
}

TBcordSubjectiveForm::TBcordSubjectiveForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TBcordSubjectiveForm"),
                   QStringLiteral("Bray-Curtis Subjective Axes"), kBcordSubjectiveHelpContext,
                   parent) {
  // The axis count comes from the options, so the main Bray-Curtis setup has to be stored before
  // this dialog is created. Without options it is 0.
  const int axes = context.options ? TextAsInt(context.options->BcordOptions.Axes.str(), 0) : 0;
  // The field depends on the axis count and is worked out once, so the edit and its check share
  // the same entry.
  const FieldSpec field = BcordSubjectiveField(axes);
  AddEdit(field, QStringLiteral("Subjective Axes To Calculate ="));
  BindFields({field});
}

TBcordEndpointMethodForm::TBcordEndpointMethodForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TBcordEndpointMethodForm"),
                   QStringLiteral("Non-Subjective Endpoint Method"),
                   kBcordEndpointMethodHelpContext, parent) {
  AddRadio("BcordNonSubjectiveRadioGroup", QStringLiteral("Endpoint Selection Method"),
           {QStringLiteral("Bray-Curtis original"), QStringLiteral("Variance-regression"),
            QStringLiteral("Minimum deviation")});
  BindFields(Table(BcordEndpointMethodFields()));
  // The title tells which axes the method is for. A stored value of 2 gives "Endpoint Method For
  // Axes After 2 Subjective Axis".
  if (context.options)
    setWindowTitle(QStringLiteral("Endpoint Method For Axes After ") +
                   Q(context.options->BcordNSEPA.str()) + QStringLiteral(" Subjective Axis"));
}

TBcordPickListForm::TBcordPickListForm(const DialogContext& context,
                                       const text::SheetText& rowEntity,
                                       const text::SheetTexts& rowNames,
                                       std::vector<std::string>& pickList, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TBcordPickListForm"),
                   QStringLiteral("Bray-Curtis Subjective Endpoints"), kBcordPickListHelpContext,
                   parent),
      pickList_(pickList) {
  AddLabel("SelectLabel", QStringLiteral("Select TWO"));
  // This label and the axis label are kept in members, while the fixed texts around them are not.
  RowLabel = AddLabel("RowLabel", gui::FromWorksheet(rowEntity));
  AddLabel("EndpointsForLabel", QStringLiteral("endpoints for"));
  AxisLabel = AddLabel("AxisLabel", QStringLiteral("Axis 1"));
  BcordListBox = new QListWidget(this);
  BcordListBox->setObjectName(QStringLiteral("BcordListBox"));
  // Each click switches one row on or off without a modifier key, which suits picking two separate
  // rows.
  BcordListBox->setSelectionMode(QAbstractItemView::MultiSelection);
  // Names are converted to display text here; StoreExtra converts the selected ones back with
  // NameFromList.
  for (const text::SheetText& n : rowNames) BcordListBox->addItem(gui::FromWorksheet(n));
  Column()->addWidget(BcordListBox);
}

bool TBcordPickListForm::ExtraChecks() {
  // The count goes into the message as well, so the user sees how far off the selection is: one
  // row picked gives "You selected 1 endpoints."
  const int n = static_cast<int>(BcordListBox->selectedItems().size());
  if (n == 2) return true;
  return RefuseOrCancel(
      QStringLiteral("You selected %1 endpoints.\nYou must select exactly TWO endpoints.").arg(n),
      BcordListBox);
}

void TBcordPickListForm::StoreExtra() {
  // Names are stored in list order, not in the order of clicking, so the first of a pair is the
  // one higher in the list.
  for (int i = 0; i < BcordListBox->count(); ++i)
    if (BcordListBox->item(i)->isSelected())
      pickList_.push_back(gui::NameFromList(BcordListBox->item(i)->text()).bytes());
}

}  // namespace fw::dialogs

// The cluster analysis dialogs (see cluster_forms.h).
#include "fenwix/dialogs/cluster_forms.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fenwix/dialogs/analysis_fields.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/formats/text.h"
#include "fenwix/kit/worksheet_text.h"
#include "form_parts.h"

namespace fw::dialogs {
namespace {

using parts::Q;
using parts::Table;

// Two worksheet names that are one name to the analyses (fw::text::sameShortName), or would
// be but for the case of their letters.
bool SameLetters(const text::SheetText& a, const text::SheetText& b) {
  // Both names are reduced to the key the analyses tell names apart by and then turned into Qt
  // text, so that the comparison that follows can ignore case for accented letters as well as for
  // plain ones.
  const auto shown = [](const text::SheetText& s) {
    return gui::FromWorksheet(text::SheetText::fromBytes(fw::text::shortNameKey(s.bytes())));
  };
  return QString::compare(shown(a), shown(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Takes the first seven entries of the shared distance list, so an item keeps the same index here
// as in DistanceItems(). A reordering of that list changes what both cluster setup dialogs offer.
QStringList ClusterDistanceItems() { return DistanceItems().mid(0, 7); }

// Both cluster setup dialogs build their method group from this list, so an item's position means
// the same method in each. Insert or reorder entries only together with whatever reads the chosen
// index.
QStringList LinkageItems() {
  return {QStringLiteral("Nearest Neighbor"), QStringLiteral("Farthest Neighbor"),
          QStringLiteral("Median"),           QStringLiteral("Group Average"),
          QStringLiteral("Centroid"),         QStringLiteral("Ward's Method"),
          QStringLiteral("Flexible Beta"),    QStringLiteral("McQuitty's Method")};
}

// Lays the controls out in two columns, binds them to the ClustrSetupFields() table once they all
// exist, and last sets which of them are enabled. The three controls kept in members are the ones
// MainDistanceMatrixClick() needs.
TClustrSetupForm::TClustrSetupForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TClustrSetupForm"), QStringLiteral("Cluster Setup"),
                   kClustrSetupHelpContext, parent) {
  NewColumn();
  DistanceRadioGroup =
      AddRadio("DistanceRadioGroup", QStringLiteral("Distance Measure"), ClusterDistanceItems());
  AddRadio("MethodRadioGroup", QStringLiteral("Group Linkage Method"), LinkageItems());
  NewColumn();
  AddRadio("WidthRadioGroup", QStringLiteral("Dendrogram Width"),
           {QStringLiteral("Narrow Width"), QStringLiteral("Wide Width")});
  AddRadio("SpacingRadioGroup", QStringLiteral("Dendrogram Spacing"),
           {QStringLiteral("Single-spaced"), QStringLiteral("Double-spaced")});
  AddCheck("ClusterCheckBox", QStringLiteral("Include cluster information with the dendrogram"));
  AddCheck("LogCheckBox", QStringLiteral("Log transform dendrogram scale"));
  AddCheck("PrintCheckBox", QStringLiteral("Write distance matrix"));
  AddCheck("GroupCheckBox", QStringLiteral("Add group membership variable to second matrix"));
  AddCheck("CrudeDendrogramCheckBox",
           QStringLiteral(
               "Write crude dendrogram to output file (high quality dendrogram always available)"));
  MainDistanceMatrixCheckBox = AddCheck("MainDistanceMatrixCheckBox",
                                        QStringLiteral("Main matrix is already a distance matrix"));
  MainDistancesSquaredCheckBox =
      AddCheck("MainDistancesSquaredCheckBox",
               QStringLiteral("Distances in main matrix are already squared"));
  Column()->addStretch();
  // Both boxes share one handler. It works out the enabled states afresh from the main box alone,
  // so the extra call when the squared box is toggled changes nothing.
  for (QCheckBox* b : {MainDistanceMatrixCheckBox, MainDistancesSquaredCheckBox})
    connect(b, &QCheckBox::toggled, this, [this] { MainDistanceMatrixClick(); });
  BindFields(Table(ClustrSetupFields()));
  // A check box emits toggled only when its state changes. If binding leaves the main box unticked
  // no signal comes, and without this call the squared box would start enabled.
  MainDistanceMatrixClick();
}

// A matrix that already holds distances needs no distance measure, and the question whether they
// are squared makes sense only for such a matrix, so one control is enabled exactly when the other
// is not. Disabling does not clear the squared box: its tick stays and shows again when the main
// box is ticked.
void TClustrSetupForm::MainDistanceMatrixClick() {
  const bool distances = MainDistanceMatrixCheckBox->isChecked();
  DistanceRadioGroup->setEnabled(!distances);
  MainDistancesSquaredCheckBox->setEnabled(distances);
}

// The entity name of the columns goes into both the title of the last radio group and, through
// ColumnRelItems(), its items, so the dialog speaks of the user's own columns. Here the distance
// measure stays enabled, since this form has no distance matrix option.
TClustrSetupTwoWayForm::TClustrSetupTwoWayForm(const DialogContext& context,
                                               const text::SheetText& colEntity, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TClustrSetupTwoWayForm"),
                   QStringLiteral("Two-way Cluster Setup"), kClustrTwoWayHelpContext, parent) {
  NewColumn();
  AddRadio("DistanceRadioGroup", QStringLiteral("Distance Measure"), ClusterDistanceItems());
  AddRadio("MethodRadioGroup", QStringLiteral("Group Linkage Method"), LinkageItems());
  NewColumn();
  AddCheck("ClusterCheckBox", QStringLiteral("Include cluster information with the dendrograms"));
  AddCheck("PrintCheckBox", QStringLiteral("Write distance matrices"));
  QStringList items;
  // The items come as worksheet text and must be converted before Qt can show them.
  for (const text::SheetText& s : ColumnRelItems(colEntity)) items << gui::FromWorksheet(s);
  ClusteringColumnsRadioGroup =
      AddRadio("ClusteringColumnsRadioGroup",
               QStringLiteral("Clustering of ") + gui::FromWorksheet(colEntity), items);
  AddLabel("OtherRelativizationsLabel",
           QStringLiteral("(For other relativizations use Modify Data | Relativizations )"));
  Column()->addStretch();
  BindFields(Table(ClustrTwoWayFields()));
}

// The edit is made from the first entry of ClustrBetaFields() and the same table is bound
// afterwards, so control and binding agree. The label is plain text: a change of the range has to
// be made in it separately.
TClustrBetaForm::TClustrBetaForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TClustrBetaForm"),
                   QStringLiteral("Cluster Flexible Beta Value"), kClustrBetaHelpContext, parent) {
  AddLabel("RangeLabel", QStringLiteral("-1.0 <= beta < 1"));
  AddEdit(ClustrBetaFields().front(), QStringLiteral("beta ="));
  BindFields(Table(ClustrBetaFields()));
}

// `secondColumns` holds the column names of the second matrix; without a value, ExtraChecks() has
// no existing names to compare with and skips that part.
TClustrGroupForm::TClustrGroupForm(const DialogContext& context, int mainRows,
                                   std::optional<text::SheetTexts> secondColumns, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TClustrGroupForm"),
                   QStringLiteral("Group Membership Variable"), kClustrGroupHelpContext, parent),
      secondColumns_(std::move(secondColumns)) {
  // The level field depends on the number of rows, so it is built once and used for both the edit
  // and the binding. With 20 rows the label below reads "1 < group level < 20".
  const FieldSpec level = ClustrGroupLevelField(mainRows);
  AddEdit(level, QStringLiteral("Group membership level ="));
  RowLabel =
      AddLabel("RowLabel", QStringLiteral("1 < group level < %1 (number of rows)").arg(mainRows));
  AddLabel("ColumnNameLabel", QStringLiteral("Group variable is a column name"));
  AddEdit(kClustrGroupNameField, QStringLiteral("Group variable name      ="));
  AddCheck("HigherLevelCheckBox", QStringLiteral("Write all higher-level groupings"));
  BindFields({level, kClustrGroupNameField, kClustrHigherLevelField});
}

// Checks the names of the columns the run would write: first against one another, then against
// those of the second matrix. True accepts the dialog's values; a clash returns what
// RefuseOrCancel() gives, with the name edit passed along as the field at fault.
bool TClustrGroupForm::ExtraChecks() {
  auto* edit = findChild<QLineEdit*>(QStringLiteral("GroupNameEdit"));
  // The field's own check took the name only in the worksheets' set.
  const fw::text::Converted typed = gui::ToWorksheet(edit->text().trimmed());
  if (!typed.ok) return true;
  const text::SheetText name = text::SheetText::fromBytes(typed.text);
  // Shows the name as it is compared from here on, without the blanks around it.
  edit->setText(gui::FromWorksheet(name));
  // With every higher-level grouping the run writes one column a level, named by the name
  // and the level (Grp4, Grp3, Grp2); a name ending in a digit, cut for a level's digits, can
  // give two levels one name (Abcdef1: Abcdef12 for levels 2 and 12).
  std::vector<std::pair<int, text::SheetText>> levels;
  if (findChild<QCheckBox*>(QStringLiteral("HigherLevelCheckBox"))->isChecked()) {
    bool ok = false;
    const int level =
        findChild<QLineEdit*>(QStringLiteral("GroupLevelEdit"))->text().trimmed().toInt(&ok);
    // Level 4 gives the names for 4, 3 and 2; level 1 would put all rows in one group and gets no
    // column. A level that is not a number counts as 1, so the loop does not run and `levels`
    // stays empty.
    for (int k = ok ? level : 1; k >= 2; --k) {
      text::SheetText column = text::SheetText::fromBytes(
          fw::text::trimRight(fw::text::levelColumnName(name.bytes(), k)));
      // The new name is compared with those of all higher levels so far. For Abcdef1 at level 12
      // the clash appears at k = 2, and the message names levels 12 and 2. The arg() calls apply
      // to the fixed text alone, so a percent sign in the user's name is not taken for a
      // placeholder.
      for (const auto& [higher, given] : levels)
        if (SameLetters(given, column))
          return RefuseOrCancel(gui::FromWorksheet(column) +
                                    QStringLiteral(" is the name the groupings of levels %1 and "
                                                   "%2 would both get with \"Write all "
                                                   "higher-level groupings\".  Column name must "
                                                   "be unique.")
                                        .arg(higher)
                                        .arg(k),
                                edit);
      levels.emplace_back(k, std::move(column));
    }
  }
  // The check above comes before this return because level names can clash with one another even
  // when there is no second matrix.
  if (!secondColumns_) return true;
  const auto taken = [&](const text::SheetText& wanted) {
    return std::any_of(secondColumns_->begin(), secondColumns_->end(),
                       [&](const text::SheetText& c) { return SameLetters(c, wanted); });
  };
  const auto refuse = [&](const text::SheetText& used, const QString& more) {
    return RefuseOrCancel(
        gui::FromWorksheet(used) +
            QStringLiteral(" column name already exists in Secondary Matrix.  Column name "
                           "must be unique.") +
            more,
        edit);
  };
  // The plain name must be new whether or not the higher levels are written. It is tested first,
  // so a clash on it is reported without the added sentence about a level.
  if (taken(name)) return refuse(name, {});
  // Each level's name must be new as well.
  for (const auto& [k, column] : levels)
    if (taken(column))
      return refuse(column, QStringLiteral("\r\rIt is the name the grouping of level %1 would "
                                           "get with \"Write all higher-level groupings\".")
                                .arg(k));
  return true;
}

// Binds no fields: the form shows the warning text that belongs to `method` and asks whether to go
// on, so its modal result is all it gives the caller.
TClustrWarningForm::TClustrWarningForm(const DialogContext& context, int method, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TClustrWarningForm"),
                   QStringLiteral("Cluster Incompatibility Warning"), kClustrWarningHelpContext,
                   parent) {
  MethodLabel = AddLabel("MethodLabel", Q(ClusterWarningText(method)));
  AddLabel("ContinueLabel", QStringLiteral("Do you wish to continue?"));
}

}  // namespace fw::dialogs

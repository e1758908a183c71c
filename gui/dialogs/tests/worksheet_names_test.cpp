// The worksheets' names in the dialogs. A name is a text::SheetText from the matrix record
// to the screen and back: the compiler refuses any conversion of it but the one
// (gui::FromWorksheet), and a dialog's input takes no plain string of worksheet bytes. On
// the offscreen platform, names with accented letters (Windows-1252 bytes, which UTF-8
// reads as nothing) show as their letters in lists, labels and radio items, and a name
// chosen goes back into the options as the worksheet's bytes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <string>
#include <string_view>
#include <type_traits>

#include "dialog_test.h"
#include "fenwix/dialogs/graph_setup_forms.h"
#include "fenwix/dialogs/group_forms.h"
#include "fenwix/dialogs/modify_forms.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/dialogs/ordination_forms.h"
#include "fenwix/dialogs/summary_forms.h"
#include "fenwix/kit/worksheet_text.h"
#include "gui_fakes.h"

namespace fw::dialogs {
namespace {

using text::SheetText;
using text::SheetTexts;

// A name reaches Qt through FromWorksheet alone: no way to a std::string, a view, a C
// string or a QString of its own.
static_assert(!std::is_convertible_v<SheetText, std::string>);
static_assert(!std::is_convertible_v<SheetText, std::string_view>);
static_assert(!std::is_convertible_v<SheetText, const char*>);
static_assert(!std::is_constructible_v<QString, SheetText>);
static_assert(!std::is_invocable_v<decltype(&QString::fromStdString), SheetText>);
// FromWorksheet has the one form, for a SheetText: bytes held as a plain string are no
// name until made one on purpose.
static_assert(std::is_invocable_r_v<QString, decltype(&gui::FromWorksheet), SheetText>);
static_assert(!std::is_invocable_v<decltype(&gui::FromWorksheet), std::string>);
static_assert(!std::is_convertible_v<std::string, SheetText>);

// The dialogs' inputs hold the names as SheetText, so that none reaches Qt another way.
static_assert(std::is_same_v<decltype(MatrixShape::rowEntity), SheetText>);
static_assert(std::is_same_v<decltype(MultiplyLayout::mainLabel), SheetText>);
static_assert(std::is_same_v<decltype(GroupingMatrixInfo::colEntity), SheetText>);
static_assert(std::is_same_v<decltype(GroupingMatrixInfo::colNames), SheetTexts>);
static_assert(std::is_same_v<decltype(ExcludeGroupsSetup::variable), SheetText>);
static_assert(std::is_same_v<decltype(CcaEntities::mainRow), SheetText>);
static_assert(std::is_same_v<decltype(MatrixContext::colEntity), SheetText>);
static_assert(std::is_same_v<decltype(NmsSetupContext::colEntity), SheetText>);
static_assert(std::is_same_v<decltype(ScatterMatrixSource::columns), SheetTexts>);
static_assert(std::is_same_v<decltype(RowFilterSetup::filterColumns), SheetTexts>);

const SheetText kFlaechen =
    "Fl\xe4"
    "chen";
const SheetText kPloet = "Pl\xf6t1";
const SheetText kEspeces =
    "Esp\xe8"
    "ces";
const QString kFlaechenShown = QStringLiteral("Fl\u00e4chen");
const QString kPloetShown = QStringLiteral("Pl\u00f6t1");
const QString kEspecesShown = QStringLiteral("Esp\u00e8ces");

class WorksheetNames : public DialogTest {};

TEST_F(WorksheetNames, ListsAndLabelsShowTheLettersAndAChoiceStoresTheBytes) {
  GroupingMatrixInfo matrix;
  matrix.colEntity = kEspeces;
  matrix.colNames = {kPloet, kFlaechen};
  GroupingChoice choice;
  options.MRPPVarName = kFlaechen.bytes();
  TMRPPGroupVariableForm group(Context(), matrix, choice);
  EXPECT_EQ(group.ColLabel->text(), kEspecesShown);
  EXPECT_EQ(Entries(group.MrppListBox), (QStringList{kPloetShown, kFlaechenShown}));
  EXPECT_EQ(group.MrppListBox->currentRow(), 1);  // the stored name found among the shown
  group.MrppListBox->setCurrentRow(0);
  ASSERT_EQ(fwgui::PressOk(group), gui::mrOk);
  EXPECT_EQ(options.MRPPVarName.str(), kPloet.bytes());

  TPerMANOVAForm permanova(Context(), {kFlaechen, kPloet});
  permanova.DesignRadioGroup->SetItemIndex(0);
  permanova.Factor1VariableListBox->setCurrentRow(1);
  EXPECT_EQ(permanova.DesignLabel->text(),
            QStringLiteral("Replicates within [Pl\u00f6t1] as grouping variable."));
  ASSERT_EQ(fwgui::PressOk(permanova), gui::mrOk);
  EXPECT_EQ(options.PerMANOVAOptions.PerMANOVAFactor1, kPloet.bytes());

  TDistributionsForm distributions(Context(), {kFlaechen});
  EXPECT_EQ(distributions.VariableComboBox->itemText(0), kFlaechenShown);
  ASSERT_EQ(fwgui::PressOk(distributions), gui::mrOk);
  EXPECT_EQ(options.DistributionsOptions.DistributionVariable, kFlaechen.bytes());
}

TEST_F(WorksheetNames, EntityLabelsInItemsAndCaptionsShowTheLetters) {
  std::vector<bool> marks;
  TSelectionListForm list(Context(), SelectionListKind::Delete, {kFlaechen, kPloet}, marks);
  EXPECT_EQ(Entries(list.SpeciesListBox), (QStringList{kFlaechenShown, kPloetShown}));

  TRowColsForm rowCols(Context(), MatrixContext{kFlaechen, kEspeces, false});
  EXPECT_EQ(rowCols.RowColOptionRadioGroup->Items().at(2),
            QStringLiteral("Both Rows/Cols: Fl\u00e4chen/Esp\u00e8ces"));

  TRelGeneralForm relativize(Context(), kFlaechen, kEspeces);
  EXPECT_EQ(relativize.RowColRadioGroup->Items(),
            (QStringList{QStringLiteral("Rows:      Fl\u00e4chen"),
                         QStringLiteral("Columns: Esp\u00e8ces")}));

  TMultiplyTypeForm multiply(Context(), MatrixShape{3, 2, kFlaechen, kEspeces},
                             MatrixShape{3, 4, kPloet, kEspeces});
  EXPECT_EQ(multiply.MainLabel->text(),
            QStringLiteral("Main:     A = 3 rows (Fl\u00e4chen) by 2 columns (Esp\u00e8ces)"));
}

}  // namespace
}  // namespace fw::dialogs

// Every radio group and check box that a setup dialog binds to an option offers exactly the
// values of the option's line in the table of choices, which fenwix-run and the engines hold
// the option to: a group with a button more or less than the table would let the dialog store
// a value the engines refuse, or refuse one it offers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <set>

#include "dialog_test.h"
#include "fenwix/dialogs/analysis_fields.h"
#include "fenwix/dialogs/cluster_forms.h"
#include "fenwix/dialogs/format_forms.h"
#include "fenwix/dialogs/graph_setup_forms.h"
#include "fenwix/dialogs/group_forms.h"
#include "fenwix/dialogs/modify_forms.h"
#include "fenwix/dialogs/nms_fields.h"
#include "fenwix/dialogs/nms_scores_forms.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/dialogs/ordination_forms.h"
#include "fenwix/dialogs/summary_forms.h"
#include "fenwix/options/choices.h"

namespace fw::dialogs {
namespace {

class ChoiceGroups : public DialogTest {};

TEST_F(ChoiceGroups, EveryBoundGroupOffersTheTablesChoices) {
  using Make = std::function<std::unique_ptr<TSetupDialog>(const DialogContext&)>;
  const MatrixContext matrices{"Stands", "Species", true};
  const std::vector<Make> dialogs = {
      [](auto& c) { return std::make_unique<TClustrSetupForm>(c); },
      [](auto& c) { return std::make_unique<TClustrSetupTwoWayForm>(c, "Species"); },
      [](auto& c) { return std::make_unique<TMRPPGroupingMatrixForm>(c); },
      [](auto& c) { return std::make_unique<TMRPPGroupWeightForm>(c); },
      [](auto& c) { return std::make_unique<TBMRPPGroupWeightForm>(c); },
      [](auto& c) { return std::make_unique<TIndicatorSetupForm>(c); },
      [](auto& c) { return std::make_unique<TMantelTestForm>(c); },
      [](auto& c) {
        return std::make_unique<TPerMANOVAForm>(c, text::SheetTexts{"F1", "F2"});
      },
      [](auto& c) { return std::make_unique<TPRINAXSetupForm>(c, "Species"); },
      [](auto& c) { return std::make_unique<TCcaSetupForm>(c, CcaEntities{}); },
      [](auto& c) { return std::make_unique<TRaSetupForm>(c); },
      [](auto& c) { return std::make_unique<TDecoranaSetupForm>(c); },
      [](auto& c) { return std::make_unique<TTwinSpanForm>(c); },
      [](auto& c) { return std::make_unique<TBcordSetupForm>(c, "Species"); },
      [](auto& c) { return std::make_unique<TBcordDeviationForm>(c); },
      [](auto& c) { return std::make_unique<TBcordEndpointMethodForm>(c); },
      [](auto& c) { return std::make_unique<TImportDataTypeForm>(c); },
      [](auto& c) { return std::make_unique<TTreeDataForm>(c); },
      [](auto& c) { return std::make_unique<TTreeMainForm>(c); },
      [](auto& c) { return std::make_unique<TImportDatabaseForm>(c); },
      [](auto& c) { return std::make_unique<TCompactDataTypeForm>(c); },
      [](auto& c) { return std::make_unique<TFileTypeForm>(c, QStringLiteral("Import"), 0, ""); },
      [](auto& c) { return std::make_unique<TExportDatabaseForm>(c, ExportListShape::List); },
      [](auto& c) { return std::make_unique<TRelGeneralForm>(c, "Stands", "Species"); },
      [](auto& c) { return std::make_unique<TRelOptionsForm>(c, "Stands", "Species"); },
      [](auto& c) { return std::make_unique<TMulAddConstantForm>(c, "Stands", "Species"); },
      [&](auto& c) { return std::make_unique<TRowColsForm>(c, matrices); },
      [&](auto& c) { return std::make_unique<TOutliersForm>(c, matrices); },
      [&](auto& c) { return std::make_unique<TSpeciesListSetupForm>(c, matrices); },
      [](auto& c) { return std::make_unique<TAggregateStatisticsForm>(c); },
      [](auto& c) { return std::make_unique<TDistanceMeasureForm>(c); },
      [](auto& c) { return std::make_unique<TWriteDistanceMatrixSetupForm>(c); },
      [](auto& c) { return std::make_unique<TClustrGroupForm>(c, 10, std::nullopt); },
      [](auto& c) {
        return std::make_unique<TRandomSampleForm>(c, 10, false, 0, text::SheetTexts{});
      },
      [](auto& c) { return std::make_unique<TDistributionsForm>(c, text::SheetTexts{"V1"}); },
      [](auto& c) {
        return std::make_unique<TMultiplyTypeForm>(c, MatrixShape{3, 2, "Stands", "Species"},
                                                   MatrixShape{2, 2, "Species", "Traits"});
      },
      [](auto& c) {
        NmsSetupContext nms;
        nms.dialog = c;
        return std::make_unique<TNMSSetupForm>(nms);
      },
      [](auto& c) {
        NmsScoreContext scores;
        scores.dialog = c;
        return std::make_unique<TNMSScoreForm>(scores);
      },
  };
  int groups = 0;
  std::set<int> bound;  // the options records the dialogs bind
  for (const Make& make : dialogs) {
    const std::unique_ptr<TSetupDialog> dialog = make(Context());
    SCOPED_TRACE(dialog->objectName().toStdString());
    for (const FieldSpec& f : dialog->Fields()) {
      if (f.kind != FieldKind::Choice && f.kind != FieldKind::Flag) continue;
      SCOPED_TRACE(f.control);
      const auto variable = BoundVariable(f, options);
      ASSERT_TRUE(variable.has_value());
      bound.insert(variable->record().record);
      const opt::Choice* choice = opt::choiceOfRecord(variable->record().record);
      EXPECT_NE(choice, nullptr) << "an option offered as a choice is missing from the table";
      if (!choice) continue;
      QWidget* control = dialog->findChild<QWidget*>(QString::fromLatin1(f.control));
      ASSERT_NE(control, nullptr);
      if (auto* radio = qobject_cast<TRadioGroup*>(control)) {
        EXPECT_EQ(radio->Items().size(), choice->count);
        ++groups;
      } else {
        EXPECT_NE(qobject_cast<QCheckBox*>(control), nullptr);
        EXPECT_EQ(choice->count, 2);
      }
    }
  }
  EXPECT_GT(groups, 40);
  // The other way round, so that a dialog missing from the list above is missed by name: every
  // choice of the table is bound by one of these dialogs, but for the groups a dialog stores
  // itself (below).
  std::set<std::string_view> storedByTheirDialogs = {"MultiplyType", "BMRPPDistance"};
  for (int a = 0; a < held::kValueLimit; ++a)
    if (IsRandomAnalysis(static_cast<RandomAnalysis>(a)))
      storedByTheirDialogs.insert(RandomKeysOf(static_cast<RandomAnalysis>(a)).optionKey);
  for (const opt::Choice& c : opt::kChoices) {
    const std::string_view key = opt::recordByNumber(c.record)->key;
    if (storedByTheirDialogs.contains(key)) continue;
    EXPECT_TRUE(bound.contains(c.record)) << key << " is bound by none of the dialogs listed";
  }
}

// The groups that a dialog stores itself: the blocked MRPP's distance group stands for distance
// codes of its own (each button gives a code of the table, and the codes of the table are the
// buttons'), and the matrix multiplication offers a button for each kind of the table.
TEST_F(ChoiceGroups, TheGroupsADialogStoresItselfOfferTheTablesChoices) {
  TMultiplyTypeForm multiply(Context(), MatrixShape{3, 2, "Stands", "Species"},
                             MatrixShape{2, 2, "Species", "Traits"});
  EXPECT_EQ(multiply.findChildren<QRadioButton*>(QRegularExpression("^MultType")).size(),
            opt::choiceOf("MultiplyType").count);
  // The random numbers' source of every analysis with a randomization, one dialog for all.
  TRandomNumbersForm random(Context());
  for (int a = 0; a < held::kValueLimit; ++a) {
    if (!IsRandomAnalysis(static_cast<RandomAnalysis>(a))) continue;
    const char* key = RandomKeysOf(static_cast<RandomAnalysis>(a)).optionKey;
    const opt::Choice* source = opt::choiceOfRecord(opt::recordByKey(key)->record);
    ASSERT_NE(source, nullptr) << key;
    EXPECT_EQ(random.SourceRadioGroup->Items().size(), source->count) << key;
  }
  TBMRPPGroupWeightForm form(Context());
  const opt::Choice& c = opt::choiceOf("BMRPPDistance");
  ASSERT_EQ(form.DistanceRadioGroup->Items().size(), c.count);
  for (int item = 0; item < c.count; ++item) {
    EXPECT_EQ(BmrppCodeOfItem(item), c.first + item * c.step) << item;
    EXPECT_EQ(BmrppItemOfCode(c.first + item * c.step), item);
  }
}

}  // namespace
}  // namespace fw::dialogs

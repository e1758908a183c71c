// Every field whose check refuses it by its name (a blank name, a blank number that says
// "Entry is blank", a text with a character the worksheets' set lacks) has a label that names
// it, in each dialog that holds such a field; and the list import's refusal names "Rows are".
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "dialog_test.h"
#include "fenwix/dialogs/cluster_forms.h"
#include "fenwix/dialogs/describe_form.h"
#include "fenwix/dialogs/format_forms.h"
#include "fenwix/dialogs/modify_forms.h"
#include "fenwix/dialogs/summary_forms.h"

namespace fw::dialogs {
namespace {

class FieldLabels : public DialogTest {};

TEST_F(FieldLabels, EveryFieldRefusedByNameHasALabelThatNamesIt) {
  using Make = std::function<std::unique_ptr<TSetupDialog>(const DialogContext&)>;
  const std::vector<std::pair<const char*, Make>> dialogs = {
      {"list import",
       [](const DialogContext& c) { return std::make_unique<TImportDatabaseForm>(c); }},
      {"compact import",
       [](const DialogContext& c) { return std::make_unique<TImportDataTypeForm>(c); }},
      {"compact summary",
       [](const DialogContext& c) { return std::make_unique<TCompactDataTypeForm>(c); }},
      {"cluster groups",
       [](const DialogContext& c) {
         return std::make_unique<TClustrGroupForm>(c, 10, std::nullopt);
       }},
      {"constant",
       [](const DialogContext& c) {
         return std::make_unique<TMulAddConstantForm>(c, "Stands", "Species");
       }},
      {"random sample",
       [](const DialogContext& c) {
         return std::make_unique<TRandomSampleForm>(c, 10, false, 0, text::SheetTexts{});
       }},
      {"description",
       [](const DialogContext& c) {
         return std::make_unique<TDescribeForm>(c, QStringLiteral("PCA"));
       }},
  };
  for (const auto& [what, make] : dialogs) {
    SCOPED_TRACE(what);
    const std::unique_ptr<TSetupDialog> dialog = make(Context());
    int named = 0;
    for (const FieldSpec& f : dialog->Fields()) {
      if (!TSetupDialog::NamedByLabel(f)) continue;
      ++named;
      EXPECT_FALSE(dialog->FieldLabel(f).isEmpty()) << f.control << " has no label naming it";
    }
    EXPECT_GT(named, 0);
  }
}

// "Create list format spreadsheet" with both names blank: OK names the first, then the second.
TEST_F(FieldLabels, TheListImportNamesTheBlankName) {
  options.ImpDbsOptions.ImpDbsMethod = 1;
  TImportDatabaseForm f(Context());
  EXPECT_EQ(fwgui::PressOk(f), gui::mrNone);
  f.RowsEdit->setText(QStringLiteral("Sites"));
  EXPECT_EQ(fwgui::PressOk(f), gui::mrNone);
  EXPECT_EQ(messages.shown, (std::vector<QString>{QStringLiteral("Entry is blank: Rows are"),
                                                  QStringLiteral("Entry is blank: Columns are")}));
}

}  // namespace
}  // namespace fw::dialogs

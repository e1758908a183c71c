// A new matrix lives only in the grid until it is saved under the user's name; the
// matrix parameters resize the grid and type the definition cells, asking before a
// count is reduced.
#include <QLineEdit>
#include <QTableView>
#include <filesystem>

#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

std::function<int(QDialog&)> Params(const char* rows, const char* rowName, const char* cols,
                                    const char* colName) {
  return [=](QDialog& d) {
    auto& p = static_cast<fw::dialogs::TMatrixParamsForm&>(d);
    p.StandsRowsEdit->setText(QString::fromLatin1(rows));
    p.StandsNameEdit->setText(QString::fromLatin1(rowName));
    p.SpeciesColumnsEdit->setText(QString::fromLatin1(cols));
    p.SpeciesNameEdit->setText(QString::fromLatin1(colName));
    p.done(mrOk);
    return p.result();
  };
}

TEST(NewMatrix, TypedInTheGridAndSavedUnderTheUsersName) {
  fwgui::MainWindow w;
  fwtest::TempDir& work = w.work;
  fwgui::Fakes& f = w.f;
  std::unique_ptr<TMainForm>& form = w.form;
  ASSERT_TRUE(w.Start());
  fwgui::TMainFormTestAccess::Settings(*form).MainOptions.SuppressOpeningMsg = true;

  // A row count of 16001 is refused and the dialog stays; then 2 rows of 2 columns.
  f.dialogs.script.push_back([](QDialog& d) {
    Params("16001", "Plots", "2", "Taxa")(d);
    EXPECT_EQ(d.result(), 0);
    return Params("2", "  Plots ", "2", "Taxa")(d);
  });
  form->MatrixNewClick(ChildKind::Main);
  const TChildParams& r = form->Child(ChildKind::Main);
  ASSERT_NE(form->Window(ChildKind::Main), nullptr);
  EXPECT_EQ(r.FileName, "UNTITLED.WK1");
  EXPECT_TRUE(r.Editing);
  EXPECT_EQ(r.RowEntity, "Plots");
  TMatrixForm& m = *form->MatrixFormOf(ChildKind::Main);
  EXPECT_TRUE(m.Modified);
  EXPECT_EQ(m.Model->rowCount(), 6);
  EXPECT_EQ(m.Model->columnCount(), 3);
  EXPECT_EQ(m.CellText(0, 0), QStringLiteral("2"));
  EXPECT_EQ(m.CellText(1, 1), QStringLiteral("Taxa"));
  const std::vector<std::pair<std::pair<int, int>, const char*>> cells{
      {{1, 2}, "Q"}, {{2, 2}, "Q"},   {{1, 3}, "SpA"}, {{2, 3}, "SpB"},   {{0, 4}, "R1"},
      {{1, 4}, "1"}, {{2, 4}, "2.5"}, {{0, 5}, "R2"},  {{1, 5}, "32768"}, {{2, 5}, "0"}};
  for (const auto& [at, text] : cells)
    m.Model->setData(m.Model->index(at.second, at.first), QString::fromLatin1(text), Qt::EditRole);

  // Closing asks first; Cancel keeps the typed matrix.
  f.dialogs.script.push_back([](QDialog&) { return mrCancel; });
  form->CloseAClick(ChildKind::Main);
  ASSERT_NE(form->Window(ChildKind::Main), nullptr);

  // File > Save on a new matrix is Save As.
  const fs::path target = work / "mine.wk1";
  f.files.answers.push_back(QString::fromStdString(target.string()));
  form->SaveClick(ChildKind::Main);
  ASSERT_TRUE(fs::exists(target));
  fw::model::WkSheet sheet(target);
  sheet.SetupIndex(true);
  EXPECT_FALSE(sheet.Params.Bad.present());
  EXPECT_EQ(sheet.Params.NumRows, 2);
  EXPECT_EQ(sheet.Params.NumCols, 2);
  EXPECT_EQ(sheet.Params.RowEntity, "Plots");
  EXPECT_EQ(sheet.Params.ColNames, (std::vector<std::string>{"SpA", "SpB"}));
  std::string text;
  sheet.GetCell(1, 5, text);
  EXPECT_EQ(text, "32768");
  EXPECT_EQ(r.ShortName, "mine.wk1");
  EXPECT_FALSE(m.Modified);

  // Fewer columns ask first; Cancel keeps the dialog open with the record untouched.
  f.dialogs.script.push_back([&f](QDialog& d) {
    f.messages.answers.push_back(mrCancel);
    Params("2", "Plots", "1", "Taxa")(d);
    EXPECT_EQ(d.result(), 0);
    return mrCancel;
  });
  form->MatrixParametersClick(ChildKind::Main);
  EXPECT_TRUE(f.messages.saw(QStringLiteral("Columns will be reduced. Data may be lost")));
  EXPECT_EQ(r.NumCols, 2);

  // Four columns declared and two filled: the save is refused at the first empty cell,
  // shown to the user, and the file keeps the matrix last saved, which still opens.
  const std::string saved = fwtest::readFile(target);
  f.dialogs.script.push_back(Params("2", "Plots", "4", "Taxa"));
  form->MatrixParametersClick(ChildKind::Main);
  ASSERT_EQ(m.Model->columnCount(), 5);
  f.messages.shown.clear();
  form->SaveClick(ChildKind::Main);
  ASSERT_FALSE(f.messages.shown.empty());
  EXPECT_TRUE(f.messages.shown.front().startsWith(QStringLiteral("Bad entry in cell D3.")))
      << f.messages.shown.front().toStdString();
  EXPECT_EQ(m.StringGrid1->currentIndex().row(), 2);
  EXPECT_EQ(m.StringGrid1->currentIndex().column(), 3);
  EXPECT_TRUE(m.Modified);
  EXPECT_EQ(fwtest::readFile(target), saved);
}

}  // namespace

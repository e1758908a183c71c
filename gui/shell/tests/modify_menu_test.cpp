// The Modify Data menu in the program: an item chosen from the menu bar shows its dialog,
// runs the data modification engine through the runner, and offers the changed matrix.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <filesystem>

#include "fenwix/dialogs/modify_forms.h"
#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/shell/engine_service.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

TEST(ModifyMenu, RelativizeByColumnTotalsGivesColumnsSummingToOne) {
  fwgui::MainWindow w({.programDir = fwtest::programDir(), .engines = true, .size = {1000, 700}});
  ASSERT_TRUE(w.Start());
  fwgui::TMainFormTestAccess::Settings(*w.form).MainOptions.SuppressOpeningMsg = true;
  w.Open(ChildKind::Main, "gradients.wk1");
  ASSERT_NE(w.form->Window(ChildKind::Main), nullptr);
  const int rows = w.form->Child(ChildKind::Main).NumRows;
  const int cols = w.form->Child(ChildKind::Main).NumCols;

  w.f.dialogs.script.push_back([](QDialog& d) {
    auto& f = dynamic_cast<fw::dialogs::TRelGeneralForm&>(d);
    f.RelPValueEdit->setText("1");
    f.RowColRadioGroup->SetItemIndex(1);  // by columns
    return fwgui::PressOk(f);
  });
  QString offered;
  w.f.dialogs.script.push_back([&offered](QDialog& d) {
    offered = dynamic_cast<fw::dialogs::TAskUseTempForm&>(d).Label1->text();
    return static_cast<int>(mrOk);
  });
  QAction* item = w.form->MenuItem(QStringLiteral("RelativizationsMainGeneral"));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  QApplication::processEvents();

  ASSERT_EQ(w.f.dialogs.shown.size(), 2u)
      << (w.f.messages.shown.empty() ? "" : w.f.messages.shown.back().toStdString());
  EXPECT_EQ(w.f.dialogs.titles[0], "Main Matrix General Relativization");
  EXPECT_EQ(offered, "Do you wish to use TEMP.WK1 as the new Main Matrix?");
  // The new main matrix: same shape, each column's values summing to 1.
  const TChildParams& main = w.form->Child(ChildKind::Main);
  EXPECT_TRUE(main.Temporary);
  ASSERT_EQ(main.NumRows, rows);
  ASSERT_EQ(main.NumCols, cols);
  fw::model::WkSheet sheet(main.FileName);
  sheet.SetupIndex(true);
  fw::model::MatrixData data;
  ASSERT_EQ(sheet.ReadMatrix(data), fw::model::ReadMatrixStatus::Ok);
  ASSERT_EQ(static_cast<int>(data.rows.size()), rows);
  for (int c = 1; c <= cols; ++c) {
    double sum = 0;
    for (const auto& row : data.rows)
      if (static_cast<int>(row.size()) > c) sum += row[static_cast<std::size_t>(c)];
    EXPECT_NEAR(sum, 1.0, 1e-5) << "column " << c;
  }
}

// A plots x species worksheet with the given data rows (`columns` names Sp1, Sp2, ...).
std::string Sheet(int rows, int columns, const std::vector<double>& values) {
  namespace wk1 = fw::wk1;
  std::string b;
  wk1::appendBof(b, wk1::kVersionWks);
  wk1::appendInteger(b, 0, 0, static_cast<std::int16_t>(rows));
  wk1::appendLabel(b, 1, 0, "Plots");
  wk1::appendInteger(b, 0, 1, static_cast<std::int16_t>(columns));
  wk1::appendLabel(b, 1, 1, "Species");
  for (int c = 0; c < columns; ++c) {
    wk1::appendLabel(b, 1 + c, 2, "Q");
    wk1::appendLabel(b, 1 + c, 3, "Sp" + std::to_string(c + 1));
  }
  for (int r = 0; r < rows; ++r) {
    wk1::appendLabel(b, 0, 4 + r, "p" + std::to_string(r + 1));
    for (int c = 0; c < columns; ++c)
      wk1::appendNumber(b, 1 + c, 4 + r, values[static_cast<std::size_t>(r * columns + c)]);
  }
  wk1::appendEof(b);
  return b;
}

// Deleting every column with fewer than N non-zero values would leave a matrix without
// columns: the engine refuses it and no new matrix is offered.
TEST(ModifyMenu, NoDeletionLeavesOrOffersAMatrixWithoutColumns) {
  fwgui::MainWindow w({.programDir = fwtest::programDir(), .engines = true, .size = {1000, 700}});
  ASSERT_TRUE(w.Start());
  fwgui::TMainFormTestAccess::Settings(*w.form).MainOptions.SuppressOpeningMsg = true;
  fwtest::writeFile(w.work.path() / "sparse.wk1", Sheet(3, 2, {1, 0, 0, 0, 0, 2}));
  w.Open(ChildKind::Main, "sparse.wk1");
  const std::string before = w.form->Child(ChildKind::Main).FileName;
  ASSERT_EQ(w.form->Child(ChildKind::Main).NumCols, 2);
  w.f.dialogs.script.push_back([](QDialog& d) {
    auto& f = dynamic_cast<fw::dialogs::TDeleteNForm&>(d);
    f.NValueEdit->setText("2");  // each column has one non-zero value
    return fwgui::PressOk(f);
  });
  QAction* item = w.form->MenuItem(QStringLiteral("DeleteColumnsMainFewerThanN"));
  ASSERT_NE(item, nullptr);
  item->trigger();
  QApplication::processEvents();
  EXPECT_EQ(w.f.dialogs.shown, (std::vector<QString>{"TDeleteNForm"}));
  EXPECT_FALSE(fs::exists(w.work.path() / fw::files::kTemp));
  EXPECT_EQ(w.form->Child(ChildKind::Main).FileName, before);
  EXPECT_EQ(w.form->Child(ChildKind::Main).NumCols, 2);

  // A matrix file without columns left by any run is not offered either.
  fwtest::writeFile(w.work.path() / fw::files::kTemp, Sheet(2, 0, {}));
  fwgui::TMainFormTestAccess::OfferNewMatrix(*w.form, ChildKind::Main);
  EXPECT_EQ(w.f.dialogs.shown.size(), 1u);  // no TAskUseTempForm
  ASSERT_FALSE(w.f.messages.shown.empty());
  EXPECT_NE(w.f.messages.shown.back().indexOf("has no rows or no columns"), -1);
  EXPECT_EQ(w.form->Child(ChildKind::Main).FileName, before);
}

}  // namespace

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

}  // namespace

// The Modify Data menu in the program: an item chosen from the menu bar shows its dialog,
// runs the data modification engine through the runner, and offers the changed matrix.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "fenwix/dialogs/modify_forms.h"
#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/shell/engine_service.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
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
  // Row by row, as every writer of worksheets lays them out and the engines read them.
  for (int c = 0; c < columns; ++c) wk1::appendLabel(b, 1 + c, 2, "Q");
  for (int c = 0; c < columns; ++c) wk1::appendLabel(b, 1 + c, 3, "Sp" + std::to_string(c + 1));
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
  // The deletion is refused before any run, in the engine's own words only.
  EXPECT_EQ(QStringList(w.f.messages.shown.begin(), w.f.messages.shown.end())
                .join(QStringLiteral(" | "))
                .toStdString(),
            "Matrix too small.");
  EXPECT_EQ(w.f.dialogs.shown, (std::vector<QString>{"TDeleteNForm"}));
  EXPECT_FALSE(fs::exists(w.work.path() / fw::files::kTemp));
  EXPECT_EQ(w.form->Child(ChildKind::Main).FileName, before);
  EXPECT_EQ(w.form->Child(ChildKind::Main).NumCols, 2);

  // A matrix file without columns left by any run is not offered either.
  fwtest::writeFile(w.work.path() / fw::files::kTemp, Sheet(2, 0, {}));
  fwgui::TMainFormTestAccess::OfferNewMatrix(*w.form, ChildKind::Main);
  EXPECT_EQ(w.f.dialogs.shown.size(), 1u);  // no TAskUseTempForm
  ASSERT_EQ(w.f.messages.shown.size(), 2u);
  EXPECT_EQ(w.f.messages.shown.back().toStdString(),
            (w.work.path() / fw::files::kTemp).string() +
                " has no rows or no columns (or cannot be read); it is not offered as the new "
                "Main Matrix.");
  EXPECT_EQ(w.form->Child(ChildKind::Main).FileName, before);
}

// ---- A new matrix offered, answered either way -----------------------------------------

// Every cell the window of `kind` shows, and its shape, against the file its title names as
// the disk holds it now (read afresh); the first differences, or empty.
std::string DifferencesFromItsFile(TMainForm& form, ChildKind kind) {
  TMatrixForm* m = form.MatrixFormOf(kind);
  if (!m) return "no window";
  const TChildParams& r = form.Child(kind);
  const std::string named = fs::path(r.FileName).filename().string();
  std::string out;
  if (m->windowTitle().toStdString() != r.Name + " - " + named)
    out += "title " + m->windowTitle().toStdString() + " for " + named + "; ";
  fw::model::WkSheet disk(r.FileName);
  disk.SetupIndex(true);
  const int rows = m->Model->rowCount(), cols = m->Model->columnCount();
  if (rows != disk.GridRows || cols != disk.GridCols)
    out += "shows " + std::to_string(rows) + "x" + std::to_string(cols) + " cells of " +
           std::to_string(disk.GridRows) + "x" + std::to_string(disk.GridCols) + "; ";
  int told = 0;
  for (int row = 0; row < std::max(rows, disk.GridRows); ++row)
    for (int col = 0; col < std::max(cols, disk.GridCols); ++col) {
      std::string text;
      disk.GetCell(col, row, text);
      const QString onDisk = FromWorksheet(fw::text::SheetText::fromBytes(text));
      const QString shown = m->CellText(col, row);
      if (shown == onDisk || ++told > 3) continue;
      out += "cell " + std::to_string(col) + "," + std::to_string(row) + " shows '" +
             shown.toStdString() + "', the file holds '" + onDisk.toStdString() + "'; ";
    }
  return out;
}

// The commands that offer a new matrix, each answered Discard and OK, on a matrix opened from
// the user's file and on one accepted from an earlier run (named after its working copy):
// whatever the answer, each matrix window shows the file its title names, the one the answer
// leaves (Discard: the matrix as it was; OK: the new one), and Save As writes that file. The
// sample matrices are not square and one of their plots can go, so that a new matrix may have
// another shape than the one it would replace.
TEST(ModifyMenu, AfterTheNewMatrixQuestionEachWindowShowsTheFileItNames) {
  enum class Shape { Same, Transposed, RowLess };
  struct Command {
    const char* item;
    std::vector<ChildKind> changed;  // the matrices offered anew, in the order asked
    Shape shape;
  };
  const Command commands[] = {
      {"TransposeMain", {ChildKind::Main}, Shape::Transposed},
      {"TransposeSecond", {ChildKind::Second}, Shape::Transposed},
      {"RelativizationsMainGeneral", {ChildKind::Main}, Shape::Same},
      {"DeleteRowsBothFewerThanN", {ChildKind::Main, ChildKind::Second}, Shape::RowLess}};
  for (const Command& c : commands)
    for (const bool accepted : {false, true})
      for (const int answer : {static_cast<int>(mrCancel), static_cast<int>(mrOk)}) {
        SCOPED_TRACE(std::string(c.item) + (accepted ? " on an accepted matrix" : "") +
                     (answer == mrOk ? ", OK" : ", Discard"));
        fwgui::MainWindow w(
            {.programDir = fwtest::programDir(), .engines = true, .size = {1000, 700}});
        ASSERT_TRUE(w.Start());
        fwgui::TMainFormTestAccess::Settings(*w.form).MainOptions.SuppressOpeningMsg = true;
        fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1",
                      w.work.path() / "gradients_env.wk1");
        w.Open(ChildKind::Main, "gradients.wk1");
        w.Open(ChildKind::Second, "gradients_env.wk1");
        ASSERT_NE(w.form->Window(ChildKind::Second), nullptr);
        // The dialogs of the commands shown for real and answered from the keyboard, once the
        // windows behind them have painted: Return on the button the focus is moved to.
        int toAsk = static_cast<int>(mrOk);
        int asked = 0;
        w.f.dialogs.otherwise = [&](QDialog& d) {
          w.form->grab();
          const QString name = d.objectName();
          if (auto* rel = dynamic_cast<fw::dialogs::TRelGeneralForm*>(&d)) {
            rel->RelPValueEdit->setText("1");
            rel->RowColRadioGroup->SetItemIndex(1);  // by columns
            return fwgui::AnswerOnButton(d, QStringLiteral("OK"), Qt::Key_Return);
          }
          if (auto* deletion = dynamic_cast<fw::dialogs::TDeleteNForm*>(&d)) {
            deletion->NValueEdit->setText("6");  // one plot has 5 species
            return fwgui::AnswerOnButton(d, QStringLiteral("OK"), Qt::Key_Return);
          }
          if (name == QStringLiteral("TTransposeForm"))
            return fwgui::AnswerOnButton(d, QStringLiteral("OK"), Qt::Key_Return);
          if (name == QStringLiteral("TModifiedForm"))
            return fwgui::AnswerOnButton(d, QStringLiteral("Discard"), Qt::Key_Return);
          if (!dynamic_cast<fw::dialogs::TAskUseTempForm*>(&d)) return static_cast<int>(mrCancel);
          ++asked;
          return fwgui::AnswerOnButton(
              d, toAsk == mrOk ? QStringLiteral("OK") : QStringLiteral("Discard"), Qt::Key_Return);
        };
        const auto run = [&](const char* item) {
          w.form->grab();  // every window painted before the run, as on the screen
          EXPECT_TRUE(w.ChooseMenuItem(item));
          QApplication::processEvents();
        };
        const ChildKind first = c.changed.front();
        if (accepted) {
          run(first == ChildKind::Main ? "RelativizationsMainGeneral"
                                       : "RelativizationsSecondGeneral");
          ASSERT_EQ(asked, 1);
          ASSERT_TRUE(w.form->Child(first).Temporary);
        }
        PerChild<std::string> before, file;
        PerChild<int> rows, cols;
        for (ChildKind k : {ChildKind::Main, ChildKind::Second}) {
          const TChildParams& r = w.form->Child(k);
          before[k] = fwtest::readFile(r.FileName);
          file[k] = r.FileName;
          rows[k] = r.NumRows, cols[k] = r.NumCols;
          ASSERT_EQ(DifferencesFromItsFile(*w.form, k), "");
        }

        toAsk = answer;
        const int askedBefore = asked;
        run(c.item);
        ASSERT_EQ(asked - askedBefore, static_cast<int>(c.changed.size()))
            << QStringList(w.f.messages.shown.begin(), w.f.messages.shown.end())
                   .join(QStringLiteral(" | "))
                   .toStdString();
        for (ChildKind k : {ChildKind::Main, ChildKind::Second}) {
          const TChildParams& r = w.form->Child(k);
          SCOPED_TRACE(r.Name);
          const bool offered = std::find(c.changed.begin(), c.changed.end(), k) != c.changed.end();
          if (offered && answer == mrOk) {
            EXPECT_EQ(fs::path(r.FileName).filename(),
                      k == ChildKind::Main ? fw::files::kWork : fw::files::kWork2);
            EXPECT_TRUE(r.Temporary);
            const bool transposed = c.shape == Shape::Transposed;
            EXPECT_EQ(r.NumRows, transposed                  ? cols[k]
                                 : c.shape == Shape::RowLess ? rows[k] - 1
                                                             : rows[k]);
            EXPECT_EQ(r.NumCols, transposed ? rows[k] : cols[k]);
            before[k] = fwtest::readFile(
                w.work.path() / (k == ChildKind::Main ? fw::files::kTemp : fw::files::kTemp2));
          } else {
            EXPECT_EQ(r.FileName, file[k]);
            EXPECT_EQ(r.Temporary, accepted && k == first);
          }
          EXPECT_TRUE(fwtest::readFile(r.FileName) == before[k]) << r.FileName << " changed";
          EXPECT_EQ(DifferencesFromItsFile(*w.form, k), "");
          // What a save writes is what the window shows.
          const fs::path saved = w.work.path() / (r.Name + "-saved.wk1");
          w.f.files.answers.push_back(QString::fromStdString(saved.string()));
          EXPECT_TRUE(w.ChooseMenuItem(k == ChildKind::Main ? "SaveAsMain" : "SaveAsSecond"));
          QApplication::processEvents();
          EXPECT_TRUE(fwtest::readFile(saved) == before[k]) << "Save As wrote another matrix";
        }
      }
}

}  // namespace

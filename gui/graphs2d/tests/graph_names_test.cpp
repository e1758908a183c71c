// Names on their way between the 2-D graph window and the worksheets: the axis names typed
// for Add To Second and Save Scores As > Spreadsheet reach the file in the worksheets'
// character set and within 8 characters, or are refused by name; and the window shows
// accented entity and variable names (Windows-1252 bytes in the worksheets) as typed.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <type_traits>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/recording_canvas.h"
#include "fenwix/graph/score_export.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/wk1/codec.h"
#include "graph_window_fixture.h"

namespace fw::graph {
namespace {

// The label texts of one row of a worksheet from column 1 on, read with the worksheet codec
// as the bytes lie on disk (the prefix character dropped, the NUL ending cut).
std::vector<std::string> sheetRowLabels(const std::string& path, int row) {
  std::vector<std::string> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  wk1::RecordStream in(f, 0);
  wk1::Record rec;
  while (in.next(rec) == wk1::RecordStream::Status::Ok) {
    wk1::Cell cell;
    if (!rec.isCell() || !wk1::decodeCell(rec, cell) || cell.row != row || cell.col < 1 ||
        cell.kind != wk1::CellKind::Label)
      continue;
    out.emplace_back(cell.text.substr(0, cell.text.find('\0')));
  }
  std::fclose(f);
  return out;
}

// A dialog script that types the X and Y axis names and presses OK as the user does: a
// name the dialog refuses keeps it open, and the user then cancels.
std::function<int(QDialog&)> typeAxisNames(QString x, QString y) {
  return [x, y](QDialog& d) {
    auto& f = dynamic_cast<TSpreadParamsForm&>(d);
    f.XAxisEdit->setText(x);
    f.YAxisEdit->setText(y);
    f.accept();
    return f.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
  };
}

const std::string kTwoAxes = header("NMS", 4) + pointLine("S1", {1.0, 2.0}) +
                             pointLine("S2", {-1.0, 0.5}) + pointLine("S3", {0.5, -1.5}) +
                             pointLine("S4", {-0.5, -1.0});

// Every door of the window through which a typed name reaches a worksheet, with the names
// a researcher types: accented ones in the worksheets' bytes, one byte a letter; a long
// one, a character outside the set, a column name of the second matrix and a name given
// twice refused by name, the file left as it was.
TEST(GraphNames, TypedAxisNamesReachTheWorksheetInItsSetOrAreRefusedByName) {
  struct Case {
    const char* what;
    QString x, y;
    std::vector<std::string> onDisk;  // the new columns' names, as bytes; none: refused
    const char* refusal;
  };
  const Case cases[] = {
      {"accented names",
       QStringLiteral("Böhm"),
       QStringLiteral("Zürich"),
       {"B\xF6hm", "Z\xFCrich"},
       nullptr},
      {"eight accented letters",
       QStringLiteral("Böhmerwa"),
       QStringLiteral("Axis 2"),
       {"B\xF6hmerwa", "Axis 2"},
       nullptr},
      {"a long name",
       QStringLiteral("Axis 1"),
       QStringLiteral("VeryLongAxisName2"),
       {},
       "The name \"VeryLongAxisName2\" has 17 characters: a worksheet name has at most 8."},
      {"a letter the set lacks",
       QStringLiteral("Łódź"),
       QStringLiteral("Axis 2"),
       {},
       "The name cannot be used: the name \"Łódź\" holds \"Ł\", which a worksheet cannot "
       "hold."},
      {"one name twice",
       QStringLiteral("Axis"),
       QStringLiteral(" Axis "),
       {},
       "The name \"Axis\" is given twice."},
  };
  for (const bool add : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(add ? "Add To Second: " : "Spreadsheet: ") + c.what);
      Window w(kTwoAxes, std::nullopt);
      w.host.section.AxisScaling = 0;
      w.show();
      w.form->ScatterPlotSpeedButtonClick();
      const std::string before = w.host.SecondOnDisk(w.dir.path());
      const std::string target = add ? w.host.secondFile : (w.dir / "scores.wk1").string();
      w.host.answers = {target};
      w.host.dialogScript = typeAxisNames(c.x, c.y);
      if (add)
        w.form->AddToSecondClick();
      else
        w.form->SaveAsSpreadsheetClick(0);
      if (c.refusal) {
        EXPECT_EQ(w.host.errors, std::vector<std::string>{c.refusal});
        EXPECT_EQ(fwtest::readFile(w.host.secondFile), before);
        EXPECT_FALSE(std::filesystem::exists(w.dir / "scores.wk1"));
        continue;
      }
      ASSERT_TRUE(w.host.errors.empty()) << w.host.errors.front();
      std::vector<std::string> names = sheetRowLabels(target, 3);
      if (add) {
        ASSERT_EQ(names.size(), 4u);
        EXPECT_EQ(names[0], "pH");
        EXPECT_EQ(names[1], "soil");
        names.erase(names.begin(), names.begin() + 2);
      }
      EXPECT_EQ(names, c.onDisk);
    }
  }
}

// A column of the second matrix already holds the name: Add To Second refuses it, naming
// it and the file; a new worksheet of scores may take it.
TEST(GraphNames, AddToSecondRefusesANameTheSecondMatrixHolds) {
  Window w(kTwoAxes, std::nullopt);
  w.show();
  w.form->ScatterPlotSpeedButtonClick();
  const std::string before = w.host.SecondOnDisk(w.dir.path());
  w.host.dialogScript = typeAxisNames(QStringLiteral("Axis 1"), QStringLiteral("soil"));
  w.form->AddToSecondClick();
  EXPECT_EQ(w.host.errors,
            std::vector<std::string>{"The name \"soil\" is a column of env.wk1 already."});
  EXPECT_EQ(fwtest::readFile(w.host.secondFile), before);
  EXPECT_EQ(w.host.secondRewritten, 0);
  // The display-free writer refuses it too, for any caller.
  std::string bytes, error;
  EXPECT_FALSE(AppendScoresToSheet(w.host.secondFile, w.form->Ordination().RowPoints, 2,
                                   {"soil", "Axis 2", ""}, bytes, error));
  EXPECT_EQ(error, "The name \"soil\" is a column of env.wk1 already.");
  EXPECT_FALSE(AppendScoresToSheet(w.host.secondFile, w.form->Ordination().RowPoints, 2,
                                   {"Axis 1", "VeryLongAxisName2", ""}, bytes, error));
  const std::string scores = (w.dir / "scores.wk1").string();
  w.host.errors.clear();
  w.host.answers = {scores};
  w.form->SaveAsSpreadsheetClick(0);
  ASSERT_TRUE(w.host.errors.empty()) << w.host.errors.front();
  EXPECT_EQ(sheetRowLabels(scores, 3), (std::vector<std::string>{"Axis 1", "soil"}));
}

// Accented entity and variable names, held as Windows-1252 bytes, shown as typed in the
// Graph and File menus, the overlay list, the save dialog's title, the questions and the
// point hint.
TEST(GraphNames, TheWindowShowsAccentedWorksheetNamesAsTyped) {
  const std::string rows = header("NMS", 4) + pointLine("B\xF6hmia", {1.0, 2.0, 0.5}) +
                           pointLine("S2", {-1.0, 0.5, 0.0}) + pointLine("S3", {0.5, -1.5, 1.0}) +
                           pointLine("S4", {-0.5, -1.0, 2.0});
  Window w(rows, kCols);
  w.host.section.AxisScaling = 0;
  w.host.rowEntity = kAccentedRows;
  w.host.colEntity = kAccentedCols;
  w.host.second = true;
  w.host.secondRows = 4;
  w.matrices.set(MatrixWhich::Second, {"B\xF6hmia", "Z\xFCrich"}, "QQ",
                 {{1, 2}, {2, 1}, {3, 5}, {4, 3}});
  w.show();
  w.form->ScatterPlotSpeedButtonClick();
  ASSERT_EQ(w.form->Ordination().RowPoints.size(), 4u)
      << (w.host.errors.empty() ? "" : w.host.errors[0]);

  w.form->Graph1Click();
  EXPECT_EQ(w.form->findChild<QAction*>(QStringLiteral("SpeciesAsPoints1"))->text(),
            QStringLiteral("Espèces As Poin&ts"));
  w.form->FileClick();
  EXPECT_EQ(w.form->findChild<QMenu*>(QStringLiteral("Rows1"))->title(),
            QStringLiteral("&Rows: Flächen"));
  EXPECT_EQ(w.form->findChild<QMenu*>(QStringLiteral("Cols1"))->title(),
            QStringLiteral("&Cols: Espèces"));

  w.form->SaveScoresAsTextFileClick(0);
  ASSERT_EQ(w.host.requests.size(), 1u);
  EXPECT_EQ(QString::fromUtf8(w.host.requests.back().Title),
            QStringLiteral("Save Flächen Scores As"));

  w.child<QToolButton>("OverlaySecondSpeedButton")->click();
  QApplication::processEvents();
  auto* combo = w.child<QComboBox>("OverlayVarComboBox");
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("Böhmia"));
  EXPECT_EQ(combo->itemText(1), QStringLiteral("Zürich"));

  // The point hint (a left click on the point).
  w.form->ScatterPlotSpeedButtonClick();
  QApplication::processEvents();
  const GraphPoint& p = w.form->Ordination().RowPoints[0];
  w.form->PaintBoxMouseDown(Qt::LeftButton, PlotPixel(w.form->Layout(), p.Coord[1], p.Coord[2]));
  QStringList hints;
  for (const QWidget* c : w.form->findChildren<QWidget*>())
    if (!c->toolTip().isEmpty()) hints << c->toolTip();
  EXPECT_EQ(hints.filter(QStringLiteral("Böhmia\n")).size(), 1) << hints.join('|').toStdString();

  // The question before the scores go into the second matrix a second time.
  w.host.secondFile = (w.dir / "env.wk1").string();
  w.host.folder = w.dir.path().string() + "/";
  fwtest::writeFile(w.host.secondFile, PointsSecondSheet({"B\xF6hmia", "S2", "S3", "S4"}));
  w.host.dialogScript = [](QDialog&) { return int(QDialog::Accepted); };
  w.form->AddToSecondClick();
  w.form->AddToSecondClick();
  ASSERT_EQ(w.host.questions.size(), 1u);
  EXPECT_EQ(QString::fromUtf8(w.host.questions[0]),
            QStringLiteral("Flächen already added to second matrix env.wk1 .\rDo you want to "
                           "append again?"));
}

// The names the graph holds are worksheet text: none reaches the canvas or Qt but through
// the one conversion, which the compiler keeps.
static_assert(std::is_same_v<decltype(GraphPoint::Name), text::SheetText>);
static_assert(std::is_same_v<decltype(JointPlotItem::Name), text::SheetText>);
static_assert(std::is_same_v<decltype(TGraphMainForm::LegendState::Title), text::SheetText>);
static_assert(std::is_same_v<decltype(ScatterDrawInputs::RowCaptions), const text::SheetTexts*>);
static_assert(!std::is_invocable_v<decltype(&QString::fromStdString), const text::SheetText&>);
static_assert(!std::is_invocable_v<decltype(&fromDataText), const text::SheetText&>);

// Accented point names and the grouping variable's name, Windows-1252 bytes in the graph file
// and the worksheet, reach the canvas as their letters: the row labels, the label list and
// the legend's title.
TEST(GraphNames, PointNamesAndTheLegendTitleAreDrawnAsTheirLetters) {
  // "\xC3\xA9paiss" reads as UTF-8 too ("épaiss"): the worksheet's letters are "Ã©paiss".
  const std::string rows = header("NMS", 4) + pointLine("Pl\xF6t1", {1.0, 2.0}) +
                           pointLine("\xC3\xA9paiss", {-1.0, 0.5}) +
                           pointLine(
                               "Esp\xE8"
                               "ces",
                               {0.5, -1.5}) +
                           pointLine("S4", {-0.5, -1.0});
  Window w(rows, std::nullopt);
  model::TGraphOptions& o = w.host.section.GraphOptions;
  o.LabelPointsRow = o.PlotPointsRow = true;
  o.SymbolCode = o.ColorCode = o.ShowLegend = true;
  w.host.second = true;
  w.host.secondRows = 4;
  w.matrices.set(MatrixWhich::Second,
                 {"Fl\xE4"
                  "chen"},
                 "C", {{1}, {2}, {1}, {2}});
  w.form->resize(900, 720);
  w.show();
  w.child<QToolButton>("ScatterPlotSpeedButton")->click();
  QApplication::processEvents();
  ASSERT_TRUE(w.host.errors.empty()) << w.host.errors.front();
  ASSERT_EQ(w.form->GroupLegend().Title, text::SheetText("Fl\xE4"
                                                         "chen"));

  FixedPitchMeasurer measurer;
  const auto drawn = [&](auto paint) {
    RecordingCanvas canvas(measurer);
    paint(canvas);
    std::vector<std::string> texts;
    for (const RecordedOp& op : canvas.ops())
      if (op.op == CanvasOp::TextOut) texts.push_back(op.text);
    return texts;
  };
  const std::vector<std::string> plot = drawn([&](Canvas& c) { w.form->PaintPlot(c, false); });
  for (const char* shown : {"Pl\xC3\xB6t1",
                            "Esp\xC3\xA8"
                            "ces",
                            "\xC3\x83\xC2\xA9paiss"})
    EXPECT_NE(std::find(plot.begin(), plot.end(), shown), plot.end()) << shown;
  EXPECT_EQ(std::find(plot.begin(), plot.end(), "\xC3\xA9paiss"), plot.end());
  const std::vector<std::string> legend = drawn([&](Canvas& c) {
    w.form->PaintLegend(c, {0, 0}, false);
  });
  EXPECT_NE(std::find(legend.begin(), legend.end(),
                      "Fl\xC3\xA4"
                      "chen"),
            legend.end());

  // "Label Points" lists the points by their names.
  o.LabelPointsRow = false;
  bool listed = false;
  w.host.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TPtLabelForm&>(d);
    EXPECT_EQ(f.StandsListBox->item(0)->text(), QStringLiteral("Pl\u00f6t1"));
    EXPECT_EQ(f.StandsListBox->item(1)->text(), QStringLiteral("\u00C3\u00A9paiss"));
    EXPECT_EQ(f.StandsListBox->item(2)->text(), QStringLiteral("Esp\u00e8ces"));
    listed = true;
    return int(QDialog::Rejected);
  };
  w.form->PointLabelDialog();
  EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace fw::graph

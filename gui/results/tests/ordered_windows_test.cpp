// The two-way dendrogram and ordered main matrix windows on the offscreen platform,
// driven through the paint box's mouse events and a scripted host: swapping subtrees
// at a node, dragging outlines, the pop-up menu's selection, names edited in place,
// the two-way file saved with all of it, the files refused against the matrix, and the
// title, axis titles and legends moved and edited with the mouse, and the paint box's
// hint timings.
#include <QButtonGroup>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <type_traits>

#include "fenwix/dialogs/graph_setup_forms.h"
#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/output_dialogs.h"
#include "fenwix/graph/recording_canvas.h"
#include "fenwix/model/paths.h"
#include "fenwix/resultcore/scatterplot.h"
#include "fenwix/results_gui/ordered_matrix_form.h"
#include "fenwix/results_gui/paint_box_hint.h"
#include "fenwix/results_gui/twoway_form.h"
#include "fenwix/results_gui/twoway_options_form.h"
#include "result_host.h"
#include "twoway_trees.h"

namespace fw::results_gui {
namespace {

using resultcore::kColumnTree;
using resultcore::kRowTree;

using resultcore::fixtures::MakeTree;

// The stamp of a main matrix without a file.
dendro::TwoWayDendrogram FourRows() {
  return resultcore::fixtures::FourRows(model::FileDateStamp(""));
}

struct Windows {
  fwtest::TempDir dir;
  ScriptedResultHost host;
  graph::FakeMatrices matrices;
  graph::GraphKit& kit = host.services.BindMatrices(&matrices);
  Windows() {
    graph::app();
    matrices.set(graph::MatrixWhich::Main, {"x", "y", "z"}, "QQQ",
                 {{0, 1, 1}, {0, 2, 1}, {5, 3, 1}, {10, 4, 1}});
    host.services.mainRowNames = text::SheetTexts{"A", "B", "C", "D"};
    host.options.DendrogramOptions.LineSpacing = 16;
  }
  template <class W>
  std::unique_ptr<W> Show() {
    auto w = std::make_unique<W>(host);
    w->resize(700, 600);
    w->show();
    QApplication::processEvents();
    return w;
  }
};

// A second matrix over the four rows with one categorical column "Group".
void SecondMatrix(Windows& w, const std::vector<float>& values,
                  std::vector<std::string> names = {"A", "B", "C", "D"}) {
  std::vector<graph::MatrixRow> rows;
  for (float v : values) rows.push_back({v});
  w.matrices.set(graph::MatrixWhich::Second, {"Group"}, "C", rows);
  w.host.services.second = true;
  w.host.services.secondRows = static_cast<int>(values.size());
  w.host.services.secondRowNames = text::sheetTexts(names);
}

std::vector<std::string> MenuTitles(const TResultWindow& form) {
  std::vector<std::string> titles;
  for (const QAction* a : form.MenuBar()->actions()) titles.push_back(a->text().toStdString());
  return titles;
}

QPoint Q(graph::Point p) { return {p.x, p.y}; }
QPoint CellMiddle(const resultcore::TableGrid& g, int column, int row) {
  return {g.MatrixLeft + column * g.K + g.K / 2, g.MatrixTop + row * g.K + g.K / 2};
}
std::string Joined(const text::SheetTexts& v) {
  std::string s;
  for (const auto& n : v) s += n.bytes();
  return s;
}

TEST(TwoWayWindow, RightClickOnTheRootSwapsItsSubtreesAndBack) {
  Windows w;
  ASSERT_TRUE(dendro::writeTwoWay(w.dir / "DendPrep.twd", FourRows()));
  w.host.files[kTwoWayKind] = (w.dir / "DendPrep.twd").string();
  auto form = w.Show<TDendrogramTwoWayGraphForm>();
  ASSERT_TRUE(form->Loaded()) << ::testing::PrintToString(w.host.services.errors);
  EXPECT_EQ(form->windowTitle(), "Cluster Analysis Two-way Dendrogram - DendPrep.twd");
  QWidget* box = form->PaintBox();
  const QPoint root = Q(form->View().NodePoint({kRowTree, 2}));
  QTest::mouseMove(box, root);
  ASSERT_TRUE(form->NodeButtonShown());
  EXPECT_EQ(form->ButtonNode(), (resultcore::TreeNode{kRowTree, 2}));
  QTest::mouseClick(box, Qt::LeftButton, {}, root);
  EXPECT_EQ(form->ShownHint(), "5E+00 Distance\r0% Information Remaining");
  QTest::mouseClick(box, Qt::RightButton, {}, root);
  EXPECT_EQ(Joined(form->View().DisplayNames(kRowTree)), "CDAB");
  // The root stays where it was: the button comes back under the pointer.
  ASSERT_TRUE(form->NodeButtonShown());
  QTest::mouseClick(box, Qt::RightButton, {}, Q(form->View().NodePoint({kRowTree, 2})));
  EXPECT_EQ(Joined(form->View().DisplayNames(kRowTree)), "ABCD");
}

TEST(TwoWayWindow, OutlinesAndEditedNamesAreSavedIntoTheFile) {
  Windows w;
  ASSERT_TRUE(dendro::writeTwoWay(w.dir / "DendPrep.twd", FourRows()));
  w.host.files[kTwoWayKind] = (w.dir / "DendPrep.twd").string();
  auto form = w.Show<TDendrogramTwoWayGraphForm>();
  ASSERT_TRUE(form->Loaded());
  QWidget* box = form->PaintBox();
  const resultcore::TwoWayLayout& L = form->View().GetLayout();
  // Drag from cell (2, 3) up and left past the table.
  form->StartBoxClick();
  QTest::mousePress(box, Qt::LeftButton, {}, CellMiddle(L.Grid, 2, 3));
  QTest::mouseMove(box, {2, 2});
  QTest::mouseRelease(box, Qt::LeftButton, {}, {2, 2});
  ASSERT_EQ(form->Outlines().size(), 1u);
  EXPECT_EQ(form->Outlines()[0], (dendro::Box{2, 3, 0, 0, 255, 2}));
  // Two more through the pop-up menu's whole rows and columns: row C, column y.
  w.host.services.dialogScript = [](QDialog& d) {
    auto& f = static_cast<dialogs::TSelectBoxForm&>(d);
    f.RowsListBox->item(2)->setSelected(true);
    f.ColsListBox->item(1)->setSelected(true);
    return int(QDialog::Accepted);
  };
  form->RowColumnBoxClick();
  ASSERT_EQ(form->Outlines().size(), 3u);
  EXPECT_EQ(form->Outlines()[1], (dendro::Box{0, 2, 2, 2, 255, 2}));
  EXPECT_EQ(form->Outlines()[2], (dendro::Box{1, 0, 1, 3, 255, 2}));
  // Rename row B in place.
  QTest::mouseDClick(box, Qt::LeftButton, {}, {L.RowLeavesX + 3, L.FirstRowTop + L.Grid.K + 2});
  QLineEdit* edit = form->RowColEdit();
  ASSERT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->text(), "B");
  edit->setText("Birch");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(edit->isVisible());
  EXPECT_EQ(form->View().DisplayNames(kRowTree)[1], "Birch");

  const std::string saved = (w.dir / "outlined.twd").string();
  w.host.services.answers = {saved};
  form->SaveFileAsClick();
  EXPECT_EQ(w.host.files[kTwoWayKind], saved);
  dendro::TwoWayDendrogram back;
  ASSERT_TRUE(dendro::readTwoWay(saved, back));
  EXPECT_EQ(back.boxes, form->Outlines());
  EXPECT_EQ(back.rows.names, (text::SheetTexts{"A", "Birch", "C", "D"}));
  // Another name edited after the save, and saved again under another name: the file holds
  // both edits and the outlines, as the window shows them.
  QTest::mouseDClick(box, Qt::LeftButton, {}, {L.RowLeavesX + 3, L.FirstRowTop + 2 * L.Grid.K + 2});
  ASSERT_EQ(edit->text(), "C");
  edit->setText("Cedar");
  QTest::keyClick(edit, Qt::Key_Return);
  const std::string again = (w.dir / "outlined2.twd").string();
  w.host.services.answers = {again};
  form->SaveFileAsClick();
  EXPECT_EQ(w.host.files[kTwoWayKind], again);
  dendro::TwoWayDendrogram second;
  ASSERT_TRUE(dendro::readTwoWay(again, second));
  EXPECT_EQ(second.boxes, form->Outlines());
  EXPECT_EQ(second.rows.names, (text::SheetTexts{"A", "Birch", "Cedar", "D"}));
  // Showing the window again reads the saved file with its outlines.
  form->close();
  QApplication::processEvents();
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(form->Outlines().size(), 3u);
}

TEST(TwoWayWindow, FilesThatDoNotFitAreRefusedAndTheWindowCloses) {
  struct Case {
    const char* name;
    std::function<std::string(const std::filesystem::path&)> write;
    std::string message;  // after the file's path
  };
  const Case cases[] = {
      {"columns",
       [](const std::filesystem::path& f) {
         dendro::TwoWayDendrogram d = FourRows();
         d.columns = MakeTree({"x", "y"}, {{0, 1, 1}}, {0, 1});
         dendro::writeTwoWay(f, d);
         return f.string();
       },
       " invalid two-way dendrogram file."},
      {"box",
       [](const std::filesystem::path& f) {
         dendro::writeTwoWay(f, FourRows());
         fwtest::writeFile(f, fwtest::readFile(f) + "1\r\n2\r\nthree\r\n");
         return f.string();
       },
       ""},
  };
  for (const Case& c : cases) {
    Windows w;
    const std::string file = c.write(w.dir / "bad.twd");
    w.host.files[kTwoWayKind] = file;
    auto form = w.Show<TDendrogramTwoWayGraphForm>();
    EXPECT_FALSE(form->Loaded()) << c.name;
    ASSERT_EQ(w.host.services.errors.size(), 1u) << c.name;
    if (!c.message.empty()) {
      EXPECT_EQ(w.host.services.errors[0], file + c.message);
      // An invalid file is forgotten; one with a bad outline stays the window's file.
      EXPECT_EQ(w.host.files[kTwoWayKind], "");
    } else {
      EXPECT_EQ(w.host.files[kTwoWayKind], file);
    }
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible()) << c.name;
  }
  // Rows: the main matrix's count is named.
  Windows w;
  dendro::TwoWayDendrogram d = FourRows();
  d.rows = MakeTree({"A", "B", "C"}, {{0, 1, 1}, {0, 2, 2}}, {0, 1, 2});
  dendro::writeTwoWay(w.dir / "rows.twd", d);
  w.host.files[kTwoWayKind] = (w.dir / "rows.twd").string();
  auto form = w.Show<TDendrogramTwoWayGraphForm>();
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_EQ(w.host.services.errors[0],
            "Rows of main matrix of 4 does not match rows of dendrogram graph file.");
}

TEST(TwoWayWindow, PreferencesChooseTheCodingAndShowNewLengthsAtOnce) {
  Windows w;
  ASSERT_TRUE(dendro::writeTwoWay(w.dir / "DendPrep.twd", FourRows()));
  w.host.files[kTwoWayKind] = (w.dir / "DendPrep.twd").string();
  auto form = w.Show<TDendrogramTwoWayGraphForm>();
  ASSERT_TRUE(form->Loaded());
  const int width = form->PaintBox()->width();
  int during = 0;
  // Cancel: the longer row tree showed while the dialog was open, then the old length is back.
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TDendrogramTwoWayOptionsForm&>(d);
    f.RowsLengthEdit->setValue(400);
    during = form->PaintBox()->width();
    f.reject();
    return f.result();
  };
  form->PreferencesClick();
  EXPECT_EQ(during, width + 100);
  EXPECT_EQ(form->PaintBox()->width(), width);
  // OK: relative values by columns, red.
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TDendrogramTwoWayOptionsForm&>(d);
    EXPECT_TRUE(f.MatrixCoding->button(3)->isEnabled());
    // The outlines' box holds their colour and weight; the colour's picture frames the
    // gradient colour in the outline colour (red) and follows a new gradient colour.
    const QWidget* outlines = f.OutlineColorButton->parentWidget();
    EXPECT_EQ(outlines->property("title").toString(), "Outlines");
    EXPECT_EQ(f.Weight(4)->parentWidget(), outlines);
    auto picture = [&f] {
      return f.OutlineColorButton->icon().pixmap(f.OutlineColorButton->iconSize()).toImage();
    };
    const QPoint middle(f.OutlineColorButton->iconSize().width() / 2,
                        f.OutlineColorButton->iconSize().height() / 2);
    EXPECT_EQ(picture().pixelColor(middle), QColor(0, 0, 0));
    f.GradientColor->button(3)->click();
    EXPECT_EQ(picture().pixelColor(middle), QColor(0, 0, 255));
    EXPECT_EQ(picture().pixelColor(1, middle.y()), QColor(255, 0, 0));
    f.MatrixCoding->button(3)->click();
    f.GradientColor->button(1)->click();
    f.accept();
    return f.result();
  };
  form->PreferencesClick();
  EXPECT_EQ(w.host.options.DendrogramOptions.MatrixCoding, 3);
  EXPECT_EQ(w.host.options.DendrogramOptions.MatrixCodingColor, 1);
}

TEST(TwoWayWindow, AMatrixWithNegativeValuesKeepsTheStoredCoding) {
  Windows w;
  w.matrices.set(graph::MatrixWhich::Main, {"x", "y", "z"}, "QQQ",
                 {{0, 1, 1}, {0, -2, 1}, {5, 3, 1}, {10, 4, 1}});
  w.host.options.DendrogramOptions.MatrixCoding = 4;
  ASSERT_TRUE(dendro::writeTwoWay(w.dir / "DendPrep.twd", FourRows()));
  w.host.files[kTwoWayKind] = (w.dir / "DendPrep.twd").string();
  auto form = w.Show<TDendrogramTwoWayGraphForm>();
  ASSERT_TRUE(form->Loaded());
  EXPECT_EQ(form->View().Coding().Effective(4), resultcore::MatrixCoding::PercentilesByColumns);
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TDendrogramTwoWayOptionsForm&>(d);
    EXPECT_FALSE(f.MatrixCoding->button(0)->parentWidget()->isEnabled());
    f.accept();
    return f.result();
  };
  form->PreferencesClick();
  EXPECT_EQ(w.host.options.DendrogramOptions.MatrixCoding, 4);
}

// Axis 2 of the rows: 0.5 0.2 0.5 0.1; of the columns 0.9 0.1 0.4.
struct Ordered : Windows {
  Ordered() {
    host.services.rowFile = (dir / "GRAPHROW.GPH").string();
    host.services.colFile = (dir / "GRAPHCOL.GPH").string();
    fwtest::writeFile(host.services.rowFile,
                      graph::header("NMS of gradients", 4) + fwtest::pointLine("A", {0.4, 0.5}) +
                          fwtest::pointLine("B", {0.3, 0.2}) + fwtest::pointLine("C", {0.2, 0.5}) +
                          fwtest::pointLine("D", {0.1, 0.1}));
    fwtest::writeFile(*host.services.colFile,
                      graph::header("NMS of gradients", 3) + fwtest::pointLine("x", {1, 0.9}) +
                          fwtest::pointLine("y", {2, 0.1}) + fwtest::pointLine("z", {3, 0.4}));
  }
};

// The names of the graph files are the worksheets' Windows-1252 bytes (0xF6 is "\xC3\xB6" in
// UTF-8): the table draws them, a clicked cell's hint and the pop-up's first item show them
// as the grid does, an outline of a name chosen in the list goes to its row, and a name
// typed in place is kept as the worksheet's bytes.
TEST(OrderedMatrixWindow, AccentedNamesShowInTheTableTheHintAndThePopUp) {
  Ordered w;
  fwtest::writeFile(w.host.services.rowFile,
                    graph::header("NMS", 4) + fwtest::pointLine("Pl\xF6t1", {0.4, 0.5}) +
                        fwtest::pointLine("B", {0.3, 0.2}) + fwtest::pointLine("C", {0.2, 0.5}) +
                        fwtest::pointLine("D", {0.1, 0.1}));
  fwtest::writeFile(*w.host.services.colFile,
                    graph::header("NMS", 3) + fwtest::pointLine("Br\xF6mh", {1, 0.9}) +
                        fwtest::pointLine("y", {2, 0.1}) + fwtest::pointLine("z", {3, 0.4}));
  auto form = w.Show<TOrderedMatrixForm>();
  ASSERT_TRUE(form->Loaded()) << ::testing::PrintToString(w.host.services.errors);
  const text::SheetTexts rows = form->View().DisplayRowNames();
  const text::SheetTexts cols = form->View().DisplayColumnNames();
  const auto row = std::find(rows.begin(), rows.end(), "Pl\xF6t1") - rows.begin();
  const auto col = std::find(cols.begin(), cols.end(), "Br\xF6mh") - cols.begin();
  ASSERT_LT(row, std::ssize(rows));
  ASSERT_LT(col, std::ssize(cols));
  QWidget* box = form->PaintBox();
  const resultcore::TableGrid& g = form->View().GetLayout().Grid;
  const QPoint at = CellMiddle(g, static_cast<int>(col), static_cast<int>(row));
  QTest::mouseClick(box, Qt::LeftButton, {}, at);
  EXPECT_TRUE(
      form->Hints().LastShown().startsWith(QString::fromUtf8("Pl\xC3\xB6t1, Br\xC3\xB6mh\n")))
      << form->Hints().LastShown().toStdString();
  QTest::mouseClick(box, Qt::RightButton, {}, at);
  form->DrawingPopupMenu()->hide();
  EXPECT_EQ(form->findChild<QAction*>("RowColValue")->text(),
            QString::fromUtf8("Pl\xC3\xB6t1, Br\xC3\xB6mh"));

  // The row and column names on the canvas, as the screen shows them.
  const auto drawn = [&] {
    graph::FixedPitchMeasurer measurer;
    graph::RecordingCanvas canvas(measurer);
    form->PaintAndDraw(canvas, false);
    std::vector<std::string> texts;
    for (const graph::RecordedOp& op : canvas.ops())
      if (op.op == graph::CanvasOp::TextOut) texts.push_back(op.text);
    return texts;
  };
  std::vector<std::string> texts = drawn();
  for (const char* shown : {"Pl\xC3\xB6t1", "Br\xC3\xB6mh"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;

  // The main matrix's accented row name chosen for an outline: the whole row of that name.
  w.host.services.mainRowNames = text::SheetTexts{"A",
                                                  "Fl\xE4"
                                                  "chen",
                                                  "C", "D"};
  w.host.services.dialogScript = [](QDialog& d) {
    auto& f = static_cast<dialogs::TSelectBoxForm&>(d);
    EXPECT_EQ(f.RowsListBox->item(1)->text(), QString::fromUtf8("Fl\xC3\xA4"
                                                                "chen"));
    f.RowsListBox->item(1)->setSelected(true);
    return int(QDialog::Accepted);
  };
  fwtest::writeFile(w.host.services.rowFile,
                    graph::header("NMS", 4) + fwtest::pointLine("A", {0.4, 0.5}) +
                        fwtest::pointLine("Fl\xE4"
                                          "chen",
                                          {0.3, 0.2}) +
                        fwtest::pointLine("C", {0.2, 0.5}) + fwtest::pointLine("D", {0.1, 0.1}));
  form = w.Show<TOrderedMatrixForm>();
  ASSERT_TRUE(form->Loaded()) << ::testing::PrintToString(w.host.services.errors);
  form->RowColumnBoxClick();
  ASSERT_EQ(form->Outlines().size(), 1u);
  const auto place = form->View().RowPlaceOf(
      "Fl\xE4"
      "chen");
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(form->Outlines()[0].startRow, *place);
  EXPECT_EQ(form->Outlines()[0].endRow, *place);

  // A name typed in place in the worksheets' set; one the set cannot hold is refused.
  const resultcore::OrderedLayout& L = form->View().GetLayout();
  const QPoint firstRow(L.Grid.MatrixLeft - 3, L.Grid.MatrixTop + L.Grid.K / 2);
  QWidget* paintBox = form->PaintBox();
  QTest::mouseDClick(paintBox, Qt::LeftButton, {}, firstRow);
  QLineEdit* edit = form->RowColEdit();
  ASSERT_TRUE(edit->isVisible());
  edit->setText(
      QString::fromUtf8("Esp\xC3\xA8"
                        "ces"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(form->View().DisplayRowNames()[0], text::SheetText("Esp\xE8"
                                                               "ces"));
  texts = drawn();
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "Esp\xC3\xA8"
                      "ces"),
            texts.end());
  w.host.services.errors.clear();
  QTest::mouseDClick(paintBox, Qt::LeftButton, {}, firstRow);
  edit->setText(
      QString::fromUtf8("\xC5\x81\xC3\xB3"
                        "d\xC5\xBA"));  // Łódź
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(form->View().DisplayRowNames()[0], text::SheetText("Esp\xE8"
                                                               "ces"));
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_EQ(w.host.services.errors[0],
            "The name cannot be used: the name \"\xC5\x81\xC3\xB3"
            "d\xC5\xBA\" holds "
            "\"\xC5\x81\", which a worksheet cannot hold.");
}

// The names the result windows hold are worksheet text: the compiler lets none of them reach
// the canvas or Qt but through the one conversion.
static_assert(std::is_same_v<decltype(resultcore::MainMatrix::RowNames), text::SheetTexts>);
static_assert(std::is_same_v<decltype(resultcore::MainMatrix::ColumnNames), text::SheetTexts>);
static_assert(std::is_same_v<decltype(resultcore::SidePoints::Names), text::SheetTexts>);
static_assert(std::is_same_v<decltype(resultcore::LabelEditTarget::Text), text::SheetText>);
static_assert(std::is_same_v<decltype(dendro::Tree::names), text::SheetTexts>);
static_assert(std::is_same_v<decltype(resultcore::ScatterPoint::Name), text::SheetText>);
static_assert(std::is_same_v<decltype(resultcore::ScatterLegend::Title), text::SheetText>);
static_assert(!std::is_invocable_v<decltype(&graph::Canvas::textOut), graph::Canvas&, graph::Point,
                                   const text::SheetText&>);
static_assert(!std::is_invocable_v<decltype(&model::CategoryLimitMsg), const std::string&>);

TEST(OrderedMatrixWindow, AxisTwoOrdersBothSidesAndKeepsItsOwnOutlines) {
  Ordered w;
  auto form = w.Show<TOrderedMatrixForm>();
  ASSERT_TRUE(form->Loaded()) << ::testing::PrintToString(w.host.services.errors);
  EXPECT_EQ(form->windowTitle(), "Ordered Main Matrix - GRAPHROW.GPH - GRAPHCOL.GPH - Axis 1");
  EXPECT_FALSE(form->Action("OpenGraph")->isVisible());
  EXPECT_FALSE(form->Action("Axis3")->isEnabled());
  form->AxisClick(2);
  EXPECT_EQ(form->windowTitle(), "Ordered Main Matrix - GRAPHROW.GPH - GRAPHCOL.GPH - Axis 2");
  EXPECT_EQ(Joined(form->View().DisplayRowNames()), "DBAC");
  EXPECT_EQ(Joined(form->View().DisplayColumnNames()), "yzx");
  QWidget* box = form->PaintBox();
  const resultcore::TableGrid& g = form->View().GetLayout().Grid;
  // The value of a clicked cell: display (x, C) is 5.
  QTest::mouseClick(box, Qt::LeftButton, {}, CellMiddle(g, 2, 3));
  EXPECT_EQ(form->ShownHint(), "C, x\r5");
  // Two overlapping outlines; the pop-up acts on the later one.
  for (auto [from, to] :
       {std::pair{QPoint(0, 0), QPoint(2, 3)}, std::pair{QPoint(1, 1), QPoint(1, 2)}}) {
    form->StartBoxClick();
    QTest::mousePress(box, Qt::LeftButton, {}, CellMiddle(g, from.x(), from.y()));
    QTest::mouseMove(box, CellMiddle(g, to.x(), to.y()));
    QTest::mouseRelease(box, Qt::LeftButton, {}, CellMiddle(g, to.x(), to.y()));
  }
  ASSERT_EQ(form->Outlines().size(), 2u);
  QTest::mouseClick(box, Qt::RightButton, {}, CellMiddle(g, 1, 2));
  form->DrawingPopupMenu()->hide();
  EXPECT_EQ(form->SelectedBox(), 1);
  EXPECT_EQ(form->findChild<QAction*>("RowColValue")->text(), "A, z");
  form->ChangeBoxLineWeightClick(7);
  EXPECT_EQ(form->Outlines()[1].weight, 7);
  form->DeleteBoxClick();
  ASSERT_EQ(form->Outlines().size(), 1u);
  // Axis 1 has outlines of its own.
  form->AxisClick(1);
  EXPECT_TRUE(form->Outlines().empty());
  form->AxisClick(2);
  EXPECT_EQ(form->Outlines().size(), 1u);
}

TEST(OrderedMatrixWindow, EscapeLeavesANameAndLeavingTheEditorAcceptsIt) {
  Ordered w;
  w.host.options.DendrogramFonts[2].Style = 3;  // bold italic
  auto form = w.Show<TOrderedMatrixForm>();
  ASSERT_TRUE(form->Loaded());
  QWidget* box = form->PaintBox();
  const resultcore::OrderedLayout& L = form->View().GetLayout();
  const QPoint firstRow(L.Grid.MatrixLeft - 3, L.Grid.MatrixTop + L.Grid.K / 2);
  QTest::mouseDClick(box, Qt::LeftButton, {}, firstRow);
  QLineEdit* edit = form->RowColEdit();
  ASSERT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->text(), "D");
  // The editor shows the names' font, its style included.
  EXPECT_TRUE(edit->font().bold());
  EXPECT_TRUE(edit->font().italic());
  edit->setText("Dune");
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(form->View().DisplayRowNames()[0], "D");
  QTest::mouseDClick(box, Qt::LeftButton, {}, firstRow);
  edit->setText("Dune");
  QApplication::sendEvent(edit, new QFocusEvent(QEvent::FocusOut));
  EXPECT_EQ(form->View().DisplayRowNames()[0], "Dune");
}

TEST(OrderedMatrixWindow, EscapeEndsOutlineDrawingAndTheKeysScroll) {
  Ordered w;
  w.host.options.DendrogramOptions.LineSpacing = 60;  // a picture taller than the window
  auto form = w.Show<TOrderedMatrixForm>();
  ASSERT_TRUE(form->Loaded());
  form->resize(300, 200);
  QApplication::processEvents();
  QWidget* box = form->PaintBox();
  form->StartBoxClick();
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_FALSE(form->OutlineArmed());
  // A press on the window beside the picture cancels the outline too.
  form->resize(900, 900);
  QApplication::processEvents();
  form->StartBoxClick();
  QWidget* beside = form->ScrollArea()->viewport();
  ASSERT_GT(beside->width(), box->width());
  QTest::mouseClick(beside, Qt::LeftButton, {}, {beside->width() - 2, 2});
  EXPECT_FALSE(form->OutlineArmed());
  form->resize(300, 200);
  QApplication::processEvents();
  QTest::keyClick(box, Qt::Key_End);
  QScrollBar* v = form->ScrollArea()->verticalScrollBar();
  EXPECT_GT(v->maximum(), 0);
  EXPECT_EQ(v->value(), v->maximum());
  QTest::keyClick(box, Qt::Key_Home);
  EXPECT_EQ(v->value(), 0);
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(v->value(), form->View().GetLayout().H);
}

TEST(OrderedMatrixWindow, WithoutScoreFilesTheMatrixKeepsItsOrder) {
  Windows w;
  auto form = w.Show<TOrderedMatrixForm>();
  ASSERT_TRUE(form->Loaded());
  EXPECT_EQ(form->windowTitle(), "Ordered Main Matrix - Axis 1");
  EXPECT_EQ(Joined(form->View().DisplayRowNames()), "ABCD");
  EXPECT_FALSE(form->Action("Axis2")->isEnabled());
}

// The two-way window on FourRows() with its rows coded by symbols of three groups.
std::unique_ptr<TDendrogramTwoWayGraphForm> ShowGroupedTwoWay(Windows& w) {
  SecondMatrix(w, {2, 1, 2, 3});
  w.host.options.DendrogramOptions.SymbolCode = true;
  EXPECT_TRUE(dendro::writeTwoWay(w.dir / "DendPrep.twd", FourRows()));
  w.host.files[kTwoWayKind] = (w.dir / "DendPrep.twd").string();
  return w.Show<TDendrogramTwoWayGraphForm>();
}

TEST(TwoWayWindow, RowsAreCodedByTheGroupsOfTheSecondMatrixWithTheirLegend) {
  Windows w;
  auto form = ShowGroupedTwoWay(w);
  ASSERT_TRUE(form->Loaded()) << ::testing::PrintToString(w.host.services.errors);
  EXPECT_TRUE(form->GroupingAllowed());
  EXPECT_EQ(MenuTitles(*form),
            (std::vector<std::string>{"&File", "&Edit", "Grou&ps", "&Options", "&Help"}));
  EXPECT_TRUE(form->GroupsMenu()->menuAction()->isEnabled());
  const resultcore::GroupCoding* g = form->View().Grouping();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->ColorList, (std::vector<int>{1, 0, 1, 2}));
  const resultcore::TwoWayLayout& L = form->View().GetLayout();
  ASSERT_TRUE(L.Groups.Shown);
  std::vector<std::string> captions;
  std::vector<int> tags;
  for (const resultcore::LegendText& t : L.Groups.Layout.Labels) {
    captions.push_back(t.Text);
    tags.push_back(t.Tag);
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(tags, (std::vector<int>{1, 0, 3}));
  // The legend stands over the row tree, above the matrix-coding legend.
  EXPECT_LT(L.Groups.Layout.Box.bottom, L.Legend.Box.top);
  EXPECT_LE(L.Groups.Layout.Box.left, L.RowLeavesX);
  // Row B (group 0) is drawn in group 0's colour: the symbol beside its leaf.
  const QImage image = form->RenderImage(100, false);
  resultcore::GroupStyle colours;
  colours.ColorOrder = w.host.services.GraphOptions().GraphOptions.LegendColorOrder;
  const graph::Color c0 = resultcore::GroupItemColor(g, 1, false, colours);
  const QRgb want = qRgb(c0.r, c0.g, c0.b);
  int found = 0;
  const int top = L.FirstRowTop + L.Grid.K;
  for (int x = L.RowLeavesX + 6; x <= L.RowLeavesX + 2 * L.S + 6; ++x)
    for (int y = top; y < top + L.H; ++y)
      found += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
  EXPECT_GT(found, 0);
  // Its name stands on the background, not on the last symbol's fill.
  EXPECT_EQ(image.pixel(L.RowLeavesX + 2 * L.S + 12, top) & 0xFFFFFF, 0xFFFFFFu);
  // Without names and symbols the colours show nowhere: no legend.
  w.host.options.DendrogramOptions.SymbolCode = false;
  w.host.options.DendrogramOptions.RowLabels = false;
  form->close();
  form->show();
  QApplication::processEvents();
  EXPECT_TRUE(form->View().Grouping());
  EXPECT_FALSE(form->View().GetLayout().Groups.Shown);
}

TEST(OrderedMatrixWindow, GroupsLieAcrossAndThirtyThreeCategoriesAreRefused) {
  Windows w;
  SecondMatrix(w, {2, 1, 2, 3});
  w.host.options.DendrogramOptions.LegendOrientation = 0;
  auto form = w.Show<TOrderedMatrixForm>();
  ASSERT_TRUE(form->Loaded());
  EXPECT_EQ(MenuTitles(*form),
            (std::vector<std::string>{"&File", "&Edit", "Grou&ps", "&Axis", "&Options", "&Help"}));
  ASSERT_TRUE(form->View().Grouping());
  EXPECT_EQ(form->View().Grouping()->ColorList, (std::vector<int>{1, 0, 1, 2}));
  const resultcore::OrderedLayout& L = form->View().GetLayout();
  ASSERT_TRUE(L.Groups.Shown);
  const auto& labels = L.Groups.Layout.Labels;
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].Box.top, labels[2].Box.top);  // always across in this window
  EXPECT_LT(labels[0].Box.left, labels[2].Box.left);
  form->close();

  // 33 categories: the limit message, no coding and no legend.
  std::vector<float> values;
  std::vector<std::string> names;
  std::vector<graph::MatrixRow> main;
  for (int i = 0; i < 33; ++i) {
    values.push_back(float(i));
    names.push_back("U" + std::to_string(i + 1));
    main.push_back({float(i), 1});
  }
  w.matrices.set(graph::MatrixWhich::Main, {"x", "y"}, "QQ", main);
  w.host.services.mainRowNames = text::sheetTexts(names);
  SecondMatrix(w, values, names);
  w.host.services.errors.clear();
  form->show();
  QApplication::processEvents();
  ASSERT_TRUE(form->Loaded());
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_EQ(w.host.services.errors[0], model::CategoryLimitMsg("Group"));
  EXPECT_FALSE(form->View().Grouping());
  EXPECT_FALSE(form->View().GetLayout().Groups.Shown);
}

// The title and both legends move with the left button, each alone and the table staying
// where it was; a double click on the title edits it in place, and the picture writes the
// typed text.
template <class Form, class Layout>
void DragAndEditTheLabels(Form& form, const Layout& L, const char* typed) {
  QWidget* box = form.PaintBox();
  ASSERT_TRUE(L.Title.Visible);
  ASSERT_TRUE(L.Legend.Shown);
  ASSERT_TRUE(L.Groups.Shown);
  const Layout before = L;
  Drag(box, Q(L.Title.At) + QPoint(2, 2), {-30, 4});
  EXPECT_EQ(L.Title.At.x, before.Title.At.x - 30);
  EXPECT_EQ(L.Title.At.y, before.Title.At.y + 4);
  EXPECT_EQ(L.Legend.Box, before.Legend.Box);
  Drag(box, Inside(L.Legend.Box), {25, -6});
  EXPECT_EQ(L.Legend.Box.left, before.Legend.Box.left + 25);
  EXPECT_EQ(L.Legend.Box.top, before.Legend.Box.top - 6);
  EXPECT_EQ(L.Legend.Title.At.x, before.Legend.Title.At.x + 25);
  EXPECT_EQ(L.Groups.Layout.Box, before.Groups.Layout.Box);
  Drag(box, Inside(L.Groups.Layout.Box), {-12, 8});
  EXPECT_EQ(L.Groups.Layout.Box.left, before.Groups.Layout.Box.left - 12);
  EXPECT_EQ(L.Groups.Layout.Box.top, before.Groups.Layout.Box.top + 8);
  EXPECT_EQ(L.Groups.Layout.Labels[0].Box.top, before.Groups.Layout.Labels[0].Box.top + 8);
  // The coding legend stays where it was put, and the table with it.
  EXPECT_EQ(L.Legend.Box.left, before.Legend.Box.left + 25);
  EXPECT_EQ(L.Grid.MatrixLeft, before.Grid.MatrixLeft);
  EXPECT_EQ(L.Grid.MatrixTop, before.Grid.MatrixTop);

  Mouse(box, QEvent::MouseButtonDblClick, Q(L.Title.At) + QPoint(2, 2));
  ASSERT_TRUE(form.LabelEditor());
  EXPECT_EQ(form.LabelEditor()->text().toStdString(), before.Title.Text);
  form.LabelEditor()->setText(typed);
  QTest::keyClick(form.LabelEditor(), Qt::Key_Return);
  EXPECT_EQ(L.Title.Text, typed);
  EXPECT_FALSE(form.RowColEdit()->isVisible());  // no name was opened
  graph::FixedPitchMeasurer measurer;
  graph::RecordingCanvas canvas(measurer);
  form.PaintAndDraw(canvas, false);
  bool written = false;
  for (const graph::RecordedOp& op : canvas.ops())
    written = written || (op.op == graph::CanvasOp::TextOut && op.text == typed);
  EXPECT_TRUE(written);
}

TEST(TwoWayWindow, TheTitleAndBothLegendsAreDraggedAndTheTitleEdited) {
  Windows w;
  auto form = ShowGroupedTwoWay(w);
  ASSERT_TRUE(form->Loaded()) << ::testing::PrintToString(w.host.services.errors);
  DragAndEditTheLabels(*form, form->View().GetLayout(), "Plots and species");
}

TEST(OrderedMatrixWindow, TheTitleAndBothLegendsAreDraggedAndTheTitleEdited) {
  Ordered w;
  SecondMatrix(w, {2, 1, 2, 3});
  auto form = w.Show<TOrderedMatrixForm>();
  ASSERT_TRUE(form->Loaded()) << ::testing::PrintToString(w.host.services.errors);
  EXPECT_EQ(form->View().GetLayout().Title.Text, "NMS of gradients");
  DragAndEditTheLabels(*form, form->View().GetLayout(), "Plots along the gradient");
}

// Every text of both legends is edited in place by a double click and moves its legend;
// another matrix coding names the coding legend's ends afresh, its title stays as typed.
template <class Form, class Layout>
void EditTheLegendTexts(Windows& w, Form& form, const Layout& L) {
  QWidget* box = form.PaintBox();
  ASSERT_TRUE(L.Legend.Shown);
  ASSERT_TRUE(L.Groups.Shown);
  ASSERT_EQ(L.Groups.Layout.Labels.size(), 3u);
  auto edit = [&](graph::Point at, const char* was, const char* typed) {
    Mouse(box, QEvent::MouseButtonDblClick, Q(at) + QPoint(1, 1));
    ASSERT_TRUE(form.LabelEditor()) << was;
    EXPECT_EQ(form.LabelEditor()->text().toStdString(), was);
    form.LabelEditor()->setText(typed);
    QTest::keyClick(form.LabelEditor(), Qt::Key_Return);
    EXPECT_FALSE(form.RowColEdit()->isVisible()) << was;
  };
  edit(L.Legend.Title.At, "Matrix Coding", "Abundance");
  edit(L.Legend.High.At, "Presence", "Found");
  edit({L.Groups.Layout.Title.Box.left, L.Groups.Layout.Title.Box.top}, "Group", "Soil group");
  edit({L.Groups.Layout.Labels[1].Box.left, L.Groups.Layout.Labels[1].Box.top}, "2", "Two");
  EXPECT_EQ(L.Legend.Title.Text, "Abundance");
  EXPECT_EQ(L.Legend.High.Text, "Found");
  EXPECT_EQ(L.Groups.Layout.Title.Text, "Soil group");
  EXPECT_EQ(L.Groups.Layout.Labels[1].Text, "Two");
  // The legends are sized for the typed texts.
  EXPECT_GE(L.Groups.Layout.Box.width(), L.Groups.Layout.Title.Box.width());
  // A caption dragged takes its legend along.
  const Layout before = L;
  Drag(box,
       QPoint(L.Groups.Layout.Labels[0].Box.left, L.Groups.Layout.Labels[0].Box.top) + QPoint(1, 1),
       {10, 5});
  EXPECT_EQ(L.Groups.Layout.Box.left, before.Groups.Layout.Box.left + 10);
  EXPECT_EQ(L.Groups.Layout.Labels[2].Box.top, before.Groups.Layout.Labels[2].Box.top + 5);
  graph::FixedPitchMeasurer measurer;
  graph::RecordingCanvas canvas(measurer);
  form.PaintAndDraw(canvas, false);
  std::vector<std::string> texts;
  for (const graph::RecordedOp& op : canvas.ops())
    if (op.op == graph::CanvasOp::TextOut) texts.push_back(op.text);
  for (const char* t : {"Abundance", "Found", "Soil group", "Two"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;

  w.host.services.dialogScript = [](QDialog& d) {
    auto& f = dynamic_cast<TDendrogramTwoWayOptionsForm&>(d);
    f.MatrixCoding->button(3)->click();
    f.accept();
    return f.result();
  };
  form.PreferencesClick();
  EXPECT_EQ(L.Legend.High.Text, "Max");
  EXPECT_EQ(L.Legend.Low.Text, "Min");
  EXPECT_EQ(L.Legend.Title.Text, "Abundance");
  EXPECT_EQ(L.Groups.Layout.Labels[1].Text, "Two");
  // The next showing reads the data afresh: the legends' own texts again.
  form.close();
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(L.Legend.Title.Text, "Matrix Coding");
  EXPECT_EQ(L.Groups.Layout.Labels[1].Text, "2");
}

TEST(TwoWayWindow, TheLegendTextsAreEditedInPlace) {
  Windows w;
  auto form = ShowGroupedTwoWay(w);
  ASSERT_TRUE(form->Loaded()) << ::testing::PrintToString(w.host.services.errors);
  EditTheLegendTexts(w, *form, form->View().GetLayout());
}

TEST(OrderedMatrixWindow, TheLegendTextsAreEditedInPlace) {
  Ordered w;
  SecondMatrix(w, {2, 1, 2, 3});
  auto form = w.Show<TOrderedMatrixForm>();
  ASSERT_TRUE(form->Loaded()) << ::testing::PrintToString(w.host.services.errors);
  EditTheLegendTexts(w, *form, form->View().GetLayout());
}

TEST(OrderedMatrixWindow, TheAxisTitlesAreDraggedAndEditedAndReadTheNewAxis) {
  Ordered w;
  auto form = w.Show<TOrderedMatrixForm>();
  ASSERT_TRUE(form->Loaded()) << ::testing::PrintToString(w.host.services.errors);
  QWidget* box = form->PaintBox();
  const resultcore::OrderedLayout& L = form->View().GetLayout();
  ASSERT_TRUE(L.ColumnAxisTitle.Visible);
  ASSERT_TRUE(L.RowAxisTitle.Visible);
  EXPECT_EQ(L.ColumnAxisTitle.Text, "Axis 1 Rank");
  const resultcore::OrderedLayout before = L;
  Drag(box, Q(L.ColumnAxisTitle.At) + QPoint(2, 2), {20, -5});
  EXPECT_EQ(L.ColumnAxisTitle.At.x, before.ColumnAxisTitle.At.x + 20);
  EXPECT_EQ(L.ColumnAxisTitle.At.y, before.ColumnAxisTitle.At.y - 5);
  EXPECT_EQ(L.RowAxisTitle.At, before.RowAxisTitle.At);
  // The turned title is taken near its foot: its head may reach up under the legend.
  auto foot = [&L] { return Q(L.RowAxisTitle.At) + QPoint(2, L.RowAxisTitle.Size.cy - 3); };
  Drag(box, foot(), {-4, 10});
  EXPECT_EQ(L.RowAxisTitle.At.x, before.RowAxisTitle.At.x - 4);
  EXPECT_EQ(L.RowAxisTitle.At.y, before.RowAxisTitle.At.y + 10);
  EXPECT_EQ(L.Grid.MatrixLeft, before.Grid.MatrixLeft);

  // Each title edited on its own; the turned one is laid out for its new length.
  auto edit = [&](QPoint at, const char* typed) {
    Mouse(box, QEvent::MouseButtonDblClick, at);
    ASSERT_TRUE(form->LabelEditor());
    EXPECT_EQ(form->LabelEditor()->text(), "Axis 1 Rank");
    form->LabelEditor()->setText(typed);
    QTest::keyClick(form->LabelEditor(), Qt::Key_Return);
  };
  edit(Q(L.ColumnAxisTitle.At) + QPoint(2, 2), "Rank on the moisture gradient");
  edit(foot(), "Rank");
  EXPECT_EQ(L.ColumnAxisTitle.Text, "Rank on the moisture gradient");
  EXPECT_EQ(L.ColumnAxisTitle.At.x, (L.Width - L.ColumnAxisTitle.Size.cx) / 2 + 20);
  EXPECT_EQ(L.RowAxisTitle.Text, "Rank");
  EXPECT_LT(L.RowAxisTitle.Size.cy, before.RowAxisTitle.Size.cy);
  graph::FixedPitchMeasurer measurer;
  graph::RecordingCanvas canvas(measurer);
  form->PaintAndDraw(canvas, false);
  int written = 0;
  for (const graph::RecordedOp& op : canvas.ops())
    written += op.op == graph::CanvasOp::TextOut &&
               (op.text == "Rank on the moisture gradient" || op.text == "Rank");
  EXPECT_EQ(written, 2);

  // Another axis: both titles name it, where the user put them.
  form->AxisClick(2);
  EXPECT_EQ(L.ColumnAxisTitle.Text, "Axis 2 Rank");
  EXPECT_EQ(L.RowAxisTitle.Text, "Axis 2 Rank");
  EXPECT_EQ(L.ColumnAxisTitle.At.x, (L.Width - L.ColumnAxisTitle.Size.cx) / 2 + 20);
  EXPECT_EQ(L.ColumnAxisTitle.At.y, L.Height - L.ColumnAxisTitle.Size.cy - 6 - 5);
  // A new showing lays them out afresh.
  form->close();
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(L.ColumnAxisTitle.At.x, (L.Width - L.ColumnAxisTitle.Size.cx) / 2);
  EXPECT_EQ(L.ColumnAxisTitle.Text, "Axis 1 Rank");
}

// The rows' scores come from the Row window while it is open. A closed one leaves its
// folder in the record (an earlier run's GRAPHROW.GPH may lie there): the rows keep the
// matrix's order. An open one whose file has gone says so and the window closes.
TEST(OrderedMatrixWindow, AClosedRowWindowOrItsVanishedFile) {
  {
    Ordered w;
    w.host.services.rowFile = w.dir.path().string() + "/";
    w.host.services.rowOpen = false;
    auto form = w.Show<TOrderedMatrixForm>();
    ASSERT_TRUE(form->Loaded()) << ::testing::PrintToString(w.host.services.errors);
    EXPECT_TRUE(w.host.services.errors.empty());
    EXPECT_EQ(form->windowTitle(), "Ordered Main Matrix - GRAPHCOL.GPH - Axis 1");
    EXPECT_EQ(Joined(form->View().DisplayRowNames()), "ABCD");
    EXPECT_FALSE(form->View().GetLayout().RowAxisTitle.Visible);
    form->AxisClick(2);  // the columns' file has two axes
    EXPECT_EQ(Joined(form->View().DisplayColumnNames()), "yzx");
  }
  Ordered w;
  std::filesystem::remove(w.host.services.rowFile);
  auto form = w.Show<TOrderedMatrixForm>();
  EXPECT_FALSE(form->Loaded());
  EXPECT_EQ(w.host.services.errors,
            std::vector<std::string>{"File access error " + w.host.services.rowFile});
  QApplication::processEvents();
  EXPECT_FALSE(form->isVisible());
}

// The standing hint waits half a second and stays six seconds (two and a half with hints
// off, when it does not show at all); a clicked cell's value shows for two and a half
// seconds after the click, whatever the setting, and the release puts the standing hint
// back behind it.
template <class Form>
void HintTimings(Windows& w, const char* standing, const char* value, bool showHints) {
  w.host.options.DendrogramOptions.ShowHints = showHints;
  auto form = w.Show<Form>();
  ASSERT_TRUE(form->Loaded()) << ::testing::PrintToString(w.host.services.errors);
  const PaintBoxHint& hint = form->Hints();
  auto standingHint = [&](const char* when) {
    EXPECT_EQ(hint.Text().toStdString(), standing) << when;
    EXPECT_EQ(hint.Showing(), showHints) << when;
    EXPECT_EQ(hint.Pause(), 500) << when;
    EXPECT_EQ(hint.HidePause(), showHints ? 6000 : 2500) << when;
  };
  standingHint("shown");
  QWidget* box = form->PaintBox();
  const resultcore::TableGrid& g = form->View().GetLayout().Grid;
  QTest::mousePress(box, Qt::LeftButton, {}, CellMiddle(g, 2, 3));
  EXPECT_EQ(hint.LastShown().toStdString(), value);
  EXPECT_EQ(hint.LastHidePause(), 2500);
  EXPECT_EQ(hint.Pause(), 0);
  QTest::mouseRelease(box, Qt::LeftButton, {}, CellMiddle(g, 2, 3));
  standingHint("released");
  // The value is on the screen once the click is over, for its own time.
  QApplication::processEvents();
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text().toStdString(), value);
  // Drawing an outline: its own hint, none while the outline is dragged.
  form->StartBoxClick();
  EXPECT_EQ(hint.Text(),
            "Left click element for outline starting corner\nand drag to outline "
            "opposite ending corner");
  EXPECT_EQ(hint.Showing(), showHints);
  QTest::mousePress(box, Qt::LeftButton, {}, CellMiddle(g, 0, 0));
  EXPECT_FALSE(hint.Showing());
  QTest::mouseRelease(box, Qt::LeftButton, {}, CellMiddle(g, 1, 1));
  standingHint("outlined");
}

TEST(OrderedTables, HintsWaitHalfASecondAndAValueShowsAtOnce) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "hints on" : "hints off");
    {
      Ordered w;
      HintTimings<TOrderedMatrixForm>(
          w, "Left click element for value\nRight click elements for outline drawing menu",
          "A, z\n1", on);
    }
    Windows w;
    ASSERT_TRUE(dendro::writeTwoWay(w.dir / "DendPrep.twd", FourRows()));
    w.host.files[kTwoWayKind] = (w.dir / "DendPrep.twd").string();
    HintTimings<TDendrogramTwoWayGraphForm>(w,
                                            "Left click element or node for value\nRight click "
                                            "elements for outline drawing menu\nRight click node "
                                            "to flip order",
                                            "D, z\n1", on);
  }
}

// The steps of a menu walk that both windows share: the picture's files, the printer, the
// clipboard, the grouping variable, the preferences, help and closing (last).
std::vector<MenuStep> SharedSteps(Windows& w, DialogLog& dialogs, TResultWindow& f) {
  return WithFrameSteps(w.host.services, dialogs, f, (w.dir / "walk.bmp").string(),
                        {{"SelectGroup", dialogs.Took<graph::TColorGroupForm>()},
                         {"Preferences1", dialogs.Took<TDendrogramTwoWayOptionsForm>()}});
}

// Every item of both windows' menus is enabled (a printer present, a grouping variable
// in the second matrix, three axes) and does its work.
TEST(OrderedTables, EveryMenuItemIsEnabledAndDoesItsWork) {
  {
    Windows w;
    SecondMatrix(w, {2, 1, 2, 3});
    w.host.services.printer = true;
    DialogLog dialogs;
    w.host.services.dialogScript = dialogs.Script();
    ASSERT_TRUE(dendro::writeTwoWay(w.dir / "DendPrep.twd", FourRows()));
    w.host.files[kTwoWayKind] = (w.dir / "DendPrep.twd").string();
    auto form = w.Show<TDendrogramTwoWayGraphForm>();
    ASSERT_TRUE(form->Loaded());
    graph::FakeHost& s = w.host.services;
    std::vector<MenuStep> steps = {{"OpenGraph", Once(s.requests)},
                                   {"SaveFileAs", Once(s.requests)}};
    for (MenuStep& step : SharedSteps(w, dialogs, *form)) steps.push_back(std::move(step));
    WalkMenus(form->MenuBar(), steps);
  }
  Ordered w;
  fwtest::writeFile(w.host.services.rowFile, graph::header("NMS", 4) +
                                                 fwtest::pointLine("A", {0.4, 0.5, 3}) +
                                                 fwtest::pointLine("B", {0.3, 0.2, 2}) +
                                                 fwtest::pointLine("C", {0.2, 0.5, 1}) +
                                                 fwtest::pointLine("D", {0.1, 0.1, 0}));
  fwtest::writeFile(*w.host.services.colFile,
                    graph::header("NMS", 3) + fwtest::pointLine("x", {1, 0.9, 1}) +
                        fwtest::pointLine("y", {2, 0.1, 2}) + fwtest::pointLine("z", {3, 0.4, 3}));
  SecondMatrix(w, {2, 1, 2, 3});
  w.host.services.printer = true;
  DialogLog dialogs;
  w.host.services.dialogScript = dialogs.Script();
  auto form = w.Show<TOrderedMatrixForm>();
  ASSERT_TRUE(form->Loaded()) << ::testing::PrintToString(w.host.services.errors);
  const TOrderedMatrixForm& f = *form;
  std::vector<MenuStep> steps = {{"Axis2", [&f] { return f.View().CurrentAxis() == 2; }},
                                 {"Axis3", [&f] { return f.View().CurrentAxis() == 3; }},
                                 {"Axis1", [&f] { return f.View().CurrentAxis() == 1; }}};
  for (MenuStep& step : SharedSteps(w, dialogs, *form)) steps.push_back(std::move(step));
  WalkMenus(form->MenuBar(), steps);
}

// With an outline under the clicked cell every item of the pop-up menu but the one naming
// the cell is enabled.
TEST(OrderedTables, ThePopUpMenuOffersEveryCommandOverAnOutline) {
  Ordered w;
  auto form = w.Show<TOrderedMatrixForm>();
  ASSERT_TRUE(form->Loaded());
  QWidget* box = form->PaintBox();
  const resultcore::TableGrid& g = form->View().GetLayout().Grid;
  form->StartBoxClick();
  QTest::mousePress(box, Qt::LeftButton, {}, CellMiddle(g, 0, 0));
  QTest::mouseMove(box, CellMiddle(g, 1, 1));
  QTest::mouseRelease(box, Qt::LeftButton, {}, CellMiddle(g, 1, 1));
  QTest::mouseClick(box, Qt::RightButton, {}, CellMiddle(g, 1, 1));
  form->DrawingPopupMenu()->hide();
  for (QAction* a : form->DrawingPopupMenu()->actions()) {
    if (a->isSeparator()) continue;
    const std::string name =
        a->menu() ? a->menu()->objectName().toStdString() : a->objectName().toStdString();
    EXPECT_EQ(a->isEnabled(), name != "RowColValue") << name;
  }
  // The weight items picture their weights.
  const QMenu* weights = form->findChild<QMenu*>(QStringLiteral("ChangeBoxLineWeight"));
  ASSERT_TRUE(weights);
  for (const QAction* a : weights->actions()) EXPECT_FALSE(a->icon().isNull());
}

}  // namespace
}  // namespace fw::results_gui

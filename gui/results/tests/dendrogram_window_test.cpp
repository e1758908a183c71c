// The cluster dendrogram window on the offscreen platform through a scripted host and
// scripted matrix windows: reading, group coding from the second matrix with its
// legend and its refusals, the live line spacing of the preferences, pictures, and
// printing over several pages as one job.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <regex>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/recording_canvas.h"
#include "fenwix/graph/save_names.h"
#include "fenwix/graph/symbol_order_form.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/model/paths.h"
#include "fenwix/results/dendfile.h"
#include "fenwix/results_gui/dendrogram_graph_form.h"
#include "fenwix/results_gui/dendrogram_options_form.h"
#include "fenwix/results_gui/dendrogram_pages_form.h"
#include "gui_fakes.h"
#include "result_host.h"

namespace fw::results_gui {
namespace {

using graph::MatrixWhich;

// A dendrogram file of n items "U1".."Un" as the cluster engine writes it: item i + 1
// joins item 1 at level i, so the leaves stand in item order.
std::string DenText(int n) {
  auto line = [](const std::string& s) { return s + "\r\n"; };
  std::string t = line("Dendprep") + line(dendro::textRecord("Sample plots", 80)) +
                  line(dendro::countRecord(n));
  for (int i = 1; i <= n; ++i) t += line(dendro::nameRecord("U" + std::to_string(i)));
  for (int i = 2; i <= n; ++i) t += line(dendro::fusionRecord(1, i, float(i - 1)));
  for (int i = 1; i <= n; ++i) t += line(dendro::chainRecord(i < n ? i + 1 : -n));
  return t;
}

std::vector<std::string> Names(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back("U" + std::to_string(i));
  return v;
}

struct ShownDendrogram {
  fwtest::TempDir dir;
  ScriptedResultHost host;
  graph::FakeMatrices matrices;
  graph::GraphKit& kit = host.services.BindMatrices(&matrices);
  std::unique_ptr<TDendrogramGraphForm> form;
  explicit ShownDendrogram(int n = 4) {
    graph::app();
    host.files[kDendrogramKind] = (dir.path() / "DENDPREP.DEN").string();
    std::ofstream(host.files[kDendrogramKind], std::ios::binary) << DenText(n);
    form = std::make_unique<TDendrogramGraphForm>(host);
    form->resize(500, 300);
  }
  // A second matrix over the same units with one categorical column.
  void Second(const std::vector<float>& values, std::vector<std::string> names = {}) {
    std::vector<graph::MatrixRow> rows;
    for (float v : values) rows.push_back({v});
    const int n = static_cast<int>(values.size());
    matrices.set(MatrixWhich::Second, {"Group"}, "C", rows);
    host.services.second = true;
    host.services.secondRows = n;
    host.services.secondRowNames = text::sheetTexts(names.empty() ? Names(n) : names);
  }
  void Show() {
    form->show();
    QApplication::processEvents();
  }
};

TEST(DendrogramWindow, ReadsTheFileAndScrollsATallPicture) {
  ShownDendrogram w(60);
  w.Show();
  ASSERT_TRUE(w.form->Loaded()) << (w.host.services.errors.empty() ? ""
                                                                   : w.host.services.errors[0]);
  EXPECT_EQ(w.form->windowTitle(), "Cluster Analysis Dendrogram - DENDPREP.DEN");
  const resultcore::DendrogramLayout& L = w.form->View().GetLayout();
  ASSERT_TRUE(L.Valid);
  EXPECT_EQ(w.form->PaintBox()->height(), L.Height);
  EXPECT_GT(L.Height, 600);
  EXPECT_EQ(w.form->PaintBox()->width(),
            w.form->findChild<QScrollArea*>("ScrollBox")->viewport()->width());
  EXPECT_FALSE(w.form->GroupingAllowed());  // no second matrix
  // The keys scroll the picture: End to the bottom, Up one line, Home to the top.
  QScrollBar* bar = w.form->findChild<QScrollArea*>("ScrollBox")->verticalScrollBar();
  QTest::keyClick(w.form.get(), Qt::Key_End);
  EXPECT_EQ(bar->value(), bar->maximum());
  QTest::keyClick(w.form.get(), Qt::Key_Up);
  EXPECT_EQ(bar->value(), bar->maximum() - L.LabelHeight);
  QTest::keyClick(w.form.get(), Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);
  // A damaged file: the reader's message, and the window closes.
  const std::string damaged = w.host.files[kDendrogramKind];
  std::ofstream(damaged, std::ios::binary) << "Dendprep\r\nt\r\n  abc\r\n";
  w.form->close();
  w.Show();
  EXPECT_FALSE(w.form->Loaded());
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_EQ(w.host.services.errors[0], damaged + " invalid dendrogram file.");
  // The damaged file is forgotten, so the Graph menu does not offer it again.
  EXPECT_EQ(w.host.files[kDendrogramKind], "");
}

// Without a printer nothing can be printed or set up: Print, Print Setup and Page Setup
// are grey; with one they are offered.
// Save Data As twice: each file is the data the window shows, and the window then names the
// last one.
TEST(DendrogramWindow, SavingTheDataAgainWritesTheDataShown) {
  ShownDendrogram w;
  w.Show();
  const std::string data = DenText(4);
  for (const char* name : {"first.den", "second.den"}) {
    const std::string target = (w.dir.path() / name).string();
    w.host.services.answers = {target};
    w.form->SaveFileAsClick();
    EXPECT_EQ(fwtest::readFile(target), data) << name;
    EXPECT_EQ(w.host.files[kDendrogramKind], target);
  }
}

TEST(DendrogramWindow, ThePrinterItemsNeedAPrinter) {
  for (const bool printer : {false, true}) {
    ShownDendrogram w;
    w.host.services.printer = printer;
    w.Show();
    emit w.form->findChild<QMenu*>("File1")->aboutToShow();
    for (const char* item : {"Print", "PrintSetup", "PageSetup"})
      EXPECT_EQ(w.form->Action(item)->isEnabled(), printer) << item;
  }
}

TEST(DendrogramWindow, GroupCodingFromTheSecondMatrixAndItsRefusals) {
  ShownDendrogram w;
  w.Second({2, 1, 2, 3});
  w.Show();
  ASSERT_TRUE(w.form->Loaded());
  EXPECT_TRUE(w.form->GroupingAllowed());
  const resultcore::GroupCoding* g = w.form->View().Coding();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->ColorList, (std::vector<int>{1, 0, 1, 2}));
  EXPECT_EQ(g->Title, "Group");
  EXPECT_TRUE(w.form->View().GetLayout().LegendShown);
  // The legend in the picture, at the upper right, in the picture's colours.
  const QImage image = w.form->RenderImage(100, false);
  const graph::Rect box = w.form->View().GetLayout().Legend.Box;
  EXPECT_EQ(box.right, w.form->PaintBox()->width() - 6);
  EXPECT_EQ(image.pixel(box.left, box.top + 2) & 0xFFFFFF, 0u);  // the black frame
  w.form->close();

  // A third row named differently: the message names worksheet row 7, no coding.
  w.Second({2, 1, 2, 3}, {"U1", "U2", "X3", "U4"});
  w.Show();
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_EQ(w.host.services.errors[0],
            "Row 7: Main matrix \"U3\" does not match Second matrix \"X3\".\r\r"
            "Can not color code or symbol code dendrogram.");
  EXPECT_FALSE(w.form->View().Coding());
  w.form->close();
}

// The names in the message are the worksheets' (Windows-1252) shown as typed: the host
// reads a message as UTF-8.
TEST(DendrogramWindow, TheMismatchMessageShowsAnAccentedNameAsTyped) {
  ShownDendrogram w;
  w.Second({2, 1, 2, 3}, {"U1", "U2", "B\xF6hm", "U4"});
  w.Show();
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_EQ(QString::fromUtf8(w.host.services.errors[0]),
            QStringLiteral("Row 7: Main matrix \"U3\" does not match Second matrix \"Böhm\".\r\r"
                           "Can not color code or symbol code dendrogram."));
  w.form->close();
}

TEST(DendrogramWindow, TheGroupsMenuChoosesAnotherGroupingVariable) {
  ShownDendrogram w;
  w.Second({2, 1, 2, 3});
  w.matrices.set(MatrixWhich::Second, {"Group", "Pair"}, "CC", {{2, 7}, {1, 7}, {2, 8}, {3, 8}});
  w.Show();
  ASSERT_TRUE(w.form->View().Coding());
  EXPECT_EQ(w.form->View().Coding()->Title, "Group");
  std::vector<std::string> offered;
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<graph::TColorGroupForm&>(d);
    for (int i = 0; i < f.ColorCategoryListBox->count(); ++i)
      offered.push_back(f.ColorCategoryListBox->item(i)->text().toStdString());
    f.ColorCategoryListBox->setCurrentRow(1);
    f.accept();
    return f.result();
  };
  w.form->SelectGroupClick();
  EXPECT_EQ(offered, (std::vector<std::string>{"Group", "Pair"}));
  const resultcore::GroupCoding* g = w.form->View().Coding();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Title, "Pair");
  EXPECT_EQ(g->ColorList, (std::vector<int>{0, 0, 1, 1}));
  // The preferences' "Symbols and Colors" opens the groups' orders on the chosen background.
  // It stands centred over the preferences with its bottom edge level with theirs.
  int background = -1;
  QRect preferences, placed;
  w.host.services.dialogScript = [&](QDialog& d) {
    if (auto* order = dynamic_cast<graph::TLegendSymbolOrderForm*>(&d)) {
      background = order->BackgroundIndex();
      placed = order->geometry();
      return int(QDialog::Rejected);
    }
    auto& f = dynamic_cast<TDendrogramOptionsForm&>(d);
    f.setGeometry(200, 150, 900, 700);
    preferences = f.frameGeometry();
    for (QRadioButton* b : f.findChildren<QRadioButton*>())
      if (b->text() == "Black") b->click();
    f.SymbolsAndColorsButton->click();
    f.reject();
    return f.result();
  };
  w.form->PreferencesClick();
  EXPECT_EQ(background, 2);
  EXPECT_EQ(placed.bottom(), preferences.bottom());
  EXPECT_LE(std::abs(placed.center().x() - preferences.center().x()), 1);
}

// The title and the group legend move with the left button (a caption moves the whole
// legend), a double click edits the title or a caption in place, and choosing another
// grouping variable gives the legend that variable's texts where the user put it.
TEST(DendrogramWindow, TheTitleAndTheLegendAreDraggedAndEditedOnScreen) {
  ShownDendrogram w;
  w.Second({2, 1, 2, 3});
  w.matrices.set(MatrixWhich::Second, {"Group", "Pair"}, "CC", {{2, 7}, {1, 7}, {2, 8}, {3, 8}});
  w.Show();
  ASSERT_TRUE(w.form->Loaded());
  QWidget* box = w.form->PaintBox();
  const resultcore::DendrogramLayout& L = w.form->View().GetLayout();
  ASSERT_TRUE(L.TitleShown);
  ASSERT_TRUE(L.LegendShown);
  const resultcore::DendrogramLayout before = L;

  Drag(box, Inside(L.TitleBox), {-40, 4});
  EXPECT_EQ(L.TitleBox.left, before.TitleBox.left - 40);
  EXPECT_EQ(L.TitleBox.top, before.TitleBox.top + 4);
  EXPECT_EQ(L.Legend.Box, before.Legend.Box);
  ASSERT_EQ(L.Legend.Labels.size(), 3u);
  Drag(box, Inside(L.Legend.Labels[1].Box), {-100, 10});
  EXPECT_EQ(L.Legend.Box.left, before.Legend.Box.left - 100);
  EXPECT_EQ(L.Legend.Box.top, before.Legend.Box.top + 10);
  EXPECT_EQ(L.Legend.Title.Box.left, before.Legend.Title.Box.left - 100);
  EXPECT_EQ(L.Legend.Labels[2].Box.top, before.Legend.Labels[2].Box.top + 10);
  EXPECT_EQ(L.TopMargin, before.TopMargin);  // the tree stays where it was

  auto edit = [&](const graph::Rect& r, const char* text) {
    Mouse(box, QEvent::MouseButtonDblClick, Inside(r));
    ASSERT_TRUE(w.form->LabelEditor());
    w.form->LabelEditor()->setText(text);
    QTest::keyClick(w.form->LabelEditor(), Qt::Key_Return);
  };
  edit(L.TitleBox, "Plots by their species");
  EXPECT_EQ(L.Title, "Plots by their species");
  edit(L.Legend.Labels[0].Box, "Upland");
  EXPECT_EQ(L.Legend.Labels[0].Text, "Upland");
  edit(L.Legend.Title.Box, "Habitat");
  EXPECT_EQ(L.Legend.Title.Text, "Habitat");
  // The exported picture writes the typed title.
  graph::FixedPitchMeasurer measurer;
  graph::RecordingCanvas canvas(measurer);
  w.form->PaintAndDraw(canvas, false);
  bool written = false;
  for (const graph::RecordedOp& op : canvas.ops())
    written = written || (op.op == graph::CanvasOp::TextOut && op.text == "Plots by their species");
  EXPECT_TRUE(written);

  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<graph::TColorGroupForm&>(d);
    f.ColorCategoryListBox->setCurrentRow(1);
    f.accept();
    return f.result();
  };
  w.form->SelectGroupClick();
  EXPECT_EQ(L.Legend.Title.Text, "Pair");
  EXPECT_EQ(L.Legend.Labels[0].Text, "7");
  EXPECT_EQ(L.Legend.Box.top, before.Legend.Box.top + 10);
  EXPECT_EQ(L.Title, "Plots by their species");
}

TEST(DendrogramWindow, ThirtyThreeCategoriesAreRefusedWithTheCategoryMessage) {
  ShownDendrogram w(33);
  std::vector<float> values;
  for (int i = 0; i < 33; ++i) values.push_back(float(i) / 10);
  w.Second(values);
  w.Show();
  ASSERT_TRUE(w.form->Loaded());
  ASSERT_EQ(w.host.services.errors.size(), 1u);
  EXPECT_EQ(w.host.services.errors[0], model::CategoryLimitMsg("Group"));
  EXPECT_FALSE(w.form->View().Coding());
  EXPECT_FALSE(w.form->View().GetLayout().LegendShown);
}

TEST(DendrogramPreferences, TheLineSpacingShowsAtOnceAndCancelPutsItBack) {
  ShownDendrogram w(20);
  w.Show();
  const int before = w.form->PaintBox()->height();
  int during = 0;
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TDendrogramOptionsForm&>(d);
    f.LineSpacingEdit->setValue(20);
    during = w.form->PaintBox()->height();
    f.reject();
    return f.result();
  };
  w.form->PreferencesClick();
  EXPECT_EQ(during, before + 10 * 19);
  EXPECT_EQ(w.form->PaintBox()->height(), before);
  EXPECT_EQ(w.host.options.DendrogramOptions.LineSpacing, 10);

  // OK keeps it; both codings off disable the legend's controls.
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TDendrogramOptionsForm&>(d);
    f.Check("ColorCode")->click();
    EXPECT_FALSE(f.Check("ShowLegend")->isEnabled());
    EXPECT_FALSE(f.Check("ShowLegendFrame")->isEnabled());
    EXPECT_FALSE(f.Check("TransparentLegends")->isEnabled());
    EXPECT_FALSE(f.SymbolsAndColorsButton->isEnabled());
    EXPECT_FALSE(f.LegendOrientationBox->isEnabled());
    f.Check("SymbolCode")->click();
    EXPECT_TRUE(f.Check("ShowLegend")->isEnabled());
    f.LineSpacingEdit->setValue(15);
    f.accept();
    return f.result();
  };
  w.form->PreferencesClick();
  EXPECT_EQ(w.host.options.DendrogramOptions.LineSpacing, 15);
  EXPECT_TRUE(w.host.options.DendrogramOptions.SymbolCode);
  EXPECT_FALSE(w.host.options.DendrogramOptions.ColorCode);
  EXPECT_EQ(w.form->PaintBox()->height(), before + 5 * 19);
}

TEST(DendrogramWindow, PicturesAndCopyAreTheWholePicture) {
  ShownDendrogram w(40);
  w.Show();
  const QSize box = w.form->PaintBox()->size();
  const auto bmp = w.dir.path() / "tree.bmp";
  w.host.services.answers = {bmp.string()};
  w.host.services.chosenTypes = {2};
  w.form->SaveGraphAsClick();
  EXPECT_EQ(QImage(QString::fromStdString(bmp.string())).size(), box);
  const auto jpg = w.dir.path() / "tree.jpg";
  w.host.services.answers = {jpg.string()};
  w.host.services.chosenTypes = {3};
  w.form->SaveGraphAsClick();
  EXPECT_EQ(QImage(QString::fromStdString(jpg.string())).size(), box);
  const auto emf = w.dir.path() / "tree.emf";
  w.host.services.answers = {emf.string()};
  w.host.services.chosenTypes = {0};
  w.form->SaveGraphAsClick();
  EXPECT_EQ(fwtest::readFile(emf).substr(0, 4), std::string("\x01\0\0\0", 4));
  w.form->CopyAsGraphicClick(1);
  const QImage copied =
      qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
  EXPECT_EQ(copied.size(), box);
}

// The PDF's pages, counted from its page objects.
int PdfPages(const std::filesystem::path& pdf) {
  const std::string bytes = fwtest::readFile(pdf);
  const std::regex page(R"(/Type\s*/Page[^s])");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                                        std::sregex_iterator()));
}

// F1 in the window, pressed as a user does, opens the window's own page; its Help > Contents
// the list of topics.
TEST(DendrogramWindow, F1OpensTheWindowsOwnPage) {
  ShownDendrogram w;
  w.Show();
  gui::HelpKeys keys(nullptr);
  ASSERT_TRUE(fwgui::PressKey(*w.form, Qt::Key_F1));
  EXPECT_EQ(w.host.services.helpAsked, std::vector<int>{4556});
  w.form->Action("Contents1")->trigger();
  EXPECT_EQ(w.host.services.helpAsked, (std::vector<int>{4556, 1}));
}

TEST(DendrogramWindow, ThreePagesPrintAsOneJobWithTheirBands) {
  ShownDendrogram w(90);
  w.Show();
  w.host.services.printer = true;
  w.host.services.pdf = w.dir.path() / "tree.pdf";
  int suggested = 0;
  w.host.services.dialogScript = [&](QDialog& d) {
    auto& f = dynamic_cast<TDendrogramPages&>(d);
    EXPECT_EQ(f.Pages(), 1);
    // "&Help" and F1 ask for the dialog's page and leave it open.
    f.HelpButton->click();
    auto* key = f.findChild<QShortcut*>(QStringLiteral("HelpKey"));
    EXPECT_NE(key, nullptr);
    if (key) emit key->activated();
    EXPECT_EQ(w.host.services.helpAsked, (std::vector<int>{4580, 4580}));
    EXPECT_EQ(f.result(), 0);
    suggested = f.PagesToPrintLabel->text().split(' ').at(6).toInt();
    f.PagesEdit->setValue(3);
    f.accept();
    return f.result();
  };
  w.form->PrintClick();
  EXPECT_GE(suggested, 1);
  EXPECT_EQ(w.host.options.DendrogramPrintingPages, 3);
  ASSERT_TRUE(std::filesystem::exists(w.host.services.pdf));
  EXPECT_EQ(PdfPages(w.host.services.pdf), 3);
  if (HaveTool("pdftotext")) {
    const std::string txt = (w.dir.path() / "tree.txt").string();
    ASSERT_EQ(std::system(("pdftotext " + w.host.services.pdf.string() + " " + txt).c_str()), 0);
    const std::string text = fwtest::readFile(txt);
    // The head on the first page only; the last item on the last.
    const auto pages = QString::fromStdString(text).split(QChar('\f'));
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains("Distance (Objective Function)"));
    EXPECT_FALSE(pages[1].contains("Distance (Objective Function)"));
    EXPECT_TRUE(pages[0].contains("U1"));
    EXPECT_TRUE(pages[2].contains("U90"));
    EXPECT_FALSE(pages[0].contains("U90"));
  }
  // Cancelling the pages dialog prints nothing.
  std::filesystem::remove(w.host.services.pdf);
  w.host.services.dialogScript = [](QDialog&) { return int(QDialog::Rejected); };
  w.form->PrintClick();
  EXPECT_FALSE(std::filesystem::exists(w.host.services.pdf));
}

}  // namespace
}  // namespace fw::results_gui

namespace fw::results_gui {
namespace {

// The frame's saves under the program's save-name guard: a picture or a copy of the data
// file chosen over a file the program holds is refused and leaves it byte for byte; a
// picture name completed after the dialog is asked about when it exists.
TEST(ResultWindowSaves, EverySaveOverAHeldFileIsRefusedAndLeavesItWhole) {
  struct Case {
    const char* command;
    void (TResultWindow::*run)();
    const char* target;  // in the window's folder
  };
  const Case cases[] = {
      {"picture over the main matrix", &TResultWindow::SaveGraphAsClick, "main.wk1"},
      {"picture over the project", &TResultWindow::SaveGraphAsClick, "study.prj"},
      {"data over the second matrix", &TResultWindow::SaveFileAsClick, "env.wk1"},
      {"data over its own file", &TResultWindow::SaveFileAsClick, "DENDPREP.DEN"},
      {"data over the two-way file read next", &TResultWindow::SaveFileAsClick, "tree.twd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ShownDendrogram w;
    graph::FakeHost& s = w.host.services;
    for (const char* f : {"main.wk1", "env.wk1", "study.prj", "tree.twd"})
      fwtest::writeFile(w.dir / f, std::string("the bytes of ") + f);
    s.mainFile = (w.dir / "main.wk1").string();
    s.second = true;
    s.secondFile = (w.dir / "env.wk1").string();
    s.held = {(w.dir / "study.prj").string(), (w.dir / "tree.twd").string(),
              w.host.files[kDendrogramKind]};
    w.Show();
    const std::string target = (w.dir / c.target).string();
    const std::string before = fwtest::readFile(target);
    s.answers = {target, std::nullopt};
    (w.form.get()->*c.run)();
    ASSERT_EQ(s.reservedAsked.size(), 1u);
    EXPECT_TRUE(s.reservedAsked[0] == model::FileInUseMessage(target) ||
                s.reservedAsked[0] == model::ReservedNameMessage(target))
        << s.reservedAsked[0];
    EXPECT_TRUE(s.replaceAsked.empty());  // refused before the dialog asks to replace it
    EXPECT_EQ(s.requests.size(), 2u);
    EXPECT_EQ(fwtest::readFile(target), before);
  }
  // "fig.png" typed under the bitmap type: fig.png.bmp exists, No keeps it and asks again;
  // Yes writes the picture there.
  for (const bool replace : {false, true}) {
    ShownDendrogram w;
    w.Show();
    graph::FakeHost& s = w.host.services;
    const auto completed = w.dir / "fig.png.bmp";
    fwtest::writeFile(completed, "an older picture");
    s.answers = {(w.dir / "fig.png").string(), std::nullopt};
    s.chosenTypes = {2, 2};
    s.yesNo = {replace};
    w.form->SaveGraphAsClick();
    EXPECT_EQ(s.questions, std::vector<std::string>{graph::ReplaceQuestion(completed.string())});
    if (replace) {
      EXPECT_EQ(QImage(QString::fromStdString(completed.string())).size(),
                w.form->PaintBox()->size());
    } else {
      EXPECT_EQ(fwtest::readFile(completed), "an older picture");
    }
  }
}

}  // namespace
}  // namespace fw::results_gui

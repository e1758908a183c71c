// The Summary menu in the program: Row And Column Summary and Write Distance Matrix run
// the real MARGINS and PAIRWISE of the program folder on the sample matrix, through the
// menu items, their dialogs answered with OK.
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <filesystem>

#include "fenwix/shell/main_form.h"
#include "fenwix/shell/text_form.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

struct SummaryRun : fwgui::MainWindow {
  SummaryRun()
      : MainWindow({.programDir = fwtest::programDir(), .engines = true, .size = {1000, 700}}) {
    EXPECT_TRUE(Start());
    fwgui::TMainFormTestAccess::Settings(*form).MainOptions.SuppressOpeningMsg = true;
    Open(ChildKind::Main, "gradients.wk1");
    QApplication::processEvents();
    form->UpdateMenus();
  }
  QString ResultText() const {
    TTextForm* t = form->TextFormOf(ChildKind::Result);
    return t ? t->RichEdit1->toPlainText() : QString();
  }
  void Choose(const char* item) { ASSERT_TRUE(ChooseMenuItem(item)); }
};

TEST(SummaryRuns, RowAndColumnSummaryRunsMargins) {
  SummaryRun t;
  fwgui::TMainFormTestAccess::Options(*t.form).Description = "Margins of gradients";
  for (int i = 0; i < 2; ++i)
    t.f.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
  t.Choose("RowColumnSummary");
  EXPECT_EQ(t.f.dialogs.shown, (std::vector<QString>{"TRowColsForm", "TDescribeForm"}));
  EXPECT_FALSE(t.f.messages.saw(QStringLiteral("rror")));
  const QString text = t.ResultText();
  EXPECT_TRUE(text.contains(QStringLiteral("Margins of gradients")));
  EXPECT_TRUE(text.contains(QStringLiteral("S = Richness  = number of non-zero elements in row")));
  EXPECT_TRUE(t.form->HasEngineRun());
}

// Broken down by the second matrix's Elev (five elevations of six plots each), chosen in
// the grouping-variable dialog; Elev is quantitative, so the warning comes and OK goes on.
TEST(SummaryRuns, RowAndColumnSummaryBrokenDownByTheChosenVariable) {
  SummaryRun t;
  fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1",
                t.work / "gradients_env.wk1");
  t.Open(ChildKind::Second, "gradients_env.wk1");
  fwgui::TMainFormTestAccess::Options(*t.form).SummaryBreakDown = 1;
  auto ok = [](QDialog& d) { return fwgui::PressOk(d); };
  t.f.dialogs.script = {
      ok,
      [](QDialog& d) {
        d.findChild<QListWidget*>(QStringLiteral("MrppListBox"))->item(1)->setSelected(true);
        return fwgui::PressOk(d);
      },
      ok, ok};
  t.Choose("RowColumnSummary");
  EXPECT_EQ(t.f.dialogs.shown, (std::vector<QString>{"TRowColsForm", "TMRPPGroupVariableForm",
                                                     "TGroupCWarningForm", "TDescribeForm"}));
  EXPECT_FALSE(t.f.messages.saw(QStringLiteral("rror")));
  const QString text = t.ResultText();
  EXPECT_TRUE(text.contains(QStringLiteral("You requested summaries broken down by Elev")));
  EXPECT_TRUE(text.contains(QStringLiteral("The output below is divided into   5 sections.")));
  for (const char* group : {"       300 = Elev", "      1500 = Elev"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(group))) << group;
}

TEST(SummaryRuns, WriteDistanceMatrixRunsPairwiseIntoBothFiles) {
  SummaryRun t;
  fw::model::AnalysisOptions& o = fwgui::TMainFormTestAccess::Options(*t.form);
  o.DistanceMatrixOptions.WriteTo = 2;              // both files
  o.DistanceMatrixOptions.SpreadsheetFileType = 1;  // CSV
  const fs::path sheet = t.work / "dist.csv";
  t.f.files.answers.push_back(QString::fromStdString(sheet.string()));
  for (int i = 0; i < 2; ++i)
    t.f.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
  t.Choose("WriteDistanceMatrix");
  EXPECT_EQ(t.f.dialogs.shown,
            (std::vector<QString>{"TWriteDistanceMatrixSetupForm", "TDescribeForm"}));
  EXPECT_FALSE(t.f.messages.saw(QStringLiteral("rror")));
  EXPECT_TRUE(
      t.ResultText().contains(QStringLiteral("Distance matrix calculated from main matrix.")));
  ASSERT_TRUE(fs::exists(sheet));
  // 30 sample units: a header line and a line per unit in the full matrix.
  const std::string csv = fwtest::readFile(sheet);
  EXPECT_GE(std::count(csv.begin(), csv.end(), '\n'), 30);
}

}  // namespace

// "Memory Requirements" on the offscreen platform: the figures it shows for typed sizes
// against byte counts worked out by hand, the available memory in whole megabytes, the
// verdicts, evaluation on a changed text (and not on a key that changes nothing), the range
// refusal that leaves the figures alone, and an emptied size evaluated as "0".
#include "fenwix/dialogs/memory_form.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <string_view>

#include "gui_fakes.h"

namespace fw::dialogs {
namespace {

constexpr std::size_t kTransformations = 0, kNms = 9, kCluster = 14, kMantel = 18;

void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

class MemoryForm : public ::testing::Test {
 protected:
  void SetUp() override {
    fwgui::App();
    // Every library present, of one byte (below every figure's rounding), but MODIFY's
    // of 1 MB, slack included.
    figures.libraries.fill(1);
    figures.libraries[static_cast<std::size_t>(model::MemoryLibrary("MODIFY"))] = 1048576;
    figures.availableBytes = 6 * 1048576ull + 524288;  // 6.5 MB: 6 whole megabytes
    figures.runs.nms = true;
    figures.runs.nmsRuns = 999;
    figures.sizes = {1000, 500, 200, 10};
  }
  QString Mem(std::size_t op) const { return form->MemLabels[op]->text(); }
  QString Run(std::size_t op) const { return form->RunLabels[op]->text(); }

  fwgui::FakeMessages messages;
  fwgui::FakeHelp help;
  MemoryFigures figures;
  std::unique_ptr<TMemoryRequirementsForm> form;
  void Make() {
    form = std::make_unique<TMemoryRequirementsForm>(DialogContext{&messages, &help, nullptr},
                                                     figures);
  }
};

TEST_F(MemoryForm, ShowsTheFiguresOfTheSizesAndReevaluatesWhenASizeChanges) {
  Make();
  EXPECT_EQ(form->windowTitle(), "Memory Requirements");
  EXPECT_EQ(form->MainRowsEdit->text(), "1000");
  EXPECT_EQ(form->SecondColsEdit->text(), "10");
  EXPECT_EQ(form->AvailableMemoryLabel->text(), "6.0 mb");
  EXPECT_EQ(form->findChild<QLabel*>("OperationLabel10")->text(), "NMS");
  // R 1000, C 500: 31*1000 + 4*500000 + 1048576 + 8000 + 4000 = 3091576 bytes = 2.948 MB.
  EXPECT_EQ(Mem(kTransformations), "2.9 mb");
  EXPECT_EQ(Run(kTransformations), "Yes");
  // 2*999000 + 8000 + 76 + max(9990000 + 36000 + 5600, 2012500) + 24*(999+1) = 12061676 = 11.503
  // MB.
  EXPECT_EQ(Mem(kNms), "11.5 mb");
  EXPECT_EQ(Run(kNms), "No");
  // 4*1000000 + 4*500000 + 76*1000 + 9*500 = 6080500 bytes = 5.799 MB, 0.2 MB below 6.
  EXPECT_EQ(Mem(kCluster), "5.8 mb");
  EXPECT_EQ(Run(kCluster), "Yes");
  // r 200, s 10: (40*200 + 9*10) + 4*(1000000 + 40000 + 2000) = 4176090 bytes = 3.983 MB.
  EXPECT_EQ(Mem(kMantel), "4.0 mb");

  // Main rows 10: 31*500 + 4*5000 + 1048576 + 80 + 4000 = 1088156 bytes = 1.038 MB; the
  // cluster analysis 400 + 20000 + 760 + 4500 = 25660 bytes.
  Type(form->MainRowsEdit, "10");
  EXPECT_EQ(Mem(kTransformations), "1.0 mb");
  EXPECT_EQ(Mem(kCluster), "< 0.05 mb");
  EXPECT_TRUE(messages.shown.empty());
}

// An operation whose library was not found cannot run, whatever the memory says: the
// Wizard and the Profiler, which no copy installs, and any engine missing from the folder.
TEST_F(MemoryForm, AnOperationWithoutItsLibraryIsNotInstalled) {
  for (const char* missing : {"WIZARD", "PROFILER", "LINKAGE"})
    figures.libraries[static_cast<std::size_t>(model::MemoryLibrary(missing))] = 0;
  figures.sizes = {10, 5, 0, 0};
  Make();
  for (const char* row : {"Wizard", "Profiler *", "Cluster Analysis", "Two-way Clustering"}) {
    const auto op =
        static_cast<std::size_t>(std::find(model::kMemoryOperations.begin(),
                                           model::kMemoryOperations.end(), std::string_view(row)) -
                                 model::kMemoryOperations.begin());
    ASSERT_LT(op, model::kMemoryOperations.size()) << row;
    EXPECT_EQ(Run(op), "Not installed") << row;
  }
  EXPECT_EQ(Run(kTransformations), "Yes");
  EXPECT_EQ(Run(kNms), "Yes");  // 10 rows: 0.03 MB beside 6 available
}

TEST_F(MemoryForm, ASizeOutOfRangeIsRefusedOnceAndAnEmptySizeCountsAsZero) {
  Make();
  Type(form->SecondRowsEdit, "40000");
  ASSERT_EQ(messages.shown.size(), 1u);  // at the fifth digit, not at every key
  EXPECT_TRUE(messages.shown[0].contains("not in the range"));
  // The figures stay those of 4000 rows: 40*4000 + 90 + 4*(1000000 + 16000000 + 40000)
  // = 68320090 bytes = 65.155 MB.
  EXPECT_EQ(Mem(kMantel), "65.2 mb");
  // Keys that change no text do not evaluate again.
  QTest::keyClick(form->SecondRowsEdit, Qt::Key_Left);
  QTest::keyClick(form.get(), Qt::Key_Shift);
  EXPECT_EQ(messages.shown.size(), 1u);

  // Emptied while typing, the size counts as 0 and keeps its empty text; "&Evaluate" writes "0".
  // Mantel with r 0, s 10: 90 + 4*1000000 = 4000090 bytes = 3.815 MB.
  Type(form->SecondRowsEdit, "");
  EXPECT_EQ(form->SecondRowsEdit->text(), "");
  EXPECT_EQ(Mem(kMantel), "3.8 mb");
  form->EvaluateBtn->click();
  EXPECT_EQ(form->SecondRowsEdit->text(), "0");
  EXPECT_EQ(messages.shown.size(), 1u);
}

}  // namespace
}  // namespace fw::dialogs

// The run description dialog keeps the last title and never shows it selected, however the
// keyboard reaches the field: typing goes on after the title instead of replacing it.
#include "fenwix/dialogs/describe_form.h"

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include "fenwix/model/settings.h"
#include "fw_test.h"
#include "gui_fakes.h"

namespace fw::dialogs {
namespace {

TEST(DescribeForm, TheLastTitleIsNeverPreselected) {
  fwgui::App();
  fwgui::FakeMessages messages;
  fwgui::FakeHelp help;
  model::AnalysisOptions options;
  options.Description = "Dune, first PCA";
  const DialogContext context{&messages, &help, &options};
  TDescribeForm form(context, QStringLiteral("PCA"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, fwtest::kHangLimitMs));
  QApplication::processEvents();
  EXPECT_EQ(form.DescribeEdit->text(), QStringLiteral("Dune, first PCA"));
  EXPECT_FALSE(form.DescribeEdit->hasSelectedText());
  for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason,
                                       Qt::ShortcutFocusReason, Qt::ActiveWindowFocusReason}) {
    SCOPED_TRACE(static_cast<int>(reason));
    form.Button1->setFocus(reason);
    form.DescribeEdit->setFocus(reason);
    QApplication::processEvents();
    EXPECT_FALSE(form.DescribeEdit->hasSelectedText());
  }
  QTest::keyClicks(form.DescribeEdit, QStringLiteral(", again"));
  EXPECT_EQ(form.DescribeEdit->text(), QStringLiteral("Dune, first PCA, again"));
}

}  // namespace
}  // namespace fw::dialogs

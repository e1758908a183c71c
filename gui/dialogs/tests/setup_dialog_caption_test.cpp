// A setup dialog is at least as wide as the caption its frame shows, so the caption is
// not cut; a dialog whose caption is short keeps its own width.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>

#include "fenwix/dialogs/group_forms.h"
#include "gui_fakes.h"

namespace fw::dialogs {
namespace {

int CaptionWidth(const QWidget& dialog) {
  QFont bold = dialog.font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(dialog.windowTitle() + QStringLiteral(" \u2014 ") +
                                              QGuiApplication::applicationDisplayName());
}

TEST(SetupDialogCaption, ALongCaptionWidensTheDialogAndAShortOneLeavesIt) {
  fwgui::App();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Fenwix"));
  fwgui::FakeMessages messages;
  const DialogContext context{&messages, nullptr, nullptr};
  GroupingMatrixInfo matrix;
  matrix.name = "Second";
  matrix.colEntity = "Variables";
  matrix.colNames = {"Moisture", "Elev"};
  GroupingChoice choice;

  TMRPPGroupVariableForm plain(context, matrix, choice);
  plain.setWindowTitle(QStringLiteral("X"));
  const int natural = plain.sizeHint().width();
  ASSERT_GT(natural, CaptionWidth(plain) + 120);
  plain.show();
  EXPECT_EQ(plain.width(), natural);

  TMRPPGroupVariableForm form(context, matrix, choice);
  form.setWindowTitle(QStringLiteral("Row/Column Summary Grouping Variable"));
  ASSERT_LT(form.sizeHint().width(), CaptionWidth(form)) << "the fixture no longer shows the fault";
  form.show();
  EXPECT_GE(form.width(), CaptionWidth(form) + 120);
}

}  // namespace
}  // namespace fw::dialogs

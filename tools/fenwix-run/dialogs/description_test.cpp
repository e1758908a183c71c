// The run description as the program's dialog and fenwix-run each store it: both in the
// worksheets' set, one byte a character, so that what one writes into the options file the
// other reads back as the same letters and writes again as the same bytes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <sstream>

#include "fenwix/dialogs/describe_form.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/settings.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "gui_fakes.h"
#include "runtool.h"

namespace fs = std::filesystem;

namespace {

const fs::path& describedProgram() {
  static const fwtest::TestProgramDir dir;
  return dir.path();
}

// Runs the tool with `--set Description=<typed>`; its exit code.
int toolWithDescription(const fs::path& work, const std::string& typed, std::string& err) {
  fwtest::ChangeDir keep(fs::current_path());
  std::ostringstream out, errors;
  const int code = fw::tools::runTool({"--program-dir", describedProgram().string(), "--start-in",
                                       work.string(), "--set", "Description=" + typed, "TESTENG"},
                                      out, errors);
  err = errors.str();
  return code;
}

// The value line of the options file's first record, the description.
std::string descriptionLine(const std::string& optionsFile) {
  const std::size_t key = optionsFile.find("\r\nDescription\r\n");
  if (key == std::string::npos) return "<no Description record>";
  const std::size_t from = key + std::string("\r\nDescription\r\n").size();
  return optionsFile.substr(from, optionsFile.find("\r\n", from) - from);
}

// The dialog over `options`, its text replaced by `typed`, then OK.
int typeAndPressOk(fw::model::AnalysisOptions& options, const QString& typed,
                   fwgui::FakeMessages& messages) {
  fwgui::FakeHelp help;
  const fw::dialogs::DialogContext context{&messages, &help, &options};
  fw::dialogs::TDescribeForm form(context, QStringLiteral("PCA"));
  // Typed over what it shows (insert takes the text as typing does, the edit's length limit
  // included).
  form.DescribeEdit->selectAll();
  form.DescribeEdit->insert(typed);
  return fwgui::PressOk(form);
}

// "a" and 45 "é" typed in the dialog are 46 characters, stored as 46 bytes in the worksheets'
// set, and the tool given the same text writes the same line into the options file.
TEST(RunDescription, TypedInTheDialogItIsTheToolsBytes) {
  fwgui::App();
  QString typed = QStringLiteral("a");
  std::string utf8 = "a";
  for (int i = 0; i < 45; ++i) {
    typed += QChar(0x00E9);
    utf8 += "\u00E9";
  }
  fw::model::AnalysisOptions options;
  fwgui::FakeMessages messages;
  ASSERT_EQ(typeAndPressOk(options, typed, messages), fw::gui::mrOk);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(options.Description.str(), "a" + std::string(45, '\xE9'));

  fwtest::TempDir program, tool;
  ASSERT_FALSE(fw::model::WriteOptionsFile(options, program / fw::files::kOptions, '.'));
  std::string err;
  ASSERT_EQ(toolWithDescription(tool.path(), utf8, err), 0) << err;
  const std::string written = fwtest::readFile(tool / fw::files::kOptions);
  EXPECT_EQ(descriptionLine(written), "a" + std::string(45, '\xE9'));
  EXPECT_EQ(descriptionLine(fwtest::readFile(program / fw::files::kOptions)),
            descriptionLine(written));

  // The edit counts characters: 80 of them fit, as the tool takes 80.
  typed = QString(80, QChar(0x00E9));
  ASSERT_EQ(typeAndPressOk(options, typed, messages), fw::gui::mrOk);
  EXPECT_EQ(options.Description.str(), std::string(80, '\xE9'));
}

// The tool's "Été Šumava" is read by the program as those letters, and OK writes the bytes the
// tool wrote.
TEST(RunDescription, WrittenByTheToolTheDialogShowsItAndKeepsItsBytes) {
  fwgui::App();
  fwtest::TempDir work;
  std::string err;
  ASSERT_EQ(toolWithDescription(work.path(), "\u00C9t\u00E9 \u0160umava", err), 0) << err;
  const std::string written = fwtest::readFile(work / fw::files::kOptions);
  ASSERT_EQ(descriptionLine(written),
            "\xC9t\xE9 \x8A"
            "umava");

  fw::model::AnalysisOptions options;
  ASSERT_TRUE(fw::model::ReadOptionsFile(options, work / fw::files::kOptions, '.'));
  fwgui::FakeMessages messages;
  fwgui::FakeHelp help;
  const fw::dialogs::DialogContext context{&messages, &help, &options};
  fw::dialogs::TDescribeForm form(context, QStringLiteral("PCA"));
  EXPECT_EQ(form.DescribeEdit->text(), QString::fromUtf8("\u00C9t\u00E9 \u0160umava"));
  ASSERT_EQ(fwgui::PressOk(form), fw::gui::mrOk);
  EXPECT_EQ(options.Description.str(),
            "\xC9t\xE9 \x8A"
            "umava");

  fwtest::TempDir again;
  ASSERT_FALSE(fw::model::WriteOptionsFile(options, again / fw::files::kOptions, '.'));
  EXPECT_EQ(descriptionLine(fwtest::readFile(again / fw::files::kOptions)),
            descriptionLine(written));
}

// A character the set cannot hold is refused by name in the dialog, as the tool refuses it,
// and nothing is stored.
TEST(RunDescription, ACharacterTheSetLacksIsRefusedByNameInBoth) {
  fwgui::App();
  fw::model::AnalysisOptions options;
  options.Description = "Dune";
  fwgui::FakeMessages messages;
  EXPECT_EQ(typeAndPressOk(options, QString::fromUtf8("\u0141\u00F3d\u017A 2026"), messages),
            fw::gui::mrNone);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].toStdString(),
            "Descriptive title for results: \"\u0141\u00F3d\u017A 2026\" holds \"\u0141\", which "
            "the worksheets' character set (Windows-1252) cannot hold.");
  EXPECT_EQ(options.Description.str(), "Dune");

  fwtest::TempDir work;
  std::string err;
  EXPECT_EQ(toolWithDescription(work.path(), "\u0141\u00F3d\u017A 2026", err), 2);
  EXPECT_NE(err.find("\"\u0141\""), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(work / fw::files::kOptions));
}

}  // namespace

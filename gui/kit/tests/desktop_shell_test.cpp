// Documents, programs and addresses handed to the desktop through its seam.
#include "fenwix/kit/desktop_shell.h"

#include <gtest/gtest.h>

#include "fw_test.h"
#include "gui_fakes.h"

using namespace fw::gui;

namespace {

// Drives the desktop functions through fake services that record opened targets, started programs
// and shown messages. A target that can be opened must reach the desktop without a message; one
// that cannot must return false and show exactly one. Temporary files supply the paths that exist.
TEST(DesktopShell, ExploreWebOpensOrSaysWhy) {
  fwgui::App();
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "notes.txt", "x");
  fwgui::Fakes f;
  const Services s = f.services();

  EXPECT_TRUE(ExploreWeb(s, QStringLiteral("mailto:help@example.org")));
  EXPECT_TRUE(ExploreWeb(s, QString::fromStdString((dir / "notes.txt").string())));
  EXPECT_EQ(f.desktop.opened.size(), 2u);
  EXPECT_TRUE(f.messages.shown.empty());

  struct Case {
    std::string target;
    bool desktopWorks;
    const char* says;
  };
  // A missing file in an existing folder is told apart from a missing folder, and both fail
  // although the desktop works. The web address fails only because the desktop refuses it.
  const Case cases[] = {
      {(dir / "missing.txt").string(), true, "Error ExploreWeb\rError: File not found"},
      {(dir / "no" / "such" / "file.txt").string(), true, "Error ExploreWeb\rError: Directory not"},
      {"https://example.org/fixes", false, "Error ExploreWeb\rError Nr: 31 in ShellExecute"},
  };
  for (const auto& c : cases) {
    f.messages.shown.clear();
    f.desktop.works = c.desktopWorks;
    EXPECT_FALSE(ExploreWeb(s, QString::fromStdString(c.target))) << c.target;
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0], QString::fromLatin1(c.says));
  }
}

TEST(DesktopShell, ErrorTexts) {
  EXPECT_EQ(ExploreWebErrorText(0), "Error: Out of Memory");
  EXPECT_EQ(ExploreWebErrorText(11), "Fehler: Wrong format in EXE");
  // A code without a text of its own is reported by its number, as 31 is above.
  EXPECT_EQ(ExploreWebErrorText(5), "Error Nr: 5 in ShellExecute");
}

TEST(DesktopShell, RunProgramCutsItsTextsAndOpensDocuments) {
  fwgui::App();
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "report.txt", "x");
  fwgui::Fakes f;
  const Services s = f.services();
  EXPECT_TRUE(RunProgram(s, QStringLiteral("/usr/bin/true"), QStringLiteral("-a \"b c\""),
                         QString(100, QLatin1Char('d'))));
  ASSERT_EQ(f.desktop.started.size(), 1u);
  // The quoted part arrives as one argument without its quotes, so there are two, -a and b c; the
  // 100 letters are cut to 79.
  EXPECT_EQ(f.desktop.started[0], "/usr/bin/true|-a,b c|" + QString(79, QLatin1Char('d')));
  EXPECT_TRUE(RunProgram(s, QString::fromStdString((dir / "report.txt").string()), {}, {}));
  // A document goes to the desktop to be opened, not to the list of started programs.
  EXPECT_EQ(f.desktop.opened.size(), 1u);
  f.desktop.association = QStringLiteral("browser.desktop");
  EXPECT_EQ(GetAssociatedProgram(s, QStringLiteral("HTM")), "browser.desktop");
  EXPECT_TRUE(OpenWebPage(s, QStringLiteral("https://example.org")));
  EXPECT_EQ(f.desktop.opened.back(), "https://example.org");
}

}  // namespace

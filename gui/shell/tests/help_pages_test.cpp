// The help pages: every help context number that the program's windows and dialogs send
// has a page (and the place in it) in the pages installed in the program folder; F1 and
// the Help button of a dialog open its page; numbers without a page, and a program folder
// without the pages, are said plainly.
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fenwix/dialogs/import_export_fields.h"
#include "fenwix/dialogs/message_forms.h"
#include "fenwix/dialogs/modify_fields.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/kit/help_service.h"
#include "fw_test.h"
#include "gui_fakes.h"

namespace {

using fw::gui::BrowserHelpService;
using fw::gui::HelpIndex;
namespace fs = std::filesystem;

std::string HelpFolder() { return (fwtest::programDir() / "help").string() + "/"; }

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The help context numbers of the code: every constant named k...Help... and the numbers
// that the tables of transformations, relativizations, file formats and hint dialogs hold.
std::map<int, std::string> ContextsInCode() {
  std::map<int, std::string> found;
  const QRegularExpression constant(QStringLiteral(R"(\bk\w*Help\w*\s*=\s*(\d+)\s*;)"));
  for (const char* top : {"gui", "model"}) {
    for (const auto& e : fs::recursive_directory_iterator(fwtest::sourceDir() / top)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      if (e.path().string().find("/tests/") != std::string::npos) continue;
      const QString text = QString::fromStdString(ReadAll(e.path()));
      for (auto it = constant.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found.emplace(m.captured(1).toInt(), e.path().filename().string());
      }
    }
  }
  using namespace fw::dialogs;
  for (int tag = 1; tag <= 5; ++tag)
    if (const TransformationInfo* t = TransformationOf(tag)) found.emplace(t->helpContext, t->name);
  for (const RelativizationInfo& r : Relativizations()) found.emplace(r.helpContext, r.dialogName);
  for (int code = 0; code < kFileFormatCount; ++code) {
    found.emplace(FormatInfo(code)->importHelpContext, FormatInfo(code)->titleName);
    found.emplace(FormatInfo(code)->exportHelpContext, FormatInfo(code)->titleName);
  }
  for (int kind = 0; kind <= static_cast<int>(HintKind::MatchingNames); ++kind) {
    const HintSpec& h = HintSpecOf(static_cast<HintKind>(kind));
    found.emplace(h.helpContext, h.className);
  }
  found.emplace(1017, "print dialog");
  found.erase(0);  // no help
  return found;
}

TEST(HelpPages, EveryContextInTheCodeHasItsPage) {
  const HelpIndex index = HelpIndex::Load(HelpFolder());
  ASSERT_FALSE(index.Empty()) << "no " << fw::gui::kHelpIndexFile << " in " << HelpFolder();
  const std::map<int, std::string> contexts = ContextsInCode();
  ASSERT_GT(contexts.size(), 80u);  // the scan found the constants
  for (const auto& [context, where] : contexts) {
    const std::optional<std::string> page = index.PageOf(context);
    ASSERT_TRUE(page) << "help context " << context << " (" << where << ") has no page";
    const std::size_t hash = page->find('#');
    const std::string html = ReadAll(HelpFolder() + page->substr(0, hash));
    ASSERT_FALSE(html.empty()) << *page << " for help context " << context;
    if (hash != std::string::npos) {
      EXPECT_NE(html.find("name=\"" + page->substr(hash + 1) + "\""), std::string::npos) << *page;
    }
  }
  // The pages of the main window, the analysis commands and the graph windows.
  for (const char* page :
       {"index.html", "howto.html", "nms.html", "pca.html", "cluster.html", "mrpp.html",
        "graph2d.html", "graph3d.html", "dendrogram.html", "scree.html", "scatterplot.html"})
    EXPECT_TRUE(fs::is_regular_file(HelpFolder() + page)) << page;
}

TEST(HelpPages, IndexLines) {
  const HelpIndex index = HelpIndex::Parse(
      "# comment\n4029 nms.html#setup  NMS setup\n\nx y\n12a z.html\n1 index.html\n");
  EXPECT_EQ(index.Entries().size(), 2u);
  EXPECT_EQ(index.PageOf(4029), "nms.html#setup");
  EXPECT_EQ(index.PageOf(1), "index.html");
  EXPECT_FALSE(index.PageOf(12));
}

TEST(HelpPages, F1InTheNmsSetupOpensTheNmsPage) {
  fwgui::App();
  fwgui::FakeMessages messages;
  BrowserHelpService help(HelpFolder(), messages);
  fw::model::AnalysisOptions options;
  fw::model::HistoryList history;
  fw::dialogs::NmsSetupContext c;
  c.dialog = {&messages, &help, &options};
  c.coordinatesHistory = &history;
  c.colEntity = "Species";
  fw::dialogs::TNMSSetupForm form(c);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_F1);
  ASSERT_NE(help.Browser(), nullptr);
  EXPECT_TRUE(help.Window()->isVisible());
  EXPECT_EQ(help.Browser()->source().fileName(), QStringLiteral("nms.html"));
  EXPECT_EQ(help.Browser()->source().fragment(), QStringLiteral("setup"));
  EXPECT_TRUE(help.Browser()->toPlainText().contains(QStringLiteral("stress")));

  // The Help button of the random-numbers page asks for its own place.
  help.ShowContext(fw::dialogs::kRandomNumbersHelpContext);
  EXPECT_EQ(help.Browser()->source().fragment(), QStringLiteral("random"));
  EXPECT_TRUE(messages.shown.empty());
  help.Quit();
  EXPECT_EQ(help.Window(), nullptr);
}

TEST(HelpPages, MissingPagesAreSaidPlainly) {
  fwgui::App();
  fwgui::FakeMessages messages;
  BrowserHelpService help(HelpFolder(), messages);
  help.ShowContext(99999);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0],
            QStringLiteral("There is no help page for this topic (help context 99999)."));
  EXPECT_EQ(help.Window(), nullptr);

  fwtest::TempDir empty;
  BrowserHelpService none(empty.path().string(), messages);
  none.ShowContext(1);
  EXPECT_TRUE(messages.shown.back().contains(QStringLiteral("The help pages were not found in")));
  none.HowToUse();
  EXPECT_TRUE(messages.shown.back().contains(QStringLiteral("The help pages were not found in")));
}

}  // namespace

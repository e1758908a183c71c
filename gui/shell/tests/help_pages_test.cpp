// The help pages: every help context number that the program's windows and dialogs send
// opens its page (at the place in it) from the pages installed in the program folder; F1 and
// the Help button of a dialog open its page; numbers without a page, and a program folder
// without the pages, are said plainly.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fenwix/dialogs/import_export_fields.h"
#include "fenwix/dialogs/message_forms.h"
#include "fenwix/dialogs/modify_fields.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/graph/graph_help.h"
#include "fenwix/kit/help_service.h"
#include "fenwix/results_gui/window_help.h"
#include "fw_test.h"
#include "gui_fakes.h"
#include "main_window.h"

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

// Whether the page shown has a place of that name (an <a name=...>).
bool HasAnchor(const QTextDocument& document, const QString& name) {
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().anchorNames().contains(name)) return true;
  return false;
}

// The help context numbers of the code: every constant named k...Help... (a table of them
// included), every number handed straight to the help (ShowHelp, ShowContext,
// SetHelpContext, AddHelpKey, a dialog's buttons with Help, the help property of a form, a
// helpContext default, a menu entry's "HelpContext"), and the numbers that the tables of
// transformations, relativizations, file formats and hint dialogs hold, and the tables of
// the 2-D graph's and the result windows' help pages.
std::map<int, std::string> ContextsInCode() {
  std::map<int, std::string> found;
  const QRegularExpression patterns[] = {
      QRegularExpression(QStringLiteral(R"(\bk\w*Help\w*\s*=\s*(\d+)\b)")),
      QRegularExpression(
          QStringLiteral(R"(\b(?:ShowHelp|ShowContext|SetHelpContext)\(\s*(\d+)\s*\))")),
      QRegularExpression(QStringLiteral(R"(\bAddHelpKey\([^;()]*,\s*(\d+)\s*\))")),
      QRegularExpression(QStringLiteral(R"(\b\w*HelpButtons\([^;()]*,\s*(\d+)\s*\))")),
      QRegularExpression(QStringLiteral(R"(\bk\w*Help\w*Property\s*,\s*(\d+)\b)")),
      QRegularExpression(QStringLiteral(R"(\b[hH]elpContext\s*=\s*(\d+)\b)")),
      QRegularExpression(QStringLiteral(R"("HelpContext"\)?,\s*(\d+)\b)"))};
  for (const char* top : {"gui", "model"}) {
    for (const auto& e : fs::recursive_directory_iterator(fwtest::sourceDir() / top)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      if (e.path().string().find("/tests/") != std::string::npos) continue;
      const QString text = QString::fromStdString(ReadAll(e.path()));
      // A table of contexts: every number between its braces.
      static const QRegularExpression table(
          QStringLiteral(R"(\bk\w*Help\w*\s*\[\s*\d*\s*\]\s*=\s*\{([^}]*)\})"));
      static const QRegularExpression number(QStringLiteral(R"(\b\d+\b)"));
      for (auto it = table.globalMatch(text); it.hasNext();)
        for (auto n = number.globalMatch(it.next().captured(1)); n.hasNext();)
          found.emplace(n.next().captured(0).toInt(), e.path().filename().string());
      for (const QRegularExpression& pattern : patterns)
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
          const QRegularExpressionMatch m = it.next();
          found.emplace(m.captured(1).toInt(), e.path().filename().string());
        }
    }
  }
  for (const fw::graph::GraphHelpPage& p : fw::graph::kGraphHelpPages)
    found.emplace(p.context, std::string(p.form));
  for (const fw::results_gui::ResultWindowPage& p : fw::results_gui::kResultWindowPages)
    found.emplace(p.context, std::string(p.window));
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
  found.erase(0);  // no help
  return found;
}

// Every context the code uses, and every line of the index, opens in the help window on
// its page, at its place when it names one, and that place is in the page.
TEST(HelpPages, EveryContextInTheCodeOpensItsPageAtItsPlace) {
  fwgui::App();
  const HelpIndex index = HelpIndex::Load(HelpFolder());
  ASSERT_FALSE(index.Empty()) << "no " << fw::gui::kHelpIndexFile << " in " << HelpFolder();
  std::map<int, std::string> contexts = ContextsInCode();
  ASSERT_GT(contexts.size(), 100u);  // the scan found the constants
  // What the scan must find: numbers written in each of the ways it looks for.
  for (int context : {1, 15, 18, 3030, 3031, 4511, 4521, 4527, 4538, 4543, 4580, 4589, 11003})
    EXPECT_TRUE(contexts.count(context)) << context;
  for (const auto& [context, page] : index.Entries()) contexts.emplace(context, "contexts.txt");
  fwgui::FakeMessages messages;
  BrowserHelpService help(HelpFolder(), messages);
  for (const auto& [context, where] : contexts) {
    SCOPED_TRACE("help context " + std::to_string(context) + " (" + where + ")");
    const std::optional<std::string> page = index.PageOf(context);
    ASSERT_TRUE(page) << "no page";
    const std::size_t hash = page->find('#');
    const std::string file = page->substr(0, hash);
    const std::string anchor = hash == std::string::npos ? "" : page->substr(hash + 1);
    help.ShowContext(context);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.back().toStdString();
    ASSERT_NE(help.Browser(), nullptr);
    EXPECT_EQ(help.Browser()->source().fileName().toStdString(), file);
    EXPECT_EQ(help.Browser()->source().fragment().toStdString(), anchor);
    if (!anchor.empty()) {
      EXPECT_TRUE(HasAnchor(*help.Browser()->document(), QString::fromStdString(anchor)))
          << *page << " has no place \"" << anchor << "\"";
    }
  }
  help.Quit();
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
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, fwtest::kHangLimitMs));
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

// A menu entry's caption as the pages write it: without the accelerator mark, the
// shortcut, or a trailing "..." or ":".
QString Caption(const QAction* a) {
  QString c = a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')).trimmed();
  while (c.endsWith(QLatin1Char('.')) || c.endsWith(QLatin1Char(':'))) c.chop(1);
  return c.trimmed();
}

// A path a page writes, followed through the menus: the step that names no entry (empty
// when every step does) and where the path ends in the text.
struct Walk {
  QString unknown;
  qsizetype end = 0;
};

// Follows the path at `at` in `text` after a menu's caption (" > Open > Main Matrix (F7)
// opens ...") from that menu: each step must begin with the caption of an entry of the
// menu reached so far (the longest that fits, ending at a word's end).
Walk Follow(const QMenu* menu, const QString& text, qsizetype at) {
  const QString sep = QStringLiteral(" > ");
  while (QStringView(text).mid(at).startsWith(sep)) {
    at += sep.size();
    const QStringView rest = QStringView(text).mid(at);
    const QAction* entry = nullptr;
    qsizetype length = 0;
    for (const QAction* a : menu->actions()) {
      const QString c = Caption(a);
      if (!c.isEmpty() && c.size() > length && rest.startsWith(c) &&
          (rest.size() == c.size() || !rest.at(c.size()).isLetterOrNumber())) {
        entry = a;
        length = c.size();
      }
    }
    if (!entry) return {rest.left(40).toString(), at};
    at += length;
    if (!entry->menu()) break;
    menu = entry->menu();
  }
  return {{}, at};
}

// Every path through the main window's menus that a page writes ("Modify Data > Transpose
// Matrix") names the entries as the menus show them. The pages of the graph windows write
// paths through their own File, Edit, Graph, Groups, Options and Help menus as well: there
// only the paths through the menus the main window alone has must be the main window's.
TEST(HelpPages, MenuPathsNameTheMainWindowsEntries) {
  fwgui::MainWindow w;
  ASSERT_TRUE(w.Start());
  const std::set<QString> mainOnly{"Advisor",    "Modify Data", "Summary",
                                   "Ordination", "Tools",       "Window"};
  const std::set<std::string> graphPages{
      "dendrogram.html", "distributions.html", "dominance.html",     "graph2d.html",
      "graph3d.html",    "orderedmatrix.html", "scattermatrix.html", "scatterplot.html",
      "scree.html",      "speciescurves.html", "twowaydend.html"};
  int followed = 0;
  for (const auto& e : fs::directory_iterator(HelpFolder())) {
    if (e.path().extension() != ".html") continue;
    const std::string page = e.path().filename().string();
    QTextDocument document;
    document.setHtml(QString::fromUtf8(ReadAll(e.path())));
    const QString text = document.toPlainText().replace(QChar::Nbsp, QLatin1Char(' '));
    // The paths in the order they start; a caption inside a path ("Graph > Graph
    // Ordination > 2D") or a word starts none.
    std::map<qsizetype, const QAction*> starts;
    for (const QAction* top : w.form->menuBar()->actions()) {
      if (!top->menu()) continue;
      const QString start = Caption(top) + QStringLiteral(" > ");
      for (qsizetype at = text.indexOf(start); at >= 0; at = text.indexOf(start, at + 1))
        if (at == 0 || !text.at(at - 1).isLetterOrNumber()) starts.emplace(at, top);
    }
    qsizetype end = 0;
    for (const auto& [at, top] : starts) {
      if (at < end) continue;
      const Walk walk = Follow(top->menu(), text, at + Caption(top).size());
      end = walk.end;
      if (graphPages.count(page) && !mainOnly.count(Caption(top))) continue;
      ++followed;
      EXPECT_EQ(walk.unknown.toStdString(), "") << page << ": " << text.mid(at, 60).toStdString();
    }
  }
  EXPECT_GT(followed, 40);  // the pages were read and their paths found
}

// The headings and places of a page, as its reader sees them.
std::set<QString> HeadingsOf(const std::string& html) {
  std::set<QString> found;
  static const QRegularExpression heading(QStringLiteral(R"(<h[1-6][^>]*>(.*?)</h[1-6]>)"),
                                          QRegularExpression::DotMatchesEverythingOption);
  for (auto it = heading.globalMatch(QString::fromUtf8(html)); it.hasNext();) {
    QTextDocument d;
    d.setHtml(it.next().captured(1));
    found.insert(d.toPlainText().simplified());
  }
  return found;
}

// Every pointer to a help page that a message or a page gives ("See Help | Frequently Asked
// Questions | FAQ on NMS"), wherever it stands in the program's sources, the engines' error
// table or the pages, leads there: its first step is an entry of the main window's Help menu,
// and what follows is a heading of the page that entry opens.
TEST(HelpPages, EveryPointerToAHelpPageLeadsToItsPlace) {
  fwgui::MainWindow w;
  ASSERT_TRUE(w.Start());
  fwgui::FakeHelp help;
  fwgui::TMainFormTestAccess::SetHelp(*w.form, &help);
  const QMenu* helpMenu = nullptr;
  for (const QAction* top : w.form->menuBar()->actions())
    if (top->menu() && Caption(top) == QStringLiteral("Help")) helpMenu = top->menu();
  ASSERT_NE(helpMenu, nullptr);
  const HelpIndex index = HelpIndex::Load(HelpFolder());

  static const QRegularExpression pointer(
      QStringLiteral(R"(\bHelp \| ([^|\n"\\]+?) \| ([^|\n"\\<]+))"));
  std::vector<std::pair<std::string, QRegularExpressionMatch>> pointers;
  const auto scan = [&](const fs::path& file) {
    const QString text = QString::fromUtf8(ReadAll(file));
    for (auto it = pointer.globalMatch(text); it.hasNext();)
      pointers.emplace_back(file.filename().string(), it.next());
  };
  for (const char* top : {"engines", "formats", "model", "gui", "tools"})
    for (const auto& e : fs::recursive_directory_iterator(fwtest::sourceDir() / top)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || e.path().string().find("/tests/") != std::string::npos) continue;
      if (ext == ".cpp" || ext == ".h" || ext == ".def" || ext == ".html") scan(e.path());
    }
  scan(fwtest::sourceDir() / "README.md");
  ASSERT_FALSE(pointers.empty());  // error 186 points at the FAQ on NMS

  for (const auto& [file, m] : pointers) {
    SCOPED_TRACE(file + ": " + m.captured(0).toStdString());
    const QAction* entry = nullptr;
    for (QAction* a : helpMenu->actions())
      if (!a->menu() && Caption(a) == m.captured(1).trimmed()) entry = a;
    ASSERT_NE(entry, nullptr) << "no entry of the Help menu is called that";
    help.contexts.clear();
    const_cast<QAction*>(entry)->trigger();
    ASSERT_EQ(help.contexts.size(), 1u) << "the entry opens no help page";
    const std::optional<std::string> page = index.PageOf(help.contexts[0]);
    ASSERT_TRUE(page);
    const std::string html = ReadAll(HelpFolder() + page->substr(0, page->find('#')));
    EXPECT_TRUE(HeadingsOf(html).count(m.captured(2).simplified()))
        << *page << " has no heading \"" << m.captured(2).toStdString() << "\"";
  }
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

// The program's help pages and their window (see help_service.h).
#include "fenwix/kit/help_service.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <charconv>
#include <sstream>

#include "fenwix/model/shell_messages.h"
#include "fenwix/platform/files.h"

namespace fw::gui {

namespace {

// Turns help context numbers into pages and shows them in a single browser window. ShowContext
// looks the number up in an index that is read on first need, and Show finds the file, builds the
// window if there is none and loads the page. A number without a page, or a page without a file,
// ends in a message instead. Paths are made by plain joining, so the folder has to end in a slash.
// Closing the window deletes it, and the next page builds a new one.
constexpr int kContentsContext = 1;  // the main window's page, the help's contents

// The window that shows the pages: Contents, Back and Forward over the browser; Escape
// closes it.
QWidget* MakeHelpWindow(QTextBrowser*& browser) {
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setObjectName(QStringLiteral("HelpForm"));
  window->setWindowTitle(QStringLiteral("Fenwix Help"));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->resize(760, 640);
  auto* layout = new QVBoxLayout(window);
  auto* buttons = new QHBoxLayout;
  auto button = [window, buttons](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), window);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* contents = button("ContentsButton", "&Contents");
  QPushButton* back = button("BackButton", "&Back");
  QPushButton* forward = button("ForwardButton", "&Forward");
  buttons->addStretch();
  layout->addLayout(buttons);
  browser = new QTextBrowser(window);
  browser->setObjectName(QStringLiteral("HelpBrowser"));
  // Web links go to the desktop's browser; only the help's own pages load here.
  browser->setOpenExternalLinks(true);
  layout->addWidget(browser);
  QTextBrowser* b = browser;
  QObject::connect(back, &QPushButton::clicked, b, &QTextBrowser::backward);
  QObject::connect(forward, &QPushButton::clicked, b, &QTextBrowser::forward);
  QObject::connect(b, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  QObject::connect(b, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
  QObject::connect(contents, &QPushButton::clicked, b, &QTextBrowser::home);
  // The two signals above report later changes only, so the buttons start disabled to match the
  // empty history.
  back->setEnabled(false);
  forward->setEnabled(false);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
  return window;
}

// A modal dialog blocks every window that is not its own: while one runs, the help window
// belongs to it, and goes back to standing alone when the dialog closes.
void KeepUsable(QWidget* window) {
  QWidget* owner = QApplication::activeModalWidget();
  // With no modal window owner is null, which equals the parent of a window standing alone, so
  // nothing is done then.
  if (owner == window || window->parentWidget() == owner) return;
  // setParent hides a window, so its visibility is noted first and restored after the move.
  const bool shown = window->isVisible();
  window->setParent(owner, Qt::Window);
  if (auto* dialog = qobject_cast<QDialog*>(owner)) {
    // The window must leave the dialog before the dialog is destroyed, or it would be deleted as
    // its child. Passing window as context drops the connection if the help is closed first.
    QObject::connect(dialog, &QDialog::finished, window, [window] {
      const bool again = window->isVisible();
      window->setParent(nullptr, Qt::Window);
      if (again) window->show();
    });
  }
  if (shown) window->show();
}

}  // namespace

HelpIndex HelpIndex::Parse(const std::string& text) {
  HelpIndex index;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string number, page;
    // Blank lines, lines with a single word and lines starting with '#' are skipped; words after
    // the second are ignored.
    if (!(words >> number >> page) || number[0] == '#') continue;
    int context = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), context);
    // The whole word must be a number that fits an int: "12a" stops at 'a' and is dropped. When a
    // number comes twice, the later line wins.
    if (ec != std::errc() || end != number.data() + number.size()) continue;
    index.entries_[context] = page;
  }
  return index;
}

// An empty folder name and an unreadable index file both give an empty index, which ShowContext
// reports in its own way.
HelpIndex HelpIndex::Load(const std::string& folder) {
  if (folder.empty()) return {};
  const auto text = platform::ReadWholeFile(folder + kHelpIndexFile);
  if (!text) return {};
  return Parse(*text);
}

std::optional<std::string> HelpIndex::PageOf(int context) const {
  const auto it = entries_.find(context);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

std::string ProgramHelpFolder() {
  return (QCoreApplication::applicationDirPath() + QStringLiteral("/help/")).toStdString();
}

BrowserHelpService::BrowserHelpService(std::string folder, MessageService& messages)
    : folder_(std::move(folder)), messages_(messages) {
  // An empty folder stays empty, since a lone slash would mean the root of the file system.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

BrowserHelpService::~BrowserHelpService() { Quit(); }

QTextBrowser* BrowserHelpService::Browser() const { return browser_.data(); }

const HelpIndex& BrowserHelpService::Index() {
  // An empty index is read again on the next call, so pages put in place while the program runs
  // are found.
  if (!index_ || index_->Empty()) index_ = HelpIndex::Load(folder_);
  return *index_;
}

void BrowserHelpService::ShowContext(int context) {
  const HelpIndex& index = Index();
  if (index.Empty()) {
    messages_.Show(QString::fromStdString(model::msg::NoHelpPage(context) + "\r" +
                                          model::msg::NoHelpPages(folder_)),
                   MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  const std::optional<std::string> page = index.PageOf(context);
  if (!page || !Show(*page))
    messages_.Show(QString::fromStdString(model::msg::NoHelpPage(context)), MsgIcon::Information,
                   MsgButtons::Ok);
}

void BrowserHelpService::HowToUse() {
  if (!Show(kHowToUsePage))
    messages_.Show(QString::fromStdString(model::msg::NoHelpPages(folder_)), MsgIcon::Information,
                   MsgButtons::Ok);
}

bool BrowserHelpService::Show(const std::string& page) {
  // "print.htm#setup" splits into the file "print.htm" and the fragment "setup"; without '#'
  // substr takes the whole name.
  const std::size_t hash = page.find('#');
  const std::string file = folder_ + page.substr(0, hash);
  // Tested before the window is made, so a missing page opens nothing and the caller can show its
  // message.
  if (!QFileInfo(QString::fromStdString(file)).isFile()) return false;
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
  if (hash != std::string::npos) url.setFragment(QString::fromStdString(page.substr(hash + 1)));
  if (!window_) {
    QTextBrowser* browser = nullptr;
    window_ = MakeHelpWindow(browser);
    browser_ = browser;
    // The contents page is where "Contents" leads: set it as the first source.
    if (const auto home = Index().PageOf(kContentsContext))
      browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(folder_ + *home)));
    browser_->clearHistory();
  }
  // Comes before show(), so that under a modal dialog the window appears already usable.
  KeepUsable(window_);
  browser_->setSource(url);
  window_->show();
  window_->raise();
  window_->activateWindow();
  return true;
}

void BrowserHelpService::Quit() {
  if (window_) {
    window_->close();
    // close() only schedules the deletion for the event loop, which may not run again at exit, so
    // the window is deleted here at once.
    delete window_.data();
  }
}

}  // namespace fw::gui

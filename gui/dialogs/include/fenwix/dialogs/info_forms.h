// The three information windows of the Help menu: "About" (the program's title, icon,
// ownership notices and the suggested citation with its version line), "Technical Help"
// (how to ask for help, the version to quote, where to write) and "Internet Support"
// (where corrections are published). Each shows the version of the build it belongs to.
// The place a user is sent to is the project's README; when the program cannot find it,
// the window leaves that link out rather than offer a dead one. Opening it goes through
// the desktop seam (ExploreWeb and OpenWebPage), whose failures are told in a message box.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace fw::gui {
class HelpService;
struct Services;
}  // namespace fw::gui

namespace fw::dialogs {

inline constexpr int kTechnicalHelpHelpContext = 11004;
inline constexpr int kAboutHelpContext = 11005;
inline constexpr int kInternetHelpContext = 11006;

// What the windows say about the program they belong to.
struct ProgramFacts {
  QString title;    // "Fenwix5"
  QString version;  // "5.0"
  QString readme;   // the project's README file; empty when not found
};

// "About": Escape and "OK" close it; F1 opens its help page.
class TAboutForm final : public QDialog {
 public:
  TAboutForm(const ProgramFacts& facts, gui::HelpService* help, QWidget* parent = nullptr);
  QLabel* TitleLabel = nullptr;
  QLabel* IconLabel = nullptr;
  QLabel* NoticeLabel1 = nullptr;
  QLabel* NoticeLabel2 = nullptr;
  QPlainTextEdit* CitationMemo = nullptr;  // in the box "Suggested Citation"
  QPushButton* OKButton = nullptr;
};

// What Technical Help and Internet Support share: a text, the version label, the link
// to the README (none when it is not found) and "OK", "&Help".
class TSupportForm : public QDialog {
 public:
  QLabel* VersionLabel = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  TSupportForm(const ProgramFacts& facts, const gui::Services& services, const char* className,
               const char* caption, QWidget* parent);
  // Adds the text, the version and, under `linkIntro`, the link to the README.
  QLabel* Build(const char* textName, const QString& text, const char* linkName,
                const char* linkIntro, int helpContext);
  const gui::Services& services_;
  QString readme_;
  const ProgramFacts facts_;
};

// "Technical Help": the README as the place to look first.
class TTechnicalHelpForm final : public TSupportForm {
 public:
  TTechnicalHelpForm(const ProgramFacts& facts, const gui::Services& services,
                     QWidget* parent = nullptr);
  QLabel* SupportLabel = nullptr;
  QLabel* ReadmeLabel = nullptr;
  void ReadmeLabelClick();
};

// "Internet Support": the project's page, opened as a web page.
class TInternetForm final : public TSupportForm {
 public:
  TInternetForm(const ProgramFacts& facts, const gui::Services& services,
                QWidget* parent = nullptr);
  QLabel* InfoLabel = nullptr;
  QLabel* WebLabel = nullptr;
  void WebLabelClick();
};

}  // namespace fw::dialogs

// The three information windows of the Help menu: "About" (the program's title, icon,
// ownership notices and the suggested citation with its version line), "Technical Help"
// (how to ask for help, the version to quote, and where to write in three boxes: postal
// address, e-mail, fax) and "Internet Support" (the project's page and where fixes are
// published). Each shows the version of the build it belongs to. The project's page and
// its fixes are its README; when the program cannot find it, the window leaves those
// links out rather than offer dead ones, and an e-mail address is offered only when the
// build was given one (FW_SUPPORT_MAIL); the postal and fax boxes say that this copy has
// none. Opening a link goes through the desktop seam (ExploreWeb for the
// mail program, OpenWebPage for pages), whose failures are told in a message box.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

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
  QString title;        // "Fenwix5"
  QString version;      // "5.0"
  QString readme;       // the project's README file; empty when not found
  QString supportMail;  // where fault reports are mailed; empty when the build names none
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

// What Technical Help and Internet Support share: a text, the version label and "OK",
// "&Help".
class TSupportForm : public QDialog {
 public:
  QLabel* VersionLabel = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  TSupportForm(const ProgramFacts& facts, const gui::Services& services, const char* className,
               const char* caption, QWidget* parent);
  // The text and the version label; the caller adds its own part to the layout, then Finish
  // puts the buttons below.
  QVBoxLayout* Begin(const char* textName, const QString& text);
  void Finish(QVBoxLayout* layout, int helpContext);
  // A clickable link to `target` shown as `shown` (rich text, opened by the caller).
  QLabel* Link(QWidget* parent, const char* name, const QString& target, const QString& shown);
  const gui::Services& services_;
  const ProgramFacts facts_;
};

// "Technical Help": the boxes "Postal address", "E-mail" and "Fax". A click on the e-mail
// address opens a new message to it in the user's mail program.
class TTechnicalHelpForm final : public TSupportForm {
 public:
  TTechnicalHelpForm(const ProgramFacts& facts, const gui::Services& services,
                     QWidget* parent = nullptr);
  QLabel* SupportLabel = nullptr;
  QLabel* AddressLabel = nullptr;
  QLabel* EmailLabel = nullptr;  // a link only when the build names an address
  QLabel* FaxLabel = nullptr;
  void EmailLabelClick();
};

// "Internet Support": the project's page and the page of its fixes, each opened in the
// desktop's program for web pages (both left out when the README is not found).
class TInternetForm final : public TSupportForm {
 public:
  TInternetForm(const ProgramFacts& facts, const gui::Services& services,
                QWidget* parent = nullptr);
  QLabel* InfoLabel = nullptr;
  QLabel* WebLabel = nullptr;
  QLabel* FixesEdit = nullptr;
  void WebLabelClick();
  void FixesEditClick();
};

}  // namespace fw::dialogs

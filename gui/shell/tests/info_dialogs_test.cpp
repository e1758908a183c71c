// The Help menu's information windows opened from the main window's menu: each shows the
// build's version, About's citation carries it as its third line, Technical Support has its
// three boxes and mails the address a build names, and Internet Support opens the
// project's README and its folder through the desktop (left out when the program finds
// no README). The Preferences' View button of the
// matching-names message shows its example text.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <filesystem>
#include <memory>

#include "fenwix/dialogs/info_forms.h"
#include "fenwix/dialogs/message_forms.h"
#include "fenwix/dialogs/preferences_form.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/shell/main_form.h"
#include "fw_test.h"
#include "gui_fakes.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
using fw::dialogs::TAboutForm;
using fw::dialogs::TInternetForm;
using fw::dialogs::TTechnicalHelpForm;
namespace fs = std::filesystem;

const QString kVersion =
    QStringLiteral("Version ") + QString::fromLatin1(fw::model::msg::kVersionText);

TEST(InformationDialogs, EachOpensFromTheHelpMenuWithTheVersionAndTheReadme) {
  fwgui::MainWindow w;
  ASSERT_TRUE(w.Start());
  const QString readme =
      QString::fromStdString(fs::weakly_canonical(fwtest::sourceDir() / "README.md").string());
  const QString project =
      QString::fromStdString(fs::weakly_canonical(fwtest::sourceDir()).string());
  QStringList citation, versions, boxes;
  w.f.dialogs.script.push_back([&](QDialog& d) {
    auto& about = dynamic_cast<TAboutForm&>(d);
    citation = about.CitationMemo->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(about.TitleLabel->text(), "Fenwix5");
    return int(mrOk);
  });
  w.f.dialogs.script.push_back([&](QDialog& d) {
    auto& tech = dynamic_cast<TTechnicalHelpForm&>(d);
    versions << tech.VersionLabel->text();
    for (QLabel* l : {tech.AddressLabel, tech.EmailLabel, tech.FaxLabel})
      boxes << qobject_cast<QGroupBox*>(l->parentWidget())->title();
    // This build names no address: each box says plainly that there is none, the text
    // above them says where to turn instead, and the e-mail box opens nothing.
    for (QLabel* l : {tech.AddressLabel, tech.EmailLabel, tech.FaxLabel})
      EXPECT_TRUE(l->text().startsWith(QStringLiteral("None: this copy ")))
          << l->text().toStdString();
    EXPECT_TRUE(tech.SupportLabel->text().startsWith(
        QStringLiteral("This copy names no place to send questions")));
    EXPECT_FALSE(tech.EmailLabel->text().contains(QStringLiteral("mailto:")));
    tech.EmailLabelClick();
    tech.HelpButton->click();
    return int(mrOk);
  });
  w.f.dialogs.script.push_back([&](QDialog& d) {
    auto& web = dynamic_cast<TInternetForm&>(d);
    versions << web.VersionLabel->text();
    EXPECT_TRUE(web.WebLabel->text().contains(readme)) << web.WebLabel->text().toStdString();
    web.WebLabelClick();
    web.FixesEditClick();
    return int(mrOk);
  });
  for (const char* item : {"About1", "TechnicalSupport1", "InternetSupport1"}) {
    QAction* a = w.form->MenuItem(QString::fromLatin1(item));
    ASSERT_NE(a, nullptr) << item;
    EXPECT_TRUE(a->isEnabled()) << item;
    a->trigger();
  }
  EXPECT_EQ(w.f.dialogs.shown,
            (std::vector<QString>{"TAboutForm", "TTechnicalHelpForm", "TInternetForm"}));
  EXPECT_EQ(w.f.dialogs.titles,
            (std::vector<QString>{"About", "Technical Help", "Internet Support"}));
  ASSERT_GE(citation.size(), 3);
  EXPECT_EQ(citation[2], kVersion);
  EXPECT_EQ(versions, (QStringList{kVersion, kVersion}));
  EXPECT_EQ(boxes, (QStringList{"Postal address", "E-mail", "Fax"}));
  EXPECT_EQ(w.f.desktop.opened, (std::vector<QString>{readme, project}));
  // Nothing said "not available".
  for (const QString& m : w.f.messages.shown)
    EXPECT_FALSE(m.contains(QStringLiteral("not available"))) << m.toStdString();
  w.Close();
}

// A build that names an address: a click on it starts a message in the mail program, and
// a desktop that cannot start one is told in the error box.
TEST(InformationDialogs, TheEmailAddressOpensANewMessage) {
  fwgui::App();
  fwgui::Fakes fakes;
  const fw::gui::Services services = fakes.services();
  const fw::dialogs::ProgramFacts facts{
      QStringLiteral("Fenwix5"), QStringLiteral("5.0"), {}, QStringLiteral("faults@fenwix.test")};
  TTechnicalHelpForm tech(facts, services);
  EXPECT_TRUE(tech.EmailLabel->text().contains(QStringLiteral("mailto:faults@fenwix.test")));
  EXPECT_TRUE(tech.SupportLabel->text().startsWith(
      QStringLiteral("Questions and reports of faults are answered by e-mail.")));
  emit tech.EmailLabel->linkActivated(QStringLiteral("mailto:faults@fenwix.test"));
  EXPECT_EQ(fakes.desktop.opened, std::vector<QString>{"mailto:faults@fenwix.test"});
  EXPECT_TRUE(fakes.messages.shown.empty());
  fakes.desktop.works = false;
  tech.EmailLabelClick();
  ASSERT_EQ(fakes.messages.shown.size(), 1u);
  EXPECT_TRUE(fakes.messages.shown[0].startsWith(QStringLiteral("Error ExploreWeb")));
}

// A program folder with no README near it: the windows leave the link out.
TEST(InformationDialogs, NoReadmeNoLink) {
  fwtest::TempDir bin;
  fs::create_directories(bin / "a" / "b");
  fwgui::MainWindow w({.programDir = bin / "a" / "b"});
  ASSERT_TRUE(w.Start());
  bool checked = false;
  w.f.dialogs.script.push_back([&](QDialog& d) {
    auto& tech = dynamic_cast<TTechnicalHelpForm&>(d);
    tech.EmailLabelClick();
    return int(mrOk);
  });
  w.f.dialogs.script.push_back([&](QDialog& d) {
    auto& web = dynamic_cast<TInternetForm&>(d);
    EXPECT_EQ(web.WebLabel, nullptr);
    EXPECT_EQ(web.FixesEdit, nullptr);
    web.WebLabelClick();
    web.FixesEditClick();
    checked = true;
    return int(mrOk);
  });
  w.form->MenuItem(QStringLiteral("TechnicalSupport1"))->trigger();
  w.form->MenuItem(QStringLiteral("InternetSupport1"))->trigger();
  EXPECT_TRUE(checked);
  EXPECT_TRUE(w.f.desktop.opened.empty());
  w.Close();
}

// The windows' texts are paragraphs that their labels wrap at the window's width: no
// line of ours breaks a sentence in the middle.
TEST(InformationDialogs, TextsWrapAtTheWindowNotInTheMiddleOfASentence) {
  fwgui::App();
  fwgui::FakeHelp help;
  fwgui::FakeMessages messages;
  fw::gui::Services services;
  services.help = &help;
  services.messages = &messages;
  for (const QString& mail : {QString(), QStringLiteral("faults@fenwix.test")}) {
    const fw::dialogs::ProgramFacts facts{
        QStringLiteral("Fenwix5"), QStringLiteral("5.0"), {}, mail};
    TAboutForm about(facts, &help);
    TTechnicalHelpForm tech(facts, services);
    TInternetForm web(facts, services);
    for (QLabel* l : {about.NoticeLabel2, tech.SupportLabel, web.InfoLabel}) {
      SCOPED_TRACE(l->objectName().toStdString() + " " + mail.toStdString());
      EXPECT_FALSE(l->text().contains(QLatin1Char('\n'))) << l->text().toStdString();
      EXPECT_TRUE(l->wordWrap());
      EXPECT_TRUE(l->text().endsWith(QLatin1Char('.')));
    }
  }
}

// F1 in each window asks for the window's own help page, About's included.
TEST(InformationDialogs, F1AsksForEachWindowsHelpPage) {
  fwgui::App();
  fwgui::FakeHelp help;
  fwgui::FakeMessages messages;
  fw::gui::Services services;
  services.help = &help;
  services.messages = &messages;
  const fw::dialogs::ProgramFacts facts{QStringLiteral("Fenwix5"), QStringLiteral("5.0"), {}, {}};
  std::vector<std::pair<std::unique_ptr<QDialog>, int>> windows;
  windows.emplace_back(std::make_unique<TAboutForm>(facts, &help), 11005);
  windows.emplace_back(std::make_unique<TTechnicalHelpForm>(facts, services), 11004);
  windows.emplace_back(std::make_unique<TInternetForm>(facts, services), 11006);
  for (const auto& [window, context] : windows) {
    SCOPED_TRACE(window->objectName().toStdString());
    auto* key = window->findChild<QShortcut*>(QStringLiteral("HelpKey"));
    ASSERT_NE(key, nullptr);
    help.contexts.clear();
    emit key->activated();
    EXPECT_EQ(help.contexts, std::vector<int>{context});
  }
}

// Preferences > View beside "Matching Row Names" shows the message with its example.
TEST(InformationDialogs, MatchingNamesViewShowsTheExampleText) {
  fwgui::MainWindow w;
  ASSERT_TRUE(w.Start());
  QString shown;
  w.f.dialogs.script.push_back([&](QDialog& d) {
    auto& prefs = dynamic_cast<fw::dialogs::TMainOptionsForm&>(d);
    prefs.ViewButtons[6]->click();
    return int(mrCancel);
  });
  w.f.dialogs.script.push_back([&](QDialog& d) {
    shown = dynamic_cast<fw::dialogs::THintForm&>(d).MessageLabel->text();
    return int(mrOk);
  });
  w.form->MenuItem(QStringLiteral("Preferences"))->trigger();
  EXPECT_EQ(shown.toStdString(), fw::model::msg::kMatchingNamesExample);
  EXPECT_EQ(w.f.dialogs.shown.back(), "TMatchingNamesMsgForm");
  w.Close();
}

}  // namespace

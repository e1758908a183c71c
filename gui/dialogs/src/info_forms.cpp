// The information windows of the Help menu (see info_forms.h).
#include "fenwix/dialogs/info_forms.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fenwix/kit/desktop_shell.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/kit/seams.h"

namespace fw::dialogs {

namespace {

constexpr int kIconSize = 48;

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

// "OK" (and "&Help" when a help context is given) at the foot of a window.
QHBoxLayout* ButtonRow(QDialog& d, QPushButton*& ok, QPushButton** help,
                       const gui::Services* services, int helpContext) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  ok = NamedButton(&d, "OKButton", "OK");
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.done(gui::mrOk); });
  row->addWidget(ok);
  if (help) {
    *help = NamedButton(&d, "HelpButton", "&Help");
    gui::HelpService* service = services ? services->help : nullptr;
    QObject::connect(*help, &QPushButton::clicked, &d, [service, helpContext] {
      if (service) service->ShowContext(helpContext);
    });
    row->addWidget(*help);
    gui::AddHelpKey(&d, service, helpContext);
  }
  row->addStretch(1);
  return row;
}

QString VersionText(const ProgramFacts& facts) {
  return QStringLiteral("Version ") + facts.version;
}

}  // namespace

TAboutForm::TAboutForm(const ProgramFacts& facts, gui::HelpService* help, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TAboutForm"));
  setWindowTitle(QStringLiteral("About"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  IconLabel = NamedLabel(this, "IconLabel", {});
  IconLabel->setPixmap(QApplication::windowIcon().pixmap(kIconSize, kIconSize));
  top->addWidget(IconLabel);
  TitleLabel = NamedLabel(this, "TitleLabel", facts.title);
  QFont big = TitleLabel->font();
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  TitleLabel->setFont(big);
  top->addWidget(TitleLabel, 1);
  layout->addLayout(top);
  NoticeLabel1 =
      NamedLabel(this, "NoticeLabel1",
                 QStringLiteral("Multivariate analysis of ecological community data for Linux."));
  NoticeLabel2 =
      NamedLabel(this, "NoticeLabel2",
                 QStringLiteral("Copyright the %1 developers.  The program is distributed with its "
                                "source code;\nits README says how to build, run and test it.")
                     .arg(facts.title));
  layout->addWidget(NoticeLabel1);
  layout->addWidget(NoticeLabel2);
  auto* box = new QGroupBox(QStringLiteral("Suggested Citation"), this);
  box->setObjectName(QStringLiteral("CitationGroupBox"));
  auto* boxLayout = new QVBoxLayout(box);
  CitationMemo = new QPlainTextEdit(box);
  CitationMemo->setObjectName(QStringLiteral("CitationMemo"));
  CitationMemo->setReadOnly(true);
  QStringList citation{
      QStringLiteral("The %1 developers.").arg(facts.title),
      QStringLiteral("%1: Multivariate Analysis of Ecological Community Data.").arg(facts.title)};
  // The version is the citation's third line.
  citation.insert(2, VersionText(facts));
  CitationMemo->setPlainText(citation.join(QLatin1Char('\n')));
  CitationMemo->setFixedHeight(CitationMemo->fontMetrics().lineSpacing() * 6);
  boxLayout->addWidget(CitationMemo);
  layout->addWidget(box);
  layout->addLayout(ButtonRow(*this, OKButton, nullptr, nullptr, 0));
  gui::AddHelpKey(this, help, kAboutHelpContext);
  setMinimumWidth(460);
}

TSupportForm::TSupportForm(const ProgramFacts& facts, const gui::Services& services,
                           const char* className, const char* caption, QWidget* parent)
    : QDialog(parent), services_(services), readme_(facts.readme), facts_(facts) {
  setObjectName(QString::fromLatin1(className));
  setWindowTitle(QString::fromLatin1(caption));
}

QLabel* TSupportForm::Build(const char* textName, const QString& text, const char* linkName,
                            const char* linkIntro, int helpContext) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NamedLabel(this, textName, text));
  VersionLabel = NamedLabel(this, "VersionLabel", VersionText(facts_));
  layout->addWidget(VersionLabel);
  QLabel* link = nullptr;
  if (!readme_.isEmpty()) {
    layout->addWidget(NamedLabel(this, "LinkIntroLabel", QString::fromLatin1(linkIntro)));
    link = NamedLabel(this, linkName,
                      QStringLiteral("<a href=\"%1\">%1</a>").arg(readme_.toHtmlEscaped()));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setOpenExternalLinks(false);
    layout->addWidget(link);
  }
  layout->addLayout(ButtonRow(*this, OKButton, &HelpButton, &services_, helpContext));
  return link;
}

TTechnicalHelpForm::TTechnicalHelpForm(const ProgramFacts& facts, const gui::Services& services,
                                       QWidget* parent)
    : TSupportForm(facts, services, "TTechnicalHelpForm", "Technical Help", parent) {
  ReadmeLabel =
      Build("SupportLabel",
            QStringLiteral("Questions and reports of faults are answered in writing.  Please say\n"
                           "which version you use, what you did, and what the program showed\n"
                           "(the text of any message, and FENWIX.ERR from the working folder\n"
                           "after a failed analysis)."),
            "ReadmeLabel",
            "Where to look first: the project's README, how the program is built, run and tested",
            kTechnicalHelpHelpContext);
  SupportLabel = findChild<QLabel*>(QStringLiteral("SupportLabel"));
  if (ReadmeLabel)
    connect(ReadmeLabel, &QLabel::linkActivated, this, [this] { ReadmeLabelClick(); });
}

void TTechnicalHelpForm::ReadmeLabelClick() {
  if (!readme_.isEmpty()) gui::ExploreWeb(services_, readme_);
}

TInternetForm::TInternetForm(const ProgramFacts& facts, const gui::Services& services,
                             QWidget* parent)
    : TSupportForm(facts, services, "TInternetForm", "Internet Support", parent) {
  WebLabel = Build("InfoLabel",
                   QStringLiteral("Corrections to %1 are free and are published with its source\n"
                                  "code.  Quote the version below when you ask whether yours is\n"
                                  "the current one.")
                       .arg(facts.title),
                   "WebLabel", "The project's page:", kInternetHelpContext);
  InfoLabel = findChild<QLabel*>(QStringLiteral("InfoLabel"));
  if (WebLabel) connect(WebLabel, &QLabel::linkActivated, this, [this] { WebLabelClick(); });
}

void TInternetForm::WebLabelClick() {
  if (!readme_.isEmpty()) gui::OpenWebPage(services_, readme_);
}

}  // namespace fw::dialogs

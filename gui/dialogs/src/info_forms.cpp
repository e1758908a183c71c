// The information windows of the Help menu (see info_forms.h).
#include "fenwix/dialogs/info_forms.h"

#include <QApplication>
#include <QFileInfo>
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
#include "form_parts.h"

namespace fw::dialogs {

namespace {

using parts::NamedButton;

constexpr int kIconSize = 48;
constexpr int kSupportWidth = 440;  // about 70 characters a line in the usual dialog font

// The object name matters beyond styling: the support windows use it with findChild to get back
// the text label that Begin makes.
QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

// "OK" (and "&Help" when a help context is given) at the foot of a window.
QHBoxLayout* ButtonRow(QDialog& d, QPushButton*& ok, QPushButton** help,
                       const gui::Services* services, int helpContext) {
  // The row is returned without a parent, so the caller has to add it to the window's own layout,
  // which then owns it. ok, and *help when asked for, are set here for the caller's fields.
  auto* row = new QHBoxLayout;
  // This stretch and the one at the end share the spare width, which keeps the buttons in the
  // middle.
  row->addStretch(1);
  ok = NamedButton(&d, "OKButton", "OK");
  // The dialog is also the connection's context object, so the connection ends together with the
  // dialog that the lambda holds by reference.
  QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.done(gui::mrOk); });
  row->addWidget(ok);
  // A null help means no Help button and no help key from this function; TAboutForm takes that
  // path and adds its key itself.
  if (help) {
    *help = NamedButton(&d, "HelpButton", "&Help");
    // The service pointer is read once, while the window is built, and the lambda keeps that copy.
    // The service must therefore outlive the dialog. With no service the button still appears, but
    // a click does nothing.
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

// Builds the window from top to bottom: icon and title, two notices, the citation box, then the OK
// row. The facts are turned into label text here and are not needed by this code afterwards.
TAboutForm::TAboutForm(const ProgramFacts& facts, gui::HelpService* help, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TAboutForm"));
  setWindowTitle(QStringLiteral("About"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  IconLabel = NamedLabel(this, "IconLabel", {});
  // If the application has no window icon the pixmap is null and the label stays blank.
  IconLabel->setPixmap(QApplication::windowIcon().pixmap(kIconSize, kIconSize));
  top->addWidget(IconLabel);
  TitleLabel = NamedLabel(this, "TitleLabel", facts.title);
  QFont big = TitleLabel->font();
  // Twice the dialog's own font size, so the title follows the user's settings: a 10 point font
  // gives a 20 point title.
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
                                "source code; its README says how to build, run and test it.")
                     .arg(facts.title));
  NoticeLabel2->setWordWrap(true);
  layout->addWidget(NoticeLabel1);
  layout->addWidget(NoticeLabel2);
  auto* box = new QGroupBox(QStringLiteral("Suggested Citation"), this);
  box->setObjectName(QStringLiteral("CitationGroupBox"));
  auto* boxLayout = new QVBoxLayout(box);
  CitationMemo = new QPlainTextEdit(box);
  CitationMemo->setObjectName(QStringLiteral("CitationMemo"));
  CitationMemo->setReadOnly(true);
  // The list starts with exactly two entries, at 0 and 1, so the insert at position 2 below lands
  // at the end. Position 2 would be out of range if one of these entries were removed.
  QStringList citation{
      QStringLiteral("The %1 developers.").arg(facts.title),
      QStringLiteral("%1: Multivariate Analysis of Ecological Community Data.").arg(facts.title)};
  // The version is the citation's third line.
  citation.insert(2, VersionText(facts));
  CitationMemo->setPlainText(citation.join(QLatin1Char('\n')));
  // Three lines of citation get the height of six, which leaves room for lines that wrap and for
  // the frame. With a line spacing of 16 pixels the memo is 96 pixels high.
  CitationMemo->setFixedHeight(CitationMemo->fontMetrics().lineSpacing() * 6);
  boxLayout->addWidget(CitationMemo);
  layout->addWidget(box);
  // With null for the Help button neither the services nor the context number is used, hence the
  // null and the 0.
  layout->addLayout(ButtonRow(*this, OKButton, nullptr, nullptr, 0));
  // ButtonRow adds the help key only along with a Help button, so this window has to add its own.
  gui::AddHelpKey(this, help, kAboutHelpContext);
  setMinimumWidth(460);
}

// Sets the name and caption and keeps the facts and services for the click handlers, but builds no
// content. A derived constructor calls Begin, adds its own widgets to the layout it gets back, and
// calls Finish last.
TSupportForm::TSupportForm(const ProgramFacts& facts, const gui::Services& services,
                           const char* className, const char* caption, QWidget* parent)
    : QDialog(parent), services_(services), facts_(facts) {
  setObjectName(QString::fromLatin1(className));
  setWindowTitle(QString::fromLatin1(caption));
}

// The text is one paragraph that the label wraps at the window's width, never a line
// break of ours in the middle of a sentence.
QVBoxLayout* TSupportForm::Begin(const char* textName, const QString& text) {
  // This installs the layout on the dialog, and a widget takes only one, so Begin may run once per
  // window.
  auto* layout = new QVBoxLayout(this);
  QLabel* label = NamedLabel(this, textName, text);
  label->setWordWrap(true);
  layout->addWidget(label);
  setMinimumWidth(kSupportWidth);
  VersionLabel = NamedLabel(this, "VersionLabel", VersionText(facts_));
  layout->addWidget(VersionLabel);
  return layout;
}

// Adds the buttons below everything already in the layout, so it has to follow the derived form's
// own widgets. OKButton and HelpButton are set here and must not be used earlier.
void TSupportForm::Finish(QVBoxLayout* layout, int helpContext) {
  layout->addLayout(ButtonRow(*this, OKButton, &HelpButton, &services_, helpContext));
}

QLabel* TSupportForm::Link(QWidget* parent, const char* name, const QString& target,
                           const QString& shown) {
  // Both strings go into HTML, so both are escaped; an & or a quote in the target would otherwise
  // spoil the tag. The two-argument arg() fills both places in one pass, so a sequence such as %20
  // in the target is not taken for a place marker.
  QLabel* link = NamedLabel(
      parent, name,
      QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), shown.toHtmlEscaped()));
  link->setTextFormat(Qt::RichText);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // With this off, a click emits linkActivated instead of opening the target directly. The forms
  // connect that signal to their click methods, which go through the gui services.
  link->setOpenExternalLinks(false);
  return link;
}

namespace {

// A titled box holding one widget.
QGroupBox* Box(QWidget* parent, const char* name, const char* title, QWidget* content) {
  auto* box = new QGroupBox(QString::fromLatin1(title), parent);
  box->setObjectName(QString::fromLatin1(name));
  auto* l = new QVBoxLayout(box);
  // The label arrives as a child of the dialog and moves into the box, which owns it from then on.
  // It can still be found by name from the dialog, because findChild searches nested children too.
  content->setParent(box);
  l->addWidget(content);
  return box;
}

}  // namespace

// Each box says what this copy offers: the e-mail address its build was given, or that
// there is none; no copy carries a postal address or a fax number.
TTechnicalHelpForm::TTechnicalHelpForm(const ProgramFacts& facts, const gui::Services& services,
                                       QWidget* parent)
    : TSupportForm(facts, services, "TTechnicalHelpForm", "Technical Help", parent) {
  // Decides both the wording of the paragraph and whether the e-mail box holds a link or plain
  // text.
  const bool mail = !facts.supportMail.isEmpty();
  const QString where =
      mail ? QStringLiteral("Questions and reports of faults are answered by e-mail.")
           : QStringLiteral(
                 "This copy names no place to send questions or reports of faults: "
                 "take them to whoever gave you the program.");
  QVBoxLayout* layout =
      Begin("SupportLabel", where + QStringLiteral("  Please say which version you use, what you "
                                                   "did, and what the program showed (the text of "
                                                   "any message, and FENWIX.ERR from the working "
                                                   "folder after a failed analysis)."));
  // Begin returns the layout and not the label, so the label is fetched by name. The string must
  // match the one given to Begin, or the pointer is null.
  SupportLabel = findChild<QLabel*>(QStringLiteral("SupportLabel"));
  AddressLabel = NamedLabel(this, "AddressLabel",
                            QStringLiteral("None: this copy has no postal address for support."));
  if (mail) {
    EmailLabel =
        Link(this, "EmailLabel", QStringLiteral("mailto:") + facts.supportMail, facts.supportMail);
    // The link text that the signal carries is ignored; EmailLabelClick builds the address again
    // from facts_.
    connect(EmailLabel, &QLabel::linkActivated, this, [this] { EmailLabelClick(); });
  } else {
    // A plain label has no link to activate, so nothing is connected in this case.
    EmailLabel = NamedLabel(this, "EmailLabel",
                            QStringLiteral("None: this copy was built without a support address."));
  }
  FaxLabel = NamedLabel(this, "FaxLabel",
                        QStringLiteral("None: this copy has no fax number for support."));
  layout->addWidget(Box(this, "AddressGroupBox", "Postal address", AddressLabel));
  layout->addWidget(Box(this, "EmailGroupBox", "E-mail", EmailLabel));
  layout->addWidget(Box(this, "FaxGroupBox", "Fax", FaxLabel));
  Finish(layout, kTechnicalHelpHelpContext);
}

// The test repeats the constructor's condition, so that a direct call without an address does not
// open a bare "mailto:".
void TTechnicalHelpForm::EmailLabelClick() {
  if (!facts_.supportMail.isEmpty())
    gui::ExploreWeb(services_, QStringLiteral("mailto:") + facts_.supportMail);
}

TInternetForm::TInternetForm(const ProgramFacts& facts, const gui::Services& services,
                             QWidget* parent)
    : TSupportForm(facts, services, "TInternetForm", "Internet Support", parent) {
  QVBoxLayout* layout =
      Begin("InfoLabel", QStringLiteral("Corrections to %1 are free and are published with its "
                                        "source code.  Quote the version below when you ask "
                                        "whether yours is the current one.")
                             .arg(facts.title));
  InfoLabel = findChild<QLabel*>(QStringLiteral("InfoLabel"));
  // Without a readme neither link is made and WebLabel and FixesEdit are not set here; the window
  // then has just the paragraph, the version and the buttons.
  if (!facts.readme.isEmpty()) {
    // The folder that holds the readme: "/opt/app/README.html" gives "/opt/app". A relative path
    // is resolved against the current directory. FixesEditClick works the folder out again with
    // the same expression, so change both together.
    const QString folder = QFileInfo(facts.readme).absolutePath();
    layout->addWidget(NamedLabel(this, "WebIntroLabel", QStringLiteral("The project's page:")));
    WebLabel = Link(this, "WebLabel", facts.readme, facts.readme);
    layout->addWidget(WebLabel);
    layout->addWidget(NamedLabel(this, "FixesIntroLabel",
                                 QStringLiteral("Fixes, with the source code they correct:")));
    FixesEdit = Link(this, "FixesEdit", folder, folder);
    layout->addWidget(FixesEdit);
    connect(WebLabel, &QLabel::linkActivated, this, [this] { WebLabelClick(); });
    connect(FixesEdit, &QLabel::linkActivated, this, [this] { FixesEditClick(); });
  }
  Finish(layout, kInternetHelpContext);
}

void TInternetForm::WebLabelClick() {
  if (!facts_.readme.isEmpty()) gui::OpenWebPage(services_, facts_.readme);
}

// Opens the folder and not the readme itself. The test matters because absolutePath() of an empty
// path would not give a folder that belongs to the program.
void TInternetForm::FixesEditClick() {
  if (!facts_.readme.isEmpty())
    gui::OpenWebPage(services_, QFileInfo(facts_.readme).absolutePath());
}

}  // namespace fw::dialogs

// Qt implementations of the seams.
#include "fenwix/kit/qt_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <utility>
#include <vector>

#include "fenwix/formats/held_rows.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/model/shell_messages.h"

namespace fw::gui {

// Implements the program's services with Qt: message boxes, file dialogs, opening and starting
// things on the desktop, and the list of printers. DefaultServices holds one of each, gives the
// message and file services the help service, and hands them all out as pointers. A message box
// takes its buttons and its Escape answer from a table indexed by the MsgButtons value. Opening
// and saving share RunFileDialog, which has MakeFileDialog set up the dialog and turns the result
// into a path and a filter index.
QIcon ProgramIcon() {
  QIcon icon;
  for (const int side : {16, 24, 32, 48, 64, 128}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is laid out on a grid of 16 units; at 48 pixels u is 3, so the axes start 9
    // pixels from the left.
    const double u = side / 16.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0x3f));  // a deep field green
    p.drawRoundedRect(QRectF(0, 0, side, side), 3 * u, 3 * u);
    // The two axes, and the sample units scattered along a gradient.
    p.setPen(QPen(QColor(0xe8, 0xf0, 0xe0), std::max(1.0, u)));
    p.drawLine(QPointF(3 * u, 2 * u), QPointF(3 * u, 13 * u));
    p.drawLine(QPointF(3 * u, 13 * u), QPointF(14 * u, 13 * u));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf0, 0xc0, 0x30));
    const QPointF points[] = {{5.5, 10.5}, {7.5, 9}, {8.5, 10.8}, {10, 6.8}, {12, 5}, {11.2, 3.4}};
    for (const QPointF& at : points) p.drawEllipse(at * u, 1.1 * u, 1.1 * u);
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QString DisplayText(const QString& text) {
  QString t = text;
  // The pairs go first: replacing '\r' alone would turn "\r\n" into two line breaks.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

namespace {

// Tells the table check which values belong to the enum; without a default, a compiler can warn
// about a member not listed.
constexpr bool IsMsgButtons(MsgButtons b) {
  switch (b) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNoHelp:
    case MsgButtons::YesCancel:
      return true;
  }
  return false;
}

// A row holds the answers in the order of their buttons, filled up with mrNone, then whether there
// is a Help button, then the answer that Escape stands for. The first answer is also the default
// button.
constexpr auto kMessageKinds = std::to_array<MessageKind>({
    {MsgButtons::Ok, {mrOk, mrNone, mrNone}, false, mrOk},
    {MsgButtons::OkCancel, {mrOk, mrCancel, mrNone}, false, mrCancel},
    {MsgButtons::YesNo, {mrYes, mrNo, mrNone}, false, mrNo},
    {MsgButtons::YesNoCancel, {mrYes, mrNo, mrCancel}, false, mrCancel},
    {MsgButtons::YesNoHelp, {mrYes, mrNo, mrNone}, true, mrNo},
    {MsgButtons::YesCancel, {mrYes, mrCancel, mrNone}, false, mrCancel},
});
// MessageKindOf uses the enum value as the row number, so a row out of order must stop the build
// rather than show wrong buttons.
static_assert(held::rowsInMemberOrder<MsgButtons, MessageKind>(kMessageKinds, &MessageKind::buttons,
                                                               IsMsgButtons));

QMessageBox::StandardButton StandardButton(int answer) {
  switch (answer) {
    case mrOk:
      return QMessageBox::Ok;
    case mrYes:
      return QMessageBox::Yes;
    case mrNo:
      return QMessageBox::No;
    default:
      return QMessageBox::Cancel;
  }
}

}  // namespace

std::span<const MessageKind> MessageKinds() { return kMessageKinds; }

const MessageKind& MessageKindOf(MsgButtons buttons) {
  // The value must be a declared member, as nothing here checks the index.
  return kMessageKinds[static_cast<std::size_t>(buttons)];
}

int QtMessageService::Show(const QString& text, MsgIcon icon, MsgButtons buttons, int helpContext) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QString::fromLatin1(model::msg::kAppTitle));
  box.setText(DisplayText(text));
  switch (icon) {
    case MsgIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case MsgIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MsgIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case MsgIcon::Confirmation:
      box.setIcon(QMessageBox::Question);
      break;
  }
  const MessageKind& kind = MessageKindOf(buttons);
  std::vector<std::pair<QAbstractButton*, int>> answers;
  for (const int answer : kind.answers) {
    if (answer == mrNone) break;
    QPushButton* b = box.addButton(StandardButton(answer));
    answers.emplace_back(b, answer);
    if (answer == kind.escape) box.setEscapeButton(b);
  }
  // front() relies on each row of the table having at least one answer.
  box.setDefaultButton(static_cast<QPushButton*>(answers.front().first));
  QPushButton* helpButton = nullptr;
  if (kind.help) {
    helpButton = box.addButton(QMessageBox::Help);
    helpButton->setText(QStringLiteral("&Help"));
  }
  // A click on Help ends exec() like any other button, so the same box is run again until a real
  // answer comes.
  for (;;) {
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    // helpButton is null for kinds without help; testing clicked first keeps a box closed without
    // a button from matching it.
    if (clicked && clicked == helpButton) {
      if (help_) help_->ShowContext(helpContext);
      continue;  // the help page beside the box, which waits for its answer
    }
    for (const auto& [button, answer] : answers)
      if (button == clicked) return answer;
    // Reached when the box ended without one of its answer buttons, which counts as Escape.
    return kind.escape;
  }
}

namespace {
// "Desc (*.a)|*.a|All files (*.*)|*.*" -> "Desc (*.a);;All files (*)"
QString QtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // Texts come in pairs of description and pattern; a last description without a pattern is
  // dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString pattern = parts[i + 1];
    // In Qt "*.*" matches only names with a dot, while here it means every file.
    pattern.replace(QLatin1String("*.*"), QLatin1String("*"));
    // The description is cut at its first '(' so that the pattern does not appear twice.
    out << parts[i].section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") + pattern +
               QLatin1Char(')');
  }
  return out.join(QLatin1String(";;"));
}

// The extension of a filter pair's first pattern ("*.wmf" -> "wmf"); empty for "*.*".
QString PatternExtension(const QString& filter, int pair) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Pair n has its pattern at 2 * n + 1, so pair 1 needs at least four parts.
  if (pair < 0 || 2 * pair + 1 >= parts.size()) return {};
  // Of several patterns the first decides: "*.jpg;*.jpeg" gives "jpg".
  QString pattern = parts[2 * pair + 1].section(QLatin1Char(';'), 0, 0).trimmed();
  if (!pattern.startsWith(QLatin1String("*.")) || pattern == QLatin1String("*.*")) return {};
  return pattern.mid(2);
}

// A file dialog that puts the program's check of the chosen file before its own question
// about replacing an existing file.
class CheckedFileDialog final : public QFileDialog {
 public:
  CheckedFileDialog(const FileDialogSpec& spec, const QString& filters)
      : QFileDialog(QApplication::activeWindow(), spec.title, spec.folder, filters),
        check_(spec.check) {}

  void accept() override {
    const QStringList chosen = selectedFiles();
    // A folder skips the check, since accepting one only leads into it.
    if (check_ && !chosen.isEmpty() && !QFileInfo(chosen.front()).isDir()) {
      // mrOk lets the dialog go on, mrYes keeps it open, and any other answer cancels it.
      const int answer = check_(chosen.front());
      if (answer == mrYes) return;  // the dialog stays for another choice
      if (answer != mrOk) {
        reject();
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  std::function<int(const QString&)> check_;
};

// The Help button among the dialog's buttons, and F1, ask for the dialog's page. Help
// buttons need the dialog's own widgets, so such a dialog is never the desktop's.
void AddFileDialogHelp(QFileDialog& dlg, HelpService& help, int context) {
  AddHelpKey(&dlg, &help, context);
  // "buttonBox" is the name Qt's own dialog gives its row of buttons; if it is not found, F1 alone
  // leads to the help.
  auto* buttons = dlg.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  if (!buttons) return;
  QPushButton* button = buttons->addButton(QDialogButtonBox::Help);
  button->setObjectName(QStringLiteral("HelpBtn"));
  button->setText(QStringLiteral("&Help"));
  // The service is held by reference and must outlive the dialog.
  QObject::connect(button, &QPushButton::clicked, &dlg,
                   [&help, context] { help.ShowContext(context); });
}

std::optional<FileChoice> RunFileDialog(const FileDialogSpec& spec, QFileDialog::AcceptMode mode,
                                        HelpService* help) {
  const QString filters = QtFilter(spec.filter);
  // Split just as in MakeFileDialog, so that a position in this list is a pair number of
  // spec.filter.
  const QStringList names = filters.split(QLatin1String(";;"));
  std::unique_ptr<QFileDialog> made = MakeFileDialog(spec, mode == QFileDialog::AcceptSave, help);
  QFileDialog& dlg = *made;
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  const int chosen = static_cast<int>(names.indexOf(dlg.selectedNameFilter()));
  // If the dialog reports a filter that is not in the list, indexOf gives -1 and the index asked
  // for at the start is returned.
  return FileChoice{dlg.selectedFiles().front(), chosen >= 0 ? chosen : spec.filterIndex};
}

std::optional<QString> PathOf(const std::optional<FileChoice>& choice) {
  if (!choice) return std::nullopt;
  return choice->path;
}
}  // namespace

std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogSpec& spec, bool save,
                                            HelpService* help) {
  const QString filters = QtFilter(spec.filter);
  const QStringList names = filters.split(QLatin1String(";;"));
  auto made = std::make_unique<CheckedFileDialog>(spec, filters);
  QFileDialog& dlg = *made;
  const bool helped = help && spec.helpContext != 0;
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // The check comes before the replace question only in the dialog that asks it itself.
  if (spec.check || helped) dlg.setOption(QFileDialog::DontUseNativeDialog);
  if (!spec.confirmOverwrite) dlg.setOption(QFileDialog::DontConfirmOverwrite);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Index 0 needs no call, as the dialog starts on its first filter.
  if (spec.filterIndex > 0 && spec.filterIndex < names.size())
    dlg.selectNameFilter(names[spec.filterIndex]);
  // Sets the suffix for the starting filter; the connection below acts only once the user picks
  // another.
  dlg.setDefaultSuffix(DefaultSuffix(spec, spec.filterIndex));
  // A name typed without extension takes the extension of the type chosen.
  QObject::connect(
      &dlg, &QFileDialog::filterSelected, &dlg, [&dlg, spec, names](const QString& name) {
        // spec and names are captured by copy, because the returned dialog can outlive the
        // caller's. An unknown name gives -1, which DefaultSuffix reads as spec.filterIndex.
        dlg.setDefaultSuffix(DefaultSuffix(spec, static_cast<int>(names.indexOf(name))));
      });
  if (!spec.fileName.isEmpty()) dlg.selectFile(spec.fileName);
  if (helped) AddFileDialogHelp(dlg, *help, spec.helpContext);
  return made;
}

QString DefaultSuffix(const FileDialogSpec& spec, int pair) {
  // defaultExt counts only when the filter has no pairs. With pairs, a "*.*" choice gives an empty
  // suffix and the typed name stays as it is.
  if (spec.filter.count(QLatin1Char('|')) == 0) return spec.defaultExt;
  return PatternExtension(spec.filter, pair < 0 ? spec.filterIndex : pair);
}

std::optional<QString> QtFileChooser::Open(const FileDialogSpec& spec) {
  return PathOf(RunFileDialog(spec, QFileDialog::AcceptOpen, help_));
}

std::optional<QString> QtFileChooser::Save(const FileDialogSpec& spec) {
  return PathOf(RunFileDialog(spec, QFileDialog::AcceptSave, help_));
}

std::optional<FileChoice> QtFileChooser::SaveTyped(const FileDialogSpec& spec) {
  return RunFileDialog(spec, QFileDialog::AcceptSave, help_);
}

int ExecDialogFactory::Run(QDialog& dialog) { return dialog.exec(); }

model::StartInStatus RealFolderProbe::Test(const std::string& folder) {
  return model::TestStartInFolder(folder);
}

bool QtDesktopService::Open(const QString& target) {
  return QDesktopServices::openUrl(
      QUrl::fromUserInput(target, QDir::currentPath(), QUrl::AssumeLocalFile));
}

bool QtDesktopService::Start(const QString& program, const QStringList& arguments,
                             const QString& folder) {
  // The started program lives on after this one ends; true says only that it started.
  return QProcess::startDetached(program, arguments, folder);
}

QString QtDesktopService::AssociatedProgram(const QString& extension) {
  // MatchExtension goes by the name alone, so the file "x.pdf" need not exist. The extension comes
  // without its dot.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension,
                                                         QMimeDatabase::MatchExtension);
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), type.name()});
  // Blocks for up to five seconds. A missing xdg-mime, a timeout or an error code gives an empty
  // name.
  if (!query.waitForFinished(5000) || query.exitCode() != 0) return {};
  return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

model::PrinterList QtPrinterSource::Printers() {
  model::PrinterList list;
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    list.queues.push_back(name.toStdString());
  list.defaultQueue = QPrinterInfo::defaultPrinterName().toStdString();
  list.pdfFile = true;  // QPrinter::PdfFormat is part of the print support itself
  return list;
}

DefaultServices::DefaultServices() {
  // Both keep a pointer to a member of this object, so it must stay in place while they are used.
  messages_.SetHelp(&help_);
  files_.SetHelp(&help_);
}

// The pointers are borrowed: they hold only as long as this DefaultServices exists.
Services DefaultServices::services() {
  Services s;
  s.messages = &messages_;
  s.files = &files_;
  s.dialogs = &dialogs_;
  s.help = &help_;
  s.probe = &probe_;
  s.desktop = &desktop_;
  s.printers = &printers_;
  return s;
}

}  // namespace fw::gui

// Qt implementations of the seams.
#include "fenwix/kit/qt_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

#include "fenwix/model/shell_messages.h"

namespace fw::gui {

QString DisplayText(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

int QtMessageService::Show(const QString& text, MsgIcon icon, MsgButtons buttons, int) {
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
  switch (buttons) {
    case MsgButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MsgButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoHelp:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Ok:
      return mrOk;
    case QMessageBox::Yes:
      return mrYes;
    case QMessageBox::No:
      return mrNo;
    default:
      return mrCancel;
  }
}

namespace {
// "Desc (*.a)|*.a|All files (*.*)|*.*" -> "Desc (*.a);;All files (*)"
QString QtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString pattern = parts[i + 1];
    pattern.replace(QLatin1String("*.*"), QLatin1String("*"));
    out << parts[i].section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") + pattern +
               QLatin1Char(')');
  }
  return out.join(QLatin1String(";;"));
}

std::optional<QString> RunFileDialog(const FileDialogSpec& spec, QFileDialog::AcceptMode mode) {
  QFileDialog dlg(QApplication::activeWindow(), spec.title, spec.folder, QtFilter(spec.filter));
  dlg.setAcceptMode(mode);
  dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                  : QFileDialog::AnyFile);
  if (!spec.defaultExt.isEmpty()) dlg.setDefaultSuffix(spec.defaultExt);
  if (!spec.fileName.isEmpty()) dlg.selectFile(spec.fileName);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return dlg.selectedFiles().front();
}
}  // namespace

std::optional<QString> QtFileChooser::Open(const FileDialogSpec& spec) {
  return RunFileDialog(spec, QFileDialog::AcceptOpen);
}

std::optional<QString> QtFileChooser::Save(const FileDialogSpec& spec) {
  return RunFileDialog(spec, QFileDialog::AcceptSave);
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
  return QProcess::startDetached(program, arguments, folder);
}

QString QtDesktopService::AssociatedProgram(const QString& extension) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension,
                                                         QMimeDatabase::MatchExtension);
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), type.name()});
  if (!query.waitForFinished(5000) || query.exitCode() != 0) return {};
  return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

DefaultServices::DefaultServices() = default;

Services DefaultServices::services() {
  Services s;
  s.messages = &messages_;
  s.files = &files_;
  s.dialogs = &dialogs_;
  s.help = &help_;
  s.probe = &probe_;
  s.desktop = &desktop_;
  return s;
}

}  // namespace fw::gui

// Documents, programs and addresses handed to the desktop (see desktop_shell.h).
#include "fenwix/kit/desktop_shell.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace fw::gui {

namespace {

// Hands files, addresses and programs to the desktop service and reports failure as false or an
// empty string; ExploreWeb alone also shows a message. A service pointer left null counts as a
// failure.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kNoAssociation = 31;
constexpr int kShellTextLimit = 79;

// Whether the target names a local file (not an address such as "http:" or "mailto:").
bool IsLocal(const QString& target) {
  const QUrl url(target);
  return url.scheme().isEmpty() || url.isLocalFile() || target.startsWith(QLatin1Char('/'));
}

}  // namespace

QString ExploreWebErrorText(int code) {
  switch (code) {
    case 0:
      return QStringLiteral("Error: Out of Memory");
    case 2:
      return QStringLiteral("Error: File not found");
    case 3:
      return QStringLiteral("Error: Directory not");
    case 11:
      return QStringLiteral("Fehler: Wrong format in EXE");
    default:
      return QStringLiteral("Error Nr: ") + QString::number(code) +
             QStringLiteral(" in ShellExecute");
  }
}

bool ExploreWeb(const Services& services, const QString& target) {
  int code = 0;
  if (IsLocal(target)) {
    const QString path = QUrl(target).isLocalFile() ? QUrl(target).toLocalFile() : target;
    const QFileInfo info(path);
    // For a missing "/tmp/a.htm" the code is 2 when "/tmp" is a folder, else 3.
    if (!info.exists())
      code = QFileInfo(info.absolutePath()).isDir() ? kFileNotFound : kPathNotFound;
  }
  if (code == 0) {
    if (services.desktop && services.desktop->Open(target)) return true;
    // Also covers a missing service; 31 has no text of its own and shows as "Error Nr: 31 in
    // ShellExecute".
    code = kNoAssociation;
  }
  if (services.messages)
    services.messages->Show(QStringLiteral("Error ExploreWeb\r") + ExploreWebErrorText(code),
                            MsgIcon::Error, MsgButtons::Ok);
  return false;
}

QString GetAssociatedProgram(const Services& services, const QString& extension) {
  return services.desktop ? services.desktop->AssociatedProgram(extension) : QString();
}

bool OpenWebPage(const Services& services, const QString& address) {
  return services.desktop && services.desktop->Open(address);
}

bool RunProgram(const Services& services, const QString& file, const QString& parameters,
                const QString& folder) {
  if (!services.desktop) return false;
  const QString program = file.left(kShellTextLimit);
  // Cut before splitting, so the 79 characters count for the whole parameter text, not for each
  // argument.
  const QStringList arguments = QProcess::splitCommand(parameters.left(kShellTextLimit));
  const QString where = folder.left(kShellTextLimit);
  // A name that is no existing file, such as a bare command, goes on to Start, whose result is the
  // answer.
  const QFileInfo info(program);
  // A document is opened by its program; a program is started.
  if (info.exists() && !info.isExecutable()) return services.desktop->Open(program);
  return services.desktop->Start(program, arguments, where);
}

}  // namespace fw::gui

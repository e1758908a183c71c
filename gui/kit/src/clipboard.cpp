// The clipboard seam over QClipboard (see clipboard.h).
#include "fenwix/kit/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace fw::gui {

// Passes every read and write straight to the application's clipboard and keeps no copy, so each
// answer reflects what it holds at that call; absent data reads as no format or as empty bytes.
bool QtClipboardService::HasFormat(const QString& format) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasFormat(format);
}

QByteArray QtClipboardService::Data(const QString& format) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data ? data->data(format) : QByteArray();
}

QImage QtClipboardService::Image() { return QGuiApplication::clipboard()->image(); }

void QtClipboardService::Set(const std::map<QString, QByteArray>& formats, const QImage& image) {
  // The image and all byte formats travel in one object, because setMimeData replaces the whole
  // content.
  auto* data = new QMimeData;
  if (!image.isNull()) data->setImageData(image);
  for (const auto& [format, bytes] : formats) data->setData(format, bytes);
  QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns it
}

ClipboardService& DesktopClipboard() {
  static QtClipboardService service;
  return service;
}

}  // namespace fw::gui

// The clipboard seam: what the windows put on the clipboard and take from it goes through
// this small interface, so that tests install a fake and never touch the desktop's. Content
// is held by data format (a MIME type such as "image/bmp"), with a picture beside it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <map>

namespace fw::gui {

class ClipboardService {
 public:
  virtual ~ClipboardService() = default;
  virtual bool HasFormat(const QString& format) = 0;
  // The data of a format; empty when the clipboard has none of it.
  virtual QByteArray Data(const QString& format) = 0;
  // The picture on the clipboard in any image format the desktop offers; null for none.
  virtual QImage Image() = 0;
  // Replaces the whole content by these formats and, unless it is null, the picture
  // (offered in the desktop's usual image formats too).
  virtual void Set(const std::map<QString, QByteArray>& formats, const QImage& image) = 0;
};

// The desktop's clipboard through QClipboard.
class QtClipboardService final : public ClipboardService {
 public:
  bool HasFormat(const QString& format) override;
  QByteArray Data(const QString& format) override;
  QImage Image() override;
  void Set(const std::map<QString, QByteArray>& formats, const QImage& image) override;
};

// The program's one service over the desktop's clipboard.
ClipboardService& DesktopClipboard();

}  // namespace fw::gui

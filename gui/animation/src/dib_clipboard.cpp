// Bitmaps on the clipboard (see dib_clipboard.h).
#include "fenwix/animation/dib_clipboard.h"

#include "fenwix/animation/qt_picture.h"
#include "fenwix/imaging/errors.h"

namespace fw::gui {

namespace {
constexpr std::size_t kFileHeader = 14;  // "BM", file size, reserved, pixel offset
}  // namespace

void CopyToClipboard(const img::Dib& dib, ClipboardService& clipboard) {
  img::ByteSink bmp;
  dib.saveToStream(bmp);
  // QByteArray copies the bytes here, so the clipboard data does not depend on the local sink.
  clipboard.Set(
      {{QString::fromLatin1(kDibClipboardFormat),
        QByteArray(reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size()))}},
      ImageFromDib(dib));
}

// The BMP form is decisive when present: if it is broken this throws and does not fall back to the
// picture form.
img::Dib PasteFromClipboard(ClipboardService& clipboard) {
  const QString format = QString::fromLatin1(kDibClipboardFormat);
  if (clipboard.HasFormat(format)) {
    const QByteArray bmp = clipboard.Data(format);
    // The length test also guards the iterator arithmetic below, which would run past the end of a
    // shorter array. A 20-byte array passes its last 6 bytes on to fromPacked.
    if (bmp.size() < static_cast<qsizetype>(kFileHeader) || !bmp.startsWith("BM"))
      throw img::EDIBError("Cannot obtain a Device Independent Bitmap");
    return img::Dib::fromPacked(std::vector<std::uint8_t>(bmp.begin() + kFileHeader, bmp.end()));
  }
  const QImage image = clipboard.Image();
  if (image.isNull()) throw img::EDIBError("Clipboard does not contain a DIB!");
  return DibFromImage(image);
}

}  // namespace fw::gui

// Bitmaps and Qt images; single GIF pictures.
#include "fenwix/animation/qt_picture.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <span>

#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/gif.h"
#include "fenwix/imaging/iterator.h"
#include "fenwix/imaging/player.h"
#include "fenwix/platform/files.h"

namespace fw::gui {

// A null image has no rows or columns; the size is raised to 1 x 1 and the loops write nothing.
img::Dib DibFromImage(const QImage& image) {
  // One 32-bit word per pixel, whatever the source format, is what makes the QRgb cast below
  // valid.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  img::Dib dib(img::PixelFormat::Bit24, std::max(rgb.width(), 1), std::max(rgb.height(), 1));
  img::DibWriter w(dib);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      w.writePixel(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
    w.nextRow();
  }
  return dib;
}

// Copies row by row into an image that owns its pixels, so the result can outlive both the bitmap
// and the temporary picture. Offsets count pixels, lengths count bytes: at width 24, row 2 starts
// at pixel 48 and is 96 bytes long.
QImage ImageFromDib(const img::Dib& dib) {
  const img::Picture p = img::pictureOf(dib);
  QImage image(p.width, p.height, QImage::Format_RGB32);
  for (int y = 0; y < p.height; ++y)
    std::memcpy(image.scanLine(y), p.pixels.data() + static_cast<std::size_t>(y) * p.width,
                static_cast<std::size_t>(p.width) * 4);
  return image;
}

namespace {

// An empty callback is allowed, so callers need not test for one.
void Report(const PictureProgress& p, PictureStage stage, int percent, const char* message) {
  if (p) p(stage, percent, QString::fromLatin1(message));
}

}  // namespace

// A file that cannot be opened returns false before any progress is reported. After that, a
// decoding error raised as ImagingError becomes false, and the ending stage is still reported.
bool LoadGifPicture(const QString& file, QImage& image, const PictureProgress& progress) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = f.readAll();
  Report(progress, PictureStage::Starting, 0, "Opening GIF Image");
  bool loaded = false;
  try {
    // The span points into bytes, which must stay alive and unchanged until decompress() returns.
    img::ByteSource in(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())));
    img::GifDecompressor gif;
    gif.onProgressReport = [&] {
      Report(progress, PictureStage::Running, gif.position(), "Decompressing Image");
    };
    gif.setStream(&in);
    const std::unique_ptr<img::Dib> first = gif.decompress();
    if (first) {
      // Assigned only once a whole bitmap has been decoded, which keeps the caller's image intact
      // on failure.
      image = ImageFromDib(*first);
      loaded = true;
    }
  } catch (const img::ImagingError&) {
    loaded = false;
  }
  Report(progress, PictureStage::Ending, 0, "Decompression completed");
  return loaded;
}

// Encodes into memory first and writes the file last, so an encoding error leaves an existing file
// as it was.
void SaveGifPicture(const QImage& image, const QString& file, const PictureProgress& progress) {
  img::ByteSink bytes;
  const img::Dib dib = DibFromImage(image);
  if (QFileInfo(file).suffix().compare("gif", Qt::CaseInsensitive) == 0) {
    Report(progress, PictureStage::Starting, 0, "Opening GIF Image");
    img::GifCompressor gif;
    gif.onProgressReport = [&] {
      Report(progress, PictureStage::Running, gif.position(), "Compressing Image");
    };
    gif.setStream(&bytes);
    try {
      gif.compress(dib);
    } catch (...) {
      gif.reset();
      Report(progress, PictureStage::Ending, 0, "Decompression completed");
      // Rethrown after the ending report, so the caller gets the original exception and the write
      // below is skipped.
      throw;
    }
    gif.reset();
    Report(progress, PictureStage::Ending, 0, "Decompression completed");
  } else {
    dib.saveToStream(bytes);
  }
  // Shared by both formats; the returned failure is turned into the ImagingError that callers
  // expect.
  const platform::WriteFailure failure = platform::ReplaceFileContents(
      file.toStdString(),
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (failure) throw img::ImagingError(failure.message());
}

}  // namespace fw::gui

/*
 * Routes loading and saving by file name through one process-wide list of handlers, with Qt's own
 * formats as the fallback. Extensions are compared without regard to case, and the first match
 * decides: if its handler fails, Qt is not tried. A registration object puts the GIF handlers in
 * the list and its destructor takes them out, so their use depends on its lifetime. The list has
 * no lock, so changes to it must not overlap with lookups on other threads.
 */
#include "fenwix/animation/picture_classes.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "fenwix/animation/qt_picture.h"
#include "fenwix/platform/files.h"

namespace fw::gui {

namespace {

// Built on first use, so a static object in another source file can register during start-up.
std::vector<PictureClass>& Classes() {
  static std::vector<PictureClass> classes;
  return classes;
}

}  // namespace

void RegisterPictureClass(const PictureClass& c) {
  // Removing first keeps one class per extension: registering "GIF" replaces "gif".
  UnregisterPictureClass(c.extension);
  Classes().push_back(c);
}

void UnregisterPictureClass(const QString& extension) {
  std::erase_if(Classes(), [&](const PictureClass& c) {
    return c.extension.compare(extension, Qt::CaseInsensitive) == 0;
  });
}

// The pointer leads into the vector, so registering or unregistering a class can invalidate it.
// Only the part after the last dot counts: "a.b.GIF" finds "gif".
const PictureClass* PictureClassOf(const QString& file) {
  const QString ext = QFileInfo(file).suffix();
  for (const PictureClass& c : Classes())
    if (c.extension.compare(ext, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

GifPictureRegistration::GifPictureRegistration() {
  RegisterPictureClass({QStringLiteral("gif"), QStringLiteral("Compuserve GIF Image"),
                        [](const QString& file, QImage& image, const PictureProgress& p) {
                          return LoadGifPicture(file, image, p);
                        },
                        [](const QImage& image, const QString& file, const PictureProgress& p) {
                          SaveGifPicture(image, file, p);
                        }});
}

GifPictureRegistration::~GifPictureRegistration() { UnregisterPictureClass(QStringLiteral("gif")); }

bool LoadPictureFile(const QString& file, QImage& image, const PictureProgress& progress) {
  if (const PictureClass* c = PictureClassOf(file)) return c->load(file, image, progress);
  // Read into a local first, so a failure leaves the caller's image alone.
  QImage read(file);
  if (read.isNull()) return false;
  image = read;
  return true;
}

void SavePictureFile(const QImage& image, const QString& file, const PictureProgress& progress) {
  if (const PictureClass* c = PictureClassOf(file)) {
    c->save(image, file, progress);
    return;
  }
  // Encoded whole first, then put in place: a failure leaves a file at that name as it was.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The suffix names the Qt format, so "Chart.PNG" is written as "png"; one that Qt cannot write
  // makes save() fail, and the file is not touched.
  const QByteArray format = QFileInfo(file).suffix().toLower().toLatin1();
  const bool encoded = buffer.open(QIODevice::WriteOnly) && image.save(&buffer, format.constData());
  if (!encoded || platform::ReplaceFileContents(
                      file.toStdString(),
                      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
    throw std::runtime_error("The picture could not be saved to " + file.toStdString() + ".");
}

}  // namespace fw::gui

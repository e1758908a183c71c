// Picture classes by file extension: what loads and saves a picture of a kind that Qt's
// own image readers and writers do not cover. The program registers the GIF class
// ("gif", "Compuserve GIF Image") at start and removes it at the end; loading and
// saving by file name then take it for its extension, in any case, and Qt for the rest.
// Loading and saving report their progress: starting, running (percent), ending.
#pragma once

#include <QImage>
#include <QString>
#include <functional>

namespace fw::gui {

enum class PictureStage { Starting, Running, Ending };
using PictureProgress =
    std::function<void(PictureStage stage, int percent, const QString& message)>;

struct PictureClass {
  QString extension;  // without the dot
  QString description;
  // False, with the image as it was, when the file cannot be read as this kind.
  std::function<bool(const QString& file, QImage& image, const PictureProgress& progress)> load;
  // Throws std::exception when the file cannot be written.
  std::function<void(const QImage& image, const QString& file, const PictureProgress& progress)>
      save;
};

void RegisterPictureClass(const PictureClass& c);
void UnregisterPictureClass(const QString& extension);
// The class registered for the file's extension, or none.
const PictureClass* PictureClassOf(const QString& file);

// The GIF class for the program's lifetime.
class GifPictureRegistration {
 public:
  GifPictureRegistration();
  ~GifPictureRegistration();
  GifPictureRegistration(const GifPictureRegistration&) = delete;
  GifPictureRegistration& operator=(const GifPictureRegistration&) = delete;
};

// A picture by its file name: the registered class of its extension, else Qt's readers
// and writers. Loading gives false (the image unchanged) when the file cannot be read;
// saving throws std::exception when the file cannot be written.
bool LoadPictureFile(const QString& file, QImage& image, const PictureProgress& progress = {});
void SavePictureFile(const QImage& image, const QString& file,
                     const PictureProgress& progress = {});

}  // namespace fw::gui

#include "fenwix/graph/picture_output.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cctype>
#include <filesystem>

namespace fw::graph {

namespace {
// The clipboard format of an enhanced metafile.
constexpr const char* kEmfMime = "image/x-emf";
}  // namespace

int PictureKindOfFile(const std::string& file) {
  std::string ext = std::filesystem::path(file).extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".emf") return 1;
  if (ext == ".wmf") return 2;
  if (ext == ".bmp") return 3;
  if (ext == ".jpg" || ext == ".jpeg") return 4;
  return 0;
}

void PutPictureOnClipboard(const std::vector<std::uint8_t>* emf, const QImage& image) {
  auto* mime = new QMimeData;
  if (emf)
    mime->setData(QString::fromLatin1(kEmfMime),
                  QByteArray(reinterpret_cast<const char*>(emf->data()),
                             static_cast<qsizetype>(emf->size())));
  mime->setImageData(image);
  QGuiApplication::clipboard()->setMimeData(mime);
}

PagePlacement PlaceOnPage(int horz, int vert, const GraphOutputSettings& s) {
  const int vw = horz * s.PrintScale / 100, vh = vert * s.PrintScale / 100;
  return {{(horz - vw) * s.LeftMarginScale / 100, (vert - vh) * s.TopMarginScale / 100}, {vw, vh}};
}

}  // namespace fw::graph

#include "fenwix/graph/picture_output.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cctype>
#include <filesystem>

#include "fenwix/model/paths.h"

namespace fw::graph {

namespace {
// The clipboard format of an enhanced metafile.
constexpr const char* kEmfMime = "image/x-emf";
}  // namespace

std::optional<PictureFile> ChooseGraphPictureFile(ResultWindowHost& host, int offered,
                                                  const std::string& last, int helpContext) {
  if (offered < 1 || offered > 4) offered = 1;
  OptionFileRequest r;
  r.Save = true;
  r.Title = "Save Graph As";
  r.Filter = kSaveGraphFilter;
  r.DefaultExt = kSaveGraphExtensions[offered - 1];
  r.FilterIndex = offered - 1;
  const std::filesystem::path lastPath(last);
  r.FileName = lastPath.stem().string();
  r.Folder = lastPath.parent_path().string();
  r.HelpContext = helpContext;
  for (;;) {
    const std::optional<TypedFileChoice> choice = host.ChooseTypedFile(r);
    if (!choice || choice->File.empty()) return std::nullopt;
    PictureFile out{choice->File, PictureKindOfFile(choice->File)};
    if (model::IsReservedName(out.file)) {
      if (host.Ask(Question::ReservedName, model::ReservedNameMessage(out.file))) continue;
      return std::nullopt;
    }
    if (out.kind == 0) {
      const bool chosen = choice->FilterIndex >= 0 && choice->FilterIndex < 4;
      out.kind = chosen ? choice->FilterIndex + 1 : offered;
      out.file += std::string(".") + kSaveGraphExtensions[out.kind - 1];
    }
    return out;
  }
}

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

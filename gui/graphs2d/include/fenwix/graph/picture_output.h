// What every graph window's picture output shares: the Save Graph As filter and the
// picture kind of a file name, the clipboard's metafile and image, and where a
// printed picture lands on the page.
#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/graph_hosts.h"

namespace fw::graph {

inline constexpr const char* kSaveGraphFilter =
    "Enhanced Windows Metafile (*.emf)|*.emf|Windows Metafile (*.wmf)|*.wmf|Bitmap "
    "(*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg";
// The default extension of each picture kind 1..4.
inline constexpr const char* kSaveGraphExtensions[] = {"emf", "wmf", "bmp", "jpg"};

// Picture kinds by file extension (1 EMF, 2 WMF, 3 BMP, 4 JPEG); 0 for any other.
int PictureKindOfFile(const std::string& file);

// Save Graph As of every graph window: the dialog offers the picture kind `offered` (1..4)
// and starts at `last`; a reserved name is asked about again. The file's own extension
// names its kind; a name without one gets the kind chosen under "Files of type" and that
// kind's extension. None when cancelled.
struct PictureFile {
  std::string file;
  int kind = 1;
};
std::optional<PictureFile> ChooseGraphPictureFile(ResultWindowHost& host, int offered,
                                                  const std::string& last, int helpContext);

// Puts an image on the clipboard, with the enhanced metafile beside it when given.
void PutPictureOnClipboard(const std::vector<std::uint8_t>* emf, const QImage& image);

// The printed picture's place: `PrintScale` percent of the printable width and height,
// the free space shared by the margin settings (0 at the left or top, 100 at the other side).
struct PagePlacement {
  Point origin;
  Size extent;
};
PagePlacement PlaceOnPage(int printableWidth, int printableHeight, const GraphOutputSettings& s);

}  // namespace fw::graph

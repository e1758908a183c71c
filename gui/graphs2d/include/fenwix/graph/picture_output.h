// What every graph window's picture output shares: the Save Graph As filter and the
// picture kind of a file name, the clipboard's metafile and image, and where a
// printed picture lands on the page.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/graph_main_form.h"

namespace fw::graph {

inline constexpr const char* kSaveGraphFilter =
    "Enhanced Windows Metafile (*.emf)|*.emf|Windows Metafile (*.wmf)|*.wmf|Bitmap "
    "(*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg";
// The default extension of each picture kind 1..4.
inline constexpr const char* kSaveGraphExtensions[] = {"emf", "wmf", "bmp", "jpg"};

// Picture kinds by file extension (1 EMF, 2 WMF, 3 BMP, 4 JPEG); 0 for any other.
int PictureKindOfFile(const std::string& file);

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

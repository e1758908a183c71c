// Where the imaging library meets Qt pictures: bitmaps to and from QImage, and single GIF
// pictures loaded and saved by file name (a name not ending in ".gif", in any case, is
// saved as a BMP).
#pragma once

#include <QImage>
#include <QString>

#include "fenwix/animation/picture_classes.h"
#include "fenwix/imaging/dib.h"

namespace fw::gui {

// A 24-bit bitmap of the image's colours.
img::Dib DibFromImage(const QImage& image);
QImage ImageFromDib(const img::Dib& dib);

// The first image of a GIF file; false, with `image` as it was, when the file cannot be
// read as a GIF. Progress: "Opening GIF Image", "Decompressing Image" with the reader's
// percentage, "Decompression completed".
bool LoadGifPicture(const QString& file, QImage& image, const PictureProgress& progress = {});
// A one-image GIF (quantized to 256 colours with Floyd-Steinberg dithering), or a BMP for
// any other extension. Throws img::ImagingError when the file cannot be written. Progress:
// "Opening GIF Image", "Compressing Image" with the writer's percentage, then the end.
void SaveGifPicture(const QImage& image, const QString& file, const PictureProgress& progress = {});

}  // namespace fw::gui

// Image files of the graph output: 24-bit Windows bitmaps, device-independent
// bitmap blocks (for the metafiles' stretched bitmaps), JPEG files through libjpeg
// and the density stamp of a JPEG's JFIF header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "fenwix/graph/canvas.h"

namespace fw::graph {

// BITMAPINFOHEADER (40 bytes, 24 bits per pixel, bottom-up) followed by the rows of
// blue, green, red bytes, each row padded to a multiple of 4 bytes.
std::vector<std::uint8_t> DibBytes(const RgbImage& image, int pixelsPerInch = 96);
// A whole .bmp file: the 14-byte file header and DibBytes.
std::vector<std::uint8_t> BmpBytes(const RgbImage& image, int pixelsPerInch = 96);
// Writes bytes as the new content of a file, made beside it and renamed over it, so that
// a failure leaves the old file whole; throws std::runtime_error naming the file and why
// (a full disk) when it cannot.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void SaveBmp(const RgbImage& image, const std::filesystem::path& path, int pixelsPerInch = 96);

// Baseline JPEG at `quality` (0..100), three components; throws std::runtime_error
// when libjpeg fails.
std::vector<std::uint8_t> JpegBytes(const RgbImage& image, int quality = 100);

// Stamps the density into the JFIF header of an existing file: the first "JFIF" and
// null byte within the first 50 bytes, then at its offset + 7 the units 1 (dots per
// inch) and both densities as 16-bit big-endian numbers. False (the file left as it
// is) when there is no such identifier; throws std::runtime_error when the file
// cannot be opened for reading and writing.
bool SetJpegDensity(const std::filesystem::path& path, std::uint16_t xDensity,
                    std::uint16_t yDensity);

// The graph's JPEG: quality 100, then the density (resolutionScale div 100) x the
// screen's pixels per inch in both directions.
void SaveGraphAsJpeg(const RgbImage& image, const std::filesystem::path& path, int resolutionScale,
                     int screenPixelsPerInch);

}  // namespace fw::graph

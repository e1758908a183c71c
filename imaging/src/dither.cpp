// The ditherers of the palette writers.
#include "fenwix/imaging/dither.h"

#include <cstdlib>

#include "fenwix/imaging/iterator.h"
#include "fenwix/imaging/palette.h"

namespace fw::img {

// Turns the colours read from a DibReader into palette indices for a DibWriter, by nearest entry,
// by comparison with one mask colour, or by error diffusion. Each dither() runs until the reader
// yields no more pixels. The diffusing one carries errors from call to call and reverses direction
// each time, so its rows must come in sequence.
void NoDither::dither(DibReader& reader) {
  int r, g, b;
  while (reader.readPixel(r, g, b)) writer_.writeIndex(palette_.mapColour(r, g, b));
}

void MaskDitherer::dither(DibReader& reader) {
  int r, g, b;
  while (reader.readPixel(r, g, b)) writer_.writeIndex(rgbColour(r, g, b) == maskColour ? 1 : 0);
}

FSDitherer::FSDitherer(DibWriter& writer, LogicalPalette& palette)
    : Ditherer(writer, palette), width_(writer.clipWidth()) {
  errors_.assign(static_cast<std::size_t>(width_) + 2, {0, 0, 0});
}

int FSDitherer::limit(int e) {
  const int a = std::abs(e);
  // Small errors pass whole, larger ones grow at half rate up to 32: 20 becomes 18, 100 becomes
  // 32.
  const int l = a < 16 ? a : a < 48 ? 16 + (a - 15) / 2 : 32;
  return e < 0 ? -l : l;
}

void FSDitherer::dither(DibReader& reader) {
  if (writer_.clipWidth() != width_) {  // the writer was clipped after this ditherer was made
    width_ = writer_.clipWidth();
    errors_.assign(static_cast<std::size_t>(width_) + 2, {0, 0, 0});
  }
  int cur[3] = {0, 0, 0}, below[3] = {0, 0, 0}, belowPrev[3] = {0, 0, 0};
  int t, step;
  if (forward_) {
    reader.startRow(false);
    writer_.startRow(false);
    t = 0;
    step = 1;
    forward_ = false;
  } else {
    reader.startRow(true);
    writer_.startRow(true);
    // Pixel x owns slot x + 1, so both directions begin in a border slot and read the pixel's
    // error from the one ahead.
    t = width_ + 1;
    step = -1;
    forward_ = true;
  }
  int in[3];
  while (reader.readPixel(in[0], in[1], in[2])) {
    auto& own = errors_[static_cast<std::size_t>(t)];
    auto& ahead = errors_[static_cast<std::size_t>(t + step)];
    int v[3];
    for (int k = 0; k < 3; ++k) {
      const int e = limit((cur[k] + ahead[k] + 8) / 16);
      v[k] = std::abs(e + in[k]);
    }
    int err[3];
    writer_.writeIndex(palette_.quantizePixel(v[0], v[1], v[2], err[0], err[1], err[2]));
    for (int k = 0; k < 3; ++k) {
      // Floyd-Steinberg weights in sixteenths: 7 to the next pixel, then 3, 5 and 1 to the row
      // below. The slot behind is final now and can be overwritten, as its old value has been
      // used.
      own[k] = belowPrev[k] + 3 * err[k];
      belowPrev[k] = below[k] + 5 * err[k];
      below[k] = err[k];
      cur[k] = 7 * err[k];
      ahead[k] = belowPrev[k];
    }
    t += step;
  }
}

}  // namespace fw::img

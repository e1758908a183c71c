// Fuzz target: one input is one GIF stream, read frame by frame with and without the
// global frame (which places each image on a bitmap of the logical screen). Whatever the
// reader accepts is walked whole; every failure must be one of the imaging errors.
#include <cstdint>
#include <span>

#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/gif.h"
#include "fenwix/imaging/iterator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fw::img;
  for (bool globalFrame : {false, true}) {
    ByteSource in(std::span<const std::uint8_t>(data, size));
    GifDecompressor gif;
    gif.useGlobalFrame = globalFrame;
    try {
      gif.setStream(&in);
      // A large logical screen is a legitimate allocation, but a slow one to repeat for
      // every input: the global frame is tried on small screens only.
      if (globalFrame && static_cast<long long>(gif.screenWidth) * gif.screenHeight > (1 << 20))
        break;
      for (int frames = 0; !gif.atEnd() && frames < 64; ++frames) {
        GifFrameInfo info;
        std::unique_ptr<ExtGraphic> g = gif.readFrame(in, info);
        if (auto* dib = dynamic_cast<Dib*>(g.get())) {
          DibReader r(*dib);
          int red, green, blue;
          while (!r.endOfImage()) {
            while (r.readPixel(red, green, blue)) {
            }
            r.nextRow();
          }
        }
      }
    } catch (const ImagingError&) {
    }
  }
  return 0;
}

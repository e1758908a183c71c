// What a window lends the shared picture output (picture_output.h): where its pixels land
// on a picture at some resolution and on the printed page, and how it paints them.
#pragma once

#include "fenwix/graph/canvas.h"

namespace fw::graph {

// A picture put out at some resolution: its size in output pixels and the mapping of
// the window's pixels onto it.
struct PictureFrame {
  Size size;
  Mapping mapping;
};

// The printed picture in the window's pixels: `Area` is scaled onto the page (one scale on
// both axes when `Isotropic`, else PlaceOnPage's box) and `Background` is filled first.
struct PrintedPicture {
  Rect Area;
  Rect Background;
  bool Isotropic = false;
};

class PictureSource {
 public:
  virtual PictureFrame OutputFrame(int resolutionScale) const = 0;
  virtual PrintedPicture PrintedArea() const = 0;
  virtual void PaintPicture(Canvas& canvas, bool bw) = 0;
  virtual Color OutputBackground(bool bw) const = 0;
  virtual int PicturePixelsPerInch() const = 0;
  // Around each output, for the flags the window's painting reads.
  virtual void OutputBegins(bool /*printing*/) {}
  virtual void OutputEnds() {}

 protected:
  ~PictureSource() = default;
};

}  // namespace fw::graph

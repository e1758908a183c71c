// Ditherers: each turns the row a reader stands on into palette indices written through
// a mapped writer. NoDither takes the nearest entry; MaskDitherer writes 1 where the
// colour equals its mask colour and 0 elsewhere; FSDitherer diffuses the error with the
// Floyd-Steinberg weights 7/16, 3/16, 5/16, 1/16 over serpentine rows (the first row
// right to left) and limits the carried error to +-32.
#pragma once

#include <array>
#include <vector>

#include "fenwix/imaging/dib.h"

namespace fw::img {

class DibReader;
class DibWriter;
class LogicalPalette;

class Ditherer {
 public:
  Ditherer(DibWriter& writer, LogicalPalette& palette) : writer_(writer), palette_(palette) {}
  virtual ~Ditherer() = default;
  virtual void dither(DibReader& reader) = 0;

 protected:
  DibWriter& writer_;
  LogicalPalette& palette_;
};

class NoDither final : public Ditherer {
 public:
  using Ditherer::Ditherer;
  void dither(DibReader& reader) override;
};

class MaskDitherer final : public Ditherer {
 public:
  using Ditherer::Ditherer;
  void dither(DibReader& reader) override;
  ColourRef maskColour = 0;
};

class FSDitherer final : public Ditherer {
 public:
  FSDitherer(DibWriter& writer, LogicalPalette& palette);
  void dither(DibReader& reader) override;
  // The error limit for a carried error e (sign kept): |e| below 16 as it is, 16 to 47
  // halved above 15, 48 and more 32.
  static int limit(int e);

 private:
  std::vector<std::array<int, 3>> errors_;  // width + 2 entries
  bool forward_ = false;
  int width_;
};

}  // namespace fw::img

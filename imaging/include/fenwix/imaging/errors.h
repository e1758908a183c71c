// The errors of the imaging code: one class per area, each carrying its fixed English
// message. ImagingError is the base (and is itself raised for a few failures that
// belong to no one area: a bad palette index, "User Abort", "Cannot rebuild a Histogram").
#pragma once

#include <stdexcept>
#include <string>

namespace fw::img {

class ImagingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

#define FW_IMAGING_ERROR(Name)        \
  class Name : public ImagingError {  \
   public:                            \
    using ImagingError::ImagingError; \
  };
FW_IMAGING_ERROR(EDIBError)      // bitmaps
FW_IMAGING_ERROR(EScanError)     // pixel iterators
FW_IMAGING_ERROR(ELogPalError)   // palettes
FW_IMAGING_ERROR(EQuantError)    // colour quantizer
FW_IMAGING_ERROR(ELZWError)      // LZW coder
FW_IMAGING_ERROR(EGIFError)      // GIF writer and reader
FW_IMAGING_ERROR(EAnimateError)  // animated image list and the player's bitmap lists
#undef FW_IMAGING_ERROR

// "Invalid palette index (%d)" with the index.
std::string invalidPaletteIndex(int index);

}  // namespace fw::img

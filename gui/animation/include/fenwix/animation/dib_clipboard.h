// Bitmaps on the clipboard: a copy puts the bitmap there in its BMP file form under
// "image/bmp" (the packed bitmap after the 14-byte file header, unchanged) and as a
// picture for programs that take other image formats; a paste takes the BMP form when
// the clipboard has it, else any picture the clipboard offers, as a 24-bit bitmap.
#pragma once

#include "fenwix/imaging/dib.h"
#include "fenwix/kit/clipboard.h"

namespace fw::gui {

inline constexpr const char* kDibClipboardFormat = "image/bmp";

void CopyToClipboard(const img::Dib& dib, ClipboardService& clipboard);
// EDIBError "Clipboard does not contain a DIB!" when the clipboard holds no bitmap, and
// "Cannot obtain a Device Independent Bitmap" when its BMP form does not hold together.
img::Dib PasteFromClipboard(ClipboardService& clipboard);

}  // namespace fw::gui

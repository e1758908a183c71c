// Bitmaps through the clipboard seam: a copy offers the BMP form and a picture, a paste
// gives back the same packed bitmap (palette and all), takes a plain picture as 24 bits,
// and refuses a clipboard without a bitmap or with a broken one. The same round trip
// runs once through the desktop's clipboard service.
#include "fenwix/animation/dib_clipboard.h"

#include <gtest/gtest.h>

#include "fake_clipboard.h"
#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/iterator.h"
#include "fenwix/imaging/palette.h"
#include "gui_fakes.h"

namespace fw::gui {
namespace {

// A 3 x 2 bitmap of 8 bits with a three-colour table: red, green, blue in the top row,
// blue, blue, red below.
img::Dib paletteBitmap() {
  img::Dib dib(img::PixelFormat::Bit8, 3, 2);
  dib.setColourTable(img::LogicalPalette({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}));
  img::DibWriter w(dib);
  for (int i : {0, 1, 2}) w.writeIndex(i);
  w.nextRow();
  for (int i : {2, 2, 0}) w.writeIndex(i);
  w.nextRow();
  return dib;
}

std::string pasteError(ClipboardService& clipboard) {
  try {
    PasteFromClipboard(clipboard);
  } catch (const img::EDIBError& e) {
    return e.what();
  }
  return "no error";
}

TEST(DibClipboard, CopyOffersTheBmpFormAndAPictureAndPasteGivesTheBitmapBack) {
  fwgui::App();
  FakeClipboard clipboard;
  const img::Dib dib = paletteBitmap();
  CopyToClipboard(dib, clipboard);
  const QByteArray bmp = clipboard.Data(QStringLiteral("image/bmp"));
  // "BM", then the packed bitmap unchanged: header, 3 colours of 4 bytes, 2 rows of 4.
  ASSERT_EQ(bmp.size(), 14 + 40 + 3 * 4 + 2 * 4);
  EXPECT_TRUE(bmp.startsWith("BM"));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(dib.packed().data()),
                       static_cast<qsizetype>(dib.packed().size())),
            bmp.mid(14));
  ASSERT_EQ(clipboard.image.size(), QSize(3, 2));
  EXPECT_EQ(clipboard.image.pixel(1, 0), qRgb(0, 255, 0));
  EXPECT_EQ(clipboard.image.pixel(0, 1), qRgb(0, 0, 255));

  const img::Dib pasted = PasteFromClipboard(clipboard);
  EXPECT_EQ(pasted.packed(), dib.packed());
  EXPECT_EQ(pasted.format(), img::PixelFormat::Bit8);
  EXPECT_EQ(pasted.colourCount(), 3);
}

TEST(DibClipboard, PasteTakesAPlainPictureAndRefusesWhatIsNoBitmap) {
  fwgui::App();
  FakeClipboard clipboard;
  QImage picture(2, 1, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(10, 20, 30));
  picture.setPixel(1, 0, qRgb(200, 100, 0));
  clipboard.Set({}, picture);
  const img::Dib dib = PasteFromClipboard(clipboard);
  EXPECT_EQ(dib.format(), img::PixelFormat::Bit24);
  img::DibReader r(dib);
  int red = 0, green = 0, blue = 0;
  ASSERT_TRUE(r.readPixel(red, green, blue));
  EXPECT_EQ(std::vector<int>({red, green, blue}), std::vector<int>({10, 20, 30}));

  clipboard.Set({{QStringLiteral("text/plain"), "some words"}}, {});
  EXPECT_EQ(pasteError(clipboard), "Clipboard does not contain a DIB!");
  clipboard.Set({{QStringLiteral("image/bmp"), "BM too short"}}, {});
  EXPECT_EQ(pasteError(clipboard), "Cannot obtain a Device Independent Bitmap");
}

TEST(DibClipboard, RoundTripThroughTheDesktopsClipboard) {
  fwgui::App();
  QtClipboardService clipboard;
  const img::Dib dib = paletteBitmap();
  CopyToClipboard(dib, clipboard);
  EXPECT_TRUE(clipboard.HasFormat(QStringLiteral("image/bmp")));
  EXPECT_EQ(clipboard.Image().size(), QSize(3, 2));
  EXPECT_EQ(PasteFromClipboard(clipboard).packed(), dib.packed());
  clipboard.Set({{QStringLiteral("text/plain"), "words"}}, {});
  EXPECT_EQ(pasteError(clipboard), "Clipboard does not contain a DIB!");
}

}  // namespace
}  // namespace fw::gui

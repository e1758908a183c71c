// The animation viewer on the offscreen platform: it opens a GIF at its logical screen
// size, plays it, shows the window's colour through transparent pixels, takes another
// colour from "Background Color" and copies the frame on show.
#include "fenwix/animation/animation_viewer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QColorDialog>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "fake_clipboard.h"
#include "fenwix/animation/animated_image.h"
#include "fenwix/animation/dib_clipboard.h"
#include "fenwix/animation/qt_picture.h"
#include "fenwix/imaging/iterator.h"
#include "fw_test.h"
#include "gui_fakes.h"

namespace fw::gui {
namespace {

// Three 24 x 16 frames of one colour each, 20 ms apart, on a 24 x 16 screen; the pixel
// at (0, 0) of the second frame is transparent.
std::string writeAnimation(const fwtest::TempDir& dir) {
  img::AnimatedImageList list;
  list.width = 24;
  list.height = 16;
  const img::ColourRef colours[] = {0x0000FF, 0x00FF00, 0xFF0000};
  for (int i = 0; i < 3; ++i) {
    auto dib = std::make_unique<img::Dib>(img::PixelFormat::Bit24, 24, 16);
    img::DibWriter w(*dib);
    w.fill(colours[i] & 0xFF, (colours[i] >> 8) & 0xFF, colours[i] >> 16);
    if (i == 1) {
      w.reset(0, 1);
      w.writePixel(255, 255, 255);
      dib->setTransparent(true);
      dib->setTransparentColor(img::kWhite);
    }
    list.addFrame(std::move(dib), {0, 0, 2, false, 20}, "");
  }
  const std::string file = (dir / "turn.gif").string();
  list.saveToFile(file);
  return file;
}

TEST(AnimationViewer, OpensAtTheLogicalScreenSizeAndPlays) {
  fwgui::App();
  fwtest::TempDir dir;
  const std::string file = writeAnimation(dir);
  fwgui::Fakes fakes;
  AnimationViewerForm viewer(QString::fromStdString(file), Qt::yellow, fakes.services(), true);
  viewer.show();
  auto* image = viewer.findChild<AnimatedImage*>("AnimatedImage");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(viewer.windowTitle(), "Animation Viewer - turn.gif");
  EXPECT_EQ(image->size(), QSize(24, 16));
  EXPECT_EQ(viewer.size(), QSize(24, 16));
  EXPECT_EQ(image->images().count(), 3);

  // It plays: the frames advance on the timer, one a timer event, each seen as it comes.
  int seen = 0;
  int before = image->player().currentFrame();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        if (image->player().currentFrame() != before) ++seen;
        before = image->player().currentFrame();
        return seen >= 4;
      },
      fwtest::kHangLimitMs));
  // The transparent pixel of the second frame shows the window's colour.
  ASSERT_TRUE(QTest::qWaitFor([image] { return image->player().currentFrame() == 2; },
                              fwtest::kHangLimitMs));
  EXPECT_EQ(image->player().picture().at(0, 0), QColor(Qt::yellow).rgb());

  // "Background Color" takes a colour from the dialog and plays the file again over it.
  fakes.dialogs.script.push_back([](QDialog& d) {
    static_cast<QColorDialog&>(d).setCurrentColor(Qt::cyan);
    return static_cast<int>(mrOk);
  });
  viewer.findChild<QPushButton*>("BackgroundColorButton")->click();
  EXPECT_EQ(viewer.backgroundColour(), QColor(Qt::cyan));
  EXPECT_EQ(image->images().count(), 3);
  ASSERT_TRUE(QTest::qWaitFor([image] { return image->player().currentFrame() == 2; },
                              fwtest::kHangLimitMs));
  EXPECT_EQ(image->player().picture().at(0, 0), QColor(Qt::cyan).rgb());
}

TEST(AnimationViewer, AFileThatIsNotAGifIsReportedAndTheViewerCloses) {
  fwgui::App();
  fwtest::TempDir dir;
  std::ofstream(dir / "not.gif") << "hello";
  fwgui::Fakes fakes;
  AnimationViewerForm viewer(QString::fromStdString((dir / "not.gif").string()), Qt::white,
                             fakes.services(), false);
  viewer.show();
  EXPECT_TRUE(QTest::qWaitFor([&viewer] { return !viewer.isVisible(); }, fwtest::kHangLimitMs));
  EXPECT_TRUE(fakes.messages.saw("Not a GIF Image stream"));
}

// Ctrl+C in the viewer, or Copy in the picture's context menu, puts the frame on show on
// the clipboard as a bitmap: the frame's own, as the file holds it.
TEST(AnimationViewer, CopyPutsTheFrameOnShowOnTheClipboard) {
  fwgui::App();
  fwtest::TempDir dir;
  const std::string file = writeAnimation(dir);
  fwgui::Fakes fakes;
  FakeClipboard clipboard;
  AnimationViewerForm viewer(QString::fromStdString(file), Qt::yellow, fakes.services(), false,
                             nullptr, &clipboard);
  viewer.show();
  viewer.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer, fwtest::kHangLimitMs));
  AnimatedImage* image = viewer.animatedImage();
  ASSERT_EQ(image->contextMenuPolicy(), Qt::ActionsContextMenu);
  ASSERT_TRUE(image->actions().contains(image->copyAction()));
  EXPECT_EQ(image->copyAction()->text(), "&Copy");
  // Stopped and painted again, it shows the first frame.
  image->player().stop();
  ASSERT_TRUE(
      QTest::qWaitFor([image] { return image->player().shownFrame() == 0; }, fwtest::kHangLimitMs));
  QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
  ASSERT_EQ(clipboard.sets, 1);
  const auto& frame = dynamic_cast<const img::Dib&>(image->images().image(0));
  EXPECT_EQ(PasteFromClipboard(clipboard).packed(), frame.packed());
  EXPECT_EQ(clipboard.image, ImageFromDib(frame));
  image->copyAction()->trigger();
  EXPECT_EQ(clipboard.sets, 2);
}

}  // namespace
}  // namespace fw::gui

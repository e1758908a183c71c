// Single GIF pictures by file name, and bitmaps to and from Qt images.
#include "fenwix/animation/qt_picture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>
#include <fstream>

#include "fenwix/imaging/animlist.h"
#include "fenwix/platform/files.h"
#include "fw_test.h"
#include "gui_fakes.h"

namespace fw::gui {
namespace {

// Gives the first `n` bytes, enough to tell the format a file really has whatever its name says. A
// file that cannot be opened gives an empty array, so the comparison made on it fails.
QByteArray head(const std::filesystem::path& file, int n) {
  QFile f(QString::fromStdString(file.string()));
  f.open(QIODevice::ReadOnly);
  return f.read(n);
}

TEST(GifPicture, SavesGifOrBmpByExtensionAndLoadsTheFirstImage) {
  fwgui::App();
  fwtest::TempDir dir;
  QImage picture(5, 3, QImage::Format_RGB32);
  picture.fill(QColor(0, 0, 255));
  // One white pixel off both centre lines shows the orientation: a vertical flip would move it to
  // (1, 0), a mirrored row to (3, 2).
  picture.setPixel(1, 2, qRgb(255, 255, 255));
  SaveGifPicture(picture, QString::fromStdString((dir / "picture.GIF").string()));
  SaveGifPicture(picture, QString::fromStdString((dir / "picture.bmp").string()));
  EXPECT_EQ(head(dir / "picture.GIF", 6), QByteArray("GIF89a"));
  EXPECT_EQ(head(dir / "picture.bmp", 2), QByteArray("BM"));

  QImage back;
  ASSERT_TRUE(LoadGifPicture(QString::fromStdString((dir / "picture.GIF").string()), back));
  EXPECT_EQ(back.size(), QSize(5, 3));
  EXPECT_EQ(back.pixel(1, 2), qRgb(255, 255, 255));
  // Blue's cell quantizes to (0, 0, 248).
  EXPECT_EQ(back.pixel(0, 0), qRgb(0, 0, 248));
}

TEST(GifPicture, AnAnimationGivesItsFirstImageAndANonGifChangesNothing) {
  fwgui::App();
  fwtest::TempDir dir;
  img::AnimatedImageList list;
  list.width = 2;
  list.height = 1;
  for (int i = 0; i < 2; ++i) {
    QImage frame(2, 1, QImage::Format_RGB32);
    // The frames differ in colour, so the pixel read back tells which one was loaded: red for the
    // first, green for the second.
    frame.fill(i == 0 ? QColor(255, 0, 0) : QColor(0, 255, 0));
    list.addFrame(std::make_unique<img::Dib>(DibFromImage(frame)), {}, "");
  }
  list.saveToFile(dir / "anim.gif");
  QImage first;
  ASSERT_TRUE(LoadGifPicture(QString::fromStdString((dir / "anim.gif").string()), first));
  EXPECT_EQ(first.pixel(0, 0), qRgb(248, 0, 0));

  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the load reads it.
  std::ofstream(dir / "text.gif") << "not a picture";
  QImage kept(1, 1, QImage::Format_RGB32);
  kept.fill(Qt::black);
  EXPECT_FALSE(LoadGifPicture(QString::fromStdString((dir / "text.gif").string()), kept));
  EXPECT_EQ(kept.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(GifPicture, TheRegisteredClassSavesAndLoadsByExtensionWithItsProgress) {
  fwgui::App();
  fwtest::TempDir dir;
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(QColor(200, 10, 10));
  const QString gif = QString::fromStdString((dir / "p.Gif").string());
  std::vector<std::pair<PictureStage, QString>> seen;
  // Successive calls with the same message collapse into one entry, which keeps the stage of the
  // first of them; the percentages are only checked for their range.
  const PictureProgress log = [&](PictureStage s, int percent, const QString& m) {
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
    if (seen.empty() || seen.back().second != m) seen.emplace_back(s, m);
  };
  {
    // The GIF class is found only while this object lives, so the block's end matters: the lookup
    // after it expects null.
    const GifPictureRegistration registration;
    const PictureClass* c = PictureClassOf(gif);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->description, "Compuserve GIF Image");
    SavePictureFile(picture, gif, log);
    EXPECT_EQ(head(dir / "p.Gif", 6), QByteArray("GIF89a"));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), std::make_pair(PictureStage::Starting, QString("Opening GIF Image")));
    EXPECT_EQ(seen.back(),
              std::make_pair(PictureStage::Ending, QString("Decompression completed")));
    // Emptied so that the checks below see the load's messages alone, not those left by the save.
    seen.clear();
    QImage back;
    ASSERT_TRUE(LoadPictureFile(gif, back, log));
    EXPECT_EQ(back.size(), picture.size());
    EXPECT_EQ(seen.front().second, "Opening GIF Image");
    EXPECT_EQ(seen.back().second, "Decompression completed");
    // Other kinds go to Qt.
    SavePictureFile(picture, QString::fromStdString((dir / "p.png").string()));
    EXPECT_EQ(head(dir / "p.png", 4), QByteArray("\x89PNG"));
    // A write that fails half way (the disk fills) leaves the picture before whole.
    const std::string before = fwtest::readFile(dir / "p.png");
    // The variable holds for the whole process, so it is unset right after the one save meant to
    // fail; left set, it would reach later saves too.
    ASSERT_EQ(::setenv(fw::platform::kWriteLimitVariable, "10", 1), 0);
    // The picture is doubled to 80 x 60, so a replaced file would differ from the bytes kept in
    // `before`.
    EXPECT_THROW(SavePictureFile(picture.scaled(picture.size() * 2),
                                 QString::fromStdString((dir / "p.png").string())),
                 std::runtime_error);
    ::unsetenv(fw::platform::kWriteLimitVariable);
    EXPECT_EQ(fwtest::readFile(dir / "p.png"), before);
  }
  EXPECT_EQ(PictureClassOf(gif), nullptr);
}

}  // namespace
}  // namespace fw::gui

// The QPainter canvas on a QImage: the pixel rules every backend keeps (end pixel
// of a line left out, right and bottom bounds exclusive, one-pixel pens), text
// turned by its escapement, clipping, mapping and images.
#include "fenwix/kit/qt_canvas.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "fenwix/graph/primitives.h"
#include "fenwix/kit/worksheet_text.h"

namespace fw::graph {
namespace {

QGuiApplication& app() {
  static int argc = 1;
  static char name[] = "uikit_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication a(argc, argv);
  return a;
}

const Color kBlack{0, 0, 0};
const Color kRed = Color::rgb(0xFF0000);
constexpr QRgb kWhite = 0xFFFFFFFF;

// A white image and a canvas on it; paint() ends the painting.
struct Surface {
  QImage image;
  QPainter painter;
  std::unique_ptr<QtCanvas> canvas;
  explicit Surface(int w = 20, int h = 20) : image((app(), w), h, QImage::Format_RGB32) {
    image.fill(Qt::white);
    painter.begin(&image);
    canvas = std::make_unique<QtCanvas>(painter, 96);
  }
  const QImage& done() {
    if (painter.isActive()) painter.end();
    return image;
  }
  Color at(int x, int y) {
    const QRgb v = done().pixel(x, y);
    return Color{std::uint8_t(qRed(v)), std::uint8_t(qGreen(v)), std::uint8_t(qBlue(v))};
  }
  // The pixels of one colour, as "x,y" in row order.
  std::string pixelsOf(Color c) {
    std::string s;
    const QImage& img = done();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) == qRgb(c.r, c.g, c.b))
          s += (s.empty() ? "" : " ") + std::to_string(x) + "," + std::to_string(y);
    return s;
  }
  QRect boundsOfNonWhite() {
    const QImage& img = done();
    QRect r;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) != kWhite) r = r.united(QRect(x, y, 1, 1));
    return r;
  }
};

TEST(QtCanvas, LinesLeaveOutTheirEndPixel) {
  Surface s;
  s.canvas->setPen({kBlack, 0, PenStyle::Solid});
  s.canvas->moveTo({2, 5});
  s.canvas->lineTo({6, 5});  // horizontal
  s.canvas->moveTo({10, 1});
  s.canvas->lineTo({10, 4});  // vertical
  s.canvas->moveTo({12, 12});
  s.canvas->lineTo({15, 15});  // diagonal
  s.canvas->moveTo({8, 18});
  s.canvas->lineTo({4, 18});  // right to left
  s.canvas->moveTo({18, 3});
  s.canvas->lineTo({15, 0});  // up and to the left
  EXPECT_EQ(s.pixelsOf(kBlack),
            "10,1 16,1 10,2 17,2 10,3 18,3 2,5 3,5 4,5 5,5 12,12 13,13 14,14 5,18 6,18 7,18 8,18");
}

TEST(QtCanvas, PolylineLeavesOutTheLastPixelOnly) {
  Surface s;
  s.canvas->setPen({kBlack, 0, PenStyle::Solid});
  const Point pts[] = {{1, 1}, {4, 1}, {4, 4}};
  s.canvas->polyline(pts);
  EXPECT_EQ(s.pixelsOf(kBlack), "1,1 2,1 3,1 4,1 4,2 4,3");
}

TEST(QtCanvas, RectanglesExcludeRightAndBottom) {
  Surface s;
  s.canvas->setPen({kBlack, 0, PenStyle::Solid});
  s.canvas->setBrush({kRed, BrushStyle::Solid});
  s.canvas->rectangle({2, 2, 7, 6});  // outline on x 2..6, y 2..5
  EXPECT_EQ(s.at(2, 2), kBlack);
  EXPECT_EQ(s.at(6, 5), kBlack);
  EXPECT_EQ(s.at(3, 3), kRed);
  EXPECT_EQ(s.at(5, 4), kRed);
  EXPECT_EQ(s.at(7, 3), (Color{255, 255, 255}));
  EXPECT_EQ(s.at(3, 6), (Color{255, 255, 255}));
  EXPECT_EQ(s.boundsOfNonWhite(), QRect(2, 2, 5, 4));
}

TEST(QtCanvas, ClearPenRectangleFillsOnePixelLessAndFillRectExactly) {
  Surface s;
  s.canvas->setPen({kBlack, 0, PenStyle::Clear});
  s.canvas->setBrush({kRed, BrushStyle::Solid});
  s.canvas->rectangle({2, 2, 7, 6});
  s.canvas->fillRect({10, 10, 13, 12}, kBlack);
  EXPECT_EQ(s.pixelsOf(kRed), "2,2 3,2 4,2 5,2 2,3 3,3 4,3 5,3 2,4 3,4 4,4 5,4");
  EXPECT_EQ(s.pixelsOf(kBlack), "10,10 11,10 12,10 10,11 11,11 12,11");
}

TEST(QtCanvas, EllipseAndSmallestFilledCircle) {
  Surface s;
  DrawSymbol(*s.canvas, {5, 5}, 7, kRed, 0);  // ellipse (4,4)-(7,7): 3 pixels wide
  const QRect b = s.boundsOfNonWhite();
  EXPECT_EQ(b.left(), 4);
  EXPECT_EQ(b.right(), 6);
  EXPECT_EQ(b.top(), 4);
  EXPECT_EQ(b.bottom(), 6);
  EXPECT_EQ(s.at(5, 5), kRed);
}

TEST(QtCanvas, OpenSymbolsReachTheirFullExtent) {
  Surface s;
  DrawSymbol(*s.canvas, {10, 10}, 11, kRed, 2);  // plus, half extent 3, end pixels added
  EXPECT_EQ(s.boundsOfNonWhite(), QRect(7, 7, 7, 7));
  Surface t;
  DrawSymbol(*t.canvas, {10, 10}, 8, kRed, 2);  // open square (7,7)-(14,14)
  EXPECT_EQ(t.boundsOfNonWhite(), QRect(7, 7, 7, 7));
  EXPECT_EQ(t.at(10, 10), (Color{255, 255, 255}));  // clear brush: hollow
}

TEST(QtCanvas, WidthZeroIsOneDevicePixelUnderAnyMapping) {
  Surface s(40, 40);
  s.canvas->setMapping({{0, 0}, {1, 1}, {0, 0}, {4, 4}});  // 4 device pixels per unit
  s.canvas->setPen({kBlack, 0, PenStyle::Solid});
  s.canvas->moveTo({1, 2});
  s.canvas->lineTo({5, 2});
  const QRect b = s.boundsOfNonWhite();
  EXPECT_EQ(b.height(), 1);
  EXPECT_EQ(b.top(), 8);
  EXPECT_EQ(b.left(), 4);
  EXPECT_EQ(b.right(), 19);  // device end pixel 20 left out
  Surface p(40, 40);
  p.canvas->setMapping({{0, 0}, {1, 1}, {0, 0}, {4, 4}});
  p.canvas->setPixel({2, 3}, kRed);  // exactly one device pixel
  EXPECT_EQ(p.pixelsOf(kRed), "8,12");
}

TEST(QtCanvas, ClipFollowsTheMappingAndHoldsForPixels) {
  Surface s(40, 40);
  s.canvas->setMapping({{0, 0}, {1, 1}, {0, 0}, {2, 2}});
  s.canvas->setClipRect({0, 0, 5, 5});  // device 0..9
  s.canvas->setPen({kBlack, 0, PenStyle::Solid});
  s.canvas->moveTo({0, 1});
  s.canvas->lineTo({10, 1});
  s.canvas->setPixel({6, 6}, kRed);  // outside the clip
  s.canvas->setPixel({1, 1}, kRed);
  EXPECT_EQ(s.pixelsOf(kRed), "2,2");
  const QRect b = s.boundsOfNonWhite();
  EXPECT_EQ(b.right(), 9);
}

TEST(QtCanvas, WidePensAreScaledAndRound) {
  Surface s(40, 40);
  s.canvas->setPen({kBlack, 5, PenStyle::Solid});
  s.canvas->moveTo({10, 20});
  s.canvas->lineTo({30, 20});
  const QRect b = s.boundsOfNonWhite();
  EXPECT_NEAR(b.height(), 5, 1);
  EXPECT_LT(b.left(), 10);  // round caps reach past the ends
}

TEST(QtCanvas, TextRunsUpwardsWithEscapement900) {
  Surface flat(120, 120);
  Font f;
  f.name = "DejaVu Sans";
  f.size = 12;
  flat.canvas->setBrush({kRed, BrushStyle::Clear});
  flat.canvas->setFont(f);
  const Size ext = flat.canvas->textExtent("Axis 1");
  EXPECT_GT(ext.cx, ext.cy);
  flat.canvas->textOut({10, 10}, "Axis 1");
  const QRect hb = flat.boundsOfNonWhite();
  EXPECT_GE(hb.left(), 10);
  EXPECT_GE(hb.top(), 10);
  EXPECT_GT(hb.width(), hb.height());
  EXPECT_LE(hb.right(), 10 + ext.cx);

  Surface up(120, 120);
  f.escapement = 900;
  up.canvas->setBrush({kRed, BrushStyle::Clear});
  up.canvas->setFont(f);
  up.canvas->textOut({10, 100}, "Axis 1");
  const QRect vb = up.boundsOfNonWhite();
  EXPECT_GT(vb.height(), vb.width());
  EXPECT_LE(vb.bottom(), 100);  // runs up from the start point
  EXPECT_GE(vb.left(), 10);     // the glyphs stand to the right of it
  EXPECT_GE(vb.top(), 100 - ext.cx);
  EXPECT_EQ(up.pixelsOf(kRed), "");  // a clear brush leaves the background alone
}

TEST(QtCanvas, OpaqueTextFillsItsBox) {
  Surface s(80, 40);
  Font f;
  f.name = "DejaVu Sans";
  f.size = 10;
  s.canvas->setFont(f);
  s.canvas->setBrush({kRed, BrushStyle::Solid});
  const Size ext = s.canvas->textExtent("x");
  s.canvas->textOut({5, 5}, "x");
  EXPECT_EQ(s.at(5, 5), kRed);
  EXPECT_EQ(s.boundsOfNonWhite(), QRect(5, 5, ext.cx, ext.cy));
}

TEST(QtCanvas, ClippingAndImages) {
  Surface s;
  s.canvas->setClipRect({5, 5, 8, 7});
  s.canvas->fillRect({0, 0, 20, 20}, kBlack);
  s.canvas->clearClip();
  s.canvas->setPixel({0, 0}, kRed);
  EXPECT_EQ(s.boundsOfNonWhite(), QRect(0, 0, 8, 7));
  EXPECT_EQ(s.pixelsOf(kBlack), "5,5 6,5 7,5 5,6 6,6 7,6");

  Surface i;
  const RgbImage img{2, 1, {0xFF0000, 0x0000FF}};
  i.canvas->drawImage({4, 4, 8, 6}, img);  // stretched to 4 x 2
  EXPECT_EQ(i.at(4, 4), kRed);
  EXPECT_EQ(i.at(5, 5), kRed);
  EXPECT_EQ(i.at(6, 4), Color::rgb(0x0000FF));
  EXPECT_EQ(i.at(8, 4), (Color{255, 255, 255}));
  const RgbImage back = fromQImage(i.done());
  EXPECT_EQ(back.at(7, 5), 0x0000FFu);
  EXPECT_EQ(back.width, 20);
}

TEST(QtTextMeasurer, AgreesWithTheCanvas) {
  app();
  Font f;
  f.name = "DejaVu Sans";
  f.size = 14;
  QtTextMeasurer m;
  Surface s;
  s.canvas->setFont(f);
  EXPECT_EQ(m.textExtent(f, 96, "Stands"), s.canvas->textExtent("Stands"));
}

// The texts of a picture are UTF-8, strictly: a worksheet's name reaches the canvas through
// the one conversion and a file's title as it was read, so that nothing is guessed from its
// bytes. Bytes that are no UTF-8 show a replacement character, never the letters of another
// set, so that a name that missed the conversion is seen; a typed text goes back as UTF-8.
TEST(DataText, ThePicturesTextsAreUtf8AndNeverGuessed) {
  const QString zurich = QStringLiteral("Z\u00FCrich");
  const struct {
    std::string bytes;
    QString text;
  } cases[] = {
      {"plot 1", QStringLiteral("plot 1")},
      {"Z\xC3\xBCrich", zurich},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       QStringLiteral("\u0141\u00F3d\u017A")},
      {"Z\xFCrich", QStringLiteral("Z\uFFFDrich")},  // Windows-1252: no text of a picture
      {"", QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(fromDataText(c.bytes), c.text) << c.bytes;
  EXPECT_EQ(toDataText(zurich), "Z\xC3\xBCrich");
  EXPECT_EQ(toDataText(QStringLiteral("\u20AC/m\u00B2")), "\xE2\x82\xAC/m\xC2\xB2");
  // The canvas draws and measures UTF-8 alone: the worksheet's bytes of "Zürich" are not
  // taken for its letters, in the window nor in its measures.
  app();
  QtTextMeasurer m;
  const Font f{};
  EXPECT_EQ(m.textExtent(f, 96, "Z\xFCrich").cx,
            m.textExtent(f, 96, "Z\xEF\xBF\xBDrich").cx);  // U+FFFD
  const auto drawn = [](std::string_view utf8) {
    QImage image(120, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtCanvas canvas(painter, 96);
    canvas.textOut({2, 2}, utf8);
    painter.end();
    return image;
  };
  EXPECT_EQ(drawn("Z\xFCrich"), drawn("Z\xEF\xBF\xBDrich"));
  EXPECT_NE(drawn("Z\xFCrich"), drawn("Z\xC3\xBCrich"));
}

// A text file from elsewhere, shown line by line: each line in the encoding it reads as (a
// name in the worksheets' set, a path in UTF-8), and a pane saved line for line gives the
// same bytes back.
TEST(DataText, AFileFromElsewhereIsReadLineByLine) {
  constexpr auto elsewhere = model::TextOrigin::Elsewhere;
  const std::string report =
      "Import file: /home/j\xC3\xBCrg/Fl\xC3\xA4"
      "chen.txt\r\n"
      "  B\xF6hm     1.000\r\n"
      "  \x80/m\xB2    2.000\r\n";
  const QString shown = gui::FromTextFile(report, elsewhere);
  EXPECT_EQ(shown, QStringLiteral("Import file: /home/j\u00FCrg/Fl\u00E4"
                                  "chen.txt\r\n"
                                  "  B\u00F6hm     1.000\r\n"
                                  "  \u20AC/m\u00B2    2.000\r\n"));
  // Saved line by line (each in the worksheets' set where it can be) and shown again: the
  // same letters.
  std::string back;
  for (const QString& line : shown.split(QLatin1Char('\n')))
    back += (back.empty() ? "" : "\n") + gui::ToTextLine(line);
  EXPECT_EQ(gui::FromTextFile(back, elsewhere), shown);
  EXPECT_EQ(gui::ToTextLine(QStringLiteral("  B\u00F6hm")), "  B\xF6hm");
}

}  // namespace
}  // namespace fw::graph

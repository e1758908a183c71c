// The canvas on QPainter: the screen (a widget's painter) and images (a QImage's
// painter). Keeps the canvas rules on Qt's raster engine: aliased drawing, a pen of
// width 0 one device pixel, lines without their end pixel, rectangles and ellipses
// without their right and bottom bound, text turned by the font's escapement.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <string>
#include <string_view>

#include "fenwix/graph/canvas.h"

class QPainter;

namespace fw::graph {

class QtCanvas final : public Canvas {
 public:
  // Draws with `painter`, which must be active for the canvas's lifetime. Fonts are
  // sized at `pixelsPerInch`, or at the device's vertical resolution when 0.
  explicit QtCanvas(QPainter& painter, int pixelsPerInch = 0);

  void setPen(const Pen& pen) override;
  const Pen& pen() const override { return pen_; }
  void setBrush(const Brush& brush) override;
  const Brush& brush() const override { return brush_; }
  void setFont(const Font& font) override;
  const Font& font() const override { return font_; }

  void moveTo(Point p) override { pos_ = p; }
  void lineTo(Point p) override;
  Point currentPosition() const override { return pos_; }
  void polyline(std::span<const Point> points) override;
  void polygon(std::span<const Point> points) override;
  void rectangle(const Rect& r) override;
  void ellipse(const Rect& bounds) override;
  void fillRect(const Rect& r, Color c) override;
  void setPixel(Point p, Color c) override;

  void textOut(Point p, std::string_view utf8) override;
  Size textExtent(std::string_view utf8) const override;
  int pixelsPerInch() const override { return ppi_; }

  void setMapping(const Mapping& m) override;
  const Mapping& mapping() const override { return mapping_; }
  void setClipRect(const Rect& r) override;
  void clearClip() override;
  void drawImage(const Rect& dest, const RgbImage& image) override;

 private:
  void applyPen();
  bool thinPen() const;
  void segment(Point a, Point b);
  void thinLine(Point a, Point b);

  QPainter& p_;
  int ppi_;
  Pen pen_{};
  Brush brush_{};
  Font font_{};
  QFont qfont_;
  Mapping mapping_{};
  Point pos_{};
};

// Text measuring with Qt's font metrics, for layouts computed before any painting.
class QtTextMeasurer final : public TextMeasurer {
 public:
  Size textExtent(const Font& font, int pixelsPerInch, std::string_view text) const override;
};

// The texts of a picture (titles, captions, labels as typed) are UTF-8, as the canvas's text
// calls take them: a worksheet's name became UTF-8 through the one conversion (nameOut,
// fenwix/formats/sheet_text.h) and a file's title when it was read (titleToUtf8). Strictly
// UTF-8, never guessed from the bytes: "Z\xFCrich" is no text of a picture and shows a
// replacement character, so that a name that went round the conversion is seen.
QString fromDataText(std::string_view utf8);
// A text typed for a picture, in UTF-8.
std::string toDataText(const QString& text);

QFont toQFont(const Font& font, int pixelsPerInch);
QImage toQImage(const RgbImage& image);
RgbImage fromQImage(const QImage& image);

}  // namespace fw::graph

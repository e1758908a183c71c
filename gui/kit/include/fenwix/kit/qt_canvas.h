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

// Names and titles as the data files hold them: the worksheets' own 8-bit set, or UTF-8
// where the program itself wrote a text the user typed (fenwix/kit/worksheet_text.h,
// FromTextLine): the bytes "Z\xFCrich" and "Z\xC3\xBCrich" both show as "Zürich".
QString fromDataText(std::string_view text);
// A typed text for a data file: in the worksheets' set when it holds every character (as
// the worksheets hold names), else UTF-8, so that no character is lost.
std::string toDataText(const QString& text);

QFont toQFont(const Font& font, int pixelsPerInch);
QImage toQImage(const RgbImage& image);
RgbImage fromQImage(const QImage& image);

}  // namespace fw::graph

// QPainter backend of the canvas.
#include "fenwix/kit/qt_canvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

#include "fenwix/kit/worksheet_text.h"

namespace fw::graph {

namespace {

// Carries out the canvas's drawing calls on a QPainter that the caller owns. Pen, brush, font,
// mapping and current position are kept here as well, because one choice rests on two of them: a
// pen counts as thin by its width times the scale, so setPen and setMapping both run applyPen.
// Solid thin lines are stepped pixel by pixel in device coordinates, while wide and dashed ones go
// to Qt through the world transform. Calls that need another transform or pen save and restore the
// painter, so the state set before them holds after.
QColor qc(Color c) { return QColor(c.r, c.g, c.b); }

QString qs(std::string_view text) { return fromDataText(text); }

QPolygon qpoly(std::span<const Point> pts) {
  QPolygon poly;
  poly.reserve(static_cast<qsizetype>(pts.size()));
  for (const Point& p : pts) poly << QPoint(p.x, p.y);
  return poly;
}

// Qt strokes a one-pixel outline of the rectangle (x, y, w, h) on the pixels x .. x + w,
// so the shape of [left, right) is given one pixel narrower.
QRectF inclusiveBox(const Rect& r) { return QRectF(r.left, r.top, r.width() - 1, r.height() - 1); }

Qt::PenStyle qtPenStyle(PenStyle s) {
  switch (s) {
    case PenStyle::Solid:
      return Qt::SolidLine;
    case PenStyle::Dash:
      return Qt::DashLine;
    case PenStyle::Dot:
      return Qt::DotLine;
    case PenStyle::DashDot:
      return Qt::DashDotLine;
    case PenStyle::DashDotDot:
      return Qt::DashDotDotLine;
    case PenStyle::Clear:
      return Qt::NoPen;
  }
  return Qt::SolidLine;
}

}  // namespace

QString fromDataText(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toDataText(const QString& text) { return text.toStdString(); }

QFont toQFont(const Font& font, int pixelsPerInch) {
  QFont f(QString::fromStdString(font.name));
  // setPixelSize refuses sizes below 1, so a height that rounds to 0 becomes 1.
  f.setPixelSize(std::max(1, fontPixelHeight(font, pixelsPerInch)));
  f.setBold(font.style & FontBold);
  f.setItalic(font.style & FontItalic);
  f.setUnderline(font.style & FontUnderline);
  f.setStrikeOut(font.style & FontStrikeOut);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

QImage toQImage(const RgbImage& image) {
  QImage q(image.width, image.height, QImage::Format_RGB32);
  for (int y = 0; y < image.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(q.scanLine(y));
    // Format_RGB32 expects a top byte of 0xFF: 0x123456 is stored as 0xFF123456, and fromQImage
    // masks that byte off again.
    for (int x = 0; x < image.width; ++x) line[x] = 0xFF000000u | image.at(x, y);
  }
  return q;
}

RgbImage fromQImage(const QImage& image) {
  const QImage q = image.convertToFormat(QImage::Format_RGB32);
  RgbImage out{q.width(), q.height(), {}};
  out.pixels.reserve(static_cast<std::size_t>(q.width()) * static_cast<std::size_t>(q.height()));
  for (int y = 0; y < q.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(q.constScanLine(y));
    for (int x = 0; x < q.width(); ++x) out.pixels.push_back(line[x] & 0x00FFFFFFu);
  }
  return out;
}

Size QtTextMeasurer::textExtent(const Font& font, int pixelsPerInch, std::string_view text) const {
  const QFontMetrics fm(toQFont(font, pixelsPerInch));
  // The height is the font's line height, so empty text has a width of 0 but still a height.
  return {fm.horizontalAdvance(qs(text)), fm.height()};
}

QtCanvas::QtCanvas(QPainter& painter, int pixelsPerInch)
    : p_(painter), ppi_(pixelsPerInch > 0 ? pixelsPerInch : painter.device()->logicalDpiY()) {
  p_.setRenderHint(QPainter::Antialiasing, false);
  p_.setRenderHint(QPainter::TextAntialiasing, false);
  p_.setWorldTransform(QTransform());
  qfont_ = toQFont(font_, ppi_);
  applyPen();
  setBrush(brush_);
}

bool QtCanvas::thinPen() const {
  // Only the horizontal scale counts. A pen of 3 with a window 400 wide on a viewport of 100 gives
  // 3 * 0.25 = 0.75 and is thin; at scale 1 it is not.
  const double sx = std::fabs(double(mapping_.viewportExt.cx) /
                              (mapping_.windowExt.cx ? mapping_.windowExt.cx : 1));
  return pen_.width * sx <= 1;
}

void QtCanvas::applyPen() {
  QPen q(qc(pen_.color));
  q.setStyle(qtPenStyle(pen_.style));
  if (thinPen()) {
    q.setWidth(0);  // cosmetic: one device pixel whatever the mapping
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
  } else {
    q.setWidth(pen_.width);
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
  }
  p_.setPen(q);
}

void QtCanvas::setPen(const Pen& pen) {
  pen_ = pen;
  applyPen();
}

void QtCanvas::setBrush(const Brush& brush) {
  brush_ = brush;
  p_.setBrush(brush.style == BrushStyle::Solid ? QBrush(qc(brush.color)) : QBrush(Qt::NoBrush));
}

void QtCanvas::setFont(const Font& font) {
  font_ = font;
  qfont_ = toQFont(font, ppi_);
}

// Qt's cosmetic stroker leaves out the pixel of the larger coordinate whatever the
// direction, so one-pixel solid lines are stepped here in device pixels: every pixel
// from the start on, the end's left out.
void QtCanvas::thinLine(Point a, Point b) {
  // The ends are mapped first, so that each step below is one device pixel at whatever scale.
  const Point d0 = toDevice(a), d1 = toDevice(b);
  const int dx = std::abs(d1.x - d0.x), dy = std::abs(d1.y - d0.y);
  const int sx = d0.x < d1.x ? 1 : -1, sy = d0.y < d1.y ? 1 : -1;
  QPolygon pts;
  pts.reserve(std::max(dx, dy));
  // err tells which axis moves next. From (0,0) to (3,1) it starts at 3 - 1 = 2, and the loop
  // yields (0,0), (1,0) and (2,1), without the end (3,1).
  int x = d0.x, y = d0.y, err = dx - dy;
  while (x != d1.x || y != d1.y) {
    pts << QPoint(x, y);
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
  if (pts.isEmpty()) return;
  p_.save();
  // The points are device pixels already; the mapping would move them a second time.
  p_.resetTransform();
  QPen q(qc(pen_.color));
  q.setWidth(0);
  p_.setPen(q);
  p_.drawPoints(pts);
  p_.restore();
}

void QtCanvas::segment(Point a, Point b) {
  if (pen_.style == PenStyle::Clear || a == b) return;
  if (pen_.style == PenStyle::Solid && thinPen())
    thinLine(a, b);
  else
    p_.drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
}

void QtCanvas::lineTo(Point p) {
  segment(pos_, p);
  // The position moves on even when a clear pen draws nothing.
  pos_ = p;
}

void QtCanvas::polyline(std::span<const Point> points) {
  if (points.size() < 2 || pen_.style == PenStyle::Clear) return;
  if (pen_.style == PenStyle::Solid && thinPen()) {
    // Each segment leaves out its end and the next one starts there, so corners are drawn once and
    // the last point of the line stays blank.
    for (std::size_t i = 1; i < points.size(); ++i) segment(points[i - 1], points[i]);
    return;
  }
  // Drawn in one call, so that wide lines get their joins and dashes run on across the corners.
  p_.drawPolyline(qpoly(points));
}

void QtCanvas::polygon(std::span<const Point> points) {
  if (points.size() < 2) return;
  p_.drawPolygon(qpoly(points), Qt::OddEvenFill);
}

void QtCanvas::rectangle(const Rect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  if (pen_.style == PenStyle::Clear) {
    // Only the fill, one pixel less wide and high.
    if (brush_.style == BrushStyle::Solid && r.width() > 1 && r.height() > 1)
      p_.fillRect(QRectF(r.left, r.top, r.width() - 1, r.height() - 1), qc(brush_.color));
    return;
  }
  // A rectangle from 10 to 20 is passed on 9 wide, which puts its outline on pixels 10 to 19.
  p_.drawRect(inclusiveBox(r));
}

void QtCanvas::ellipse(const Rect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  p_.drawEllipse(inclusiveBox(r));
}

void QtCanvas::fillRect(const Rect& r, Color c) {
  if (r.width() <= 0 || r.height() <= 0) return;
  // Takes the full width, unlike rectangle(), as there is no outline to allow for.
  p_.fillRect(QRectF(r.left, r.top, r.width(), r.height()), qc(c));
}

void QtCanvas::setPixel(Point p, Color c) {
  const Point d = toDevice(p);
  p_.save();
  p_.resetTransform();
  p_.fillRect(QRect(d.x, d.y, 1, 1), qc(c));
  p_.restore();
}

void QtCanvas::textOut(Point pt, std::string_view utf8) {
  const QString text = qs(utf8);
  const QFontMetrics fm(qfont_, p_.device());
  p_.save();
  p_.setFont(qfont_);
  p_.setPen(qc(font_.color));
  // Moving the origin to pt before turning makes pt, the top left corner of the text, the centre
  // of the rotation.
  p_.translate(pt.x, pt.y);
  if (font_.escapement != 0)
    p_.rotate(-font_.escapement / 10.0);  // escapement turns counter-clockwise
  // A solid brush paints the background of the text, turned along with it; other brushes leave
  // what lies beneath.
  if (brush_.style == BrushStyle::Solid)
    p_.fillRect(QRect(0, 0, fm.horizontalAdvance(text), fm.height()), qc(brush_.color));
  // drawText wants the baseline, which lies one ascent below the top.
  p_.drawText(QPoint(0, fm.ascent()), text);
  p_.restore();
}

Size QtCanvas::textExtent(std::string_view utf8) const {
  const QFontMetrics fm(qfont_, p_.device());
  return {fm.horizontalAdvance(qs(utf8)), fm.height()};
}

void QtCanvas::setMapping(const Mapping& m) {
  mapping_ = m;
  const double sx = m.windowExt.cx ? double(m.viewportExt.cx) / m.windowExt.cx : 1;
  const double sy = m.windowExt.cy ? double(m.viewportExt.cy) / m.windowExt.cy : 1;
  // The offset brings the window origin onto the viewport origin: with scale 0.5, window origin 20
  // and viewport origin 10 it is 10 - 20 * 0.5 = 0, so x = 20 lands on 10. A zero window extent
  // counts as scale 1.
  p_.setWorldTransform(QTransform(sx, 0, 0, sy, m.viewportOrg.x - m.windowOrg.x * sx,
                                  m.viewportOrg.y - m.windowOrg.y * sy));
  applyPen();  // whether the pen is one device pixel depends on the scale
}

void QtCanvas::setClipRect(const Rect& r) {
  // The rectangle is read through the mapping in force at this call.
  p_.setClipRect(QRect(r.left, r.top, r.width(), r.height()));
}

void QtCanvas::clearClip() { p_.setClipping(false); }

void QtCanvas::drawImage(const Rect& dest, const RgbImage& image) {
  if (image.width <= 0 || image.height <= 0) return;
  p_.drawImage(QRectF(dest.left, dest.top, dest.width(), dest.height()), toQImage(image));
}

}  // namespace fw::graph

// Shared parts of the canvas interface: the logical-to-device mapping, the font
// height rule and the deterministic text measurer, and the recording canvas.
#include "fenwix/graph/canvas.h"

#include <cmath>

#include "fenwix/graph/recording_canvas.h"

namespace fw::graph {

namespace {

// a * b / c rounded half away from zero, in 64 bits so no extent overflows.
int mulDiv(int a, int b, int c) {
  // A zero divisor yields 0, so a mapping with a zero window extent puts everything at the
  // viewport origin instead of dividing by zero.
  if (c == 0) return 0;
  const long long num = static_cast<long long>(a) * b;
  // The division runs on magnitudes, with |c| added to the doubled product as the half, and the
  // sign returns afterwards: 3 * 1 / 2 gives (6 + 2) / 4 = 2, and -3 * 1 / 2 gives -2.
  const long long q = (2 * (num < 0 ? -num : num) + (c < 0 ? -c : c)) /
                      (2 * static_cast<long long>(c < 0 ? -c : c));
  return static_cast<int>(((num < 0) != (c < 0)) ? -q : q);
}

}  // namespace

// Sizes are in points, 72 to the inch: size 10 at 96 pixels per inch is 13.33, so 13 pixels.
int fontPixelHeight(const Font& font, int pixelsPerInch) {
  return mulDiv(font.size, pixelsPerInch, 72);
}

// The character width is rounded once and then multiplied, so widths of joined texts add up
// exactly. With a height of 13, a character is 8 wide and 16 high, so "abc" measures 24 by 16.
// Empty text has width 0 but keeps the height.
Size FixedPitchMeasurer::textExtent(const Font& font, int pixelsPerInch,
                                    std::string_view text) const {
  const int h = fontPixelHeight(font, pixelsPerInch);
  int chars = 0;  // UTF-8: count the lead bytes only
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  return {chars * mulDiv(h, 3, 5), mulDiv(h, 6, 5)};
}

// Scaling applies to the distance from the window origin, and the viewport origin is added after
// rounding.
Point Canvas::toDevice(Point p) const {
  const Mapping& m = mapping();
  return {mulDiv(p.x - m.windowOrg.x, m.viewportExt.cx, m.windowExt.cx) + m.viewportOrg.x,
          mulDiv(p.y - m.windowOrg.y, m.viewportExt.cy, m.windowExt.cy) + m.viewportOrg.y};
}

// Copies the current pen, brush and font into the entry, so later changes don't alter it. Callers
// fill in the returned entry at once, before another is appended.
RecordedOp& RecordingCanvas::record(CanvasOp op) {
  RecordedOp& r = ops_.emplace_back();
  r.op = op;
  r.pen = pen_;
  r.brush = brush_;
  r.font = font_;
  return r;
}

// The member is set before recording so that the SetPen entry already carries the new pen; the
// brush and font setters do the same.
void RecordingCanvas::setPen(const Pen& pen) {
  pen_ = pen;
  record(CanvasOp::SetPen);
}

void RecordingCanvas::setBrush(const Brush& brush) {
  brush_ = brush;
  record(CanvasOp::SetBrush);
}

void RecordingCanvas::setFont(const Font& font) {
  font_ = font;
  record(CanvasOp::SetFont);
}

// Stores both the old position and the new one, so pos_ may change only after the entry is filled.
void RecordingCanvas::moveTo(Point p) {
  record(CanvasOp::MoveTo).points = {pos_, p};
  pos_ = p;
}

void RecordingCanvas::lineTo(Point p) {
  record(CanvasOp::LineTo).points = {pos_, p};
  pos_ = p;
}

// The pen position stays where it was; only moveTo and lineTo change it.
void RecordingCanvas::polyline(std::span<const Point> points) {
  record(CanvasOp::Polyline).points.assign(points.begin(), points.end());
}

void RecordingCanvas::polygon(std::span<const Point> points) {
  record(CanvasOp::Polygon).points.assign(points.begin(), points.end());
}

void RecordingCanvas::rectangle(const Rect& r) { record(CanvasOp::Rectangle).rect = r; }

void RecordingCanvas::ellipse(const Rect& bounds) { record(CanvasOp::Ellipse).rect = bounds; }

void RecordingCanvas::fillRect(const Rect& r, Color c) {
  RecordedOp& op = record(CanvasOp::FillRect);
  op.rect = r;
  op.color = c;
}

void RecordingCanvas::setPixel(Point p, Color c) {
  RecordedOp& op = record(CanvasOp::SetPixel);
  op.points = {p};
  op.color = c;
}

void RecordingCanvas::textOut(Point p, std::string_view utf8) {
  RecordedOp& op = record(CanvasOp::TextOut);
  op.points = {p};
  op.text = std::string(utf8);
}

// Measures with the font set last and records nothing.
Size RecordingCanvas::textExtent(std::string_view utf8) const {
  return measurer_.textExtent(font_, ppi_, utf8);
}

// Points in the recorded entries stay as passed in; the mapping is not applied to them.
void RecordingCanvas::setMapping(const Mapping& m) {
  mapping_ = m;
  record(CanvasOp::SetMapping);
}

void RecordingCanvas::setClipRect(const Rect& r) { record(CanvasOp::SetClip).rect = r; }

void RecordingCanvas::clearClip() { record(CanvasOp::ClearClip); }

void RecordingCanvas::drawImage(const Rect& dest, const RgbImage&) {
  record(CanvasOp::DrawImage).rect = dest;
}

// Position and state changes are left out: a LineTo entry holds its own start, and each entry its
// pen, brush and font. Mapping and clip are not carried along.
std::vector<RecordedOp> RecordingCanvas::drawOps() const {
  std::vector<RecordedOp> out;
  for (const RecordedOp& op : ops_) {
    switch (op.op) {
      case CanvasOp::LineTo:
      case CanvasOp::Polyline:
      case CanvasOp::Polygon:
      case CanvasOp::Rectangle:
      case CanvasOp::Ellipse:
      case CanvasOp::FillRect:
      case CanvasOp::SetPixel:
      case CanvasOp::TextOut:
      case CanvasOp::DrawImage:
        out.push_back(op);
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace fw::graph

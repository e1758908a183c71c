// A canvas that draws nothing and records every call with the tools in force, so
// that tests can check what a graph routine drew: which shapes, at which points,
// in which pen, brush and font. Text is measured by an injected TextMeasurer.
#pragma once

#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"

namespace fw::graph {

enum class CanvasOp : int {
  SetPen = 0,
  SetBrush = 1,
  SetFont = 2,
  MoveTo = 3,
  LineTo = 4,
  Polyline = 5,
  Polygon = 6,
  Rectangle = 7,
  Ellipse = 8,
  FillRect = 9,
  SetPixel = 10,
  TextOut = 11,
  SetMapping = 12,
  SetClip = 13,
  ClearClip = 14,
  DrawImage = 15,
};

struct RecordedOp {
  CanvasOp op{};
  std::vector<Point>
      points;        // MoveTo/LineTo: {from, to}; Polyline/Polygon: vertices; SetPixel/TextOut: {p}
  Rect rect{};       // Rectangle, Ellipse, FillRect, SetClip, DrawImage
  Color color{};     // FillRect, SetPixel
  std::string text;  // TextOut
  Pen pen{};         // tools in force when the call was made
  Brush brush{};
  Font font{};
};

class RecordingCanvas final : public Canvas {
 public:
  explicit RecordingCanvas(const TextMeasurer& measurer, int pixelsPerInch = 96)
      : measurer_(measurer), ppi_(pixelsPerInch) {}

  void setPen(const Pen& pen) override;
  const Pen& pen() const override { return pen_; }
  void setBrush(const Brush& brush) override;
  const Brush& brush() const override { return brush_; }
  void setFont(const Font& font) override;
  const Font& font() const override { return font_; }

  void moveTo(Point p) override;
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

  const std::vector<RecordedOp>& ops() const { return ops_; }
  // The calls that paint something (lines, shapes, pixels, text, images), in order.
  std::vector<RecordedOp> drawOps() const;
  void clear() { ops_.clear(); }

 private:
  RecordedOp& record(CanvasOp op);

  const TextMeasurer& measurer_;
  int ppi_;
  Pen pen_{};
  Brush brush_{};
  Font font_{};
  Mapping mapping_{};
  Point pos_{};
  std::vector<RecordedOp> ops_;
};

}  // namespace fw::graph

// The one drawing interface of every graph: GDI-like semantics that the screen,
// image, metafile, printer and recording backends all honour, so that a graph
// routine draws the same pixels wherever it goes. Coordinates are logical units
// mapped to device pixels by the window/viewport mapping (identity by default).
// Rules every backend keeps: a pen of width 0 is one device pixel; a line leaves
// out its end pixel; rectangles and ellipses exclude their right and bottom bound.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/formats/sheet_text.h"

namespace fw::graph {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Left and top inclusive, right and bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// `box` moved by `d`.
inline Rect Moved(Rect box, Point d) {
  return {box.left + d.x, box.top + d.y, box.right + d.x, box.bottom + d.y};
}

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  // 0xRRGGBB as colours are written in the tables of the graph kit.
  static constexpr Color rgb(std::uint32_t v) {
    return {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
  }
  // 0x00BBGGRR as colours are stored in settings and files.
  static constexpr Color fromColorRef(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)};
  }
  constexpr std::uint32_t toColorRef() const {
    return (std::uint32_t(b) << 16) | (std::uint32_t(g) << 8) | r;
  }
  friend bool operator==(const Color&, const Color&) = default;
};

// Values as the pen styles of the metafile records.
enum class PenStyle : int { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Clear = 5 };
// Values as the brush styles of the metafile records.
enum class BrushStyle : int { Solid = 0, Clear = 1 };

struct Pen {
  Color color{};
  int width = 0;  // logical units; 0 = one device pixel whatever the mapping
  PenStyle style = PenStyle::Solid;
  friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
  Color color{255, 255, 255};
  BrushStyle style = BrushStyle::Solid;
  friend bool operator==(const Brush&, const Brush&) = default;
};

enum FontStyle : unsigned { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8 };

struct Font {
  std::string name = "Arial";
  int size = 10;       // points; the canvas turns them into logical units by its resolution
  unsigned style = 0;  // FontStyle bits
  Color color{};       // the text colour
  int escapement = 0;  // tenths of a degree, counter-clockwise: 0 along, 900 upwards
  friend bool operator==(const Font&, const Font&) = default;
};

// Logical (window) to device (viewport) mapping: d = (l - windowOrg) * viewportExt / windowExt +
// viewportOrg.
struct Mapping {
  Point windowOrg{};
  Size windowExt{1, 1};
  Point viewportOrg{};
  Size viewportExt{1, 1};
  friend bool operator==(const Mapping&, const Mapping&) = default;
};

// Pixels 0x00RRGGBB, row by row from the top; what image backends read and draw.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const {
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};

// Text measuring, injected so that layouts can be computed and tested without a display.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Extent in logical units of `text` written in `font` at `pixelsPerInch`: cx along the
  // text, cy the height of a line (independent of the escapement).
  virtual Size textExtent(const Font& font, int pixelsPerInch, std::string_view text) const = 0;
};

// A deterministic measurer for tests and headless layout: every character is 3/5 of
// the font's pixel height wide, a line 6/5 of it high.
class FixedPitchMeasurer final : public TextMeasurer {
 public:
  Size textExtent(const Font& font, int pixelsPerInch, std::string_view text) const override;
};

// The font height in logical units: points * pixelsPerInch / 72, rounded half away from zero.
int fontPixelHeight(const Font& font, int pixelsPerInch);

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Drawing tools. Text takes its colour from the font; an opaque brush also fills the
  // text's background box, a clear one leaves it transparent.
  virtual void setPen(const Pen& pen) = 0;
  virtual const Pen& pen() const = 0;
  virtual void setBrush(const Brush& brush) = 0;
  virtual const Brush& brush() const = 0;
  virtual void setFont(const Font& font) = 0;
  virtual const Font& font() const = 0;

  // Lines: lineTo draws from the current position to p, leaving out p's pixel, and moves there.
  virtual void moveTo(Point p) = 0;
  virtual void lineTo(Point p) = 0;
  virtual Point currentPosition() const = 0;
  virtual void polyline(
      std::span<const Point> points) = 0;  // like moveTo + lineTo ...; end pixel left out

  // Filled shapes: outlined with the pen, filled with the brush.
  virtual void polygon(std::span<const Point> points) = 0;  // closed; alternate fill
  // Covers [left, right) x [top, bottom) with a pen; with a clear pen only the fill is
  // painted, one pixel less wide and high, as GDI does.
  virtual void rectangle(const Rect& r) = 0;
  virtual void ellipse(const Rect& bounds) = 0;  // inscribed in [left, right) x [top, bottom)
  // Fills [left, right) x [top, bottom) with c; pen and brush are neither used nor changed.
  virtual void fillRect(const Rect& r, Color c) = 0;
  virtual void setPixel(Point p, Color c) = 0;  // exactly one device pixel at p's mapped place

  // Text: (x, y) is the top-left corner of the text cell before it is turned by the
  // font's escapement about that point.
  virtual void textOut(Point p, std::string_view utf8) = 0;
  virtual Size textExtent(std::string_view utf8) const = 0;  // logical units, current font
  // A worksheet's name (a point's, a variable's, a legend's title) written and measured as
  // the screen shows it: through the one conversion of the worksheets' set.
  void nameOut(Point p, const text::SheetText& name) { textOut(p, text::toUtf8(name)); }
  Size nameExtent(const text::SheetText& name) const { return textExtent(text::toUtf8(name)); }
  virtual int pixelsPerInch() const = 0;

  // Mapping, clipping and images.
  virtual void setMapping(const Mapping& m) = 0;
  virtual const Mapping& mapping() const = 0;
  virtual void setClipRect(const Rect& r) = 0;  // logical units; replaces any clip
  virtual void clearClip() = 0;
  virtual void drawImage(const Rect& dest, const RgbImage& image) = 0;  // stretched into dest

  // Logical to device coordinates under the current mapping (rounded to nearest).
  Point toDevice(Point p) const;
};

}  // namespace fw::graph

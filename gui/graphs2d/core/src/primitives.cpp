// Plot symbols, palette, arrowheads and dashed lines. Pixel rounding is to the
// nearest integer with ties to even.
#include "fenwix/graph/primitives.h"

#include <algorithm>
#include <cmath>

#include "fenwix/graph/coordinates.h"
#include "graph_parts.h"

namespace fw::graph {

namespace {

using parts::rnd;

// Colours that depend on the graph background. entry30 and entry31 complete the palette, because
// those two indices must differ between backgrounds.
struct BackgroundScheme {
  std::uint32_t background, foreground, entry30, entry31;
};

// Indexed by the numeric value of GraphBackground, so the order must follow the enum.
constexpr auto kSchemes = std::to_array<BackgroundScheme>({
    {0xFFFFFF, 0x000000, 0x000080, 0x111111},  // White
    {0xC0C0C0, 0x000000, 0x000080, 0x111111},  // Gray
    {0x000000, 0xEFEFEF, 0x000080, 0xFFFFFF},  // Black
    {0x000080, 0xFFFFFF, 0x111111, 0xEFEFEF},  // Navy
});

// Palette indices 0 to 29; PaletteColor takes 30 and 31 from the background scheme instead.
constexpr auto kPalette = std::to_array<std::uint32_t>(
    {0xFF0000, 0x00FF00, 0x00FFFF, 0xFF00FF, 0x0000FF, 0xFFFF00, 0x800000, 0x808000,
     0x008000, 0x008080, 0x800080, 0x808080, 0xC0C0C0, 0xFF0099, 0x99FF99, 0xFF8000,
     0x9900FF, 0xFFFF99, 0x000099, 0x8080FF, 0x99FF66, 0x00FF66, 0xFF0066, 0x990066,
     0x000066, 0xFFFF33, 0xFFFFCC, 0x00FF33, 0xFF0033, 0x990033});

// Dash lengths by style; 0 ends a style's cycle early. 65535 is longer than any line.
constexpr auto kDashes = std::to_array<std::array<int, 3>>({
    {65535, 0, 0},
    {16, 0, 0},
    {4, 0, 0},
    {16, 4, 0},
    {16, 4, 4},
});
// DashedLineTo checks a style against kDashStyles before indexing, so the table must have exactly
// that many rows.
static_assert(kDashes.size() == kDashStyles);

// A value outside the four schemes falls back to the white one.
const BackgroundScheme& scheme(GraphBackground bg) {
  const int i = static_cast<int>(bg);
  return kSchemes[static_cast<std::size_t>(i >= 0 && i < 4 ? i : 0)];
}

void line(Canvas& c, Point a, Point b) {
  c.moveTo(a);
  c.lineTo(b);
}

// Needs at least one point, since the first is read unconditionally.
void path(Canvas& c, std::initializer_list<Point> pts) {
  auto it = pts.begin();
  c.moveTo(*it);
  for (++it; it != pts.end(); ++it) c.lineTo(*it);
}

}  // namespace

Color BackgroundColor(GraphBackground bg) { return Color::rgb(scheme(bg).background); }
Color ForegroundColor(GraphBackground bg) { return Color::rgb(scheme(bg).foreground); }

// Picks black behind a light foreground and white behind a dark one. The limit is half brightness
// summed over three channels: 0xEFEFEF sums to 717, above 384, and gives black.
Color BlackAndWhiteBackground(GraphBackground bg) {
  const Color f = ForegroundColor(bg);
  const bool lightForeground = f.r + f.g + f.b > 3 * 128;
  return lightForeground ? Color{0, 0, 0} : Color{255, 255, 255};
}

// Black-and-white mode and indices outside the palette both give the foreground colour, so the
// table lookup at the end only sees 0 to 29.
Color PaletteColor(int index, bool bw, GraphBackground bg) {
  if (bw || index < 0 || index >= kPaletteSize) return ForegroundColor(bg);
  if (index == 30) return Color::rgb(scheme(bg).entry30);
  if (index == 31) return Color::rgb(scheme(bg).entry31);
  return Color::rgb(kPalette[static_cast<std::size_t>(index)]);
}

// Draws one of the numbered shapes centred on pt; an unknown number draws nothing. The half-width
// is size + 1, so size 0 still gives a visible symbol three pixels across.
void DrawSymbol(Canvas& c, Point pt, int shape, Color color, int size) {
  if (shape < 0 || shape >= kSymbolShapes) return;
  const int x = pt.x, y = pt.y, s = size + 1;
  c.setPen(Pen{color, 1, PenStyle::Solid});
  // Shapes 0 to 9 come in pairs with the same outline, the odd one filled. The line shapes and
  // shape 31 keep a clear brush.
  const bool filled = shape <= 9 && shape % 2 == 1;
  c.setBrush(Brush{color, filled ? BrushStyle::Solid : BrushStyle::Clear});
  // Sets the end pixel of a stroke explicitly, so a symbol does not rely on lineTo painting its
  // last pixel.
  auto px = [&](int px_, int py_) { c.setPixel({px_, py_}, color); };
  auto diagonalCross = [&] {
    line(c, {x - s, y - s}, {x + s, y + s});
    px(x + s, y + s);
    line(c, {x + s, y - s}, {x - s, y + s});
    px(x - s, y + s);
  };
  auto plus = [&] {
    line(c, {x - s, y}, {x + s, y});
    px(x + s, y);
    line(c, {x, y - s}, {x, y + s});
    px(x, y + s);
  };

  switch (shape) {
    case 0:
    case 1: {
      const Point p[] = {{x, y - s}, {x + s, y + s}, {x - s, y + s}};
      c.polygon(p);
      break;
    }
    case 2:
    case 3: {
      const Point p[] = {{x, y + s}, {x + s, y - s}, {x - s, y - s}};
      c.polygon(p);
      break;
    }
    case 4:
    case 5: {
      const Point p[] = {{x, y - s}, {x + s, y}, {x, y + s}, {x - s, y}};
      c.polygon(p);
      break;
    }
    case 6:
    case 7:
      // The extra one on the right and bottom makes the box 2s + 1 wide, which keeps pt in the
      // middle.
      c.ellipse({x - s, y - s, x + s + 1, y + s + 1});
      break;
    case 8:
    case 9:
      c.rectangle({x - s, y - s, x + s + 1, y + s + 1});
      break;
    case 10:
      diagonalCross();
      break;
    case 11:
      plus();
      break;
    case 12:
      // The three arms run towards the centre and share it as their end, so a single pixel closes
      // them; shape 13 is the same figure upside down.
      line(c, {x - s, y - s}, {x, y});
      line(c, {x + s, y - s}, {x, y});
      line(c, {x, y + s}, {x, y});
      px(x, y);
      break;
    case 13:
      line(c, {x - s, y + s}, {x, y});
      line(c, {x + s, y + s}, {x, y});
      line(c, {x, y - s}, {x, y});
      px(x, y);
      break;
    case 14:
      diagonalCross();
      plus();
      break;
    case 15:
      // Shapes 15 to 18 are a spine with three arms, the spine lying left, right, bottom and top
      // in turn. The arms are drawn towards the spine, so their ends meet it.
      line(c, {x - s, y - s}, {x - s, y + s});
      line(c, {x + s, y - s}, {x - s, y - s});
      line(c, {x, y}, {x - s, y});
      line(c, {x + s, y + s}, {x - s, y + s});
      px(x - s, y + s);
      break;
    case 16:
      line(c, {x + s, y - s}, {x + s, y + s});
      line(c, {x - s, y - s}, {x + s, y - s});
      line(c, {x, y}, {x + s, y});
      line(c, {x - s, y + s}, {x + s, y + s});
      px(x + s, y + s);
      break;
    case 17:
      line(c, {x - s, y + s}, {x + s, y + s});
      line(c, {x - s, y - s}, {x - s, y + s});
      line(c, {x, y}, {x, y + s});
      line(c, {x + s, y - s}, {x + s, y + s});
      px(x + s, y + s);
      break;
    case 18:
      line(c, {x - s, y - s}, {x + s, y - s});
      line(c, {x - s, y + s}, {x - s, y - s});
      line(c, {x, y}, {x, y - s});
      line(c, {x + s, y + s}, {x + s, y - s});
      px(x + s, y - s);
      break;
    case 19:
      // Shapes 19 to 22 are boxes with one side left open: right, left, top and bottom.
      path(c, {{x + s, y - s}, {x - s, y - s}, {x - s, y + s}, {x + s, y + s}});
      px(x + s, y + s);
      break;
    case 20:
      path(c, {{x - s, y - s}, {x + s, y - s}, {x + s, y + s}, {x - s, y + s}});
      px(x - s, y + s);
      break;
    case 21:
      path(c, {{x - s, y - s}, {x - s, y + s}, {x + s, y + s}, {x + s, y - s}});
      px(x + s, y - s);
      break;
    case 22:
      path(c, {{x - s, y + s}, {x - s, y - s}, {x + s, y - s}, {x + s, y + s}});
      px(x + s, y + s);
      break;
    case 23:
      // Shapes 23 to 26 are two sides of the box, with the corner at bottom left, bottom right,
      // top left and top right.
      path(c, {{x - s, y - s}, {x - s, y + s}, {x + s, y + s}});
      px(x + s, y + s);
      break;
    case 24:
      path(c, {{x + s, y - s}, {x + s, y + s}, {x - s, y + s}});
      px(x - s, y + s);
      break;
    case 25:
      path(c, {{x - s, y + s}, {x - s, y - s}, {x + s, y - s}});
      px(x + s, y - s);
      break;
    case 26:
      path(c, {{x + s, y + s}, {x + s, y - s}, {x - s, y - s}});
      px(x - s, y - s);
      break;
    case 27:
      // Shapes 27 to 30 are chevrons pointing left, right, down and up.
      path(c, {{x + s, y - s}, {x - s, y}, {x + s, y + s}});
      px(x + s, y + s);
      break;
    case 28:
      path(c, {{x - s, y - s}, {x + s, y}, {x - s, y + s}});
      px(x - s, y + s);
      break;
    case 29:
      path(c, {{x - s, y - s}, {x, y + s}, {x + s, y - s}});
      px(x + s, y - s);
      break;
    case 30:
      path(c, {{x - s, y + s}, {x, y - s}, {x + s, y + s}});
      px(x + s, y + s);
      break;
    case 31:
      c.rectangle({x - s, y - s, x + s + 1, y + s + 1});
      plus();
      break;
    default:
      break;
  }
}

// Fills a four-cornered head and returns its corners: base, one side, tip, other side. The head is
// 8f long and 3f to each side. With weight 3, f is 2; from (0, 0) to (99, 0) the base is (83, 0)
// and the sides are (83, -6) and (83, 6).
Arrowhead DrawArrowhead(Canvas& c, Point from, Point tip, unsigned weight, bool flag) {
  const Point a = from;
  Arrowhead corners;
  int dx = tip.x - a.x + 1, dy = tip.y - a.y;
  // A line of no length has no direction, so flag decides whether the head points right or left.
  if (tip == a) {
    dx = flag ? 1 : -1;
    dy = 0;
  }
  corners[2] = tip;
  const double f = weight / 3.0 + 1;
  float len = static_cast<float>(std::sqrt(double(dx) * dx + double(dy) * dy));
  // With the one added to dx, a tip one pixel left of the start on the same row gives a length of
  // zero; this keeps the divisions below defined.
  if (len == 0) len = 1;
  const Point base{tip.x - rnd(8 * dx * f / len), tip.y - rnd(8 * dy * f / len)};
  corners[0] = base;
  const int px = rnd(3 * dy * f / len), py = rnd(3 * dx * f / len);
  corners[1] = {base.x + px, base.y - py};
  corners[3] = {base.x - px, base.y + py};

  // Width 1 keeps a heavy line from thickening the head's outline. The pen and brush stay changed
  // on return, so a caller drawing more lines must set its pen again.
  Pen pen = c.pen();
  pen.width = 1;
  c.setPen(pen);
  c.setBrush(Brush{pen.color, BrushStyle::Solid});
  c.polygon(corners);
  return corners;
}

// Draws from the canvas's current position, which must already be (x0, y0). The dash state
// outlives the call, so the pattern runs on across the segments of a curve instead of restarting
// at each one.
void DashedLineTo(Canvas& c, DashState& dash, int x0, int y0, int x1, int y1, int style) {
  const auto& dashes =
      kDashes[static_cast<std::size_t>(style >= 0 && style < kDashStyles ? style : 0)];
  float len = 0, theta = 0;
  CartesianToPolar(static_cast<float>(x1 - x0), static_cast<float>(y1 - y0), len, theta);
  const double cs = std::cos(double(theta)), sn = std::sin(double(theta));
  int left = rnd(len), done = 0;
  if (dash.DashIndex < 0 || dash.DashIndex >= 3) dash.DashIndex = 0;
  do {
    // The current dash or gap is used up, so the other begins. With style 3 and pen width 1 the
    // cycle is a dash of 16, a gap of 4, a dash of 4 and a gap of 4.
    if (dash.DashRemaining <= 0) {
      Pen pen = c.pen();
      if (dash.DashOn) {
        dash.DashOn = false;
        // Gaps are drawn with a clear pen, so lineTo still advances the current position.
        pen.style = PenStyle::Clear;
        dash.DashRemaining = pen.width + 3;
      } else {
        dash.DashOn = true;
        pen.style = PenStyle::Solid;
        dash.DashRemaining = dashes[static_cast<std::size_t>(dash.DashIndex)];
        ++dash.DashIndex;
        // Looks ahead to the next length; a zero or the end of the row returns to the first dash.
        if (dash.DashIndex >= 3 || dashes[static_cast<std::size_t>(dash.DashIndex)] == 0)
          dash.DashIndex = 0;
      }
      c.setPen(pen);
    }
    const int step = std::min(dash.DashRemaining, left);
    done += step;
    // Measured from the start of the segment rather than from the last step, so rounding does not
    // bend the line.
    c.lineTo({x0 + rnd(done * cs), y0 + rnd(done * sn)});
    dash.DashRemaining -= step;
    left -= step;
  } while (left > 0);
}

}  // namespace fw::graph

// EMF and placeable-WMF record writers behind the canvas interface.
#include "fenwix/graphout/metafile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "fenwix/formats/charset.h"
#include "fenwix/graphout/image_files.h"

namespace fw::graph {

namespace {

// EMF record types.
constexpr unsigned EMR_HEADER = 1;
constexpr unsigned EMR_POLYGON = 3;
constexpr unsigned EMR_POLYLINE = 4;
constexpr unsigned EMR_SETWINDOWEXTEX = 9;
constexpr unsigned EMR_SETWINDOWORGEX = 10;
constexpr unsigned EMR_SETVIEWPORTEXTEX = 11;
constexpr unsigned EMR_SETVIEWPORTORGEX = 12;
constexpr unsigned EMR_EOF = 14;
constexpr unsigned EMR_SETPIXELV = 15;
constexpr unsigned EMR_SETMAPMODE = 17;
constexpr unsigned EMR_SETBKMODE = 18;
constexpr unsigned EMR_SETPOLYFILLMODE = 19;
constexpr unsigned EMR_SETTEXTALIGN = 22;
constexpr unsigned EMR_SETTEXTCOLOR = 24;
constexpr unsigned EMR_SETBKCOLOR = 25;
constexpr unsigned EMR_MOVETOEX = 27;
constexpr unsigned EMR_INTERSECTCLIPRECT = 30;
constexpr unsigned EMR_SELECTOBJECT = 37;
constexpr unsigned EMR_CREATEPEN = 38;
constexpr unsigned EMR_CREATEBRUSHINDIRECT = 39;
constexpr unsigned EMR_DELETEOBJECT = 40;
constexpr unsigned EMR_ELLIPSE = 42;
constexpr unsigned EMR_RECTANGLE = 43;
constexpr unsigned EMR_LINETO = 54;
constexpr unsigned EMR_EXTSELECTCLIPRGN = 75;
constexpr unsigned EMR_STRETCHDIBITS = 81;
constexpr unsigned EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr unsigned EMR_EXTTEXTOUTW = 84;

// WMF record functions.
constexpr unsigned META_EOF = 0x0000;
constexpr unsigned META_SAVEDC = 0x001E;
constexpr unsigned META_SETBKCOLOR = 0x0201;
constexpr unsigned META_SETBKMODE = 0x0102;
constexpr unsigned META_SETMAPMODE = 0x0103;
constexpr unsigned META_SETPOLYFILLMODE = 0x0106;
constexpr unsigned META_RESTOREDC = 0x0127;
constexpr unsigned META_SELECTOBJECT = 0x012D;
constexpr unsigned META_SETTEXTALIGN = 0x012E;
constexpr unsigned META_DELETEOBJECT = 0x01F0;
constexpr unsigned META_SETTEXTCOLOR = 0x0209;
constexpr unsigned META_SETWINDOWORG = 0x020B;
constexpr unsigned META_SETWINDOWEXT = 0x020C;
constexpr unsigned META_CREATEPENINDIRECT = 0x02FA;
constexpr unsigned META_CREATEFONTINDIRECT = 0x02FB;
constexpr unsigned META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr unsigned META_LINETO = 0x0213;
constexpr unsigned META_MOVETO = 0x0214;
constexpr unsigned META_POLYGON = 0x0324;
constexpr unsigned META_POLYLINE = 0x0325;
constexpr unsigned META_INTERSECTCLIPRECT = 0x0416;
constexpr unsigned META_ELLIPSE = 0x0418;
constexpr unsigned META_RECTANGLE = 0x041B;
constexpr unsigned META_SETPIXEL = 0x041F;
constexpr unsigned META_TEXTOUT = 0x0521;
constexpr unsigned META_STRETCHDIB = 0x0F43;

// The mapping mode in which each axis has its own scale, taken from the window and viewport
// extents.
constexpr unsigned kAnisotropic = 8;
constexpr unsigned kTransparent = 1, kOpaque = 2;
constexpr unsigned kAlternate = 1;
constexpr unsigned kRgnCopy = 5;
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kEmfHeaderSize = 108;  // with both header extensions

// Saturates at the 16-bit limits of WMF fields: 40000 becomes 32767, where plain truncation would
// turn it into -25536 and throw the point to the other side.
int clamp16(long long v) { return static_cast<int>(std::clamp<long long>(v, SHRT_MIN, SHRT_MAX)); }

// UTF-8 to UTF-16 code units; malformed bytes become U+FFFD.
std::u16string utf16(std::string_view s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    int len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      // A sequence cut off by the end of the text yields one U+FFFD and moves on by a single byte,
      // so nothing past the end is read.
      if (i + std::size_t(len) > s.size()) {
        len = 1;
      } else {
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 =
        // 0xE9.
        cp = c & (0x7F >> len);
        for (int k = 1; k < len; ++k)
          cp = (cp << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
      }
    }
    i += std::size_t(len);
    // Characters beyond U+FFFF take a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give
    // 0xD83D and whose lower ten give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

// The 8-bit text of a WMF: Latin-1, other characters as '?'.
// A text of the picture (UTF-8) in the WMF's 8-bit set, Windows-1252, which the fonts'
// default character set stands for where such files are read and which the worksheets'
// names are in: "\u0152nanthe" is 0x8C "nanthe", a character the set lacks a "?".
std::string ansi(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how long the character is; a stray continuation byte counts as one.
    const std::size_t n = lead < 0x80             ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 1;
    // Converted one character at a time, so a character outside the set costs one "?" and not the
    // whole text. substr shortens a sequence that runs past the end.
    const text::Converted c = text::fromUtf8(utf8.substr(i, n));
    out += c.ok ? c.text : std::string("?");
    i += n;
  }
  return out;
}

}  // namespace

MetafileCanvas::MetafileCanvas(MetafileKind kind, int width, int height,
                               const TextMeasurer& measurer, int pixelsPerInch,
                               const std::string& creator, const std::string& description)
    : kind_(kind),
      width_(std::max(1, width)),
      height_(std::max(1, height)),
      measurer_(measurer),
      ppi_(pixelsPerInch > 0 ? pixelsPerInch : 96),
      creator_(creator),
      description_(description) {
  used_.assign(emf() ? 1 : 0, true);  // EMF handle 0 stands for the metafile itself
  // The table size so far; takeSlot raises it, and bytes() writes it into the header.
  handleCount_ = static_cast<int>(used_.size());
  if (!emf()) {
    // The placeable header's box is (0, 0, width, height): the window covers it.
    std::size_t r = beginRecord(META_SETMAPMODE);
    rec_.u16(kAnisotropic);
    endRecord(r);
    r = beginRecord(META_SETWINDOWORG);
    rec_.i16(0), rec_.i16(0);
    endRecord(r);
    r = beginRecord(META_SETWINDOWEXT);
    // Height before width: WMF records hold their parameters in the reverse order of the GDI call.
    // The same reversal appears in the other WMF branches that write y before x.
    rec_.i16(clamp16(height_)), rec_.i16(clamp16(width_));
    endRecord(r);
  }
  std::size_t r = beginRecord(emf() ? EMR_SETPOLYFILLMODE : META_SETPOLYFILLMODE);
  emf() ? rec_.u32(kAlternate) : rec_.u16(kAlternate);
  endRecord(r);
  r = beginRecord(emf() ? EMR_SETTEXTALIGN : META_SETTEXTALIGN);
  emf() ? rec_.u32(0) : rec_.u16(0);  // TA_TOP | TA_LEFT | TA_NOUPDATECP
  endRecord(r);
  // Writes the initial pen, brush and font as real objects. setPen, setBrush and setFont skip a
  // tool equal to the current one, which is right just because the current one is already in the
  // file and selected.
  createSelectPen();
  createSelectBrush();
  createSelectFont();
}

// ---- Records ------------------------------------------------------------------------------

std::size_t MetafileCanvas::beginRecord(unsigned type) {
  // The offset handed back here must go to endRecord, which fills in the size left as zero below.
  // Records cannot nest: everything appended between the two calls counts as this record's, so
  // helpers that write records of their own have to run before beginRecord or after endRecord.
  const std::size_t start = rec_.b.size();
  if (emf()) {
    // EMF puts the type first and the size second; WMF has the size first, then a 16-bit function
    // number.
    rec_.u32(type);
    rec_.u32(0);
  } else {
    rec_.u32(0);
    rec_.u16(type);
  }
  return start;
}

// Pads the record to its alignment, four bytes in EMF and two in WMF, and then writes its size
// into the space beginRecord kept.
void MetafileCanvas::endRecord(std::size_t start) {
  const std::size_t align = emf() ? 4 : 2;
  while ((rec_.b.size() - start) % align) rec_.u8(0);
  const std::size_t size = rec_.b.size() - start;
  // EMF counts bytes, padding and the 8 leading bytes included; WMF counts 16-bit words, so a
  // 10-byte record is 5.
  const std::uint32_t v = static_cast<std::uint32_t>(emf() ? size : size / 2);
  const std::size_t at = start + (emf() ? 4 : 0);
  for (int k = 0; k < 4; ++k) rec_.b[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
  // The WMF header must state the largest record, in words.
  if (!emf()) maxRecord_ = std::max<std::size_t>(maxRecord_, v);
  // bytes() adds the header and end records to this count for the EMF header.
  ++records_;
}

Point MetafileCanvas::dev(Point p) const {
  // An EMF carries the mapping as records, so its coordinates stay logical. In a WMF the window is
  // fixed by the constructor, and points are mapped here before they are written.
  if (emf()) return p;
  const Point d = toDevice(p);
  return {clamp16(d.x), clamp16(d.y)};
}

int MetafileCanvas::devWidth(int w) const {
  // EMF widths are scaled by the player. A zero window extent would divide by zero, so the width
  // then stays as it is.
  if (emf() || mapping_.windowExt.cx == 0) return w;
  // The absolute value keeps widths positive when an axis is flipped. With a window extent of 200
  // and a viewport extent of 100, a width of 4 becomes 2.
  return static_cast<int>(
      std::llround(std::fabs(double(w) * mapping_.viewportExt.cx / mapping_.windowExt.cx)));
}

int MetafileCanvas::devHeight(int h) const {
  if (emf() || mapping_.windowExt.cy == 0) return h;
  return static_cast<int>(
      std::llround(std::fabs(double(h) * mapping_.viewportExt.cy / mapping_.windowExt.cy)));
}

// Writes x before y, the order of EMF points and of the point lists in both formats. WMF records
// with a single position want y first and write it themselves.
void MetafileCanvas::point(Point p) {
  const Point d = dev(p);
  if (emf()) {
    rec_.i32(d.x), rec_.i32(d.y);
  } else {
    rec_.i16(d.x), rec_.i16(d.y);
  }
}

// EMF: RECTL left, top, right, bottom; WMF: bottom, right, top, left.
void MetafileCanvas::boxParams(const Rect& r) {
  // Both corners are mapped separately, so a flipped axis can put the bottom above the top in a
  // WMF.
  const Point a = dev({r.left, r.top}), b = dev({r.right, r.bottom});
  if (emf()) {
    rec_.i32(a.x), rec_.i32(a.y), rec_.i32(b.x), rec_.i32(b.y);
  } else {
    rec_.i16(b.y), rec_.i16(b.x), rec_.i16(a.y), rec_.i16(a.x);
  }
}

// The inclusive bounds of a point list (EMF).
void MetafileCanvas::bounds(std::span<const Point> pts) {
  int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
  for (const Point& p : pts) {
    l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
  }
  // An empty list would leave the inverted starting values here; pointsRecord turns away lists of
  // fewer than two points before it calls this.
  rec_.i32(l), rec_.i32(t), rec_.i32(r), rec_.i32(b);
}

// ---- Objects ------------------------------------------------------------------------------

void MetafileCanvas::selectObject(std::uint32_t index) {
  const std::size_t r = beginRecord(emf() ? EMR_SELECTOBJECT : META_SELECTOBJECT);
  emf() ? rec_.u32(index) : rec_.u16(index);
  endRecord(r);
}

void MetafileCanvas::deleteObject(int index) {
  // A negative index stands for no object, so there is nothing to delete.
  if (index < 0) return;
  const std::size_t r = beginRecord(emf() ? EMR_DELETEOBJECT : META_DELETEOBJECT);
  emf() ? rec_.u32(std::uint32_t(index)) : rec_.u16(unsigned(index));
  endRecord(r);
  // Frees the slot for the next takeSlot, in step with the player, which frees it on reading the
  // record above.
  used_[std::size_t(index)] = false;
}

namespace {
// The lowest free slot of the object table, taken.
int takeSlot(std::vector<bool>& used, int& count) {
  // A WMF create record carries no index: the player puts the object into its lowest free slot.
  // This search has to make the same choice, or later select records would name the wrong tool.
  // With slots 0, 1 and 2 taken, a new pen gets 3; deleting the old pen in 0 makes 0 the next slot
  // handed out.
  auto it = std::find(used.begin(), used.end(), false);
  const int index = static_cast<int>(it - used.begin());
  if (it == used.end())
    used.push_back(true);
  else
    *it = true;
  // Grows with the table and does not shrink when slots are freed, as the header needs the largest
  // number of objects alive at once.
  count = std::max(count, static_cast<int>(used.size()));
  return index;
}
}  // namespace

// Every new tool is made, selected, and its predecessor deleted.
void MetafileCanvas::createSelectPen() {
  // The slot is taken while the old pen still holds its own, so the two differ.
  const int h = takeSlot(used_, handleCount_);
  const int width = devWidth(pen_.width);
  std::size_t r;
  if (emf()) {
    r = beginRecord(EMR_CREATEPEN);
    rec_.u32(std::uint32_t(h));
    rec_.u32(std::uint32_t(pen_.style));
    // The width is a point structure in both formats; its y part is not used.
    rec_.i32(width), rec_.i32(0);
    rec_.u32(pen_.color.toColorRef());
  } else {
    r = beginRecord(META_CREATEPENINDIRECT);
    rec_.u16(unsigned(pen_.style));
    rec_.i16(clamp16(width)), rec_.i16(0);
    rec_.u32(pen_.color.toColorRef());
  }
  endRecord(r);
  // Create, select, delete, in that order: the old pen must be out of the device context before it
  // is deleted. Brush and font follow the same steps.
  selectObject(std::uint32_t(h));
  deleteObject(penHandle_);
  penHandle_ = h;
}

void MetafileCanvas::createSelectBrush() {
  const int h = takeSlot(used_, handleCount_);
  std::size_t r;
  if (emf()) {
    r = beginRecord(EMR_CREATEBRUSHINDIRECT);
    rec_.u32(std::uint32_t(h));
    rec_.u32(std::uint32_t(brush_.style));
    rec_.u32(brush_.color.toColorRef());
    // The hatch field, zero here.
    rec_.u32(0);
  } else {
    r = beginRecord(META_CREATEBRUSHINDIRECT);
    rec_.u16(unsigned(brush_.style));
    rec_.u32(brush_.color.toColorRef());
    rec_.u16(0);
  }
  endRecord(r);
  selectObject(std::uint32_t(h));
  deleteObject(brushHandle_);
  brushHandle_ = h;
}

void MetafileCanvas::createSelectFont() {
  const int h = takeSlot(used_, handleCount_);
  const int height = -devHeight(fontPixelHeight(font_, ppi_));  // negative: the character height
  const unsigned weight = (font_.style & FontBold) ? 700 : 400;
  // The eight single-byte fields that the font structures of both formats share in the same order:
  // italic, underline, strike-out, character set, output precision, clip precision, quality, pitch
  // and family.
  const auto flags = [&] {
    rec_.u8((font_.style & FontItalic) ? 1 : 0);
    rec_.u8((font_.style & FontUnderline) ? 1 : 0);
    rec_.u8((font_.style & FontStrikeOut) ? 1 : 0);
    rec_.u8(1);  // DEFAULT_CHARSET
    rec_.u8(0), rec_.u8(0);
    rec_.u8(3);  // NONANTIALIASED_QUALITY, as on the screen
    rec_.u8(0);
  };
  std::size_t r;
  if (emf()) {
    r = beginRecord(EMR_EXTCREATEFONTINDIRECTW);
    rec_.u32(std::uint32_t(h));
    // Height, a width of zero that lets the font's own proportions decide, then the escapement
    // twice: the text line and its characters turn by the same angle.
    rec_.i32(height), rec_.i32(0), rec_.i32(font_.escapement), rec_.i32(font_.escapement);
    rec_.i32(int(weight));
    flags();
    std::u16string face = utf16(font_.name);
    // The face name is a fixed field of 32 units. Shorter names are filled with zeros, longer ones
    // cut, and the last unit is forced to zero so that a long name still ends.
    face.resize(32, u'\0');
    face[31] = u'\0';
    for (const char16_t c : face) rec_.u16(c);
  } else {
    r = beginRecord(META_CREATEFONTINDIRECT);
    rec_.i16(clamp16(height)), rec_.i16(0), rec_.i16(font_.escapement), rec_.i16(font_.escapement);
    rec_.i16(int(weight));
    flags();
    std::string face = ansi(font_.name);
    face.resize(32, '\0');
    face[31] = '\0';
    for (const char c : face) rec_.u8(static_cast<unsigned char>(c));
  }
  endRecord(r);
  selectObject(std::uint32_t(h));
  deleteObject(fontHandle_);
  fontHandle_ = h;
}

void MetafileCanvas::setPen(const Pen& pen) {
  // Setting the pen already in force writes nothing, so repeated calls do not swell the file.
  if (pen == pen_) return;
  pen_ = pen;
  createSelectPen();
}

void MetafileCanvas::setBrush(const Brush& brush) {
  if (brush == brush_) return;
  brush_ = brush;
  createSelectBrush();
}

void MetafileCanvas::setFont(const Font& font) {
  if (font == font_) return;
  // The colour is left out of the comparison: a change of colour alone needs no new font object,
  // and textState writes it before the next text.
  const bool sameObject = font.name == font_.name && font.size == font_.size &&
                          font.style == font_.style && font.escapement == font_.escapement;
  font_ = font;
  if (!sameObject) createSelectFont();  // the colour is the DC's text colour
}

// ---- Drawing ------------------------------------------------------------------------------

void MetafileCanvas::moveTo(Point p) {
  pos_ = p;
  const std::size_t r = beginRecord(emf() ? EMR_MOVETOEX : META_MOVETO);
  if (emf()) {
    point(p);
  } else {
    // The y coordinate goes first in a WMF, so point() cannot be used here.
    const Point d = dev(p);
    rec_.i16(d.y), rec_.i16(d.x);
  }
  endRecord(r);
}

void MetafileCanvas::lineTo(Point p) {
  pos_ = p;
  const std::size_t r = beginRecord(emf() ? EMR_LINETO : META_LINETO);
  if (emf()) {
    point(p);
  } else {
    const Point d = dev(p);
    rec_.i16(d.y), rec_.i16(d.x);
  }
  endRecord(r);
}

// A polyline or polygon record: the bounds and count, then the points (a WMF record
// holds at most 0x7FFF of them).
void MetafileCanvas::pointsRecord(std::span<const Point> points, unsigned emfType,
                                  unsigned wmfType) {
  // Fewer than two points make no line, and the bounds of an empty list would be meaningless.
  if (points.size() < 2) return;
  const std::size_t r = beginRecord(emf() ? emfType : wmfType);
  if (emf()) {
    bounds(points);
    rec_.u32(std::uint32_t(points.size()));
  } else {
    // The count must equal the number of points written below, so both stop at the same limit.
    rec_.u16(unsigned(std::min<std::size_t>(points.size(), 0x7FFF)));
  }
  std::size_t n = 0;
  // In an EMF the first test is already true, so n stays 0 and all points are written; in a WMF n
  // counts up and points from 0x7FFF on are left out.
  for (const Point& p : points)
    if (emf() || n++ < 0x7FFF) point(p);
  endRecord(r);
}

void MetafileCanvas::polyline(std::span<const Point> points) {
  pointsRecord(points, EMR_POLYLINE, META_POLYLINE);
}

void MetafileCanvas::polygon(std::span<const Point> points) {
  pointsRecord(points, EMR_POLYGON, META_POLYGON);
}

void MetafileCanvas::rectangle(const Rect& rc) {
  const std::size_t r = beginRecord(emf() ? EMR_RECTANGLE : META_RECTANGLE);
  boxParams(rc);
  endRecord(r);
}

void MetafileCanvas::ellipse(const Rect& rc) {
  const std::size_t r = beginRecord(emf() ? EMR_ELLIPSE : META_ELLIPSE);
  boxParams(rc);
  endRecord(r);
}

// A rectangle without outline leaves out the right and bottom pixel row: drawn one
// unit larger, with a clear pen and a solid brush of the colour, then the tools back.
void MetafileCanvas::fillRect(const Rect& rc, Color c) {
  // An empty or inverted rectangle is dropped before it costs any tool changes.
  if (rc.width() <= 0 || rc.height() <= 0) return;
  // Copies, since setPen and setBrush overwrite the members that have to be put back afterwards.
  const Pen pen = pen_;
  const Brush brush = brush_;
  setPen({c, 0, PenStyle::Clear});
  setBrush({c, BrushStyle::Solid});
  // A fill from 0 to 10 is written as 0 to 11, which makes up for the row and column the player
  // leaves out.
  rectangle({rc.left, rc.top, rc.right + 1, rc.bottom + 1});
  setPen(pen);
  setBrush(brush);
}

void MetafileCanvas::setPixel(Point p, Color c) {
  const std::size_t r = beginRecord(emf() ? EMR_SETPIXELV : META_SETPIXEL);
  if (emf()) {
    point(p);
    rec_.u32(c.toColorRef());
  } else {
    const Point d = dev(p);
    // The WMF parameters are reversed as a whole: the colour comes first, then y and x.
    rec_.u32(c.toColorRef());
    rec_.i16(d.y), rec_.i16(d.x);
  }
  endRecord(r);
}

// Text colour from the font; an opaque background box with a solid brush.
void MetafileCanvas::textState() {
  // Held in 64 bits so that -1 can mean "not written yet": no 32-bit colour equals it, and the
  // first text is sure to write its colour.
  const std::int64_t tc = font_.color.toColorRef();
  if (tc != textColor_) {
    const std::size_t r = beginRecord(emf() ? EMR_SETTEXTCOLOR : META_SETTEXTCOLOR);
    rec_.u32(std::uint32_t(tc));
    endRecord(r);
    textColor_ = tc;
  }
  const int mode = brush_.style == BrushStyle::Solid ? kOpaque : kTransparent;
  // The background colour matters just in opaque mode. With any other brush bkColor_ keeps the
  // last colour written, so switching back to the same solid brush needs no colour record.
  if (mode == kOpaque && brush_.color.toColorRef() != bkColor_) {
    const std::size_t r = beginRecord(emf() ? EMR_SETBKCOLOR : META_SETBKCOLOR);
    rec_.u32(brush_.color.toColorRef());
    endRecord(r);
    bkColor_ = brush_.color.toColorRef();
  }
  if (mode != bkMode_) {
    const std::size_t r = beginRecord(emf() ? EMR_SETBKMODE : META_SETBKMODE);
    emf() ? rec_.u32(unsigned(mode)) : rec_.u16(unsigned(mode));
    endRecord(r);
    bkMode_ = mode;
  }
}

void MetafileCanvas::textOut(Point p, std::string_view utf8) {
  if (utf8.empty()) return;
  // Has to come before beginRecord below, as it may write records of its own.
  textState();
  if (!emf()) {
    const std::string text = ansi(utf8);
    const Point d = dev(p);
    const std::size_t r = beginRecord(META_TEXTOUT);
    // The count leaves out the padding byte: "abc" has a count of 3 and takes four bytes, which
    // keeps the position after it on a word boundary.
    rec_.u16(unsigned(text.size()));
    for (const char c : text) rec_.u8(static_cast<unsigned char>(c));
    if (text.size() % 2) rec_.u8(0);
    rec_.i16(d.y), rec_.i16(d.x);
    endRecord(r);
    return;
  }
  const std::u16string text = utf16(utf8);
  // Advance of every UTF-16 unit: the growth of the measured prefix.
  std::vector<int> dx;
  dx.reserve(text.size());
  int before = 0;
  // Two positions run together: i over the UTF-16 units, byte over the UTF-8 text. Prefixes are
  // measured instead of single characters, so the advances add up to the measured length of the
  // text. Prefix widths of 7, 13 and 21 give advances of 7, 6 and 8.
  for (std::size_t i = 0, byte = 0; i < text.size(); ++i) {
    if (text[i] >= 0xDC00 && text[i] < 0xE000) {
      dx.push_back(0);  // the second half of a pair: the advance went with the first
      continue;
    }
    // The UTF-8 length of this character.
    const unsigned char lead = static_cast<unsigned char>(utf8[byte]);
    byte += lead < 0x80             ? 1
            : (lead & 0xE0) == 0xC0 ? 2
            : (lead & 0xF0) == 0xE0 ? 3
            : (lead & 0xF8) == 0xF0 ? 4
                                    : 1;
    // A cut-off last character claims more bytes than there are; the prefix stops at the end of
    // the text.
    byte = std::min(byte, utf8.size());
    const int now = measurer_.textExtent(font_, ppi_, utf8.substr(0, byte)).cx;
    dx.push_back(now - before);
    before = now;
  }
  const Size ext = textExtent(utf8);
  // The string is filled up to four bytes because 32-bit advances follow it. Three characters take
  // 6 bytes, stored as 8, which puts the advances at 76 + 8 = 84.
  const std::size_t textBytes = (text.size() * 2 + 3) / 4 * 4;
  const std::size_t r = beginRecord(EMR_EXTTEXTOUTW);
  rec_.i32(p.x), rec_.i32(p.y), rec_.i32(p.x + ext.cx), rec_.i32(p.y + ext.cy);  // bounds
  rec_.u32(1);                                                                   // GM_COMPATIBLE
  rec_.u32(0), rec_.u32(0);                              // scales (unused in that mode)
  rec_.i32(p.x), rec_.i32(p.y);                          // reference point
  rec_.u32(std::uint32_t(text.size()));                  // characters
  // The fixed part of the record is 76 bytes, counted from its type field. A field added or
  // removed above the string changes this number and the offset of the advances.
  rec_.u32(76);                                          // offset of the string
  rec_.u32(0);                                           // options
  rec_.i32(0), rec_.i32(0), rec_.i32(-1), rec_.i32(-1);  // no clipping rectangle
  rec_.u32(std::uint32_t(76 + textBytes));               // offset of the advances
  for (const char16_t c : text) rec_.u16(c);
  while ((rec_.b.size() - r) % 4) rec_.u8(0);
  // One advance for each UTF-16 unit, the zeros of second halves included, to match the character
  // count above.
  for (const int d : dx) rec_.i32(d);
  endRecord(r);
}

Size MetafileCanvas::textExtent(std::string_view utf8) const {
  // Measured with the current font at the canvas resolution; the mapping plays no part.
  return measurer_.textExtent(font_, ppi_, utf8);
}

// ---- Mapping, clipping and images ---------------------------------------------------------

void MetafileCanvas::setMapping(const Mapping& m) {
  // Stored for both formats before anything is written: in a WMF, dev, devWidth and devHeight read
  // it from here on, starting with the two tools made just below.
  mapping_ = m;
  if (!emf()) {
    // Device coordinates are written: pen widths and font heights follow the new scale.
    createSelectPen();
    createSelectFont();
    return;
  }
  const auto xy = [&](unsigned type, int x, int y) {
    const std::size_t r = beginRecord(type);
    rec_.i32(x), rec_.i32(y);
    endRecord(r);
  };
  std::size_t r = beginRecord(EMR_SETMAPMODE);
  // Comes before the extents, which the player ignores in the modes of fixed scale.
  rec_.u32(kAnisotropic);
  endRecord(r);
  xy(EMR_SETWINDOWORGEX, m.windowOrg.x, m.windowOrg.y);
  xy(EMR_SETWINDOWEXTEX, m.windowExt.cx,
     m.windowExt.cy);  // the window extent before the viewport's
  xy(EMR_SETVIEWPORTORGEX, m.viewportOrg.x, m.viewportOrg.y);
  xy(EMR_SETVIEWPORTEXTEX, m.viewportExt.cx, m.viewportExt.cy);
}

void MetafileCanvas::setClipRect(const Rect& rc) {
  // The old clip goes first; otherwise the intersection below could just shrink it and never widen
  // it.
  clearClip();
  if (!emf()) {
    // The state is saved before the clip is narrowed, since clearClip undoes a WMF clip by
    // restoring it. Clearing first means at most one saved state is open at a time.
    std::size_t r = beginRecord(META_SAVEDC);
    endRecord(r);
    clipSaved_ = true;
  }
  const std::size_t r = beginRecord(emf() ? EMR_INTERSECTCLIPRECT : META_INTERSECTCLIPRECT);
  boxParams(rc);
  endRecord(r);
}

void MetafileCanvas::clearClip() {
  if (emf()) {
    const std::size_t r = beginRecord(EMR_EXTSELECTCLIPRGN);
    rec_.u32(0);  // no region data: back to the default clip
    rec_.u32(kRgnCopy);
    endRecord(r);
    return;
  }
  // With no clip set there is no saved state, and a restore record would have no partner.
  if (!clipSaved_) return;
  // The state before the clip comes back, tools too: select the ones in force again.
  std::size_t r = beginRecord(META_RESTOREDC);
  // -1 names the state saved last.
  rec_.i16(-1);
  endRecord(r);
  clipSaved_ = false;
  for (const int h : {penHandle_, brushHandle_, fontHandle_}) selectObject(std::uint32_t(h));
  // The restored state brings back older text settings, so the remembered ones no longer hold. -1
  // matches no colour and 0 neither background mode, so the next textState writes again what it
  // needs.
  textColor_ = bkColor_ = -1;
  bkMode_ = 0;
}

// Appends to the record that is open; the caller has begun it and ends it afterwards.
void MetafileCanvas::writeDib(const RgbImage& image) {
  const std::vector<std::uint8_t> dib = DibBytes(image, ppi_);
  rec_.b.insert(rec_.b.end(), dib.begin(), dib.end());
}

void MetafileCanvas::drawImage(const Rect& dest, const RgbImage& image) {
  if (image.width <= 0 || image.height <= 0) return;
  // The pixel bytes without the 40-byte header, row padding included.
  const std::size_t bits = DibBytes(image, ppi_).size() - 40;
  if (emf()) {
    const std::size_t r = beginRecord(EMR_STRETCHDIBITS);
    // These bounds are inclusive, hence the 1 taken from right and bottom; the width and height
    // further down are the full ones.
    rec_.i32(dest.left), rec_.i32(dest.top), rec_.i32(dest.right - 1),
        rec_.i32(dest.bottom - 1);  // bounds
    rec_.i32(dest.left), rec_.i32(dest.top);
    rec_.i32(0), rec_.i32(0), rec_.i32(image.width), rec_.i32(image.height);  // source
    // The fixed fields fill 80 bytes from the record's start, so the DIB header begins there and
    // the pixels at 80 + 40 = 120. writeDib must therefore follow directly after the last field.
    rec_.u32(80), rec_.u32(40);                                               // header offset, size
    rec_.u32(120), rec_.u32(std::uint32_t(bits));                             // bits offset, size
    rec_.u32(0);                                                              // DIB_RGB_COLORS
    rec_.u32(kSrcCopy);
    rec_.i32(dest.width()), rec_.i32(dest.height());
    writeDib(image);
    endRecord(r);
    return;
  }
  const Point a = dev({dest.left, dest.top}), b = dev({dest.right, dest.bottom});
  const std::size_t r = beginRecord(META_STRETCHDIB);
  rec_.u32(kSrcCopy);
  rec_.u16(0);  // DIB_RGB_COLORS
  // Source height, width, y and x, in the reversed order of WMF parameters: the whole image.
  rec_.i16(clamp16(image.height)), rec_.i16(clamp16(image.width)), rec_.i16(0), rec_.i16(0);
  // Size as the difference of the mapped corners, so a flipped axis gives a negative extent and a
  // mirrored picture.
  rec_.i16(b.y - a.y), rec_.i16(b.x - a.x), rec_.i16(a.y), rec_.i16(a.x);
  writeDib(image);
  endRecord(r);
}

// ---- The file ---------------------------------------------------------------------------------

std::vector<std::uint8_t> MetafileCanvas::bytes() const {
  // Puts header and end record around the collected records without changing the canvas, so
  // drawing can go on after a call and a later call gives the longer picture.
  Out out;
  if (emf()) {
    // The description field is the creator, a zero, the description and two zeros, all in UTF-16.
    std::u16string desc = utf16(creator_);
    desc.push_back(u'\0');
    desc += utf16(description_);
    desc.push_back(u'\0');
    desc.push_back(u'\0');
    // Filled up to four bytes, so that the first record after the header is aligned.
    const std::size_t descBytes = (desc.size() * 2 + 3) / 4 * 4;
    const std::size_t headerSize = kEmfHeaderSize + descBytes;
    const std::size_t eofSize = 20;
    const std::size_t total = headerSize + rec_.b.size() + eofSize;
    // A reference device of 50 x 50 inches at the canvas's resolution: 1270 mm exactly.
    const int devPixels = 50 * ppi_;
    out.u32(EMR_HEADER);
    out.u32(std::uint32_t(headerSize));
    out.i32(0), out.i32(0), out.i32(width_ - 1), out.i32(height_ - 1);  // bounds, device pixels
    out.i32(0), out.i32(0);                                             // frame, 0.01 mm
    // An inch is 2540 units of 0.01 mm. A width of 960 at 96 ppi is 25400 units, written as 25399
    // because the edge is inclusive. The product is taken in 64 bits so that wide pictures do not
    // overflow.
    out.i32(static_cast<int>((width_ * 2540LL + ppi_ / 2) / ppi_) - 1);
    out.i32(static_cast<int>((height_ * 2540LL + ppi_ / 2) / ppi_) - 1);
    out.u32(kEmfSignature);
    out.u32(0x10000);
    out.u32(std::uint32_t(total));
    // The header and the end record are written here without endRecord, so they are added to the
    // count.
    out.u32(std::uint32_t(records_ + 2));
    out.u16(unsigned(std::max(1, handleCount_)));
    out.u16(0);
    // Length in UTF-16 units, the three zeros included but not the padding; its offset, right
    // behind the fixed header, comes next.
    out.u32(std::uint32_t(desc.size()));
    out.u32(kEmfHeaderSize);
    out.u32(0);  // palette entries
    // Device size in pixels, then in millimetres: at 96 ppi, 4800 pixels over 1270 mm make 96 to
    // the inch. The last pair below repeats the size in micrometres.
    out.i32(devPixels), out.i32(devPixels);
    out.i32(1270), out.i32(1270);
    out.u32(0), out.u32(0), out.u32(0);  // no pixel format, not OpenGL
    out.i32(1270000), out.i32(1270000);
    for (const char16_t c : desc) out.u16(c);
    while (out.b.size() < headerSize) out.u8(0);
    out.b.insert(out.b.end(), rec_.b.begin(), rec_.b.end());
    out.u32(EMR_EOF);
    out.u32(std::uint32_t(eofSize));
    // No palette entries, the offset where they would start, and the record size once more as the
    // last field.
    out.u32(0), out.u32(16), out.u32(std::uint32_t(eofSize));
    return out.b;
  }
  // Placeable header: key, handle, box, units per inch, reserved, checksum.
  out.u32(kPlaceableKey);
  out.u16(0);
  out.i16(0), out.i16(0), out.i16(clamp16(width_)), out.i16(clamp16(height_));
  out.u16(unsigned(ppi_));
  out.u32(0);
  unsigned sum = 0;
  // The checksum is the exclusive or of the ten 16-bit words before it. It has to be taken here,
  // while out holds just those 20 bytes.
  for (std::size_t i = 0; i < 20; i += 2) sum ^= unsigned(out.b[i]) | (unsigned(out.b[i + 1]) << 8);
  out.u16(sum);
  // Length of the WMF in words: 9 for its header, the records, and 3 for the end record. The 22
  // bytes of the placeable header are not counted.
  const std::size_t words = 9 + rec_.b.size() / 2 + 3;
  out.u16(1);       // in memory
  out.u16(9);       // header words
  out.u16(0x0300);  // version
  out.u32(std::uint32_t(words));
  out.u16(unsigned(handleCount_));
  // At least 3, the size of the end record, which is written below without passing through
  // endRecord.
  out.u32(std::uint32_t(std::max<std::size_t>(maxRecord_, 3)));
  out.u16(0);
  out.b.insert(out.b.end(), rec_.b.begin(), rec_.b.end());
  // The end record: a size of 3 words, then its function number.
  out.u32(3);
  out.u16(META_EOF);
  return out.b;
}

// Goes through WriteBytes, so a failed write throws and the earlier file stays in place.
void MetafileCanvas::save(const std::filesystem::path& path) const { WriteBytes(path, bytes()); }

}  // namespace fw::graph

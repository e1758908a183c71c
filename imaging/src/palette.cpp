// Palettes and their colour cache; the nearest-entry search fills the cache a block of
// 4 x 8 x 4 cells at a time (Thomas, "Efficient inverse color map computation",
// Graphics Gems II), considering only the entries whose least distance to the block can
// beat the smallest greatest distance of any entry.
#include "fenwix/imaging/palette.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <unordered_map>
#include <utility>

#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/iterator.h"

namespace fw::img {

namespace {

// Channel weights of the colour distance: red 2, green 3, blue 1.
constexpr int kWeight[3] = {2, 3, 1};

// The system's default palette: the twenty static colours.
constexpr Rgb kSystemColours[20] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// Sixty-four greys: 0, then round(255 sin((i - 1) pi / 126)).
constexpr std::uint8_t kGreys[64] = {
    0,   0,   6,   13,  19,  25,  32,  38,  44,  51,  57,  63,  69,  75,  81,  87,
    93,  99,  105, 111, 116, 122, 128, 133, 138, 144, 149, 154, 159, 164, 169, 173,
    178, 183, 187, 191, 195, 199, 203, 207, 211, 214, 218, 221, 224, 227, 230, 232,
    235, 237, 240, 242, 244, 245, 247, 249, 250, 251, 252, 253, 254, 254, 255, 255};

// Gives each cell of the 32 x 64 x 32 grid its own index from 0 to 65535, with blue varying
// fastest: cell (1, 2, 3) is (64 + 2) * 32 + 3 = 2115. The order must agree with cellOf, since
// mapColour reads the cache through cellOf and fillBlock writes it through this function.
int cellIndex(int rc, int gc, int bc) { return (rc * 64 + gc) * 32 + bc; }

int channel(const Rgb& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; }

}  // namespace

LogicalPalette::LogicalPalette(Kind kind) {
  switch (kind) {
    case Kind::Empty:
      break;
    case Kind::SystemDefault:
      entries_.assign(std::begin(kSystemColours), std::end(kSystemColours));
      break;
    case Kind::Greys:
      for (std::uint8_t v : kGreys) entries_.push_back({v, v, v});
      break;
    case Kind::BlackWhite:
      entries_ = {{0, 0, 0}, {255, 255, 255}};
      break;
  }
}

// The cache is left empty in the copy; it can be rebuilt from the entries and the pins, so copying
// it would only cost memory.
LogicalPalette::LogicalPalette(const LogicalPalette& other)
    : entries_(other.entries_), exact_(other.exact_), pins_(other.pins_) {}

LogicalPalette& LogicalPalette::operator=(const LogicalPalette& other) {
  if (this != &other) {
    entries_ = other.entries_;
    exact_ = other.exact_;
    pins_ = other.pins_;
    // Cached indices point into the old entries, so they must go together with them.
    cache_.clear();
  }
  return *this;
}

LogicalPalette LogicalPalette::fromDib(const Dib& dib) {
  LogicalPalette p;
  // A bitmap of more than 8 bits per pixel gives an empty palette.
  if (dib.bitCount() > 8) return p;
  const int n = std::min(dib.colourCount(), dib.colourRoom());
  for (int i = 0; i < n; ++i) {
    // A ColourRef holds red in its low byte, then green, then blue: 0x00804020 gives red 0x20,
    // green 0x40, blue 0x80.
    const ColourRef c = dib.colourEntry(i);
    p.entries_.push_back({static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>(c >> 8),
                          static_cast<std::uint8_t>(c >> 16)});
  }
  return p;
}

void LogicalPalette::resize(int n) {
  // assign overwrites the old colours as well, so every entry ends up black; a negative n counts
  // as 0.
  entries_.assign(static_cast<std::size_t>(std::max(n, 0)), Rgb{});
  pins_.clear();
}

void LogicalPalette::clear() {
  entries_.clear();
  pins_.clear();
  cache_.clear();
}

void LogicalPalette::setEntries(std::vector<Rgb> entries) {
  entries_ = std::move(entries);
  // A pin names an entry by index, which means nothing in the new list.
  pins_.clear();
  cache_.clear();
}

std::uint8_t LogicalPalette::red(int i) const {
  if (i < 0 || i >= count()) throw ELogPalError(invalidPaletteIndex(i));
  return entries_[static_cast<std::size_t>(i)].r;
}
std::uint8_t LogicalPalette::green(int i) const {
  if (i < 0 || i >= count()) throw ELogPalError(invalidPaletteIndex(i));
  return entries_[static_cast<std::size_t>(i)].g;
}
std::uint8_t LogicalPalette::blue(int i) const {
  if (i < 0 || i >= count()) throw ELogPalError(invalidPaletteIndex(i));
  return entries_[static_cast<std::size_t>(i)].b;
}
Rgb LogicalPalette::rgb(int i) const {
  if (i < 0 || i >= count()) throw ImagingError(invalidPaletteIndex(i));
  return entries_[static_cast<std::size_t>(i)];
}
ColourRef LogicalPalette::colour(int i) const {
  // A bad index is caught in rgb, so it arrives as an ImagingError and not as the ELogPalError of
  // red, green and blue.
  const Rgb c = rgb(i);
  return rgbColour(c.r, c.g, c.b);
}

// Sets up the cache on first need. A cell holds entry + 1, and 0 means not looked up yet, which is
// why pins are written with the 1 added. An existing cache is left as it is, so pins added
// afterwards do not reach it.
void LogicalPalette::allocateCache() {
  if (!cache_.empty()) return;
  cache_.assign(kCells, 0);
  for (const Pin& p : pins_)
    cache_[static_cast<std::size_t>(p.cell)] = static_cast<std::uint16_t>(p.entry + 1);
}

// True when other is a leading part of this palette, so an empty palette matches any. The count is
// tested first because std::equal reads as many entries here as other has.
bool LogicalPalette::matches(const LogicalPalette& other) const {
  return other.count() <= count() &&
         std::equal(other.entries_.begin(), other.entries_.end(), entries_.begin());
}

// Finds the entry for one cell and, if there is a cache, answers the whole block around it in the
// same pass. It can write from a const method because the cache only remembers results. An empty
// palette returns 0 and stores nothing.
int LogicalPalette::fillBlock(int rc, int gc, int bc) const {
  if (entries_.empty()) return 0;
  // Integer division rounds each coordinate down to the block's first cell. Cell (5, 13, 0) lies
  // in the block starting at (4, 8, 0), whose centres run from (36, 34, 4) to (60, 62, 28). Each
  // block is 32 colour values wide on all three axes.
  const int r0 = rc / 4 * 4, g0 = gc / 8 * 8, b0 = bc / 4 * 4;
  // The block's span in colour values: the centres of its outermost cells.
  const int lo[3] = {8 * r0 + 4, 4 * g0 + 2, 8 * b0 + 4};
  const int hi[3] = {lo[0] + 24, lo[1] + 28, lo[2] + 24};
  const int n = count();
  std::vector<int> least(static_cast<std::size_t>(n));
  int bound = std::numeric_limits<int>::max();
  for (int i = 0; i < n; ++i) {
    // Squared weighted distances to the nearest and farthest point of the block, summed over the
    // channels. With a red span of 36 to 60, an entry of red 100 adds (2 * 40)^2 = 6400 to dmin
    // and (2 * 64)^2 = 16384 to dmax. The sums stay below a million, well inside an int.
    int dmin = 0, dmax = 0;
    for (int k = 0; k < 3; ++k) {
      const int c = channel(entries_[static_cast<std::size_t>(i)], k), w = kWeight[k];
      const int centre = (lo[k] + hi[k]) / 2;
      auto sq = [w](int d) { return (w * d) * (w * d); };
      if (c < lo[k]) {
        dmin += sq(c - lo[k]);
        dmax += sq(c - hi[k]);
      } else if (c > hi[k]) {
        dmin += sq(c - hi[k]);
        dmax += sq(c - lo[k]);
      } else {
        // Inside the span the least distance is 0, and the farther end is the one on the other
        // side of the centre.
        dmax += c <= centre ? sq(c - hi[k]) : sq(c - lo[k]);
      }
    }
    least[static_cast<std::size_t>(i)] = dmin;
    // The entry with the smallest dmax is within that distance of each cell in the block, so an
    // entry whose dmin is larger cannot win anywhere in it.
    bound = std::min(bound, dmax);
  }
  // An entry whose least distance equals the bound can still tie for nearest, and ties go
  // to the lower index, so it stays a candidate.
  std::vector<int> candidates;
  // The entry that set the bound has dmin <= dmax and so passes this test; the list has at least
  // one member, which candidates.front() below depends on.
  for (int i = 0; i < n; ++i)
    if (least[static_cast<std::size_t>(i)] <= bound) candidates.push_back(i);

  // Measures from the centre of the cell, not from the colour asked for, so all colours of a cell
  // get the same answer. The strict comparison and the rising order of the candidates give ties to
  // the lower index.
  auto nearest = [&](int rcell, int gcell, int bcell) {
    const int cr = 8 * rcell + 4, cg = 4 * gcell + 2, cb = 8 * bcell + 4;
    int best = candidates.front(), bestD = std::numeric_limits<int>::max();
    for (int i : candidates) {
      const Rgb& e = entries_[static_cast<std::size_t>(i)];
      const int dr = 2 * (cr - e.r), dg = 3 * (cg - e.g), db = cb - e.b;
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestD) {
        bestD = d;
        best = i;
      }
    }
    return best;
  };
  // Without a cache there is nowhere to keep the other 127 answers, so only the requested cell is
  // worked out.
  if (cache_.empty()) return nearest(rc, gc, bc);
  for (int r = r0; r < r0 + 4; ++r)
    for (int g = g0; g < g0 + 8; ++g)
      for (int b = b0; b < b0 + 4; ++b)
        cache_[static_cast<std::size_t>(cellIndex(r, g, b))] =
            static_cast<std::uint16_t>(nearest(r, g, b) + 1);
  return cache_[static_cast<std::size_t>(cellIndex(rc, gc, bc))] - 1;
}

// Returns an entry index for a colour, with out-of-range channels clamped first. A filled cell
// answers at once; without a cache the pins are searched one by one. What is left goes to
// fillBlock by cell: (200, 100, 50) becomes cell (25, 25, 6).
int LogicalPalette::mapColour(int r, int g, int b) const {
  r = std::clamp(r, 0, 255);
  g = std::clamp(g, 0, 255);
  b = std::clamp(b, 0, 255);
  if (!cache_.empty()) {
    const std::uint16_t c = cache_[static_cast<std::size_t>(cellOf(r, g, b))];
    if (c != 0) return c - 1;
  } else {
    const int cell = cellOf(r, g, b);
    for (const Pin& p : pins_)
      if (p.cell == cell) return p.entry;
  }
  return fillBlock(r >> 3, g >> 2, b >> 3);
}

// Maps a pixel and hands back what the chosen entry misses, for error diffusion. The error is
// taken from the clamped colour: red 300 against an entry of 250 gives 5, not 50, so overshoot is
// not passed on. An empty palette returns 0 with the whole colour as error.
int LogicalPalette::quantizePixel(int r, int g, int b, int& errR, int& errG, int& errB) {
  r = std::clamp(r, 0, 255);
  g = std::clamp(g, 0, 255);
  b = std::clamp(b, 0, 255);
  // Created before the lookup so that the block filled for this pixel also serves later ones.
  allocateCache();
  const int index = mapColour(r, g, b);
  if (entries_.empty()) {
    errR = r;
    errG = g;
    errB = b;
    return 0;
  }
  const Rgb& e = entries_[static_cast<std::size_t>(index)];
  errR = r - e.r;
  errG = g - e.g;
  errB = b - e.b;
  return index;
}

int gifSizeCode(int n) {
  if (n < 2) return 0;
  // The smallest code s for which 2^(s + 1) reaches n: 2 gives 0, 5 gives bit_width(4) - 1 = 2
  // (room for 8), 256 gives 7.
  return std::bit_width(static_cast<unsigned>(n - 1)) - 1;
}

// ---------------------------------------------------------------------------------
// Median cut (Heckbert, "Color image quantization for frame buffer display", 1982) on a
// 32 x 64 x 32 histogram: boxes are split at the middle of their longest weighted side.

namespace {

// A range of histogram cells, both ends included. volume is the squared weighted diagonal, 0 for a
// single cell; count is the number of filled cells, not of pixels. Both are set by shrink and are
// stale after a bound changes.
struct Box {
  int lo[3], hi[3];  // red 0..31, green 0..63, blue 0..31
  long long volume = 0;
  int count = 0;
};

class Histogram {
 public:
  Histogram() : cells_(LogicalPalette::kCells, 0) {}
  void add(int r, int g, int b) {
    std::uint16_t& c = cells_[static_cast<std::size_t>(LogicalPalette::cellOf(r, g, b))];
    // Stops at the top instead of wrapping to 0, which would make a very common colour look
    // absent.
    if (c != 0xFFFF) ++c;
  }
  bool at(int rc, int gc, int bc) const {
    return cells_[static_cast<std::size_t>(cellIndex(rc, gc, bc))] != 0;
  }
  bool empty() const {
    return std::all_of(cells_.begin(), cells_.end(), [](std::uint16_t c) { return c == 0; });
  }

 private:
  std::vector<std::uint16_t> cells_;
};

// Whether the plane `axis` = v of the box holds a non-empty cell.
bool planeFilled(const Histogram& h, const Box& box, int axis, int v) {
  int lo[3] = {box.lo[0], box.lo[1], box.lo[2]}, hi[3] = {box.hi[0], box.hi[1], box.hi[2]};
  lo[axis] = hi[axis] = v;
  for (int r = lo[0]; r <= hi[0]; ++r)
    for (int g = lo[1]; g <= hi[1]; ++g)
      for (int b = lo[2]; b <= hi[2]; ++b)
        if (h.at(r, g, b)) return true;
  return false;
}

// Pulls each side in to the outermost filled planes, then recomputes volume and count. Only empty
// planes are removed, so the ends found for one axis stay filled while the next are tightened. A
// box wider than one cell that holds nothing, as from a bitmap without pixels, throws.
void shrink(const Histogram& h, Box& box) {
  static const char* const kMissing[3] = {"Unable to find Colour in Red Plane",
                                          "Unable to find Colour in Green Plane",
                                          "Unable to find Colour in Blue Plane"};
  for (int axis = 0; axis < 3; ++axis) {
    if (box.lo[axis] < box.hi[axis]) {
      int v = box.lo[axis];
      while (v <= box.hi[axis] && !planeFilled(h, box, axis, v)) ++v;
      if (v > box.hi[axis]) throw EQuantError(kMissing[axis]);
      box.lo[axis] = v;
      if (box.lo[axis] < box.hi[axis]) {
        // Needs no lower limit: plane lo[axis] is known to be filled, so the search stops there at
        // the latest.
        v = box.hi[axis];
        while (!planeFilled(h, box, axis, v)) --v;
        box.hi[axis] = v;
      }
    }
  }
  long long v = 0;
  for (int axis = 0; axis < 3; ++axis) {
    // Cell width times channel weight: 8 * 2, 4 * 3 and 8 * 1. The full box gives 496^2 + 756^2 +
    // 248^2 = 879056.
    static constexpr int kScale[3] = {16, 12, 8};
    const long long span = static_cast<long long>(box.hi[axis] - box.lo[axis]) * kScale[axis];
    v += span * span;
  }
  box.volume = v;
  box.count = 0;
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b)
        if (h.at(r, g, b)) ++box.count;
}

int span(const Box& box, int axis) {
  static constexpr int kScale[3] = {16, 12, 8};
  return (box.hi[axis] - box.lo[axis]) * kScale[axis];
}

// Cuts a box in two: the upper half stays at its place, the lower goes to the end of the list. The
// box must be shrunk and have a volume above 0. Its end planes are then both filled, so neither
// half is empty and shrink does not throw. Equal sides favour green, then red.
void split(const Histogram& h, std::vector<Box>& boxes, std::size_t which) {
  Box& old = boxes[which];
  int axis = 1;
  if (span(old, 0) > span(old, 1)) axis = 0;
  if (span(old, 2) > span(old, axis)) axis = 2;
  const int lo = old.lo[axis], hi = old.hi[axis];
  // The middle cell goes to the lower half: 0..63 becomes 0..31 and 32..63.
  const int m = lo + (hi - lo) / 2;
  Box added = old;
  added.hi[axis] = m;
  old.lo[axis] = m + 1;
  shrink(h, old);
  shrink(h, added);
  // push_back may move the vector's storage, after which the reference old is dead; it has to come
  // last.
  boxes.push_back(added);
}

std::uint32_t keyOf(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}

// The `most` most frequent exact colours of the bitmap that cover at least one pixel in
// a thousand (fewer pixels are no feature a viewer would miss), white excluded; most
// frequent first, ties by colour value, so the order does not depend on the hashing.
// A colour whose cache cell a more frequent one took is left to the median cut.
std::vector<Rgb> frequentColours(const Dib& dib, int most) {
  std::unordered_map<std::uint32_t, long long> counts;
  long long pixels = 0;
  DibReader reader(dib);
  while (!reader.endOfImage()) {
    int r, g, b;
    while (reader.readPixel(r, g, b)) {
      ++counts[keyOf(r, g, b)];
      ++pixels;
    }
    reader.nextRow();
  }
  std::vector<std::pair<long long, std::uint32_t>> frequent;
  // The test stays in whole numbers: a bitmap of 64000 pixels needs 64 of a colour. Counts are
  // stored negated so that a plain ascending sort puts the most frequent first. White is left out
  // because build adds it itself.
  for (const auto& [key, n] : counts)
    if (key != 0xFFFFFFu && n * 1000 >= pixels) frequent.emplace_back(-n, key);
  std::sort(frequent.begin(), frequent.end());
  // One kept colour per cache cell, the more frequent: a cell answers one entry.
  std::vector<Rgb> out;
  std::vector<int> cells;
  for (const auto& f : frequent) {
    if (out.size() >= static_cast<std::size_t>(most)) break;
    const Rgb c{static_cast<std::uint8_t>(f.second >> 16), static_cast<std::uint8_t>(f.second >> 8),
                static_cast<std::uint8_t>(f.second)};
    const int cell = LogicalPalette::cellOf(c.r, c.g, c.b);
    if (std::find(cells.begin(), cells.end(), cell) != cells.end()) continue;
    cells.push_back(cell);
    out.push_back(c);
  }
  return out;
}

}  // namespace

QuantizedPalette::QuantizedPalette(const Dib& dib, int colours, int keepExact) {
  if (colours > 256) throw EQuantError("Too Many Colours Required");
  requested_ = std::clamp(colours, 1, 256);
  keepExact_ = std::max(0, keepExact);
  build(dib);
}

// Fills an empty palette with the kept colours, then one colour per box, then white. The pixels
// are read once for the kept colours, if any are wanted, and once more for the histogram.
void QuantizedPalette::build(const Dib& dib) {
  if (!entries_.empty()) throw ImagingError("Cannot rebuild a Histogram");
  cache_.clear();
  pins_.clear();
  // For 256 colours one place is held back for the white added at the end. A smaller request does
  // not count white: 16 gives up to 16 colours and white.
  int budget = requested_ == 256 ? 255 : requested_;
  // Kept colours take at most half of the box colours' room.
  const std::vector<Rgb> kept =
      keepExact_ > 0 ? frequentColours(dib, std::min(keepExact_, budget / 2)) : std::vector<Rgb>{};
  std::vector<std::uint32_t> keptKeys;
  for (const Rgb& c : kept) keptKeys.push_back(keyOf(c.r, c.g, c.b));
  // The binary search over the pixels below needs sorted keys; kept itself stays in order of
  // frequency. Leaving these pixels out of the histogram means no box is spent on a colour that
  // has its entry already.
  std::sort(keptKeys.begin(), keptKeys.end());
  budget -= static_cast<int>(kept.size());

  Histogram hist;
  DibReader reader(dib);
  while (!reader.endOfImage()) {
    int r, g, b;
    while (reader.readPixel(r, g, b))
      if (keptKeys.empty() || !std::binary_search(keptKeys.begin(), keptKeys.end(), keyOf(r, g, b)))
        hist.add(r, g, b);
    reader.nextRow();
  }

  std::vector<Box> boxes;
  // A bitmap of kept colours alone leaves nothing to cut.
  if (kept.empty() || !hist.empty()) {
    Box first{{0, 0, 0}, {31, 63, 31}};
    shrink(hist, first);
    boxes.push_back(first);
  }
  bool ranOut = boxes.empty();
  // The first budget / 2 cuts go to the box with the most filled cells, the rest to the one with
  // the largest volume, so that sparse but distant colours get entries too. With the first box the
  // cuts add up to budget boxes: for 16, 1 + 8 + 7. It ends early when no box has more than one
  // cell.
  for (int i = 0; !ranOut && i < budget / 2; ++i) {
    int best = -1, bestCount = 0;
    for (std::size_t j = 0; j < boxes.size(); ++j)
      if (boxes[j].volume > 0 && boxes[j].count > bestCount) {
        best = static_cast<int>(j);
        bestCount = boxes[j].count;
      }
    if (best < 0) {
      ranOut = true;
      break;
    }
    split(hist, boxes, static_cast<std::size_t>(best));
  }
  if (!ranOut) {
    for (int i = 0; i < budget - budget / 2 - 1; ++i) {
      int best = -1;
      long long bestVolume = 0;
      for (std::size_t j = 0; j < boxes.size(); ++j)
        if (boxes[j].volume > bestVolume) {
          best = static_cast<int>(j);
          bestVolume = boxes[j].volume;
        }
      if (best < 0) break;
      split(hist, boxes, static_cast<std::size_t>(best));
    }
  }

  // Upper end of cell v on an axis of cells `size` colour values wide.
  static constexpr int kCellWidth[3] = {8, 4, 8};
  // Stays true only if each box came down to a single cell.
  exact_ = true;
  entries_ = kept;
  for (const Box& box : boxes) {
    Rgb colour;
    if (box.count == 1) {
      // A lone cell is given its lower corner, so cell (25, 25, 6) becomes (200, 100, 48), while
      // the mean below works with upper ends.
      colour = {static_cast<std::uint8_t>(8 * box.lo[0]), static_cast<std::uint8_t>(4 * box.lo[1]),
                static_cast<std::uint8_t>(8 * box.lo[2])};
    } else {
      exact_ = false;
      // Each filled cell counts once, however many pixels it has. Red cells 0, 0 and 1 have upper
      // ends 7, 7 and 15; the sum 29 over 3 gives (58 + 3) / 6 = 10.
      long long sum[3] = {0, 0, 0};
      for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
          for (int b = box.lo[2]; b <= box.hi[2]; ++b)
            if (hist.at(r, g, b)) {
              const int cell[3] = {r, g, b};
              for (int k = 0; k < 3; ++k) sum[k] += kCellWidth[k] * cell[k] + kCellWidth[k] - 1;
            }
      std::uint8_t mean[3];
      const long long c = box.count;
      for (int k = 0; k < 3; ++k)  // the mean rounded, halves up
        mean[k] = static_cast<std::uint8_t>((2 * sum[k] + c) / (2 * c));
      colour = {mean[0], mean[1], mean[2]};
    }
    entries_.push_back(colour);
  }
  entries_.push_back({255, 255, 255});

  // The kept colours were put in first, so their position in kept is also their entry index.
  for (std::size_t i = 0; i < kept.size(); ++i)
    pins_.push_back({cellOf(kept[i].r, kept[i].g, kept[i].b), static_cast<int>(i)});
  // White, the last entry, holds its own cell too unless a kept colour took it.
  const int white = cellOf(255, 255, 255);
  if (keepExact_ > 0 &&
      std::none_of(pins_.begin(), pins_.end(), [white](const Pin& p) { return p.cell == white; }))
    pins_.push_back({white, count() - 1});
  // Has to follow the pins, which are copied only when the cache is created; the old cache was
  // cleared at the start of build.
  allocateCache();
  const std::size_t first = kept.size();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const std::size_t cell =
        static_cast<std::size_t>(cellIndex(boxes[i].lo[0], boxes[i].lo[1], boxes[i].lo[2]));
    // A pinned cell keeps its exact colour.
    if (boxes[i].count == 1 && (pins_.empty() || cache_[cell] == 0))
      cache_[cell] = static_cast<std::uint16_t>(first + i + 1);
  }
}

}  // namespace fw::img

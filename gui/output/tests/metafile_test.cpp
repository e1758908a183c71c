// The EMF and placeable-WMF writers read back record by record (sizes, counts,
// description, handles, end record last, coordinates as drawn), and the files
// handed to independent converters, whose pictures must hold the colours drawn.
#include "fenwix/graphout/metafile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "fw_test.h"

namespace fw::graph {
namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
unsigned le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8);
}
int i32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<int>(le32(b, at));
}
int i16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int16_t>(le16(b, at));
}

struct Record {
  unsigned type;
  std::size_t at, size;  // bytes
};

// Walks the EMF records; fails the test on a size that leaves the file or breaks alignment.
std::vector<Record> emfRecords(const std::vector<std::uint8_t>& b) {
  std::vector<Record> out;
  for (std::size_t at = 0; at + 8 <= b.size();) {
    const std::size_t size = le32(b, at + 4);
    EXPECT_EQ(size % 4, 0u) << "record at " << at;
    EXPECT_LE(at + size, b.size());
    if (size < 8 || size % 4 || at + size > b.size()) break;
    out.push_back({le32(b, at), at, size});
    at += size;
  }
  return out;
}

std::vector<Record> wmfRecords(const std::vector<std::uint8_t>& b) {
  std::vector<Record> out;
  for (std::size_t at = 22 + 18; at + 6 <= b.size();) {
    const std::size_t size = std::size_t(le32(b, at)) * 2;
    EXPECT_LE(at + size, b.size());
    if (size < 6 || at + size > b.size()) break;
    out.push_back({le16(b, at + 4), at, size});
    at += size;
  }
  return out;
}

// A small picture through every kind of call: 200 x 100 pixels at 200 %, drawn in
// logical units of half that size with the origin moved by (12, 12).
void drawSample(Canvas& c) {
  c.fillRect({0, 0, 200, 100}, Color::rgb(0xC0C0C0));
  c.setMapping({{0, 0}, {200, 100}, {12, 12}, {400, 200}});
  c.setPen({Color::rgb(0x000080), 1, PenStyle::Solid});
  c.moveTo({0, 0});
  c.lineTo({80, 0});
  const Point tri[] = {{10, 10}, {30, 10}, {20, 30}};
  c.setBrush({Color::rgb(0xFF0000), BrushStyle::Solid});
  c.polygon(tri);
  c.polyline(tri);
  c.setBrush({Color::rgb(0x00FF00), BrushStyle::Clear});
  c.rectangle({40, 10, 60, 30});
  c.setBrush({Color::rgb(0x0000FF), BrushStyle::Solid});
  c.ellipse({40, 10, 60, 30});
  c.setPixel({70, 20}, Color::rgb(0x123456));
  Font f;
  f.size = 9;
  f.color = Color::rgb(0x008000);
  c.setFont(f);
  c.setBrush({Color::rgb(0xFFFFFF), BrushStyle::Clear});
  c.textOut({5, 35}, "Axis \xC3\xA9");
  c.setClipRect({0, 0, 90, 45});
  c.drawImage({70, 30, 80, 40}, RgbImage{2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}});
  c.clearClip();
}

// The WMF's text is in Windows-1252, the worksheets' set: a name's letters beyond Latin-1
// ("\u0152", "\u20AC") are its bytes there, a character the set lacks is "?".
TEST(WmfWriter, TextIsWrittenInWindows1252) {
  FixedPitchMeasurer m;
  MetafileCanvas c(MetafileKind::Wmf, 100, 50, m, 96, "Fenwix", "");
  c.textOut({1, 1}, "\xC5\x92nanthe \xE2\x82\xAC\xC5\x81\xC3\xA9");
  const std::vector<std::uint8_t> b = c.bytes();
  int texts = 0;
  for (const Record& r : wmfRecords(b)) {
    if (r.type != 0x0521) continue;
    ++texts;
    ASSERT_EQ(le16(b, r.at + 6), 11u);
    const std::string bytes(reinterpret_cast<const char*>(&b[r.at + 8]), 11);
    EXPECT_EQ(bytes, "\x8Cnanthe \x80?\xE9");
  }
  EXPECT_EQ(texts, 1);
}

TEST(EmfWriter, HeaderRecordsAndEndParseBack) {
  FixedPitchMeasurer m;
  MetafileCanvas c(MetafileKind::Emf, 200, 100, m, 96, "Fenwix", "Dune plots");
  drawSample(c);
  const std::vector<std::uint8_t> b = c.bytes();
  ASSERT_GT(b.size(), 108u);
  EXPECT_EQ(le32(b, 0), 1u);            // EMR_HEADER
  EXPECT_EQ(le32(b, 40), 0x464D4520u);  // " EMF"
  EXPECT_EQ(le32(b, 48), b.size());     // nBytes
  // Bounds in device pixels, frame in 0.01 mm: 200 pixels at 96 per inch are 52.92 mm.
  EXPECT_EQ(std::vector<int>({i32(b, 8), i32(b, 12), i32(b, 16), i32(b, 20)}),
            std::vector<int>({0, 0, 199, 99}));
  EXPECT_EQ(i32(b, 32), 5292 - 1);
  EXPECT_EQ(i32(b, 36), 2646 - 1);
  const std::vector<Record> recs = emfRecords(b);
  EXPECT_EQ(recs.size(), le32(b, 52));  // nRecords
  EXPECT_EQ(int(recs.size()), c.recordCount());
  EXPECT_EQ(recs.back().type, 14u);  // EMR_EOF, last
  EXPECT_EQ(recs.back().at + recs.back().size, b.size());
  // Description: "Fenwix\0Dune plots\0\0" in UTF-16 at its offset.
  const std::size_t n = le32(b, 60), off = le32(b, 64);
  std::u16string desc;
  for (std::size_t k = 0; k < n; ++k) desc.push_back(char16_t(le16(b, off + 2 * k)));
  EXPECT_EQ(desc, std::u16string(u"Fenwix\0Dune plots\0\0", 19));

  // Objects: every handle selected or deleted was made before, within nHandles, and
  // none is deleted while it is the one selected of its kind.
  const unsigned handles = le16(b, 56);
  std::map<std::uint32_t, bool> live;
  std::map<unsigned, int> count;
  for (const Record& r : recs) {
    ++count[r.type];
    if (r.type == 38 || r.type == 39 || r.type == 82) {
      const std::uint32_t h = le32(b, r.at + 8);
      EXPECT_GE(h, 1u);
      EXPECT_LT(h, handles);
      EXPECT_FALSE(live[h]) << "handle " << h << " made twice";
      live[h] = true;
    } else if (r.type == 37 || r.type == 40) {
      EXPECT_TRUE(live[le32(b, r.at + 8)]) << "type " << r.type << " of an unknown handle";
      if (r.type == 40) live[le32(b, r.at + 8)] = false;
    }
  }
  for (const unsigned type : {54u, 3u, 4u, 43u, 42u, 15u, 84u, 81u, 17u, 11u, 30u, 75u})
    EXPECT_GE(count[type], 1) << type;

  // Mapping and shapes are written in logical units, as drawn.
  for (const Record& r : recs) {
    if (r.type == 11) {
      EXPECT_EQ(std::pair(i32(b, r.at + 8), i32(b, r.at + 12)), std::pair(400, 200));
    }
    if (r.type == 43 && r.at < recs[recs.size() / 2].at) {
      EXPECT_EQ(std::vector<int>({i32(b, r.at + 8), i32(b, r.at + 20)}),
                std::vector<int>({0, 101}));  // the fill
    }
    if (r.type == 84) {  // text: 6 UTF-16 units at the reference point, the last one the é
      EXPECT_EQ(std::pair(i32(b, r.at + 36), i32(b, r.at + 40)), std::pair(5, 35));
      EXPECT_EQ(le32(b, r.at + 44), 6u);
      EXPECT_EQ(le16(b, r.at + 76 + 10), 0xE9u);
      // 9 pt at 96 per inch is 12 pixels; the fixed-pitch advance is 3/5 of that.
      EXPECT_EQ(i32(b, r.at + le32(b, r.at + 72)), 7);
    }
    if (r.type == 81) {  // the 2 x 2 bitmap, bottom row first: blue, white
      const std::size_t bits = r.at + le32(b, r.at + 56);
      EXPECT_EQ(std::vector<int>({b[bits], b[bits + 1], b[bits + 2], b[bits + 3]}),
                std::vector<int>({255, 0, 0, 255}));
    }
  }
}

TEST(WmfWriter, PlaceableHeaderChecksumAndDeviceCoordinates) {
  FixedPitchMeasurer m;
  MetafileCanvas c(MetafileKind::Wmf, 200, 100, m, 96);
  drawSample(c);
  const std::vector<std::uint8_t> b = c.bytes();
  EXPECT_EQ(le32(b, 0), 0x9AC6CDD7u);
  EXPECT_EQ(std::vector<int>({i16(b, 6), i16(b, 8), i16(b, 10), i16(b, 12)}),
            std::vector<int>({0, 0, 200, 100}));
  EXPECT_EQ(le16(b, 14), 96u);
  unsigned sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= le16(b, i);
  EXPECT_EQ(le16(b, 20), sum);
  EXPECT_EQ(le16(b, 22), 1u);
  EXPECT_EQ(le16(b, 24), 9u);
  EXPECT_EQ(le16(b, 26), 0x0300u);
  EXPECT_EQ(std::size_t(le32(b, 28)) * 2,
            b.size() - 22);  // size in words after the placeable header
  const std::vector<Record> recs = wmfRecords(b);
  EXPECT_EQ(int(recs.size()), c.recordCount());
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs.back().type, 0u);
  EXPECT_EQ(recs.back().at + recs.back().size, b.size());
  std::size_t maxWords = 0;
  // WMF objects take the lowest free slot of the table: replay it.
  std::vector<bool> table;
  for (const Record& r : recs) {
    maxWords = std::max(maxWords, r.size / 2);
    if (r.type == 0x02FA || r.type == 0x02FB || r.type == 0x02FC) {
      auto it = std::find(table.begin(), table.end(), false);
      if (it == table.end())
        table.push_back(true);
      else
        *it = true;
    } else if (r.type == 0x01F0) {
      ASSERT_LT(le16(b, r.at + 6), table.size());
      EXPECT_TRUE(table[le16(b, r.at + 6)]);
      table[le16(b, r.at + 6)] = false;
    } else if (r.type == 0x012D) {
      ASSERT_LT(le16(b, r.at + 6), table.size());
      EXPECT_TRUE(table[le16(b, r.at + 6)]);
    }
    // Device coordinates: logical (40, 10)-(60, 30) at twice the size from (12, 12).
    if (r.type == 0x041B && i16(b, r.at + 6) != 101) {
      EXPECT_EQ(std::vector<int>(
                    {i16(b, r.at + 6), i16(b, r.at + 8), i16(b, r.at + 10), i16(b, r.at + 12)}),
                std::vector<int>({72, 132, 32, 92}));
    }
    if (r.type == 0x0521) {  // Windows-1252 text at (5, 35) mapped to (22, 82)
      ASSERT_EQ(le16(b, r.at + 6), 6u);
      EXPECT_EQ(b[r.at + 8 + 5], 0xE9);
      EXPECT_EQ(std::pair(i16(b, r.at + 14), i16(b, r.at + 16)), std::pair(82, 22));
    }
  }
  EXPECT_EQ(le16(b, 32), table.size());  // objects
  EXPECT_EQ(le32(b, 34), maxWords);
}

// Runs a converter when it is installed; its output file's text, or nothing.
std::optional<std::string> convert(const std::string& tool, const std::string& args,
                                   const std::filesystem::path& out) {
  if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) return std::nullopt;
  const int rc = std::system((tool + " " + args + " >/dev/null 2>&1").c_str());
  EXPECT_EQ(rc, 0) << tool << " " << args;
  if (rc != 0 || !std::filesystem::exists(out)) return std::string();
  return fwtest::readFile(out);
}

bool hasColour(const std::string& svg, const std::string& hex) {
  std::string lower = svg;
  for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return lower.find(hex) != std::string::npos;
}

TEST(MetafileWriters, IndependentConvertersReadThem) {
  fwtest::TempDir dir;
  FixedPitchMeasurer m;
  MetafileCanvas emf(MetafileKind::Emf, 200, 100, m);
  drawSample(emf);
  emf.save(dir / "g.emf");
  MetafileCanvas wmf(MetafileKind::Wmf, 200, 100, m);
  drawSample(wmf);
  wmf.save(dir / "g.wmf");
  bool ran = false;
  if (auto svg = convert("emf2svg-conv",
                         "-i " + (dir / "g.emf").string() + " -o " + (dir / "e.svg").string(),
                         dir / "e.svg")) {
    ran = true;
    EXPECT_TRUE(hasColour(*svg, "#ff0000")) << "the red triangle";
    EXPECT_TRUE(hasColour(*svg, "#0000ff")) << "the blue ellipse";
  }
  if (auto svg =
          convert("wmf2svg", "-o " + (dir / "w.svg").string() + " " + (dir / "g.wmf").string(),
                  dir / "w.svg")) {
    ran = true;
    // This converter names the colours.
    EXPECT_TRUE(hasColour(*svg, "fill:red")) << "the red triangle";
    EXPECT_TRUE(hasColour(*svg, "fill:blue")) << "the blue ellipse";
  }
  if (!ran) GTEST_SKIP() << "neither emf2svg-conv nor wmf2svg is installed";
}

TEST(MetafileWriters, UnwritableFileIsAnError) {
  FixedPitchMeasurer m;
  MetafileCanvas c(MetafileKind::Emf, 10, 10, m);
  EXPECT_THROW(c.save("/nonexistent-folder/g.emf"), std::runtime_error);
}

}  // namespace
}  // namespace fw::graph

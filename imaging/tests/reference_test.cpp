// GIF files against independent implementations (reference/make_reference.py): files
// written by giflib, sequential and interlaced, decode with our reader to the frames
// giflib was given; the animation our writer makes decodes with giflib and with Pillow
// to the indices, delays, disposal methods, transparency and loop count it was made of.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "fenwix/imaging/animlist.h"
#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/iterator.h"

namespace fw::img {
namespace {

std::filesystem::path referenceDir() {
  const char* dir = std::getenv("FW_IMAGING_REFERENCE");
  return dir ? std::filesystem::path(dir) : std::filesystem::path(FW_IMAGING_REFERENCE_DIR);
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)),
                                   std::istreambuf_iterator<char>());
}

struct FrameListing {
  int left = 0, top = 0, width = 0, height = 0, delay = 0, disposal = 0, transparent = -1;
  std::vector<int> indices;
};
struct Listing {
  int loop = -1;
  std::vector<FrameListing> frames;
};

// Listings by file ("" when the listing holds one file without a "file" line).
std::map<std::string, Listing> readListings(const std::filesystem::path& file) {
  std::map<std::string, Listing> out;
  std::ifstream in(file);
  EXPECT_TRUE(in.good()) << file;
  std::string line, current;
  Listing* listing = &out[current];
  FrameListing* frame = nullptr;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string head;
    words >> head;
    if (head == "file") {
      words >> current;
      listing = &out[current];
    } else if (head == "loop") {
      words >> listing->loop;
    } else if (head == "frame") {
      listing->frames.emplace_back();
      frame = &listing->frames.back();
      int interlaced;
      words >> frame->left >> frame->top >> frame->width >> frame->height >> frame->delay >>
          frame->disposal >> frame->transparent >> interlaced;
    } else {
      std::istringstream values(line);
      int v;
      while (values >> v) frame->indices.push_back(v);
    }
  }
  return out;
}

struct Decoded {
  int loop = 0;
  std::vector<GifFrameInfo> infos;
  std::vector<std::unique_ptr<ExtGraphic>> frames;
};

Decoded decodeFile(const std::vector<std::uint8_t>& data) {
  Decoded d;
  ByteSource in(data);
  GifDecompressor dec;
  dec.setStream(&in);
  while (!dec.atEnd()) {
    GifFrameInfo info;
    d.frames.push_back(dec.readFrame(in, info));
    d.infos.push_back(info);
  }
  d.loop = dec.loopCount;
  return d;
}

std::vector<int> indicesOf(const Dib& dib) {
  std::vector<int> out;
  DibReader r(dib);
  while (!r.endOfImage()) {
    int i;
    while (r.readIndex(i)) out.push_back(i);
    r.nextRow();
  }
  return out;
}

// Our decoding against a listing; with `underTransparent` false, pixels of the frame's
// transparent index are not compared (the listing shows what lies under them).
void expectMatches(const Decoded& ours, const Listing& want, bool underTransparent,
                   const std::string& what) {
  EXPECT_EQ(ours.loop, std::max(want.loop, 0)) << what;
  ASSERT_EQ(ours.frames.size(), want.frames.size()) << what;
  for (std::size_t i = 0; i < want.frames.size(); ++i) {
    const FrameListing& w = want.frames[i];
    const auto& dib = dynamic_cast<const Dib&>(*ours.frames[i]);
    const GifFrameInfo& info = ours.infos[i];
    EXPECT_EQ(info.left, w.left) << what << i;
    EXPECT_EQ(info.top, w.top) << what << i;
    EXPECT_EQ(dib.width(), w.width) << what << i;
    EXPECT_EQ(dib.height(), w.height) << what << i;
    EXPECT_EQ(info.delay, w.delay) << what << i;
    EXPECT_EQ(info.disposal, w.disposal) << what << i;
    EXPECT_EQ(dib.transparent(), w.transparent >= 0) << what << i;
    if (w.transparent >= 0) {
      EXPECT_EQ(dib.transparentColor(), dib.colourEntry(w.transparent)) << what << i;
    }
    const std::vector<int> got = indicesOf(dib);
    ASSERT_EQ(got.size(), w.indices.size()) << what << i;
    int mismatches = 0;
    for (std::size_t k = 0; k < got.size(); ++k)
      if (got[k] != w.indices[k] && (underTransparent || got[k] != w.transparent)) ++mismatches;
    EXPECT_EQ(mismatches, 0) << what << " frame " << i;
  }
}

TEST(GiflibFiles, DecodeToTheFramesGiflibWasGiven) {
  const auto listings = readListings(referenceDir() / "giflib_written.txt");
  ASSERT_EQ(listings.count("giflib_interlaced.gif"), 1u);
  for (const auto& [file, listing] : listings) {
    if (file.empty()) continue;
    expectMatches(decodeFile(readBytes(referenceDir() / file)), listing, true, file);
  }
}

// The three-frame animation: the first frame sets the global palette of eight colours,
// the second uses it whole and has a transparent colour, the third is a 4-bit frame whose
// palette is the global one's first four colours (so neither needs a local table).
void buildAnimation(AnimatedImageList& list) {
  const LogicalPalette palette(std::vector<Rgb>{{0, 0, 0},
                                                {255, 255, 255},
                                                {200, 30, 30},
                                                {30, 200, 30},
                                                {30, 30, 200},
                                                {250, 220, 40},
                                                {120, 120, 120},
                                                {10, 160, 170}});
  auto frame = [&](PixelFormat format, int w, int h, int colours, int (*pixel)(int, int)) {
    auto dib = std::make_unique<Dib>(format, w, h);
    dib->setColourTable(LogicalPalette(
        std::vector<Rgb>(palette.entries().begin(), palette.entries().begin() + colours)));
    DibWriter writer(*dib);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) writer.writeIndex(pixel(x, y));
      writer.nextRow();
    }
    return dib;
  };
  list.width = 12;
  list.height = 9;
  list.setLoopCount(2);
  list.addFrame(frame(PixelFormat::Bit8, 12, 9, 8, [](int x, int y) { return (x + 2 * y) % 8; }),
                {0, 0, 1, false, 100}, "first");
  auto second = frame(PixelFormat::Bit8, 5, 4, 8, [](int x, int y) { return (x * y + 1) % 8; });
  second->setTransparent(true);
  second->setTransparentColor(palette.colour(3));
  list.addFrame(std::move(second), {3, 2, 2, false, 250}, "");
  list.addFrame(frame(PixelFormat::Bit4, 6, 5, 4, [](int x, int y) { return (x + y) % 4; }),
                {6, 4, 3, false, 30}, "");
}

TEST(AnimationReference, MatchesTheCommittedFileAndDecodesLikeGiflibAndPillow) {
  AnimatedImageList list;
  buildAnimation(list);
  ByteSink bytes;
  list.saveToStream(bytes);
  const std::filesystem::path file = referenceDir() / "ours_animation.gif";
  if (std::getenv("FW_IMAGING_REGENERATE")) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // The committed file is what make_reference.py decoded; a change to the writer that
  // alters it needs the reference decodings made again.
  EXPECT_EQ(bytes, readBytes(file));
  const Decoded ours = decodeFile(bytes);
  const auto giflib = readListings(referenceDir() / "ours_animation.giflib.txt");
  const auto pillow = readListings(referenceDir() / "ours_animation.pillow.txt");
  expectMatches(ours, giflib.at(""), true, "giflib");
  expectMatches(ours, pillow.at(""), false, "Pillow");
  // And what went in is what giflib read.
  const Listing& g = giflib.at("");
  EXPECT_EQ(g.loop, 2);
  ASSERT_EQ(g.frames.size(), 3u);
  EXPECT_EQ(g.frames[1].left, 3);
  EXPECT_EQ(g.frames[1].delay, 250);
  EXPECT_EQ(g.frames[1].disposal, 2);
  EXPECT_EQ(g.frames[1].transparent, 3);
  EXPECT_EQ(g.frames[2].disposal, 3);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(g.frames[2].indices[static_cast<std::size_t>(y * 6 + x)], (x + y) % 4);
}

}  // namespace
}  // namespace fw::img

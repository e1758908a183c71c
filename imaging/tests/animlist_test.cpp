// The animated image list: frames and their properties, loading and saving GIF streams
// and files, progress and the guard against a second load.
#include "fenwix/imaging/animlist.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/iterator.h"
#include "fw_test.h"

namespace fw::img {
namespace {

// Makes a frame whose index pattern differs with shift: pixel (2, 1) with shift 7 is 10 + 3 + 7 =
// 20. The remainder keeps each index within the 64 greys.
std::unique_ptr<Dib> paletteFrame(int w, int h, int shift) {
  auto dib = std::make_unique<Dib>(PixelFormat::Bit8, w, h);
  dib->setColourTable(LogicalPalette(LogicalPalette::Kind::Greys));
  DibWriter wr(*dib);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) wr.writeIndex((x * 5 + y * 3 + shift) % 64);
    wr.nextRow();
  }
  return dib;
}

// Compares by index rather than colour, which is stricter here: the greys repeat some values,
// entries 0 and 1 both being black. A graphic that is no Dib makes the cast throw and fails the
// test.
std::vector<int> indicesOf(const ExtGraphic& g) {
  std::vector<int> out;
  DibReader r(dynamic_cast<const Dib&>(g));
  while (!r.endOfImage()) {
    int i;
    while (r.readIndex(i)) out.push_back(i);
    r.nextRow();
  }
  return out;
}

TEST(AnimatedImageList, EmptyListSavesNothing) {
  AnimatedImageList list;
  ByteSink out;
  list.saveToStream(out);
  EXPECT_TRUE(out.empty());
  fwtest::TempDir dir;
  // The old content shows that saving an empty list truncates the file instead of leaving it
  // alone.
  std::ofstream(dir / "old.gif") << "previous content";
  list.saveToFile(dir / "old.gif");
  EXPECT_EQ(std::filesystem::file_size(dir / "old.gif"), 0u);
  // Loading 0 bytes clears the list and leaves the reader alone.
  list.addFrame(paletteFrame(2, 2, 0), {}, "");
  const ByteSink none;
  ByteSource in(none);
  list.loadFromStream(in);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.state(), AnimatedImageList::State::Cleared);
}

TEST(AnimatedImageList, SaveAndLoadRoundTrip) {
  fwtest::TempDir dir;
  AnimatedImageList list;
  list.width = 10;
  list.height = 8;
  list.setLoopCount(4);
  // The three frames differ in disposal, delay, comment and transparency, so a value that slipped
  // to a neighbouring frame would show up.
  list.addFrame(paletteFrame(10, 8, 0), {0, 0, 1, false, 120}, "start");
  auto second = paletteFrame(4, 3, 7);
  second->setTransparent(true);
  // Entry 9 is the grey 51. No pixel of this frame uses it, as 5x + 3y would have to be 2, so the
  // transparent flag has to survive without any pixel that shows it.
  second->setTransparentColor(LogicalPalette(LogicalPalette::Kind::Greys).colour(9));
  // The 4 x 3 frame at 5, 4 ends at 9 and 7, inside the 10 x 8 picture.
  list.addFrame(std::move(second), {5, 4, 2, true, 70}, "");
  list.addFrame(paletteFrame(10, 8, 11), {0, 0, 3, false, 0}, "last one");
  list.saveToFile(dir / "anim.gif");
  EXPECT_EQ(list.progress(), 100);
  EXPECT_EQ(list.state(), AnimatedImageList::State::Idle);

  AnimatedImageList back;
  int progressCalls = 0;
  back.onProgress = [&] { ++progressCalls; };
  back.loadFromFile(dir / "anim.gif");
  EXPECT_EQ(back.progress(), 100);
  EXPECT_GT(progressCalls, 0);
  ASSERT_EQ(back.count(), 3);
  EXPECT_EQ(back.loopCount(), 4);
  EXPECT_EQ(back.width, 10);
  EXPECT_EQ(back.height, 8);
  // The frames share one 64-entry table, which comes back as the global palette.
  EXPECT_EQ(back.globalPalette.count(), 64);
  EXPECT_EQ(back.frameInfo(1), (GifFrameInfo{5, 4, 2, true, 70}));
  EXPECT_EQ(back.frameInfo(2).disposal, 3);
  EXPECT_EQ(back.comment(0), "start");
  EXPECT_EQ(back.comment(1), "");
  EXPECT_EQ(back.comment(2), "last one");
  EXPECT_TRUE(back.image(1).transparent());
  EXPECT_FALSE(back.image(2).transparent());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(indicesOf(back.image(i)), indicesOf(list.image(i))) << i;

  // Saved again, the copy gives the same bytes.
  AnimatedImageList copy;
  // Equal bytes show both that assign carries over what saving needs and that saving the same list
  // twice gives the same result.
  copy.assign(back);
  ByteSink a, b;
  back.saveToStream(a);
  copy.saveToStream(b);
  EXPECT_EQ(a, b);
}

TEST(AnimatedImageList, WithoutALoopBlockTheLoopCountIsZero) {
  GifCompressor gif;
  ByteSink bytes;
  gif.compressFrame(bytes, *paletteFrame(3, 3, 0), {});
  gif.reset();
  AnimatedImageList list;
  // Set to 9 beforehand, so the 0 below must come from the load and not from a fresh list.
  list.setLoopCount(9);
  ByteSource in(bytes);
  list.loadFromStream(in);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.loopCount(), 0);
}

TEST(AnimatedImageList, FramesAndIndexErrors) {
  AnimatedImageList list;
  std::vector<std::string> events;
  list.onFrameAdded = [&](int i) { events.push_back("+" + std::to_string(i)); };
  list.onFrameDeleted = [&](int i) { events.push_back("-" + std::to_string(i)); };
  int loopEvents = 0;
  list.onLoopCountChange = [&] { ++loopEvents; };
  list.insertImage(0, paletteFrame(2, 2, 0));
  // Inserting at 0 moves the first image to index 1, where it must still have default properties
  // and no comment.
  list.insertFrame(0, paletteFrame(2, 2, 1), {1, 2, 3, true, 40}, "c");
  EXPECT_EQ(list.frameInfo(1), GifFrameInfo{});
  EXPECT_EQ(list.comment(1), "");
  EXPECT_EQ(list.delay(0), 40);
  list.setDelay(1, 15);
  list.setDisposal(1, 2);
  EXPECT_EQ(list.delay(1), 15);
  EXPECT_EQ(list.disposal(1), 2);
  // With two frames, 2 is the first index out of range for access. Inserting is tried with 3,
  // since an index equal to the count appends, as the first insert into the empty list did.
  // std::function gives the four lambdas one type to loop over.
  for (auto bad : {std::function<void()>([&] { list.image(2); }),
                   std::function<void()>([&] { list.insertImage(3, paletteFrame(1, 1, 0)); }),
                   std::function<void()>([&] { list.deleteFrame(2); }),
                   std::function<void()>([&] { list.setDelay(-1, 0); })}) {
    try {
      bad();
      // Reached only if the call did not throw.
      ADD_FAILURE();
    } catch (const EAnimateError& e) {
      EXPECT_STREQ(e.what(), "Index out of range");
    }
  }
  // Setting 0 raises no event; the change to 1 raises one.
  list.setLoopCount(0);
  EXPECT_EQ(loopEvents, 0);
  list.setLoopCount(1);
  EXPECT_EQ(loopEvents, 1);
  list.clear();
  // Both inserts were at 0, and clear deletes from the end, so the indices still to come stay
  // valid.
  EXPECT_EQ(events, (std::vector<std::string>{"+0", "+0", "-1", "-0"}));
}

TEST(AnimatedImageList, ASecondLoadWhileLoadingIsRefused) {
  AnimatedImageList source;
  for (int i = 0; i < 3; ++i) source.addFrame(paletteFrame(30, 30, i), {}, "");
  ByteSink bytes;
  source.saveToStream(bytes);
  AnimatedImageList list;
  std::string refused;
  // Starts the second load from inside the first, through the progress callback. Once refused has
  // its text the callback does nothing more, so there is one attempt. It reads through a source of
  // its own, leaving the outer load's position alone.
  list.onProgress = [&] {
    if (!refused.empty() || list.state() != AnimatedImageList::State::Loading) return;
    ByteSource again(bytes);
    try {
      list.loadFromStream(again);
    } catch (const EAnimateError& e) {
      refused = e.what();
    }
  };
  ByteSource in(bytes);
  list.loadFromStream(in);
  EXPECT_EQ(refused, "Load of current image in progress");
  // The refusal must not disturb the load under way, which still delivers all three frames.
  EXPECT_EQ(list.count(), 3);
}

TEST(AnimatedImageList, ReaderErrorsKeepTheFramesReadSoFar) {
  AnimatedImageList source;
  for (int i = 0; i < 2; ++i) source.addFrame(paletteFrame(8, 8, i), {}, "");
  ByteSink bytes;
  source.saveToStream(bytes);
  // The missing 20 bytes fall in the second frame, so the first has been read completely when the
  // error comes.
  bytes.resize(bytes.size() - 20);
  AnimatedImageList list;
  ByteSource in(bytes);
  EXPECT_THROW(list.loadFromStream(in), ImagingError);
  EXPECT_EQ(list.count(), 1);
  // A list stuck in Loading would refuse the second load below.
  EXPECT_EQ(list.state(), AnimatedImageList::State::Idle);
  // The reader was reset: the same list loads a whole file afterwards.
  ByteSink good;
  source.saveToStream(good);
  ByteSource g(good);
  list.loadFromStream(g);
  // Two and not three: the new load replaces the frame kept from the failed one.
  EXPECT_EQ(list.count(), 2);
}

}  // namespace
}  // namespace fw::img

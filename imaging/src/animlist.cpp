// The animated image list: frames in display order, loaded through the GIF reader and
// saved through the GIF writer with the logical screen, palette and loop count.
#include "fenwix/imaging/animlist.h"

#include <cmath>

#include "fenwix/imaging/errors.h"
#include "fenwix/platform/files.h"

namespace fw::img {

namespace {
// Keeps the frames of an animation in display order and moves them between memory and GIF streams.
// Loading clears the list, then pulls graphics from the decompressor until its trailer, and saving
// hands each frame to the compressor after the screen, palette and loop count have been copied
// across. Insertions and deletions go through insertFrame and deleteFrame, which tell the
// listeners; only the destructor removes frames by itself. The state changes around a load or save
// are set back by a local guard object, so they also end when an exception passes through.
const char* const kRange = "Index out of range";
}

AnimatedImageList::AnimatedImageList() {
  // Frames are read at their own size, with their offset in GifFrameInfo, not painted onto a full
  // logical screen.
  decompressor_.useGlobalFrame = false;
  // The callbacks capture this, so the list must stay at one address while its decompressor and
  // compressor live.
  decompressor_.onProgressReport = [this] { loadProgress(); };
  decompressor_.onComment = [this](const std::string& c) { pendingComment_ = c; };
  compressor_.globalFrame.useGlobalFrame = true;
  compressor_.onProgressReport = [this] { saveProgress(); };
}

AnimatedImageList::~AnimatedImageList() {
  // Goes from the last frame to the first, so the index given to the listener is valid and its
  // frame still exists during the call. Unlike clear(), no state change is reported.
  for (int i = count() - 1; i >= 0; --i) {
    if (onFrameDeleted) onFrameDeleted(i);
    frames_.pop_back();
  }
}

AnimatedImageList::Frame& AnimatedImageList::at(int index) {
  if (index < 0 || index >= count()) throw EAnimateError(kRange);
  return *frames_[static_cast<std::size_t>(index)];
}
const AnimatedImageList::Frame& AnimatedImageList::at(int index) const {
  if (index < 0 || index >= count()) throw EAnimateError(kRange);
  return *frames_[static_cast<std::size_t>(index)];
}

const ExtGraphic& AnimatedImageList::image(int index) const { return *at(index).image; }
const GifFrameInfo& AnimatedImageList::frameInfo(int index) const { return at(index).info; }
const std::string& AnimatedImageList::comment(int index) const { return at(index).comment; }
void AnimatedImageList::setDelay(int index, int ms) { at(index).info.delay = ms; }
void AnimatedImageList::setDisposal(int index, std::uint8_t value) {
  at(index).info.disposal = value;
}

void AnimatedImageList::insertImage(int index, std::unique_ptr<ExtGraphic> image) {
  insertFrame(index, std::move(image), GifFrameInfo{}, std::string());
}

void AnimatedImageList::insertFrame(int index, std::unique_ptr<ExtGraphic> image,
                                    const GifFrameInfo& info, const std::string& comment) {
  // An index equal to count() is accepted and appends. A null image is refused here, which is why
  // image() can dereference without a check.
  if (index < 0 || index > count() || !image) throw EAnimateError(kRange);
  auto frame = std::make_unique<Frame>();
  frame->image = std::move(image);
  frame->info = info;
  frame->comment = comment;
  // The vector holds pointers, so inserting moves no Frame: references obtained from image() or
  // frameInfo() stay valid, although the indices after this one shift by one.
  frames_.insert(frames_.begin() + index, std::move(frame));
  if (onFrameAdded) onFrameAdded(index);
}

int AnimatedImageList::addFrame(std::unique_ptr<ExtGraphic> image, const GifFrameInfo& info,
                                const std::string& comment) {
  const int index = count();
  insertFrame(index, std::move(image), info, comment);
  return index;
}

void AnimatedImageList::deleteFrame(int index) {
  if (index < 0 || index >= count()) throw EAnimateError(kRange);
  // Listeners are told before the erase, so they can still read the frame at this index.
  if (onFrameDeleted) onFrameDeleted(index);
  frames_.erase(frames_.begin() + index);
}

void AnimatedImageList::clear() {
  // Deleting from the end keeps the remaining indices unchanged for the listeners.
  for (int i = count() - 1; i >= 0; --i) deleteFrame(i);
  setState(State::Cleared);
}

void AnimatedImageList::setLoopCount(int n) {
  // An unchanged value raises no event.
  if (n == loopCount_) return;
  loopCount_ = n;
  if (onLoopCountChange) onLoopCountChange();
}

void AnimatedImageList::setState(State s) {
  state_ = s;
  if (onStateChange) onStateChange();
}

void AnimatedImageList::loadProgress() {
  if (!loadStream_ || loadStream_->size() == 0) return;
  const long long pos = static_cast<long long>(loadStream_->position());
  const long long size = static_cast<long long>(loadStream_->size());
  // Integer percentage rounded to nearest by adding half the divisor: position 2 of 3 gives (400 +
  // 3) / 6 = 67. The empty stream was excluded above, so there is no division by zero.
  progress_ = static_cast<int>((pos * 100 * 2 + size) / (2 * size));
  if (onProgress) onProgress();
}

void AnimatedImageList::saveProgress() {
  if (count() == 0) return;
  // Each frame has an equal share of the total and the compressor's position fills the current
  // share: with 4 frames, index 2 and position 50 the sum is 12.5 + 50, rounded to 63.
  progress_ = static_cast<int>(std::lround(static_cast<double>(compressor_.position()) / count() +
                                           static_cast<double>(savingIndex_) * 100.0 / count()));
  if (onProgress) onProgress();
}

void AnimatedImageList::loadFromStream(ByteSource& in) {
  // Stops a callback of a running load from starting another one, which would clear the frames
  // being built.
  if (state_ == State::Loading) throw EAnimateError("Load of current image in progress");
  clear();
  // An empty stream leaves the list empty and in the Cleared state.
  if (in.size() == 0) return;
  setState(State::Loading);
  loadStream_ = &in;
  struct Finally {
    AnimatedImageList& list;
    ~Finally() {
      list.setState(State::Idle);
      // The last progress report needs loadStream_, so the pointer is dropped only after it.
      list.loadProgress();
      list.loadStream_ = nullptr;
      list.decompressor_.reset();
    }
  } finally{*this};
  // The reader reads ahead to the next graphic block, so the comment met on the way
  // belongs to the graphic read next.
  pendingComment_.clear();
  decompressor_.setStream(&in);
  while (!decompressor_.atEnd()) {
    const std::string comment = std::move(pendingComment_);
    pendingComment_.clear();
    GifFrameInfo info;
    std::unique_ptr<ExtGraphic> graphic = decompressor_.readFrame(in, info);
    // Copied before the first frame is added, so a listener of onFrameAdded already sees the
    // screen size and palette.
    if (count() == 0) {
      globalPalette = decompressor_.globalPalette;
      backgroundColor = decompressor_.backgroundColour;
      width = decompressor_.screenWidth;
      height = decompressor_.screenHeight;
    }
    // An invalid plain text block yields no graphic and so no frame.
    if (graphic) addFrame(std::move(graphic), info, comment);
  }
  // Set after the loop, because the loop extension may stand anywhere between the blocks.
  setLoopCount(decompressor_.loopCount);
}

void AnimatedImageList::loadFromFile(const std::filesystem::path& file) {
  const auto bytes = platform::ReadWholeFile(file);
  if (!bytes) throw ImagingError("Cannot read file " + file.string());
  const std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
  ByteSource in(data);
  loadFromStream(in);
}

void AnimatedImageList::saveToStream(ByteSink& out) {
  if (frames_.empty()) return;
  compressor_.globalFrame.width = width;
  compressor_.globalFrame.height = height;
  compressor_.globalPalette = globalPalette;
  compressor_.backgroundColor = backgroundColor;
  compressor_.setLoopCount(loopCount_);
  setState(State::Saving);
  struct Finally {
    AnimatedImageList& list;
    ~Finally() {
      list.compressor_.reset();
      list.setState(State::Idle);
      list.saveProgress();
    }
  } finally{*this};
  for (int i = 0; i < count(); ++i) {
    savingIndex_ = i;
    compressor_.comment = at(i).comment;
    compressor_.compressFrame(out, *at(i).image, at(i).info);
  }
}

void AnimatedImageList::saveToFile(const std::filesystem::path& file) {
  // The whole GIF is built in memory first, so an encoding error leaves the existing file
  // untouched.
  ByteSink bytes;
  saveToStream(bytes);
  const platform::WriteFailure failure = platform::ReplaceFileContents(
      file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (failure) throw ImagingError(failure.message());
}

void AnimatedImageList::assign(const AnimatedImageList& source) {
  // Without this check clear() would delete the frames about to be copied.
  if (&source == this) return;
  clear();
  backgroundColor = source.backgroundColor;
  width = source.width;
  height = source.height;
  // Screen values and loop count are in place before the frames arrive, so onFrameAdded listeners
  // can rely on them.
  setLoopCount(source.loopCount_);
  globalPalette = source.globalPalette;
  for (int i = 0; i < source.count(); ++i)
    addFrame(source.image(i).clone(), source.frameInfo(i), source.comment(i));
}

}  // namespace fw::img

// An animation held in memory: frames (a graphic with its GIF frame information and a
// comment) with the logical screen size, background colour, global palette and loop
// count, loaded from and saved to GIF streams. The list owns its frames' graphics.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fenwix/imaging/gif.h"

namespace fw::img {

class AnimatedImageList {
 public:
  enum class State : std::uint8_t { Cleared = 0, Loading = 1, Idle = 2, Saving = 3 };

  AnimatedImageList();
  ~AnimatedImageList();
  AnimatedImageList(const AnimatedImageList&) = delete;
  AnimatedImageList& operator=(const AnimatedImageList&) = delete;

  int count() const { return static_cast<int>(frames_.size()); }
  // The frame's graphic, kept by the list. EAnimateError "Index out of range".
  const ExtGraphic& image(int index) const;
  void insertImage(int index, std::unique_ptr<ExtGraphic> image);
  void insertFrame(int index, std::unique_ptr<ExtGraphic> image, const GifFrameInfo& info,
                   const std::string& comment);
  int addFrame(std::unique_ptr<ExtGraphic> image, const GifFrameInfo& info,
               const std::string& comment);
  void deleteFrame(int index);
  void clear();

  const GifFrameInfo& frameInfo(int index) const;
  const std::string& comment(int index) const;
  int delay(int index) const { return frameInfo(index).delay; }
  void setDelay(int index, int ms);
  std::uint8_t disposal(int index) const { return frameInfo(index).disposal; }
  void setDisposal(int index, std::uint8_t value);
  bool userInput(int index) const { return frameInfo(index).userInput; }

  int loopCount() const { return loopCount_; }
  void setLoopCount(int n);

  // A GIF read whole; a stream of 0 bytes gives an empty list. EAnimateError "Load of
  // current image in progress" while a load runs; reader errors pass through with the
  // frames read so far kept.
  void loadFromStream(ByteSource& in);
  void loadFromFile(const std::filesystem::path& file);
  // Nothing at all for an empty list; otherwise one animated GIF ended by its trailer.
  void saveToStream(ByteSink& out);
  // Replaces the file as a whole (an empty list leaves an empty file); ImagingError with
  // the reason when it cannot be written, the old file then being kept.
  void saveToFile(const std::filesystem::path& file);
  void assign(const AnimatedImageList& source);

  State state() const { return state_; }
  int progress() const { return progress_; }

  int width = 0, height = 0;
  ColourRef backgroundColor = 0;
  LogicalPalette globalPalette;

  std::function<void(int index)> onFrameAdded;
  std::function<void(int index)> onFrameDeleted;
  std::function<void()> onProgress;
  std::function<void()> onStateChange;
  std::function<void()> onLoopCountChange;

 private:
  struct Frame {
    std::unique_ptr<ExtGraphic> image;
    GifFrameInfo info;
    std::string comment;
  };
  Frame& at(int index);
  const Frame& at(int index) const;
  void setState(State s);
  void loadProgress();
  void saveProgress();

  std::vector<std::unique_ptr<Frame>> frames_;
  int loopCount_ = 0;
  GifDecompressor decompressor_;
  GifCompressor compressor_;
  ByteSource* loadStream_ = nullptr;
  int savingIndex_ = 0;
  int progress_ = 0;
  State state_ = State::Cleared;
  std::string pendingComment_;
};

}  // namespace fw::img

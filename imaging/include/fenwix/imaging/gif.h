// The GIF writer and reader (GIF87a and GIF89a streams) and the plain-text graphic.
//
// GraphicsEngine is their common base: the attached stream, progress reports thinned to
// every 5 percentage points, numbered warnings and an abort request that ends the work at
// the next progress report with ImagingError "User Abort".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fenwix/imaging/bytes.h"
#include "fenwix/imaging/dib.h"
#include "fenwix/imaging/palette.h"

namespace fw::img {

enum class GifType { Gif89a = 0, Gif87a = 1 };

// One frame's place and timing on the logical screen.
struct GifFrameInfo {
  int left = 0, top = 0;
  std::uint8_t disposal = 0;
  bool userInput = false;
  int delay = 0;  // milliseconds
  friend bool operator==(const GifFrameInfo&, const GifFrameInfo&) = default;
};

// Warnings of the reader; reading goes on after them.
enum GifWarning : int {
  kWarnUnknownType = 4096,
  kWarnUnknownBlock = 4097,
  kWarnPlainTextLength = 4098,
};

// A plain text extension: a grid of character cells drawn in two palette colours.
class PlainText final : public ExtGraphic {
 public:
  int width() const override { return gridWidth; }
  int height() const override { return gridHeight; }
  std::unique_ptr<ExtGraphic> clone() const override { return std::make_unique<PlainText>(*this); }

  int gridWidth = 0, gridHeight = 0;
  int cellWidth = 0, cellHeight = 0;
  ColourRef foreground = 0, background = kWhite;
  std::string text;
};

class GraphicsEngine {
 public:
  virtual ~GraphicsEngine() = default;
  std::function<void()> onProgressReport;
  std::function<void(int code, const std::string& message)> onWarning;

  // Makes the next progress report end the work with "User Abort".
  void requestAbort() { abort_ = true; }
  // A percentage of the current image.
  virtual int position() const = 0;

 protected:
  void warning(int code, const std::string& message) {
    if (onWarning) onWarning(code, message);
  }
  void progress();
  void clearAbort() { abort_ = false; }

 private:
  int lastReported_ = 0;
  bool abort_ = false;
};

class GifCompressor final : public GraphicsEngine {
 public:
  GifCompressor();
  ~GifCompressor() override;

  // Attaches a stream (resetting from another first) and writes the signature.
  void setStream(ByteSink* out);
  // Writes the trailer, forgets the global palette (unless retained) and detaches. A
  // compressor destroyed while attached writes nothing more.
  void reset();
  ByteSink* stream() const { return out_; }

  GifType gifType() const { return type_; }
  // EGIFError while a stream is attached.
  void setGifType(GifType type);
  void setLoopCount(int count);

  // A frame with the default frame information at (ImageXOrigin, ImageYOrigin).
  void compress(const Dib& dib);
  // Attaches `out` and writes one frame; EGIFError "Unrecognised graphic type" for a
  // graphic that is neither a bitmap nor plain text.
  void compressFrame(ByteSink& out, const ExtGraphic& graphic, const GifFrameInfo& info);
  void compressDib(const Dib& dib, const GifFrameInfo& info);
  void compressPlainText(const PlainText& text, const GifFrameInfo& info);

  int position() const override;

  bool interlace = false;
  struct {
    bool useGlobalFrame = false;
    int width = 0, height = 0;
  } globalFrame;
  ColourRef backgroundColor = kWhite;
  std::string comment;
  int imageXOrigin = 0, imageYOrigin = 0;
  bool retainGlobalPalette = false;
  bool fsDither = true;
  bool grayscale = false;
  LogicalPalette globalPalette;

 private:
  void writeHeader(int width, int height, int colourResolution, int aspectByte);
  void writeExtensions(bool transparent, ColourRef transparentColour, const LogicalPalette& palette,
                       const GifFrameInfo& info);
  void writeImageData(const Dib& dib, const LogicalPalette& framePalette, bool predither);
  void rowDone();

  ByteSink* out_ = nullptr;
  GifType type_ = GifType::Gif89a;
  bool headerWritten_ = false;
  int rowsDone_ = 0, rowsTotal_ = 0;
  int loopCount_ = 0;
  bool loopSet_ = false;
};

class GifDecompressor final : public GraphicsEngine {
 public:
  GifDecompressor();
  ~GifDecompressor() override;

  // Attaches a stream and, when no header has been read, reads the signature and the
  // logical screen and scans to the first graphic block.
  void setStream(ByteSource* in);
  void reset();
  ByteSource* stream() const { return in_; }

  // True when the next block is the trailer.
  bool atEnd() const;
  // The next graphic: a bitmap for an image, plain text for a valid plain text block,
  // nothing at the trailer or for an invalid plain text block.
  std::unique_ptr<ExtGraphic> readFrame(ByteSource& in, GifFrameInfo& info);
  // The next image as a bitmap (plain text drawn as its background), none at the trailer.
  std::unique_ptr<Dib> decompress();

  int position() const override { return progress_; }

  bool useGlobalFrame = false;
  std::function<void(const std::string& comment)> onComment;
  std::function<void(const std::string& appId, const std::string& authCode,
                     const std::vector<std::uint8_t>& data)>
      onAppExtension;

  GifType gifType() const { return type_; }
  LogicalPalette globalPalette{LogicalPalette::Kind::SystemDefault};
  ColourRef backgroundColour = 0;
  int screenWidth = 0, screenHeight = 0;
  double aspectRatio = 1.0;
  int colourResolution = 0;
  int loopCount = 0;

  // Largest logical screen a bitmap is made for (pixels), so that a damaged header cannot
  // make the reader allocate gigabytes.
  static constexpr long long kMaxScreenPixels = 1LL << 24;

 private:
  enum class Block { Trailer, Image, PlainText, GraphicControl, Application, Comment, Unknown };
  int byte();
  int word();
  void readHeader();
  void scanBlocks();
  Block readIntroducer();
  void readGraphicControl();
  std::vector<std::uint8_t> readSubBlocks();
  void skipSubBlocks();
  std::unique_ptr<Dib> readImage(GifFrameInfo& info);
  std::unique_ptr<PlainText> readPlainText(GifFrameInfo& info);
  GifFrameInfo takePending(bool& transparent, int& transparentIndex);

  ByteSource* in_ = nullptr;
  GifType type_ = GifType::Gif87a;
  bool headerRead_ = false;
  Block next_ = Block::Trailer;
  int unknownIntroducer_ = 0;
  GifFrameInfo pending_;
  bool pendingTransparent_ = false;
  int pendingIndex_ = 0;
  int progress_ = 0;
};

}  // namespace fw::img

// The GIF reader: signature and logical screen, then block by block. Extension blocks
// between graphics are read as they are met (graphic control values wait for the next
// graphic); the scan stops before an image, a plain text block or the trailer. Sizes are
// checked before a bitmap is made: a damaged header cannot make the reader allocate more
// than the logical screen cap, nor more than the remaining data could fill.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/gif.h"
#include "fenwix/imaging/iterator.h"
#include "fenwix/imaging/lzw.h"
#include "gif_parts.h"

namespace fw::img {

namespace {

// Decodes a GIF stream one graphic at a time. setStream reads the header and scans up to the first
// graphic; readFrame then decodes that graphic and scans on to the next one, so next_ names the
// block the stream stands in. Graphic control values met during a scan wait in the pending fields
// until the following graphic takes them. Running out of data or meeting an illegal block throws
// EGIFError, while unknown blocks only give a warning and are skipped.
const char* const kScreenSize = "Invalid logical screen size";
const char* const kImageSize = "Invalid image size in GIF stream";
const char* const kOutsideScreen = "Image lies outside the logical screen";

std::string illegal87a(const char* what) {
  return std::string("Illegal block (") + what + ") found in a GIF 87a data stream";
}

// The most pixels `bytes` of LZW data can stand for: codes of at least 3 bits, each
// giving at most 4096 pixels.
long long maxPixelsFrom(std::size_t bytes) {
  // For 30 bytes this gives 80 + 1 codes, so 331776 pixels; the added code makes up for the
  // division rounding down.
  return (static_cast<long long>(bytes) * 8 / 3 + 1) * 4096;
}

}  // namespace

GifDecompressor::GifDecompressor() = default;
GifDecompressor::~GifDecompressor() = default;

// Throws at the end of the data, so callers can use the value without testing it.
int GifDecompressor::byte() {
  const int b = in_->get();
  if (b < 0) throw EGIFError(kEndOfInput);
  return b;
}

int GifDecompressor::word() {
  // The low byte is read in a statement of its own because the operands of | may be evaluated in
  // either order.
  const int lo = byte();
  return lo | byte() << 8;
}

void GifDecompressor::setStream(ByteSource* in) {
  // Moving to another stream drops the state of the old one. Passing the same stream again changes
  // nothing once its header is read, which lets readFrame call this every time.
  if (in_ && in_ != in) reset();
  in_ = in;
  if (in_ && !headerRead_) {
    // Cleared before the scan, since the scan may already meet the loop extension.
    loopCount = 0;
    readHeader();
    scanBlocks();
    headerRead_ = true;
  }
}

// Forgets the stream and the pending values, but leaves screen size, palette and loop count
// readable.
void GifDecompressor::reset() {
  in_ = nullptr;
  headerRead_ = false;
  next_ = Block::Trailer;
  pending_ = {};
  pendingTransparent_ = false;
  pendingIndex_ = 0;
  clearAbort();
}

bool GifDecompressor::atEnd() const { return in_ && headerRead_ && next_ == Block::Trailer; }

void GifDecompressor::readHeader() {
  std::uint8_t sig[6];
  const std::size_t got = in_->read(sig, 6);
  const std::size_t prefix = std::min<std::size_t>(got, 3);
  // Compares only the bytes received, so a stream cut after "GI" is reported as ended early and
  // one starting with "BM" as not a GIF.
  if (got == 0 || std::string(reinterpret_cast<char*>(sig), prefix) != std::string("GIF", prefix))
    throw EGIFError("Not a GIF Image stream");
  if (got < 6) throw EGIFError(kEndOfInput);
  const std::string version(reinterpret_cast<char*>(sig) + 3, 3);
  if (version == "87a") {
    type_ = GifType::Gif87a;
  } else {
    type_ = GifType::Gif89a;
    // An unknown version is read by the rules of 89a, with extensions allowed.
    if (version != "89a") warning(kWarnUnknownType, "Unknown GIF type");
  }
  screenWidth = word();
  screenHeight = word();
  const int packed = byte();
  const int background = byte();
  const int aspect = byte();
  // Zero means that no ratio is given; a byte of 49 gives 64 / 64 = 1.0.
  aspectRatio = aspect == 0 ? 1.0 : (aspect + 15) / 64.0;
  colourResolution = (packed >> 4) & 7;
  if (packed & 0x80) {
    // The low three bits give the table size, from 2 entries for 0 to 256 for 7.
    const int n = 2 << (packed & 7);
    std::vector<Rgb> entries(static_cast<std::size_t>(n));
    for (Rgb& e : entries) {
      e.r = static_cast<std::uint8_t>(byte());
      e.g = static_cast<std::uint8_t>(byte());
      e.b = static_cast<std::uint8_t>(byte());
    }
    globalPalette.setEntries(std::move(entries));
    // The index comes from the file and may lie beyond the table, in which case white is used.
    backgroundColour =
        background < globalPalette.count() ? globalPalette.colour(background) : kWhite;
  }
}

GifDecompressor::Block GifDecompressor::readIntroducer() {
  const int introducer = byte();
  // Kept for the warning about unknown blocks. For an unknown extension it stays 0x21, not the
  // label that follows.
  unknownIntroducer_ = introducer;
  switch (introducer) {
    case 0x2C:
      return Block::Image;
    case 0x3B:
      return Block::Trailer;
    case 0x21:
      switch (byte()) {
        case 0x01:
          return Block::PlainText;
        case 0xF9:
          return Block::GraphicControl;
        case 0xFE:
          return Block::Comment;
        case 0xFF:
          return Block::Application;
        default:
          return Block::Unknown;
      }
    default:
      return Block::Unknown;
  }
}

std::vector<std::uint8_t> GifDecompressor::readSubBlocks() {
  std::vector<std::uint8_t> data;
  // Each sub-block starts with its length of 1 to 255, and a length of zero ends the chain.
  for (int count = byte(); count != 0; count = byte()) {
    const std::size_t at = data.size();
    data.resize(at + static_cast<std::size_t>(count));
    if (in_->read(data.data() + at, static_cast<std::size_t>(count)) <
        static_cast<std::size_t>(count))
      throw EGIFError(kEndOfInput);
  }
  return data;
}

void GifDecompressor::skipSubBlocks() {
  for (int count = byte(); count != 0; count = byte())
    if (in_->skip(static_cast<std::size_t>(count)) < static_cast<std::size_t>(count))
      throw EGIFError(kEndOfInput);
}

void GifDecompressor::readGraphicControl() {
  if (byte() != 4) throw EGIFError("Illegal Graphic control block size");
  const int packed = byte();
  const int delay = word();
  const int index = byte();
  if (byte() != 0) throw EGIFError("Block Terminator Expected but none found");
  // Replaced only after the whole block has been read and checked. Of two control blocks before
  // one graphic, the later one counts.
  pending_ = {};
  // A packed byte of 0x09 means disposal 2, no user input and transparency on.
  pending_.disposal = static_cast<std::uint8_t>((packed >> 2) & 7);
  pending_.userInput = (packed & 2) != 0;
  // The file counts hundredths of a second, so 5 becomes 50 milliseconds.
  pending_.delay = delay * 10;
  pendingTransparent_ = (packed & 1) != 0;
  pendingIndex_ = index;
}

void GifDecompressor::scanBlocks() {
  // If the scan throws, next_ stays Unknown and readFrame refuses to go on from a stale block
  // type.
  next_ = Block::Unknown;
  for (;;) {
    const Block block = readIntroducer();
    const bool extension = block == Block::GraphicControl || block == Block::Comment ||
                           block == Block::Application || block == Block::PlainText;
    // Version 87a knows no extension blocks, so meeting one is an error there.
    if (extension && type_ == GifType::Gif87a) {
      static const char* const kNames[] = {"Graphic Control", "Comment", "Application Extension",
                                           "Plain Text"};
      const int which = block == Block::GraphicControl ? 0
                        : block == Block::Comment      ? 1
                        : block == Block::Application  ? 2
                                                       : 3;
      throw EGIFError(illegal87a(kNames[which]));
    }
    switch (block) {
      case Block::Image:
      case Block::Trailer:
      case Block::PlainText:
        next_ = block;
        return;
      case Block::GraphicControl:
        readGraphicControl();
        break;
      case Block::Comment: {
        const std::vector<std::uint8_t> data = readSubBlocks();
        std::string text(data.begin(), data.end());
        text = text.c_str();  // the comment ends at its first zero byte
        if (onComment) onComment(text);
        break;
      }
      case Block::Application: {
        const std::vector<std::uint8_t> data = readSubBlocks();
        auto part = [&](std::size_t from, std::size_t n) {
          // Both values are clamped to the data, so a short application block yields shorter
          // strings and no read past its end.
          from = std::min(from, data.size());
          n = std::min(n, data.size() - from);
          return std::string(data.begin() + static_cast<std::ptrdiff_t>(from),
                             data.begin() + static_cast<std::ptrdiff_t>(from + n));
        };
        const std::string appId = part(0, 8), auth = part(8, 3);
        const std::vector<std::uint8_t> rest(
            data.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(11, data.size())),
            data.end());
        if (appId == "NETSCAPE" && auth == "2.0" && rest.size() == 3) {
          // Sub-block 1 holds the count, low byte first: the bytes 1, 5, 1 give 5 + 256 = 261.
          if (rest[0] == 1) loopCount = rest[1] + 256 * rest[2];
        } else if (onAppExtension) {
          onAppExtension(appId, auth, rest);
        }
        break;
      }
      case Block::Unknown: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%2x", unknownIntroducer_);
        warning(kWarnUnknownBlock, std::string("Unknown Block (") + hex + ") found in GIF stream");
        // The content is taken as a chain of sub-blocks, which is how the scan finds its way to
        // the next introducer.
        skipSubBlocks();
        break;
      }
    }
  }
}

// Hands the values over and clears them, so a later graphic without a control block of its own
// gets the defaults.
GifFrameInfo GifDecompressor::takePending(bool& transparent, int& transparentIndex) {
  GifFrameInfo info = pending_;
  transparent = pendingTransparent_;
  transparentIndex = pendingIndex_;
  pending_ = {};
  pendingTransparent_ = false;
  pendingIndex_ = 0;
  return info;
}

std::unique_ptr<ExtGraphic> GifDecompressor::readFrame(ByteSource& in, GifFrameInfo& info) {
  setStream(&in);
  const Block block = next_;
  // Set before decoding, so after a failure the next call throws and does not decode from the
  // middle of a block.
  next_ = Block::Unknown;
  switch (block) {
    case Block::Trailer:
      // Put back so that further calls keep returning null. Null also comes from an invalid plain
      // text block, so a caller has to ask atEnd() to tell the end.
      next_ = Block::Trailer;
      return nullptr;
    case Block::Image:
      return readImage(info);
    case Block::PlainText:
      return readPlainText(info);
    default:
      throw EGIFError("An image block was expected in the GIF stream, but not found");
  }
}

std::unique_ptr<Dib> GifDecompressor::decompress() {
  if (!in_) return nullptr;
  GifFrameInfo info;
  std::unique_ptr<ExtGraphic> graphic = readFrame(*in_, info);
  if (!graphic) return nullptr;
  if (auto* dib = dynamic_cast<Dib*>(graphic.get())) {
    // Ownership passes to the returned pointer; releasing only after the successful cast leaves
    // plain text owned by graphic.
    graphic.release();
    return std::unique_ptr<Dib>(dib);
  }
  // Plain text becomes a bitmap of its background (glyphs need a display to be drawn).
  const auto& text = static_cast<const PlainText&>(*graphic);
  const int w = useGlobalFrame ? screenWidth : text.width();
  const int h = useGlobalFrame ? screenHeight : text.height();
  if (w < 1 || h < 1 || static_cast<long long>(w) * h > kMaxScreenPixels)
    throw EGIFError(kImageSize);
  auto dib = std::make_unique<Dib>(PixelFormat::Bit8, w, h);
  const ColourRef bg = text.background, fg = text.foreground;
  // A new bitmap's pixels are all index 0, so the background must be the first entry.
  dib->setColourTable(LogicalPalette(
      std::vector<Rgb>{{static_cast<std::uint8_t>(bg), static_cast<std::uint8_t>(bg >> 8),
                        static_cast<std::uint8_t>(bg >> 16)},
                       {static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(fg >> 8),
                        static_cast<std::uint8_t>(fg >> 16)}}));
  return dib;
}

std::unique_ptr<Dib> GifDecompressor::readImage(GifFrameInfo& info) {
  bool transparent;
  int transparentIndex;
  // Taken at the start, because the scan at the end of this method may store the values of the
  // next graphic.
  info = takePending(transparent, transparentIndex);
  info.left = word();
  info.top = word();
  const int width = word();
  const int height = word();
  const int packed = byte();

  if (width < 1 || height < 1) throw EGIFError(kImageSize);
  if (useGlobalFrame) {
    // The bitmap will be as large as the screen, so the screen is limited here and the image must
    // lie within it. Otherwise the image's own size is what has to be limited.
    if (screenWidth < 1 || screenHeight < 1 ||
        static_cast<long long>(screenWidth) * screenHeight > kMaxScreenPixels)
      throw EGIFError(kScreenSize);
    if (info.left + width > screenWidth || info.top + height > screenHeight)
      throw EGIFError(kOutsideScreen);
  } else if (static_cast<long long>(width) * height > kMaxScreenPixels) {
    throw EGIFError(kImageSize);
  }

  std::unique_ptr<LogicalPalette> local;
  if (packed & 0x80) {
    const int n = 2 << (packed & 7);
    std::vector<Rgb> entries(static_cast<std::size_t>(n));
    for (Rgb& e : entries) {
      e.r = static_cast<std::uint8_t>(byte());
      e.g = static_cast<std::uint8_t>(byte());
      e.b = static_cast<std::uint8_t>(byte());
    }
    local = std::make_unique<LogicalPalette>(std::move(entries));
  }
  const LogicalPalette& palette = local ? *local : globalPalette;
  // Checked after the local colour table, when what remains can be image data, and before the
  // bitmap is allocated.
  if (static_cast<long long>(width) * height > maxPixelsFrom(in_->remaining()))
    throw EGIFError("Unexpected end of image");

  const int colours = palette.count();
  // Two to 16 colours take 4 bits per pixel, so a two-colour image does not get the 1-bit format.
  const PixelFormat format = colours > 16   ? PixelFormat::Bit8
                             : colours >= 2 ? PixelFormat::Bit4
                                            : PixelFormat::Bit1;
  auto dib = useGlobalFrame ? std::make_unique<Dib>(format, screenWidth, screenHeight)
                            : std::make_unique<Dib>(format, width, height);
  // Setting the table may shift the pixels inside the block, so it comes before the writer is
  // made.
  dib->setColourTable(palette);
  dib->setAspectRatio(aspectRatio);
  progress_ = 0;
  int rows = 0;
  const int imageHeight = dib->height();

  DibWriter writer(*dib);
  if (useGlobalFrame) {
    // The fill comes before the clip, so the background also covers the screen around the image's
    // rectangle.
    writer.fill(backgroundColour & 0xFF, (backgroundColour >> 8) & 0xFF,
                (backgroundColour >> 16) & 0xFF);
    writer.setClipRect(info.left, info.top, info.left + width - 1, info.top + height - 1);
  }
  LzwDecoder decoder(*in_);
  const std::span<const Pass> passes =
      (packed & 0x40) ? std::span<const Pass>(kInterlaced) : std::span<const Pass>(kSequential);
  // Ten interlaced rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  for (const Pass& pass : passes) {
    writer.reset(pass.start, pass.step);
    while (!writer.endOfImage()) {
      // Leaves only the current pass; the row count below then finds that the image is incomplete.
      if (!decoder.decompressRow(writer)) break;
      ++rows;
      progress_ = static_cast<int>(std::lround(static_cast<double>(rows) / imageHeight * 100.0));
      progress();
      writer.nextRow();
    }
  }
  if (rows != writer.clipRows()) throw EGIFError("Unexpected end of image");
  // Whatever is left of the image data has to be consumed before scanBlocks() can read an
  // introducer.
  decoder.skipRest();

  if (transparent) {
    dib->setTransparent(true);
    // An index outside the palette has no colour to offer, so white is marked as the transparent
    // one.
    dib->setTransparentColor(transparentIndex < palette.count() ? palette.colour(transparentIndex)
                                                                : kWhite);
  }
  // Reads ahead to the next graphic, so comments met here are reported before this image is
  // returned.
  scanBlocks();
  return dib;
}

std::unique_ptr<PlainText> GifDecompressor::readPlainText(GifFrameInfo& info) {
  const int size = byte();
  if (size != 12) {
    warning(kWarnPlainTextLength,
            "Invalid Length (" + std::to_string(size) + ") for Plain Text Block");
    // The length byte is given back so that skipSubBlocks() reads it as the first count. The
    // pending control values are not taken and stay for the next graphic.
    in_->back(1);
    skipSubBlocks();
    scanBlocks();
    return nullptr;
  }
  bool transparent;
  int transparentIndex;
  info = takePending(transparent, transparentIndex);
  info.left = word();
  info.top = word();
  auto text = std::make_unique<PlainText>();
  text->gridWidth = word();
  text->gridHeight = word();
  text->cellWidth = byte();
  text->cellHeight = byte();
  const int fg = byte();
  const int bg = byte();
  text->foreground = globalPalette.colour(fg);
  text->background = globalPalette.colour(bg);
  const std::vector<std::uint8_t> data = readSubBlocks();
  text->text.assign(data.begin(), data.end());
  scanBlocks();
  return text;
}

}  // namespace fw::img

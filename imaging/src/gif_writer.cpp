// The GIF writer: signature at attach, logical screen and global colour table before the
// first frame, per frame the comment and graphic control extensions, the image descriptor
// with a local colour table when the frame's palette is not a prefix of the global one,
// and the LZW image data; the trailer at reset.
#include <algorithm>
#include <cmath>
#include <span>

#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/gif.h"
#include "fenwix/imaging/iterator.h"
#include "fenwix/imaging/lzw.h"
#include "gif_parts.h"

namespace fw::img {

namespace {

std::string notUnder87a(const char* what) {
  return std::string("A ") + what + " block cannot be encoded under GIF 87a";
}

// Writes exactly 2 << code entries, because a reader works out the table's length from the size
// code in the packed byte and not from the palette. A size code of 2 means 8 entries (24 bytes),
// so a palette of 5 colours is followed by three default ones.
void writeColourTable(ByteSink& out, const LogicalPalette& palette) {
  const int n = 2 << gifSizeCode(palette.count());
  for (int i = 0; i < n; ++i) {
    const Rgb c = i < palette.count() ? palette.entries()[static_cast<std::size_t>(i)] : Rgb{};
    putByte(out, c.r);
    putByte(out, c.g);
    putByte(out, c.b);
  }
}

// Cuts the text into blocks of at most 255 bytes, the most that one length byte can state: 600
// bytes go out as 255, 255 and 90, then the zero terminator. An empty string leaves just the
// terminator.
void writeSubBlocks(ByteSink& out, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, bytes.size() - at);
    putByte(out, static_cast<unsigned>(n));
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  putByte(out, 0);
}

}  // namespace

void GraphicsEngine::progress() {
  const int p = position();
  // A report is due when the position has risen by 5 points since the last one, or has fallen
  // because the row count was restarted. After a report at 20 the next comes at 25. The abort flag
  // is looked at right after a report, so an abort takes effect at these steps and not on every
  // row.
  if (p < lastReported_ || (p - lastReported_) / 5 >= 1) {
    if (onProgressReport) onProgressReport();
    lastReported_ = position();
    if (abort_) throw ImagingError("User Abort");
  }
}

GifCompressor::GifCompressor() = default;

// The stream may be gone by now (it is not owned), so nothing is written to it: a caller
// ends its GIF with reset(), which writes the trailer.
GifCompressor::~GifCompressor() = default;

// Passing the stream that is already attached changes nothing, so several frames can go into one
// GIF. Another stream, or null, first ends the current GIF through reset().
void GifCompressor::setStream(ByteSink* out) {
  if (out_ && out_ != out) reset();
  const bool changed = out_ != out;
  out_ = out;
  if (changed && out_) {
    const char* sig = type_ == GifType::Gif89a ? "GIF89a" : "GIF87a";
    out_->insert(out_->end(), sig, sig + 6);
    headerWritten_ = false;
  }
}

void GifCompressor::reset() {
  if (out_) {
    putByte(*out_, 0x3B);
    // With the palette cleared, the first bitmap frame of the next stream supplies a new one.
    if (!retainGlobalPalette) globalPalette.clear();
  }
  out_ = nullptr;
  clearAbort();
}

void GifCompressor::setGifType(GifType type) {
  // The signature was written from type_ when the stream was attached, so a later change would
  // contradict bytes already out.
  if (out_) throw EGIFError("Cannot change the GIF type while writing a GIF Stream");
  type_ = type;
}

void GifCompressor::setLoopCount(int count) {
  loopCount_ = count;
  loopSet_ = true;
}

int GifCompressor::position() const {
  // Guards the division while no row total has been set. Otherwise the result is a rounded
  // percentage: 37 of 150 rows give 24.67, reported as 25.
  if (rowsTotal_ <= 0) return 0;
  return static_cast<int>(std::nearbyint(static_cast<double>(rowsDone_) / rowsTotal_ * 100.0));
}

void GifCompressor::rowDone() {
  ++rowsDone_;
  progress();
}

// Runs once per stream, guarded by headerWritten_ in the callers. The global palette must be
// settled before the call, since its size goes into the packed byte and its entries follow
// directly.
void GifCompressor::writeHeader(int width, int height, int colourResolution, int aspectByte) {
  if (loopSet_ && type_ == GifType::Gif87a) throw EGIFError(notUnder87a("Application Extension"));
  ByteSink& out = *out_;
  putWord(out, static_cast<unsigned>(width));
  putWord(out, static_cast<unsigned>(height));
  unsigned packed = 0;
  // Bit 7 announces the table, bits 4 to 6 hold the colour resolution less one, bit 3 is the sort
  // flag and the low three bits are the size code. Resolution 5 with size code 7 gives 0x80 + 0x40
  // + 0x08 + 7 = 0xCF.
  if (!globalPalette.empty())
    packed = 0x80 + 16 * static_cast<unsigned>(colourResolution - 1) + 0x08 +
             static_cast<unsigned>(gifSizeCode(globalPalette.count()));
  putByte(out, packed);
  putByte(out, static_cast<unsigned>(globalPalette.mapTColor(backgroundColor)));
  putByte(out, static_cast<unsigned>(aspectByte));
  if (!globalPalette.empty()) writeColourTable(out, globalPalette);
  // The loop block belongs to the whole animation, so it goes out here, ahead of the first frame.
  // Readers take a count of 0 as endless.
  if (loopSet_) {
    static const char kApp[] = "NETSCAPE2.0";
    putByte(out, 0x21);
    putByte(out, 0xFF);
    putByte(out, 11);
    out.insert(out.end(), kApp, kApp + 11);
    putByte(out, 3);
    putByte(out, 1);
    putWord(out, static_cast<unsigned>(loopCount_));
    putByte(out, 0);
  }
  headerWritten_ = true;
}

// The transparent index of a frame. For a transparent frame it is the index its pixels
// of the transparent colour get: the first entry of exactly that colour, else the entry
// the row writer maps the colour to. The row writer maps through a copy of the palette
// (the quantizer's pinned cells kept, the cache made afresh), and so is the colour
// looked up here. A frame that is not transparent gets the palette's own mapping.
static int transparentIndex(bool transparent, ColourRef colour, const LogicalPalette& palette) {
  if (!transparent) return palette.mapTColor(colour);
  const Rgb want{static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>(colour >> 8),
                 static_cast<std::uint8_t>(colour >> 16)};
  for (int i = 0; i < palette.count(); ++i)
    if (palette.entries()[static_cast<std::size_t>(i)] == want) return i;
  return LogicalPalette(palette).mapTColor(colour);
}

// Under GIF 87a the comment, delay and transparency are dropped silently, whereas a loop count or
// plain text raises an error. The comment string is not cleared, so it is written again before
// every frame.
void GifCompressor::writeExtensions(bool transparent, ColourRef transparentColour,
                                    const LogicalPalette& palette, const GifFrameInfo& info) {
  if (type_ != GifType::Gif89a) return;
  ByteSink& out = *out_;
  if (!comment.empty()) {
    putByte(out, 0x21);
    putByte(out, 0xFE);
    writeSubBlocks(out, comment);
  }
  putByte(out, 0x21);
  putByte(out, 0xF9);
  putByte(out, 4);
  // Disposal sits in bits 2 to 4, user input in bit 1 and transparency in bit 0: disposal 2 on a
  // transparent frame gives 8 + 1 = 9.
  putByte(out, 4u * (info.disposal & 7u) + (info.userInput ? 2u : 0u) + (transparent ? 1u : 0u));
  // The format counts in hundredths of a second, so a delay of 105 is stored as 10.
  putWord(out, static_cast<unsigned>(info.delay / 10));
  putByte(out, static_cast<unsigned>(transparentIndex(transparent, transparentColour, palette)));
  putByte(out, 0);
}

// Attaches no stream itself, so setStream() must come first; compressFrame() does that on its own.
void GifCompressor::compress(const Dib& dib) {
  GifFrameInfo info;
  info.left = imageXOrigin;
  info.top = imageYOrigin;
  compressDib(dib, info);
}

void GifCompressor::compressFrame(ByteSink& out, const ExtGraphic& graphic,
                                  const GifFrameInfo& info) {
  setStream(&out);
  if (auto* dib = dynamic_cast<const Dib*>(&graphic))
    compressDib(*dib, info);
  else if (auto* text = dynamic_cast<const PlainText*>(&graphic))
    compressPlainText(*text, info);
  else
    throw EGIFError("Unrecognised graphic type");
}

void GifCompressor::compressDib(const Dib& dib, const GifFrameInfo& info) {
  if (!out_) throw EGIFError("No output stream");
  const bool paletted = dib.bitCount() <= 8;
  std::unique_ptr<LogicalPalette> framePalette;
  if (grayscale)
    framePalette = std::make_unique<LogicalPalette>(LogicalPalette::Kind::Greys);
  else if (paletted)
    framePalette = std::make_unique<LogicalPalette>(LogicalPalette::fromDib(dib));
  else
    framePalette = std::make_unique<QuantizedPalette>(dib, 256);
  // This has to precede writeHeader(), which writes the global table. Later frames are compared
  // with it to decide whether they need a table of their own.
  if (globalPalette.empty()) globalPalette = *framePalette;

  if (!headerWritten_) {
    const double ratio = dib.aspectRatio();
    // The format defines the ratio as (byte + 15) / 64, with 0 for no information. A ratio of 2.0
    // gives 128 - 15 = 113.
    const int aspect = ratio == 1.0 ? 0 : (static_cast<int>(std::trunc(ratio * 64)) - 15) & 0xFF;
    writeHeader(globalFrame.useGlobalFrame ? globalFrame.width : dib.width(),
                globalFrame.useGlobalFrame ? globalFrame.height : dib.height(),
                dib.bitCount() == 16 ? 5 : 8, aspect);
  }
  writeExtensions(dib.transparent(), dib.transparentColor(), *framePalette, info);

  ByteSink& out = *out_;
  putByte(out, 0x2C);
  putWord(out, static_cast<unsigned>(info.left));
  putWord(out, static_cast<unsigned>(info.top));
  putWord(out, static_cast<unsigned>(dib.width()));
  putWord(out, static_cast<unsigned>(dib.height()));
  const bool local = !globalPalette.matches(*framePalette);
  unsigned packed = local ? 0x80u + static_cast<unsigned>(gifSizeCode(framePalette->count())) : 0u;
  if (interlace) packed |= 0x40;
  putByte(out, packed);
  if (local) writeColourTable(out, *framePalette);

  const bool exact = framePalette->exact();
  // Two cases need a converted copy first. A paletted bitmap in greyscale mode holds indices into
  // its own palette, which would be wrong against the grey one. Error diffusion carries errors to
  // the row below, but an interlaced pass visits rows far apart, so the picture is dithered from
  // top to bottom beforehand.
  const bool predither =
      (grayscale && paletted) || (interlace && fsDither && (grayscale || !exact));
  rowsDone_ = 0;
  rowsTotal_ = dib.height() * (predither ? 2 : 1);
  if (predither) {
    const Dib converted = Dib::converted(dib, PixelFormat::Bit8, framePalette.get(),
                                         DitherKind::FloydSteinberg, [this] { rowDone(); });
    writeImageData(converted, *framePalette, true);
  } else {
    writeImageData(dib, *framePalette, paletted);
  }
  // This comparison works after a conversion too, because writeImageData() sets the row count back
  // to zero before it encodes.
  if (rowsDone_ != dib.height()) throw EGIFError("Unable to write complete image to stream");
}

void GifCompressor::writeImageData(const Dib& dib, const LogicalPalette& framePalette,
                                   bool paletted) {
  rowsDone_ = 0;
  // One encoder serves all the passes, so an interlaced image is still a single LZW stream and
  // strings may run on from one pass into the next.
  LzwEncoder encoder(*out_, paletted ? dib.format() : PixelFormat::Bit8);
  const std::span<const Pass> passes =
      interlace ? std::span<const Pass>(kInterlaced) : std::span<const Pass>(kSequential);
  if (paletted) {
    DibReader reader(dib);
    for (const Pass& pass : passes) {
      reader.reset(pass.start, pass.step);
      while (!reader.endOfImage()) {
        encoder.compressRow(reader);
        reader.nextRow();
        rowDone();
      }
    }
  } else {
    const bool dither = fsDither && !framePalette.exact();
    for (const Pass& pass : passes) {
      // A single 8-bit row is the buffer between colour mapping and coding, so no full converted
      // copy is needed here.
      Dib row(PixelFormat::Bit8, dib.width(), 1);
      DibWriter rowWriter(row);
      rowWriter.setPalette(framePalette);
      rowWriter.setDitherer(dither ? DitherKind::FloydSteinberg : DitherKind::None);
      DibReader source(dib);
      source.reset(pass.start, pass.step);
      while (!source.endOfImage()) {
        // The buffer has just one row, so the writer is rewound to it each time, and a fresh
        // reader starts again at its first pixel.
        rowWriter.reset(0, 1);
        rowWriter.setRow(source);
        DibReader rowReader(row);
        encoder.compressRow(rowReader);
        source.nextRow();
        rowDone();
      }
    }
  }
  encoder.finish();
}

// All the checks come before the first byte of the block. The block has no room for a local colour
// table, so its colours are looked up in the global palette.
void GifCompressor::compressPlainText(const PlainText& text, const GifFrameInfo& info) {
  if (!out_) throw EGIFError("No output stream");
  if (type_ == GifType::Gif87a) throw EGIFError(notUnder87a("Plain Text"));
  if (globalPalette.empty()) throw EGIFError("A Global Palette has not been defined");
  if (!headerWritten_)
    writeHeader(globalFrame.useGlobalFrame ? globalFrame.width : text.width(),
                globalFrame.useGlobalFrame ? globalFrame.height : text.height(), 8, 0);
  writeExtensions(text.transparent(), text.transparentColor(), globalPalette, info);
  ByteSink& out = *out_;
  putByte(out, 0x21);
  putByte(out, 0x01);
  // Four words and four single bytes follow: 8 + 4 = 12.
  putByte(out, 12);
  putWord(out, static_cast<unsigned>(info.left));
  putWord(out, static_cast<unsigned>(info.top));
  putWord(out, static_cast<unsigned>(text.width()));
  putWord(out, static_cast<unsigned>(text.height()));
  putByte(out, static_cast<unsigned>(text.cellWidth));
  putByte(out, static_cast<unsigned>(text.cellHeight));
  putByte(out, static_cast<unsigned>(globalPalette.mapTColor(text.foreground)));
  putByte(out, static_cast<unsigned>(globalPalette.mapTColor(text.background)));
  writeSubBlocks(out, text.text);
}

}  // namespace fw::img

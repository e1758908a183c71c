// 24-bit BMP and DIB blocks, JPEG through libjpeg, and the JFIF density stamp.
#include "fenwix/graphout/image_files.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fenwix/platform/files.h"

namespace fw::graph {

namespace {

// Appends the low 16 bits with the low byte first, as BMP and DIB headers want on any host; higher
// bits are dropped. 0x1234 goes out as 0x34, 0x12.
void put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
// Low half first, so the four bytes come out little-endian: 0x11223344 becomes 44 33 22 11.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// Pixels per metre of a resolution in pixels per inch, rounded.
std::uint32_t perMetre(int ppi) { return static_cast<std::uint32_t>((ppi * 10000LL + 127) / 254); }

std::string fileText(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

}  // namespace

// Builds a packed DIB: a 40-byte header, then the rows. BmpBytes puts a file header before it and
// MetafileCanvas::drawImage embeds it in a record. Both count on the header being exactly 40
// bytes, so a different header size must be changed there as well.
std::vector<std::uint8_t> DibBytes(const RgbImage& image, int pixelsPerInch) {
  // Each row takes a multiple of four bytes: a width of 5 gives 15 bytes, stored as 16.
  const std::size_t rowBytes = (std::size_t(image.width) * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> b;
  b.reserve(40 + rowBytes * std::size_t(image.height));
  put32(b, 40);
  put32(b, static_cast<std::uint32_t>(image.width));
  put32(b, static_cast<std::uint32_t>(image.height));  // positive: bottom-up rows
  put16(b, 1);                                         // planes
  put16(b, 24);                                        // bits per pixel
  put32(b, 0);                                         // BI_RGB
  put32(b, static_cast<std::uint32_t>(rowBytes * std::size_t(image.height)));
  put32(b, perMetre(pixelsPerInch));
  put32(b, perMetre(pixelsPerInch));
  // Colours used and colours important: zero, since 24-bit pixels carry no palette.
  put32(b, 0);
  put32(b, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    const std::size_t start = b.size();
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.at(x, y);
      // A pixel holds red in bits 16 to 23 and blue in the low byte, while a DIB stores blue,
      // green, red. JpegBytes takes the same bytes from the other end.
      b.push_back(std::uint8_t(p));
      b.push_back(std::uint8_t(p >> 8));
      b.push_back(std::uint8_t(p >> 16));
    }
    // Fills the row up to rowBytes with zeros, so the next row starts on its four-byte boundary.
    b.resize(start + rowBytes, 0);
  }
  return b;
}

std::vector<std::uint8_t> BmpBytes(const RgbImage& image, int pixelsPerInch) {
  const std::vector<std::uint8_t> dib = DibBytes(image, pixelsPerInch);
  std::vector<std::uint8_t> b;
  b.reserve(14 + dib.size());
  b.push_back('B');
  b.push_back('M');
  // The size field covers the whole file, the 14 bytes of this header included.
  put32(b, static_cast<std::uint32_t>(14 + dib.size()));
  put32(b, 0);
  put32(b, 14 + 40);  // the pixels follow the two headers
  b.insert(b.end(), dib.begin(), dib.end());
  return b;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // Written beside the file and renamed over it: a failed save leaves the old picture whole.
  const platform::WriteFailure failure = platform::ReplaceFileContents(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // The failure object tests true when the write did not succeed; callers get its message as an
  // exception.
  if (failure) throw std::runtime_error(failure.message());
}

void SaveBmp(const RgbImage& image, const std::filesystem::path& path, int pixelsPerInch) {
  WriteBytes(path, BmpBytes(image, pixelsPerInch));
}

namespace {

// libjpeg ends the program on an error unless told otherwise: jump back instead.
struct JpegError {
  // Must stay the first member: jpegErrorExit casts the pointer to this manager back to the whole
  // JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The message is formatted before the jump,
// while cinfo is still intact, and lands in the caller's JpegError, where JpegBytes reads it.
void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Compresses into a buffer that libjpeg allocates; false with the message on an error.
bool compress(const RgbImage& image, int quality, const std::vector<JSAMPLE>& rgb,
              unsigned char** buffer, unsigned long* size, JpegError& err) {
  jpeg_compress_struct cinfo;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  // setjmp gives 0 on the first pass and 1 after the jump from jpegErrorExit. It is set before
  // jpeg_create_compress, which can fail itself. Keep objects with destructors out of this
  // function: a longjmp over them is undefined, which is why the RGB rows are built by the caller.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  // The component count and colour space must be set before jpeg_set_defaults, which derives its
  // settings from the colour space.
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);  // baseline tables
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = std::size_t(image.width) * 3;
  // jpeg_write_scanlines advances next_scanline, so the library's own counter drives the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(rgb.data() + stride * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::vector<std::uint8_t> JpegBytes(const RgbImage& image, int quality) {
  if (image.width <= 0 || image.height <= 0)
    throw std::runtime_error("An empty image cannot be written as JPEG");
  std::vector<JSAMPLE> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (const std::uint32_t p : image.pixels) {
    rgb.push_back(JSAMPLE(p >> 16));
    rgb.push_back(JSAMPLE(p >> 8));
    rgb.push_back(JSAMPLE(p));
  }
  // A null buffer with size 0 makes jpeg_mem_dest allocate one with malloc, so it is released
  // below with free.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  JpegError err{};
  const bool ok = compress(image, quality, rgb, &buffer, &size, err);
  std::vector<std::uint8_t> out;
  if (ok) out.assign(buffer, buffer + size);
  // Runs after the copy and before the throw, so the buffer is released on success and on failure
  // alike.
  std::free(buffer);
  if (!ok) throw std::runtime_error(std::string("JPEG error: ") + err.message);
  return out;
}

namespace {

// The density stamp on JPEG bytes: false when the first 50 bytes hold no JFIF identifier.
bool stampDensity(std::vector<std::uint8_t>& bytes, std::uint16_t xDensity,
                  std::uint16_t yDensity) {
  static const unsigned char kJfif[5] = {'J', 'F', 'I', 'F', 0};
  const std::size_t n = std::min<std::size_t>(bytes.size(), 50);
  for (std::size_t i = 0; i + 5 <= n; ++i) {
    if (std::memcmp(bytes.data() + i, kJfif, 5) != 0) continue;
    // Density unit 1 means dots per inch; the two densities follow with the high byte first, so
    // 300 is stored as 0x01, 0x2C.
    const std::uint8_t stamp[5] = {1, std::uint8_t(xDensity >> 8), std::uint8_t(xDensity),
                                   std::uint8_t(yDensity >> 8), std::uint8_t(yDensity)};
    // The stamp starts 7 bytes after the identifier: five for "JFIF" with its zero, two for the
    // version. An identifier at offset 6 puts it at bytes 13 to 17.
    if (i + 7 + 5 > bytes.size()) return false;
    std::memcpy(bytes.data() + i + 7, stamp, 5);
    return true;
  }
  return false;
}

}  // namespace

// Patches the file's bytes in memory and rewrites it. Without a JFIF identifier it returns false
// and leaves the file as it was; a file that cannot be read or written throws.
bool SetJpegDensity(const std::filesystem::path& path, std::uint16_t xDensity,
                    std::uint16_t yDensity) {
  const std::optional<std::string> text = platform::ReadWholeFile(path);
  if (!text) throw std::runtime_error("Cannot open file " + fileText(path));
  std::vector<std::uint8_t> bytes(text->begin(), text->end());
  if (!stampDensity(bytes, xDensity, yDensity)) return false;
  WriteBytes(path, bytes);
  return true;
}

void SaveGraphAsJpeg(const RgbImage& image, const std::filesystem::path& path, int resolutionScale,
                     int screenPixelsPerInch) {
  std::vector<std::uint8_t> bytes = JpegBytes(image, 100);
  // The scale is in percent: 300 on a 96 ppi screen gives 3 * 96 = 288 dots per inch.
  const int d = (resolutionScale / 100) * screenPixelsPerInch;
  stampDensity(bytes, static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(d));
  WriteBytes(path, bytes);
}

}  // namespace fw::graph

// BMP layout worked out by hand on a 3 x 2 image, the JPEG at quality 100 read back
// through libjpeg, and the JFIF density stamp.
#include "fenwix/graphout/image_files.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>

#include "fw_test.h"

namespace fw::graph {
namespace {

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

TEST(BmpFile, TwentyFourBitBottomUpPaddedRows) {
  const RgbImage img{3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x010203, 0x040506, 0x070809}};
  const std::vector<std::uint8_t> b = BmpBytes(img, 96);
  // 3 pixels of 3 bytes = 9, padded to 12 per row; two rows after 54 bytes of headers.
  ASSERT_EQ(b.size(), 54u + 24u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(u32(b, 2), 78u);
  EXPECT_EQ(u32(b, 10), 54u);
  EXPECT_EQ(u32(b, 14), 40u);
  EXPECT_EQ(u32(b, 18), 3u);
  EXPECT_EQ(u32(b, 22), 2u);
  EXPECT_EQ(b[28], 24);
  EXPECT_EQ(u32(b, 34), 24u);
  EXPECT_EQ(u32(b, 38), 3780u);  // 96 per inch = 3779.5 per metre
  // First the bottom row (0x010203 ...) as blue, green, red, then the top row.
  const std::vector<std::uint8_t> rows(b.begin() + 54, b.end());
  EXPECT_EQ(rows, (std::vector<std::uint8_t>{3, 2, 1,   6, 5,   4, 9,   8, 7, 0, 0, 0,  //
                                             0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}));
}

struct Decoded {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

Decoded decode(const std::string& bytes) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  Decoded d{int(cinfo.output_width), int(cinfo.output_height), {}};
  d.rgb.resize(std::size_t(d.width) * std::size_t(d.height) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = d.rgb.data() + std::size_t(cinfo.output_scanline) * std::size_t(d.width) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return d;
}

TEST(JpegFile, DensityOfTheResolutionAndQualityHundred) {
  fwtest::TempDir dir;
  RgbImage img{16, 8, std::vector<std::uint32_t>(128, 0x204080)};
  for (int x = 8; x < 16; ++x)
    for (int y = 0; y < 8; ++y) img.pixels[std::size_t(y) * 16 + std::size_t(x)] = 0xFFFFFF;
  // Resolution 200 % of a 96-per-inch screen: 192 dots per inch; 150 % gives 96 (150 div 100 = 1).
  for (const auto& [scale, dpi] : {std::pair{200, 192}, {150, 96}, {400, 384}}) {
    SaveGraphAsJpeg(img, dir / "g.jpg", scale, 96);
    const std::string b = fwtest::readFile(dir / "g.jpg");
    const std::size_t j = b.find(std::string("JFIF\0", 5));
    ASSERT_NE(j, std::string::npos);
    ASSERT_LT(j, 50u);
    EXPECT_EQ(b[j + 7], 1) << "units: dots per inch";
    EXPECT_EQ(((unsigned char)b[j + 8] << 8) | (unsigned char)b[j + 9], dpi);
    EXPECT_EQ(((unsigned char)b[j + 10] << 8) | (unsigned char)b[j + 11], dpi);
    const Decoded d = decode(b);
    ASSERT_EQ(std::pair(d.width, d.height), std::pair(16, 8));
    // Quality 100 keeps flat blocks within a unit or two of their colour.
    EXPECT_NEAR(d.rgb[0], 0x20, 2);
    EXPECT_NEAR(d.rgb[1], 0x40, 2);
    EXPECT_NEAR(d.rgb[2], 0x80, 2);
    EXPECT_NEAR(d.rgb[(4 * 16 + 12) * 3], 255, 2);
  }
}

TEST(JpegFile, DensityStampLeavesOtherFilesAloneAndReportsMissingOnes) {
  fwtest::TempDir dir;
  const std::string other =
      "GIF89a not a JPEG at all, long enough to fill fifty bytes of header....";
  fwtest::writeFile(dir / "x.jpg", other);
  EXPECT_FALSE(SetJpegDensity(dir / "x.jpg", 300, 300));
  EXPECT_EQ(fwtest::readFile(dir / "x.jpg"), other);
  EXPECT_THROW(SetJpegDensity(dir / "missing.jpg", 96, 96), std::runtime_error);
  EXPECT_THROW(JpegBytes(RgbImage{}, 100), std::runtime_error);
}

// A save over an existing picture that the disk stops (the write limit stands in for a
// full disk) leaves the old picture byte for byte and says why; a picture reached through
// a link the user made is written through to its file, the link kept.
TEST(PictureFile, AFailedSaveLeavesTheOldPictureWhole) {
  fwtest::TempDir dir;
  const std::string old = "the old picture, whole";
  const RgbImage img{40, 30, std::vector<std::uint32_t>(1200, 0x336699)};
  const std::vector<std::uint8_t> bytes = BmpBytes(img, 96);
  const std::vector<std::uint8_t> metafile(5000, 0x11);
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> save;
  };
  const Case cases[] = {
      {"g.bmp", [&](const auto& p) { SaveBmp(img, p); }},
      {"g.jpg", [&](const auto& p) { SaveGraphAsJpeg(img, p, 100, 96); }},
      {"g.emf", [&](const auto& p) { WriteBytes(p, metafile); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = dir / c.name;
    fwtest::writeFile(file, old);
    ::setenv("FW_TEST_WRITE_LIMIT", "100", 1);
    try {
      c.save(file);
      ADD_FAILURE() << "saved on a full disk";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("not enough space on the disk"), std::string::npos)
          << e.what();
    }
    ::unsetenv("FW_TEST_WRITE_LIMIT");
    EXPECT_EQ(fwtest::readFile(file), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              static_cast<long>(&c - cases + 1))
        << "nothing left beside it";
  }
  std::filesystem::create_symlink(dir / "g.bmp", dir / "link.bmp");
  SaveBmp(img, dir / "link.bmp");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.bmp"));
  EXPECT_EQ(fwtest::readFile(dir / "g.bmp"), std::string(bytes.begin(), bytes.end()));
}

}  // namespace
}  // namespace fw::graph

// A canvas that writes metafile records: enhanced metafiles (EMF) and placeable
// Windows metafiles (WMF). The EMF keeps logical coordinates and records the
// window/viewport mapping; the WMF, whose players set their own mapping from the
// placeable header, receives device coordinates (the mapping applied here), so
// both show the same picture. Text is measured by an injected TextMeasurer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"

namespace fw::graph {

enum class MetafileKind { Emf, Wmf };

class MetafileCanvas final : public Canvas {
 public:
  // A picture of width x height device pixels at pixelsPerInch. The EMF header's
  // description holds `creator` and `description`, each ended by a null character,
  // and a second null after them.
  MetafileCanvas(MetafileKind kind, int width, int height, const TextMeasurer& measurer,
                 int pixelsPerInch = 96, const std::string& creator = "Fenwix",
                 const std::string& description = {});

  void setPen(const Pen& pen) override;
  const Pen& pen() const override { return pen_; }
  void setBrush(const Brush& brush) override;
  const Brush& brush() const override { return brush_; }
  void setFont(const Font& font) override;
  const Font& font() const override { return font_; }

  void moveTo(Point p) override;
  void lineTo(Point p) override;
  Point currentPosition() const override { return pos_; }
  void polyline(std::span<const Point> points) override;
  void polygon(std::span<const Point> points) override;
  void rectangle(const Rect& r) override;
  void ellipse(const Rect& bounds) override;
  void fillRect(const Rect& r, Color c) override;
  void setPixel(Point p, Color c) override;

  void textOut(Point p, std::string_view utf8) override;
  Size textExtent(std::string_view utf8) const override;
  int pixelsPerInch() const override { return ppi_; }

  void setMapping(const Mapping& m) override;
  const Mapping& mapping() const override { return mapping_; }
  void setClipRect(const Rect& r) override;
  void clearClip() override;
  void drawImage(const Rect& dest, const RgbImage& image) override;

  // The finished file: header, records and the end record. Drawing may go on after.
  std::vector<std::uint8_t> bytes() const;
  // Writes bytes() to `path`; throws std::runtime_error naming the file when it cannot.
  void save(const std::filesystem::path& path) const;
  // Records of the file, the header (EMF) and the end record included.
  int recordCount() const { return records_ + (emf() ? 2 : 1); }

 private:
  struct Out {
    std::vector<std::uint8_t> b;
    void u8(unsigned v) { b.push_back(std::uint8_t(v)); }
    void u16(unsigned v) { u8(v & 0xFF), u8((v >> 8) & 0xFF); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    void i16(int v) { u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
    void i32(int v) { u32(static_cast<std::uint32_t>(v)); }
  };
  bool emf() const { return kind_ == MetafileKind::Emf; }
  // Starts an EMF record (type, size filled by endRecord) or a WMF record (size in words,
  // function).
  std::size_t beginRecord(unsigned type);
  void endRecord(std::size_t start);
  // A polyline or polygon record of the points.
  void pointsRecord(std::span<const Point> points, unsigned emfType, unsigned wmfType);
  Point dev(Point p) const;  // coordinates as written: logical (EMF) or device (WMF)
  int devWidth(int w) const;
  int devHeight(int h) const;
  void point(Point p);  // EMF: x, y as 32 bits; WMF: x, y as 16 bits
  void boxParams(const Rect& r);
  void bounds(std::span<const Point> pts);
  void createSelectPen();
  void createSelectBrush();
  void createSelectFont();
  void selectObject(std::uint32_t index);
  void deleteObject(int index);
  void textState();
  void writeDib(const RgbImage& image);

  MetafileKind kind_;
  int width_, height_;
  const TextMeasurer& measurer_;
  int ppi_;
  std::string creator_, description_;
  Pen pen_{};
  Brush brush_{};
  Font font_{};
  Mapping mapping_{};
  Point pos_{};
  Out rec_;                    // the records after the header
  int records_ = 0;            // records written into rec_
  std::size_t maxRecord_ = 0;  // WMF: largest record in words
  // Object table: the handle of the pen, brush and font selected now (-1 none).
  int penHandle_ = -1, brushHandle_ = -1, fontHandle_ = -1;
  std::vector<bool> used_;  // handle slots in use (EMF slot 0 is reserved)
  int handleCount_ = 0;     // table size needed
  // Text state written last.
  std::int64_t textColor_ = -1, bkColor_ = -1;
  int bkMode_ = 0;
  bool clipSaved_ = false;  // WMF: a SaveDC stands before the clip
};

}  // namespace fw::graph

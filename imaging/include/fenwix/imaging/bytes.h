// Byte streams of the GIF coder: a source reading from bytes held in memory (a GIF file
// is read whole before it is decoded) and a sink appending to a byte vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fw::img {

using ByteSink = std::vector<std::uint8_t>;

class ByteSource {
 public:
  ByteSource() = default;
  explicit ByteSource(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t size() const { return data_.size(); }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return data_.size() - pos_; }
  // The next byte, or -1 at the end.
  int get() { return pos_ < data_.size() ? data_[pos_++] : -1; }
  // Up to n bytes into out; returns how many were read.
  std::size_t read(std::uint8_t* out, std::size_t n);
  // Moves on by up to n bytes; returns how many were skipped.
  std::size_t skip(std::size_t n) {
    const std::size_t k = n < remaining() ? n : remaining();
    pos_ += k;
    return k;
  }
  // Moves back by n bytes (never before the start).
  void back(std::size_t n) { pos_ = n > pos_ ? 0 : pos_ - n; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

inline void putByte(ByteSink& out, unsigned v) { out.push_back(static_cast<std::uint8_t>(v)); }
inline void putWord(ByteSink& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

}  // namespace fw::img

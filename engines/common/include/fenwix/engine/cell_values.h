// The values of a matrix's cells that their singles do not give back (20240115, held as
// 20240116; 0.1; 1e-30), kept beside the singles by cell index so that they leave for a file
// or a new worksheet as they came. A cell whose single is its value (a count, a cover class,
// every value an engine computed) keeps nothing, so a matrix of counts costs no more than its
// singles. The room for the values is had at the first value kept and is not filled: a page
// of it is touched only where a value is kept there, and a mark a cell tells which are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fw::eng {

class CellValues {
 public:
  CellValues() = default;
  CellValues(const CellValues& other);
  CellValues& operator=(const CellValues& other);
  CellValues(CellValues&&) noexcept = default;
  CellValues& operator=(CellValues&&) noexcept = default;

  // Whether `value` is worth keeping beside `single`, the number its cell holds: only where
  // the single stands for it (it rounds to the single) and is not it.
  static bool needed(float single, double value) {
    return static_cast<float>(value) == single && static_cast<double>(single) != value;
  }
  // Keeps `value` for cell k, whose single is `single`, where needed(); otherwise forgets any
  // value cell k kept. `cells` is the matrix's count of cells (more room is had when k is
  // beyond the room had). May throw std::bad_alloc.
  void keep(std::size_t k, float single, double value, std::size_t cells) {
    const std::uint64_t bit = std::uint64_t{1} << (k % 64);
    if (!needed(single, value)) {
      if (count_ == 0 || k >= room_) return;
      std::uint64_t& word = marks_[k / 64];
      if ((word & bit) != 0) word &= ~bit, --count_;
      return;
    }
    if (k >= room_) grow(std::max(cells, k + 1));
    std::uint64_t& word = marks_[k / 64];
    if ((word & bit) == 0) word |= bit, ++count_;
    value_[k] = value;
  }
  // The value kept for cell k, or null.
  const double* find(std::size_t k) const {
    if (count_ == 0 || k >= room_) return nullptr;
    return (marks_[k / 64] >> (k % 64) & 1u) != 0 ? &value_[k] : nullptr;
  }
  // Forgets every value and gives the room back.
  void clear();

  bool empty() const { return count_ == 0; }
  // The cells that keep a value.
  std::size_t size() const { return count_; }
  // The bytes had for the values and their marks.
  std::size_t bytes() const {
    return room_ * sizeof(double) + marks_.size() * sizeof(std::uint64_t);
  }

 private:
  void grow(std::size_t cells);

  std::unique_ptr<double[]> value_;   // room_ values, set only where marked
  std::vector<std::uint64_t> marks_;  // a bit a cell: its value is kept
  std::size_t room_ = 0;
  std::size_t count_ = 0;
};

}  // namespace fw::eng

// The values kept beside a matrix's singles (see cell_values.h).
#include "fenwix/engine/cell_values.h"

#include <algorithm>
#include <bit>

namespace fw::eng {

namespace {

// Copies the values of `from` marked in `marks` (cells below `room`) into `into`, touching
// no other cell of either.
void copyMarked(double* into, const double* from, const std::vector<std::uint64_t>& marks) {
  for (std::size_t w = 0; w < marks.size(); ++w)
    for (std::uint64_t bits = marks[w]; bits != 0; bits &= bits - 1) {
      const std::size_t k = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      into[k] = from[k];
    }
}

}  // namespace

CellValues::CellValues(const CellValues& other) {
  if (other.count_ == 0) return;  // nothing kept: no room either
  marks_ = other.marks_;
  room_ = other.room_;
  count_ = other.count_;
  value_ = std::make_unique_for_overwrite<double[]>(room_);
  copyMarked(value_.get(), other.value_.get(), marks_);
}

CellValues& CellValues::operator=(const CellValues& other) {
  if (this != &other) {
    CellValues copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void CellValues::clear() {
  value_.reset();
  marks_ = {};
  room_ = 0;
  count_ = 0;
}

void CellValues::grow(std::size_t cells) {
  // At least twice the room had, so that a matrix that grows a cell at a time (an import
  // that does not know its size) is not copied at every cell.
  const std::size_t room = std::max(cells, room_ * 2);
  auto value = std::make_unique_for_overwrite<double[]>(room);
  std::vector<std::uint64_t> marks((room + 63) / 64, 0);
  if (count_ != 0) copyMarked(value.get(), value_.get(), marks_);
  std::copy(marks_.begin(), marks_.end(), marks.begin());
  value_ = std::move(value);
  marks_ = std::move(marks);
  room_ = room;
}

}  // namespace fw::eng

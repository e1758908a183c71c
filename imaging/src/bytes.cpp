// Reading from bytes held in memory.
#include "fenwix/imaging/bytes.h"

#include <algorithm>
#include <cstring>

namespace fw::img {

std::size_t ByteSource::read(std::uint8_t* out, std::size_t n) {
  const std::size_t k = std::min(n, remaining());
  if (k > 0) std::memcpy(out, data_.data() + pos_, k);
  pos_ += k;
  return k;
}

}  // namespace fw::img

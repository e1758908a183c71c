// Maps v -> (a v + b) mod m on the values of a linear congruential generator, and such
// a map applied many times: what lets a generator jump ahead in its stream exactly.
#pragma once

#include <cstdint>

namespace fw::eng {

struct AffineMod {
  std::uint64_t m = 1, a = 1, b = 0;  // m below 2^32

  // The map applied `steps` times, by squaring.
  constexpr AffineMod power(std::uint64_t steps) const {
    std::uint64_t ra = 1 % m, rb = 0, pa = a % m, pb = b % m;
    for (; steps > 0; steps >>= 1) {
      if (steps & 1) {
        ra = ra * pa % m;
        rb = (rb * pa + pb) % m;
      }
      pb = (pb * pa + pb) % m;
      pa = pa * pa % m;
    }
    return {m, ra, rb};
  }
  constexpr std::uint64_t operator()(std::uint64_t v) const { return (a * v + b) % m; }
};

}  // namespace fw::eng

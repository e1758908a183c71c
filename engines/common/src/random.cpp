// The shuffling generator and the draws built on it. Integer arithmetic is 32-bit
// with the remainder taking the sign of the dividend (C++ `%`), the deviates single
// precision, so that a seed gives the same sequence, bit for bit, on every run.
#include "fenwix/engine/random.h"

#include <algorithm>
#include <stdexcept>

#include "fenwix/engine/affine.h"
#include "fenwix/engine/gaugepos.h"

namespace fw::eng {

namespace {

constexpr std::int32_t kM1 = 259200, kA1 = 7141, kC1 = 54773;
constexpr std::int32_t kM2 = 134456, kA2 = 8121, kC2 = 28411;
constexpr std::int32_t kM3 = 243000, kA3 = 4561, kC3 = 51349;
constexpr float kRm1 = 1.0f / kM1;
constexpr float kRm2 = 1.0f / kM2;
constexpr int kSlots = 97;

constexpr int kErrCancelled = 50;
constexpr const char* kShuffleCaption = "Shuffling within columns...";

float deviate(const RandomState& s) {
  return (static_cast<float>(s.ix1) + static_cast<float>(s.ix2) * kRm2) * kRm1;
}

// v' = (a v + c) mod m as a map of v, composed with itself `steps` times, and undone
// one step at a time with the inverse of a (a and m are coprime).
struct Lcg {
  std::int64_t m, a, c;

  std::int32_t jump(std::int32_t v, std::uint64_t steps) const {
    const AffineMod map{static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(a),
                        static_cast<std::uint64_t>(c)};
    return static_cast<std::int32_t>(map.power(steps)(static_cast<std::uint64_t>(v)));
  }
  std::int64_t inverse() const {
    std::int64_t r0 = m, r1 = a % m, t0 = 0, t1 = 1;
    while (r1 != 0) {
      const std::int64_t q = r0 / r1;
      std::int64_t t = r0 - q * r1;
      r0 = r1;
      r1 = t;
      t = t0 - q * t1;
      t0 = t1;
      t1 = t;
    }
    return t0 < 0 ? t0 + m : t0;
  }
  std::int32_t back(std::int32_t v, std::int64_t aInverse) const {
    std::int64_t d = (static_cast<std::int64_t>(v) - c) % m;
    if (d < 0) d += m;
    return static_cast<std::int32_t>(d * aInverse % m);
  }
};

constexpr Lcg kL1{kM1, kA1, kC1}, kL2{kM2, kA2, kC2}, kL3{kM3, kA3, kC3};

int slotOf(std::int32_t ix3) { return static_cast<int>((kSlots * ix3) / kM3); }

}  // namespace

RandomState advanced(const RandomState& state, std::uint64_t draws) {
  RandomState s = state;
  if (draws == 0) return s;
  s.ix1 = kL1.jump(state.ix1, draws);
  s.ix2 = kL2.jump(state.ix2, draws);
  s.ix3 = kL3.jump(state.ix3, draws);
  // Back from the last draw: the first time a slot is met it holds that draw's deviate.
  const std::int64_t back1 = kL1.inverse(), back2 = kL2.inverse(), back3 = kL3.inverse();
  std::array<bool, kSlots> found{};
  int left = kSlots;
  RandomState at = s;
  for (std::uint64_t t = draws; t > 0 && left > 0; --t) {
    const int slot = slotOf(at.ix3);
    if (!found[slot]) {
      found[slot] = true;
      --left;
      s.table[slot] = deviate(at);
    }
    at.ix1 = kL1.back(at.ix1, back1);
    at.ix2 = kL2.back(at.ix2, back2);
    at.ix3 = kL3.back(at.ix3, back3);
  }
  return s;
}

float urand(std::int32_t& seed, RandomState& s) {
  if (seed < 0 || !s.initialized) {
    s.initialized = true;
    // In 64 bits, so that a seed near the integer limits cannot overflow; a positive
    // seed above the increment would leave a negative state and negative deviates,
    // so the state is brought into [0, M1) (no change for any negative seed).
    std::int64_t start = (static_cast<std::int64_t>(kC1) - seed) % kM1;
    if (start < 0) start += kM1;
    s.ix1 = static_cast<std::int32_t>(start);
    s.ix1 = (kA1 * s.ix1 + kC1) % kM1;
    s.ix2 = s.ix1 % kM2;
    s.ix1 = (kA1 * s.ix1 + kC1) % kM1;
    s.ix3 = s.ix1 % kM3;
    for (int j = 0; j < kSlots; ++j) {
      s.ix1 = (kA1 * s.ix1 + kC1) % kM1;
      s.ix2 = (kA2 * s.ix2 + kC2) % kM2;
      s.table[j] = deviate(s);
    }
    seed = 1;
  }
  s.ix1 = (kA1 * s.ix1 + kC1) % kM1;
  s.ix2 = (kA2 * s.ix2 + kC2) % kM2;
  int j = 0;
  do {
    s.ix3 = (kA3 * s.ix3 + kC3) % kM3;
    j = 1 + (kSlots * s.ix3) / kM3;
  } while (j > kSlots || j < 1);
  const float value = s.table[j - 1];
  s.table[j - 1] = deviate(s);
  return value;
}

void urandFill(RandomState& s, std::span<float> out) {
  if (!s.initialized) {
    std::int32_t seed = 1;
    for (float& v : out) v = urand(seed, s);
    return;
  }
  // urand's steps with the state in registers.
  std::int32_t ix1 = s.ix1, ix2 = s.ix2, ix3 = s.ix3;
  float* const table = s.table.data();
  for (float& v : out) {
    ix1 = (kA1 * ix1 + kC1) % kM1;
    ix2 = (kA2 * ix2 + kC2) % kM2;
    int j = 0;
    do {
      ix3 = (kA3 * ix3 + kC3) % kM3;
      j = 1 + (kSlots * ix3) / kM3;
    } while (j > kSlots || j < 1);
    v = table[j - 1];
    table[j - 1] = (static_cast<float>(ix1) + static_cast<float>(ix2) * kRm2) * kRm1;
  }
  s.ix1 = ix1;
  s.ix2 = ix2;
  s.ix3 = ix3;
}

void permute(std::span<std::int32_t> v, std::span<std::int32_t> work, RandomState& state) {
  const int n = static_cast<int>(v.size());
  if (n <= 1) return;
  if (work.size() < v.size()) throw std::invalid_argument("permute: work vector too short");
  std::fill(work.begin(), work.begin() + n, 0);
  for (int g = 1; g <= n; ++g) {
    const int i = n + 1 - g;  // elements still undrawn, in v(1..i)
    int k = 0;
    do {
      std::int32_t seed = 1;
      k = 1 + static_cast<int>(static_cast<float>(i) * urand(seed, state));
    } while (k > i || k < 1);
    work[g - 1] = v[k - 1];
    if (k != i) v[k - 1] = v[i - 1];
  }
  std::copy(work.begin(), work.begin() + n, v.begin());
}

EngineError shuffleColumns(std::span<float> x, int n, int p, RandomState& state,
                           ProgressSink* progress, const StepTick& tick) {
  EngineError err;
  if (progress && progress->update(kShuffleCaption)) {
    err.set(kErrCancelled);
    return err;
  }
  if (n < 2) return err;  // no other row to swap with
  if (p < 0 || x.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(p))
    throw std::invalid_argument("shuffleColumns: matrix smaller than stated");
  const float fn = static_cast<float>(n);
  int lastPos = 0;
  for (int j = 1; j <= p; ++j) {
    const bool cancel = progress && (tick ? tick(1, p, j) : GAUGEPOS(1, p, j, lastPos, *progress));
    if (cancel) {
      err.set(kErrCancelled);
      return err;
    }
    float* col = x.data() + static_cast<std::size_t>(j - 1) * n;
    for (int i = 1; i <= n; ++i) {
      const float t = col[i - 1];
      int k = 0;
      do {
        std::int32_t seed = 1;
        k = 1 + static_cast<int>(urand(seed, state) * fn);
      } while (k == i || k < 1 || k > n);
      col[i - 1] = col[k - 1];
      col[k - 1] = t;
    }
  }
  return err;
}

}  // namespace fw::eng

// The shuffling generator and the draws built on it. Integer arithmetic is 32-bit
// with the remainder taking the sign of the dividend (C++ `%`), the deviates single
// precision, so that a seed gives the same sequence, bit for bit, on every run.
#include "fenwix/engine/random.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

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

namespace {

// The three generators' steps of urand with the state in registers.
void fillOneByOne(RandomState& s, float* out, std::size_t count) {
  std::int32_t ix1 = s.ix1, ix2 = s.ix2, ix3 = s.ix3;
  float* const table = s.table.data();
  for (std::size_t t = 0; t < count; ++t) {
    ix1 = (kA1 * ix1 + kC1) % kM1;
    ix2 = (kA2 * ix2 + kC2) % kM2;
    int j = 0;
    do {
      ix3 = (kA3 * ix3 + kC3) % kM3;
      j = 1 + (kSlots * ix3) / kM3;
    } while (j > kSlots || j < 1);
    out[t] = table[j - 1];
    table[j - 1] = (static_cast<float>(ix1) + static_cast<float>(ix2) * kRm2) * kRm1;
  }
  s.ix1 = ix1;
  s.ix2 = ix2;
  s.ix3 = ix3;
}

constexpr int kLanes = 8;
constexpr std::size_t kFillBlock = 256;
constexpr AffineMod kJump1 = AffineMod{kM1, kA1, kC1}.power(kLanes);
constexpr AffineMod kJump2 = AffineMod{kM2, kA2, kC2}.power(kLanes);
constexpr AffineMod kJump3 = AffineMod{kM3, kA3, kC3}.power(kLanes);

}  // namespace

void urandFill(RandomState& s, std::span<float> out) {
  if (!s.initialized) {
    std::int32_t seed = 1;
    for (float& v : out) v = urand(seed, s);
    return;
  }
  // A block at a time: the generators' values first, kLanes chains side by side each
  // jumping kLanes steps (the values of the steps one by one), then the deviates and
  // the slots, then the table's exchanges in order. The state stays non-negative, so
  // every slot is drawn at the first try, as urand's loop finds.
  std::uint32_t v1[kFillBlock], v2[kFillBlock], v3[kFillBlock];
  float deviates[kFillBlock];
  std::uint8_t slots[kFillBlock];
  float* const table = s.table.data();
  std::size_t done = 0;
  while (out.size() - done >= kFillBlock && s.ix1 >= 0 && s.ix2 >= 0 && s.ix3 >= 0) {
    std::uint32_t x1 = static_cast<std::uint32_t>(s.ix1), x2 = static_cast<std::uint32_t>(s.ix2),
                  x3 = static_cast<std::uint32_t>(s.ix3);
    for (int t = 0; t < kLanes; ++t) {
      v1[t] = x1 = (kA1 * x1 + kC1) % kM1;
      v2[t] = x2 = (kA2 * x2 + kC2) % kM2;
      v3[t] = x3 = (kA3 * x3 + kC3) % kM3;
    }
    for (std::size_t t = kLanes; t < kFillBlock; ++t) {
      v1[t] = static_cast<std::uint32_t>(kJump1(v1[t - kLanes]));
      v2[t] = static_cast<std::uint32_t>(kJump2(v2[t - kLanes]));
      v3[t] = static_cast<std::uint32_t>(kJump3(v3[t - kLanes]));
    }
    for (std::size_t t = 0; t < kFillBlock; ++t) {
      deviates[t] = (static_cast<float>(v1[t]) + static_cast<float>(v2[t]) * kRm2) * kRm1;
      slots[t] = static_cast<std::uint8_t>((kSlots * v3[t]) / kM3);
    }
    float* const o = out.data() + done;
    for (std::size_t t = 0; t < kFillBlock; ++t) {
      o[t] = table[slots[t]];
      table[slots[t]] = deviates[t];
    }
    s.ix1 = static_cast<std::int32_t>(v1[kFillBlock - 1]);
    s.ix2 = static_cast<std::int32_t>(v2[kFillBlock - 1]);
    s.ix3 = static_cast<std::int32_t>(v3[kFillBlock - 1]);
    done += kFillBlock;
  }
  fillOneByOne(s, out.data() + done, out.size() - done);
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

namespace {

// The column loop both shuffles share: caption, size check, the gauge before each
// column; `place`(col) rearranges one column of n values.
template <class Place>
EngineError eachColumn(std::span<float> x, int n, int p, ProgressSink* progress,
                       const StepTick& tick, Place place) {
  EngineError err;
  if (progress && progress->update(kShuffleCaption)) {
    err.set(kErrCancelled);
    return err;
  }
  if (n < 2) return err;  // nothing to rearrange
  if (p < 0 || x.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(p))
    throw std::invalid_argument("shuffleColumns: matrix smaller than stated");
  int lastPos = 0;
  for (int j = 1; j <= p; ++j) {
    const bool cancel = progress && (tick ? tick(1, p, j) : GAUGEPOS(1, p, j, lastPos, *progress));
    if (cancel) {
      err.set(kErrCancelled);
      return err;
    }
    place(x.data() + static_cast<std::size_t>(j - 1) * n);
  }
  return err;
}

}  // namespace

EngineError shuffleColumns(std::span<float> x, int n, int p, RandomState& state,
                           ProgressSink* progress, const StepTick& tick) {
  const float fn = static_cast<float>(n);
  return eachColumn(x, n, p, progress, tick, [&](float* col) {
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
  });
}

EngineError permuteColumns(std::span<float> x, int n, int p, RandomState& state,
                           ProgressSink* progress, const StepTick& tick) {
  return eachColumn(x, n, p, progress, tick, [&](float* col) {
    for (int i = 1; i <= n; ++i) {
      // Rows i..n are not yet placed; row i takes one of them, itself included.
      const int left = n - i + 1;
      const float fl = static_cast<float>(left);
      int k = 0;
      do {
        std::int32_t seed = 1;
        k = i + static_cast<int>(urand(seed, state) * fl);
      } while (k < i || k > n);  // u * left can round up to left in single precision
      std::swap(col[i - 1], col[k - 1]);
    }
  });
}

}  // namespace fw::eng

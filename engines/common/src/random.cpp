// MRG32k3a and the draws built on it. The recurrences are computed in 64-bit
// integers, exactly as the published floating-point version computes them (every
// value there is an integer below 2^53), so that a seed gives the same sequence, bit
// for bit, on every run and every machine.
#include "fenwix/engine/random.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "fenwix/engine/gaugepos.h"

namespace fw::eng {

namespace {

// x1(n) = (1403580 x1(n-2) - 810728 x1(n-3)) mod m1
// x2(n) = (527612 x2(n-1) - 1370589 x2(n-3)) mod m2
// z(n)  = (x1(n) - x2(n)) mod m1, the deviate z / (m1 + 1), or m1 / (m1 + 1) for z = 0.
constexpr std::uint64_t kM1 = 4294967087u, kM2 = 4294944443u;
constexpr std::uint64_t kA12 = 1403580, kA13 = 810728, kA21 = 527612, kA23 = 1370589;

constexpr const char* kShuffleCaption = "Shuffling within columns...";

// SplitMix64 (Steele, Lea & Flood 2014): a bijective mix of a counter, the usual way
// to spread a small seed over a long generator's state.
std::uint64_t splitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void restart(RandomState& s, std::int32_t seed) {
  std::uint64_t x = static_cast<std::uint64_t>(static_cast<std::int64_t>(seed));
  for (std::uint64_t& v : s.x1) v = splitMix(x) % kM1;
  for (std::uint64_t& v : s.x2) v = splitMix(x) % kM2;
  // An all-zero triple would stay zero; no seed is known to give one, but none may.
  if (s.x1[0] == 0 && s.x1[1] == 0 && s.x1[2] == 0) s.x1[2] = 1;
  if (s.x2[0] == 0 && s.x2[1] == 0 && s.x2[2] == 0) s.x2[2] = 1;
  s.initialized = true;
}

// The value z(n) of the next step, in 1..m1 (z = 0 stands as m1).
inline std::uint64_t step(std::uint64_t (&a)[3], std::uint64_t (&b)[3]) {
  constexpr auto m1 = static_cast<std::int64_t>(kM1), m2 = static_cast<std::int64_t>(kM2);
  std::int64_t p1 =
      (static_cast<std::int64_t>(kA12 * a[1]) - static_cast<std::int64_t>(kA13 * a[0])) % m1;
  if (p1 < 0) p1 += m1;
  a[0] = a[1];
  a[1] = a[2];
  a[2] = static_cast<std::uint64_t>(p1);
  std::int64_t p2 =
      (static_cast<std::int64_t>(kA21 * b[2]) - static_cast<std::int64_t>(kA23 * b[0])) % m2;
  if (p2 < 0) p2 += m2;
  b[0] = b[1];
  b[1] = b[2];
  b[2] = static_cast<std::uint64_t>(p2);
  return static_cast<std::uint64_t>(p1 > p2 ? p1 - p2 : p1 - p2 + m1);
}

// z / (m1 + 1) cut to a multiple of 2^-24: below 1 for every z <= m1.
inline float toFloat(std::uint64_t z) {
  constexpr float kUnit = 1.0f / 16777216.0f;
  return static_cast<float>((z << 24) / (kM1 + 1)) * kUnit;
}

// A 3 x 3 matrix modulo m, acting on (x(n-3), x(n-2), x(n-1)).
struct Mat3 {
  std::uint64_t e[3][3];
};

Mat3 multiply(const Mat3& a, const Mat3& b, std::uint64_t m) {
  Mat3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      unsigned __int128 sum = 0;
      for (int k = 0; k < 3; ++k) sum += static_cast<unsigned __int128>(a.e[i][k]) * b.e[k][j];
      c.e[i][j] = static_cast<std::uint64_t>(sum % m);
    }
  return c;
}

Mat3 power(Mat3 a, std::uint64_t steps, std::uint64_t m) {
  Mat3 r{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (; steps > 0; steps >>= 1) {
    if (steps & 1) r = multiply(r, a, m);
    a = multiply(a, a, m);
  }
  return r;
}

void apply(const Mat3& a, std::array<std::uint64_t, 3>& v, std::uint64_t m) {
  std::array<std::uint64_t, 3> out{};
  for (int i = 0; i < 3; ++i) {
    unsigned __int128 sum = 0;
    for (int k = 0; k < 3; ++k) sum += static_cast<unsigned __int128>(a.e[i][k]) * v[k];
    out[i] = static_cast<std::uint64_t>(sum % m);
  }
  v = out;
}

constexpr Mat3 kStep1{{{0, 1, 0}, {0, 0, 1}, {kM1 - kA13, kA12, 0}}};
constexpr Mat3 kStep2{{{0, 1, 0}, {0, 0, 1}, {kM2 - kA23, 0, kA21}}};

}  // namespace

RandomState advanced(const RandomState& state, std::uint64_t draws) {
  RandomState s = state;
  if (draws == 0) return s;
  apply(power(kStep1, draws, kM1), s.x1, kM1);
  apply(power(kStep2, draws, kM2), s.x2, kM2);
  return s;
}

float urand(std::int32_t& seed, RandomState& s) {
  if (seed < 0 || !s.initialized) {
    restart(s, seed);
    seed = 1;
  }
  std::uint64_t a[3] = {s.x1[0], s.x1[1], s.x1[2]}, b[3] = {s.x2[0], s.x2[1], s.x2[2]};
  const float u = toFloat(step(a, b));
  s.x1 = {a[0], a[1], a[2]};
  s.x2 = {b[0], b[1], b[2]};
  return u;
}

void urandFill(RandomState& s, std::span<float> out) {
  if (out.empty()) return;
  if (!s.initialized) restart(s, 1);
  std::uint64_t a[3] = {s.x1[0], s.x1[1], s.x1[2]}, b[3] = {s.x2[0], s.x2[1], s.x2[2]};
  for (float& v : out) v = toFloat(step(a, b));
  s.x1 = {a[0], a[1], a[2]};
  s.x2 = {b[0], b[1], b[2]};
}

int numberBelow(std::uint32_t m, int n) {
  constexpr std::uint64_t kLevels = std::uint64_t{1} << 24;  // of one deviate
  // m n = k 2^24 + low: k = floor(m n / 2^24), the product exact. Each k takes floor(2^24 / n)
  // or one more of the 2^24 values of m; the values whose low part falls below 2^24 mod n
  // are the extra ones, at most one for each k.
  const auto count = static_cast<std::uint64_t>(n);
  const std::uint64_t product = std::uint64_t{m} * count;
  return (product & (kLevels - 1)) >= kLevels % count ? static_cast<int>(product >> 24) : -1;
}

int drawBelow(int n, RandomState& state) {
  if (n < 1) return 0;  // nothing to draw from; one number still takes its deviate
  constexpr std::uint64_t kLevels = std::uint64_t{1} << 24;  // of one deviate
  const auto count = static_cast<std::uint64_t>(n);
  const auto next = [&state] {
    std::int32_t seed = 1;
    return static_cast<std::uint64_t>(urand(seed, state) * static_cast<float>(kLevels));  // exact
  };
  if (count <= kLevels) {
    for (;;)
      if (const int k = numberBelow(static_cast<std::uint32_t>(next()), n); k >= 0) return k;
  }
  // More than 2^24 to choose from: two deviates make a 48-bit value, taken the same way.
  constexpr unsigned __int128 kWide = static_cast<unsigned __int128>(1) << 48;
  const auto extra = static_cast<std::uint64_t>(kWide % count);
  for (;;) {
    const std::uint64_t high = next();  // drawn first
    const std::uint64_t m = high << 24 | next();
    const unsigned __int128 product = static_cast<unsigned __int128>(m) * count;
    if (static_cast<std::uint64_t>(product & (kWide - 1)) >= extra)
      return static_cast<int>(product >> 48);
  }
}

void permute(std::span<std::int32_t> v, std::span<std::int32_t> work, RandomState& state) {
  const int n = static_cast<int>(v.size());
  if (n <= 1) return;
  if (work.size() < v.size()) throw std::invalid_argument("permute: work vector too short");
  std::fill(work.begin(), work.begin() + n, 0);
  for (int g = 1; g <= n; ++g) {
    const int i = n + 1 - g;  // elements still undrawn, in v(1..i)
    const int k = 1 + drawBelow(i, state);
    work[g - 1] = v[k - 1];
    if (k != i) v[k - 1] = v[i - 1];
  }
  std::copy(work.begin(), work.begin() + n, v.begin());
}

int drawFromRest(int first, int n, RandomState& state) {
  return first + drawBelow(n - first, state);
}

EngineError permuteColumns(std::span<float> x, int n, int p, RandomState& state,
                           ProgressSink* progress, const StepTick& tick) {
  EngineError err;
  if (progress && progress->update(kShuffleCaption)) {
    err.set(kErrCancelled);
    return err;
  }
  if (n < 2) return err;  // nothing to rearrange
  if (p < 0 || x.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(p))
    throw std::invalid_argument("permuteColumns: matrix smaller than stated");
  int lastPos = 0;
  for (int j = 1; j <= p; ++j) {
    const bool cancel = progress && (tick ? tick(1, p, j) : GAUGEPOS(1, p, j, lastPos, *progress));
    if (cancel) {
      err.set(kErrCancelled);
      return err;
    }
    float* const col = x.data() + static_cast<std::size_t>(j - 1) * n;
    // Rows i..n-1 are not yet placed; row i takes one of them, itself included.
    for (int i = 0; i < n; ++i) std::swap(col[i], col[drawFromRest(i, n, state)]);
  }
  return err;
}

}  // namespace fw::eng

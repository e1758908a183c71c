// Species-area curve kernels (see accum.h).
#include "fenwix/structure/accum.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include "fenwix/engine/affine.h"
#include "fenwix/engine/parallel.h"

namespace fw::structure::accum {

namespace {

// v' = (a v + b) mod m, and the same map applied `steps` times.
struct Affine {
  std::uint32_t m, a, b;
  constexpr Affine times(int steps) const {
    std::uint64_t a2 = 1, b2 = 0;
    for (int i = 0; i < steps; ++i) {
      a2 = a2 * a % m;
      b2 = (b2 * a + b) % m;
    }
    return {m, static_cast<std::uint32_t>(a2), static_cast<std::uint32_t>(b2)};
  }
  // The map applied `steps` times.
  constexpr Affine power(std::uint64_t steps) const {
    const fw::eng::AffineMod p = fw::eng::AffineMod{m, a, b}.power(steps);
    return {m, static_cast<std::uint32_t>(p.a), static_cast<std::uint32_t>(p.b)};
  }
  constexpr std::uint32_t operator()(std::uint32_t v) const { return (a * v + b) % m; }
};

// a (v + c) = a v + a c: the three generators with the constants added before.
constexpr Affine kX{30269, 171, 171 * 1}, kY{30307, 172, 172 * 3}, kZ{30323, 170, 170 * 7};

#if defined(__x86_64__) && defined(__GNUC__)
// Whether this machine runs the 256-bit instructions of the wide loops.
const bool kWide = __builtin_cpu_supports("avx2");
#endif

// Every value's share of its generator's modulus, v / m in double, looked up rather
// than divided: the same quotients, a table of each generator's values.
struct Quotients {
  std::vector<double> x, y, z;
};

const Quotients& quotients() {
  static const Quotients q = [] {
    Quotients t;
    const auto fill = [](std::vector<double>& to, std::uint32_t m) {
      to.resize(m);
      for (std::uint32_t v = 0; v < m; ++v) to[v] = static_cast<double>(v) / static_cast<double>(m);
    };
    fill(t.x, kX.m);
    fill(t.y, kY.m);
    fill(t.z, kZ.m);
    return t;
  }();
  return q;
}

constexpr int kLanes = 8;
constexpr Affine kJumpX = kX.times(kLanes), kJumpY = kY.times(kLanes), kJumpZ = kZ.times(kLanes);

// `size` values of each generator after x, y and z into vx, vy and vz (kLanes chains
// side by side, each jumping kLanes steps) and their numbers into u. Inlined into each
// caller, so that the wide caller's instructions serve it.
[[gnu::always_inline]] inline void fillBlock(std::uint32_t x, std::uint32_t y, std::uint32_t z,
                                             int size, std::uint32_t* vx, std::uint32_t* vy,
                                             std::uint32_t* vz, float* u) {
  for (int i = 0; i < kLanes; ++i) {
    vx[i] = x = kX(x);
    vy[i] = y = kY(y);
    vz[i] = z = kZ(z);
  }
  for (int i = kLanes; i < size; ++i) {
    vx[i] = kJumpX(vx[i - kLanes]);
    vy[i] = kJumpY(vy[i - kLanes]);
    vz[i] = kJumpZ(vz[i - kLanes]);
  }
  const Quotients& q = quotients();
  const double* qx = q.x.data();
  const double* qy = q.y.data();
  const double* qz = q.z.data();
  for (int i = 0; i < size; ++i) {
    const float s = static_cast<float>(qx[vx[i]] + qy[vy[i]] + qz[vz[i]]);
    // s lies in [0, 3): truncating through int is std::trunc, without a call.
    u[i] = s - static_cast<float>(static_cast<int>(s));
  }
}

void fillBlockBaseline(std::uint32_t x, std::uint32_t y, std::uint32_t z, int size,
                       std::uint32_t* vx, std::uint32_t* vy, std::uint32_t* vz, float* u) {
  fillBlock(x, y, z, size, vx, vy, vz, u);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same integer and double arithmetic, eight lanes at a time.
__attribute__((target("avx2"))) void fillBlockWide(std::uint32_t x, std::uint32_t y,
                                                   std::uint32_t z, int size, std::uint32_t* vx,
                                                   std::uint32_t* vy, std::uint32_t* vz, float* u) {
  fillBlock(x, y, z, size, vx, vy, vz, u);
}
#endif

}  // namespace

constexpr WhRand::State kStart{1 - 1, 10000 - 3, 3000 - 7};

WhRand::WhRand() : WhRand(kStart) { size_ = kBlock; }

WhRand::WhRand(State from, int wanted)
    : size_(std::clamp((wanted + kLanes - 1) / kLanes * kLanes, kLanes, kBlock)) {
  vx_[kBlock - 1] = from.x;
  vy_[kBlock - 1] = from.y;
  vz_[kBlock - 1] = from.z;
}

WhRand::State WhRand::at(std::uint64_t count) {
  return {kX.power(count)(kStart.x), kY.power(count)(kStart.y), kZ.power(count)(kStart.z)};
}

void WhRand::refill() {
  static_assert(kLanes == accum::kLanes);
  const int size = size_;
  size_ = std::min(2 * size_, kBlock);
  const std::uint32_t x = vx_[pos_ - 1], y = vy_[pos_ - 1], z = vz_[pos_ - 1];
#if defined(__x86_64__) && defined(__GNUC__)
  if (kWide)
    fillBlockWide(x, y, z, size, vx_, vy_, vz_, u_);
  else
#endif
    fillBlockBaseline(x, y, z, size, vx_, vy_, vz_, u_);
  pos_ = 0;
  end_ = size;
}

struct WhStream::Shared {
  std::mutex lock;
  std::condition_variable room;    // a slot came free (the helpers wait)
  std::condition_variable ready;   // a chunk was made (the reader waits)
  bool waiting = false;            // the reader waits for a chunk
  std::int64_t reading = 0;        // the chunk being read: chunks before it are free
  std::int64_t nextMade = 0;       // the next chunk a helper takes
  std::vector<std::int64_t> held;  // the chunk each slot holds (-1 while being made)
  bool stop = false;
  std::vector<std::thread> helpers;
};

namespace {

// The `count` numbers after the first `first` of the stream.
void makeChunk(std::uint64_t first, float* into, int count) {
  WhRand g(WhRand::at(first));
  for (int i = 0; i < count; ++i) into[i] = g.next();
}

}  // namespace

WhStream::WhStream(int helpers)
    : ring_(static_cast<std::size_t>(helpers > 0 ? kRing : 1) * kChunk) {
  if (helpers <= 0) return;
  shared_ = std::make_unique<Shared>();
  shared_->held.assign(kRing, -1);
  for (int h = 0; h < helpers; ++h)
    if (!fw::eng::startThread(shared_->helpers, [this] { helping(); })) break;
  // No helper at all: the reader makes every chunk itself, the same numbers in turn.
  if (shared_->helpers.empty()) shared_.reset();
}

WhStream::~WhStream() {
  if (!shared_) return;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->stop = true;
  }
  shared_->room.notify_all();
  for (std::thread& t : shared_->helpers) t.join();
}

void WhStream::helping() {
  Shared& sh = *shared_;
  for (;;) {
    std::int64_t c = 0;
    {
      std::unique_lock<std::mutex> hold(sh.lock);
      sh.room.wait(hold, [&] { return sh.stop || sh.nextMade < sh.reading + kRing; });
      if (sh.stop) return;
      c = sh.nextMade++;
      sh.held[static_cast<std::size_t>(c % kRing)] = -1;
    }
    makeChunk(static_cast<std::uint64_t>(c) * kChunk,
              ring_.data() + static_cast<std::size_t>(c % kRing) * kChunk, kChunk);
    bool wake = false;
    {
      std::lock_guard<std::mutex> hold(sh.lock);
      sh.held[static_cast<std::size_t>(c % kRing)] = c;
      wake = sh.waiting;
    }
    if (wake) sh.ready.notify_one();
  }
}

void WhStream::advance() {
  ++chunk_;
  pos_ = 0;
  if (!shared_) {
    makeChunk(static_cast<std::uint64_t>(chunk_) * kChunk, ring_.data(), kChunk);
    data_ = ring_.data();
    return;
  }
  Shared& sh = *shared_;
  const auto slot = static_cast<std::size_t>(chunk_ % kRing);
  {
    std::unique_lock<std::mutex> hold(sh.lock);
    sh.reading = chunk_;
    sh.room.notify_one();  // the slot of the chunk read before is free
    sh.waiting = true;
    sh.ready.wait(hold, [&] { return sh.held[slot] == chunk_; });
    sh.waiting = false;
  }
  data_ = ring_.data() + slot * kChunk;
}

bool SubsetCount::enumerate(int m, int n) {
  if (k_ < kEnumerationLimit) k_ = (k_ / m) * (n - m + 1);
  return k_ < kEnumerationLimit;
}

void firstSubset(std::span<int> rows) {
  for (std::size_t k = 0; k < rows.size(); ++k) rows[k] = static_cast<int>(k);
}

bool nextSubset(std::span<int> rows, int n) {
  const int m = static_cast<int>(rows.size());
  // The limit of position k (0-based) is k + n - m.
  int k = m - 1;
  while (k >= 0 && rows[k] >= k + n - m) --k;
  if (k < 0) return false;
  ++rows[k];
  for (int q = k + 1; q < m; ++q) rows[q] = rows[q - 1] + 1;
  return true;
}

void drawSubset(WhRand& g, int n, int m, std::vector<char>& marks, std::vector<int>& rows) {
  const bool complement = 2 * m > n;
  const int t = complement ? n - m : m;
  // floor(n u) is n when n u rounds up to n: that row is beyond n, so it stays
  // marked and is drawn again like a taken row. Every draw is stored and counted
  // only when its row was free, with no branch on the outcome (which is close to a
  // coin toss once half the rows are taken): the same numbers are drawn in the same
  // order and the same rows kept as when each draw is tested in turn.
  marks.assign(static_cast<std::size_t>(n) + 1, 0);
  marks[static_cast<std::size_t>(n)] = 1;
  rows.resize(static_cast<std::size_t>(t) + 1);
  int* const picked = rows.data();
  char* const taken = marks.data();
  const auto scale = static_cast<float>(n);
  for (int drawn = 0; drawn < t;) {
    const int r = static_cast<int>(scale * g.next());
    const int fresh = taken[r] ^ 1;
    taken[r] = 1;
    picked[drawn] = r;
    drawn += fresh;
  }
  if (complement) {
    // The rows not drawn, ascending, again without a branch on each row.
    rows.resize(static_cast<std::size_t>(n) + 1);
    int* const rest = rows.data();
    int kept = 0;
    for (int i = 0; i < n; ++i) {
      rest[kept] = i;
      kept += taken[i] ^ 1;
    }
    rows.resize(static_cast<std::size_t>(kept));
  } else {
    rows.resize(static_cast<std::size_t>(t));
  }
}

SubsetDraws::SubsetDraws(int n) : n_(n), stamp_(static_cast<std::size_t>(n) + 1, 0) {}

void SubsetDraws::begin() {
  if (++now_ == 0) {  // the stamps wrapped: start them afresh
    std::fill(stamp_.begin(), stamp_.end(), 0);
    now_ = 1;
  }
  stamp_[static_cast<std::size_t>(n_)] = now_;
}

void SubsetDraws::rest(std::span<const int> drawn, std::vector<int>& rows) {
  begin();
  std::uint32_t* const stamp = stamp_.data();
  const std::uint32_t now = now_;
  for (const int r : drawn) stamp[r] = now;
  // The rows not drawn, ascending, without a branch on each row.
  rows.resize(static_cast<std::size_t>(n_) + 1);
  int* const kept = rows.data();
  int count = 0;
  for (int i = 0; i < n_; ++i) {
    kept[count] = i;
    count += stamp[i] != now;
  }
  rows.resize(static_cast<std::size_t>(count));
}

int composite(const fw::eng::DataView& x, std::span<const int> rows, std::span<float> out) {
  // Row by row, so that a row-major matrix is read along its rows; each column
  // still adds its values in the order of the list. A value that is not positive
  // adds +0, which leaves a sum of positive values (never -0) unchanged, and a
  // column holds a positive value exactly when its sum is positive.
  const int p = x.variables;
  float* sum = out.data();
  std::fill(sum, sum + p, 0.0f);
  const float* data = x.data.data();
  const std::size_t vs = x.variableStride;
  for (int i : rows) {
    const float* row = data + static_cast<std::size_t>(i) * x.itemStride;
    if (vs == 1) {
      for (int k = 0; k < p; ++k) sum[k] += row[k] > 0.0f ? row[k] : 0.0f;
    } else {
      for (int k = 0; k < p; ++k) {
        const float v = row[static_cast<std::size_t>(k) * vs];
        sum[k] += v > 0.0f ? v : 0.0f;
      }
    }
  }
  int species = 0;
  const float m = static_cast<float>(rows.size());
  for (int k = 0; k < p; ++k) {
    if (sum[k] > 0.0f) ++species;
    sum[k] /= m;
  }
  return species;
}

namespace {

// Eight floats, added lane by lane; without AVX the compiler uses two SSE halves.
typedef float Group __attribute__((vector_size(32)));
constexpr int kGroup = 8;
// Groups of columns summed at a time, each in its own register.
constexpr int kGroupsAtOnce = 8;

// The sums of the listed rows over G groups of columns from `column`, each group in
// its own register; each column's values are added in list order. The first `count`
// of them go to sum + column (the rest are the padding's). Inlined into each caller,
// so that the wide caller's instructions serve it.
template <int G>
[[gnu::always_inline]] inline void groupSums(const float* data, std::size_t stride,
                                             std::span<const int> rows, std::size_t column,
                                             int count, float* sum) {
  Group acc[G];
  for (int g = 0; g < G; ++g) acc[g] = Group{};
  for (const int i : rows) {
    const float* row = data + static_cast<std::size_t>(i) * stride + column;
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) {
      Group v;
      std::memcpy(&v, row + g * kGroup, sizeof v);
      acc[g] += v;
    }
  }
  float all[G * kGroup];
  std::memcpy(all, acc, sizeof all);
  std::copy_n(all, count, sum + column);
}

// All the column sums, up to kGroupsAtOnce groups at a time.
[[gnu::always_inline]] inline void columnSumsBody(const float* data, std::size_t stride, int p,
                                                  std::span<const int> rows, float* sum) {
  static_assert(kGroupsAtOnce == 8);
  for (int c = 0; c < p; c += kGroupsAtOnce * kGroup) {
    const int count = std::min(p - c, kGroupsAtOnce * kGroup);
    const auto at = static_cast<std::size_t>(c);
    switch ((count + kGroup - 1) / kGroup) {
      case 8:
        groupSums<8>(data, stride, rows, at, count, sum);
        break;
      case 7:
        groupSums<7>(data, stride, rows, at, count, sum);
        break;
      case 6:
        groupSums<6>(data, stride, rows, at, count, sum);
        break;
      case 5:
        groupSums<5>(data, stride, rows, at, count, sum);
        break;
      case 4:
        groupSums<4>(data, stride, rows, at, count, sum);
        break;
      case 3:
        groupSums<3>(data, stride, rows, at, count, sum);
        break;
      case 2:
        groupSums<2>(data, stride, rows, at, count, sum);
        break;
      default:
        groupSums<1>(data, stride, rows, at, count, sum);
        break;
    }
  }
}

// The column sums of several subsets (p apart in `sums`), the columns outside.
[[gnu::always_inline]] inline void manyColumnSumsBody(const float* data, std::size_t stride, int p,
                                                      std::span<const std::span<const int>> subsets,
                                                      float* sums) {
  for (int c = 0; c < p; c += kGroupsAtOnce * kGroup) {
    const int count = std::min(p - c, kGroupsAtOnce * kGroup);
    for (std::size_t k = 0; k < subsets.size(); ++k)
      columnSumsBody(data + c, stride, count, subsets[k],
                     sums + k * static_cast<std::size_t>(p) + c);
  }
}

void manyColumnSums(const float* data, std::size_t stride, int p,
                    std::span<const std::span<const int>> subsets, float* sums) {
  manyColumnSumsBody(data, stride, p, subsets, sums);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same additions in 256-bit registers: lane by lane they are those above.
__attribute__((target("avx2"))) void manyColumnSumsWide(
    const float* data, std::size_t stride, int p, std::span<const std::span<const int>> subsets,
    float* sums) {
  manyColumnSumsBody(data, stride, p, subsets, sums);
}
#endif

}  // namespace

PositiveRows::PositiveRows(const fw::eng::DataView& x)
    : p_(x.variables),
      stride_((static_cast<std::size_t>(x.variables) + kGroup - 1) / kGroup * kGroup),
      rows_(static_cast<std::size_t>(x.items) * stride_, 0.0f) {
  for (int i = 0; i < x.items; ++i)
    for (int k = 0; k < p_; ++k) {
      const float v = x.at(i, k);
      rows_[static_cast<std::size_t>(i) * stride_ + static_cast<std::size_t>(k)] =
          v > 0.0f ? v : 0.0f;
    }
}

int PositiveRows::composite(std::span<const int> rows, std::span<float> out) const {
  const std::span<const int> one[] = {rows};
  int species = 0;
  composites(one, out, std::span<int>(&species, 1));
  return species;
}

void PositiveRows::composites(std::span<const std::span<const int>> subsets, std::span<float> out,
                              std::span<int> species) const {
  float* const sums = out.data();
#if defined(__x86_64__) && defined(__GNUC__)
  if (kWide)
    manyColumnSumsWide(rows_.data(), stride_, p_, subsets, sums);
  else
#endif
    manyColumnSums(rows_.data(), stride_, p_, subsets, sums);
  for (std::size_t k = 0; k < subsets.size(); ++k) {
    float* const sum = sums + k * static_cast<std::size_t>(p_);
    int present = 0;
    const float m = static_cast<float>(subsets[k].size());
    for (int j = 0; j < p_; ++j) {
      if (sum[j] > 0.0f) ++present;
      sum[j] /= m;
    }
    species[k] = present;
  }
}

void SizeSums::add(int species, float distance) {
  speciesSum_ += static_cast<float>(species);
  ++count_;
  species_.add(species);
  distance_.add(distance);
}

SizeSums::Stats SizeSums::stats() const {
  Stats s;
  if (count_ == 0) return s;
  s.avgSpecies = speciesSum_ / static_cast<float>(count_);
  s.avgDistance = static_cast<float>(distance_.sum() / count_);
  s.sdSpecies = static_cast<float>(std::sqrt(species_.variance()));
  s.sdDistance = static_cast<float>(std::sqrt(distance_.variance()));
  return s;
}

Jackknife jackknife(const fw::eng::DataView& x) {
  Jackknife j;
  j.observed = static_cast<float>(x.variables);
  for (int k = 0; k < x.variables; ++k) {
    int q = 0;
    for (int i = 0; i < x.items; ++i)
      if (x.at(i, k) > 0.0f) ++q;
    if (q == 0) {
      j.observed -= 1.0f;
      ++j.emptyColumns;
    } else if (q == 1) {
      j.q1 += 1.0f;
    } else if (q == 2) {
      j.q2 += 1.0f;
    }
  }
  const float n = static_cast<float>(x.items);
  j.first = j.observed + j.q1 * (n - 1.0f) / n;
  if (x.items > 1)
    j.second = j.observed + j.q1 * (2.0f * n - 3.0f) / n -
               j.q2 * (n - 2.0f) * (n - 2.0f) / (n * (n - 1.0f));
  return j;
}

}  // namespace fw::structure::accum

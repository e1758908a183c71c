// The NMS configuration kernel: normalisation, configuration distances and the
// stress and its gradient (the monotone regression is in monot.cpp). Every
// loop runs over the pairs in ranked order in single precision.
#include "fenwix/nms/kernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FW_NMS_WIDE 1
#endif

namespace fw::nms {

namespace {

// The widest path the machine runs.
KernelPath detectWidest() {
#ifdef FW_NMS_WIDE
  return __builtin_cpu_supports("avx2") ? KernelPath::Wide : KernelPath::Baseline;
#else
  return KernelPath::Baseline;
#endif
}

const KernelPath kWidest = detectWidest();
std::atomic<int> gPath{static_cast<int>(kWidest)};

KernelPath path() { return static_cast<KernelPath>(gPath.load(std::memory_order_relaxed)); }

}  // namespace

bool kernelPathAvailable(KernelPath p) { return static_cast<int>(p) <= static_cast<int>(kWidest); }
bool wideKernelAvailable() { return kernelPathAvailable(KernelPath::Wide); }
KernelPath kernelPath() { return path(); }
void setKernelPath(KernelPath p) {
  gPath.store(std::clamp(static_cast<int>(p), 0, static_cast<int>(kWidest)));
}

KernelCode normcfg(const Config& x) {
  if (x.n < 1) return KernelCode::EmptyConfig;
  double ss = 0.0;
  for (int a = 0; a < x.k; ++a) {
    float* col = &x.at(0, a);
    double sum = 0.0;
    for (int i = 0; i < x.n; ++i) sum += col[i];
    const float mean = static_cast<float>(sum / x.n);
    for (int i = 0; i < x.n; ++i) {
      col[i] -= mean;
      ss += static_cast<double>(col[i]) * col[i];
    }
  }
  if (ss < 0.0) return KernelCode::NegativeRoot;
  if (ss == 0.0) return KernelCode::ZeroVariance;
  const float s = std::sqrt(static_cast<float>(ss / x.n));
  for (int a = 0; a < x.k; ++a) {
    float* col = &x.at(0, a);
    for (int i = 0; i < x.n; ++i) col[i] /= s;
  }
  return KernelCode::Ok;
}

namespace {

// Pairs per block of the loops that stage values in first-level cache.
constexpr std::size_t kBlock = 512;

// One instantiation per axis count so the axis loop unrolls and the pair loop stays tight.
template <int K>
void cfgdistK(const Config& x, std::span<const Pair> pairs, std::span<float> dist) {
  const float* cols[K];
  for (int a = 0; a < K; ++a) cols[a] = &x.at(0, a);
  const std::size_t m = pairs.size();
  for (std::size_t p = 0; p < m; ++p) {
    const Pair pr = pairs[p];
    float sum = 0.0f;
// Unrolled in full, so the axis columns stay in registers rather than being read per pair.
#pragma GCC unroll 6
    for (int a = 0; a < K; ++a) {
      const float diff = cols[a][pr.hi] - cols[a][pr.lo];
      sum += diff * diff;
    }
    dist[p] = std::sqrt(sum);
  }
}

#ifdef FW_NMS_WIDE
// One, five or six axes: pairs in blocks that stay in the first-level cache, the sums
// of squares pair by pair, then their square roots eight at a time.

template <int K>
__attribute__((target("avx2"))) void cfgdistWide(const Config& x, std::span<const Pair> pairs,
                                                 std::span<float> dist) {
  const float* cols[K];
  for (int a = 0; a < K; ++a) cols[a] = &x.at(0, a);
  const std::size_t m = pairs.size();
  const Pair* pp = pairs.data();
  float* out = dist.data();
  for (std::size_t b0 = 0; b0 < m; b0 += kBlock) {
    const std::size_t end = std::min(m, b0 + kBlock);
    for (std::size_t p = b0; p < end; ++p) {
      const Pair pr = pp[p];
      float sum = 0.0f;
#pragma GCC unroll 6
      for (int a = 0; a < K; ++a) {
        const float diff = cols[a][pr.hi] - cols[a][pr.lo];
        sum += diff * diff;
      }
      out[p] = sum;
    }
    std::size_t p = b0;
    for (; p + 8 <= end; p += 8)
      _mm256_storeu_ps(out + p, _mm256_sqrt_ps(_mm256_loadu_ps(out + p)));
    for (; p < end; ++p) out[p] = std::sqrt(out[p]);
  }
}

// The two coordinates of a point side by side, so that one 8-byte read or write
// serves both axes; lane by lane the arithmetic is that of the columns.
inline __m128 load2(const float* p) { return _mm_castsi128_ps(_mm_loadu_si64(p)); }
inline void store2(float* p, __m128 v) { _mm_storeu_si64(p, _mm_castps_si128(v)); }

// The interleaved coordinates in the caller's room: S floats per point, its k
// coordinates first, then zeros.
template <int K, int S>
float* interleave(const Config& x, KernelRoom& room) {
  const std::size_t need = S * static_cast<std::size_t>(x.n);
  if (room.y.size() < need) room.y.resize(need), room.g.resize(need);
  float* yy = room.y.data();
  for (int a = 0; a < S; ++a) {
    const float* col = a < K ? &x.at(0, a) : nullptr;
    for (int i = 0; i < x.n; ++i) yy[static_cast<std::size_t>(S) * i + a] = col ? col[i] : 0.0f;
  }
  return yy;
}

// g (n by k, column by column) from the interleaved gradient.
template <int K, int S>
void deinterleave(const float* gg, int n, float* g) {
  for (int a = 0; a < K; ++a)
    for (int i = 0; i < n; ++i)
      g[static_cast<std::size_t>(a) * n + i] = gg[static_cast<std::size_t>(S) * i + a];
}

// The coordinate differences of the len pairs from pp, hi minus lo, two by two into diff.
inline void differences2(const float* yy, const Pair* pp, std::size_t len, float* diff) {
#pragma GCC unroll 4
  for (std::size_t j = 0; j < len; ++j) {
    const Pair pr = pp[j];
    store2(diff + 2 * j, _mm_sub_ps(load2(yy + 2 * static_cast<std::size_t>(pr.hi)),
                                    load2(yy + 2 * static_cast<std::size_t>(pr.lo))));
  }
}

// The steps of a block of pairs added into the gradients of their two points in pair
// order (two or four floats a point, the steps laid out the same way).
inline void addSteps2(float* gg, const Pair* pp, std::size_t len, const float* steps) {
#pragma GCC unroll 4
  for (std::size_t j = 0; j < len; ++j) {
    const Pair pr = pp[j];
    const __m128 step = load2(steps + 2 * j);
    float* gLo = gg + 2 * static_cast<std::size_t>(pr.lo);
    float* gHi = gg + 2 * static_cast<std::size_t>(pr.hi);
    store2(gLo, _mm_add_ps(load2(gLo), step));
    store2(gHi, _mm_sub_ps(load2(gHi), step));
  }
}

inline void addSteps4(float* gg, const Pair* pp, std::size_t len, const float* steps) {
#pragma GCC unroll 4
  for (std::size_t j = 0; j < len; ++j) {
    const Pair pr = pp[j];
    const __m128 step = _mm_load_ps(steps + 4 * j);
    float* gLo = gg + 4 * static_cast<std::size_t>(pr.lo);
    float* gHi = gg + 4 * static_cast<std::size_t>(pr.hi);
    _mm_storeu_ps(gLo, _mm_add_ps(_mm_loadu_ps(gLo), step));
    _mm_storeu_ps(gHi, _mm_sub_ps(_mm_loadu_ps(gHi), step));
  }
}

// Three or four axes: four floats per point, so that one 16-byte read serves a point.
inline void differences4(const float* yy, const Pair* pp, std::size_t len, float* diff) {
#pragma GCC unroll 4
  for (std::size_t j = 0; j < len; ++j) {
    const Pair pr = pp[j];
    _mm_store_ps(diff + 4 * j, _mm_sub_ps(_mm_loadu_ps(yy + 4 * static_cast<std::size_t>(pr.hi)),
                                          _mm_loadu_ps(yy + 4 * static_cast<std::size_t>(pr.lo))));
  }
}

// Eight pairs at a time: the squares, their sums and the square roots of eight pairs
// side by side, each pair's arithmetic that of the one-pair code.
#define FW_NMS_TARGET8 __attribute__((target("avx2")))

// The first count (< 8) floats from p, the other lanes fill.
FW_NMS_TARGET8 inline __m256 loadPart(const float* p, std::size_t count, float fill) {
  alignas(32) float t[8];
  for (std::size_t i = 0; i < 8; ++i) t[i] = i < count ? p[i] : fill;
  return _mm256_load_ps(t);
}
FW_NMS_TARGET8 inline void storePart(float* p, __m256 v, std::size_t count) {
  alignas(32) float t[8];
  _mm256_store_ps(t, v);
  std::copy_n(t, count, p);
}

FW_NMS_TARGET8 void cfgdist2Wide(const Config& x, std::span<const Pair> pairs,
                                 std::span<float> dist, KernelRoom& room) {
  const float* yy = interleave<2, 2>(x, room);
  alignas(32) float diff[2 * kBlock] = {};
  const __m256 zero = _mm256_setzero_ps();
  const std::size_t m = pairs.size();
  for (std::size_t b0 = 0; b0 < m; b0 += kBlock) {
    const std::size_t len = std::min(kBlock, m - b0);
    differences2(yy, pairs.data() + b0, len, diff);
    for (std::size_t j = 0; j < len; j += 8) {
      const __m256 v0 = _mm256_load_ps(diff + 2 * j);
      const __m256 v1 = _mm256_load_ps(diff + 2 * j + 8);
      const __m256 sq0 = _mm256_mul_ps(v0, v0);
      const __m256 sq1 = _mm256_mul_ps(v1, v1);
      // Pairs 0 1 4 5 | 2 3 6 7: the first axis, then the second.
      const __m256 sum =
          _mm256_add_ps(_mm256_add_ps(zero, _mm256_shuffle_ps(sq0, sq1, _MM_SHUFFLE(2, 0, 2, 0))),
                        _mm256_shuffle_ps(sq0, sq1, _MM_SHUFFLE(3, 1, 3, 1)));
      const __m256 r = _mm256_castpd_ps(
          _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_sqrt_ps(sum)), _MM_SHUFFLE(3, 1, 2, 0)));
      if (len - j >= 8)
        _mm256_storeu_ps(dist.data() + b0 + j, r);
      else
        storePart(dist.data() + b0 + j, r, len - j);
    }
  }
}

// Eight pairs of four floats (pair 2r + l in half l of v[r]) to four vectors of one
// axis each, and back: element 4l + r of v[a] is then axis a of pair 2r + l.
FW_NMS_TARGET8 inline void transpose4(__m256 v[4]) {
  const __m256 t0 = _mm256_unpacklo_ps(v[0], v[1]), t1 = _mm256_unpackhi_ps(v[0], v[1]);
  const __m256 t2 = _mm256_unpacklo_ps(v[2], v[3]), t3 = _mm256_unpackhi_ps(v[2], v[3]);
  const __m256d d0 = _mm256_castps_pd(t0), d1 = _mm256_castps_pd(t1);
  const __m256d d2 = _mm256_castps_pd(t2), d3 = _mm256_castps_pd(t3);
  v[0] = _mm256_castpd_ps(_mm256_unpacklo_pd(d0, d2));
  v[1] = _mm256_castpd_ps(_mm256_unpackhi_pd(d0, d2));
  v[2] = _mm256_castpd_ps(_mm256_unpacklo_pd(d1, d3));
  v[3] = _mm256_castpd_ps(_mm256_unpackhi_pd(d1, d3));
}
// Pair order to the transposed order, and back.
FW_NMS_TARGET8 inline __m256 transposedOrder(__m256 v) {
  return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
}
FW_NMS_TARGET8 inline __m256 pairOrder(__m256 v) {
  return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

template <int K>
FW_NMS_TARGET8 void cfgdist4Wide(const Config& x, std::span<const Pair> pairs,
                                 std::span<float> dist, KernelRoom& room) {
  const float* yy = interleave<K, 4>(x, room);
  alignas(32) float diff[4 * kBlock] = {};
  const std::size_t m = pairs.size();
  for (std::size_t b0 = 0; b0 < m; b0 += kBlock) {
    const std::size_t len = std::min(kBlock, m - b0);
    differences4(yy, pairs.data() + b0, len, diff);
    for (std::size_t j = 0; j < len; j += 8) {
      __m256 v[4];
      for (int r = 0; r < 4; ++r) {
        const __m256 e = _mm256_load_ps(diff + 4 * j + 8 * r);
        v[r] = _mm256_mul_ps(e, e);
      }
      transpose4(v);
      __m256 sum = _mm256_setzero_ps();
      for (int a = 0; a < K; ++a) sum = _mm256_add_ps(sum, v[a]);
      const __m256 r = pairOrder(_mm256_sqrt_ps(sum));
      if (len - j >= 8)
        _mm256_storeu_ps(dist.data() + b0 + j, r);
      else
        storePart(dist.data() + b0 + j, r, len - j);
    }
  }
}
#endif
}  // namespace

void cfgdist(const Config& x, std::span<const Pair> pairs, std::span<float> dist) {
  KernelRoom room;
  cfgdist(x, pairs, dist, room);
}

void cfgdist(const Config& x, std::span<const Pair> pairs, std::span<float> dist,
             [[maybe_unused]] KernelRoom& room) {
#ifdef FW_NMS_WIDE
  if (path() == KernelPath::Wide && x.k >= 2 && x.k <= 4) {
    if (x.k == 2)
      cfgdist2Wide(x, pairs, dist, room);
    else if (x.k == 3)
      cfgdist4Wide<3>(x, pairs, dist, room);
    else
      cfgdist4Wide<4>(x, pairs, dist, room);
    return;
  }
  if (path() != KernelPath::Baseline) {
    switch (x.k) {
      case 1:
        cfgdistWide<1>(x, pairs, dist);
        return;
      case 2:
        cfgdistWide<2>(x, pairs, dist);
        return;
      case 3:
        cfgdistWide<3>(x, pairs, dist);
        return;
      case 4:
        cfgdistWide<4>(x, pairs, dist);
        return;
      case 5:
        cfgdistWide<5>(x, pairs, dist);
        return;
      default:
        cfgdistWide<6>(x, pairs, dist);
        return;
    }
  }
#endif
  switch (x.k) {
    case 1:
      cfgdistK<1>(x, pairs, dist);
      break;
    case 2:
      cfgdistK<2>(x, pairs, dist);
      break;
    case 3:
      cfgdistK<3>(x, pairs, dist);
      break;
    case 4:
      cfgdistK<4>(x, pairs, dist);
      break;
    case 5:
      cfgdistK<5>(x, pairs, dist);
      break;
    default:
      cfgdistK<6>(x, pairs, dist);
      break;
  }
}

StressSums stress1(std::span<const float> dist, std::span<const float> dhat) {
  float raw = 0.0f;
  float tot = 0.0f;
  const std::size_t m = dist.size();
  for (std::size_t q = 0; q < m; ++q) {
    const float e = dist[q] - dhat[q];
    raw += e * e;
    tot += dist[q] * dist[q];
  }
  return {raw, tot, std::sqrt(raw / tot)};
}

StressSums stress1(std::span<const float> dist, std::span<const MonotBlock> blocks) {
  float raw = 0.0f;
  float tot = 0.0f;
  const float* d = dist.data();
  for (const MonotBlock& blk : blocks) {
    const float fit = blk.mean;
    const float* const end = d + blk.count;
    for (; d != end; ++d) {
      const float e = *d - fit;
      raw += e * e;
      tot += *d * *d;
    }
  }
  return {raw, tot, std::sqrt(raw / tot)};
}

namespace {

// A zero configuration distance is replaced by this before the gradient divides by it.
constexpr float kZeroDistance = 0.000001f;

// The disparities of the gradient, block of pairs after block of pairs in pair order:
// at(q0, len) gives those of pairs q0..q0+len-1.
struct FromArray {
  const float* dhat;
  const float* at(std::size_t q0, std::size_t /*len*/) const { return dhat + q0; }
};

// The same spread from the fitted blocks into a buffer that stays in first-level cache.
// Each block's value goes out sixteen copies at a time (the buffer has room for the
// copies past its end), so a short block costs one pass and a predictable branch.
struct FromBlocks {
  static constexpr std::size_t kCopies = 16;
  const MonotBlock* next;
  std::size_t left = 0;  // pairs of the current block not yet given out
  float fit = 0.0f;
  alignas(64) float buf[kBlock + kCopies];
  explicit FromBlocks(const MonotBlock* first) : next(first) {}
  const float* at(std::size_t /*q0*/, std::size_t len) {
    for (std::size_t filled = 0; filled < len;) {
      if (left == 0) {
        fit = next->mean;
        left = static_cast<std::size_t>(next->count);
        ++next;
      }
      const std::size_t take = std::min(left, len - filled);
      std::size_t f = 0;
      do {
        std::fill_n(buf + filled + f, kCopies, fit);
        f += kCopies;
      } while (f < take);
      filled += take;
      left -= take;
    }
    return buf;
  }
};

template <int K, class Disparities>
void gradientK(const Config& y, std::span<const Pair> pairs, std::span<float> dist,
               Disparities& disp, float s, float sRaw, float sTot, float* g) {
  const float* yc[K];
  float* gc[K];
  for (int a = 0; a < K; ++a) {
    yc[a] = &y.at(0, a);
    gc[a] = g + static_cast<std::size_t>(a) * y.n;
    std::fill(gc[a], gc[a] + y.n, 0.0f);
  }
  const std::size_t m = pairs.size();
  for (std::size_t b0 = 0; b0 < m; b0 += kBlock) {
    const std::size_t len = std::min(kBlock, m - b0);
    const float* const dh = disp.at(b0, len);
    for (std::size_t j = 0; j < len; ++j) {
      const std::size_t q = b0 + j;
      float d = dist[q];
      if (d == 0.0f) {
        d = kZeroDistance;
        dist[q] = d;
      }
      const float w = (d - dh[j]) * s / sRaw - d * s / sTot;
      const Pair pr = pairs[q];
#pragma GCC unroll 6  // as in the distances: no per-pair reads of the column pointers
      for (int a = 0; a < K; ++a) {
        const float step = w * (yc[a][pr.hi] - yc[a][pr.lo]) / d;
        gc[a][pr.lo] += step;
        gc[a][pr.hi] -= step;
      }
    }
  }
}

#ifdef FW_NMS_WIDE
// One, five or six axes: the gradient in blocks of pairs, the coordinate differences
// pair by pair, the weights and the steps eight pairs at a time, then the steps added
// into g in pair order.
template <int K, class Disparities>
__attribute__((target("avx2"))) void gradientWide(const Config& y, std::span<const Pair> pairs,
                                                  std::span<float> dist, Disparities& disp, float s,
                                                  float sRaw, float sTot, float* g) {
  alignas(32) float steps[K][kBlock];
  const float* yc[K];
  float* gc[K];
  for (int a = 0; a < K; ++a) {
    yc[a] = &y.at(0, a);
    gc[a] = g + static_cast<std::size_t>(a) * y.n;
    std::fill(gc[a], gc[a] + y.n, 0.0f);
  }
  const __m256 vs = _mm256_set1_ps(s), vRaw = _mm256_set1_ps(sRaw), vTot = _mm256_set1_ps(sTot);
  const __m256 vZero = _mm256_setzero_ps(), vTiny = _mm256_set1_ps(kZeroDistance);
  const std::size_t m = pairs.size();
  const Pair* pp = pairs.data();
  float* dd = dist.data();
  for (std::size_t b0 = 0; b0 < m; b0 += kBlock) {
    const std::size_t len = std::min(kBlock, m - b0);
    const std::size_t len8 = len - len % 8;
    const float* const dh = disp.at(b0, len);
    for (std::size_t j = 0; j < len; ++j) {
      const Pair pr = pp[b0 + j];
#pragma GCC unroll 6
      for (int a = 0; a < K; ++a) steps[a][j] = yc[a][pr.hi] - yc[a][pr.lo];
    }
    for (std::size_t j = 0; j < len8; j += 8) {
      const std::size_t q = b0 + j;
      __m256 d = _mm256_loadu_ps(dd + q);
      const __m256 zero = _mm256_cmp_ps(d, vZero, _CMP_EQ_OQ);
      if (_mm256_movemask_ps(zero) != 0) {  // rare: coincident points
        d = _mm256_blendv_ps(d, vTiny, zero);
        _mm256_storeu_ps(dd + q, d);
      }
      const __m256 w = _mm256_sub_ps(
          _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(d, _mm256_loadu_ps(dh + j)), vs), vRaw),
          _mm256_div_ps(_mm256_mul_ps(d, vs), vTot));
      for (int a = 0; a < K; ++a)
        _mm256_store_ps(&steps[a][j],
                        _mm256_div_ps(_mm256_mul_ps(w, _mm256_load_ps(&steps[a][j])), d));
    }
    for (std::size_t j = len8; j < len; ++j) {
      const std::size_t q = b0 + j;
      float d = dd[q];
      if (d == 0.0f) {
        d = kZeroDistance;
        dd[q] = d;
      }
      const float w = (d - dh[j]) * s / sRaw - d * s / sTot;
      for (int a = 0; a < K; ++a) steps[a][j] = w * steps[a][j] / d;
    }
    for (std::size_t j = 0; j < len; ++j) {
      const Pair pr = pp[b0 + j];
#pragma GCC unroll 6
      for (int a = 0; a < K; ++a) {
        gc[a][pr.lo] += steps[a][j];
        gc[a][pr.hi] -= steps[a][j];
      }
    }
  }
}

// The weights of pairs j..j+7 of a block, with coincident distances replaced (in dist
// too); d gets the distances, count (< 8 at the end of a block) the pairs that are real.
FW_NMS_TARGET8 inline __m256 weights8(float* dist, const float* dh, std::size_t count, __m256& d,
                                      __m256 vs, __m256 vRaw, __m256 vTot) {
  const bool full = count >= 8;
  d = full ? _mm256_loadu_ps(dist) : loadPart(dist, count, 1.0f);
  const __m256 zero = _mm256_cmp_ps(d, _mm256_setzero_ps(), _CMP_EQ_OQ);
  if (_mm256_movemask_ps(zero) != 0) {  // rare: coincident points
    d = _mm256_blendv_ps(d, _mm256_set1_ps(kZeroDistance), zero);
    if (full)
      _mm256_storeu_ps(dist, d);
    else
      storePart(dist, d, count);
  }
  const __m256 h = full ? _mm256_loadu_ps(dh) : loadPart(dh, count, 0.0f);
  return _mm256_sub_ps(_mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(d, h), vs), vRaw),
                       _mm256_div_ps(_mm256_mul_ps(d, vs), vTot));
}

template <class Disparities>
FW_NMS_TARGET8 void gradient2Wide(const Config& y, std::span<const Pair> pairs,
                                  std::span<float> dist, Disparities& disp, float s, float sRaw,
                                  float sTot, float* g, KernelRoom& room) {
  const float* yy = interleave<2, 2>(y, room);
  float* gg = room.g.data();
  std::fill_n(gg, 2 * static_cast<std::size_t>(y.n), 0.0f);
  alignas(32) float steps[2 * kBlock] = {};
  const __m256 vs = _mm256_set1_ps(s), vRaw = _mm256_set1_ps(sRaw), vTot = _mm256_set1_ps(sTot);
  const std::size_t m = pairs.size();
  const Pair* pp = pairs.data();
  for (std::size_t b0 = 0; b0 < m; b0 += kBlock) {
    const std::size_t len = std::min(kBlock, m - b0);
    const float* const dh = disp.at(b0, len);
    differences2(yy, pp + b0, len, steps);
    for (std::size_t j = 0; j < len; j += 8) {
      __m256 d;
      const __m256 w = weights8(dist.data() + b0 + j, dh + j, len - j, d, vs, vRaw, vTot);
      // Each weight and distance twice, for the pair's two axes: pairs 0-3, then 4-7.
      const __m256 wLo = _mm256_unpacklo_ps(w, w), wHi = _mm256_unpackhi_ps(w, w);
      const __m256 dLo = _mm256_unpacklo_ps(d, d), dHi = _mm256_unpackhi_ps(d, d);
      float* st = steps + 2 * j;
      _mm256_store_ps(st, _mm256_div_ps(_mm256_mul_ps(_mm256_permute2f128_ps(wLo, wHi, 0x20),
                                                      _mm256_load_ps(st)),
                                        _mm256_permute2f128_ps(dLo, dHi, 0x20)));
      _mm256_store_ps(st + 8, _mm256_div_ps(_mm256_mul_ps(_mm256_permute2f128_ps(wLo, wHi, 0x31),
                                                          _mm256_load_ps(st + 8)),
                                            _mm256_permute2f128_ps(dLo, dHi, 0x31)));
    }
    addSteps2(gg, pp + b0, len, steps);
  }
  deinterleave<2, 2>(gg, y.n, g);
}

template <int K, class Disparities>
FW_NMS_TARGET8 void gradient4Wide(const Config& y, std::span<const Pair> pairs,
                                  std::span<float> dist, Disparities& disp, float s, float sRaw,
                                  float sTot, float* g, KernelRoom& room) {
  const float* yy = interleave<K, 4>(y, room);
  float* gg = room.g.data();
  std::fill_n(gg, 4 * static_cast<std::size_t>(y.n), 0.0f);
  alignas(32) float steps[4 * kBlock] = {};
  const __m256 vs = _mm256_set1_ps(s), vRaw = _mm256_set1_ps(sRaw), vTot = _mm256_set1_ps(sTot);
  const std::size_t m = pairs.size();
  const Pair* pp = pairs.data();
  for (std::size_t b0 = 0; b0 < m; b0 += kBlock) {
    const std::size_t len = std::min(kBlock, m - b0);
    const float* const dh = disp.at(b0, len);
    differences4(yy, pp + b0, len, steps);
    for (std::size_t j = 0; j < len; j += 8) {
      __m256 d;
      const __m256 w = weights8(dist.data() + b0 + j, dh + j, len - j, d, vs, vRaw, vTot);
      const __m256 wT = transposedOrder(w), dT = transposedOrder(d);
      float* st = steps + 4 * j;
      __m256 v[4];
      for (int r = 0; r < 4; ++r) v[r] = _mm256_load_ps(st + 8 * r);
      transpose4(v);
      for (int a = 0; a < 4; ++a)
        v[a] = a < K ? _mm256_div_ps(_mm256_mul_ps(wT, v[a]), dT) : _mm256_setzero_ps();
      transpose4(v);
      for (int r = 0; r < 4; ++r) _mm256_store_ps(st + 8 * r, v[r]);
    }
    addSteps4(gg, pp + b0, len, steps);
  }
  deinterleave<K, 4>(gg, y.n, g);
}
#endif

template <class Disparities>
void gradientOf(const Config& y, std::span<const Pair> pairs, std::span<float> dist,
                Disparities& disp, const StressSums& sums, float* g,
                [[maybe_unused]] KernelRoom& room) {
  const float s = sums.stress;
  const float sRaw = sums.raw;
  const float sTot = sums.total;
#ifdef FW_NMS_WIDE
  if (path() == KernelPath::Wide && y.k >= 2 && y.k <= 4) {
    if (y.k == 2)
      gradient2Wide(y, pairs, dist, disp, s, sRaw, sTot, g, room);
    else if (y.k == 3)
      gradient4Wide<3>(y, pairs, dist, disp, s, sRaw, sTot, g, room);
    else
      gradient4Wide<4>(y, pairs, dist, disp, s, sRaw, sTot, g, room);
    return;
  }
  if (path() != KernelPath::Baseline) {
    switch (y.k) {
      case 1:
        gradientWide<1>(y, pairs, dist, disp, s, sRaw, sTot, g);
        return;
      case 2:
        gradientWide<2>(y, pairs, dist, disp, s, sRaw, sTot, g);
        return;
      case 3:
        gradientWide<3>(y, pairs, dist, disp, s, sRaw, sTot, g);
        return;
      case 4:
        gradientWide<4>(y, pairs, dist, disp, s, sRaw, sTot, g);
        return;
      case 5:
        gradientWide<5>(y, pairs, dist, disp, s, sRaw, sTot, g);
        return;
      default:
        gradientWide<6>(y, pairs, dist, disp, s, sRaw, sTot, g);
        return;
    }
  }
#endif
  switch (y.k) {
    case 1:
      gradientK<1>(y, pairs, dist, disp, s, sRaw, sTot, g);
      break;
    case 2:
      gradientK<2>(y, pairs, dist, disp, s, sRaw, sTot, g);
      break;
    case 3:
      gradientK<3>(y, pairs, dist, disp, s, sRaw, sTot, g);
      break;
    case 4:
      gradientK<4>(y, pairs, dist, disp, s, sRaw, sTot, g);
      break;
    case 5:
      gradientK<5>(y, pairs, dist, disp, s, sRaw, sTot, g);
      break;
    default:
      gradientK<6>(y, pairs, dist, disp, s, sRaw, sTot, g);
      break;
  }
}

}  // namespace

void gradient(const Config& y, std::span<const Pair> pairs, std::span<float> dist,
              std::span<const float> dhat, const StressSums& sums, float* g) {
  KernelRoom room;
  FromArray disp{dhat.data()};
  gradientOf(y, pairs, dist, disp, sums, g, room);
}

void gradient(const Config& y, std::span<const Pair> pairs, std::span<float> dist,
              std::span<const MonotBlock> blocks, const StressSums& sums, float* g) {
  KernelRoom room;
  gradient(y, pairs, dist, blocks, sums, g, room);
}

void gradient(const Config& y, std::span<const Pair> pairs, std::span<float> dist,
              std::span<const MonotBlock> blocks, const StressSums& sums, float* g,
              KernelRoom& room) {
  FromBlocks disp(blocks.data());
  gradientOf(y, pairs, dist, disp, sums, g, room);
}

}  // namespace fw::nms

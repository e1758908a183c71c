// The NMS configuration kernel: normalisation, configuration distances and the
// stress and its gradient (the monotone regression is in monot.cpp). Every
// loop runs over the pairs in ranked order in single precision.
#include "fenwix/nms/kernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FW_NMS_WIDE 1
#endif

namespace fw::nms {

namespace {

bool detectWide() {
#ifdef FW_NMS_WIDE
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

const bool kWideAvailable = detectWide();
std::atomic<int> gPath{static_cast<int>(kWideAvailable ? KernelPath::Wide : KernelPath::Baseline)};

bool wide() { return gPath.load(std::memory_order_relaxed) == static_cast<int>(KernelPath::Wide); }

}  // namespace

bool wideKernelAvailable() { return kWideAvailable; }
KernelPath kernelPath() { return static_cast<KernelPath>(gPath.load()); }
void setKernelPath(KernelPath path) {
  gPath.store(static_cast<int>(path == KernelPath::Wide && kWideAvailable ? KernelPath::Wide
                                                                          : KernelPath::Baseline));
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
// Pairs in blocks that stay in the first-level cache: the sums of squares pair by
// pair, then their square roots eight at a time.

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
    for (; p + 8 <= end; p += 8) _mm256_storeu_ps(out + p, _mm256_sqrt_ps(_mm256_loadu_ps(out + p)));
    for (; p < end; ++p) out[p] = std::sqrt(out[p]);
  }
}
#endif
}  // namespace

void cfgdist(const Config& x, std::span<const Pair> pairs, std::span<float> dist) {
#ifdef FW_NMS_WIDE
  if (wide()) {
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
    case 1: cfgdistK<1>(x, pairs, dist); break;
    case 2: cfgdistK<2>(x, pairs, dist); break;
    case 3: cfgdistK<3>(x, pairs, dist); break;
    case 4: cfgdistK<4>(x, pairs, dist); break;
    case 5: cfgdistK<5>(x, pairs, dist); break;
    default: cfgdistK<6>(x, pairs, dist); break;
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
struct FromBlocks {
  const MonotBlock* next;
  std::size_t left = 0;  // pairs of the current block not yet given out
  float fit = 0.0f;
  alignas(32) float buf[kBlock];
  explicit FromBlocks(const MonotBlock* first) : next(first) {}
  const float* at(std::size_t /*q0*/, std::size_t len) {
    for (std::size_t filled = 0; filled < len;) {
      if (left == 0) {
        fit = next->mean;
        left = static_cast<std::size_t>(next->count);
        ++next;
      }
      const std::size_t take = std::min(left, len - filled);
      std::fill_n(buf + filled, take, fit);
      filled += take;
      left -= take;
    }
    return buf;
  }
};

template <int K, class Disparities>
void gradientK(const Config& y, std::span<const Pair> pairs, std::span<float> dist, Disparities& disp, float s,
               float sRaw, float sTot, float* g) {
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
// The gradient in blocks of pairs: the coordinate differences pair by pair, the
// weights and the steps eight pairs at a time, then the steps added into g in pair order.
template <int K, class Disparities>
__attribute__((target("avx2"))) void gradientWide(const Config& y, std::span<const Pair> pairs,
                                                    std::span<float> dist, Disparities& disp, float s, float sRaw,
                                                    float sTot, float* g) {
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
      const __m256 w = _mm256_sub_ps(_mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(d, _mm256_loadu_ps(dh + j)), vs), vRaw),
                                     _mm256_div_ps(_mm256_mul_ps(d, vs), vTot));
      for (int a = 0; a < K; ++a)
        _mm256_store_ps(&steps[a][j], _mm256_div_ps(_mm256_mul_ps(w, _mm256_load_ps(&steps[a][j])), d));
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
#endif

template <class Disparities>
void gradientOf(const Config& y, std::span<const Pair> pairs, std::span<float> dist, Disparities& disp,
                const StressSums& sums, float* g) {
  const float s = sums.stress;
  const float sRaw = sums.raw;
  const float sTot = sums.total;
#ifdef FW_NMS_WIDE
  if (wide()) {
    switch (y.k) {
      case 1: gradientWide<1>(y, pairs, dist, disp, s, sRaw, sTot, g); return;
      case 2: gradientWide<2>(y, pairs, dist, disp, s, sRaw, sTot, g); return;
      case 3: gradientWide<3>(y, pairs, dist, disp, s, sRaw, sTot, g); return;
      case 4: gradientWide<4>(y, pairs, dist, disp, s, sRaw, sTot, g); return;
      case 5: gradientWide<5>(y, pairs, dist, disp, s, sRaw, sTot, g); return;
      default: gradientWide<6>(y, pairs, dist, disp, s, sRaw, sTot, g); return;
    }
  }
#endif
  switch (y.k) {
    case 1: gradientK<1>(y, pairs, dist, disp, s, sRaw, sTot, g); break;
    case 2: gradientK<2>(y, pairs, dist, disp, s, sRaw, sTot, g); break;
    case 3: gradientK<3>(y, pairs, dist, disp, s, sRaw, sTot, g); break;
    case 4: gradientK<4>(y, pairs, dist, disp, s, sRaw, sTot, g); break;
    case 5: gradientK<5>(y, pairs, dist, disp, s, sRaw, sTot, g); break;
    default: gradientK<6>(y, pairs, dist, disp, s, sRaw, sTot, g); break;
  }
}

}  // namespace

void gradient(const Config& y, std::span<const Pair> pairs, std::span<float> dist,
              std::span<const float> dhat, const StressSums& sums, float* g) {
  FromArray disp{dhat.data()};
  gradientOf(y, pairs, dist, disp, sums, g);
}

void gradient(const Config& y, std::span<const Pair> pairs, std::span<float> dist,
              std::span<const MonotBlock> blocks, const StressSums& sums, float* g) {
  FromBlocks disp(blocks.data());
  gradientOf(y, pairs, dist, disp, sums, g);
}

}  // namespace fw::nms

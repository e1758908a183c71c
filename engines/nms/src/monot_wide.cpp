// Sixteen stretches of the monotone regression at a time, one in each lane of the
// 512-bit instructions. Each lane runs the up-and-down blocks regression of its own
// stretch step by step, without branches: a step tests the current block upward
// (against the pending starting block) and downward (against the top of its stack)
// and does at most one merge, one push or one pop, so every lane makes exactly the
// merges, and adds exactly the sums, that the one-at-a-time code makes for it. The
// top levels of each lane's stack live in registers; deeper blocks spill to the
// lane's own part of work (the blocks of a stretch never outnumber its elements).
// The entry points below pick these or the eight lanes of monot_wide8.cpp by the
// kernel path.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "fenwix/nms/monot.h"
#include "monot_lanes.h"
#include "monot_lanes8.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define FW_NMS_LANES 1
#endif

namespace fw::nms {

#ifdef FW_NMS_LANES

namespace {

constexpr int kLanes = 16;

// The lanes the process's kernel path runs: sixteen on the sixteen-pair path where the
// machine has them, eight on the eight-pair path (or the sixteen-pair one without them),
// none one pair at a time.
int laneWidth() {
  static const bool has16 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma");
  switch (kernelPath()) {
    case KernelPath::Wide16:
      if (has16) return 16;
      [[fallthrough]];
    case KernelPath::Wide:
      return lanes8::available() ? 8 : 0;
    case KernelPath::Baseline:
      break;
  }
  return 0;
}

// Conversions in their masked forms: the plain forms start from an undefined register,
// which the compiler takes for a read of an uninitialised value.
__attribute__((target("avx512f"))) inline __m512 toFloat(__m512i x) {
  return _mm512_maskz_cvtepi32_ps(static_cast<__mmask16>(0xFFFF), x);
}
constexpr int kLevels = 6;  // stack levels kept in registers

// The state of all lanes as plain arrays, for the steps that start and end stretches.
struct alignas(64) LaneState : lanes::LaneArrays<kLanes, kLevels> {
  __mmask16 mA = 0, mE = 0, nan = 0;
  __mmask16 spilled = 0;  // lanes with blocks spilled to memory
};

void laneStart(LaneState& s, int lane, const MonotStretch& st, int job, const PackedBlock* blocks) {
  const auto bit = static_cast<__mmask16>(1u << lane);
  s.mA &= static_cast<__mmask16>(~bit);
  s.mE &= static_cast<__mmask16>(~bit);
  s.nan &= static_cast<__mmask16>(~bit);
  s.spilled &= static_cast<__mmask16>(~bit);
  if (lanes::startLane(s, lane, st, job, blocks))
    s.mA |= bit;
  else
    s.mE |= bit;
}

void laneFinish(LaneState& s, int lane, MonotBlock* work, MonotStretch& st) {
  lanes::finishLane(s, lane, work, st, (s.nan >> lane & 1u) != 0);
}

}  // namespace

__attribute__((target("avx512f"))) static bool runLanes(std::span<MonotBlock> work,
                                                        std::span<const PackedBlock> blockSpan,
                                                        std::span<MonotStretch> stretches) {
  const PackedBlock* const blocks = blockSpan.data();
  const auto* const packed = reinterpret_cast<const long long*>(blocks);
  float* const wf = reinterpret_cast<float*>(work.data());
  auto* const wi = reinterpret_cast<std::int32_t*>(work.data());
  static_assert(sizeof(MonotBlock) == 3 * sizeof(float));

  LaneState s{};
  s.job.fill(-1);
  std::size_t queued = 0;
  for (int lane = 0; lane < kLanes && queued < stretches.size(); ++lane, ++queued)
    laneStart(s, lane, stretches[queued], static_cast<int>(queued), blocks);

  const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1),
                three = _mm512_set1_epi32(3);
  const __m512i levels = _mm512_set1_epi32(kLevels);
  const __m512i evenHalves =
      _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  const __m512i oddHalves =
      _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
  for (;;) {
    __m512 cS = _mm512_load_ps(s.cS.data()), cM = _mm512_load_ps(s.cM.data());
    __m512 pS = _mm512_load_ps(s.pS.data()), pM = _mm512_load_ps(s.pM.data());
    __m512 qS = _mm512_load_ps(s.qS.data()), qM = _mm512_load_ps(s.qM.data());
    __m512i qC = _mm512_load_si512(s.qC.data());
    __m512 tM = _mm512_load_ps(s.tM.data()), bMin = _mm512_load_ps(s.bMin.data());
    __m512 eMax = _mm512_load_ps(s.eMax.data());
    __m512i cC = _mm512_load_si512(s.cC.data()), pC = _mm512_load_si512(s.pC.data());
    __m512i rd = _mm512_load_si512(s.rd.data()), nxt = _mm512_load_si512(s.nxt.data());
    __m512i end = _mm512_load_si512(s.end.data());
    __m512 lS[kLevels];
    __m512i lC[kLevels];
#pragma GCC unroll 16
    for (int i = 0; i < kLevels; ++i) {
      lS[i] = _mm512_load_ps(s.lS[i].data());
      lC[i] = _mm512_load_si512(s.lC[i].data());
    }
    __mmask16 mA = s.mA, mE = s.mE, nan = s.nan, spilled = s.spilled;
    __mmask16 done = 0;
    while (done == 0 && (mA | mE) != 0) {
      // Up: a lane with a pending block merges it unless it lies strictly above the
      // current mean. Not-less-than comparisons are true on NaN, as !(a < b) is.
      const __mmask16 upV = _mm512_mask_cmp_ps_mask(mA, cM, pM, _CMP_NLT_UQ);
      {
        const __m512 uS = _mm512_add_ps(cS, pS);
        const __m512i uC = _mm512_add_epi32(cC, pC);
        cS = _mm512_mask_mov_ps(cS, upV, uS);
        cC = _mm512_mask_mov_epi32(cC, upV, uC);
        cM = _mm512_mask_div_ps(cM, upV, uS, toFloat(uC));
      }
      // Down: every lane tests its (possibly merged) block against the top of its stack
      // once; at the end of a stretch the upward test would meet the next stretch.
      const __mmask16 active = static_cast<__mmask16>(mA | mE);
      const __mmask16 hasTop = _mm512_cmpgt_epi32_mask(rd, zero);
      const __mmask16 bottom = static_cast<__mmask16>(active & ~hasTop);
      // The least and greatest means tested; a NaN among them marks the lane, so that its
      // edges fail (the minimum and maximum instructions would pass over it).
      nan = static_cast<__mmask16>(nan | _mm512_mask_cmp_ps_mask(active, cM, cM, _CMP_UNORD_Q));
      bMin = _mm512_mask_min_ps(bMin, bottom, bMin, cM);
      eMax = _mm512_mask_max_ps(eMax, mE, eMax, cM);
      const __mmask16 downV =
          _mm512_mask_cmp_ps_mask(static_cast<__mmask16>(active & hasTop), tM, cM, _CMP_NLT_UQ);
      const __mmask16 push = static_cast<__mmask16>(active & ~upV & ~downV);

      // Push: the current block becomes the top; a full register stack spills its bottom.
      const __mmask16 spill = _mm512_mask_cmpeq_epi32_mask(push, rd, levels);
      if (spill != 0) {
        // Rare: the spilled counts and the stretch starts stay in memory.
        __m512i sp = _mm512_load_si512(s.sp.data());
        const __m512i at =
            _mm512_mullo_epi32(_mm512_add_epi32(_mm512_load_si512(s.base.data()), sp), three);
        const __m512 bottomS = lS[kLevels - 1];
        const __m512i bottomC = lC[kLevels - 1];
        _mm512_mask_i32scatter_ps(wf, spill, at, bottomS, 4);
        _mm512_mask_i32scatter_ps(wf, spill, _mm512_add_epi32(at, one),
                                  _mm512_div_ps(bottomS, toFloat(bottomC)), 4);
        _mm512_mask_i32scatter_epi32(wi, spill, _mm512_add_epi32(at, _mm512_set1_epi32(2)), bottomC,
                                     4);
        _mm512_store_si512(s.sp.data(), _mm512_mask_add_epi32(sp, spill, sp, one));
        spilled = static_cast<__mmask16>(spilled | spill);
      }
      // Pop: the top merged into the current block; the next level comes up.
      {
        const __m512 dS = _mm512_add_ps(lS[0], cS);
        const __m512i dC = _mm512_add_epi32(lC[0], cC);
        cS = _mm512_mask_mov_ps(cS, downV, dS);
        cC = _mm512_mask_mov_epi32(cC, downV, dC);
        cM = _mm512_mask_div_ps(cM, downV, dS, toFloat(dC));
      }
      // The levels shift down a push and up a pop (no lane does both).
#pragma GCC unroll 16
      for (int i = 0; i + 1 < kLevels; ++i) {
        lS[i] = _mm512_mask_mov_ps(lS[i], downV, lS[i + 1]);
        lC[i] = _mm512_mask_mov_epi32(lC[i], downV, lC[i + 1]);
      }
#pragma GCC unroll 16
      for (int i = kLevels - 1; i > 0; --i) {
        lS[i] = _mm512_mask_mov_ps(lS[i], push, lS[i - 1]);
        lC[i] = _mm512_mask_mov_epi32(lC[i], push, lC[i - 1]);
      }
      lS[0] = _mm512_mask_mov_ps(lS[0], push, cS);
      lC[0] = _mm512_mask_mov_epi32(lC[0], push, cC);
      tM = _mm512_mask_mov_ps(tM, push, cM);
      rd = _mm512_mask_add_epi32(rd, static_cast<__mmask16>(push & ~spill), rd, one);
      rd = _mm512_mask_sub_epi32(rd, downV, rd, one);
      tM = _mm512_mask_div_ps(tM, downV, lS[0], toFloat(lC[0]));
      const __mmask16 refill =
          static_cast<__mmask16>(downV & spilled & _mm512_cmpeq_epi32_mask(rd, zero));
      if (refill != 0) {
        const __m512i sp = _mm512_mask_sub_epi32(_mm512_load_si512(s.sp.data()), refill,
                                                 _mm512_load_si512(s.sp.data()), one);
        _mm512_store_si512(s.sp.data(), sp);
        spilled = static_cast<__mmask16>(spilled & ~_mm512_mask_cmpeq_epi32_mask(refill, sp, zero));
        const __m512i at =
            _mm512_mullo_epi32(_mm512_add_epi32(_mm512_load_si512(s.base.data()), sp), three);
        lS[0] = _mm512_mask_i32gather_ps(lS[0], refill, at, wf, 4);
        tM = _mm512_mask_i32gather_ps(tM, refill, _mm512_add_epi32(at, one), wf, 4);
        lC[0] = _mm512_mask_i32gather_epi32(lC[0], refill,
                                            _mm512_add_epi32(at, _mm512_set1_epi32(2)), wi, 4);
        rd = _mm512_mask_mov_epi32(rd, refill, one);
      }

      // After a push from a pending block, that block is current.
      const __mmask16 aPush = static_cast<__mmask16>(mA & push);
      cS = _mm512_mask_mov_ps(cS, aPush, pS);
      cC = _mm512_mask_mov_epi32(cC, aPush, pC);
      cM = _mm512_mask_mov_ps(cM, aPush, pM);

      // Take the next starting block where the pending one was used, and read the one
      // after it ahead, so that the reading is off the chain of tests and merges.
      const __mmask16 take = static_cast<__mmask16>(upV | aPush);
      const __mmask16 atEnd = _mm512_mask_cmpge_epi32_mask(take, nxt, end);
      const __mmask16 load = static_cast<__mmask16>(take & ~atEnd);
      pS = _mm512_mask_mov_ps(pS, load, qS);
      pC = _mm512_mask_mov_epi32(pC, load, qC);
      pM = _mm512_mask_mov_ps(pM, load, qM);
      nxt = _mm512_mask_add_epi32(nxt, load, nxt, qC);
      const __mmask16 ahead = _mm512_mask_cmplt_epi32_mask(load, nxt, end);
      {
        // Each starting block is one 64-bit read: the sum in the low half, the length in
        // the high half; eight lanes a read, then the halves sorted out.
        const __m512i lo = _mm512_mask_i32gather_epi64(
            _mm512_setzero_si512(), static_cast<__mmask8>(ahead),
            _mm512_maskz_extracti64x4_epi64(static_cast<__mmask8>(0xFF), nxt, 0), packed, 8);
        const __m512i hi = _mm512_mask_i32gather_epi64(
            _mm512_setzero_si512(), static_cast<__mmask8>(ahead >> 8),
            _mm512_maskz_extracti64x4_epi64(static_cast<__mmask8>(0xFF), nxt, 1), packed, 8);
        const __m512i sums = _mm512_permutex2var_epi32(lo, evenHalves, hi);
        const __m512i counts = _mm512_permutex2var_epi32(lo, oddHalves, hi);
        qS = _mm512_mask_mov_ps(qS, ahead, _mm512_castsi512_ps(sums));
        qC = _mm512_mask_mov_epi32(qC, ahead, counts);
        const __mmask16 tied = _mm512_mask_cmpgt_epi32_mask(ahead, counts, one);
        qM = _mm512_mask_mov_ps(qM, ahead, qS);
        qM = _mm512_mask_div_ps(qM, tied, qS, toFloat(qC));
      }
      done = static_cast<__mmask16>(mE & push);
      mA = static_cast<__mmask16>((mA & downV & ~upV) | load);
      mE = static_cast<__mmask16>((mE & downV) | atEnd);
    }
    _mm512_store_ps(s.cS.data(), cS);
    _mm512_store_ps(s.cM.data(), cM);
    _mm512_store_ps(s.pS.data(), pS);
    _mm512_store_ps(s.pM.data(), pM);
    _mm512_store_ps(s.qS.data(), qS);
    _mm512_store_ps(s.qM.data(), qM);
    _mm512_store_si512(s.qC.data(), qC);
    _mm512_store_ps(s.tM.data(), tM);
    _mm512_store_ps(s.bMin.data(), bMin);
    _mm512_store_ps(s.eMax.data(), eMax);
    _mm512_store_si512(s.cC.data(), cC);
    _mm512_store_si512(s.pC.data(), pC);
    _mm512_store_si512(s.rd.data(), rd);
    _mm512_store_si512(s.nxt.data(), nxt);
#pragma GCC unroll 16
    for (int i = 0; i < kLevels; ++i) {
      _mm512_store_ps(s.lS[i].data(), lS[i]);
      _mm512_store_si512(s.lC[i].data(), lC[i]);
    }
    s.mA = mA;
    s.nan = nan;
    s.spilled = spilled;
    s.mE = mE;
    for (int lane = 0; lane < kLanes; ++lane) {
      if ((done >> lane & 1u) == 0) continue;
      laneFinish(s, lane, work.data(), stretches[static_cast<std::size_t>(s.job[lane])]);
      if (queued < stretches.size()) {
        laneStart(s, lane, stretches[queued], static_cast<int>(queued), blocks);
        ++queued;
      }
    }
    if ((s.mA | s.mE) == 0) break;
  }
  return true;
}

__attribute__((target("avx512f"))) static void pack(const float* dist, const std::int32_t* len,
                                                    PackedBlock* out, std::size_t m) {
  const __m512i first = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  const __m512i second =
      _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
  std::size_t q = 0;
  for (; q + 16 <= m; q += 16) {
    const __m512i d = _mm512_castps_si512(_mm512_loadu_ps(dist + q));
    const __m512i n = _mm512_loadu_si512(len + q);
    _mm512_storeu_si512(out + q, _mm512_permutex2var_epi32(d, first, n));
    _mm512_storeu_si512(out + q + 8, _mm512_permutex2var_epi32(d, second, n));
  }
  for (; q < m; ++q) {
    std::uint32_t bits;
    std::memcpy(&bits, dist + q, sizeof bits);
    out[q] = bits | static_cast<PackedBlock>(static_cast<std::uint32_t>(len[q])) << 32;
  }
}

bool packStartingBlocks(std::span<const float> dist, std::span<const std::int32_t> startLen,
                        std::span<const TieRun> ties, PackedBlock* out) {
  const int width = laneWidth();
  if (width == 0) return false;
  if (width == 16)
    pack(dist.data(), startLen.data(), out, dist.size());
  else
    lanes8::pack(dist.data(), startLen.data(), out, dist.size());
  for (const TieRun& r : ties) {
    if (r.start == kNoTie) break;
    float sum = dist[r.start];
    for (std::uint32_t q = r.start + 1; q < r.start + r.length; ++q) sum += dist[q];
    std::uint32_t bits;
    std::memcpy(&bits, &sum, sizeof bits);
    out[r.start] = bits | static_cast<PackedBlock>(r.length) << 32;
  }
  return true;
}

int monotLaneCount() { return laneWidth(); }
bool monotLanesAvailable() { return laneWidth() != 0; }

bool monotStretchesWide(std::span<MonotBlock> work, std::span<const PackedBlock> blocks,
                        std::span<MonotStretch> stretches) {
  switch (laneWidth()) {
    case 16:
      return runLanes(work, blocks, stretches);
    case 8:
      lanes8::solve(work, blocks, stretches);
      return true;
    default:
      return false;
  }
}

__attribute__((target("avx512f"))) static void cumulativeSums16(std::span<const float> dist,
                                                                double* cum) {
  // Eight at a time: the sums within the eight by three shifted additions, then the
  // running total carried in. The order of the additions differs from one at a time;
  // these sums only choose where to split.
  const std::size_t m = dist.size();
  const __m512i zero = _mm512_setzero_si512();
  const __m512i lastLane = _mm512_set1_epi64(7);
  __m512d carry = _mm512_setzero_pd();
  cum[0] = 0.0;
  std::size_t k = 0;
  for (; k + 8 <= m; k += 8) {
    __m512d x =
        _mm512_maskz_cvtps_pd(static_cast<__mmask8>(0xFF), _mm256_loadu_ps(dist.data() + k));
    x = _mm512_add_pd(x, _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(
                             static_cast<__mmask8>(0xFF), _mm512_castpd_si512(x), zero, 7)));
    x = _mm512_add_pd(x, _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(
                             static_cast<__mmask8>(0xFF), _mm512_castpd_si512(x), zero, 6)));
    x = _mm512_add_pd(x, _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(
                             static_cast<__mmask8>(0xFF), _mm512_castpd_si512(x), zero, 4)));
    x = _mm512_add_pd(x, carry);
    carry = _mm512_maskz_permutexvar_pd(static_cast<__mmask8>(0xFF), lastLane, x);
    _mm512_storeu_pd(cum + k + 1, x);
  }
  double c = cum[k];
  for (; k < m; ++k) {
    c += dist[k];
    cum[k + 1] = c;
  }
}

__attribute__((target("avx512f,fma"))) static std::uint32_t lowestBelow16(const double* cum,
                                                                          std::uint32_t lo,
                                                                          std::uint32_t hi,
                                                                          double slope) {
  // The first position of lo..hi where cum[k] - slope * k is least (an infinite cum never
  // is): four running minima of eight positions each, so the comparisons overlap.
  constexpr int kWays = 4;
  const __m512d vs = _mm512_set1_pd(slope);
  const __m512d step = _mm512_set1_pd(8.0 * kWays);
  __m512d kd[kWays], best[kWays], bestK[kWays];
  for (int w = 0; w < kWays; ++w) {
    kd[w] = _mm512_add_pd(_mm512_set1_pd(static_cast<double>(lo) + 8.0 * w),
                          _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7));
    best[w] = _mm512_set1_pd(std::numeric_limits<double>::infinity());
    bestK[w] = _mm512_set1_pd(-1.0);
  }
  std::uint32_t k = lo;
  for (; k + 8 * kWays <= hi + 1; k += 8 * kWays) {
#pragma GCC unroll 4
    for (int w = 0; w < kWays; ++w) {
      const __m512d c = _mm512_loadu_pd(cum + k + 8 * w);
      const __m512d level = _mm512_fnmadd_pd(vs, kd[w], c);  // fused: these levels only choose
      const __mmask8 lower = _mm512_cmp_pd_mask(level, best[w], _CMP_LT_OQ);
      best[w] = _mm512_mask_mov_pd(best[w], lower, level);
      bestK[w] = _mm512_mask_mov_pd(bestK[w], lower, kd[w]);
      kd[w] = _mm512_add_pd(kd[w], step);
    }
  }
  double bl = std::numeric_limits<double>::infinity();
  double bk = -1.0;
  for (int w = 0; w < kWays; ++w) {
    alignas(64) double lv[8], lk[8];
    _mm512_store_pd(lv, best[w]);
    _mm512_store_pd(lk, bestK[w]);
    for (int j = 0; j < 8; ++j)
      if (lk[j] >= 0.0 && (lv[j] < bl || (lv[j] == bl && lk[j] < bk))) bl = lv[j], bk = lk[j];
  }
  for (; k <= hi; ++k) {
    const double level = cum[k] - slope * k;
    if (level < bl) bl = level, bk = k;
  }
  return bk < 0.0 ? 0u : static_cast<std::uint32_t>(bk);
}

// Like the lanes themselves, these run only where there are lanes (nothing done otherwise).
void cumulativeSumsWide(std::span<const float> dist, double* cum) {
  const int width = laneWidth();
  if (width == 16)
    cumulativeSums16(dist, cum);
  else if (width == 8)
    lanes8::cumulativeSums(dist, cum);
}

std::uint32_t lowestBelowWide(const double* cum, std::uint32_t lo, std::uint32_t hi, double slope) {
  switch (laneWidth()) {
    case 16:
      return lowestBelow16(cum, lo, hi, slope);
    case 8:
      return lanes8::lowestBelow(cum, lo, hi, slope);
    default:
      return 0;
  }
}

#else

int monotLaneCount() { return 0; }
bool monotLanesAvailable() { return false; }
bool packStartingBlocks(std::span<const float>, std::span<const std::int32_t>,
                        std::span<const TieRun>, PackedBlock*) {
  return false;
}
bool monotStretchesWide(std::span<MonotBlock>, std::span<const PackedBlock>,
                        std::span<MonotStretch>) {
  return false;
}
void cumulativeSumsWide(std::span<const float>, double*) {}
std::uint32_t lowestBelowWide(const double*, std::uint32_t, std::uint32_t, double) { return 0; }

#endif

}  // namespace fw::nms

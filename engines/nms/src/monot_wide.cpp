// Eight stretches of the monotone regression at a time, one in each lane of the 256-bit
// instructions. Each lane runs the up-and-down blocks regression of its own stretch step
// by step, without branches: a step tests the current block upward (against the pending
// starting block) and downward (against the top of its stack) and does at most one
// merge, one push or one pop, so every lane makes exactly the merges, and adds exactly
// the sums, that the one-at-a-time code makes for it. The lanes' tests are kept as vector
// masks (all bits set where true), with blends for the moves. The top levels of each
// lane's stack live in registers; deeper blocks spill to the lane's own part of work
// (the blocks of a stretch never outnumber its elements), written and read lane by lane,
// as these instructions cannot scatter. The entry points at the end run the lanes on the
// eight-pair kernel path.
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "fenwix/nms/kernel.h"
#include "fenwix/nms/monot.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define FW_NMS_LANES 1
#endif

namespace fw::nms {

#ifdef FW_NMS_LANES

namespace {

// A packed starting block: its sum, length and mean (a single element's mean is itself).
inline void unpack(PackedBlock blk, float& sum, std::int32_t& count, float& mean) {
  const auto bits = static_cast<std::uint32_t>(blk);
  std::memcpy(&sum, &bits, sizeof sum);
  count = static_cast<std::int32_t>(blk >> 32);
  mean = count == 1 ? sum : sum / static_cast<float>(count);
}

// The state of all lanes as plain arrays (the lane masks are added below).
template <int Lanes, int Levels>
struct LaneArrays {
  std::array<float, Lanes> cS, cM, pS, pM, qS, qM, tM, bMin, eMax, first;
  std::array<std::int32_t, Lanes> cC, pC, qC, rd, sp, base, nxt, end;
  std::array<std::array<float, Lanes>, Levels> lS;
  std::array<std::array<std::int32_t, Lanes>, Levels> lC;
  std::array<int, Lanes> job;  // index of the lane's stretch, -1 when idle
};

// Starts a lane on a stretch: its first starting block current, the next one pending and
// the one after that read ahead. Returns whether there is a pending block (else the lane
// goes straight to its final downward merges).
template <class State>
bool startLane(State& s, int lane, const MonotStretch& st, int job, const PackedBlock* blocks) {
  const auto b = static_cast<std::int32_t>(st.begin);
  const auto e = static_cast<std::int32_t>(st.end);
  s.job[lane] = job;
  s.base[lane] = b;
  s.end[lane] = e;
  s.rd[lane] = 0;
  s.sp[lane] = 0;
  s.bMin[lane] = std::numeric_limits<float>::infinity();
  s.eMax[lane] = -std::numeric_limits<float>::infinity();
  unpack(blocks[b], s.cS[lane], s.cC[lane], s.cM[lane]);
  s.first[lane] = s.cM[lane];
  std::int32_t next = b + s.cC[lane];
  const bool pending = next < e;
  if (pending) {
    unpack(blocks[next], s.pS[lane], s.pC[lane], s.pM[lane]);
    next += s.pC[lane];
  }
  if (next < e) unpack(blocks[next], s.qS[lane], s.qC[lane], s.qM[lane]);
  s.nxt[lane] = next;
  return pending;
}

// Writes out a finished lane's register levels after its spilled blocks and fills in its
// stretch; nan: a NaN was among the means its edges are tested with.
template <class State>
void finishLane(State& s, int lane, MonotBlock* work, MonotStretch& st, bool nan) {
  const int rd = s.rd[lane];
  MonotBlock* out = work + s.base[lane] + s.sp[lane];
  for (int level = rd - 1; level >= 0; --level) {
    const float sum = s.lS[level][lane];
    const std::int32_t count = s.lC[level][lane];
    *out++ = {sum, sum / static_cast<float>(count), count};
  }
  st.blocks = static_cast<std::uint32_t>(s.sp[lane] + rd);
  st.first = s.first[lane];
  st.last = s.tM[lane];
  st.bottom = nan ? std::numeric_limits<float>::quiet_NaN() : s.bMin[lane];
  st.endHigh = nan ? std::numeric_limits<float>::quiet_NaN() : s.eMax[lane];
  s.job[lane] = -1;
}

constexpr int kLanes = 8;
constexpr int kLevels = 6;  // stack levels kept in registers

#define FW_AVX2 __attribute__((target("avx2,fma")))

// The state of all lanes as plain arrays, for the steps that start and end stretches;
// the masks hold -1 where true.
struct alignas(32) LaneState : LaneArrays<kLanes, kLevels> {
  std::array<std::int32_t, kLanes> mA, mE, nan, spilled;
};

void laneStart(LaneState& s, int lane, const MonotStretch& st, int job, const PackedBlock* blocks) {
  s.nan[lane] = 0;
  s.spilled[lane] = 0;
  const bool pending = startLane(s, lane, st, job, blocks);
  s.mA[lane] = pending ? -1 : 0;
  s.mE[lane] = pending ? 0 : -1;
}

void laneFinish(LaneState& s, int lane, MonotBlock* work, MonotStretch& st) {
  finishLane(s, lane, work, st, s.nan[lane] != 0);
}

FW_AVX2 inline __m256 pick(__m256 a, __m256 b, __m256i m) {
  return _mm256_blendv_ps(a, b, _mm256_castsi256_ps(m));
}
FW_AVX2 inline __m256i pick(__m256i a, __m256i b, __m256i m) {
  return _mm256_castps_si256(
      _mm256_blendv_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _mm256_castsi256_ps(m)));
}
FW_AVX2 inline __m256i notLess(__m256 a, __m256 b) {
  // True on NaN, as !(a < b) is.
  return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_NLT_UQ));
}
FW_AVX2 inline __m256 toFloat(__m256i x) { return _mm256_cvtepi32_ps(x); }
// The sums of x's first one, two, three and four elements.
FW_AVX2 inline __m256d within(__m256d x) {
  const __m256d zero = _mm256_setzero_pd();
  x = _mm256_add_pd(x, _mm256_blend_pd(_mm256_permute4x64_pd(x, _MM_SHUFFLE(2, 1, 0, 0)), zero, 1));
  return _mm256_add_pd(x, _mm256_permute2f128_pd(x, x, 0x08));
}
FW_AVX2 inline int lanesOf(__m256i m) { return _mm256_movemask_ps(_mm256_castsi256_ps(m)); }
FW_AVX2 inline __m256i loadI(const std::array<std::int32_t, kLanes>& a) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(a.data()));
}
FW_AVX2 inline void storeI(std::array<std::int32_t, kLanes>& a, __m256i v) {
  _mm256_store_si256(reinterpret_cast<__m256i*>(a.data()), v);
}

FW_AVX2 void solveLanes(std::span<MonotBlock> work, std::span<const PackedBlock> blockSpan,
                        std::span<MonotStretch> stretches) {
  const PackedBlock* const blocks = blockSpan.data();
  const auto* const packed = reinterpret_cast<const long long*>(blocks);
  MonotBlock* const w = work.data();

  LaneState s{};
  s.job.fill(-1);
  std::size_t queued = 0;
  for (int lane = 0; lane < kLanes && queued < stretches.size(); ++lane, ++queued)
    laneStart(s, lane, stretches[queued], static_cast<int>(queued), blocks);

  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
  const __m256i levels = _mm256_set1_epi32(kLevels);
  alignas(32) std::array<float, kLanes> tS, tF;
  alignas(32) std::array<std::int32_t, kLanes> tC, tR;
  for (;;) {
    __m256 cS = _mm256_load_ps(s.cS.data()), cM = _mm256_load_ps(s.cM.data());
    __m256 pS = _mm256_load_ps(s.pS.data()), pM = _mm256_load_ps(s.pM.data());
    __m256 qS = _mm256_load_ps(s.qS.data()), qM = _mm256_load_ps(s.qM.data());
    __m256i qC = loadI(s.qC);
    __m256 tM = _mm256_load_ps(s.tM.data()), bMin = _mm256_load_ps(s.bMin.data());
    __m256 eMax = _mm256_load_ps(s.eMax.data());
    __m256i cC = loadI(s.cC), pC = loadI(s.pC), rd = loadI(s.rd), nxt = loadI(s.nxt);
    const __m256i end = loadI(s.end);
    __m256 lS[kLevels];
    __m256i lC[kLevels];
#pragma GCC unroll 16
    for (int i = 0; i < kLevels; ++i) {
      lS[i] = _mm256_load_ps(s.lS[i].data());
      lC[i] = loadI(s.lC[i]);
    }
    __m256i mA = loadI(s.mA), mE = loadI(s.mE), nan = loadI(s.nan), spilled = loadI(s.spilled);
    __m256i done = zero;
    while (_mm256_testz_si256(done, done) &&
           !_mm256_testz_si256(_mm256_or_si256(mA, mE), _mm256_or_si256(mA, mE))) {
      // Up: a lane with a pending block merges it unless it lies strictly above the
      // current mean.
      const __m256i upV = _mm256_and_si256(mA, notLess(cM, pM));
      {
        const __m256 uS = _mm256_add_ps(cS, pS);
        const __m256i uC = _mm256_add_epi32(cC, pC);
        cS = pick(cS, uS, upV);
        cC = pick(cC, uC, upV);
        cM = pick(cM, _mm256_div_ps(uS, toFloat(uC)), upV);
      }
      // Down: every lane tests its (possibly merged) block against the top of its stack
      // once; at the end of a stretch the upward test would meet the next stretch.
      const __m256i active = _mm256_or_si256(mA, mE);
      const __m256i hasTop = _mm256_cmpgt_epi32(rd, zero);
      const __m256i bottom = _mm256_andnot_si256(hasTop, active);
      // The least and greatest means tested; a NaN among them marks the lane.
      nan = _mm256_or_si256(
          nan, _mm256_and_si256(active, _mm256_castps_si256(_mm256_cmp_ps(cM, cM, _CMP_UNORD_Q))));
      bMin = pick(bMin, _mm256_min_ps(bMin, cM), bottom);
      eMax = pick(eMax, _mm256_max_ps(eMax, cM), mE);
      const __m256i downV = _mm256_and_si256(_mm256_and_si256(active, hasTop), notLess(tM, cM));
      const __m256i push = _mm256_andnot_si256(_mm256_or_si256(upV, downV), active);

      // Push: the current block becomes the top; a full register stack spills its bottom.
      const __m256i spill = _mm256_and_si256(push, _mm256_cmpeq_epi32(rd, levels));
      if (const int spillLanes = lanesOf(spill); spillLanes != 0) {
        _mm256_store_ps(tS.data(), lS[kLevels - 1]);
        _mm256_store_ps(tF.data(), _mm256_div_ps(lS[kLevels - 1], toFloat(lC[kLevels - 1])));
        storeI(tC, lC[kLevels - 1]);
        for (int bits = spillLanes; bits != 0; bits &= bits - 1) {
          const int lane = __builtin_ctz(static_cast<unsigned>(bits));
          w[s.base[lane] + s.sp[lane]++] = {tS[lane], tF[lane], tC[lane]};
        }
        spilled = _mm256_or_si256(spilled, spill);
      }
      // Pop: the top merged into the current block; the next level comes up.
      {
        const __m256 dS = _mm256_add_ps(lS[0], cS);
        const __m256i dC = _mm256_add_epi32(lC[0], cC);
        cS = pick(cS, dS, downV);
        cC = pick(cC, dC, downV);
        cM = pick(cM, _mm256_div_ps(dS, toFloat(dC)), downV);
      }
      // The levels shift down a push and up a pop (no lane does both).
#pragma GCC unroll 16
      for (int i = 0; i + 1 < kLevels; ++i) {
        lS[i] = pick(lS[i], lS[i + 1], downV);
        lC[i] = pick(lC[i], lC[i + 1], downV);
      }
#pragma GCC unroll 16
      for (int i = kLevels - 1; i > 0; --i) {
        lS[i] = pick(lS[i], lS[i - 1], push);
        lC[i] = pick(lC[i], lC[i - 1], push);
      }
      lS[0] = pick(lS[0], cS, push);
      lC[0] = pick(lC[0], cC, push);
      tM = pick(tM, cM, push);
      // A true mask is -1: subtracting it counts one.
      rd = _mm256_sub_epi32(rd, _mm256_andnot_si256(spill, push));
      rd = _mm256_add_epi32(rd, downV);
      tM = pick(tM, _mm256_div_ps(lS[0], toFloat(lC[0])), downV);
      const __m256i refill =
          _mm256_and_si256(_mm256_and_si256(downV, spilled), _mm256_cmpeq_epi32(rd, zero));
      if (const int refillLanes = lanesOf(refill); refillLanes != 0) {
        _mm256_store_ps(tS.data(), lS[0]);
        _mm256_store_ps(tF.data(), tM);
        storeI(tC, lC[0]);
        storeI(tR, spilled);
        for (int bits = refillLanes; bits != 0; bits &= bits - 1) {
          const int lane = __builtin_ctz(static_cast<unsigned>(bits));
          const MonotBlock& blk = w[s.base[lane] + --s.sp[lane]];
          tS[lane] = blk.sum;
          tF[lane] = blk.mean;
          tC[lane] = blk.count;
          if (s.sp[lane] == 0) tR[lane] = 0;
        }
        lS[0] = _mm256_load_ps(tS.data());
        tM = _mm256_load_ps(tF.data());
        lC[0] = loadI(tC);
        spilled = loadI(tR);
        rd = pick(rd, one, refill);
      }

      // After a push from a pending block, that block is current.
      const __m256i aPush = _mm256_and_si256(mA, push);
      cS = pick(cS, pS, aPush);
      cC = pick(cC, pC, aPush);
      cM = pick(cM, pM, aPush);

      // Take the next starting block where the pending one was used, and read the one
      // after it ahead, so that the reading is off the chain of tests and merges.
      const __m256i take = _mm256_or_si256(upV, aPush);
      const __m256i atEnd = _mm256_andnot_si256(_mm256_cmpgt_epi32(end, nxt), take);
      const __m256i load = _mm256_andnot_si256(atEnd, take);
      pS = pick(pS, qS, load);
      pC = pick(pC, qC, load);
      pM = pick(pM, qM, load);
      nxt = _mm256_add_epi32(nxt, _mm256_and_si256(qC, load));
      const __m256i ahead = _mm256_and_si256(load, _mm256_cmpgt_epi32(end, nxt));
      {
        // Each starting block is one 64-bit read: the sum in the low half, the length in
        // the high half; four lanes a read, then the halves sorted out.
        const __m256i lo =
            _mm256_mask_i32gather_epi64(zero, packed, _mm256_castsi256_si128(nxt),
                                        _mm256_cvtepi32_epi64(_mm256_castsi256_si128(ahead)), 8);
        const __m256i hi = _mm256_mask_i32gather_epi64(
            zero, packed, _mm256_extracti128_si256(nxt, 1),
            _mm256_cvtepi32_epi64(_mm256_extracti128_si256(ahead, 1)), 8);
        // Per 128-bit half: the low (or high) words of lo's two blocks, then of hi's two.
        const __m256 sums = _mm256_castpd_ps(_mm256_permute4x64_pd(
            _mm256_castps_pd(_mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi),
                                               _MM_SHUFFLE(2, 0, 2, 0))),
            _MM_SHUFFLE(3, 1, 2, 0)));
        const __m256i counts = _mm256_castpd_si256(_mm256_permute4x64_pd(
            _mm256_castps_pd(_mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi),
                                               _MM_SHUFFLE(3, 1, 3, 1))),
            _MM_SHUFFLE(3, 1, 2, 0)));
        qS = pick(qS, sums, ahead);
        qC = pick(qC, counts, ahead);
        const __m256i tied = _mm256_and_si256(ahead, _mm256_cmpgt_epi32(counts, one));
        qM = pick(qM, qS, ahead);
        qM = pick(qM, _mm256_div_ps(qS, toFloat(qC)), tied);
      }
      done = _mm256_and_si256(mE, push);
      mA = _mm256_or_si256(_mm256_and_si256(mA, _mm256_andnot_si256(upV, downV)), load);
      mE = _mm256_or_si256(_mm256_and_si256(mE, downV), atEnd);
    }
    _mm256_store_ps(s.cS.data(), cS);
    _mm256_store_ps(s.cM.data(), cM);
    _mm256_store_ps(s.pS.data(), pS);
    _mm256_store_ps(s.pM.data(), pM);
    _mm256_store_ps(s.qS.data(), qS);
    _mm256_store_ps(s.qM.data(), qM);
    storeI(s.qC, qC);
    _mm256_store_ps(s.tM.data(), tM);
    _mm256_store_ps(s.bMin.data(), bMin);
    _mm256_store_ps(s.eMax.data(), eMax);
    storeI(s.cC, cC);
    storeI(s.pC, pC);
    storeI(s.rd, rd);
    storeI(s.nxt, nxt);
#pragma GCC unroll 16
    for (int i = 0; i < kLevels; ++i) {
      _mm256_store_ps(s.lS[i].data(), lS[i]);
      storeI(s.lC[i], lC[i]);
    }
    storeI(s.mA, mA);
    storeI(s.mE, mE);
    storeI(s.nan, nan);
    storeI(s.spilled, spilled);
    for (int bits = lanesOf(done); bits != 0; bits &= bits - 1) {
      const int lane = __builtin_ctz(static_cast<unsigned>(bits));
      laneFinish(s, lane, w, stretches[static_cast<std::size_t>(s.job[lane])]);
      s.mA[lane] = s.mE[lane] = 0;
      if (queued < stretches.size()) {
        laneStart(s, lane, stretches[queued], static_cast<int>(queued), blocks);
        ++queued;
      }
    }
    bool any = false;
    for (int lane = 0; lane < kLanes; ++lane) any = any || s.mA[lane] != 0 || s.mE[lane] != 0;
    if (!any) break;
  }
}

FW_AVX2 void pack(const float* dist, const std::int32_t* len, PackedBlock* out, std::size_t m) {
  std::size_t q = 0;
  for (; q + 8 <= m; q += 8) {
    const __m256i d = _mm256_castps_si256(_mm256_loadu_ps(dist + q));
    const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(len + q));
    // Per 128-bit half: elements 0 1 (4 5) interleaved, then 2 3 (6 7).
    const __m256i lo = _mm256_unpacklo_epi32(d, n), hi = _mm256_unpackhi_epi32(d, n);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + q),
                        _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + q + 4),
                        _mm256_permute2x128_si256(lo, hi, 0x31));
  }
  for (; q < m; ++q) {
    std::uint32_t bits;
    std::memcpy(&bits, dist + q, sizeof bits);
    out[q] = bits | static_cast<PackedBlock>(static_cast<std::uint32_t>(len[q])) << 32;
  }
}

FW_AVX2 void cumulativeSums(std::span<const float> dist, double* cum) {
  // Eight at a time: the sums within each four by two shifted additions, within the eight
  // by adding the first four's total to the second four, then the running total carried
  // in, which is the only chain from one eight to the next. The order of the additions
  // differs from one at a time; these sums only choose where to split.
  const std::size_t m = dist.size();
  __m256d carry = _mm256_setzero_pd();
  cum[0] = 0.0;
  std::size_t k = 0;
  for (; k + 8 <= m; k += 8) {
    const __m256d x0 = within(_mm256_cvtps_pd(_mm_loadu_ps(dist.data() + k)));
    __m256d x1 = within(_mm256_cvtps_pd(_mm_loadu_ps(dist.data() + k + 4)));
    x1 = _mm256_add_pd(x1, _mm256_permute4x64_pd(x0, _MM_SHUFFLE(3, 3, 3, 3)));
    _mm256_storeu_pd(cum + k + 1, _mm256_add_pd(x0, carry));
    _mm256_storeu_pd(cum + k + 5, _mm256_add_pd(x1, carry));
    carry = _mm256_add_pd(carry, _mm256_permute4x64_pd(x1, _MM_SHUFFLE(3, 3, 3, 3)));
  }
  double c = cum[k];
  for (; k < m; ++k) {
    c += dist[k];
    cum[k + 1] = c;
  }
}

FW_AVX2 std::uint32_t lowestBelowAvx2(const double* cum, std::uint32_t lo, std::uint32_t hi,
                                      double slope) {
  // The first position of lo..hi where cum[k] - slope * k is least (an infinite cum never
  // is). First only the least level, four running minima of four positions each so that
  // they overlap; then the first position with that level, the same levels computed
  // again (a minimum alone takes a third of the instructions of one kept with its place).
  constexpr int kWays = 4;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const __m256d vs = _mm256_set1_pd(slope);
  const __m256d step = _mm256_set1_pd(4.0 * kWays);
  const __m256d start =
      _mm256_add_pd(_mm256_set1_pd(static_cast<double>(lo)), _mm256_setr_pd(0, 1, 2, 3));
  __m256d kd[kWays], best[kWays];
  for (int w = 0; w < kWays; ++w) {
    kd[w] = _mm256_add_pd(start, _mm256_set1_pd(4.0 * w));
    best[w] = _mm256_set1_pd(kInf);
  }
  std::uint32_t k = lo;
  for (; k + 4 * kWays <= hi + 1; k += 4 * kWays) {
#pragma GCC unroll 4
    for (int w = 0; w < kWays; ++w) {
      const __m256d c = _mm256_loadu_pd(cum + k + 4 * w);
      const __m256d level = _mm256_fnmadd_pd(vs, kd[w], c);  // fused: these levels only choose
      best[w] = _mm256_min_pd(level, best[w]);  // (the second operand where one is NaN)
      kd[w] = _mm256_add_pd(kd[w], step);
    }
  }
  const std::uint32_t tail = k;
  double bl = kInf;
  {
    alignas(32) double lv[4];
    _mm256_store_pd(
        lv, _mm256_min_pd(_mm256_min_pd(best[0], best[1]), _mm256_min_pd(best[2], best[3])));
    for (const double v : lv) bl = v < bl ? v : bl;
  }
  std::uint32_t bk = 0;
  bool found = false;
  if (bl < kInf) {
    const __m256d target = _mm256_set1_pd(bl);
    __m256d at = start;
    const __m256d four = _mm256_set1_pd(4.0);
    for (k = lo; k < tail; k += 4) {
      const __m256d level = _mm256_fnmadd_pd(vs, at, _mm256_loadu_pd(cum + k));
      const int hit = _mm256_movemask_pd(_mm256_cmp_pd(level, target, _CMP_EQ_OQ));
      if (hit != 0) {
        bk = k + static_cast<std::uint32_t>(__builtin_ctz(static_cast<unsigned>(hit)));
        found = true;
        break;
      }
      at = _mm256_add_pd(at, four);
    }
  }
  for (k = tail; k <= hi; ++k) {
    const double level = cum[k] - slope * k;
    if (level < bl) bl = level, bk = k, found = true;
  }
  return found ? bk : 0u;
}

// The lanes the process's kernel path runs: eight on the eight-pair path where the
// machine has the instructions, none one pair at a time.
int laneWidth() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return kernelPath() == KernelPath::Wide && has ? kLanes : 0;
}

}  // namespace

bool packStartingBlocks(std::span<const float> dist, std::span<const std::int32_t> startLen,
                        std::span<const TieRun> ties, PackedBlock* out) {
  if (laneWidth() == 0) return false;
  pack(dist.data(), startLen.data(), out, dist.size());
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
  if (laneWidth() == 0) return false;
  solveLanes(work, blocks, stretches);
  return true;
}

// Like the lanes themselves, these run only where there are lanes (nothing done otherwise).
void cumulativeSumsWide(std::span<const float> dist, double* cum) {
  if (laneWidth() != 0) cumulativeSums(dist, cum);
}

std::uint32_t lowestBelowWide(const double* cum, std::uint32_t lo, std::uint32_t hi, double slope) {
  return laneWidth() != 0 ? lowestBelowAvx2(cum, lo, hi, slope) : 0;
}

#undef FW_AVX2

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

// What the two lane engines of the split monotone regression share: the state of the
// lanes kept in plain arrays between runs of steps, and how a lane starts a stretch and
// hands back its blocks.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "fenwix/nms/monot.h"

namespace fw::nms::lanes {

// A packed starting block: its sum, length and mean (a single element's mean is itself).
inline void unpack(PackedBlock blk, float& sum, std::int32_t& count, float& mean) {
  const auto bits = static_cast<std::uint32_t>(blk);
  std::memcpy(&sum, &bits, sizeof sum);
  count = static_cast<std::int32_t>(blk >> 32);
  mean = count == 1 ? sum : sum / static_cast<float>(count);
}

// The state of all lanes as plain arrays (each engine adds its lane masks).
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

}  // namespace fw::nms::lanes

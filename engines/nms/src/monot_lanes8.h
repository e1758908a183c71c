// The split monotone regression's lanes on the 256-bit instructions: eight stretches at
// a time, and the edge search's helpers. Callers check available() first.
#pragma once

#include <cstdint>
#include <span>

#include "fenwix/nms/monot.h"

namespace fw::nms::lanes8 {

// Whether the machine has the instructions these need.
bool available();

// As monotStretchesWide, eight stretches at a time.
void solve(std::span<MonotBlock> work, std::span<const PackedBlock> blocks,
           std::span<MonotStretch> stretches);

// out[q] := dist[q]'s bits in the low half, len[q] in the high half, for q < m.
void pack(const float* dist, const std::int32_t* len, PackedBlock* out, std::size_t m);

// As cumulativeSumsWide and lowestBelowWide, four doubles at a time.
void cumulativeSums(std::span<const float> dist, double* cum);
std::uint32_t lowestBelow(const double* cum, std::uint32_t lo, std::uint32_t hi, double slope);

}  // namespace fw::nms::lanes8

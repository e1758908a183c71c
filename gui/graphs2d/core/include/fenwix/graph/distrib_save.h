// The distributions plot's "save data as": the copy of the distributions file that
// the plot saves opens later with the curve that was shown. Plain C++, no display.
#pragma once

#include <cstdint>
#include <filesystem>

namespace fw::graph {

// Rewrites the copy `file` with display mode 1 and `startIndex`, the index of the
// curve shown, and leaves every other byte as it was. False when the file cannot be
// read, is shorter than the header or cannot be written; a failed write leaves the
// copy as it was.
bool SetDistribDisplay(const std::filesystem::path& file, std::int16_t startIndex);

}  // namespace fw::graph

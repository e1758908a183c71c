// The memory-requirements estimate of File > Memory Requirements: for the sizes of the
// main and the second matrix, the bytes each of 28 operations needs (its engine library's
// file size plus 51200, and the data it holds), compared with the physical memory
// available now. No display: the dialog shows what this computes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fenwix/model/settings.h"

namespace fw::model {

// The libraries whose sizes count: the engines of the list (fenwix/formats/engines.def),
// in its order, then the two helper modules PROFILER and WIZARD, which are counted when
// their library is present.
inline constexpr int kMemoryEngineCount =
#define FW_ENGINE(name, family, table, reader, output, memory, analysis) 1 +
#include "fenwix/formats/engines.def"
#undef FW_ENGINE
    2;
inline constexpr int kMemoryOperationCount = 28;

// The libraries' names, in kMemoryEngineCount's order.
extern const std::array<const char*, kMemoryEngineCount> kMemoryEngines;
// The slot of the library `name` in those, or -1 for a name not among them.
int MemoryLibrary(std::string_view name);
// The operations' labels, in the dialog's order.
extern const std::array<const char*, kMemoryOperationCount> kMemoryOperations;

// Library size: the file <folder>/<NAME>.so plus 51200 bytes, or 0 when there is none.
// Each operation counts the library whose memory row names it (the list's memory column).
using LibrarySizes = std::array<double, kMemoryEngineCount>;
LibrarySizes ReadLibrarySizes(const std::filesystem::path& programFolder);

struct MatrixSizes {
  double mainRows = 0, mainCols = 0, secondRows = 0, secondCols = 0;
};

// The randomization runs of NMS, PCA, CCA and PerMANOVA when each test is on and its
// runs text is not empty; 0 otherwise (the term then counts nothing).
struct RandomizationRuns {
  bool nms = false, pca = false, cca = false, permanova = false;
  double nmsRuns = 0, pcaRuns = 0, ccaRuns = 0, permanovaRuns = 0;
  double curveSteps = 0;  // the distributions' curve steps
};
RandomizationRuns RunsFromOptions(const AnalysisOptions& options);

// Megabytes (bytes / 1048576) each operation needs, in kMemoryOperations order.
std::array<double, kMemoryOperationCount> RequiredMegabytes(const MatrixSizes& m,
                                                            const LibrarySizes& d,
                                                            const RandomizationRuns& x);

// Whole megabytes of physical memory available: the byte count / 2^20, truncated.
std::uint64_t AvailableMegabytes(std::uint64_t availableBytes);

// "< 0.05 mb" below 0.05; otherwise seven significant digits shown with one decimal and
// thousands separators, then " mb".
std::string FormatMegabytes(double mb, char thousands = ',', char decimal = '.');

// "Yes", "Maybe" or "No" for available and required megabytes (a margin of 50 KB).
const char* WillItRun(double availableMb, double requiredMb);

// Whether the library that operation `op` (kMemoryOperations order) runs was found.
bool OperationLibraryPresent(const LibrarySizes& d, int op);
// The verdict shown for operation `op`: "Not installed" when its library was not found
// (whatever the memory, it cannot run), otherwise WillItRun's.
const char* OperationVerdict(double availableMb, double requiredMb, const LibrarySizes& d, int op);

}  // namespace fw::model

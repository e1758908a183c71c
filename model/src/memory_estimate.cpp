// The memory-requirements estimate (see memory_estimate.h).
#include "fenwix/model/memory_estimate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace fw::model {

namespace {

// A library that counts and the rows of the estimate that count it.
struct Module {
  // Also the stem of the library's file name: ReadLibrarySizes adds ".so" to it, and MemoryLibrary
  // compares against it exactly.
  const char* name;
  // Empty when no row counts the library. Each caption has to be spelled exactly as in
  // kOperations, a trailing " *" included.
  std::string_view rows;  // captions parted by '|'
};

// The list of engines expands to one entry per FW_ENGINE line, of which only the name and the
// memory rows are used here. The position of an entry is the library's index in LibrarySizes,
// kMemoryEngines and kLibraryOf, so these share one order.
constexpr auto kModules = std::to_array<Module>({
#define FW_ENGINE(name, family, table, reader, output, memory, analysis) {#name, memory},
#include "fenwix/formats/engines.def"
#undef FW_ENGINE
    {"PROFILER", "Profiler *"},
    {"WIZARD", "Wizard"},
});
// The arrays that callers see are sized by the constant, so an engine added to the list without
// raising it stops the build here.
static_assert(kModules.size() == kMemoryEngineCount);

// The order is shared with the formulas in RequiredMegabytes, which are matched to the rows by
// position alone. The captions are also the keys that Row and the engines' memory rows look up, so
// a changed caption has to change there too.
constexpr auto kOperations = std::to_array<const char*>({"Data Transformations",
                                                         "Multiply Matrices *",
                                                         "Shuffle Data",
                                                         "Row and Column Summary",
                                                         "Outlier Analysis",
                                                         "Species-Area Curves",
                                                         "Species Lists",
                                                         "Bray-Curtis",
                                                         "DCA (DECORANA)",
                                                         "NMS",
                                                         "NMS Scores",
                                                         "PCA",
                                                         "RA",
                                                         "CCA *",
                                                         "Cluster Analysis",
                                                         "MRPP *",
                                                         "TWINSPAN",
                                                         "Indicator Species Analysis",
                                                         "Mantel Test *",
                                                         "Blocked MRPP (MRBP) *",
                                                         "Distributions",
                                                         "Write Distance Matrix",
                                                         "Dominance Curves",
                                                         "PerMANOVA",
                                                         "Wizard",
                                                         "Two-way Clustering",
                                                         "Weighted Averaging *",
                                                         "Profiler *"});
static_assert(kOperations.size() == kMemoryOperationCount);

// Compares whole captions between bars, so "NMS" does not match inside "NMS Scores". With rows
// "NMS|NMS Scores" and caption "NMS Scores", the first part fails, four characters are dropped and
// the rest, which has no bar, matches as a whole.
constexpr bool NamesRow(std::string_view rows, std::string_view caption) {
  while (!rows.empty()) {
    const std::size_t bar = rows.find('|');
    if (rows.substr(0, bar) == caption) return true;
    if (bar == std::string_view::npos) break;
    rows.remove_prefix(bar + 1);
  }
  return false;
}

// For each row, the module whose memory row names it; -1 when none does, -2 when more
// than one does (both refused below).
constexpr std::array<int, kMemoryOperationCount> LibraryOfRows() {
  std::array<int, kMemoryOperationCount> library{};
  for (std::size_t op = 0; op < kOperations.size(); ++op) {
    library[op] = -1;
    // The search goes on after a match, because only a second match reveals a row claimed twice. A
    // third one leaves -2 in place, since -2 is not -1.
    for (std::size_t m = 0; m < kModules.size(); ++m)
      if (NamesRow(kModules[m].rows, kOperations[op]))
        library[op] = library[op] == -1 ? static_cast<int>(m) : -2;
  }
  return library;
}
// Used as an index into LibrarySizes without a check at run time; the assertion below is what
// rules out the negative marks.
constexpr std::array<int, kMemoryOperationCount> kLibraryOf = LibraryOfRows();

// One more than the number of bars: "A|B|C" has two and gives 3. Empty text needs its own case, or
// it would count as one caption.
constexpr std::size_t RowsNamed(std::string_view rows) {
  return rows.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(rows.begin(), rows.end(), '|'));
}

// Every row is named by one module, and no module names anything else (a caption not a
// row, or one twice, would make more names than rows).
constexpr bool EveryRowHasOneLibrary() {
  std::size_t names = 0;
  for (const Module& m : kModules) names += RowsNamed(m.rows);
  // Both tests are needed. With 28 rows, a misspelt caption still gives 28 names but leaves its
  // row at -1, while a caption repeated within one module leaves no row negative but gives 29
  // names.
  return names == kOperations.size() &&
         std::none_of(kLibraryOf.begin(), kLibraryOf.end(), [](int m) { return m < 0; });
}
static_assert(EveryRowHasOneLibrary(),
              "each row of the memory estimate is named by exactly one memory row of the list");

// The index of the row captioned `caption`, known at compile time.
consteval std::size_t Row(std::string_view caption) {
  for (std::size_t op = 0; op < kOperations.size(); ++op)
    if (kOperations[op] == caption) return op;
  // Reaching a throw is not allowed in a constant expression, so a misspelt caption fails to
  // compile instead of picking a wrong row.
  throw "not a row of the memory estimate";
}

constexpr std::array<const char*, kMemoryEngineCount> ModuleNames() {
  std::array<const char*, kMemoryEngineCount> names{};
  for (std::size_t m = 0; m < kModules.size(); ++m) names[m] = kModules[m].name;
  return names;
}

// Bytes added to the size of each library file that is found. It also keeps the size of a present
// library above zero, which OperationLibraryPresent depends on.
constexpr double kLibrarySlack = 51200;
constexpr double kMegabyte = 1048576;
// The same 51200 bytes as kLibrarySlack: 51200 / 1048576 = 0.048828125, which a double holds
// exactly.
constexpr double kMargin = 0.048828125;  // 50 KB in megabytes

}  // namespace

const std::array<const char*, kMemoryEngineCount> kMemoryEngines = ModuleNames();
const std::array<const char*, kMemoryOperationCount> kMemoryOperations = kOperations;

// The index fits LibrarySizes. The comparison is case-sensitive, and -1 for an unknown name has to
// be caught before indexing.
int MemoryLibrary(std::string_view name) {
  for (std::size_t m = 0; m < kModules.size(); ++m)
    if (name == kModules[m].name) return static_cast<int>(m);
  return -1;
}

namespace {

// A runs text read as a whole number (leading blanks and a sign allowed); 0 when it
// is not one.
double RunsOf(const std::string& text) {
  const char* p = text.c_str();
  char* end = nullptr;
  const long n = std::strtol(p, &end, 10);
  // No digits were read, as with empty text or "abc". Text after the number is judged next: "12  "
  // gives 12, but "12a" and "1.5" give 0. A negative number is returned as it is.
  if (end == p) return 0;
  while (*end == ' ') ++end;
  return *end ? 0 : static_cast<double>(n);
}

}  // namespace

LibrarySizes ReadLibrarySizes(const std::filesystem::path& programFolder) {
  LibrarySizes sizes{};
  for (int i = 0; i < kMemoryEngineCount; ++i) {
    std::error_code ec;
    const auto path =
        programFolder / (std::string(kMemoryEngines[static_cast<std::size_t>(i)]) + ".so");
    // The overload with an error code does not throw when the file cannot be read, so one missing
    // library does not end the loop. The error becomes size 0, the mark for a library that is not
    // there.
    const auto bytes = std::filesystem::file_size(path, ec);
    sizes[static_cast<std::size_t>(i)] = ec ? 0.0 : static_cast<double>(bytes) + kLibrarySlack;
  }
  return sizes;
}

RandomizationRuns RunsFromOptions(const AnalysisOptions& o) {
  RandomizationRuns x;
  // A test counts only when its switch is exactly 1 and its runs text is not empty. Text that is
  // no number still sets the flag, with 0 runs, so the NMS term then adds 24 * (0 + 1) = 24 bytes.
  auto take = [](std::uint16_t on, const std::string& runs, bool& flag, double& n) {
    flag = on == 1 && !runs.empty();
    n = flag ? RunsOf(runs) : 0;
  };
  take(o.NmsOptions.NmsRandomizationTest, o.NmsOptions.NmsRandomizationRuns.str(), x.nms,
       x.nmsRuns);
  take(o.PcaOptions.PCARandomizationTest, o.PcaOptions.PcaRandomizationRuns.str(), x.pca,
       x.pcaRuns);
  take(o.CcaOptions.CcaRandomizationTest, o.CcaOptions.CcaRandomizationRuns.str(), x.cca,
       x.ccaRuns);
  take(o.PerMANOVAOptions.PerMANOVARandomizationTest,
       o.PerMANOVAOptions.PerMANOVARandomizationRuns.str(), x.permanova, x.permanovaRuns);
  // No switch guards this value; empty or unreadable text gives 0 steps, which drops the term from
  // the Distributions formula.
  x.curveSteps = RunsOf(o.DistributionsOptions.CurveSteps.str());
  return x;
}

std::array<double, kMemoryOperationCount> RequiredMegabytes(const MatrixSizes& m,
                                                            const LibrarySizes& d,
                                                            const RandomizationRuns& x) {
  // Held as double so that the products below do not overflow: 50000 rows squared is 2.5e9, beyond
  // a 32-bit int.
  const double R = m.mainRows, C = m.mainCols, r = m.secondRows, s = m.secondCols;
  const double RC = R * C, RR = R * R, maxRC = std::max(R, C);
  // The size of the library that the row counts.
  auto D = [&d](std::size_t row) { return d[static_cast<std::size_t>(kLibraryOf[row])]; };
  // A test that is off adds nothing. With 999 runs this one adds 24 * 1000 = 24000 bytes.
  const double nmsX = x.nms ? 24 * (x.nmsRuns + 1) : 0;
  const double pcaX = x.pca ? 44 * (x.pcaRuns + 1) : 0;
  const double ccaX = x.cca ? 24 * (x.ccaRuns + 1) : 0;
  const double permX = x.permanova ? 16 * (x.permanovaRuns + 1) : 0;

  const double transformations =
      31 * maxRC + 4 * RC + D(Row("Data Transformations")) + 8 * R + 8 * C;
  // Stands for two rows, Multiply Matrices and Weighted Averaging, and counts the library of the
  // first in both.
  const double multiply = maxRC + 4 * RC + D(Row("Multiply Matrices *")) + 4 * r * s + 4 * C * s +
                          8 * (R + C + r + s) + std::max(r, s) + 4 * r;
  const double summary = 21 * maxRC + 4 * RC + D(Row("Row and Column Summary")) + 8 * R + 8 * C;
  const double dca = 120 * maxRC + D(Row("DCA (DECORANA)")) + 8 * RC + 8 * R + 8 * C;
  // For 100 rows and 50 columns: 40000 + 20000 + 7600 + 450 = 68050 bytes, plus the library.
  const double linkage = 4 * RR + D(Row("Cluster Analysis")) + 4 * RC + 76 * R + 9 * C;
  const double sqrtR = std::sqrt(R);

  // One formula for each operation of kOperations, in its order.
  const auto bytes = std::to_array<double>(
      {transformations,
       multiply,
       4 * RC + D(Row("Shuffle Data")) + 16 * R + 9 * C,
       summary,
       summary,
       4 * RC + D(Row("Species-Area Curves")) + 24 * R + 21 * C,
       4 * RC + D(Row("Species Lists")) + 8 * R + 17 * C + 42000,
       2 * (RR - R) + std::max(4 * RR + 16 * R, 4 * RC + 8 * R + 9 * C) + D(Row("Bray-Curtis")) +
           8 * R,
       dca,
       2 * (RR - R) + 8 * R + D(Row("NMS")) + 76 +
           std::max(10 * (RR - R) + 36 * R + 5600, 4 * RC + 9 * C + 8 * R) + nmsX,
       40 * C + D(Row("NMS Scores")) + 4 * RC + 36 * R + 14 * R * (R - 1) + 1320,
       8 * C * C + 4 * RC + D(Row("PCA")) + 20 * R + 29 * C + 8 * (R + C) + pcaX,
       dca,
       s * s + 4 * RC + D(Row("CCA *")) + 4 * R * s + 72 * R + 33 * C + 8 * r + 29 * s + ccaX,
       linkage,
       D(Row("MRPP *")) +
           std::max(8 * RR + 16 * R + 16 * C, std::max(s, C) + 8 * std::max(r + s, R + C) +
                                                  std::max(4 * r * s, 4 * RC) + 12 * R),
       140 * std::max(5 * C, R) + D(Row("TWINSPAN")) + 8 * RC,
       4 * RC + D(Row("Indicator Species Analysis")) + 21 * R + 72 * C + 4 * r,
       0,  // Mantel test: its two parts are turned into megabytes apart, below
       8 * sqrtR + 56 * R * sqrtR + 16 * RC + D(Row("Blocked MRPP (MRBP) *")) + 8 * RR + 56 * R +
           16 * C,
       maxRC + 4 * RC + D(Row("Distributions")) + 8 * (R + C) + 74 * x.curveSteps,
       4 * RR + 2 * maxRC + 4 * RC + D(Row("Write Distance Matrix")) + 8 * (R + C) + 16 * R + 8 * C,
       maxRC + 4 * RC + D(Row("Dominance Curves")) + 8 * (R + C) + 48 * R,
       4 * RR + maxRC + 4 * RC + D(Row("PerMANOVA")) + 8 * (R + C) + 52 * R + permX,
       maxRC + 4 * RC + D(Row("Wizard")) + 12800 + 8 * (R + C),
       std::max(4 * C * C, 4 * RR) + D(Row("Two-way Clustering")) + 4 * RC + 98 * std::max(C, R),
       multiply,
       4 * RR + std::max(C, R) + 4 * std::max(r * s, RC) + D(Row("Profiler *")) + 8 * (R + C) +
           8 * (r + s) + 24 * R});
  // The array takes its length from the list, so a formula left out or added stops the build. Two
  // formulas swapped would not be noticed.
  static_assert(std::tuple_size_v<decltype(bytes)> == kMemoryOperationCount);

  std::array<double, kMemoryOperationCount> mb{};
  for (std::size_t i = 0; i < mb.size(); ++i) mb[i] = bytes[i] / kMegabyte;
  constexpr std::size_t kMantel = Row("Mantel Test *");
  // Has to follow the loop, which has just put the placeholder 0 here.
  mb[kMantel] =
      (40 * r + D(Row("Mantel Test *")) + 9 * s) / kMegabyte + 4 * (RR + r * r + r * s) / kMegabyte;
  return mb;
}

// Rounds down to whole megabytes: 3000000 bytes give 2, and anything under 1048576 gives 0.
std::uint64_t AvailableMegabytes(std::uint64_t availableBytes) { return availableBytes >> 20; }

std::string FormatMegabytes(double mb, char thousands, char decimal) {
  if (mb < 0.05) return "< 0.05 mb";
  // Seven significant digits first, then one decimal.
  // std::to_chars ignores the C locale, whose decimal mark may be a comma.
  char buf[64];
  // Precision 6 after the leading digit makes seven digits, and the second rounding works on that
  // result. So 12345678.9 becomes 12345680.0, and 0.74999999 becomes 0.75 and then 0.8, where a
  // single rounding would give 0.7.
  auto r = std::to_chars(buf, buf + sizeof buf, mb, std::chars_format::scientific, 6);
  double rounded = mb;
  std::from_chars(buf, r.ptr, rounded);
  r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 1);
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A mark goes in where a multiple of three digits remains: "12345680" gets one before index 2
    // and one before index 5. The test on i keeps "123" from starting with a mark, and a zero
    // character turns grouping off.
    if (i > 0 && (whole.size() - i) % 3 == 0 && thousands) out += thousands;
    out += whole[i];
  }
  out += decimal;
  out += text.substr(dot + 1);
  return out + " mb";
}

const char* WillItRun(double availableMb, double requiredMb) {
  // A difference of exactly the margin, either way, is still "Maybe". With 10 MB required, 10.04
  // available gives "Maybe" and 10.05 gives "Yes".
  const double d = availableMb - requiredMb;
  if (d > kMargin) return "Yes";
  if (d < -kMargin) return "No";
  return "Maybe";
}

bool OperationLibraryPresent(const LibrarySizes& d, int op) {
  // Tested before op is used, as it indexes kLibraryOf.
  if (op < 0 || op >= kMemoryOperationCount) return false;
  return d[static_cast<std::size_t>(kLibraryOf[static_cast<std::size_t>(op)])] > 0;
}

// A missing library outranks the memory comparison. Its size was counted as 0, so the required
// figure would be too low to judge by.
const char* OperationVerdict(double availableMb, double requiredMb, const LibrarySizes& d, int op) {
  return OperationLibraryPresent(d, op) ? WillItRun(availableMb, requiredMb) : "Not installed";
}

}  // namespace fw::model

// The memory-requirements estimate (see memory_estimate.h).
#include "fenwix/model/memory_estimate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace fw::model {

const std::array<const char*, kMemoryEngineCount> kMemoryEngines{
    "MODIFY",   "PRODUCT", "JUMBLE",  "MARGINS",  "ACCUM",    "ROSTER",    "POLAR",    "DETREND",
    "SCALER",   "PLACER",  "PRINAX",  "DIRGRAD",  "LINKAGE",  "GRPDIFF",   "BLOCKED",  "DIVISIVE",
    "FIDELITY", "MATCORR", "DENSITY", "PAIRWISE", "RANKABUN", "PERMANOVA", "PROFILER", "WIZARD"};

const std::array<const char*, kMemoryOperationCount> kMemoryOperations{"Data Transformations",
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
                                                                       "Profiler *"};

namespace {

constexpr double kLibrarySlack = 51200;
constexpr double kMegabyte = 1048576;
constexpr double kMargin = 0.048828125;  // 50 KB in megabytes

enum Engine : int {
  kModify,
  kProduct,
  kJumble,
  kMargins,
  kAccum,
  kRoster,
  kPolar,
  kDetrend,
  kScaler,
  kPlacer,
  kPrinax,
  kDirgrad,
  kLinkage,
  kGrpdiff,
  kBlocked,
  kDivisive,
  kFidelity,
  kMatcorr,
  kDensity,
  kPairwise,
  kRankabun,
  kPermanova,
  kProfiler,
  kWizard
};

// A runs text read as a whole number (leading blanks and a sign allowed); 0 when it
// is not one.
double RunsOf(const std::string& text) {
  const char* p = text.c_str();
  char* end = nullptr;
  const long n = std::strtol(p, &end, 10);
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
    const auto bytes = std::filesystem::file_size(path, ec);
    sizes[static_cast<std::size_t>(i)] = ec ? 0.0 : static_cast<double>(bytes) + kLibrarySlack;
  }
  return sizes;
}

RandomizationRuns RunsFromOptions(const AnalysisOptions& o) {
  RandomizationRuns x;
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
  x.curveSteps = RunsOf(o.DistributionsOptions.CurveSteps.str());
  return x;
}

std::array<double, kMemoryOperationCount> RequiredMegabytes(const MatrixSizes& m,
                                                            const LibrarySizes& d,
                                                            const RandomizationRuns& x) {
  const double R = m.mainRows, C = m.mainCols, r = m.secondRows, s = m.secondCols;
  const double RC = R * C, RR = R * R, maxRC = std::max(R, C);
  auto D = [&d](Engine e) { return d[static_cast<std::size_t>(e)]; };
  const double nmsX = x.nms ? 24 * (x.nmsRuns + 1) : 0;
  const double pcaX = x.pca ? 44 * (x.pcaRuns + 1) : 0;
  const double ccaX = x.cca ? 24 * (x.ccaRuns + 1) : 0;
  const double permX = x.permanova ? 16 * (x.permanovaRuns + 1) : 0;

  const double transformations = 31 * maxRC + 4 * RC + D(kModify) + 8 * R + 8 * C;
  const double multiply = maxRC + 4 * RC + D(kProduct) + 4 * r * s + 4 * C * s +
                          8 * (R + C + r + s) + std::max(r, s) + 4 * r;
  const double summary = 21 * maxRC + 4 * RC + D(kMargins) + 8 * R + 8 * C;
  const double dca = 120 * maxRC + D(kDetrend) + 8 * RC + 8 * R + 8 * C;
  const double linkage = 4 * RR + D(kLinkage) + 4 * RC + 76 * R + 9 * C;
  const double sqrtR = std::sqrt(R);

  std::array<double, kMemoryOperationCount> bytes{
      transformations,
      multiply,
      4 * RC + D(kJumble) + 16 * R + 9 * C,
      summary,
      summary,
      4 * RC + D(kAccum) + 24 * R + 21 * C,
      4 * RC + D(kRoster) + 8 * R + 17 * C + 42000,
      2 * (RR - R) + std::max(4 * RR + 16 * R, 4 * RC + 8 * R + 9 * C) + D(kPolar) + 8 * R,
      dca,
      2 * (RR - R) + 8 * R + D(kScaler) + 76 +
          std::max(10 * (RR - R) + 36 * R + 5600, 4 * RC + 9 * C + 8 * R) + nmsX,
      40 * C + D(kPlacer) + 4 * RC + 36 * R + 14 * R * (R - 1) + 1320,
      8 * C * C + 4 * RC + D(kPrinax) + 20 * R + 29 * C + 8 * (R + C) + pcaX,
      dca,
      s * s + 4 * RC + D(kDirgrad) + 4 * R * s + 72 * R + 33 * C + 8 * r + 29 * s + ccaX,
      linkage,
      D(kGrpdiff) + std::max(8 * RR + 16 * R + 16 * C, std::max(s, C) + 8 * std::max(r + s, R + C) +
                                                           std::max(4 * r * s, 4 * RC) + 12 * R),
      140 * std::max(5 * C, R) + D(kDivisive) + 8 * RC,
      4 * RC + D(kFidelity) + 21 * R + 72 * C + 4 * r,
      0,  // Mantel test: its two parts are turned into megabytes apart, below
      8 * sqrtR + 56 * R * sqrtR + 16 * RC + D(kBlocked) + 8 * RR + 56 * R + 16 * C,
      maxRC + 4 * RC + D(kDensity) + 8 * (R + C) + 74 * x.curveSteps,
      4 * RR + 2 * maxRC + 4 * RC + D(kPairwise) + 8 * (R + C) + 16 * R + 8 * C,
      maxRC + 4 * RC + D(kRankabun) + 8 * (R + C) + 48 * R,
      4 * RR + maxRC + 4 * RC + D(kPermanova) + 8 * (R + C) + 52 * R + permX,
      maxRC + 4 * RC + D(kWizard) + 12800 + 8 * (R + C),
      std::max(4 * C * C, 4 * RR) + D(kLinkage) + 4 * RC + 98 * std::max(C, R),
      multiply,
      4 * RR + std::max(C, R) + 4 * std::max(r * s, RC) + D(kProfiler) + 8 * (R + C) + 8 * (r + s) +
          24 * R};

  std::array<double, kMemoryOperationCount> mb{};
  for (std::size_t i = 0; i < mb.size(); ++i) mb[i] = bytes[i] / kMegabyte;
  constexpr std::size_t kMantel = 18;
  mb[kMantel] = (40 * r + D(kMatcorr) + 9 * s) / kMegabyte + 4 * (RR + r * r + r * s) / kMegabyte;
  return mb;
}

std::uint64_t AvailableMegabytes(std::uint64_t availableBytes) { return availableBytes >> 20; }

std::string FormatMegabytes(double mb, char thousands, char decimal) {
  if (mb < 0.05) return "< 0.05 mb";
  // Seven significant digits first, then one decimal.
  // std::to_chars ignores the C locale, whose decimal mark may be a comma.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, mb, std::chars_format::scientific, 6);
  double rounded = mb;
  std::from_chars(buf, r.ptr, rounded);
  r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 1);
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0 && thousands) out += thousands;
    out += whole[i];
  }
  out += decimal;
  out += text.substr(dot + 1);
  return out + " mb";
}

const char* WillItRun(double availableMb, double requiredMb) {
  const double d = availableMb - requiredMb;
  if (d > kMargin) return "Yes";
  if (d < -kMargin) return "No";
  return "Maybe";
}

}  // namespace fw::model

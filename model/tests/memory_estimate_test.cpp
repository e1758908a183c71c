// The memory-requirements estimate against byte counts worked out by hand from the
// operations' formulas, the library sizes read from a program folder, the megabyte text
// and the verdict at the 50 KB margin.
#include "fenwix/model/memory_estimate.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "fw_test.h"

namespace fw::model {
namespace {

constexpr double kMb = 1048576;

std::size_t Op(const char* label) {
  for (std::size_t i = 0; i < kMemoryOperations.size(); ++i)
    if (std::string_view(kMemoryOperations[i]) == label) return i;
  ADD_FAILURE() << label;
  return 0;
}

std::size_t Lib(const char* name) {
  const int slot = MemoryLibrary(name);
  if (slot < 0) ADD_FAILURE() << name;
  return slot < 0 ? 0 : static_cast<std::size_t>(slot);
}

TEST(MemoryEstimate, LibrarySizesAreTheFileSizePlus51200AndZeroWhenMissing) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "MODIFY.so", std::string(100, 'x'));
  fwtest::writeFile(dir / "WIZARD.so", std::string(7, 'x'));
  const LibrarySizes d = ReadLibrarySizes(dir.path());
  EXPECT_EQ(d[Lib("MODIFY")], 51300);
  EXPECT_EQ(d[Lib("WIZARD")], 51207);
  EXPECT_EQ(d[Lib("PRODUCT")], 0);        // no file
  EXPECT_EQ(MemoryLibrary("METER"), -1);  // the gauge is no analysis library
}

// Which rows grow when one library is large: each analysis counts the library of the
// engine that runs it, and the engines with no row of their own count nowhere.
TEST(MemoryEstimate, EachRowCountsTheLibraryOfTheEngineThatRunsIt) {
  struct Case {
    const char* library;
    std::set<std::string_view> rows;
  };
  const Case cases[] = {
      {"SCALER", {"NMS"}},
      {"PLACER", {"NMS Scores"}},
      {"DETREND", {"DCA (DECORANA)", "RA"}},
      {"LINKAGE", {"Cluster Analysis", "Two-way Clustering"}},
      {"MARGINS", {"Row and Column Summary", "Outlier Analysis"}},
      {"PRODUCT", {"Multiply Matrices *", "Weighted Averaging *"}},
      {"MATCORR", {"Mantel Test *"}},
      {"DIRGRAD", {"CCA *"}},
      {"GRPDIFF", {"MRPP *"}},
      {"BLOCKED", {"Blocked MRPP (MRBP) *"}},
      {"DIVISIVE", {"TWINSPAN"}},
      {"WIZARD", {"Wizard"}},
      {"PROFILER", {"Profiler *"}},
      {"PORTER", {}},
      {"DIGEST", {}},
      {"NESTEDNESS", {}},
  };
  const MatrixSizes m{10, 5, 10, 3};
  const auto base = RequiredMegabytes(m, LibrarySizes{}, {});
  for (const Case& c : cases) {
    LibrarySizes d{};
    d[Lib(c.library)] = 1048576;
    const auto mb = RequiredMegabytes(m, d, {});
    for (std::size_t op = 0; op < mb.size(); ++op) {
      const bool counts = c.rows.count(kMemoryOperations[op]) != 0;
      EXPECT_DOUBLE_EQ(mb[op], base[op] + (counts ? 1 : 0))
          << c.library << " in " << kMemoryOperations[op];
    }
  }
}

TEST(MemoryEstimate, EmptyMatricesNeedOnlyTheLibraryAndTheConstantTerm) {
  LibrarySizes d{};
  d[Lib("ROSTER")] = 60000;
  d[Lib("SCALER")] = 100000;
  const auto mb = RequiredMegabytes({}, d, {});
  EXPECT_DOUBLE_EQ(mb[Op("Species Lists")] * kMb, 60000 + 42000);
  EXPECT_DOUBLE_EQ(mb[Op("NMS")] * kMb, 100000 + 5676);
  EXPECT_DOUBLE_EQ(mb[Op("Wizard")] * kMb, 12800);  // no WIZARD library: its constant alone
  EXPECT_EQ(FormatMegabytes(mb[Op("Wizard")]), "< 0.05 mb");
}

TEST(MemoryEstimate, BytesOfASmallPairOfMatricesWorkedByHand) {
  const MatrixSizes m{10, 5, 10, 3};  // R, C, r, s
  const LibrarySizes d{};
  RandomizationRuns x;
  const auto mb = RequiredMegabytes(m, d, x);
  struct Case {
    const char* op;
    double bytes;
  };
  const Case cases[] = {
      // 31*10 + 4*50 + 8*10 + 8*5
      {"Data Transformations", 630},
      // 10 + 200 + 4*30 + 4*15 + 8*28 + 10 + 40
      {"Multiply Matrices *", 664},
      {"Weighted Averaging *", 664},
      // 21*10 + 200 + 80 + 40
      {"Row and Column Summary", 530},
      {"Outlier Analysis", 530},
      // 2*90 + 80 + 76 + max(900 + 360 + 5600, 200 + 45 + 80)
      {"NMS", 7196},
      // 2*90 + max(400 + 160, 200 + 80 + 45) + 80
      {"Bray-Curtis", 820},
      // max(800 + 160 + 80, 5 + 8*15 + 200 + 120)
      {"MRPP *", 1040},
      // 400 + 2*10 + 200 + 8*15 + 160 + 40
      {"Write Distance Matrix", 940},
      // 9 + 200 + 120 + 720 + 165 + 80 + 87
      {"CCA *", 1381},
      // 140*max(25, 10) + 8*50
      {"TWINSPAN", 3900},
      // max(100, 400) + 200 + 98*10
      {"Two-way Clustering", 1580},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(mb[Op(c.op)] * kMb, c.bytes) << c.op;
  // Mantel: (40*10 + 9*3) and 4*(100 + 100 + 30) turned into megabytes apart.
  EXPECT_DOUBLE_EQ(mb[Op("Mantel Test *")], 427 / kMb + 920 / kMb);
}

TEST(MemoryEstimate, BlockedMrppTakesTheSquareRootOfTheRows) {
  const auto mb = RequiredMegabytes({4, 2, 0, 0}, LibrarySizes{}, {});
  // 8*2 + 56*4*2 + 16*8 + 8*16 + 56*4 + 16*2
  EXPECT_DOUBLE_EQ(mb[Op("Blocked MRPP (MRBP) *")] * kMb, 976);
}

TEST(MemoryEstimate, RandomizationRunsCountOnlyWithTheTestOnAndRunsGiven) {
  AnalysisOptions o;
  o.NmsOptions.NmsRandomizationTest = 1;
  o.NmsOptions.NmsRandomizationRuns = "999";
  const LibrarySizes d{};
  const double with = RequiredMegabytes({}, d, RunsFromOptions(o))[Op("NMS")] * kMb;
  EXPECT_DOUBLE_EQ(with, 5676 + 24000);
  o.NmsOptions.NmsRandomizationRuns = "";
  EXPECT_DOUBLE_EQ(RequiredMegabytes({}, d, RunsFromOptions(o))[Op("NMS")] * kMb, 5676);
  o.NmsOptions.NmsRandomizationRuns = "999";
  o.NmsOptions.NmsRandomizationTest = 0;
  EXPECT_DOUBLE_EQ(RequiredMegabytes({}, d, RunsFromOptions(o))[Op("NMS")] * kMb, 5676);
  // PerMANOVA's test is on by default with 4999 runs: 16*5000.
  EXPECT_DOUBLE_EQ(RequiredMegabytes({}, d, RunsFromOptions(o))[Op("PerMANOVA")] * kMb, 80000);
  // Distributions: 74 bytes per curve step (100 by default).
  EXPECT_DOUBLE_EQ(RequiredMegabytes({}, d, RunsFromOptions(o))[Op("Distributions")] * kMb, 7400);
}

// A row whose library was not found is "Not installed", however much memory is free.
TEST(MemoryEstimate, AnOperationWithoutItsLibraryIsNotInstalled) {
  LibrarySizes d{};
  d[Lib("MODIFY")] = 51300;
  d[Lib("WIZARD")] = 0;
  const struct {
    const char* row;
    const char* verdict;
  } cases[] = {{"Data Transformations", "Yes"},
               {"Wizard", "Not installed"},
               {"Profiler *", "Not installed"},
               {"PCA", "Not installed"}};
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(OperationVerdict(1000, 0.1, d, static_cast<int>(Op(c.row)))), c.verdict)
        << c.row;
  }
  d[Lib("WIZARD")] = 51207;
  EXPECT_TRUE(OperationLibraryPresent(d, static_cast<int>(Op("Wizard"))));
  EXPECT_EQ(std::string(OperationVerdict(1000, 2000, d, static_cast<int>(Op("Wizard")))), "No");
  EXPECT_FALSE(OperationLibraryPresent(d, kMemoryOperationCount));
}

TEST(MemoryEstimate, MegabyteTextAndVerdict) {
  EXPECT_EQ(FormatMegabytes(0.0499), "< 0.05 mb");
  EXPECT_EQ(FormatMegabytes(0.5), "0.5 mb");
  EXPECT_EQ(FormatMegabytes(12345.678), "12,345.7 mb");
  EXPECT_EQ(FormatMegabytes(1234567.891), "1,234,568.0 mb");  // seven significant digits
  EXPECT_EQ(std::string(WillItRun(10, 10 - 0.048828125)), "Maybe");
  EXPECT_EQ(std::string(WillItRun(10, 10 + 0.048828125)), "Maybe");
  EXPECT_EQ(std::string(WillItRun(10, 10 - 0.0489)), "Yes");
  EXPECT_EQ(std::string(WillItRun(10, 10 + 0.0489)), "No");
  // Available memory beyond 4 GiB stays whole.
  EXPECT_EQ(AvailableMegabytes((std::uint64_t{5} << 30) + 12345), 5120u);
}

}  // namespace
}  // namespace fw::model

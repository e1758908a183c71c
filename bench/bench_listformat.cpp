// A list-format import refusing a damaged record: one line with many fields beyond the
// three a record holds (a row name, a column name and a value), the numbers 1, 2, 3, ...
// parted by blanks, as a spreadsheet row pasted into one line gives them, with the comma and
// the blank chosen as delimiters. The refusal looks for a decimal comma between each two
// numbers where they stand, so the time grows with the length of the line, not with its
// square.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fenwix/datamod/listformat.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"

namespace {

namespace fs = std::filesystem;

void BM_ListLongLineRefused(benchmark::State& state) {
  const auto extra = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / "fenwix5-bench-listformat";
  fs::create_directories(dir);
  const fs::path file = dir / "long.txt";
  {
    std::string text = "P1 Acer 1\r\nP2 Betula 2";
    for (int k = 1; k <= extra; ++k) text += " " + std::to_string(k);
    text += "\r\n";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  fw::datamod::ListImport opt;
  opt.delimiters = ", ";
  for (auto _ : state) {
    fw::eng::LineReader in(file);
    fw::eng::TextOut report(dir / "report.txt");
    fw::eng::Matrix m;
    fw::eng::NullProgress progress;
    fw::eng::EngineError err;
    int lastPos = 0;
    benchmark::DoNotOptimize(
        fw::datamod::readList(in, opt, report, nullptr, m, progress, lastPos, err));
  }
  state.SetComplexityN(extra);
  fs::remove_all(dir);
}
BENCHMARK(BM_ListLongLineRefused)
    ->RangeMultiplier(4)
    ->Range(5000, 320000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();

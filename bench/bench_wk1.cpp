// Worksheet speed: the engines' writer and two-pass reader on a 5000 x 500 sheet
// (2.5 million values, about 42 MB). Both stream through a buffer, so the time
// should grow linearly with the file's size.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>

#include "fenwix/engine/wkread.h"
#include "fenwix/engine/wkwrite.h"

namespace {

namespace fs = std::filesystem;
using namespace fw::eng;

constexpr int kRows = 5000;
constexpr int kCols = 500;

// The fixed seed gives the write and read benchmarks the same values, so their figures describe
// the same sheet.
Matrix makeMatrix() {
  Matrix m;
  // Sizes the matrix first: the loops below fill xmat and the name and type entries in place.
  m.allocate(kRows, kCols);
  m.arows = "Stands  ";
  m.acols = "Species ";
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> uni(0.0f, 100.0f);
  for (float& v : m.xmat) v = uni(gen);
  for (int i = 0; i < kRows; ++i) m.rowname[i] = "r" + std::to_string(i + 1);
  for (int j = 0; j < kCols; ++j) m.colname[j] = "sp" + std::to_string(j + 1);
  for (int j = 0; j < kCols; ++j) m.vartype[j] = 'Q';
  return m;
}

// A scratch working folder for the sheet and the reader's trace log.
struct Folder {
  // Taken before the constructor's body changes the working folder, so the destructor knows where
  // to go back to.
  fs::path dir, old = fs::current_path();
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "fwbench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    fs::current_path(dir);
  }
  ~Folder() {
    // Steps out first, so that the process is not left standing in a folder that has been removed.
    fs::current_path(old);
    fs::remove_all(dir);
  }
};

void writeSheet(Matrix& m, const fs::path& file) {
  WkOutput out;
  out.open(file);
  NullProgress progress;
  int lastPos = 0;
  EngineError err;
  if (WRITEWK1(out, m, Orientation::Straight, true, progress, lastPos, err) != 0) std::abort();
}

void BM_WriteWk1(benchmark::State& state) {
  Folder folder;
  Matrix m = makeMatrix();
  // The matrix is made outside the loop; each pass opens and rewrites the same file.
  for (auto _ : state) writeSheet(m, folder.dir / "WORK.WK1");
  // Read while `folder` is alive, since its destructor deletes the sheet.
  state.SetBytesProcessed(state.iterations() * fs::file_size(folder.dir / "WORK.WK1"));
}
BENCHMARK(BM_WriteWk1)->Unit(benchmark::kMillisecond);

void BM_ReadWk1(benchmark::State& state) {
  Folder folder;
  Matrix src = makeMatrix();
  writeSheet(src, folder.dir / "WORK.WK1");
  for (auto _ : state) {
    WkInput in;
    in.open(folder.dir / "WORK.WK1");
    Matrix m;
    EngineError err;
    // READ1 supplies nrows and ncols, allocate makes room for them, and only then can READ24 fill
    // the values. A failure aborts, so a broken read is never timed.
    if (READ1(in, m, err) != 0 || !m.allocate(m.nrows, m.ncols)) std::abort();
    NullProgress progress;
    if (READ24(in, m, Orientation::Straight, &progress, err) != 0) std::abort();
    benchmark::DoNotOptimize(m.xmat.data());
  }
  state.SetBytesProcessed(state.iterations() * fs::file_size(folder.dir / "WORK.WK1"));
}
BENCHMARK(BM_ReadWk1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Fuzz target: one input is one import file. The comma-delimited reader (and the
// writer on what it accepts), the old-format reader (both blocks, its row formats
// read by the edit-descriptor reader), the condensed reader (its own format text)
// and the list reader (both methods) run over it as the import engine runs them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fenwix/datamod/condensed.h"
#include "fenwix/datamod/csvformat.h"
#include "fenwix/datamod/listformat.h"
#include "fenwix/datamod/oldformat.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

int readCsvFile(const fs::path& file, fw::eng::Matrix& m) {
  fw::eng::LineReader in(file);
  in.endLinesAtLoneCr(true);
  fw::eng::NullProgress quiet;
  fw::eng::EngineError err;
  int last = 0;
  return fw::datamod::readCsv(in, m, quiet, last, err);
}

// A matrix the reader accepts is written and read back: its shape, labels, names
// and types come back unchanged (the values only to the writer's decimals).
void csv(const fs::path& file) {
  fw::eng::Matrix m;
  if (readCsvFile(file, m) != 0) return;
  const fs::path again = fwfuzz::scratchDir() / "AGAIN.CSV";
  fw::eng::TextOut out(again);
  fw::eng::NullProgress quiet;
  int last = 0;
  fw::csv::Out rows(fw::csv::File::MatrixExport, out);
  if (!fw::datamod::writeCsv(m, rows, quiet, last) || !out.close()) std::abort();
  fw::eng::Matrix back;
  if (readCsvFile(again, back) != 0) std::abort();
  if (back.nrows != m.nrows || back.ncols != m.ncols || back.arows != m.arows ||
      back.acols != m.acols || back.rowname != m.rowname || back.colname != m.colname ||
      back.vartype != m.vartype)
    std::abort();
}

void old(const fs::path& file) {
  fw::eng::LineReader in(file);
  in.endLinesAtLoneCr(true);
  fw::eng::Matrix first, second;
  fw::eng::NullProgress quiet;
  fw::eng::EngineError err;
  int last = 0;
  if (fw::datamod::readOldFirst(in, first, quiet, last, err) != 0) return;
  std::string why;
  fw::datamod::readOldSecond(in, first, second, quiet, last, why, err);
}

// A condensed file names every row and column, ten to a line, so its matrix can
// have no more cells than its lines allow; that bound keeps the matrix within the
// fuzzer's memory limit whatever the numbers in the file say. The same holds for the
// three-line head of the second-stage engines' file, whose counts size the names.
void condensed(const fs::path& file, std::size_t lines, bool secondStage) {
  const std::size_t names = (lines + 1) * 10;
  if (names * names / 4 > 64u * 1024 * 1024) return;
  fw::eng::LineReader in(file);
  in.endLinesAtLoneCr(true);
  fw::eng::Matrix m;
  fw::eng::NullProgress quiet;
  fw::eng::EngineError err;
  int last = 0;
  if (fw::datamod::readCondensed(in, m, quiet, last, err, secondStage) == 0 &&
      (m.nrows < 1 || m.ncols < 1 || m.xmat.size() != static_cast<std::size_t>(m.nrows) * m.ncols))
    std::abort();
}

void list(const fs::path& file, int method, const std::string& delimiters) {
  fw::eng::LineReader in(file);
  in.endLinesAtLoneCr(true);
  fw::datamod::ListImport opt;
  opt.method = method;
  opt.firstLineNames = method == 1;
  opt.delimiters = delimiters;
  fw::eng::TextOut report(fwfuzz::scratchDir() / "REPORT.TXT");
  fw::eng::Matrix m;
  fw::eng::NullProgress quiet;
  fw::eng::EngineError err;
  int last = 0;
  if (fw::datamod::readList(in, opt, report, nullptr, m, quiet, last, err) == 0 &&
      (m.rowname.size() != static_cast<std::size_t>(m.nrows) ||
       m.colname.size() != static_cast<std::size_t>(m.ncols)))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fwfuzz::scratchDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = fwfuzz::inputFile("IMPORT.TXT", data, size);
  csv(file);
  old(file);
  std::size_t lines = 0;
  for (std::size_t k = 0; k < size; ++k) lines += data[k] == '\n' || data[k] == '\r';
  condensed(file, lines, false);
  condensed(file, lines, true);
  list(file, 1, ",\t\"");
  list(file, 2, "; ");
  return 0;
}

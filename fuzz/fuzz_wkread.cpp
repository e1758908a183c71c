// Fuzz target: one input is one worksheet file. The engines' two passes read it
// straight and transposed, and the program's scan pages it, loads its values,
// reads cells and saves it unedited. Sizes a real engine would refuse before
// allocating (the size check) are skipped, as is a save of a huge empty grid.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fenwix/engine/wkread.h"
#include "fenwix/model/wksave.h"
#include "fenwix/model/wksheet.h"

namespace {

namespace fs = std::filesystem;
constexpr long long kMaxElements = 1 << 16;  // larger ones only cost time here
constexpr long long kMaxGridCells = 1 << 14;  // a sparse huge grid only costs time

class EmptyGrid : public fw::model::GridText {
 public:
  EmptyGrid(int r, int c) : r_(r), c_(c) {}
  int RowCount() const override { return r_; }
  int ColCount() const override { return c_; }
  std::string Text(int, int) const override { return {}; }

 private:
  int r_, c_;
};

void engineRead(const fs::path& file, fw::eng::Orientation o) {
  fw::eng::WkInput in;
  if (!in.open(file)) return;
  fw::eng::Matrix m;
  fw::eng::EngineError err;
  if (fw::eng::READ1(in, m, err) != 0) return;
  if (static_cast<long long>(m.nrows) * m.ncols > kMaxElements) return;
  const bool straight = o == fw::eng::Orientation::Straight;
  if (!(straight ? m.allocate(m.nrows, m.ncols) : m.allocate(m.ncols, m.nrows))) return;
  fw::eng::NullProgress progress;
  fw::eng::READ24(in, m, o, &progress, err);
}

void programRead(const fs::path& file) {
  fw::model::WkSheet sheet(file);
  sheet.SetupIndex(false);
  sheet.SetupIndex(true);
  if (sheet.Unreadable) return;
  std::string text;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 3; ++c) sheet.GetCell(c, r, text, (r + c) % 2 == 0);
  sheet.GetLine(4, 1, 2);
  if (static_cast<long long>(sheet.GridRows) * sheet.GridCols > kMaxGridCells) return;
  fw::model::MatrixData data;
  sheet.ReadMatrix(data);
  EmptyGrid grid(sheet.GridRows, sheet.GridCols);
  fw::model::SaveEdit(file.parent_path() / "SAVED.WK1", &sheet, grid);
}

fs::path g_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string tmpl = (fs::temp_directory_path() / "fwfuzz-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  g_dir = tmpl;
  fs::current_path(g_dir);  // the readers' trace log is written in the working folder
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_dir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = g_dir / "WORK.WK1";
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  engineRead(file, fw::eng::Orientation::Straight);
  engineRead(file, fw::eng::Orientation::Transposed);
  fw::model::CheckWorksheetHead(file);
  programRead(file);
  return 0;
}

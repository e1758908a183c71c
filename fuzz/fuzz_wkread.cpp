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
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;
constexpr long long kMaxElements = 1 << 16;   // larger ones only cost time here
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fwfuzz::scratchDir(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = fwfuzz::inputFile("WORK.WK1", data, size);
  engineRead(file, fw::eng::Orientation::Straight);
  engineRead(file, fw::eng::Orientation::Transposed);
  fw::model::CheckWorksheetHead(file);
  programRead(file);
  return 0;
}

// Fuzz target: one input is one worksheet file. The engines' two passes read it
// straight and transposed, and the program's scan pages it, loads its values,
// reads cells and saves it unedited. Sizes a real engine would refuse before
// allocating (the size check) are skipped, as is a save of a huge empty grid.
// The two readers must agree on the same bytes: a sheet the engines read whole holds
// the same values and names in the program's reading, with no place given twice, and a
// place the engines refuse as given twice the program finds given twice too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fenwix/engine/wkread.h"
#include "fenwix/model/wksave.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/wk1/codec.h"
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

// What the engines made of the sheet read straight.
struct EngineRead {
  bool read = false;  // both passes succeeded
  int code = 0;
  std::string detail;
  fw::eng::Matrix m;
};

void engineRead(const fs::path& file, fw::eng::Orientation o, EngineRead* out = nullptr) {
  fw::eng::WkInput in;
  if (!in.open(file)) return;
  fw::eng::Matrix local;
  fw::eng::Matrix& m = out ? out->m : local;
  fw::eng::EngineError err;
  const auto done = [&](int code) {
    if (!out) return;
    out->read = code == 0;
    out->code = code;
    out->detail = err.detail;
  };
  if (const int code = fw::eng::READ1(in, m, err)) return done(code);
  if (static_cast<long long>(m.nrows) * m.ncols > kMaxElements) return;
  const bool straight = o == fw::eng::Orientation::Straight;
  if (!(straight ? m.allocate(m.nrows, m.ncols) : m.allocate(m.ncols, m.nrows))) return;
  fw::eng::NullProgress progress;
  done(fw::eng::READ24(in, m, o, &progress, err));
}

void disagree(const char* what) {
  std::fprintf(stderr, "fuzz: the program's reader and the engines' disagree: %s\n", what);
  std::abort();
}

bool plain(std::string_view s) {
  for (char ch : s)
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7e)
      return false;
  return true;
}

// Whether the engines read the place: the definitions, the types and names of the columns
// announced, and the rows announced from column A to the last column.
bool engineReads(const fw::eng::Matrix& m, int row, int col) {
  if (row <= 1) return col <= 1;
  if (row <= 3) return col >= 1 && col <= m.ncols;
  return row < 4 + static_cast<long long>(m.nrows) && col <= m.ncols;
}

void compare(const fw::model::WkSheet& sheet, const EngineRead& e) {
  const fw::model::SheetParams& p = sheet.Params;
  const std::string twice = "is given twice.";
  if (!e.read) {
    if (e.detail.size() < twice.size() ||
        e.detail.compare(e.detail.size() - twice.size(), twice.size(), twice) != 0)
      return;
    if (!p.Twice.present()) disagree("a place the engines found given twice");
    // The program names the first place given twice anywhere, the engines the first where
    // they read (their first pass, the first of the definitions it meets twice).
    const std::string said = fw::wk1::givenTwiceText(p.Twice.col, p.Twice.row);
    if (said == e.detail || !engineReads(e.m, p.Twice.row, p.Twice.col)) return;
    bool definitions = false;
    for (int k = 0; k < 4; ++k) definitions |= e.detail == fw::wk1::givenTwiceText(k % 2, k / 2);
    if (p.Twice.row <= 1 && definitions) return;
    disagree("the place given twice");
  }
  if (p.Twice.present() && engineReads(e.m, p.Twice.row, p.Twice.col))
    disagree("a place given twice in a sheet the engines read");
  if (static_cast<long long>(sheet.GridRows) * sheet.GridCols > kMaxGridCells) return;
  fw::model::MatrixData data;
  if (sheet.ReadMatrix(data) != fw::model::ReadMatrixStatus::Ok) return;
  const int rows = std::min(e.m.nrows, data.MatrixDataRows);
  const int cols = std::min(e.m.ncols, data.MatrixDataCols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const std::vector<float>& r = data.rows[static_cast<std::size_t>(i)];
      const float mine = r.empty() ? 0.0f : r[static_cast<std::size_t>(j) + 1];
      if (!(mine == e.m.x(i, j))) disagree("a value");
    }
  // Every name the engines read stands at its place; where the labels are plain text both
  // readers keep the same eight characters.
  if (p.ColNames.size() == static_cast<std::size_t>(e.m.ncols))
    for (int j = 0; j < e.m.ncols; ++j) {
      const std::string& mine = p.ColNames[static_cast<std::size_t>(j)];
      if (plain(mine) && plain(e.m.colname[static_cast<std::size_t>(j)]) &&
          fw::wk1::engineName(mine) != e.m.colname[static_cast<std::size_t>(j)])
        disagree("a column name");
    }
  if (p.RowNames.size() == static_cast<std::size_t>(e.m.nrows))
    for (int i = 0; i < e.m.nrows; ++i) {
      const std::string& mine = p.RowNames[static_cast<std::size_t>(i)];
      if (plain(mine) && plain(e.m.rowname[static_cast<std::size_t>(i)]) &&
          fw::wk1::engineName(mine) != e.m.rowname[static_cast<std::size_t>(i)])
        disagree("a row name");
    }
}

void programRead(const fs::path& file, const EngineRead& straight) {
  fw::model::WkSheet sheet(file);
  sheet.SetupIndex(false);
  sheet.SetupIndex(true);
  if (sheet.Unreadable) return;
  compare(sheet, straight);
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
  EngineRead straight;
  engineRead(file, fw::eng::Orientation::Straight, &straight);
  engineRead(file, fw::eng::Orientation::Transposed);
  fw::model::CheckWorksheetHead(file);
  programRead(file, straight);
  return 0;
}

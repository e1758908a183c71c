// Every path by which a worksheet's values leave for a file or a new worksheet without being
// computed on (fw::exports::kExportPaths), walked with values single precision cannot hold
// (20240115 and 20240117 are both 20240116 as singles, 16777217 is 16777216, 2147483647 is
// 2147483648, 0.1 is 0.100000001490116) beside ordinary ones. Each file is read back by the
// import of its format, each worksheet as it is, and every cell must be the worksheet's value
// exactly, found by its row and column names; a form that writes fewer digits (the list's 12
// columns) must name in its report each whole number it cut, and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine_run.h"
#include "fenwix/datamod/condensed.h"
#include "fenwix/engine/progress.h"
#include "fenwix/formats/export_paths.h"
#include "fenwix/formats/fields.h"
#include "fenwix/sheets/matrix_sheet.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::eng::LineReader;
using fw::exports::ExportKind;
using fw::exports::ExportPath;
using fw::imports::ImportKind;

constexpr double kValues[] = {202401, 20240115, 20240117, 16777217,  -16777217, 2147483647,
                              0.1,    1e-30,    1e30,     1234.5678, 0.3,       2.5};
constexpr int kUnits = 12;
constexpr int kCoded = 6;  // columns C1..C6, each holding every value once

std::string unit(int i, char letter = 'U') { return letter + std::to_string(i + 1); }

// Cell (i, j) of the worksheets; "Pos" (1 to 12) takes a logarithm, "Sparse" holds one value
// other than 0, which a deletion of sparse columns takes away.
std::vector<std::string> columns() {
  std::vector<std::string> c;
  for (int j = 0; j < kCoded; ++j) c.push_back("C" + std::to_string(j + 1));
  c.push_back("Pos");
  c.push_back("Sparse");
  return c;
}
double cell(int i, int j, int shift) {
  if (j < kCoded) return kValues[(i + 5 * j + shift) % kUnits];
  if (j == kCoded) return i + 1;
  return i == shift % kUnits ? 20240117 : 0;
}

// A matrix holding those values exactly beside their singles, as the worksheet reader keeps
// them; `letter` names its rows, `shift` turns its values.
fw::eng::Matrix exact(char letter = 'U', int shift = 0) {
  const std::vector<std::string> cols = columns();
  const int p = static_cast<int>(cols.size());
  std::vector<double> v;
  std::vector<std::string> rows;
  for (int i = 0; i < kUnits; ++i) {
    rows.push_back(unit(i, letter));
    for (int j = 0; j < p; ++j) v.push_back(cell(i, j, shift));
  }
  fw::eng::Matrix m = fwtest::matrixByRows(kUnits, p, v, rows, cols);
  for (std::size_t k = 0; k < v.size(); ++k) m.put(k, v[k]);
  return m;
}

// The same with each value below 0 turned above it, for an analysis that refuses them.
fw::eng::Matrix positive(fw::eng::Matrix m) {
  for (std::size_t k = 0; k < m.xmat.size(); ++k)
    if (m.held(k) < 0) m.put(k, -m.held(k));
  return m;
}

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// The cells of a worksheet by row and column name, as its NUMBER records hold them.
using Cells = std::map<std::pair<std::string, std::string>, double>;
Cells sheetCells(const fs::path& sheet) {
  const fw::eng::Matrix m = fwtest::readMatrix(sheet);
  Cells c;
  for (int i = 0; i < m.nrows; ++i)
    for (int j = 0; j < m.ncols; ++j)
      c[{trimmed(m.rowname[static_cast<std::size_t>(i)]),
         trimmed(m.colname[static_cast<std::size_t>(j)])}] = fwtest::sheetCell(sheet, j + 1, i + 4);
  return c;
}
Cells cellsOf(const fw::eng::Matrix& m) {
  Cells c;
  for (int i = 0; i < m.nrows; ++i)
    for (int j = 0; j < m.ncols; ++j)
      c[{trimmed(m.rowname[static_cast<std::size_t>(i)]),
         trimmed(m.colname[static_cast<std::size_t>(j)])}] = m.held(i, j);
  return c;
}
// The cells as the worksheet was meant to hold them, worked out from cell() alone.
Cells expected(char letter = 'U', int shift = 0, bool abs = false) {
  Cells c;
  const std::vector<std::string> cols = columns();
  for (int i = 0; i < kUnits; ++i)
    for (std::size_t j = 0; j < cols.size(); ++j) {
      const double v = cell(i, static_cast<int>(j), shift);
      c[{unit(i, letter), cols[j]}] = abs ? std::fabs(v) : v;
    }
  return c;
}
Cells transposed(const Cells& c) {
  Cells t;
  for (const auto& [at, v] : c) t[{at.second, at.first}] = v;
  return t;
}

std::string digits(double v) {
  char buf[40];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Every cell of `out` is the cell of that row and column name in `in`, exactly; `cut` counts
// those that are not (the list's whole numbers), which are whole numbers. `leftOut` names
// the run's own columns, which `in` does not hold.
void expectExact(const Cells& out, const Cells& in, long* cut = nullptr,
                 const std::string& leftOut = "") {
  EXPECT_FALSE(out.empty());
  for (const auto& [at, v] : out) {
    if (at.second == leftOut) continue;
    const auto was = in.find(at);
    if (was == in.end()) {
      ADD_FAILURE() << at.first << ", " << at.second << " is none of the worksheet's cells";
      continue;
    }
    if (cut && v != was->second && was->second == std::trunc(was->second)) {
      ++*cut;
      continue;
    }
    EXPECT_EQ(digits(v), digits(was->second)) << at.first << ", " << at.second;
  }
}

// PORTER's run of an export of `sheet` to `name`, with the path's own settings.
fs::path porterExport(fwtest::EngineRun& r, const ExportPath& path, const fs::path& sheet,
                      const std::string& name, std::vector<std::string> settings) {
  r.set({"ImportExportOption=2", "ModifyOption=0", "ExportName=@" + name,
         "ImportExportWorkFile=" + sheet.string(),
         "FileType=" + std::to_string(path.porterFileType - 1)});
  r.set(settings);
  EXPECT_TRUE(r.run()) << path.name << ": " << r.told();
  return r / name;
}

// PORTER's import of `file` (its FileType as the import list gives it) into a worksheet.
fs::path porterImport(const fs::path& file, ImportKind kind, std::vector<std::string> settings,
                      fwtest::EngineRun& r) {
  const fw::imports::ImportPath& path = fw::imports::importPath(kind);
  r.set({"ImportExportOption=1", "ImportName=" + file.string(), "ModifyOption=0",
         "FileType=" + std::to_string(path.porterFileType - 1)});
  r.set(settings);
  if (kind == ImportKind::AddInExchange) r.set("ImportExportWorkFile=@back.wk1");
  EXPECT_TRUE(r.run()) << path.name << ": " << r.told() << r.result();
  return kind == ImportKind::AddInExchange ? r / "back.wk1" : r / fw::files::kTemp;
}

const std::vector<std::string> kListSettings = {
    "ImpDbsMethod=0",   "ImpDbsFirstLine=1", "ImpDbsTab=1",          "ImpDbsComma=0",
    "ImpDbsSpace=0",    "ImpDbsSemicolon=0", "ImpDbsDoubleQuotes=1", "ImpDbsSingleQuotes=0",
    "ImpDbsRows=Units", "ImpDbsCols=Species"};

// The species file of the compact exports and imports: C1..C6, Pos and Sparse numbered.
std::string speciesFile() {
  std::string s;
  const std::vector<std::string> cols = columns();
  for (std::size_t k = 0; k < cols.size(); ++k) {
    std::string code = cols[k];
    code.resize(8, ' ');
    std::string number = std::to_string(k + 1);
    s += std::string(4 - number.size(), ' ') + number + " " + code + " Species\r\n";
  }
  return s;
}

// A MODIFY run on the worksheet as the main matrix (and `second` as the second), with the
// settings as they are stored and the selection list.
fwtest::EngineRun& modify(fwtest::EngineRun& r, std::vector<std::string> settings,
                          std::optional<std::vector<std::string>> selection = std::nullopt) {
  r.main(exact());
  r.set(settings);
  r.request.selection = std::move(selection);
  EXPECT_TRUE(r.run()) << r.told();
  return r;
}

// The cells of the output of each path, read back, against the worksheet's.
void walk(const ExportPath& path) {
  fwtest::EngineRun r(path.engine.empty() ? "PORTER" : std::string(path.engine));
  const fs::path sheet = r / "codes.wk1";
  fwtest::writeMatrix(sheet, exact());
  const Cells in = expected();
  // The worksheet itself, as the engines' writer leaves it.
  expectExact(sheetCells(sheet), in);
  fwtest::EngineRun back("PORTER");
  switch (path.kind) {
    case ExportKind::OldMatrix:
    case ExportKind::CommaDelimited:
    case ExportKind::AddInExchange:
    case ExportKind::Condensed: {
      const fs::path file = porterExport(r, path, sheet, "out.txt", {});
      return expectExact(sheetCells(porterImport(file, path.readBack, {}, back)), in);
    }
    case ExportKind::List: {
      // The real form's 12 columns write 20240115 as 0.202401E+08: each such whole number
      // is counted in the report, which names the first.
      const fs::path file = porterExport(r, path, sheet, "out.txt", {});
      long cut = 0;
      expectExact(sheetCells(porterImport(file, path.readBack, kListSettings, back)), in, &cut);
      EXPECT_EQ(cut, 5 * kCoded + 1);  // five codes a column, and the one in Sparse
      EXPECT_NE(r.result().find("Note:      31 value(s) have more digits before the decimal "
                                "point than the list format's field of 12 columns writes;"),
                std::string::npos)
          << r.result();
      EXPECT_NE(r.result().find("the first: Row 1 (U1) holds 2147483647 in the column \"C2\", "
                                "written as 0.214748E+10."),
                std::string::npos)
          << r.result();
      return;
    }
    case ExportKind::Compact: {
      fwtest::writeFile(r / "species.txt", speciesFile());
      const fs::path file =
          porterExport(r, path, sheet, "out.txt", {"SpeciesFile=@species.txt", "ExpSingleLine=1"});
      fwtest::EngineRun digest("DIGEST");
      fwtest::writeFile(digest / "species.txt", speciesFile());
      digest.set({"SummaryType=1", "ImportDataType=1", "ImportAggregate=0", "ImportRowName=Units",
                  "ImportColName=Species", "ModifyOption=0", "ImportName=" + file.string(),
                  "SpeciesFile=@species.txt"});
      EXPECT_TRUE(digest.run()) << digest.told();
      return expectExact(sheetCells(digest / fw::files::kTemp), in);
    }
    case ExportKind::SecondStage: {
      // DECO.FIL, written for the second stage as PORTER writes it before DCA.
      fs::copy_file(sheet, r / fw::files::kWork);
      r.set({"ImportExportOption=2", "ModifyOption=0", "FileType=2", "DCARA=1",
             std::string("ExportName=") + fw::files::kDecoFil});
      r.writeOptions();
      r.call();
      LineReader deco;
      EXPECT_TRUE(deco.open(r / fw::files::kDecoFil)) << r.error();
      fw::eng::Matrix m;
      fw::eng::NullProgress quiet;
      int last = 0;
      fw::eng::EngineError err;
      EXPECT_EQ(fw::datamod::readCondensed(deco, m, quiet, last, err, true), 0) << err.code;
      return expectExact(cellsOf(m), in);
    }
    case ExportKind::Workbook: {
      std::string error;
      EXPECT_TRUE(fw::sheets::ExportWorkbook(sheet, r / "codes.xlsx", error)) << error;
      EXPECT_TRUE(fw::sheets::ImportWorkbook(r / "codes.xlsx", r / "back.wk1", error)) << error;
      return expectExact(sheetCells(r / "back.wk1"), in);
    }
    case ExportKind::ModifyUntouched: {
      // The logarithm of Pos alone: every other column leaves as the worksheet holds it.
      modify(r, {"TransOption=2"}, std::vector<std::string>{"Pos     "});
      return expectExact(sheetCells(r / fw::files::kTemp), in, nullptr, "Pos");
    }
    case ExportKind::ModifyIdentity: {
      // Times 1 and plus 0 on every column, and the power 1 of Pos (a power takes the
      // magnitude of a value below 0, which is no identity there).
      for (const std::vector<std::string>& s :
           {std::vector<std::string>{"TransOption=22", "RowCol=1", "Operator=0", "Constant=1"},
            std::vector<std::string>{"TransOption=22", "RowCol=1", "Operator=1", "Constant=0"}}) {
        fwtest::EngineRun once("MODIFY");
        modify(once, s, columns());
        expectExact(sheetCells(once / fw::files::kTemp), in);
      }
      modify(r, {"TransOption=1", "PowerPValue=1"}, std::vector<std::string>{"Pos     "});
      return expectExact(sheetCells(r / fw::files::kTemp), in);
    }
    case ExportKind::ModifyTranspose:
      modify(r, {"TransOption=18"});
      return expectExact(transposed(sheetCells(r / fw::files::kTemp)), in);
    case ExportKind::ModifyDeleteRows: {
      r.second(exact('U', 3));
      modify(r, {"TransOption=21", "RowCol=0", "ModifyOption=2"},
             std::vector<std::string>{"U2      ", "U5      "});
      expectExact(sheetCells(r / fw::files::kTemp), in);
      return expectExact(sheetCells(r / fw::files::kTemp2), expected('U', 3));
    }
    case ExportKind::ModifyDeleteColumns:
      modify(r, {"TransOption=20", "RowCol=1", "NValue=2"});
      EXPECT_EQ(fwtest::readMatrix(r / fw::files::kTemp).ncols, kCoded + 1);
      return expectExact(sheetCells(r / fw::files::kTemp), in);
    case ExportKind::ModifySample:
      modify(r, {"TransOption=19", "SimpleOrStratified=0", "RowsSimple=5"});
      return expectExact(sheetCells(r / fw::files::kTemp), in);
    case ExportKind::ModifyAppend: {
      fwtest::writeMatrix(r / "more.wk1", exact('V', 7));
      Cells both = in;
      both.merge(expected('V', 7));
      modify(r, {"TransOption=24", "AppendMatrixFile=@more.wk1"});
      return expectExact(sheetCells(r / fw::files::kTemp), both);
    }
    case ExportKind::Shuffle: {
      // Values change rows: each column keeps its values, every one exactly.
      r.main(exact());
      r.set("ModifyOption=0");
      EXPECT_TRUE(r.run()) << r.told();
      const fs::path out = r / fw::files::kTemp;
      for (int j = 0; j < static_cast<int>(columns().size()); ++j) {
        std::vector<std::string> got, want;
        for (int i = 0; i < kUnits; ++i) {
          got.push_back(digits(fwtest::sheetCell(out, j + 1, i + 4)));
          want.push_back(digits(cell(i, j, 0)));
        }
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << columns()[static_cast<std::size_t>(j)];
      }
      return;
    }
    case ExportKind::ClusterGroups: {
      // The worksheet as the second matrix, written again with the groups of a cluster
      // analysis of another main matrix beside it.
      std::vector<double> species;
      for (int i = 0; i < kUnits; ++i) species.insert(species.end(), {1.0 + i % 4, 3.0 + i % 5});
      std::vector<std::string> rows;
      for (int i = 0; i < kUnits; ++i) rows.push_back(unit(i));
      r.main(fwtest::matrixByRows(kUnits, 2, species, rows));
      r.second(exact());
      r.set({"ClustrMethod=3", "AddGroup=1", "GroupLevel=2", "GroupName=Grp", "LevelCheck=0"});
      EXPECT_TRUE(r.run()) << r.told();
      return expectExact(sheetCells(r / fw::files::kTemp2), in, nullptr, "Grp");
    }
    case ExportKind::SortedMatrix:
      r.main(positive(exact()));
      EXPECT_TRUE(r.run()) << r.told();
      return expectExact(sheetCells(r / fw::files::kSortedMatrix), expected('U', 0, true));
    case ExportKind::Count:
      break;
  }
  ADD_FAILURE() << "no walk for the export " << path.name;
}

TEST(ExportCodes, EveryPathLeavesEveryValueAsTheWorksheetHoldsIt) {
  for (const ExportPath& path : fw::exports::kExportPaths) {
    SCOPED_TRACE(std::string(path.name));
    walk(path);
  }
}

}  // namespace

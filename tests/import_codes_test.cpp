// Every path by which a number typed as text enters a worksheet (fw::imports::kImportPaths),
// walked with group codes that single precision cannot hold: 20240115 and 20240117 are both
// 20240116 as singles, 16777217 is 16777216. Each path keeps every code exactly in the
// worksheet's double, in a grouping column and in an ordinary one, so that MRPP run on the
// new worksheet refuses 20240115 by name instead of merging two groups.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/formats/import_paths.h"
#include "fenwix/model/wksave.h"
#include "fenwix/sheets/matrix_sheet.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::imports::ImportKind;
using fw::imports::ImportPath;

// Six codes, each on two units; the ordinary column "Value" holds them in another order.
constexpr double kCodes[] = {202401, 20240115, 20240117, 16777217, -16777217, 2147483647};
constexpr int kUnits = 12;
double group(int i) { return kCodes[i / 2]; }
double value(int i) { return kCodes[(i + 3) % 6]; }
std::string unit(int i) { return "U" + std::to_string(i + 1); }
std::string text(double v) { return std::to_string(static_cast<long long>(v)); }

std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}
std::string right(const std::string& s, std::size_t w) {
  return std::string(w > s.size() ? w - s.size() : 0, ' ') + s;
}
std::string left(const std::string& s, std::size_t w) {
  return s + std::string(w > s.size() ? w - s.size() : 0, ' ');
}

// A sheet's number in all its digits.
std::string digits(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// The PORTER run of a path, the import into the main matrix (TEMP.WK1, or the add-in's
// worksheet), with the file's own options.
fs::path porterImport(fwtest::EngineRun& r, const ImportPath& path, const std::string& file,
                      std::vector<std::string> settings) {
  fwtest::writeFile(r / "in.txt", file);
  r.set({"ImportExportOption=1", "ImportName=@in.txt", "ModifyOption=0",
         "FileType=" + std::to_string(path.porterFileType - 1)});
  r.set(settings);
  EXPECT_TRUE(r.run()) << path.name << ": " << r.told();
  return path.kind == ImportKind::AddInExchange ? r / "back.wk1" : r / fw::files::kTemp;
}

// The worksheet each path makes of the codes, in the working folder of `r`.
fs::path imported(fwtest::EngineRun& r, const ImportPath& path) {
  std::vector<std::string> csv = {std::to_string(kUnits) + ",Units", "2,Species", ",Q,Q",
                                  ",Group,Value"};
  for (int i = 0; i < kUnits; ++i)
    csv.push_back(unit(i) + "," + text(group(i)) + "," + text(value(i)));
  switch (path.kind) {
    case ImportKind::OldMatrix: {
      std::vector<std::string> l = {right(std::to_string(kUnits), 3) + "Units", "  2Species",
                                    left("(A8,2F12.0)", 68), left("(A8,2F12.0)", 68)};
      for (int i = 0; i < kUnits; ++i)
        l.push_back(left(unit(i), 8) + right(text(group(i)), 12) + right(text(value(i)), 12));
      l.push_back("Group");
      l.push_back("Value");
      return porterImport(r, path, crlf(l), {});
    }
    case ImportKind::Compact: {
      // Species 1 is the grouping column, 2 the ordinary one.
      fwtest::writeFile(r / "species.txt", "   1 Group    Group codes\r\n   2 Value    Codes\r\n");
      std::string data;
      for (int i = 0; i < kUnits; ++i)
        data += unit(i) + ",1," + text(group(i)) + ",2," + text(value(i)) + "/\r\n";
      fwtest::writeFile(r / "data.txt", data);
      r.set({"SummaryType=1", "ImportDataType=1", "ImportAggregate=0", "ImportRowName=Units",
             "ImportColName=Species", "ModifyOption=0", "ImportName=@data.txt",
             "SpeciesFile=@species.txt"});
      EXPECT_TRUE(r.run()) << r.told();
      return r / fw::files::kTemp;
    }
    case ImportKind::Condensed: {
      std::vector<std::string> l = {right(std::to_string(kUnits), 5) + "    2",
                                    left("(I5,2(I5,F13.0))", 69) + "2"};
      for (int i = 0; i < kUnits; ++i)
        l.push_back(right(std::to_string(i + 1), 5) + "    1" + right(text(group(i)) + ".", 13) +
                    "    2" + right(text(value(i)) + ".", 13));
      l.push_back("00000");
      l.push_back("Group   Value");
      // Ten names a line.
      for (int i = 0; i < kUnits; i += 10) {
        std::string names;
        for (int k = i; k < kUnits && k < i + 10; ++k) names += left(unit(k), 8);
        l.push_back(names);
      }
      return porterImport(r, path, crlf(l), {});
    }
    case ImportKind::List: {
      std::vector<std::string> l = {"Unit,Group,Value"};
      for (int i = 0; i < kUnits; ++i)
        l.push_back(unit(i) + "," + text(group(i)) + "," + text(value(i)));
      return porterImport(r, path, crlf(l),
                          {"ImpDbsMethod=1", "ImpDbsTab=0", "ImpDbsComma=1", "ImpDbsSpace=0",
                           "ImpDbsSemicolon=0", "ImpDbsDoubleQuotes=0", "ImpDbsSingleQuotes=0",
                           "ImpDbsRows=Units", "ImpDbsCols=Species"});
    }
    case ImportKind::CommaDelimited:
      return porterImport(r, path, crlf(csv), {});
    case ImportKind::AddInExchange:
      return porterImport(r, path, crlf(csv), {"ImportExportWorkFile=@back.wk1"});
    case ImportKind::Workbook: {
      // A workbook holds each number as the digits typed; the program reads it in.
      fw::sheets::Sheet sheet;
      for (std::size_t k = 0; k < csv.size(); ++k) {
        std::size_t from = 0;
        for (int c = 0; from <= csv[k].size(); ++c) {
          const std::size_t comma = csv[k].find(',', from);
          const std::string t = csv[k].substr(from, comma - from);
          if (!t.empty()) sheet.cells.push_back({static_cast<int>(k), c, t});
          if (comma == std::string::npos) break;
          from = comma + 1;
        }
      }
      std::string error;
      EXPECT_TRUE(fw::sheets::SheetToWorksheet(sheet, r / "book.wk1", error)) << error;
      return r / "book.wk1";
    }
    case ImportKind::MatrixCell: {
      // A new matrix typed (or pasted) cell by cell into the matrix window's grid and saved.
      struct Grid : fw::model::GridText {
        std::vector<std::vector<std::string>> cells;
        int RowCount() const override { return static_cast<int>(cells.size()); }
        int ColCount() const override { return 3; }
        std::string Text(int col, int row) const override {
          return cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
        }
      } grid;
      grid.cells = {{std::to_string(kUnits), "Units", ""},
                    {"2", "Species", ""},
                    {"", "Q", "Q"},
                    {"", "Group", "Value"}};
      for (int i = 0; i < kUnits; ++i)
        grid.cells.push_back({unit(i), text(group(i)), text(value(i))});
      const fw::model::SaveResult saved = fw::model::SaveEdit(r / "typed.wk1", nullptr, grid);
      EXPECT_TRUE(saved.ok()) << saved.message;
      return r / "typed.wk1";
    }
    case ImportKind::Count:
      break;
  }
  ADD_FAILURE() << "no walk for the import " << path.name;
  return {};
}

fw::eng::Matrix species() {
  std::vector<double> v;
  std::vector<std::string> names;
  for (int i = 0; i < kUnits; ++i) {
    v.insert(v.end(), {1.0 + i % 3, 2.0 + (i * 5) % 7, 1.0 + i / 2});
    names.push_back(unit(i));
  }
  return fwtest::matrixByRows(kUnits, 3, v, names, {"SpA", "SpB", "SpC"});
}

TEST(ImportCodes, EveryImportKeepsEveryCodeAndMrppRefusesTheOneASingleCannotHold) {
  for (const ImportPath& path : fw::imports::kImportPaths) {
    SCOPED_TRACE(std::string(path.name));
    fwtest::EngineRun r(path.engine.empty() ? "PORTER" : std::string(path.engine));
    const fs::path sheet = imported(r, path);
    if (sheet.empty() || !fs::exists(sheet)) {
      ADD_FAILURE() << "no worksheet";
      continue;
    }
    // Row i of the data is row i + 4 of the sheet; Group is column 1, Value column 2.
    for (int i = 0; i < kUnits; ++i) {
      EXPECT_EQ(digits(fwtest::sheetCell(sheet, 1, i + 4)), text(group(i))) << unit(i);
      EXPECT_EQ(digits(fwtest::sheetCell(sheet, 2, i + 4)), text(value(i))) << unit(i);
    }
    // MRPP on the new worksheet as the second matrix: 20240115 and 20240117 stay two
    // groups only as codes no analysis can hold, so the run refuses the first by name.
    for (const char* variable : {"Group", "Value"}) {
      fwtest::EngineRun mrpp("GRPDIFF");
      mrpp.main(species());
      fs::copy_file(sheet, mrpp / "second.wk1");
      mrpp.request.secondMatrix = mrpp / "second.wk1";
      mrpp.set({"MRPPGroupingMatrix=1", std::string("MRPPVarName=") + variable, "MRPPExclude=0"});
      EXPECT_FALSE(mrpp.run()) << variable << "\n" << mrpp.result();
      const std::string first = variable == std::string("Group") ? "20240115" : "16777217";
      EXPECT_NE(mrpp.error().find("holds " + first + " in the grouping variable \"" + variable),
                std::string::npos)
          << mrpp.error();
    }
  }
}

}  // namespace

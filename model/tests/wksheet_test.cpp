// The paged worksheet: index and stride on a large sheet, cell texts, layout
// checks, loading for the graphs, and saving edits merged with the file.
#include "fenwix/model/wksheet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <type_traits>

#include "fenwix/engine/wkwrite.h"
#include "fenwix/model/cellref.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/wklayout.h"
#include "fenwix/model/wksave.h"
#include "fenwix/wk1/codec.h"
#include "fw_sheets.h"
#include "fw_test.h"

namespace {

using namespace fw::model;
namespace wk1 = fw::wk1;
namespace fs = std::filesystem;

using fwtest::Sheet;

// A grid with a few typed cells over a given size.
class Grid : public GridText {
 public:
  Grid(int rows, int cols) : rows_(rows), cols_(cols) {}
  int RowCount() const override { return rows_; }
  int ColCount() const override { return cols_; }
  // A cell that is not in the map reads as empty text. SaveEdit keeps the file's own record for
  // such a cell when it is given a sheet, so a Grid without cells stands for "no edits".
  std::string Text(int c, int r) const override {
    auto it = cells.find({c, r});
    return it == cells.end() ? std::string() : it->second;
  }
  // Keyed by (column, row), both from 0: {1, 5} is B6.
  std::map<std::pair<int, int>, std::string> cells;

 private:
  int rows_, cols_;
};

// The expected text of each cell of the generated large sheet.
std::string bigCell(int col, int row, int n) {
  if (row == 0) return col == 0 ? std::to_string(n) : col == 1 ? "Stands" : "";
  if (row == 1) return col == 0 ? "3" : col == 1 ? "Species" : "";
  // Columns 1 to 3 pick Q, C and M from the literal; column 0 has to be taken out first, or the
  // index would be -1.
  if (row == 2) return col == 0 ? "" : std::string(1, "QCM"[col - 1]);
  if (row == 3) return col == 0 ? "" : "sp" + std::to_string(col);
  // Units count from 1 and start below the four header rows: row 4 is unit 1, and row 20480 is
  // unit 20477.
  const int i = row - 3;
  switch (col) {
    case 0:
      return "u" + std::to_string(i);
    case 1:
      // The remainder keeps the value between -10000 and 9999, inside the 16 bits of an INTEGER
      // record, however many units there are: unit 1 gives -9999, unit 20000 gives -10000.
      return std::to_string(i % 20000 - 10000);
    case 2:
      return std::to_string(i) + ".5";
    default:
      // Units 7, 14, 21 and so on have no record in column 3. The test that writes the sheet
      // leaves out the same cells, and the two rules must change together.
      return i % 7 == 0 ? "" : "0.25";  // some cells absent
  }
}

// Each test gets a fresh temporary folder; put writes the bytes of a built sheet there and returns
// the path to open.
class WkSheetTest : public ::testing::Test {
 protected:
  fwtest::TempDir dir;
  fs::path put(const std::string& name, const Sheet& s) {
    fwtest::writeFile(dir / name, s.b);
    return dir / name;
  }
};

TEST_F(WkSheetTest, LargeSheetIsPagedWithADoubledStrideAndReadsBack) {
  const int n = 20477;  // 20481 sheet rows with the four header rows
  Sheet s;
  s.head(n, 3, wk1::kVersionWks).label(1, 2, "Q").label(2, 2, "C").label(3, 2, "M");
  for (int j = 1; j <= 3; ++j) s.label(j, 3, "sp" + std::to_string(j));
  for (int r = 4; r < n + 4; ++r) {
    const int i = r - 3;
    s.label(0, r, "u" + std::to_string(i)).integer(1, r, i % 20000 - 10000).num(2, r, i + 0.5);
    // The gap is in the last column, so no value follows it in its row. That is why the scan below
    // reports no bad entry, where a gap with a value to its right would be a missing value.
    if (i % 7 != 0) s.num(3, r, 0.25);
  }
  s.eof();
  const fs::path file = put("BIG.WK1", s);

  WkSheet sheet(file);
  sheet.SetupIndex(true);
  EXPECT_EQ(sheet.GridRows, 20481);
  EXPECT_EQ(sheet.GridCols, 4);
  // The index does not hold a place for each row of a sheet this long; the cell loop below shows
  // that rows between the indexed ones are still found.
  EXPECT_EQ(sheet.IndexStride, 4);  // doubled twice
  EXPECT_LE(sheet.RowIndex.size(), static_cast<std::size_t>(WkSheet::kIndexCapacity));
  EXPECT_FALSE(sheet.Params.Bad.present());
  EXPECT_EQ(sheet.Params.NumRows, n);
  EXPECT_EQ(sheet.Params.RowNames.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(sheet.Params.ColTypes, "QCM");

  std::string text;
  int wrong = 0;
  for (int r = 0; r < sheet.GridRows; ++r)
    for (int c = 0; c < 4; ++c) {
      // This visits all 81924 cells. Each mismatch is counted, but only the first four are
      // printed, so a broken index does not flood the log.
      ASSERT_TRUE(sheet.GetCell(c, r, text));
      if (text != bigCell(c, r, n) && ++wrong < 5)
        ADD_FAILURE() << "cell " << CellRef(c, r) << ": " << text;
    }
  EXPECT_EQ(wrong, 0);

  MatrixData data;
  ASSERT_EQ(sheet.ReadMatrix(data), ReadMatrixStatus::Ok);
  ASSERT_EQ(data.MatrixDataRows, n);
  EXPECT_EQ(data.MatrixDataCols, 3);
  // Rows of the loaded matrix count from 0 and its columns from 1, so this is the last unit's
  // second variable, 20477.5, which a float holds exactly.
  EXPECT_EQ(data.rows[n - 1][2], static_cast<float>(n + 0.5));
  EXPECT_EQ(data.rows[6][3], 0.0f);  // absent cell of unit 7

  // Saving with no edits gives back the input's bytes.
  Grid grid(sheet.GridRows, sheet.GridCols);
  // The grid has the sheet's size and no texts, so every record has to come from the file.
  const SaveResult res = SaveEdit(dir / "COPY.WK1", &sheet, grid);
  ASSERT_TRUE(res.ok()) << static_cast<int>(res.status);
  // The contents are compared inside EXPECT_TRUE, so a mismatch does not print two whole
  // worksheets.
  EXPECT_TRUE(fwtest::readFile(dir / "COPY.WK1") == s.b);
}

TEST_F(WkSheetTest, EngineWrittenFileKeepsHeadAndRecordsWhenSavedUnedited) {
  fw::eng::Matrix m;
  m.allocate(3, 2);
  // The engine's names are padded with blanks to 8 characters, and the padding is part of what an
  // unedited save must give back.
  m.arows = "Stands  ";
  m.acols = "Species ";
  m.rowname = {"a       ", "b       ", "c       "};
  m.colname = {"x       ", "y       "};
  m.vartype = "QCQ";
  // The values run along the rows: 0 and 0.1 for a, 0.2 and 0.3 for b, 0.4 and 0.5 for c. The last
  // two are read back at the end as B7 and C7.
  for (std::size_t k = 0; k < m.xmat.size(); ++k) m.xmat[k] = 0.1f * static_cast<float>(k);
  fw::eng::WkOutput out;
  ASSERT_TRUE(out.open(dir / "E.WK1"));
  fw::eng::NullProgress progress;
  int lastPos = 0;
  fw::eng::EngineError err;
  ASSERT_EQ(WRITEWK1(out, m, fw::eng::Orientation::Straight, true, progress, lastPos, err), 0);

  WkSheet sheet(dir / "E.WK1");
  sheet.SetupIndex(true);
  // 6 bytes of BOF and 12 of RANGE, each with its 4-byte record header.
  EXPECT_EQ(sheet.HeadBytes, 18u);  // BOF and RANGE
  // The grid must cover the matrix the definition cells declare, even if the scan found fewer
  // cells: here at least 3 + 4 rows and 2 + 1 columns.
  Grid grid(std::max(sheet.GridRows, sheet.Params.NumRows + 4),
            std::max(sheet.GridCols, sheet.Params.NumCols + 1));
  // Read before the save, which replaces this very file while it is also the source of the
  // unedited records.
  const std::string before = fwtest::readFile(dir / "E.WK1");
  ASSERT_TRUE(SaveEdit(dir / "E.WK1", &sheet, grid).ok());  // over the file itself
  EXPECT_TRUE(fwtest::readFile(dir / "E.WK1") == before);

  // Edited: a name (trimmed, no trailing blanks), an INTEGER and a NUMBER.
  WkSheet again(dir / "E.WK1");
  // The index is set up again from the file as it now stands, because the edits below are merged
  // with the records it leads to.
  again.SetupIndex(true);
  grid.cells[{0, 4}] = "  new ";
  // 32767 is the largest value of a signed 16-bit INTEGER record; 32768, one more, has to be
  // stored as a NUMBER.
  grid.cells[{1, 5}] = "32767";
  grid.cells[{2, 5}] = "32768";
  ASSERT_TRUE(SaveEdit(dir / "F.WK1", &again, grid).ok());
  const std::string f = fwtest::readFile(dir / "F.WK1");
  // Edits to cells leave the 18 bytes of BOF and RANGE as the engine wrote them.
  EXPECT_EQ(f.substr(0, 18), fwtest::readFile(dir / "E.WK1").substr(0, 18));
  // A LABEL record in little-endian order: type 0x0F, length 10, a format byte, column 0, row 4,
  // then the apostrophe, "new" and the closing zero. The length 14 is given because the literal
  // holds zero bytes, at the first of which the string would end.
  EXPECT_NE(f.find(std::string("\x0F\x00\x0A\x00\x71\x00\x00\x04\x00\x27new\x00", 14)),
            std::string::npos);
  // The INTEGER record for B6: type 0x0D, length 7, a format byte, column 1, row 5 and 0x7FFF with
  // its low byte first.
  EXPECT_NE(f.find(std::string("\x0D\x00\x07\x00\x71\x01\x00\x05\x00\xFF\x7F", 11)),
            std::string::npos);
  WkSheet edited(dir / "F.WK1");
  edited.SetupIndex(true);
  std::string t;
  edited.GetCell(2, 5, t);
  EXPECT_EQ(t, "32768");
  edited.GetCell(2, 6, t);
  EXPECT_EQ(t, "0.5");  // untouched cell: the engine's single 0.5 widened
  edited.GetCell(1, 6, t);
  // As a double, the engine's single 0.4 is no longer exactly 0.4; the cell text is rounded to few
  // enough digits that the difference does not show.
  EXPECT_EQ(t, "0.4");
}

TEST_F(WkSheetTest, NotANumberIsReportedAndTheOldFileStays) {
  const Sheet s = Sheet()
                      .head(2, 1, wk1::kVersionWks)
                      .label(1, 2, "Q")
                      .label(1, 3, "v")
                      .label(0, 4, "a")
                      .num(1, 4, 1)
                      .label(0, 5, "b")
                      .num(1, 5, 2)
                      .eof();
  const fs::path file = put("M.WK1", s);
  WkSheet sheet(file);
  sheet.SetupIndex(true);
  Grid grid(6, 2);
  // The save takes no number with a decimal comma, so this text in B6 is refused.
  grid.cells[{1, 5}] = "1,5";
  const SaveResult res = SaveEdit(file, &sheet, grid);
  EXPECT_EQ(res.status, SaveStatus::NotANumber);
  EXPECT_EQ(res.message, "Bad entry in cell B6.\r\rExpecting number.");
  EXPECT_EQ(fwtest::readFile(file), s.b);
  // The worksheet is the one entry in the folder: a refused save leaves no partial or temporary
  // file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);

  // The grid still holds the bad entry, yet the status is CannotCreate: the output file is tried
  // before that cell is reported.
  EXPECT_EQ(SaveEdit(dir / "nofolder" / "M.WK1", &sheet, grid).status, SaveStatus::CannotCreate);

  fs::create_symlink("M.WK1", dir / "LINK.WK1");  // saving through a link keeps the link
  grid.cells[{1, 5}] = "7";
  ASSERT_TRUE(SaveEdit(dir / "LINK.WK1", &sheet, grid).ok());
  EXPECT_TRUE(fs::is_symlink(dir / "LINK.WK1"));
  std::string t;
  WkSheet linked(dir / "LINK.WK1");
  linked.SetupIndex(true);
  linked.GetCell(1, 5, t);
  EXPECT_EQ(t, "7");
  // The save through the link changed M.WK1 itself. Its first bytes are put back so that they
  // agree again with the index that sheet built from them.
  fwtest::writeFile(file, s.b);
  fs::remove(dir / "LINK.WK1");
  if (::geteuid() != 0) {  // root writes anywhere
    ::chmod(file.c_str(), 0444);
    // Without the bad entry and other edits, the file's read-only mode is what is left to make the
    // save fail. The folder can still be written, so replacing the file there would have been
    // possible.
    grid.cells.clear();
    EXPECT_EQ(SaveEdit(file, &sheet, grid).status, SaveStatus::CannotCreate);
  }
}

// A save whose names and types do not fill the size given in the definition cells, or
// whose values leave a gap, writes nothing: such a file would not open again. The first
// fault is named, in reading order.
TEST_F(WkSheetTest, SaveRefusesAMatrixThatItsCellsDoNotFill) {
  // A complete matrix of 2 by 2: sizes and labels in rows 1 and 2, types, names, then two units.
  // Each case takes a new copy and empties part of it, so no case sees the damage of another.
  auto grid = [] {
    Grid g(6, 3);
    g.cells[{0, 0}] = "2", g.cells[{1, 0}] = "Stands";
    g.cells[{0, 1}] = "2", g.cells[{1, 1}] = "Species";
    g.cells[{1, 2}] = "Q", g.cells[{2, 2}] = "Q";
    g.cells[{1, 3}] = "ACRU", g.cells[{2, 3}] = "BEPA";
    g.cells[{0, 4}] = "S1", g.cells[{1, 4}] = "1", g.cells[{2, 4}] = "2";
    g.cells[{0, 5}] = "S2", g.cells[{1, 5}] = "3", g.cells[{2, 5}] = "4";
    return g;
  };
  // With a null sheet there is no file to merge with, and every cell comes from the grid. This
  // save must succeed, or the refusals below would prove nothing.
  ASSERT_TRUE(SaveEdit(dir / "FULL.WK1", nullptr, grid()).ok());
  WkSheet full(dir / "FULL.WK1");
  full.SetupIndex(true);
  EXPECT_TRUE(CheckLayout(full.Params).empty());

  const struct {
    const char* name;
    // A column of -1 marks the case that empties everything from the type row down, instead of a
    // single cell.
    std::pair<int, int> emptied;  // (column, row)
    std::string message;
  } cases[] = {
      {"only the parameters", {-1, -1}, "Bad entry in cell B3.\r\rExpecting categorical"},
      {"a type", {2, 2}, "Bad entry in cell C3.\r\rExpecting categorical"},
      {"a name", {1, 3}, "Bad entry in cell B4.\r\rExpecting label."},
      {"a row name", {0, 5}, "Bad entry in cell A6.\r\rExpecting label."},
      {"a value before another", {1, 4}, "Bad entry in cell B5.\r\rMissing value."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g = grid();
    // Rows 0 and 1 stay, so the sizes are still declared while types, names and data are gone.
    if (c.emptied.first < 0)
      std::erase_if(g.cells, [](const auto& cell) { return cell.first.second >= 2; });
    else
      g.cells.erase(c.emptied);
    // The contents are no worksheet, so any write at all would show in the comparison at the end
    // of the case.
    fwtest::writeFile(dir / "KEPT.WK1", "the user's file");
    const SaveResult res = SaveEdit(dir / "KEPT.WK1", nullptr, g);
    EXPECT_EQ(res.status, SaveStatus::ShapeNotFilled);
    // The result 0 means that the message begins with the expected text; the sentence about the
    // save follows it.
    EXPECT_EQ(res.message.rfind(c.message, 0), 0u) << res.message;
    EXPECT_NE(res.message.find("The matrix was not saved"), std::string::npos);
    // The first case has no emptied cell of its own to compare the reported position with.
    if (c.emptied.first >= 0) {
      EXPECT_EQ(res.col, c.emptied.first);
      EXPECT_EQ(res.row, c.emptied.second);
    }
    EXPECT_EQ(fwtest::readFile(dir / "KEPT.WK1"), "the user's file");
  }
  // A declared size larger than the rows given: the row count's message.
  Grid tall = grid();
  // Three units are declared and two are given, in rows 4 and 5. The fault is therefore placed at
  // the name the third would have, A7, which is row 6 and column 0.
  tall.cells[{0, 0}] = "3";
  const SaveResult res = SaveEdit(dir / "KEPT.WK1", nullptr, tall);
  EXPECT_EQ(res.status, SaveStatus::ShapeNotFilled);
  EXPECT_EQ(res.row, 6);
  EXPECT_EQ(res.col, 0);
}

TEST_F(WkSheetTest, LayoutChecks) {
  // "quant" is Q and "m" is M; "MIXED" is refused. Row 7 has a value in D but none in C.
  Sheet s;
  s.head(3, 3, wk1::kVersionWks).label(1, 2, "quant").label(2, 2, "MIXED").label(3, 2, "m");
  s.label(1, 3, "a").label(2, 3, "b").label(3, 3, "c");
  s.label(0, 4, "r1").num(1, 4, 1).num(2, 4, 2).num(3, 4, 3);
  // The second unit stands in row 7, after two empty rows. The units with names are counted, not
  // the rows they spread over, so the actual number below is 2.
  s.label(0, 7, "r2").num(1, 7, 1).num(3, 7, 3).eof();
  WkSheet sheet(put("L.WK1", s));
  sheet.SetupIndex(true);
  // The refused type adds no letter, so the string is shorter than the three columns; the third
  // layout message comes from this.
  EXPECT_EQ(sheet.Params.ColTypes, "QM");
  // The scan keeps the first fault in reading order: C3 comes before the gap in C8.
  EXPECT_EQ(BadEntryMessage(sheet.Params.Bad),
            "Bad entry in cell C3.\r\rExpecting categorical variable 'Q', 'C', or 'M'.");
  // CheckLayout changes its argument, lowering NumRows from the declared 3 to the 2 rows found, so
  // it gets a copy and the sheet keeps its own figures.
  SheetParams p = sheet.Params;
  const auto messages = CheckLayout(p);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[1], "\"3\" rows of \"Stands\" doesn't match\ractual number of rows = 2.");
  EXPECT_EQ(messages[2], "There isn't a variable type in row 3 for each column attribute.");
  EXPECT_EQ(p.NumRows, 2);

  Sheet t;
  t.head(1, 1, wk1::kVersionWks)
      .label(1, 2, "Q")
      .label(1, 3, "a")
      .label(0, 4, "r1")
      .num(2, 6, 1)
      .eof();
  // The one value is in C7, with nothing to its left in B7, so the empty cell is the one reported.
  WkSheet missing(put("N.WK1", t));
  missing.SetupIndex(true);
  EXPECT_EQ(BadEntryMessage(missing.Params.Bad), "Bad entry in cell B7.\r\rMissing value.");

  Sheet z;  // A1 = 0 is reported whatever else the scan found
  // The type "x" in B3 is a fault as well, but the row count of 0 must be the first message.
  z.head(0, 1, wk1::kVersionWks).label(1, 2, "x").label(1, 3, "a").eof();
  WkSheet zero(put("Z.WK1", z));
  zero.SetupIndex(true);
  SheetParams zp = zero.Params;
  EXPECT_EQ(CheckLayout(zp).front(), "Bad entry in cell A1.\r\rExpecting number.");

  // Unit names start in sheet row 5, so the second name is reported as row 6.
  EXPECT_EQ(RowNamesMismatch({"a", "b", "c"}, {"a", "x", "c"}),
            "Warning: row names do not match in order or spelling.\r\nRow 6:\r\n   b in Main matrix"
            "\r\n   x in Second matrix");
  EXPECT_EQ(RowNamesMismatch({"a"}, {"a"}), "");
  // Names that are one name to the analyses match.
  EXPECT_EQ(RowNamesMismatch({"Poa", " P2", "P3\t"}, {"Poa     ", "P2", "P3"}), "");
}

TEST_F(WkSheetTest, DamagedAndUnusualFiles) {
  {
    SCOPED_TRACE("a record length beyond 2064 makes the file unreadable");
    Sheet s;
    // A label header whose two length bytes, low byte first, give 0x0B20 = 2848, above the limit.
    // That many bytes do follow, so it is the length itself that is refused and not a file cut
    // short.
    s.head(2, 1, wk1::kVersionWks)
        .raw(std::string("\x0F\x00\x20\x0B", 4))
        .raw(std::string(0x0B20, 'x'))
        .eof();
    WkSheet sheet(put("U.WK1", s));
    sheet.SetupIndex(true);
    EXPECT_TRUE(sheet.Unreadable);
    // The same file grown (sparse) past any worksheet, beyond what memory holds: no room is
    // had for places it cannot hold, and it is unreadable as it was.
    std::error_code ec;
    fs::resize_file(sheet.WkFileName, std::uintmax_t{1} << 41, ec);
    // A file system may refuse a file of 2 TiB; the check is then left out instead of failing the
    // test.
    if (!ec) {
      WkSheet huge(sheet.WkFileName);
      huge.SetupIndex(true);
      EXPECT_TRUE(huge.Unreadable);
    }
  }
  {
    SCOPED_TRACE("no EOF record: read to the end, counts as with it; stores stay in the table");
    Sheet s;
    s.head(2, 2, wk1::kVersionWks)
        .label(1, 2, "Q")
        .label(2, 2, "Q")
        .label(1, 3, "a")
        .label(2, 3, "b");
    s.label(0, 4, "r1").num(1, 4, 1).num(2, 4, 2).label(0, 5, "r2").num(1, 5, 3).num(2, 5, 4);
    WkSheet sheet(put("NOEOF.WK1", s));
    sheet.SetupIndex(true);
    // Row 5 and column 2 are the last ones used, which makes 6 rows and 3 columns without an EOF
    // record to end the scan.
    EXPECT_EQ(sheet.GridRows, 6);
    EXPECT_EQ(sheet.GridCols, 3);
    MatrixData d;
    ASSERT_EQ(sheet.ReadMatrix(d), ReadMatrixStatus::Ok);
    EXPECT_EQ(d.rows[1][2], 4.0f);
    // The file grows after the scan: a cell outside the table is refused.
    s.num(5, 5, 9).eof();
    // The sheet is not indexed again, so its table still has the size of the first scan, and the
    // new value in column 5 falls outside it.
    fwtest::writeFile(sheet.WkFileName, s.b);
    BadCell bad;
    EXPECT_EQ(sheet.ReadMatrix(d, &bad), ReadMatrixStatus::OutsideTable);
    EXPECT_EQ(bad.col, 5);
    // The earlier read had filled the matrix; a failed one leaves it empty, so a caller cannot go
    // on with old or half-read rows.
    EXPECT_TRUE(d.rows.empty());
  }
  {
    SCOPED_TRACE("labels are shown cut to 17 characters; a missing file reads nothing");
    Sheet s;
    s.head(2, 1, wk1::kVersionWks).label(1, 3, "a name much longer than seventeen").eof();
    WkSheet sheet(put("LONG.WK1", s));
    sheet.SetupIndex(false);
    std::string t;
    ASSERT_TRUE(sheet.GetCell(1, 3, t));
    EXPECT_EQ(t, "a name much longe");
    // The line is laid out in fields of 20 characters: a blank one first, then the 17 characters
    // of the label with three blanks after them.
    EXPECT_EQ(sheet.GetLine(3, 1, 1), std::string(20, ' ') + "a name much longe   ");
    WkSheet gone(dir / "GONE.WK1");
    // A file that cannot be opened leaves a grid without rows, and the cell read that follows
    // fails.
    gone.SetupIndex(true);
    EXPECT_EQ(gone.GridRows, 0);
    EXPECT_FALSE(gone.GetCell(0, 0, t));
  }
}

TEST_F(WkSheetTest, WorksheetHeadAndFilelessSheets) {
  EXPECT_EQ(CheckWorksheetHead(put("A.WK1", Sheet().bof(0x0404).eof())), WkHead::Worksheet);
  EXPECT_EQ(CheckWorksheetHead(put("B.WK1", Sheet().bof(0x0406).eof())), WkHead::Worksheet);
  // A BOF record alone is not enough: this one is well formed, but its version is not accepted.
  EXPECT_EQ(CheckWorksheetHead(put("C.WK1", Sheet().bof(0x1020).eof())), WkHead::NotWorksheet);
  EXPECT_EQ(CheckWorksheetHead(put("D.CSV", Sheet().raw("a,b,c\r\n"))), WkHead::NotWorksheet);
  EXPECT_EQ(CheckWorksheetHead(put("E.WK1", Sheet().raw("\0\0"))), WkHead::NotWorksheet);
  EXPECT_EQ(CheckWorksheetHead(dir / "none.wk1"), WkHead::CannotOpen);
  EXPECT_EQ(
      NotWorksheetMessage("/d/x.csv"),
      "/d/x.csv file\rnot recognized as a WKS or WK1 file format.\r\rDo you wish to convert?");
  // The text starts as "x" to show that a successful read of a sheet without a file clears what
  // the caller had in it.
  std::string t = "x";
  EXPECT_TRUE(WkSheet(dir / "UNTITLED.WK1").GetCell(0, 0, t));
  EXPECT_EQ(t, "");
}

TEST_F(WkSheetTest, WriteWkRowCopiesTheRowsRecords) {
  Sheet s;
  s.head(2, 2, wk1::kVersionWks)
      .label(0, 4, "r1")
      .integer(1, 4, 7)
      .num(2, 4, 0.5)
      .label(0, 5, "r2")
      .eof();
  WkSheet sheet(put("R.WK1", s));
  sheet.SetupIndex(true);
  std::FILE* f = std::fopen((dir / "OUT.WK1").c_str(), "wb");
  WkOut out(f);
  ASSERT_TRUE(sheet.WriteWkRow(4, out));
  // Row 9 has no records, so the call fails, and it adds nothing to the output: the file compared
  // below holds row 4 alone.
  EXPECT_FALSE(sheet.WriteWkRow(9, out));
  // WkOut collects records in its buffer, so they must be flushed before the file is closed;
  // otherwise these few would not reach it.
  ASSERT_TRUE(out.FlushAll());
  std::fclose(f);
  Sheet expect;
  // The integer 7 stays an INTEGER record and is not rewritten as a NUMBER: the row is compared
  // byte for byte.
  expect.label(0, 4, "r1").integer(1, 4, 7).num(2, 4, 0.5);
  EXPECT_TRUE(fwtest::readFile(dir / "OUT.WK1") == expect.b);
}

}  // namespace

namespace fw::model {
namespace {

TEST(NameClash, NamesTheFirstPairEqualInEightCharacters) {
  using Names = fw::text::SheetTexts;
  // A case without a value in clash expects no pair. Where there is one, both names are expected
  // as they were given, with their blanks and control characters, although those are set aside in
  // the comparison.
  const struct {
    const char* what;
    Names names;
    std::optional<NameClash> clash;
  } cases[] = {
      {"differ within 8", {"Agrostis", "Agrostia", "Carex"}, std::nullopt},
      {"differ after 8",
       {"Carex", "Agrostis1", "Poa", "Agrostis2"},
       NameClash{"Agrostis1", "Agrostis2"}},
      {"one name is the other's first 8",
       {"Agrostis", "Agrostis1"},
       NameClash{"Agrostis", "Agrostis1"}},
      {"wholly equal names are a pair too", {"Carex", "Poa", "Poa"}, NameClash{"Poa", "Poa"}},
      {"trailing blanks aside", {"Poa     ", "Poa"}, NameClash{"Poa     ", "Poa"}},
      {"an equal name before the pair",
       {"Festuca1", "Festuca12", "Festuca1"},
       NameClash{"Festuca1", "Festuca12"}},
      {"case counts", {"Agrostis1", "agrostis2"}, std::nullopt},
      {"none", {}, std::nullopt},
      // As the program and the engines read names: the blanks and control characters around
      // a name, and those its first 8 characters end in, are no part of it.
      {"leading blanks aside", {"Carex", " Poa", "Poa"}, NameClash{" Poa", "Poa"}},
      {"a tab after the name", {"Poa\t", "Poa"}, NameClash{"Poa\t", "Poa"}},
      {"a control character before the name",
       {"Poa", "\x01Poa    "},
       NameClash{"Poa", "\x01Poa    "}},
      {"8 characters ending in a blank, then more",
       {"Poa annu", "Poa     x", "Poa"},
       NameClash{"Poa     x", "Poa"}},
      {"accented letters in the first 8",
       {"\xC4pfel-01", "\xC4pfelbaum1", "\xC4pfelbaum2"},
       NameClash{"\xC4pfelbaum1", "\xC4pfelbaum2"}},
      {"a control character inside is a letter of the name",
       {"Po\x01"
        "a",
        "Poa"},
       std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<NameClash> got = FirstNameClash(c.names);
    // This has to stop the test on a mismatch, because the lines below read c.clash whenever a
    // pair was found.
    ASSERT_EQ(got.has_value(), c.clash.has_value()) << c.what;
    if (got) {
      EXPECT_EQ(got->first, c.clash->first) << c.what;
      EXPECT_EQ(got->second, c.clash->second) << c.what;
    }
  }
}

TEST(NameClash, MessageNamesBothAndWhetherRowsOrColumns) {
  const fw::text::SheetTexts rows{"plot1", "plot2"};
  const fw::text::SheetTexts cols{"Agrostis1", "Agrostis2"};
  EXPECT_EQ(NameClashMessage("Main", rows, "Stands", cols, "Species"),
            "The Main matrix has two columns (Species) whose names are the same in their first "
            "8 characters:\r\r   Agrostis1\r   Agrostis2\r\rThe analyses keep 8 characters of a "
            "name, so their results would show both as \"Agrostis\". Rename one of them "
            "(Edit > Edit Matrix) and save the matrix before the run.");
  // Rows come first; the message says rows.
  const std::string both =
      NameClashMessage("Second", {"Quadrat01a", "Quadrat01b"}, "Plots", cols, "Species");
  // The columns clash too, but a message reports one pair: "Quadrat01a" and "Quadrat01b" share
  // "Quadrat0", and rows are looked at before columns.
  EXPECT_NE(both.find("The Second matrix has two rows (Plots)"), std::string::npos) << both;
  EXPECT_NE(both.find("   Quadrat01a\r   Quadrat01b"), std::string::npos) << both;
  // "Agrostis" fills the 8 characters, but no other name begins with it, so the message is empty
  // and the run may go on.
  EXPECT_EQ(NameClashMessage("Main", rows, "Stands", {"Agrostis", "Carex"}, "Species"), "");
  // Two columns of one name, as two imported columns "Agrostis" were: named with their places.
  EXPECT_EQ(
      NameClashMessage("Main", rows, "Stands", {"Carex", "Agrostis", "Poa", "Agrostis"}, "Species"),
      "The Main matrix has two columns (Species) with the same name, \"Agrostis\": columns "
      "2 and 4.\r\rTheir results could not be told apart, and an analysis that names one of "
      "them would take either. Rename one of them (Edit > Edit Matrix) and save the matrix "
      "before the run.");
  // Names equal once the blanks and control characters around them are set aside are one
  // name, named without them.
  EXPECT_EQ(NameClashMessage("Main", {" P1", "P1\t"}, "Stands", {"a"}, "Species"),
            "The Main matrix has two rows (Stands) with the same name, \"P1\": rows 1 and "
            "2.\r\rTheir results could not be told apart, and an analysis that names one of "
            "them would take either. Rename one of them (Edit > Edit Matrix) and save the matrix "
            "before the run.");
}

// The message builders take the names as worksheet text alone: bytes held as plain strings
// are refused by the compiler, so no caller hands over bytes the message would not convert.
using Names = std::vector<std::string>;
// The builder's first argument must not accept std::string even by implicit conversion, which
// is_invocable would count as a valid call.
static_assert(!std::is_invocable_v<decltype(&CategoryLimitMsg), const std::string&>);
static_assert(!std::is_invocable_v<decltype(&RowNamesMismatch), const Names&, const Names&>);
static_assert(!std::is_invocable_v<decltype(&NameClashMessage), const std::string&, const Names&,
                                   const std::string&, const Names&, const std::string&>);
// The names found stay worksheet text as well, so a pair cannot lose its type on the way to a
// message.
static_assert(std::is_same_v<decltype(NameClash::first), fw::text::SheetText>);

// The names are the worksheet's bytes (Windows-1252); a message box takes its text as
// UTF-8, so the names are converted where they go into the text: "Böhm", not "B\uFFFDhm".
TEST(NameClash, MessagesShowNamesBeyondAsciiWithTheirLetters) {
  // The literal is split before "che" because c is a hexadecimal digit and would be read as part
  // of the escape \xE4.
  const fw::text::SheetText boehm = "B\xF6hm", fl = "Fl\xE4"
                                                    "che";
  const std::string boehmUtf8 = "B\xC3\xB6hm", flUtf8 =
                                                   "Fl\xC3\xA4"
                                                   "che";
  const fw::text::SheetTexts rows{"plot1", "plot2"};
  // The two equal names get the message with their places, counted from 1 within the matrix:
  // columns 2 and 3.
  EXPECT_EQ(NameClashMessage("Main", rows, "Stands", {"Carex", boehm, boehm}, fl),
            "The Main matrix has two columns (" + flUtf8 + ") with the same name, \"" + boehmUtf8 +
                "\": columns 2 and 3.\r\rTheir results could not be told apart, and an analysis "
                "that names one of them would take either. Rename one of them (Edit > Edit "
                "Matrix) and save the matrix before the run.");
  // Eight characters are eight bytes of the worksheet, and more of UTF-8.
  const std::string eight =
      NameClashMessage("Second", {"\x8Cnanthes1", "\x8Cnanthes2"}, fl, {"a"}, "Species");
  EXPECT_NE(eight.find("two rows (" + flUtf8 + ")"), std::string::npos) << eight;
  EXPECT_NE(eight.find("   \xC5\x92nanthes1\r   \xC5\x92nanthes2"), std::string::npos) << eight;
  // The name is cut before it is converted: the first letter is one byte in the worksheet and two
  // in UTF-8, so cutting the converted text at 8 bytes would lose the final "s".
  EXPECT_NE(eight.find("show both as \"\xC5\x92nanthes\""), std::string::npos) << eight;
  EXPECT_EQ(RowNamesMismatch({"P1", boehm}, {"P1", "Z\xFCrich"}),
            "Warning: row names do not match in order or spelling.\r\nRow 6:\r\n   " + boehmUtf8 +
                " in Main matrix\r\n   Z\xC3\xBCrich in Second matrix");
  // The category is converted like the names, so its accented letter also arrives as two bytes of
  // UTF-8.
  EXPECT_EQ(CategoryLimitMsg(boehm), "Maximum displayable categories is 32.\nThe '" + boehmUtf8 +
                                         "' category exceeds that.");
}

}  // namespace
}  // namespace fw::model

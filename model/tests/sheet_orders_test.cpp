// One worksheet, one matrix: the same sheet with its cell records in other orders, and
// sheets with a place given twice or otherwise damaged, read by the window's model, by
// Save after edits, by the run's name check and by the engines' reader. Every reader
// gives the same matrix with the same names, or the same refusal at the same place.
#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "fenwix/engine/wkread.h"
#include "fenwix/model/wklayout.h"
#include "fenwix/model/wksave.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"
#include "fw_sheets.h"
#include "fw_test.h"

namespace sheet_orders {

using namespace fw::model;
namespace wk1 = fw::wk1;
namespace eng = fw::eng;
namespace fs = std::filesystem;

// One cell record: a label, an INTEGER or a NUMBER.
struct Put {
  int col, row;
  enum Kind { Label, Integer, Number } kind;
  std::string text;  // a label's text; for a value, the text the window shows
  double value = 0;
};
using Cells = std::vector<Put>;

Put label(int col, int row, std::string t) { return {col, row, Put::Label, std::move(t)}; }
Put integer(int col, int row, int v) {
  return {col, row, Put::Integer, std::to_string(v), static_cast<double>(v)};
}
Put number(int col, int row, double v, std::string shown) {
  return {col, row, Put::Number, std::move(shown), v};
}

// 3 stands by 4 species; values i * 10 + j, the third species' a quarter more.
constexpr int kRows = 3, kCols = 4;
const char* const kTypes = "QQCQ";
double valueAt(int i, int j) { return i * 10 + j + (j == 3 ? 0.25 : 0.0); }

Cells baseCells() {
  Cells c{integer(0, 0, kRows), label(1, 0, "Stands"), integer(0, 1, kCols),
          label(1, 1, "Species")};
  for (int j = 1; j <= kCols; ++j) c.push_back(label(j, 2, std::string(1, kTypes[j - 1])));
  for (int j = 1; j <= kCols; ++j) c.push_back(label(j, 3, "sp" + std::to_string(j)));
  for (int i = 1; i <= kRows; ++i) {
    c.push_back(label(0, 3 + i, "u" + std::to_string(i)));
    for (int j = 1; j <= kCols; ++j)
      c.push_back(j == 3 ? number(j, 3 + i, valueAt(i, j), std::to_string(i * 10 + j) + ".25")
                         : integer(j, 3 + i, static_cast<int>(valueAt(i, j))));
  }
  return c;
}

std::string bytesOf(const Cells& cells) {
  fwtest::Sheet s;
  s.bof();
  for (const Put& p : cells) {
    if (p.kind == Put::Label) s.label(p.col, p.row, p.text);
    if (p.kind == Put::Integer) s.integer(p.col, p.row, static_cast<int>(p.value));
    if (p.kind == Put::Number) s.num(p.col, p.row, p.value);
  }
  return s.eof().b;
}

// The orders other writers give the records of one sheet.
struct Order {
  std::string name;
  std::function<void(Cells&)> apply;
};

std::vector<Order> orders() {
  const auto byColumn = [](const Put& a, const Put& b) {
    return std::tie(a.col, a.row) < std::tie(b.col, b.row);
  };
  std::vector<Order> o{
      {"rows", [](Cells&) {}},
      {"columns", [=](Cells& c) { std::stable_sort(c.begin(), c.end(), byColumn); }},
      {"data by column",
       [=](Cells& c) {
         const auto data =
             std::stable_partition(c.begin(), c.end(), [](const Put& p) { return p.row < 4; });
         std::stable_sort(data, c.end(), byColumn);
       }},
      {"last row first",
       [](Cells& c) {
         std::stable_sort(c.begin(), c.end(),
                          [](const Put& a, const Put& b) { return a.row > b.row; });
       }},
      {"one late cell",
       [](Cells& c) {
         const auto b5 = std::find_if(c.begin(), c.end(),
                                      [](const Put& p) { return p.col == 1 && p.row == 4; });
         std::rotate(b5, b5 + 1, c.end());
       }},
  };
  for (unsigned seed : {1u, 7u, 2026u})
    o.push_back({"shuffled " + std::to_string(seed), [seed](Cells& c) {
                   std::mt19937 gen(seed);
                   std::shuffle(c.begin(), c.end(), gen);
                 }});
  return o;
}

// The window's grid over a sheet: the size it shows and the cells typed since it opened.
class Grid : public GridText {
 public:
  explicit Grid(const WkSheet& sheet) : rows_(sheet.GridRows), cols_(sheet.GridCols) {}
  int RowCount() const override { return rows_; }
  int ColCount() const override { return cols_; }
  std::string Text(int c, int r) const override {
    const auto it = edits.find({c, r});
    return it == edits.end() ? std::string() : it->second;
  }
  std::map<std::pair<int, int>, std::string> edits;

 private:
  int rows_, cols_;
};

struct EngineRead {
  int pass = 0;  // the pass that refused, 0 when both read
  eng::EngineError err;
  eng::Matrix m;
};

EngineRead engineRead(const fs::path& file) {
  EngineRead r;
  eng::WkInput in;
  EXPECT_TRUE(in.open(file));
  if (eng::READ1(in, r.m, r.err) != 0) {
    r.pass = 1;
  } else {
    EXPECT_TRUE(r.m.allocate(r.m.nrows, r.m.ncols));
    if (eng::READ24(in, r.m, eng::Orientation::Straight, nullptr, r.err) != 0) r.pass = 2;
  }
  EXPECT_TRUE(in.close());
  fs::remove(fw::files::kReadLog);
  return r;
}

class SheetOrders : public ::testing::Test {
 protected:
  fwtest::TempDir dir;
  fwtest::ChangeDir cd{dir.path()};

  fs::path put(const std::string& name, const Cells& cells) {
    fwtest::writeFile(dir / name, bytesOf(cells));
    return dir / name;
  }

  // What every place of the sheet should show, with `texts` over the base cells.
  static std::map<std::pair<int, int>, std::string> expectedTexts(
      const std::map<std::pair<int, int>, std::string>& edits = {}) {
    std::map<std::pair<int, int>, std::string> t;
    for (const Put& p : baseCells()) t[{p.col, p.row}] = p.text;
    for (const auto& [at, text] : edits) t[at] = text;
    return t;
  }

  // The window's model, its checks and the engines all read `file` as the base matrix,
  // with `edits` (typed texts, the engines' values) over it.
  static void expectWhole(const fs::path& file,
                          const std::map<std::pair<int, int>, std::string>& edits = {},
                          const std::map<std::pair<int, int>, double>& editedValues = {}) {
    WkSheet sheet(file);
    sheet.SetupIndex(true);
    SheetParams p = sheet.Params;
    EXPECT_TRUE(CheckLayout(p).empty()) << CheckLayout(p).front();
    EXPECT_EQ(p.NumRows, kRows);
    EXPECT_EQ(p.NumCols, kCols);
    EXPECT_EQ(p.ColTypes, kTypes);
    EXPECT_EQ(p.ColNames, (std::vector<std::string>{"sp1", "sp2", "sp3", "sp4"}));
    EXPECT_EQ(p.RowNames, (std::vector<std::string>{"u1", "u2", "u3"}));
    ASSERT_EQ(sheet.GridRows, kRows + 4);
    ASSERT_EQ(sheet.GridCols, kCols + 1);

    const auto want = expectedTexts(edits);
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(sheet.GetRowsText(0, sheet.GridRows, rows));
    // A few rows from the middle, as the window pages them.
    std::vector<std::vector<std::string>> middle;
    ASSERT_TRUE(sheet.GetRowsText(3, 2, middle));
    for (int r = 0; r < sheet.GridRows; ++r)
      for (int c = 0; c < sheet.GridCols; ++c) {
        const auto it = want.find({c, r});
        const std::string expected = it == want.end() ? "" : it->second;
        std::string one;
        ASSERT_TRUE(sheet.GetCell(c, r, one));
        EXPECT_EQ(rows[r][c], expected) << "row " << r << " column " << c;
        EXPECT_EQ(one, expected) << "row " << r << " column " << c;
        if (r == 3 || r == 4) {
          EXPECT_EQ(middle[r - 3][c], expected);
        }
      }

    const auto valueOf = [&](int i, int j) {
      const auto it = editedValues.find({j, 3 + i});
      return it == editedValues.end() ? valueAt(i, j) : it->second;
    };
    MatrixData data;
    ASSERT_EQ(sheet.ReadMatrix(data), ReadMatrixStatus::Ok);
    for (int i = 1; i <= kRows; ++i)
      for (int j = 1; j <= kCols; ++j)
        EXPECT_EQ(data.rows[i - 1][j], static_cast<float>(valueOf(i, j)));

    const EngineRead e = engineRead(file);
    ASSERT_EQ(e.pass, 0) << e.err.code << " " << e.err.detail;
    ASSERT_EQ(e.m.nrows, kRows);
    ASSERT_EQ(e.m.ncols, kCols);
    for (int j = 1; j <= kCols; ++j) {
      EXPECT_EQ(e.m.colname[j - 1], wk1::padName("sp" + std::to_string(j)));
      EXPECT_EQ(e.m.vartype[j - 1], kTypes[j - 1]);
    }
    for (int i = 1; i <= kRows; ++i) {
      EXPECT_EQ(e.m.rowname[i - 1], wk1::padName("u" + std::to_string(i)));
      for (int j = 1; j <= kCols; ++j)
        EXPECT_EQ(e.m.x(i - 1, j - 1), static_cast<float>(valueOf(i, j)));
    }
  }
};

TEST_F(SheetOrders, EveryOrderReadsAsOneMatrixAndSaveKeepsEveryCell) {
  for (const Order& o : orders()) {
    SCOPED_TRACE(o.name);
    Cells cells = baseCells();
    o.apply(cells);
    const fs::path file = put("ORDER.WK1", cells);
    expectWhole(file);

    // An edit and Save, then another edit and Save over the saved sheet: every cell not
    // edited stays.
    WkSheet sheet(file);
    sheet.SetupIndex(true);
    Grid grid(sheet);
    grid.edits[{2, 5}] = "77";
    const fs::path saved = dir / "SAVED.WK1";
    ASSERT_TRUE(SaveEdit(saved, &sheet, grid).ok());
    expectWhole(saved, {{{2, 5}, "77"}}, {{{2, 5}, 77}});

    WkSheet again(saved);
    again.SetupIndex(true);
    Grid second(again);
    second.edits[{4, 6}] = "5.5";
    ASSERT_TRUE(SaveEdit(saved, &again, second).ok());
    expectWhole(saved, {{{2, 5}, "77"}, {{4, 6}, "5.5"}}, {{{2, 5}, 77}, {{4, 6}, 5.5}});
  }
}

// The run's check for names its results could not tell apart names the columns by their
// places, whatever the order of the records.
TEST_F(SheetOrders, NameClashNamesColumnsByTheirPlaces) {
  Cells cells = baseCells();
  for (Put& p : cells)
    if (p.row == 3 && p.col == 4) p.text = "sp1";
  for (const Order& o : orders()) {
    SCOPED_TRACE(o.name);
    Cells c = cells;
    o.apply(c);
    WkSheet sheet(put("CLASH.WK1", c));
    sheet.SetupIndex(true);
    const SheetParams& p = sheet.Params;
    const std::string text = NameClashMessage(
        "Main", fw::text::sheetTexts(p.RowNames), fw::text::SheetText::fromBytes(p.RowEntity),
        fw::text::sheetTexts(p.ColNames), fw::text::SheetText::fromBytes(p.ColEntity));
    EXPECT_NE(text.find("\"sp1\": columns 1 and 4."), std::string::npos) << text;
  }
}

// Damaged sheets, each refused by the window's scan and by the engines at the same place,
// in several orders of the records. A place given twice is said in the same words by both.
TEST_F(SheetOrders, DamageIsRefusedAtOnePlaceByEveryReader) {
  struct Case {
    const char* name;
    std::function<void(Cells&)> damage;
    int col, row;  // the place named
    BadKind kind;
    int code;  // the engines' error
  };
  const auto at = [](Cells& c, int col, int row) -> Put& {
    return *std::find_if(c.begin(), c.end(),
                         [&](const Put& p) { return p.col == col && p.row == row; });
  };
  const Case cases[] = {
      {"count twice", [](Cells& c) { c.push_back(integer(0, 0, 2)); }, 0, 0, BadKind::GivenTwice,
       6},
      {"row entity twice", [](Cells& c) { c.push_back(label(1, 0, "Plots")); }, 1, 0,
       BadKind::GivenTwice, 6},
      {"column count twice", [](Cells& c) { c.push_back(integer(0, 1, 3)); }, 0, 1,
       BadKind::GivenTwice, 6},
      {"column entity twice", [](Cells& c) { c.push_back(label(1, 1, "Taxa")); }, 1, 1,
       BadKind::GivenTwice, 6},
      {"type twice", [](Cells& c) { c.push_back(label(3, 2, "C")); }, 3, 2, BadKind::GivenTwice, 3},
      {"name twice", [](Cells& c) { c.push_back(label(2, 3, "other")); }, 2, 3, BadKind::GivenTwice,
       3},
      {"row name twice", [](Cells& c) { c.push_back(label(0, 5, "u9")); }, 0, 5,
       BadKind::GivenTwice, 3},
      {"value twice", [](Cells& c) { c.push_back(integer(2, 5, 99)); }, 2, 5, BadKind::GivenTwice,
       3},
      {"type x", [&](Cells& c) { at(c, 2, 2).text = "x"; }, 2, 2, BadKind::ExpectingType, 8},
      {"number in names row", [&](Cells& c) { at(c, 2, 3) = integer(2, 3, 4); }, 2, 3,
       BadKind::ExpectingLabel, 7},
      {"label among values", [&](Cells& c) { at(c, 3, 6) = label(3, 6, "x"); }, 3, 6,
       BadKind::ExpectingNumber, -1},
      {"number for a row name", [&](Cells& c) { at(c, 0, 5) = integer(0, 5, 1); }, 0, 5,
       BadKind::ExpectingLabel, -2},
  };
  for (const Case& k : cases)
    for (const Order& o : orders()) {
      SCOPED_TRACE(std::string(k.name) + ", " + o.name);
      Cells cells = baseCells();
      k.damage(cells);
      o.apply(cells);
      const fs::path file = put("DAMAGED.WK1", cells);
      WkSheet sheet(file);
      sheet.SetupIndex(true);
      const BadCell bad = sheet.Params.Bad;
      EXPECT_EQ(bad.col, k.col);
      EXPECT_EQ(bad.row, k.row);
      EXPECT_EQ(bad.kind, k.kind);

      const EngineRead e = engineRead(file);
      EXPECT_NE(e.pass, 0);
      EXPECT_EQ(e.err.code, k.code);
      EXPECT_EQ(e.err.row, k.row < 2 ? 0 : k.row + 1);  // the definitions name no row
      if (k.kind != BadKind::GivenTwice) continue;
      const std::string words = wk1::givenTwiceText(k.col, k.row);
      EXPECT_EQ(e.err.detail, words);
      SheetParams p = sheet.Params;
      const std::vector<std::string> messages = CheckLayout(p);
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(messages.front(), words);

      // The window shows the first record of the place, and Save writes that one only.
      const Put first = at(cells, k.col, k.row);
      std::string shown;
      ASSERT_TRUE(sheet.GetCell(k.col, k.row, shown));
      EXPECT_EQ(shown, first.text);
      std::vector<std::vector<std::string>> rows;
      ASSERT_TRUE(sheet.GetRowsText(k.row, 1, rows));
      EXPECT_EQ(rows[0][k.col], first.text);
      if (k.row < 2) continue;  // a count or entity given twice makes no matrix to save
      Grid grid(sheet);
      ASSERT_TRUE(SaveEdit(dir / "SAVED.WK1", &sheet, grid).ok());
      WkSheet saved(dir / "SAVED.WK1");
      saved.SetupIndex(true);
      EXPECT_FALSE(saved.Params.Bad.present());
      ASSERT_TRUE(saved.GetCell(k.col, k.row, shown));
      EXPECT_EQ(shown, first.text);
    }
}

// A head that announces more rows than the sheet holds: the window's check and the engines
// both say what A1 announces and what the file holds.
TEST_F(SheetOrders, HeadOverstatingTheSizeIsSaidByEveryReader) {
  for (const Order& o : orders()) {
    SCOPED_TRACE(o.name);
    Cells cells = baseCells();
    cells[0] = integer(0, 0, 50);
    o.apply(cells);
    const fs::path file = put("OVER.WK1", cells);
    WkSheet sheet(file);
    sheet.SetupIndex(true);
    SheetParams p = sheet.Params;
    const std::vector<std::string> messages = CheckLayout(p);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "\"50\" rows of \"Stands\" doesn't match\ractual number of rows = 3.");
    const EngineRead e = engineRead(file);
    EXPECT_EQ(e.err.code, -3);
    EXPECT_EQ(e.err.detail, "50 rows announced in cell A1, the file holds 3.");
  }
}

}  // namespace sheet_orders

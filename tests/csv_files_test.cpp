// Every comma-delimited file the program writes, walked from the list of them
// (fenwix/formats/csv.h), with names that hold a comma, a quote, blanks at their start and a
// letter of Windows-1252 beyond ASCII: each file is read back by the program's own splitter
// and by Python's csv module (csv_fields.py, beside this test, which first holds every line to
// RFC 4180's grammar), which agree field by field with the fields each line holds, every name
// whole in its place; a matrix comes back through
// the program's comma-delimited import with every name, label and value it had. PAIRWISE wrote
// names unquoted: a name with a comma put every line after the names one field out.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/formats/csv.h"
#include "fenwix/formats/text.h"
#include "fenwix/graph/score_export.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

namespace fs = std::filesystem;
using fw::csv::File;
using fw::eng::Matrix;
using Table = std::vector<std::vector<std::string>>;

// Names as a user writes them, each at most 8 characters: a comma, a quote, both, blanks
// before and after, a letter beyond ASCII.
const std::vector<std::string> kRowNames = {"p,1", "q\"2", "  lead", "Poa \xe9", "x,\"y\"", "z  "};
const std::vector<std::string> kColNames = {"Sp,1", "\"Sp2\"", " Sp 3 ", "Sp4"};
const std::string kRowLabel = "Plots, A", kColLabel = "Sp \"x\"";
constexpr int kRows = 6, kCols = 4;

Matrix named() {
  std::vector<double> v;
  for (int i = 0; i < kRows * kCols; ++i) v.push_back((i * 7) % 10 + 0.25 * (i % 3));
  Matrix m = fwtest::matrixByRows(kRows, kCols, v, kRowNames, kColNames);
  m.arows = kRowLabel;
  m.acols = kColLabel;
  return m;
}

// A name as the program holds it, and a file with it: a worksheet keeps a name without the
// blanks around it (and pads it with blanks after, which a file leaves off).
std::string bare(const std::string& name) { return std::string(fw::text::trim(name)); }

// Where a file holds a name, and which.
struct NameAt {
  std::size_t line, field;
  std::string name;
};

// One written file: its path, the fields of each of its lines, and its names.
struct Written {
  fs::path file;
  std::vector<std::size_t> fields;
  std::vector<NameAt> names;
  bool matrix = false;  // the comma-delimited matrix format, which the import reads back
};

// ---- the writers -------------------------------------------------------------------------

// The lines of the matrix format: its two definition lines and the types with one field a
// column after the first, the names likewise, the rows with one more (the closing comma).
Written matrixFormat(const fs::path& file) {
  Written w{file, {kCols + 1, kCols + 1, kCols + 1, kCols + 1}, {}, true};
  w.names.push_back({0, 1, kRowLabel});
  w.names.push_back({1, 1, kColLabel});
  for (int j = 0; j < kCols; ++j)
    w.names.push_back({3, static_cast<std::size_t>(j) + 1, kColNames[j]});
  for (int i = 0; i < kRows; ++i) {
    w.fields.push_back(kCols + 2);
    w.names.push_back({static_cast<std::size_t>(i) + 4, 0, kRowNames[i]});
  }
  return w;
}

// PORTER's export: File > Export > comma-delimited, or the exchange file of an add-in
// (without a report), as the program's commands set them.
Written porterExport(fwtest::EngineRun& run, bool addIn) {
  fwtest::writeMatrix(run / "named.wk1", named());
  const std::string name = addIn ? fw::files::kWorkCsv : "named.csv";
  run.set({"ImportExportOption=2", addIn ? "FileType=5" : "FileType=4", "ExportName=@" + name,
           "ImportExportWorkFile=@named.wk1", "ModifyOption=0"});
  EXPECT_TRUE(run.run()) << run.told();
  return matrixFormat(run / name);
}
Written matrixExport(fwtest::EngineRun& run) { return porterExport(run, false); }
Written addInExchange(fwtest::EngineRun& run) { return porterExport(run, true); }

// PAIRWISE's comma-delimited files of the rows' distances: the full form with its header
// lines, or the list of pairs by names.
Written pairwise(fwtest::EngineRun& run, bool full) {
  run.main(named());
  run.set({"Distance=3", "WriteTo=2", "SpreadsheetFileType=1", "IncludeFENWIXHeader=1",
           full ? "DistanceMatrixFormat=0" : "DistanceMatrixFormat=2",
           "WriteSpreadsheetFile=@dist.csv"});
  EXPECT_TRUE(run.run()) << run.told();
  Written w{run / "dist.csv", {}, {}};
  if (full) {
    w.fields = {kRows + 1, kRows + 1, kRows + 1, kRows + 1};
    w.names = {{0, 1, kRowLabel}, {1, 1, kRowLabel}};
    for (int j = 0; j < kRows; ++j)
      w.names.push_back({3, static_cast<std::size_t>(j) + 1, kRowNames[j]});
    for (int i = 0; i < kRows; ++i) {
      w.fields.push_back(kRows + 2);
      w.names.push_back({static_cast<std::size_t>(i) + 4, 0, kRowNames[i]});
    }
    return w;
  }
  w.fields = {3};
  w.names = {{0, 0, kRowLabel}, {0, 1, kRowLabel}};
  std::size_t line = 1;
  for (int i = 0; i < kRows; ++i)
    for (int j = i + 1; j < kRows; ++j, ++line) {
      w.fields.push_back(4);
      w.names.push_back({line, 0, kRowNames[i]});
      w.names.push_back({line, 1, kRowNames[j]});
    }
  return w;
}
Written distanceMatrix(fwtest::EngineRun& run) { return pairwise(run, true); }
Written distancePairs(fwtest::EngineRun& run) { return pairwise(run, false); }

// The 2-D graph's envelope curves saved comma-delimited, as its window writes them: the
// lines of each axis, ended by CR LF, the variables under their worksheet names.
Written envelopeCurves(fwtest::EngineRun& run) {
  std::vector<std::string> names;
  std::vector<fw::graph::EnvelopeSeries> curves;
  std::vector<float> coords(kRows), values(kRows);
  for (int i = 0; i < kRows; ++i) coords[i] = static_cast<float>(i);
  for (int j = 0; j < kCols; ++j) {
    const std::string held = bare(kColNames[j]);  // as the worksheet gives it to the window
    names.push_back(held + std::string(8 - held.size(), ' '));
    for (int i = 0; i < kRows; ++i) values[i] = static_cast<float>((i + j) % 4);
    curves.push_back(fw::graph::ComputeEnvelope(coords, values, 0.0f, kRows - 1.0f, 2, 1.0));
  }
  fw::csv::Out out(File::EnvelopeCurves);
  fw::graph::EnvelopeRows(1, names, curves, out);
  fwtest::writeFile(run / "envelope.csv", out.bytes());
  Written w{run / "envelope.csv", {kCols + 1}, {{0, 0, "Axis 1"}}};
  for (int j = 0; j < kCols; ++j)
    w.names.push_back({0, static_cast<std::size_t>(j) + 1, kColNames[j]});
  w.fields.resize(1 + fw::graph::kEnvelopePoints, kCols + 1);
  return w;
}

struct WriterCase {
  File file;
  const char* engine;  // the engine that writes it, or the one whose folder the test borrows
  Written (*write)(fwtest::EngineRun&);
};

// Every file of the list, in its order; the compiler holds the two to the same length.
const WriterCase kWriters[] = {
    {File::MatrixExport, "PORTER", matrixExport},
    {File::AddInExchange, "PORTER", addInExchange},
    {File::DistanceMatrix, "PAIRWISE", distanceMatrix},
    {File::DistancePairs, "PAIRWISE", distancePairs},
    {File::EnvelopeCurves, "PORTER", envelopeCurves},
};
static_assert(std::size(kWriters) == fw::csv::kFileCount,
              "a comma-delimited file of the list has no case in this walk");

// ---- the readers -------------------------------------------------------------------------

// The file's lines as the program's splitter takes them.
Table splitByTheProgram(const fs::path& file) {
  Table t;
  for (const std::string& line : fwtest::lines(fwtest::readFile(file))) {
    std::vector<std::string> fields;
    EXPECT_TRUE(fw::csv::split(line, fields)) << line;
    t.push_back(fields);
  }
  while (!t.empty() && t.back().size() == 1 && t.back()[0].empty()) t.pop_back();
  return t;
}

std::string unhex(const std::string& hex) {
  std::string s;
  if (hex == "-") return s;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
    s.push_back(static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16)));
  return s;
}

// The file's records as Python's csv module takes them (csv_fields.py).
Table splitByPython(const fs::path& file) {
  const fs::path script = fwtest::sourceDir() / "tests/csv_fields.py";
  const std::string command = "python3 '" + script.string() + "' '" + file.string() + "' 2>&1";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> p(::popen(command.c_str(), "r"), &::pclose);
  std::string out;
  if (p) {
    char buf[4096];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, p.get())) > 0;)
      out.append(buf, got);
  }
  Table t;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string w; words >> w;) {
      if (w.find_first_not_of("0123456789abcdef-") != std::string::npos) {
        ADD_FAILURE() << "python: " << out;
        return {};
      }
      fields.push_back(unhex(w));
    }
    t.push_back(fields);
  }
  return t;
}

}  // namespace

// Each file of the list: both readers give the same fields, each line its number of them, and
// every name whole where the file holds it; a matrix comes back through the import.
TEST(CsvFiles, EveryWriterWritesEveryNameWholeForTheProgramAndForPython) {
  for (std::size_t k = 0; k < std::size(kWriters); ++k) {
    const WriterCase& c = kWriters[k];
    ASSERT_EQ(static_cast<int>(c.file), static_cast<int>(k)) << "the walk follows the list";
    SCOPED_TRACE(std::string(fw::csv::kFileNames[k]));
    fwtest::EngineRun run(c.engine);
    const Written w = c.write(run);
    const Table ours = splitByTheProgram(w.file), python = splitByPython(w.file);
    EXPECT_EQ(ours, python);
    ASSERT_EQ(ours.size(), w.fields.size());
    for (std::size_t line = 0; line < ours.size(); ++line)
      EXPECT_EQ(ours[line].size(), w.fields[line]) << "line " << line + 1;
    for (const NameAt& n : w.names) {
      ASSERT_LT(n.field, ours[n.line].size()) << "line " << n.line + 1;
      EXPECT_EQ(ours[n.line][n.field], bare(n.name)) << "line " << n.line + 1;
    }
    if (!w.matrix) continue;
    // The import, as File > Import > comma-delimited runs it, into TEMP.WK1.
    fwtest::EngineRun back("PORTER");
    fs::copy_file(w.file, back / "back.csv");
    back.set({"ImportExportOption=1", "FileType=4", "ImportName=@back.csv", "ModifyOption=0"});
    ASSERT_TRUE(back.run()) << back.told();
    const Matrix m = fwtest::readMatrix(back / fw::files::kTemp);
    const Matrix given = fwtest::readMatrix(w.file.parent_path() / "named.wk1");
    EXPECT_EQ(fw::text::trimRight(m.arows), bare(kRowLabel));
    EXPECT_EQ(fw::text::trimRight(m.acols), bare(kColLabel));
    for (int i = 0; i < kRows; ++i) EXPECT_EQ(m.rowname[i], given.rowname[i]);
    for (int j = 0; j < kCols; ++j) EXPECT_EQ(m.colname[j], given.colname[j]);
    EXPECT_EQ(m.xmat, given.xmat);
  }
}

#include "engine_run.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "fenwix/engine/wkread.h"
#include "fenwix/engine/wkwrite.h"
#include "fenwix/meter.h"
#include "fenwix/meter_binding.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/platform/channel.h"
#include "fenwix/platform/library.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"

namespace fs = std::filesystem;

namespace fwtest {

// Column 0 alternates between groups 1 and 2; the others hold small whole numbers from 0 to 5. Row
// 1, j = 2 gives (7 + 6) % 5 + 3 % 2 = 3 + 1 = 4. No row names are passed, so matrixByRows()
// supplies R1 to R8.
fw::eng::Matrix smallGroupedMatrix() {
  std::vector<double> v;
  for (int i = 0; i < 8; ++i) {
    v.push_back(1 + i % 2);
    for (int j = 0; j < 5; ++j) v.push_back((i * 7 + j * 3) % 5 + (i + j) % 2);
  }
  return matrixByRows(8, 6, v, {}, {"Group", "Sp1", "Sp2", "Sp3", "Sp4", "Sp5"});
}

// Shifts each value by powers of ten in its decimal text instead of multiplying, so the result is
// rounded to a float from the decimal itself. With exponent 3, a field 0.1 is printed as 1e-01,
// rewritten as 1e2 and read back as exactly 100.
fw::eng::Matrix fieldMatrix(const std::string& name, int exponent) {
  const std::vector<std::string> rows =
      lines(readFile(sourceDir() / "engines/secondstage/tests/reference" / (name + ".csv")));
  std::vector<float> typed;
  int nrows = 0;
  for (const std::string& line : rows) {
    if (line.empty()) continue;
    ++nrows;
    // The test is <= so that an empty field after a trailing comma still counts: it fails to
    // parse, leaves v at 0 and adds a zero cell. After the last field p lands one beyond the end
    // and the loop stops.
    for (const char* p = line.data(); p <= line.data() + line.size();) {
      double v = 0.0;
      const char* end = std::from_chars(p, line.data() + line.size(), v).ptr;
      // The single the file's decimal reads as, its shortest decimal moved by the unit.
      char buf[48];
      const char* e =
          std::to_chars(buf, buf + 32, static_cast<float>(v), std::chars_format::scientific).ptr;
      const char* mark = std::find(static_cast<const char*>(buf), e, 'e');
      int power = 0;
      // from_chars takes a minus sign but no plus, and to_chars writes one for powers of zero and
      // up: for 1.5e+02 the parse must start at the 0, for 1e-01 at the minus.
      std::from_chars(mark + 1 + (mark[1] == '+'), e, power);
      const std::string text =
          std::string(static_cast<const char*>(buf), mark) + "e" + std::to_string(power + exponent);
      float x = 0.0f;
      std::from_chars(text.data(), text.data() + text.size(), x);
      typed.push_back(x);
      p = end + 1;
    }
  }
  // The width comes from the total, so rows must be equally long. Ten values in three rows give 3
  // columns, and matrixByRows() then throws because 9 is not 10.
  const int ncols = nrows > 0 ? static_cast<int>(typed.size()) / nrows : 0;
  // The zeros only get the matrix its shape, names and types; the floats then replace them
  // unchanged, in the same number.
  fw::eng::Matrix m = matrixByRows(nrows, ncols, std::vector<double>(typed.size(), 0.0));
  m.xmat = typed;
  return m;
}

// Has the same eight rows, R1 to R8, as smallGroupedMatrix(), so the two can be paired. Env1
// climbs from 1 to 8; Env2 jumps about: 0.5, 5.5, 3.5, 1.5, 6.5, 4.5, 2.5, 0.5.
fw::eng::Matrix smallEnvironment() {
  std::vector<double> v;
  for (int i = 0; i < 8; ++i) {
    v.push_back(i + 1);
    v.push_back((i * 5) % 7 + 0.5);
  }
  return matrixByRows(8, 2, v, {}, {"Env1", "Env2"});
}

std::vector<std::string> programEngines() {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(programDir())) {
    const fs::path p = entry.path();
    if (p.extension() != fw::files::kLibrarySuffix) continue;
    // Compared by stem, so the gauge library is left out whatever suffix its constant carries.
    if (p.stem() == fs::path(fw::files::kGaugeLibrary).stem()) continue;
    if (p.filename() == fw::platform::kChannelLibraryFile)
      continue;  // the platform layer's, no engine
    out.push_back(p.stem().string());
  }
  // Directory iteration has no set order; sorting gives the tests the same list on every machine.
  std::sort(out.begin(), out.end());
  return out;
}

fw::eng::Matrix duneMatrix(double scale) {
  const std::vector<std::string> rows =
      lines(readFile(sourceDir() / "engines/secondstage/tests/reference/dune.csv"));
  const auto fields = [](const std::string& line) { return commaFields(line); };
  // The species names stand on the fourth line, behind one leading field that is dropped when the
  // matrix is made; at() throws if the file is shorter than that.
  const std::vector<std::string> species = fields(rows.at(3));
  std::vector<std::string> names;
  std::vector<double> v;
  // Data runs from the fifth line to the first blank one, each line a stand name and its values. A
  // line with too few or too many values upsets the total, which matrixByRows() checks.
  for (std::size_t i = 4; i < rows.size() && !rows[i].empty(); ++i) {
    const std::vector<std::string> f = fields(rows[i]);
    names.push_back(f.at(0));
    for (std::size_t j = 1; j < f.size(); ++j) {
      double x = 0;
      std::from_chars(f[j].data(), f[j].data() + f[j].size(), x);
      v.push_back(scale * x);
    }
  }
  return matrixByRows(static_cast<int>(names.size()), static_cast<int>(species.size()) - 1, v,
                      names, {species.begin() + 1, species.end()});
}

::testing::AssertionResult fieldsApart(const std::string& text, std::size_t fromLine,
                                       std::size_t firstColumn, std::size_t width) {
  // Asterisks are looked for in the whole text, including the lines before fromLine that the
  // column check skips.
  if (text.find('*') != std::string::npos)
    return ::testing::AssertionFailure() << "asterisks in:\n" << text;
  const std::vector<std::string> all = lines(text);
  // Each checked column must be blank, as the gap between two fields. With firstColumn 8 and width
  // 10 these are the offsets 8, 18, 28 and so on; a line that ends sooner passes. width must be
  // above zero for the loop to advance.
  for (std::size_t i = fromLine; i < all.size(); ++i)
    for (std::size_t at = firstColumn; at < all[i].size(); at += width)
      if (all[i][at] != ' ')
        return ::testing::AssertionFailure()
               << "line " << i + 1 << ", column " << at + 1 << ": \"" << all[i] << "\"";
  return ::testing::AssertionSuccess();
}

// Takes the values row by row and throws unless there are exactly rows x cols of them. Name lists
// may be short or empty: two row names for four rows are completed with R3 and R4. A list that is
// too long is not cut.
fw::eng::Matrix matrixByRows(int rows, int cols, const std::vector<double>& values,
                             std::vector<std::string> rowNames, std::vector<std::string> colNames) {
  if (values.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols))
    throw std::invalid_argument("matrixByRows: " + std::to_string(values.size()) + " values for " +
                                std::to_string(rows) + " x " + std::to_string(cols));
  fw::eng::Matrix m;
  m.arows = "Stands";
  m.acols = "Species";
  if (!m.allocate(rows, cols)) throw std::runtime_error("matrixByRows: cannot allocate");
  m.xmat.assign(values.begin(), values.end());
  for (int i = static_cast<int>(rowNames.size()); i < rows; ++i)
    rowNames.push_back("R" + std::to_string(i + 1));
  for (int j = static_cast<int>(colNames.size()); j < cols; ++j)
    colNames.push_back("Sp" + std::to_string(j + 1));
  m.rowname = std::move(rowNames);
  m.colname = std::move(colNames);
  // One type letter per row or column, whichever are more, so the string covers either direction:
  // an 8 x 6 matrix gets eight.
  m.vartype = std::string(static_cast<std::size_t>(std::max(rows, cols)), 'Q');
  return m;
}

// The expected lines in order: the first depends only on whether the file is the result file, the
// last on how it was blocked.
std::vector<std::string> blockedOutputLines(const fs::path& file, Blocked how) {
  return {file.filename() == fw::files::kResult ? "Error writing result file."
                                                : "Error writing temporary file.",
          "Error opening file.", BlockedFileLine(file, how)};
}

void writeMatrix(const fs::path& file, const fw::eng::Matrix& m) {
  fw::eng::Matrix copy = m;  // the writer may touch the names it pads
  // The writer reports a refusal in the error file of the current folder: the file's own
  // folder, not wherever the test runs.
  const fs::path target = fs::absolute(file);
  // target had to be made absolute before this, since a relative path would be looked up from the
  // new folder.
  const ChangeDir beside(target.parent_path());
  fw::eng::WkOutput out;
  if (!out.open(target)) throw std::runtime_error("cannot write " + file.string());
  fw::eng::NullProgress quiet;
  fw::eng::EngineError err;
  int last = 0;
  // A fixture may hold names that a run would refuse to write, as a file made elsewhere may.
  if (fw::eng::WRITEWK1(out, copy, fw::eng::Orientation::Straight, true, quiet, last, err,
                        fw::eng::SameNames::AsGiven) != 0)
    throw std::runtime_error("writing " + file.string() + " failed with code " +
                             std::to_string(err.code));
}

fw::eng::Matrix readMatrix(const fs::path& file) {
  fw::eng::WkInput in;
  if (!in.open(file)) throw std::runtime_error("cannot open " + file.string());
  fw::eng::Matrix m;
  fw::eng::EngineError err;
  // The order matters: READ1 supplies the dimensions, allocate() makes room for them, and READ24
  // fills the cells. The first step to fail skips the rest.
  if (fw::eng::READ1(in, m, err) != 0 || !m.allocate(m.nrows, m.ncols) ||
      fw::eng::READ24(in, m, fw::eng::Orientation::Straight, nullptr, err) != 0)
    throw std::runtime_error("reading " + file.string() + " failed with code " +
                             std::to_string(err.code));
  return m;
}

// Copies the sheet record by record into a new string, because a replaced cell can change length:
// an Integer cell comes back as a Number record. Every record for that cell is replaced; if there
// is none it throws and the file stays as it was.
void setSheetCell(const fs::path& file, int col, int row, double value) {
  namespace wk1 = fw::wk1;
  const std::string in = readFile(file);
  std::string out;
  bool found = false;
  for (std::size_t at = 0; at + wk1::kHeaderSize <= in.size();) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(in.data() + at);
    // A record opens with its opcode and the length of its body, two bytes each; in a cell record
    // the column is at offset 5, the row at 7 and the value at 9.
    const std::size_t size = wk1::kHeaderSize + wk1::getU16(p + 2);
    const auto op = static_cast<wk1::Opcode>(wk1::getU16(p));
    const bool cell = (op == wk1::Opcode::Number || op == wk1::Opcode::Integer) &&
                      wk1::getU16(p + 5) == col && wk1::getU16(p + 7) == row;
    if (cell)
      wk1::appendNumber(out, col, row, value);
    else
      out.append(in, at, size);
    found = found || cell;
    at += size;
  }
  if (!found)
    throw std::runtime_error("setSheetCell: no number at " + std::to_string(col) + "," +
                             std::to_string(row));
  writeFile(file, out);
}

// Returns the first number stored for the cell. Integer cells are signed 16-bit, so the bytes FF
// FF read as -1. A missing cell gives NaN, which equals nothing, itself included, so test for it
// with std::isnan.
double sheetCell(const fs::path& file, int col, int row) {
  namespace wk1 = fw::wk1;
  const std::string in = readFile(file);
  for (std::size_t at = 0; at + wk1::kHeaderSize <= in.size();) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(in.data() + at);
    const auto op = static_cast<wk1::Opcode>(wk1::getU16(p));
    if ((op == wk1::Opcode::Number || op == wk1::Opcode::Integer) && wk1::getU16(p + 5) == col &&
        wk1::getU16(p + 7) == row)
      return op == wk1::Opcode::Number ? wk1::getDouble(p + 9)
                                       : static_cast<std::int16_t>(wk1::getU16(p + 9));
    at += wk1::kHeaderSize + wk1::getU16(p + 2);
  }
  return std::nan("");
}

// The log's path is passed through the environment, which the whole process shares, so two of
// these must not overlap. The log is read before logDir goes out of scope.
std::vector<std::string> gaugeCalls(const std::function<void()>& body) {
  TempDir logDir;
  const std::filesystem::path log = logDir / "meter.log";
  ::setenv(FW_METER_LOG_ENV, log.c_str(), 1);
  body();
  ::unsetenv(FW_METER_LOG_ENV);
  return lines(readFile(log));
}

// Returns the offending lines themselves, so an empty result means a good log. GAUGE 0 and GAUGE
// 1000 pass; GAUGE 1001, GAUGE -1, GAUGE 12x and a GAUGE with no number are returned. Other lines
// are ignored.
std::vector<std::string> gaugePositionsOutOfRange(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& line : log) {
    if (line.rfind("GAUGE ", 0) != 0) continue;
    const std::string digits = line.substr(6);
    int pos = -1;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), pos);
    if (r.ec != std::errc{} || r.ptr != digits.data() + digits.size() || pos < 0 || pos > 1000)
      out.push_back(line);
  }
  return out;
}

// Headless: nobody answers, questions get No; the gauge gets the cancel limit.
class EngineRun::Host final : public fw::model::RunnerHost {
 public:
  // Keeps only a reference; the Host is a local of run(), so the EngineRun outlives it.
  explicit Host(EngineRun& run) : run_(run) {}
  void showError(const std::string& text) override { run_.shown_.push_back(text); }
  bool askYesNo(const std::string& text) override {
    run_.shown_.push_back(text);
    return false;
  }
  bool writeOptions(const fs::path& file, std::string& why) override {
    // A set error code means failure, hence the true branch reports it. The options are read when
    // the runner asks, not when run() began.
    if (auto ec = fw::model::WriteOptionsFile(run_.options, file, '.')) {
      why = ec.message();
      return false;
    }
    return true;
  }
  // Writes into the run's own options, and the changes stay there after the run, until
  // clearSettings() or another setting replaces them.
  void setImportOptions(const std::string& csvName, const std::string& workFile) override {
    run_.options.ImportExportOption = 1;
    run_.options.FileType = 5;
    run_.options.ImportName = csvName;
    run_.options.SummaryType = 1;
    run_.options.ImportExportWorkFile = workFile;
  }
  void gaugeLoaded(const fw::meter::GaugeLibrary& gauge) override {
    EXPECT_TRUE(gauge.cancelAfter(run_.cancelAfter))
        << "the gauge library cannot be told to cancel";
  }

 private:
  EngineRun& run_;
};

EngineRun::EngineRun(std::string engine) : engine_(std::move(engine)) {
  // Must read engine_, since the parameter has been moved from by now.
  request.name = engine_;
  request.expectGraphFiles = true;
  clearSettings();
}

EngineRun::~EngineRun() = default;

// Resets the options only: the request, with its matrices, and cancelAfter stay as they were.
void EngineRun::clearSettings() {
  options = fw::model::AnalysisOptions{};
  options.ExecutablePath = programDir().string() + "/";
}

EngineRun& EngineRun::set(const std::string& keyValue) {
  std::string kv = keyValue;
  const std::string folder = dir_.path().string() + "/";
  // Each @ stands for the working folder, so @a.csv becomes the full path of a.csv there. Stepping
  // over the inserted text keeps an @ in the folder's own path from being expanded again without
  // end.
  for (std::size_t at = 0; (at = kv.find('@', at)) != std::string::npos; at += folder.size())
    kv.replace(at, 1, folder);
  std::string why;
  // A refused setting marks the test as failed, but the chain of calls goes on.
  EXPECT_TRUE(fw::model::ApplySetting(options, kv, why)) << why;
  return *this;
}

EngineRun& EngineRun::set(std::initializer_list<std::string> keyValues) {
  for (const auto& kv : keyValues) set(kv);
  return *this;
}

EngineRun& EngineRun::set(const std::vector<std::string>& keyValues) {
  for (const auto& kv : keyValues) set(kv);
  return *this;
}

EngineRun& EngineRun::main(const fw::eng::Matrix& m, const std::string& name) {
  writeMatrix(dir_ / name, m);
  request.mainMatrix = dir_ / name;
  return *this;
}

EngineRun& EngineRun::second(const fw::eng::Matrix& m, const std::string& name) {
  writeMatrix(dir_ / name, m);
  request.secondMatrix = dir_ / name;
  return *this;
}

bool EngineRun::run() {
  ChangeDir keep(fs::current_path());  // the runner makes the working folder current
  Host host(*this);
  shown_.clear();
  // Copied at each run, so options changed since the last one reach the request too.
  request.dcara = options.DCARA;
  request.clusterTwoWay = options.ClusterTwoWay;
  // As the program asks it: an export of PORTER makes no new matrix.
  request.exportOnly = engine_ == "PORTER" && options.ImportExportOption != 1;
  fw::model::EngineRunner runner(programDir(), dir_.path(), host);
  outcome_ = {};  // the previous outcome holds the folder's run lock: let it go first
  outcome_ = runner.run(request);
  return outcome_.stage == fw::model::RunStage::Succeeded;
}

// Enters the engine in this process without the runner: it writes no options file and leaves
// shown_ and outcome_ alone. A failed ASSERT only returns from here, so the calling test goes on
// unless it checks for a fatal failure.
void EngineRun::call() {
  const fw::meter::GaugeLibrary gauge(programDir() / fw::files::kGaugeLibrary);
  ASSERT_TRUE(gauge.loaded()) << gauge.error();
  ASSERT_TRUE(gauge.cancelAfter(cancelAfter)) << "the gauge library cannot be told to cancel";
  fw::platform::Library engine(programDir() / (request.name + fw::files::kLibrarySuffix));
  ASSERT_TRUE(engine) << engine.error();
  // The entry point bears the same name as the library. engine is declared after gauge and so is
  // destroyed before it.
  auto entry = reinterpret_cast<void (*)()>(engine.symbol(request.name));
  ASSERT_NE(entry, nullptr) << "no entry point " << request.name;
  ChangeDir here(dir_.path());
  entry();
}

void EngineRun::writeOptions() const {
  ASSERT_FALSE(fw::model::WriteOptionsFile(options, dir_ / fw::files::kOptions, '.'));
}

std::string EngineRun::told() const {
  std::string all;
  for (std::string t : shown_) {
    // Works on a copy, so shown_ keeps the original text. Every carriage return becomes a line
    // break, so a message ending in CR LF gains an empty line.
    std::replace(t.begin(), t.end(), '\r', '\n');
    if (t.empty() || t.back() != '\n') t += '\n';
    all += t;
  }
  return all;
}

bool EngineRun::has(const std::string& name) const { return fs::exists(dir_ / name); }
std::string EngineRun::read(const std::string& name) const { return readFile(dir_ / name); }
std::string EngineRun::result() const {
  // A failed run's own report, where the runner set it aside (an unfinished report a run
  // before left is that run's, not this one's).
  if (!outcome_.aside.empty() && fs::exists(outcome_.aside)) return readFile(outcome_.aside);
  // A missing file and an empty one both give an empty string; has() tells them apart.
  return has(fw::files::kResult) ? read(fw::files::kResult) : "";
}
std::string EngineRun::error() const {
  return has(fw::files::kError) ? read(fw::files::kError) : "";
}

fw::model::AnalysisOptions nmsOptions() {
  // ExecutablePath keeps its default here, so assigning the result over an EngineRun's options
  // drops the program folder that clearSettings() had set.
  fw::model::AnalysisOptions o;
  o.Description = "NMS test run";
  auto& n = o.NmsOptions;
  n.NmsDistance = 0;  // Sorensen
  n.Coordinates = 0;
  n.Axes = "3";
  n.MaxIterations = "200";
  n.StepLength = ".20";
  n.WriteConfiguration = 1;
  n.NmsRandomizationTest = 1;
  n.NmsRandomizationRuns = "10";
  n.NMSRealRuns = "10";
  n.NMSStable = "0.00001";
  n.NMSLastN = "10";
  n.NMSStepDown = 1;
  n.NMSLogList = 1;
  n.NMSStress = 0;
  n.NMSGraphCol = 1;
  n.NMSAutopilot = 0;
  o.NmsRandomOptions.RandomOption = 1;  // seed from the user
  o.NmsRandomOptions.Seed = "123";
  return o;
}

}  // namespace fwtest

// Engines run the way the program runs them, for the engine tests: a fresh temporary
// working folder, the options file from the settings writer, test matrices written
// by the engines' worksheet writer, the engine runner loading <NAME>.so from the
// program folder with the headless gauge, and the files it left read back.
//
//   fwtest::EngineRun run("PRINAX");
//   run.set({"PCAOption=0", "ExportName=@scores.csv"});   // "@" is the folder, with "/"
//   run.options.Description = "test";                      // or the record directly
//   run.main(fwtest::matrixByRows(3, 2, {...}));
//   ASSERT_TRUE(run.run()) << run.error();
//   run.result(); run.read("GRAPHROW.GPH"); run.has(fw::files::kError);
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "fenwix/engine/matrix.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/settings.h"
#include "fw_test.h"

namespace fwtest {

// A matrix of quantitative variables, `values` row by row; row names default to
// R1, R2, ..., column names to Sp1, Sp2, ...; the row and column labels are
// "Stands" and "Species".
fw::eng::Matrix matrixByRows(int rows, int cols, const std::vector<double>& values,
                             std::vector<std::string> rowNames = {},
                             std::vector<std::string> colNames = {});

// R's vegan `dune` (20 sample units by 30 species, cover classes 0-9, from the CSV
// beside the second-stage tests) times `scale`, with its names.
fw::eng::Matrix duneMatrix(double scale = 1);

// R's vegan `name` ("varespec", "mite" or "BCI", the values-only CSVs beside the second-stage
// tests) typed at 10^exponent as a user types it: each value's shortest decimal with its
// exponent moved, read into single precision.
fw::eng::Matrix fieldMatrix(const std::string& name, int exponent = 0);

// Eight sample units by five species with a grouping column ("Group", "Sp1".."Sp5"), and
// two environmental variables for the same units, for runs of every engine.
fw::eng::Matrix smallGroupedMatrix();
fw::eng::Matrix smallEnvironment();

// The engines in the program folder (every library but the gauge), sorted.
std::vector<std::string> programEngines();

// The fields of a result file's text stand apart: no asterisks, and on every line from
// line `fromLine` (0-based) a blank in the first column of each field of `width` columns
// from column `firstColumn` (0-based) that the line reaches.
::testing::AssertionResult fieldsApart(const std::string& text, std::size_t fromLine,
                                       std::size_t firstColumn, std::size_t width);

// Writes `m` as a worksheet file (straight, with names) through the engines' writer;
// throws when the file cannot be written.
void writeMatrix(const std::filesystem::path& file, const fw::eng::Matrix& m);

// The lines of an engine's error file when its output file `file` stood blocked `how`
// (BlockFile): what it was writing (its result file, or a temporary one), that the file
// would not open, and why.
std::vector<std::string> blockedOutputLines(const std::filesystem::path& file, Blocked how);

// Reads a worksheet file (straight, with names) through the engines' reader; throws
// when the file cannot be opened or read, naming the reader's code.
fw::eng::Matrix readMatrix(const std::filesystem::path& file);

// Rewrites one number of a worksheet file as a NUMBER cell holding `value`, which
// need not be a single-precision number (NaN, an infinity, 1e39: cells that only other
// programs write). `col`, `row` are the sheet's 0-based coordinates: A1 (the row
// count) is 0, 0; value (i, j) of a matrix that writeMatrix wrote is j + 1, i + 4.
// Throws when the file holds no number there.
void setSheetCell(const std::filesystem::path& file, int col, int row, double value);

// The number a worksheet file holds at a cell (coordinates as setSheetCell's), as its NUMBER
// or INTEGER record holds it; NaN when there is none.
double sheetCell(const std::filesystem::path& file, int col, int row);

// The gauge calls that `body` makes (the gauge's log, one line a call), so that a test
// can cancel at each of them in turn.
std::vector<std::string> gaugeCalls(const std::function<void()>& body);

// The lines of such a log whose GAUGE position lies outside 0 to 1000, the only positions
// the gauge takes.
std::vector<std::string> gaugePositionsOutOfRange(const std::vector<std::string>& log);

// NMS options as the setup dialogs leave them (zero-based choices, texts as typed): Sorensen,
// 3 axes, 10 real and 10 randomized runs, the seed 123 given.
fw::model::AnalysisOptions nmsOptions();

class EngineRun {
 public:
  // `engine`: the entry point's name (the library <engine>.so in the program folder).
  explicit EngineRun(std::string engine);
  ~EngineRun();
  EngineRun(const EngineRun&) = delete;
  EngineRun& operator=(const EngineRun&) = delete;

  // The settings record the options file is written from (the program folder set as
  // the program sets it), and the request the runner gets (graph files expected, as
  // the analysis commands ask; the second stage as the options choose it).
  fw::model::AnalysisOptions options;
  fw::model::RunRequest request;
  // Gauge calls that pass before the gauge reports a cancel; -1 never.
  int cancelAfter = -1;

  // Back to the default settings (the program folder kept), as a fresh run starts.
  void clearSettings();
  // "Key=Value" or "record=Value" settings; "@" in a value stands for the working
  // folder followed by "/". An unknown key or a bad value fails the test.
  EngineRun& set(const std::string& keyValue);
  EngineRun& set(std::initializer_list<std::string> keyValues);
  EngineRun& set(const std::vector<std::string>& keyValues);
  // Writes `m` into the working folder as `name` and opens it as the main or the
  // second matrix of the run.
  EngineRun& main(const fw::eng::Matrix& m, const std::string& name = "main.wk1");
  EngineRun& second(const fw::eng::Matrix& m, const std::string& name = "second.wk1");

  // Runs the engine (again, in the same folder, when called again); true when the
  // run succeeded. The current folder is the same afterwards as before.
  bool run();
  // The engine on its own, for tests that prepare the working folder themselves
  // (a missing or stale file on purpose): the library request.name.so is loaded from
  // the program folder and its entry point called with the folder current and the
  // gauge's cancel limit set; nothing is written, deleted or copied.
  void call();
  // Writes the options file from `options` into the working folder.
  void writeOptions() const;

  const fw::model::RunOutcome& outcome() const { return outcome_; }
  // Lets the last outcome go, and with it the folder's run lock (before a child process
  // runs in the folder).
  void dropOutcome() { outcome_ = {}; }
  // What the runner told the user (error boxes and questions), one text each, and
  // all of it as fenwix-run prints it: "\r" line ends as "\n", each text ending in one.
  const std::vector<std::string>& shown() const { return shown_; }
  std::string told() const;

  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
  bool has(const std::string& name) const;
  std::string read(const std::string& name) const;
  // The report of this run: RESULT.TXT, or the report of a failed run that the runner set
  // aside while it put the report before back (RunOutcome::aside); "" when there is none.
  std::string result() const;
  static constexpr const char* kUnfinishedReport = "RESULT-unfinished.TXT";
  std::string error() const;  // the error file, or "" when there is none

 private:
  class Host;
  std::string engine_;
  TempDir dir_;
  fw::model::RunOutcome outcome_;
  std::vector<std::string> shown_;
};

}  // namespace fwtest

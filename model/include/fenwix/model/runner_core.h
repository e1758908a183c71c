// The engine runner without windows: prepares the working folder for one run
// (selection list, stale outputs, options file, work copies of the open
// matrices, the result-file check), loads <program folder>/<NAME>.so with the
// gauge library bound, calls its entry point, runs a second stage where the
// command needs one, and returns a structured outcome that the program turns
// into windows and that tests inspect. Everything that asks or tells the user
// goes through RunnerHost. A run locks the working folder (files::kRunLock)
// before it touches any file there and keeps it locked until its outcome goes
// away, so that two runs in one folder never mix their files.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fenwix/platform/file_lock.h"
#include "fenwix/platform/files.h"

namespace fw::meter {
class GaugeLibrary;
}

namespace fw::model {

namespace fs = std::filesystem;
class KeptOutputs;

// What a command asks of one run; lives for that run only.
struct RunRequest {
  std::string name;               // engine name, or an add-in's full path
  bool addInRun = false;          // `name` is an add-in module
  bool expectGraphFiles = false;  // the engine writes the graph score files
  bool runDivisive = false;       // second stage DIVISIVE after the engine
  int dcara = 0;                  // 1 DCA, 2 RA: second stage DETREND; 3 TWINSPAN
  int clusterTwoWay = 0;          // LINKAGE: 0 dendrogram file, 1 two-way file
  int multiplyType = 0;           // PRODUCT: the settings' MultiplyType (kProductGraphFiles)
  std::optional<std::vector<std::string>> selection;  // marked items for the selection list
  fs::path mainMatrix;                                // empty when no main matrix is open
  fs::path secondMatrix;                              // empty when no second matrix is open
  // The files of the user's that the program's windows show: a run that would write one of
  // them in the working folder is refused before it touches anything (compared by
  // identity). The program's own working files that its save questions guard are not among
  // them: the run replaces those.
  std::vector<fs::path> shownFiles;
  bool exportOnly = false;  // PORTER exporting a matrix: it makes no new matrix
  // An import's file: its refusal is told from the line that names this file on, as one text.
  fs::path importFile;
  // The groups left out, as fenwix-run gives them: the exclusion file (one of groupsFiles())
  // and its bytes, written by the runner once every check of the run has passed, so that a
  // refused run leaves none. The program's Exclude Groups dialog writes its own before the run.
  struct ExcludedGroups {
    std::string file;
    std::string text;
  };
  std::optional<ExcludedGroups> excludedGroups;
};

// The exclusion files of the groups a group test leaves out: GROUPS.TMP for a grouping
// variable of the main matrix, GROUPS2.TMP for one of the second. They are written for the run
// (never by its engine, which reads the one of its grouping matrix), and a run of an engine that
// leaves groups out has both among the names it writes as its own (runWrittenNames).
const std::vector<std::string>& groupsFiles();
// The exclusion file of the grouping matrix: `groupingMatrix` 0 the main, 1 the second.
const std::string& groupsFileOf(int groupingMatrix);
// Whether the engine `name` leaves out the groups its exclusion file lists (MRPPExclude 1).
bool leavesGroupsOut(std::string_view name);

// The files of the working folder that the run of `request` writes or replaces besides its
// report, its graph score files and the work copies of the open matrices: its engine's own
// outputs and scratch files, and the error, options and selection files of every run.
std::vector<std::string> runOutputs(const RunRequest& request);

// The files of the report before that the run of `request` writes anew (its engines'
// report companions, and the graph score files when it expects them): moved aside while it
// runs, so that none of them passes for this run's.
std::vector<std::string> replacedCompanions(const RunRequest& request);

// Whether the run of `request` writes the graph score files, and so removes those of the run
// before it first (what `expectGraphFiles` asks): its engine, its second stage or an add-in
// module lists them among its writes in the table of engines' files, PRODUCT only when it
// multiplies into them; an engine the table does not know may write them. Every command
// sets the request from it, fenwix-run as well.
bool writesGraphFiles(const RunRequest& request);

// The open matrices the run of `request` may read, as fw::MatrixRead bits (an engine the
// table of engines' files does not know reads both).
unsigned matricesRead(const RunRequest& request);

// The second-stage engine the run of `request` calls after its engine, or nullptr.
const char* secondStage(const RunRequest& request);

// What refuses the run of `request` from `programDir` in `startIn` whatever the user answers,
// in the words the run itself would say it: the working folder no longer the one the
// program holds, a folder whose path leaves no room for the run's names, an engine library
// (its own, its second stage's, or the add-in) missing. Empty when none does. A command
// asks it before its first question, so that no question is answered for a run that is
// refused anyway; the run makes the same checks again.
std::string runRefusal(const fs::path& programDir, const fs::path& startIn,
                       const RunRequest& request);

// Where a run ended.
enum class RunStage {
  NotStarted,     // busy, or the folder could not be made current
  Refused,        // another run holds the working folder, or it could not be locked
  Prepared,       // ended while preparing (copy, options, blocked result file)
  EngineMissing,  // library, entry point or gauge could not be used
  EngineFailed,   // the engine (or the add-in's conversion) wrote the error file
  SecondStage,    // the second-stage engine could not be run
  Succeeded,
};

struct RunOutcome {
  RunStage stage = RunStage::NotStarted;
  std::string message;                      // the error-box text shown (lines joined by "\r")
  std::vector<std::string> errorLines;      // lines of the error file, when the engine failed
  bool resultPresent = false;               // RESULT.TXT exists after the run
  bool graphRowPresent = false;             // with expectGraphFiles
  bool graphColPresent = false;             // `GraphColPresent`
  std::optional<fs::path> dendrogramFile;   // LINKAGE
  std::optional<fs::path> twoWayFile;       // LINKAGE, two-way
  std::optional<fs::path> speciesAreaFile;  // ACCUM
  std::optional<fs::path> stressFile;       // SCALER: TEMP.STR copied to STRESS.STR
  bool dominancePresent = false;            // RANKABUN
  std::optional<fs::path> distribFile;      // DENSITY
  bool newMatrix[2] = {false, false};       // TEMP.WK1, TEMP2.WK1 offered
  bool engineRan = false;                   // an engine returned (`EngineRan`)
  int programStatus = -1;  // an add-in program's exit status (128 + n for a signal n)
  // What the run found of a run before it that was killed, and did with it (shown before
  // the run went on); empty when there was none.
  std::string recovery;
  // The report of this run when it failed and wrote one: the program's one unfinished
  // report (RESULT-unfinished.TXT) where the report before was put back, or RESULT.TXT
  // where there was none before; empty when it wrote none (or succeeded).
  fs::path aside;
  // The working folder's run lock, taken before the run's first file. It is held
  // as long as the outcome (or a copy) lives: the program's after-run handling
  // reads the run's files and copies the new matrices, and drops it at its end.
  // A caller that keeps an outcome drops it before the next run in that folder.
  std::shared_ptr<platform::FileLock> folderLock;
};

// The seam between the runner and the user, the settings and the progress window.
class RunnerHost {
 public:
  virtual ~RunnerHost() = default;
  virtual void showError(const std::string& text) = 0;  // error box, OK only
  virtual bool askYesNo(const std::string& text) = 0;   // warning, Yes/No
  // Writes the options file from the settings record into `file`; false with
  // `why` set when it could not be written completely.
  virtual bool writeOptions(const fs::path& file, std::string& why) = 0;
  // Sets the options the runner changes itself before converting an add-in's
  // exchange file (import of `csvName` into `workFile`), or resets DCARA (-1 csv).
  virtual void setImportOptions(const std::string& csvName, const std::string& workFile) = 0;
  virtual void processEvents() {}
  // Pending events other than the user's input, while an add-in program runs.
  virtual void processEventsWithoutInput() { processEvents(); }
  virtual void beep(bool /*error*/) {}
  virtual bool endBeep() const { return false; }    // "AnalysisEndBeep"
  virtual bool errorBeep() const { return false; }  // "AnalysisErrorBeep"
  // Called with the gauge library right after it is loaded, so the program can
  // hand it its progress window (or tests a headless cancel).
  virtual void gaugeLoaded(const meter::GaugeLibrary& /*gauge*/) {}
  // Called before an add-in library is called, with "Running <ENTRY>".
  virtual void addInCaption(const std::string& /*caption*/) {}
  // Called when the engine left the error file, just before its lines are shown, so
  // that the program can show the partial result text behind the error box: `report` is the
  // file that holds it (RESULT.TXT, or where it was set aside).
  virtual void engineFailed(const fs::path& /*report*/) {}
};

// Same file, as SameFile (paths.h) tells it: equivalent() when both exist, else the normalised
// absolute paths, and names differing in letter case alone in a folder that ignores it.
bool sameFile(const fs::path& a, const fs::path& b);
// The first of `names` (the program's own) that `folder` holds in another spelling where the
// disk ignores letter case, as FAT and exFAT find a user's Result.txt for RESULT.TXT, whatever
// inode numbers the disk gives and whatever letters it folds (the disk is asked: a name of
// ours that the folder resolves while it lists no entry so spelt is another entry's): that
// entry of the folder's listing, and the name of ours. The name in small letters is the
// program's own only on a disk that shows the names it makes in capitals in small letters (a
// share that keeps no case of its own, a CD), asked by a probe; on one that keeps the case each
// name was made with (exFAT) it is the user's. Empty when there is none. On a disk that tells
// case apart this costs the listing and one lookup.
std::pair<std::string, std::string> otherSpelling(const fs::path& folder,
                                                  const std::vector<std::string>& names);

// The names of the working folder that the run of `request` writes or removes as its own: its
// report and the files that go with it, its outputs, the scratch, options, error and selection
// files, the work copies of the matrices, an add-in's exchange files, and the exclusion files
// of an engine that leaves groups out. Each is checked
// against the folder's other spellings (otherSpelling) before the run's first question and
// again as it starts.
std::vector<std::string> runWrittenNames(const RunRequest& request);

// Copies every byte as a replacement of the target (platform/files.h): the target gets
// the source's modification time and keeps its own mode and links; an empty source gives
// an empty file. False (with `why` filled when given) leaves the target as it was.
bool copyFileKeepDate(const fs::path& source, const fs::path& target,
                      platform::WriteFailure* why = nullptr);

// Why a file cannot be used for writing by a run.
// A link at a working file is free: the write replaces the link, not the file it names.
enum class BlockState { Free, ReadOnly, Locked, CannotOpen, FolderReadOnly };
BlockState fileBlockState(const fs::path& path, int* error = nullptr);

// The selection list: each item + CR LF, then one 0x1A byte.
bool writeChoicesFile(const fs::path& file, const std::vector<std::string>& items);

// The groups of a grouping variable, as the Exclude Groups dialog lists them to pick from and
// fenwix-run checks the codes to leave out against: the integer parts of the cells, distinct,
// at most kGroupsListed of them in row order, then ascending.
inline constexpr std::size_t kGroupsListed = 100;
struct GroupCodes {
  std::vector<double> values;  // distinct integer parts, ascending
  bool truncated = false;      // a value beyond the first kGroupsListed was found
};
// Of cells read (nullopt cells skipped).
GroupCodes distinctGroups(const std::vector<std::optional<double>>& cells);
// Of data column `column` (0 the first after the names) of a worksheet file, every cell loaded
// as a single as the engines load it; nullopt when the file cannot be read.
std::optional<GroupCodes> readGroupCodes(const std::filesystem::path& file, int column);
// A group code's text: a whole number without a decimal point.
std::string groupCodeText(double value);

// The group exclusion file's bytes (GROUPS.TMP, GROUPS2.TMP): the grouping matrix's path, the
// grouping variable's name (worksheet bytes), one line per group code left out, each ending
// in CR LF, then one 0x1A byte.
std::string groupsFileText(const std::string& matrixPath, std::string_view variable,
                           const std::vector<std::string>& groups);

// Lines of the error file, as the error box joins them ("\r" after each line). When the file is
// empty or unreadable, a message that says the report itself could not be written (naming the
// file), and that the disk is full when it is or (`diskRefused`) when it refused the run's
// writes for want of room.
std::string errorBoxText(const fs::path& errorFile, std::vector<std::string>* lines = nullptr,
                         bool diskRefused = false);

// The refusal of an import, from the error file's `lines`: the line that names `importFile`
// and the lines after it (where the engine says what it found there) as one flowing text,
// without the code's fixed lines before them. Empty when no line after one names the file.
std::string refusedImportText(const std::vector<std::string>& lines, const fs::path& importFile);

// What a run killed in `folder` left, finished under the run lock as its journal says (the
// engines' scratch files it left removed), as a program does when it starts there, before
// it shows any of the folder's files. The message
// for the user: empty when nothing was left, or when another run holds the folder now.
std::string settleInterruptedRun(const fs::path& folder);

// For a program that ends at once while a run of it has its files in flux in its working folder
// (its display lost in the middle of a run, where no Cancel can reach the engine): the program's
// own executable, started apart as `Fenwix5 <option> <folder>` (its main hands such a start to
// settleOnceProgramEnded), waits for this process to end and then settles that run as the next
// start there would, unless another program holds the folder by then. Nothing when no working
// folder is held. Safe to call from an exit handler.
void settleOnceThisProcessEnds(const char* option);
// The descriptor the settle started so reads the program's end from (its pipe's end of file).
inline constexpr int kSettleEndedFd = 3;
// The settle so started, in `folder`: the run's set before put back, its leftovers and the lock
// files removed (settleInterruptedRun). 0 once settled; 1 when another program holds the folder.
int settleOnceProgramEnded(const fs::path& folder);

class EngineRunner {
 public:
  EngineRunner(fs::path programDir, fs::path startIn, RunnerHost& host);

  // Steps 2 to 13 of a run (the program has settled unsaved edits first).
  RunOutcome run(const RunRequest& request);

  // One library or add-in program: true when it was called (or ran to its end).
  bool runDll(const std::string& name, bool addIn, RunOutcome& out);
  // An add-in program in a terminal window of its own, waited for to its end; false, the
  // user told, when no terminal could show it.
  bool runProgram(const fs::path& program, RunOutcome& out);

  // Copy with the user told of a failure; false when blocked or failed.
  // `notDone` ends the message of a failed copy ("The analysis was not run.").
  bool copyFile(const fs::path& source, const fs::path& target, std::string_view notDone = {});
  // True when an existing file is read-only or locked and the user did not clear it.
  bool fileBlocked(const fs::path& path);

  bool busy() const { return busy_; }
  const fs::path& programDir() const { return programDir_; }
  const fs::path& startIn() const { return startIn_; }

 private:
  fs::path file(const char* name) const { return startIn_ / name; }
  // False, the user told, when a file of the run before is there and cannot be removed.
  bool deleteIfPresent(const char* name);

  // The steps of a run, in order; each false stops the run (the user has been told).
  // Enters the start-in folder and holds its lock; removes what a killed run left.
  bool holdFolder(RunOutcome& out);
  // The choices file, the options file and the input worksheets written, the report before
  // and its companions kept aside (`kept`), the files of the previous run that this one
  // replaces removed.
  bool prepareFolder(const RunRequest& request, KeptOutputs& kept);
  // False, the user told, when a file the run would write is shown in a window.
  bool outputsShown(const RunRequest& request);
  // False when one of `names` is read-only or locked and the user did not clear it.
  bool clearOutputs(const std::vector<std::string>& names);
  // The engine, then an add-in's imports and the second stage when no error file stops
  // them.
  bool runEngines(const RunRequest& request, RunOutcome& out);
  // True when this run put a report of its own in place, or a new matrix (an import, an
  // add-in), or is an export (whose file lies elsewhere); a run with a second stage only
  // when that stage put its own report in place.
  bool newResult(const RunRequest& request, const platform::FileStamp& reportBefore) const;
  // The error file read into the outcome and shown; `reportKept` when the run left the
  // previous report in place.
  // `aside`: where the run's own unfinished report was set aside, empty for none.
  // `notBack`: the note that the last run's files could not all be put back yet.
  // `diskRefused`: the disk refused a write of the run for want of room.
  // `importFile`: the file of an import (RunRequest::importFile).
  void reportFailure(RunOutcome& out, bool reportKept, const std::string& aside,
                     const std::string& notBack, bool diskRefused, const fs::path& importFile);
  // The result files of a run that succeeded.
  void collectResults(const RunRequest& request, RunOutcome& out);

  fs::path programDir_;
  fs::path startIn_;
  RunnerHost& host_;
  bool busy_ = false;
  platform::FileStamp newMatricesBefore_[2];  // TEMP.WK1 and TEMP2.WK1 as the engine found them
  platform::FileStamp reportBeforeSecond_;    // RESULT.TXT as the second stage found it
  bool secondRan_ = false;                    // the second stage was called
  std::string keepRefused_;  // why the last set could not be kept aside, for the message
};

}  // namespace fw::model

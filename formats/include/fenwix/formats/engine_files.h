// The files of each analysis engine (engines.def names them): the open matrices and the
// other working files it reads, every file it writes or removes in the working folder, and
// which of those go with its report. The one place these facts are written down: the
// runner's lists of what a run replaces, the report's companions that a failed run keeps,
// the reserved names, the save guard's held files, the pre-run checks and the name check
// of the matrices a run reads are all made from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The open matrices a run hands over: the main matrix as WORK.WK1, the second as WORK2.WK1.
enum MatrixRead : unsigned { kReadsNoMatrix = 0, kReadsMain = 1, kReadsSecond = 2 };

struct EngineFiles {
  std::string name;  // the engine, or "" for an add-in module
  // The open matrices it may read (an option may choose one of them: both are counted).
  unsigned matrices = kReadsNoMatrix;
  std::vector<std::string> reads;  // other working files it reads
  // Every file it writes or removes in the working folder, besides the files of every
  // run (runFiles()); its report's companions among them.
  std::vector<std::string> writes;
  // The files that belong to its report: shown or read with it, kept with the report
  // before when a run fails, dropped with it when a run puts its own in place.
  std::vector<std::string> companions;
  // Its scratch files among its writes: made for the run's own work, read by nothing after
  // it and removed by the engine as it ends, so that what a killed run left of them is
  // removed when its set is settled. Its other writes are its results: they stay, and a
  // settle never removes them.
  std::vector<std::string> scratch;
};

// The files of the engine `name`, or of an add-in module for "" ; nullptr for a name that
// is no engine.
const EngineFiles* engineFiles(std::string_view name);
// Every engine's line, in the order of engines.def, then the add-in's.
const std::vector<EngineFiles>& allEngineFiles();

// The files every run writes: the report, the error report, the options file and its
// reader's error file, the selection list and the worksheet reader's log.
const std::vector<std::string>& runFiles();

// Every file that goes with a report of any engine: a report in RESULT.TXT may be any
// engine's, so the files kept with it are those of all of them.
const std::vector<std::string>& allReportCompanions();

// Every file a run of any engine (or add-in) writes or removes in the working folder, the
// files of every run among them, each once.
const std::vector<std::string>& allRunWrites();

// Every engine's scratch files, each once.
const std::vector<std::string>& allScratchFiles();

// CONFIG<k>.GPH, the NMS configuration of k axes.
std::string configFileName(int axes);
// The most axes an NMS configuration file is written for.
inline constexpr int kMaxConfigAxes = 6;

}  // namespace fw

// The files a run names through the path records of its options (fenwix/options/path_records.h
// lists them engine by engine), and the one check of every file it writes so: a written record
// switched on with no file, or naming a working or hidden file of the program (in any letter
// case), a file the run reads, a file the program holds or the file of another written record,
// is refused before the run starts, naming the record and the file. Used by the program's
// commands and by fenwix-run alike.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/model/save_guard.h"
#include "fenwix/model/settings.h"
#include "fenwix/options/path_records.h"

namespace fw::model {

// One path record a run uses: the list's line and the file as the record names it, without the
// blanks around it (empty when it names none).
struct RunPath {
  const opt::PathRecordUse* use;
  std::string file;
};

// The path records the run of `engine` uses with these options, in the list's order.
std::vector<RunPath> RunPaths(std::string_view engine, const AnalysisOptions& options);

// A file a run reads, with the words that say which it is ("the main matrix (--main)").
struct ReadFile {
  std::string file;
  std::string what;
};

// The files the run of `engine` reads through its path records with these options (the
// records that the engine reads in the mode the options switch on), each once, as the record
// gives it. The one list of them: the check of written names and fenwix-run take it alike.
std::vector<ReadFile> FilesRunReads(std::string_view engine, const AnalysisOptions& options);

// A path as the engine finds it: relative to the working folder.
std::filesystem::path InWorkingFolder(const std::filesystem::path& startIn,
                                      const std::string& name);

struct WrittenNameCheck {
  std::filesystem::path startIn;  // the working folder: its working files are refused
  std::vector<ReadFile> reads;    // the run's matrices and other files it reads
  HeldFiles held;                 // the files the program holds besides (its windows', ...)
};

// Empty when every file the run's written records name may be written; else why not, in
// lines that name the record and the file and end with what to do. The export before a
// second stage (DCARA 1 to 3) writes the working folder's DECO.FIL, as its command sets it:
// that file is refused only when the run reads it.
std::string WrittenNameRefusal(std::string_view engine, const AnalysisOptions& options,
                               const WrittenNameCheck& check);

}  // namespace fw::model

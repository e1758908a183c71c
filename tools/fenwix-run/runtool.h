// The engine test driver: writes the options file from the defaults plus the
// settings given, runs one engine through the program's runner core with the
// headless gauge, and reports the error file or the files written.
//   fenwix-run --start-in DIR [--main FILE.wk1] [--second FILE.wk1]
//              [--set Key=Value]... [--choose ITEM]... [--exclude-groups CODE,...]
//              [--cancel-after N] [--program-dir DIR] NAME
// A Key is an option key of the options file or a record number (for the keys
// that occur twice, which are refused by key, naming their records); a choice takes
// the settings record's zero-based value; a name and the description are given as
// typed (UTF-8) and stored in the worksheets' character set, as the reports hold them.
// --choose adds an item to the selection list (CHOICES.TMP), which MODIFY's transformations of
// the listed rows or columns need (they are refused without one); --exclude-groups names the
// groups that GRPDIFF, BLOCKED and FIDELITY leave out, each once (GROUPS.TMP, or GROUPS2.TMP for
// a grouping variable of the second matrix, written by the runner once the run's checks have
// passed), listed with the files the run wrote. MARGINS makes
// the row and column summary unless RowColOutliersOption is given (2: the outlier analysis). No
// name given is written over a file the run reads: every file an option names for writing (the
// export, the distance matrix's spreadsheet, the score files, ...) goes through the program's check
// of written names (a file the run reads or the command line names, a working or hidden file of the
// program, or no file at all is refused, naming the option), and a run that would write a file
// the command line names is refused before it starts. A refused run leaves nothing in the
// folder, and the program lock file the run made goes with it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "fenwix/model/settings.h"

namespace fw::tools {

// The options a run of this command line writes for its engine, as runTool makes them (the
// defaults, the settings given and what the tool sets for the engine); the exit code of a
// command line refused before that (2), else 0.
int commandOptions(const std::vector<std::string>& args, model::AnalysisOptions& options,
                   std::ostream& err);

// Runs the driver; returns the process exit code (0 success, 1 engine or run
// failure, 2 bad command line). Messages go to `out` and `err`.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace fw::tools

// The engine test driver: writes the options file from the defaults plus the
// settings given, runs one engine through the program's runner core with the
// headless gauge, and reports the error file or the files written.
//   fenwix-run --start-in DIR [--main FILE.wk1] [--second FILE.wk1]
//              [--set Key=Value]... [--cancel-after N] [--program-dir DIR] NAME
// A Key is an option key of the options file or a record number (for the keys
// that occur twice); a choice takes the settings record's zero-based value; a name
// is given as typed (UTF-8) and stored in the worksheets' character set, as the
// setup dialogs store it. MARGINS makes the row and column summary unless
// RowColOutliersOption is given (2: the outlier analysis).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace fw::tools {

// Runs the driver; returns the process exit code (0 success, 1 engine or run
// failure, 2 bad command line). Messages go to `out` and `err`.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace fw::tools

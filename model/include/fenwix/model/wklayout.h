// The layout report made when a matrix is opened: the first bad cell (header
// checks first), counts that disagree with the rows and columns found, and types
// missing for some names. The matrix opens anyway, with the counts corrected;
// these are only the messages, in the order they are shown.
#pragma once

#include <string>
#include <vector>

#include "fenwix/model/wksheet.h"

namespace fw::model {

// The question asked when a file opened as a matrix is no worksheet.
std::string NotWorksheetMessage(const std::string& path);

// "Bad entry in cell <ref>.\r\r<kind text>"
std::string BadEntryMessage(const BadCell& bad);

// Applies the header checks to `p.Bad`, corrects NumRows and NumCols to the names
// found and returns the messages to show.
std::vector<std::string> CheckLayout(SheetParams& p);

// The warning shown when the Main and Second matrices have the same number of rows
// but their names differ at some position; empty when they agree.
std::string RowNamesMismatch(const std::vector<std::string>& mainNames,
                             const std::vector<std::string>& secondNames);

}  // namespace fw::model

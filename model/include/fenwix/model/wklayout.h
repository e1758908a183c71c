// The layout report made when a matrix is opened: the first bad cell (header
// checks first), counts that disagree with the rows and columns found, and types
// missing for some names. The matrix opens anyway, with the counts corrected;
// these are only the messages, in the order they are shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fenwix/formats/sheet_text.h"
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
// but their names differ at some position (fw::text::sameShortName); empty when they agree.
// The names are worksheet text; the message is display text (UTF-8).
std::string RowNamesMismatch(const fw::text::SheetTexts& mainNames,
                             const fw::text::SheetTexts& secondNames);

// Two names that are the same in their first 8 characters (the blanks and control
// characters around them aside, fw::text::sameShortName), wholly equal names included: the engines
// keep 8 characters of a name, so their results would show the two as one, and an analysis that
// names one of them could take the other.
struct NameClash {
  fw::text::SheetText first, second;      // in the order of the list
  std::size_t firstAt = 0, secondAt = 0;  // their places in the list, from 1
};
std::optional<NameClash> FirstNameClash(const fw::text::SheetTexts& names);

// The refusal of a run over a matrix (`matrixName`, "Main" or "Second") whose row names
// or column names hold such a pair, naming both and the entity; empty when none does.
// The names and entities are worksheet text; the message is display text (UTF-8).
std::string NameClashMessage(const std::string& matrixName, const fw::text::SheetTexts& rowNames,
                             const fw::text::SheetText& rowEntity,
                             const fw::text::SheetTexts& colNames,
                             const fw::text::SheetText& colEntity);

}  // namespace fw::model

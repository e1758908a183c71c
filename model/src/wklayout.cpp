// Layout checks of an opened matrix, worded as the program shows them.
#include "fenwix/model/wklayout.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "fenwix/formats/charset.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/formats/text.h"
#include "fenwix/model/cellref.h"
#include "fenwix/model/celltext.h"
#include "fenwix/wk1/codec.h"

namespace fw::model {

std::string NotWorksheetMessage(const std::string& path) {
  return path + " file\rnot recognized as a WKS or WK1 file format.\r\rDo you wish to convert?";
}

std::string BadEntryMessage(const BadCell& bad) {
  // A place given twice is said in the words every reader of the sheet uses.
  if (bad.kind == BadKind::GivenTwice) return wk1::givenTwiceText(bad.col, bad.row);
  return "Bad entry in cell " + CellRef(bad.col, bad.row) + ".\r\r" + BadCellText(bad.kind);
}

std::vector<std::string> CheckLayout(SheetParams& p) {
  // The header checks, the first that fails replacing the scan's bad cell.
  if (p.NumRows == 0)
    p.Bad = {0, 0, BadKind::ExpectingNumber};
  else if (p.NumCols == 0)
    p.Bad = {1, 0, BadKind::ExpectingNumber};
  else if (p.RowEntity.empty())
    p.Bad = {0, 1, BadKind::ExpectingLabel};
  else if (p.ColEntity.empty())
    p.Bad = {1, 1, BadKind::ExpectingLabel};
  else if (p.ColTypes.empty())
    p.Bad = {2, 1, BadKind::ExpectingType};
  else if (p.ColNames.empty())
    p.Bad = {3, 1, BadKind::ExpectingLabel};

  std::vector<std::string> messages;
  if (p.Bad.present()) messages.push_back(BadEntryMessage(p.Bad));
  const int rows = static_cast<int>(p.RowNames.size());
  if (rows != p.NumRows) {
    messages.push_back("\"" + std::to_string(p.NumRows) + "\" rows of \"" +
                       fw::text::toUtf8(p.RowEntity) +
                       "\" doesn't match\ractual number of rows = " + std::to_string(rows) + ".");
    p.NumRows = rows;
  }
  const int cols = static_cast<int>(p.ColNames.size());
  if (cols != p.NumCols) {
    messages.push_back(
        "\"" + std::to_string(p.NumCols) + "\" columns of \"" + fw::text::toUtf8(p.ColEntity) +
        "\" doesn't match\ractual number of columns = " + std::to_string(cols) + ".");
    p.NumCols = cols;
  }
  if (p.ColTypes.size() != p.ColNames.size())
    messages.push_back("There isn't a variable type in row 3 for each column attribute.");
  return messages;
}

std::string RowNamesMismatch(const fw::text::SheetTexts& mainNames,
                             const fw::text::SheetTexts& secondNames) {
  for (std::size_t i = 0; i < mainNames.size() && i < secondNames.size(); ++i) {
    // One name to the analyses is one name here too ("Poa" and " Poa", "Poa\t").
    if (fw::text::sameShortName(mainNames[i].bytes(), secondNames[i].bytes())) continue;
    // The names in the worksheets' set, the message in UTF-8 as the screen shows it.
    return "Warning: row names do not match in order or spelling.\r\nRow " +
           std::to_string(i + 1 + 4) + ":\r\n   " + fw::text::toUtf8(mainNames[i]) +
           " in Main matrix\r\n   " + fw::text::toUtf8(secondNames[i]) + " in Second matrix";
  }
  return {};
}

}  // namespace fw::model

namespace fw::model {

std::optional<NameClash> FirstNameClash(const fw::text::SheetTexts& names) {
  std::unordered_map<std::string_view, std::size_t> byPrefix;
  byPrefix.reserve(names.size());
  for (std::size_t k = 0; k < names.size(); ++k) {
    // The blanks and control characters around a name, and those its first 8 characters
    // end in, are no part of it (the engines pad names to 8 with blanks): the shared rule.
    const auto [at, added] = byPrefix.try_emplace(fw::text::shortNameKey(names[k].bytes()), k);
    if (!added) return NameClash{names[at->second], names[k], at->second + 1, k + 1};
  }
  return std::nullopt;
}

std::string NameClashMessage(const std::string& matrixName, const fw::text::SheetTexts& rowNames,
                             const fw::text::SheetText& rowEntity,
                             const fw::text::SheetTexts& colNames,
                             const fw::text::SheetText& colEntity) {
  std::optional<NameClash> clash = FirstNameClash(rowNames);
  const bool rows = clash.has_value();
  if (!rows) clash = FirstNameClash(colNames);
  if (!clash) return {};
  // The names and the entity are in the worksheets' set; the message is UTF-8, as the
  // screen shows it.
  using fw::text::toUtf8;
  const std::string entity = toUtf8(rows ? rowEntity : colEntity);
  const std::string which =
      std::string(rows ? "rows" : "columns") + (entity.empty() ? "" : " (" + entity + ")");
  const auto trimmed = [](const fw::text::SheetText& s) {
    return fw::text::SheetText::fromBytes(fw::text::trimControls(s.bytes()));
  };
  if (trimmed(clash->first) == trimmed(clash->second))
    return "The " + matrixName + " matrix has two " + which + " with the same name, \"" +
           toUtf8(trimmed(clash->first)) + "\": " + (rows ? "rows " : "columns ") +
           std::to_string(clash->firstAt) + " and " + std::to_string(clash->secondAt) +
           ".\r\rTheir results could not be told apart, and an analysis that names one of them "
           "would take either. Rename one of them (Edit > Edit Matrix) and save the matrix "
           "before the run.";
  return "The " + matrixName + " matrix has two " + which +
         " whose names are the same in their first " + std::to_string(kNameWidth) +
         " characters:\r\r   " + toUtf8(clash->first) + "\r   " + toUtf8(clash->second) +
         "\r\rThe analyses keep " + std::to_string(kNameWidth) +
         " characters of a name, so their results would show both as \"" +
         toUtf8(fw::text::SheetText::fromBytes(fw::text::shortNameKey(clash->first.bytes()))) +
         "\". Rename one of them (Edit > Edit Matrix) and save the matrix before the run.";
}

}  // namespace fw::model

// Shared command preconditions (see command_checks.h).
#include "fenwix/dialogs/command_checks.h"

#include <fstream>

#include "fenwix/dialogs/dialog_messages.h"
#include "fenwix/formats/text.h"

namespace fw::dialogs {
namespace {

constexpr std::size_t kWorksheetHeaderRows = 4;  // rows above the first sample unit
constexpr std::size_t kThirdScoreColumn = 32;    // 0-based start of the third 12-column score
constexpr std::size_t kScoreWidth = 12;

std::string Trim(std::string_view s) { return std::string(fw::text::trimControls(s)); }

}  // namespace

// Differing or zero row counts are an error and end the comparison, since rows could not be
// paired. Differing names only add a warning each, and none are compared when the labels come from
// the second matrix.
StandsMatchResult CompareRowNames(const text::SheetTexts& mainNames,
                                  const text::SheetTexts& secondNames,
                                  const text::SheetText& rowEntity, bool labelsFromSecond) {
  StandsMatchResult r;
  if (mainNames.empty() || secondNames.empty() || mainNames.size() != secondNames.size()) {
    r.match = false;
    r.error = msg::StandsDoNotMatch(rowEntity);
    return r;
  }
  if (labelsFromSecond) return r;
  for (std::size_t i = 0; i < mainNames.size(); ++i) {
    if (mainNames[i] == secondNames[i]) continue;
    // The warning gives the worksheet row: the first sample unit, index 0, is row 5.
    r.warnings.push_back(msg::RowNameMismatch(rowEntity, i + 1 + kWorksheetHeaderRows, mainNames[i],
                                              secondNames[i]));
  }
  return r;
}

// Judges the file by its third line alone, looking for text in the third score's columns without
// reading it as a number.
AxesCheck HasThreeAxes(const std::filesystem::path& file) {
  std::error_code ec;
  // A folder (a record without a file) opens as a stream that reads nothing.
  if (!std::filesystem::is_regular_file(file, ec)) return AxesCheck::Unreadable;
  std::ifstream in(file, std::ios::binary);
  if (!in) return AxesCheck::Unreadable;
  std::string line;
  for (int i = 0; i < 3; ++i) {
    // A file shorter than three lines must end with an empty line here, not with the last one
    // read, so that it counts as Fewer.
    if (!std::getline(in, line)) line.clear();
  }
  const std::string point = Trim(line);
  // This test also keeps `substr` below from starting past the end, which would throw.
  if (point.size() <= kThirdScoreColumn) return AxesCheck::Fewer;
  return Trim(std::string_view(point).substr(kThirdScoreColumn, kScoreWidth)).empty()
             ? AxesCheck::Fewer
             : AxesCheck::Three;
}

std::string ThreeAxesMessage(const std::filesystem::path& file) {
  return msg::FewerThanThreeAxes(file.filename().string());
}

}  // namespace fw::dialogs

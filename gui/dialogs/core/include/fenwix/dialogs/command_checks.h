// Preconditions that the analysis and graph commands share, without windows: whether the
// rows of the main and the second matrix correspond (an error that ends the command, or
// one warning per row whose names differ), and whether a graph score file holds at least
// three axes. Each returns the messages the command shows; the command shows them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/formats/sheet_text.h"

namespace fw::dialogs {

struct StandsMatchResult {
  bool match = true;                  // false: the command ends after the error
  std::optional<std::string> error;   // "Main and second matrix <RowEntity> do not match."
  std::vector<std::string> warnings;  // one per row whose names differ; the command goes on
};

// `labelsFromSecond`: the 2-D graph takes its row labels from the second matrix, so the
// names are not compared. The messages are UTF-8, the names in them shown as the screen shows them.
// An empty list counts as no list.
StandsMatchResult CompareRowNames(const text::SheetTexts& mainNames,
                                  const text::SheetTexts& secondNames,
                                  const text::SheetText& rowEntity, bool labelsFromSecond);

enum class AxesCheck : int { Three = 0, Fewer = 1, Unreadable = 2 };

// The first point line of a graph score file (its third line) holds a third score.
AxesCheck HasThreeAxes(const std::filesystem::path& file);

// "<name> does not have at least 3 axes.", a line break, "3 axes are required for 3D ordination
// graphing."
std::string ThreeAxesMessage(const std::filesystem::path& file);

}  // namespace fw::dialogs

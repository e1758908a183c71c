// The advisor's state file ADVISOR.TMP: the data types the user ticked, the profile of
// goals the outside advisor modules keep, and a grouping variable. Written before each
// advisor step and read once at start-up, by position, in the options file's style
// (version line, key and value lines, Ctrl-Z and CR LF).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "fenwix/model/settings.h"

namespace fw::model {

struct AdvisorDataTypes {
  std::uint16_t MainAbundancePresenceData = 0;
  std::uint16_t SecondAbundancePresenceData = 0;
};

// 42 codes kept for the advisor modules; nothing in the program changes them.
struct AdvisorGoals {
  std::uint16_t Goal = 0;
  std::uint16_t Groups = 1;
  std::uint16_t Gradients = 0;
  std::uint16_t Relationships = 0;
  std::uint16_t MainDeleteColumns = 2;
  std::uint16_t MainLog = 2;
  std::uint16_t MainSquareRoot = 2;
  std::uint16_t MainPresenceAbsence = 2;
  std::uint16_t MainArcsine = 2;
  std::uint16_t MainBealsSmoothing = 2;
  std::uint16_t MainRemoveOutliers = 2;
  std::uint16_t MainRelColumnTotals = 2;
  std::uint16_t MainRelColumnSum = 2;
  std::uint16_t MainRelColumnMax = 2;
  std::uint16_t MainRelRowTotals = 2;
  std::uint16_t MainRelRowSum = 2;
  std::uint16_t MainRelRowMax = 2;
  std::uint16_t SecondDeleteColumns = 2;
  std::uint16_t SecondLog = 2;
  std::uint16_t SecondSquareRoot = 2;
  std::uint16_t SecondPresenceAbsence = 2;
  std::uint16_t SecondArcsine = 2;
  std::uint16_t SecondBealsSmoothing = 2;
  std::uint16_t SecondRemoveOutliers = 2;
  std::uint16_t SecondRelColumnTotals = 2;
  std::uint16_t SecondRelColumnSum = 2;
  std::uint16_t SecondRelColumnMax = 2;
  std::uint16_t SecondRelRowTotals = 2;
  std::uint16_t SecondRelRowSum = 2;
  std::uint16_t SecondRelRowMax = 2;
  std::uint16_t BrayCurtis = 2;
  std::uint16_t CCA = 2;
  std::uint16_t DCA = 2;
  std::uint16_t NMS = 2;
  std::uint16_t PCA = 2;
  std::uint16_t RA = 2;
  std::uint16_t Cluster = 2;
  std::uint16_t Indicator = 2;
  std::uint16_t Mantel = 2;
  std::uint16_t MRPP = 2;
  std::uint16_t TWINSPAN = 2;
  std::uint16_t UnderlyingModels = 2;
};

struct AdvisorState {
  AdvisorDataTypes DataTypes;
  AdvisorGoals Goals;
  ShortText GroupingVariable{20};
};

inline constexpr int kAdvisorRecordCount = 51;

// The file's text. mainShortName / secondShortName: the short names of the open main
// and second matrix windows, empty when a window is closed (written, never read back).
std::string FormatAdvisorFile(const AdvisorState& state, std::string_view mainShortName,
                              std::string_view secondShortName);
// Writes the file whole, as a replacement (platform/files.h); the old file stays on failure.
std::error_code WriteAdvisorFile(const std::filesystem::path& file, const AdvisorState& state,
                                 std::string_view mainShortName, std::string_view secondShortName);
// Reads by position; a shorter file stops at its end, the rest keeping its values.
void ReadAdvisorText(AdvisorState& state, std::string_view text);
// false (nothing changed) when the file cannot be opened.
bool ReadAdvisorFile(AdvisorState& state, const std::filesystem::path& file);

}  // namespace fw::model

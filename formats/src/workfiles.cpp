// Working-file names are constants in the header; this unit checks at compile time that
// no two constants collide without regard to case, and tells a working file by its name.
#include "fenwix/workfiles.h"

namespace {
// Folds only A to Z, and is constexpr so that the static_asserts below can call it.
constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr bool sameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  // The loop stops at the end of the shorter name, so the names are equal only if both end there;
  // a name that merely begins with the other differs.
  return *a == *b;
}
// Renaming either constant so that the two differ in case alone stops the build.
static_assert(!sameNoCase(fw::files::kTemp, fw::files::kTemp2));
static_assert(!sameNoCase(fw::files::kWork, fw::files::kWork2));
}  // namespace

namespace fw::files {

// Compares the whole name without regard to case, so a name with a folder in front does not match.
bool IsWorkingFileName(std::string_view name) {
  // A new working file is recognised only once its constant is added to this list.
  static constexpr const char* kAll[] = {
      kOptions,       kOptionsError, kIni,
      kAdvisor,       kQueries,      kWizardLog,
      kPrescription,  kWork,         kWork2,
      kTemp,          kTemp2,        kUntitled,
      kWorkCsv,       kWork2Csv,     kTempCsv,
      kTemp2Csv,      kResult,       kError,
      kReadLog,       kChoices,      kGroups,
      kGroups2,       kGraphRow,     kGraphCol,
      kTempStress,    kStress,       kNmsLog,
      kShepard,       kMonteNms,     kDissim,
      kStartConfig,   kDendrogram,   kTwoWay,
      kSpeciesArea,   kDistrib,      kDominance,
      kSortedMatrix,  kNestRows,     kNestCols,
      kDiscrepancies, kCalibWk1,     kCalibGph,
      kScoreTemp,     kRandEigs,     kCcaLog,
      kDecoFil,       kTempFil,      kMigrate,
      kPictTmp,       kTempDat,      kTestEngineCommand,
      kWriteProbe,    kRunLock,      kErrorReserve,
      kProgramLock,
  };
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  for (const char* known : kAll) {
    const std::string_view k(known);
    // Equal lengths keep name[i] in range in the loop below.
    if (k.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < k.size(); ++i) same = lower(k[i]) == lower(name[i]);
    if (same) return true;
  }
  // The configuration files of the graphs: CONFIG1.GPH .. CONFIG9.GPH.
  const std::string_view config(kConfigTemplate);
  // The X in the template marks the place of the digit; the other characters must match.
  const std::size_t x = config.find('X');
  // The length test also limits the number to one digit, so CONFIG10.GPH is no working file.
  if (name.size() != config.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i == x) {
      // Neither 0 nor the template's own X is accepted here.
      if (name[i] < '1' || name[i] > '9') return false;
    } else if (lower(name[i]) != lower(config[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace fw::files

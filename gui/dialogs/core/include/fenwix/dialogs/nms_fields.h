// The NMS setup, NMS scores, user-flag and random-numbers dialogs as field tables: each control's
// object name, its variable, its key filter, width and range. The checks of the NMS setup
// run in table order, which is the order the dialog reports failures in.
#pragma once

#include <array>
#include <span>

#include "fenwix/dialogs/field_tables.h"

namespace fw::dialogs {

inline constexpr int kNmsAxesRecord = opt::kNmsAxesRecord;  // the first "Axes" record

// The user-flag dialog's one edit.
inline constexpr FieldSpec kUserFlagField =
    RangedField("UserFlagEdit", "UserFlag", KeyFilter::Real, 3);

// One analysis's random-number variables and the caption its command gives the dialog.
struct RandomNumberKeys {
  const char* caption;
  const char* optionKey;  // 0 time of day, 1 user supplied seed
  const char* seedsKey;   // first seed text
  const char* runsKey;    // randomization runs
};

enum class RandomAnalysis : int {
  Nms = 0,
  Pca = 1,
  Cca = 2,
  Indicator = 3,
  Mantel = 4,
  PerMANOVA = 5
};
// Whether `a` is one of the analyses above: an analysis without its case does not build, and
// the table of their keys holds one row for each analysis this recognises.
constexpr bool IsRandomAnalysis(RandomAnalysis a) {
  switch (a) {
    case RandomAnalysis::Nms:
    case RandomAnalysis::Pca:
    case RandomAnalysis::Cca:
    case RandomAnalysis::Indicator:
    case RandomAnalysis::Mantel:
    case RandomAnalysis::PerMANOVA:
      return true;
  }
  return false;
}
const RandomNumberKeys& RandomKeysOf(RandomAnalysis analysis);

// The seed and runs edits of the random-numbers dialog.
inline constexpr FieldSpec kSeedField{
    FieldKind::IntegerText, "SeedOneEdit", nullptr, 0, KeyFilter::Integer, 4,
    opt::kSeedLo,           opt::kSeedHi};
inline constexpr FieldSpec kRunsField{FieldKind::IntegerText,
                                      "RandomizationRunsEdit",
                                      nullptr,
                                      0,
                                      KeyFilter::None,
                                      5,
                                      opt::kRunsLo,
                                      opt::kRunsHi};

// What the random-numbers dialog shows and returns.
struct RandomNumberValues {
  int source = 0;    // SourceRadioGroup
  std::string seed;  // SeedOneEdit
  std::string runs;  // RandomizationRunsEdit
  bool runsEnabled = true;
};

// The dialog's controls filled from an analysis's variables; for NMS the runs edit is
// enabled only while the randomization test is on.
RandomNumberValues LoadRandomNumbers(RandomAnalysis analysis, model::AnalysisOptions& options);

// Copies the dialog's answer back after OK: the source; the seed (checked while the
// source is the user's seed, otherwise kept only when it reads as a whole number); the
// runs while their edit is enabled (NMS: only with the randomization test on).
void StoreRandomNumbers(RandomAnalysis analysis, const RandomNumberValues& values,
                        model::AnalysisOptions& options);

}  // namespace fw::dialogs

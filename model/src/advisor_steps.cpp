// The advisor's step codes (see advisor_steps.h).
#include "fenwix/model/advisor_steps.h"

namespace fw::model {

namespace {

using C = StepCommand;

// The hundreds a command of the table accepts: main (0), second (2), both (3).
struct Row {
  // The last two digits of the step code, which select the row.
  int rest;
  C command;
  int tag;     // -1: the matrix chosen by the hundreds
  int rowCol;  // -1: not set
  bool second;
  bool both;
};

// Stands in the tag column for a tag that depends on the code; DecodeStep replaces it with the
// matrix number.
constexpr int kMatrixTag = -1;

// The lookup takes the first row with a matching `rest`, so each number may appear once. The two
// flags widen what a row accepts: 15 is valid only as 15, 18 also as 218, and 19 also as 219 and
// 319. Numbers absent from the table, such as 30, yield no command.
constexpr Row kRows[] = {
    {0, C::ShowCurrentProfile, 0, -1, false, false},
    {1, C::PowerTransformation, 1, -1, true, false},
    {2, C::LogTransformation, 2, -1, true, false},
    {3, C::PresenceAbsence, 5, -1, true, false},
    {4, C::ArcsineTransformation, 3, -1, true, false},
    {5, C::ArcsineTransformation, 4, -1, true, false},
    {6, C::GeneralRelativization, 0, -1, true, false},
    {7, C::Relativization, 8, -1, true, false},
    {8, C::Relativization, 10, -1, true, false},
    {9, C::Relativization, 11, -1, true, false},
    {10, C::Relativization, 12, -1, true, false},
    {11, C::Relativization, 13, -1, true, false},
    {12, C::Relativization, 14, -1, true, false},
    {13, C::Relativization, 15, -1, true, false},
    {14, C::Relativization, 16, -1, true, false},
    {15, C::Relativization, 6, -1, false, false},
    {16, C::MultiplyMatrices, 0, -1, false, false},
    {17, C::AppendMatrix, 0, -1, false, false},
    {18, C::TransposeMatrix, kMatrixTag, -1, true, false},
    {19, C::DeleteFewerThanN, 0, 0, true, true},
    {20, C::DeleteYouSpecify, 0, 0, true, true},
    {21, C::DeleteFiltered, 0, 0, true, true},
    {22, C::DeleteFiltered, 1, 0, true, true},
    {23, C::DeleteFewerThanN, 0, 1, true, false},
    {24, C::DeleteYouSpecify, 0, 1, true, false},
    {25, C::MultiplyOrAddAConstant, kMatrixTag, -1, true, false},
    {26, C::RandomSample, kMatrixTag, -1, true, true},
    {27, C::ShuffleData, kMatrixTag, -1, true, false},
    {50, C::CompactFormatSummary, 0, -1, false, false},
    {51, C::RowColumnSummary, 0, -1, false, false},
    {52, C::OutlierAnalysis, 0, -1, false, false},
    {53, C::SpeciesAreaCurves, 0, -1, false, false},
    {54, C::SpeciesLists, 0, -1, false, false},
    {55, C::WriteDistanceMatrix, 0, -1, false, false},
    {60, C::BrayCurtis, 0, -1, false, false},
    {61, C::CCA, 0, -1, false, false},
    {62, C::DCA, 0, -1, false, false},
    {63, C::NMS, 0, -1, false, false},
    {64, C::NMSScores, 0, -1, false, false},
    {65, C::PCA, 0, -1, false, false},
    {66, C::RA, 0, -1, false, false},
    {67, C::WeightedAveraging, 0, -1, false, false},
    {70, C::ClusterAnalysis, 0, -1, false, false},
    {71, C::TwoWayClusterAnalysis, 0, -1, false, false},
    {72, C::MRPP, kMatrixTag, -1, true, false},
    {73, C::BlockedMRPP, kMatrixTag, -1, true, false},
    {74, C::TWINSPAN, 0, -1, false, false},
    {75, C::IndicatorSpecies, kMatrixTag, -1, true, false},
    {76, C::MantelTest, 0, -1, false, false},
    {77, C::PerMANOVA, 0, -1, false, false},
};

}  // namespace

// Splits a code into hundreds, which choose the matrix, and a rest, which chooses the command. For
// 226 the rest 26 finds RandomSample, and the hundreds give modifyOption 1 and tag 1. A code the
// table does not accept keeps the step's default command, though modifyOption and needsSecond are
// still set from it.
AdvisorStep DecodeStep(int code) {
  AdvisorStep step;
  // Below 200 gives 0 (main), 200 to 299 gives 1 (second), and 300 or more gives 2 (both).
  step.modifyOption = code < 200 ? 0 : code < 300 ? 1 : 2;
  const int rest = code % 100;
  // Multiplication and the filter of the second matrix read the second matrix whatever
  // the hundreds say.
  step.needsSecond = step.modifyOption != 0 || code == 16 || code == 22;
  // A negative code ends here with modifyOption 0, needsSecond false and no table lookup.
  if (code < 0) return step;
  const int hundreds = code / 100;
  for (const Row& r : kRows) {
    if (r.rest != rest) continue;
    // Hundreds of 1, or of 4 and more, match no case, so 119 is refused although 19 is in the
    // table.
    const bool listed = hundreds == 0 || (hundreds == 2 && r.second) || (hundreds == 3 && r.both);
    // No other row has this rest, so searching on would find nothing.
    if (!listed) break;
    step.command = r.command;
    // A fixed tag is passed on as it is. With kMatrixTag, 72 gets tag 0 and 272 gets tag 1.
    step.tag = r.tag == kMatrixTag ? step.modifyOption : r.tag;
    step.rowCol = r.rowCol;
    break;
  }
  return step;
}

}  // namespace fw::model

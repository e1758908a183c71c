// The advisor's step codes: a decimal code whose hundreds choose the matrix (below 200
// the main matrix, 200 to 299 the second, 300 and more both) and whose rest chooses the
// command, with the Tag (and for the deletions the rows-or-columns choice) the command
// is started with. Codes the table does not list run nothing.
#pragma once

#include <cstdint>

namespace fw::model {

enum class StepCommand : std::uint8_t {
  None,
  ShowCurrentProfile,
  PowerTransformation,
  LogTransformation,
  PresenceAbsence,
  ArcsineTransformation,
  GeneralRelativization,
  Relativization,  // by Tag: maximum, the others, Beals smoothing
  MultiplyMatrices,
  AppendMatrix,
  TransposeMatrix,
  DeleteFewerThanN,
  DeleteYouSpecify,
  DeleteFiltered,
  MultiplyOrAddAConstant,
  RandomSample,
  ShuffleData,
  CompactFormatSummary,
  RowColumnSummary,
  OutlierAnalysis,
  SpeciesAreaCurves,
  SpeciesLists,
  WriteDistanceMatrix,
  BrayCurtis,
  CCA,
  DCA,
  NMS,
  NMSScores,
  PCA,
  RA,
  WeightedAveraging,
  ClusterAnalysis,
  TwoWayClusterAnalysis,
  MRPP,
  BlockedMRPP,
  TWINSPAN,
  IndicatorSpecies,
  MantelTest,
  PerMANOVA,
};

struct AdvisorStep {
  StepCommand command = StepCommand::None;
  int tag = 0;
  int rowCol = -1;           // deletions: 0 rows, 1 columns; -1 not set
  int modifyOption = 0;      // 0 main, 1 second, 2 both
  bool needsSecond = false;  // the second matrix must be open before the command
};

AdvisorStep DecodeStep(int code);

}  // namespace fw::model

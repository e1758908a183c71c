// The advisor's step codes: the matrix from the hundreds, the command and its Tag from
// the rest, the second matrix asked for where a step reads it, and codes the table does
// not list.
#include "fenwix/model/advisor_steps.h"

#include <gtest/gtest.h>

namespace fw::model {
namespace {

using C = StepCommand;

TEST(AdvisorSteps, CodesDecodeToCommandTagMatrixAndSecondMatrixCheck) {
  struct Case {
    int code;
    C command;
    int tag;
    int rowCol;
    int modifyOption;
    bool needsSecond;
  };
  const Case cases[] = {
      {18, C::TransposeMatrix, 0, -1, 0, false},
      {218, C::TransposeMatrix, 1, -1, 1, true},
      {212, C::Relativization, 14, -1, 1, true},  // relative to the median, second matrix
      {7, C::Relativization, 8, -1, 0, false},
      {15, C::Relativization, 6, -1, 0, false},  // Beals smoothing
      {3, C::PresenceAbsence, 5, -1, 0, false},
      {205, C::ArcsineTransformation, 4, -1, 1, true},
      {16, C::MultiplyMatrices, 0, -1, 0, true},  // reads both matrices
      {21, C::DeleteFiltered, 0, 0, 0, false},
      {22, C::DeleteFiltered, 1, 0, 0, true},  // filtered by the second matrix
      {322, C::DeleteFiltered, 1, 0, 2, true},
      {223, C::DeleteFewerThanN, 0, 1, 1, true},
      {326, C::RandomSample, 2, -1, 2, true},
      {225, C::MultiplyOrAddAConstant, 1, -1, 1, true},
      {272, C::MRPP, 1, -1, 1, true},
      {0, C::ShowCurrentProfile, 0, -1, 0, false},
      {55, C::WriteDistanceMatrix, 0, -1, 0, false},
      {63, C::NMS, 0, -1, 0, false},
      {70, C::ClusterAnalysis, 0, -1, 0, false},
      {77, C::PerMANOVA, 0, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const AdvisorStep s = DecodeStep(c.code);
    EXPECT_EQ(s.command, c.command);
    EXPECT_EQ(s.tag, c.tag);
    EXPECT_EQ(s.rowCol, c.rowCol);
    EXPECT_EQ(s.modifyOption, c.modifyOption);
    EXPECT_EQ(s.needsSecond, c.needsSecond);
  }
}

TEST(AdvisorSteps, UnlistedCodesRunNothing) {
  for (int code : {40, 28, 99, 101, 115, 263, 323, 418}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(DecodeStep(code).command, C::None);
  }
  // A second-matrix code that runs nothing still asks for the second matrix first.
  EXPECT_TRUE(DecodeStep(263).needsSecond);
  EXPECT_FALSE(DecodeStep(40).needsSecond);
}

}  // namespace
}  // namespace fw::model

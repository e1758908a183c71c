// The NMS setup's numeric fields at their edges, for the checks of its field table and of
// its window alike: each case's last accepted and first refused text (with "." for the
// decimal separator, and no longer than its edit takes) and the message the refusal shows.
#pragma once

namespace fw::dialogs {

struct NmsRangeCase {
  const char* control;
  const char* accepted;
  const char* refused;
  const char* message;
};

inline constexpr NmsRangeCase kNmsRangeCases[] = {
    {"AxesEdit", "6", "7", "Value not in the range\n\n1 to 6"},
    {"AxesEdit", "1", "0", "Value not in the range\n\n1 to 6"},
    {"AxesEdit", "2", "2x", "'2x' is not a valid integer value"},
    {"MaxIterationsEdit", "500", "501", "Value not in the range\n\n1 to 500"},
    {"MaxIterationsEdit", "1", "", "Value not in the range\n\n1 to 500"},
    {"MaxIterationsEdit", "7", "2.5", "'2.5' is not a valid integer value"},
    // Hexadecimal reads as a number to the check routine but not to the engines.
    {"MaxIterationsEdit", "010", "x64", "'x64' is not a valid integer value"},
    {"MaxIterationsEdit", "+99", "$64", "'$64' is not a valid integer value"},
    {"StepLengthEdit", "5.", "5.01", "Value not in the range\n\n0 to 5"},
    {"StepLengthEdit", ".0000001", ".", "'.' is not a valid floating point value"},
    {"StepLengthEdit", "1e-3", "3.57.7", "'3.57.7' is not a valid floating point value"},
    {"StepLengthEdit", ".001", "0", "Value not in the range\n\n0 to 5"},  // no move at all
    {"RealRunsEdit", "9999", "0", "Value not in the range\n\n1 to 9999"},
    {"StableEdit", "99", "99.5", "Value not in the range\n\n0 to 99"},
    {"StableEdit", "0", "-1E-5", "Value not in the range\n\n0 to 99"},
    {"StableEdit", "99", "-0.1", "Value not in the range\n\n0 to 99"},
    {"LastNEdit", "2", "1", "Value not in the range\n\n2 to 999"},
    {"LastNEdit", "999", "", "Value not in the range\n\n2 to 999"},
};

}  // namespace fw::dialogs

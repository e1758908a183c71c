// The ranges of the options typed as numbers, checked on a setting as fenwix-run gives it
// (the table: fenwix/options/ranges.h, which the setup dialogs read too).
#pragma once

#include <string>
#include <string_view>

namespace fw::model {

// Empty when a "Key=Value" (or "record=Value") setting is in the range that its setup dialog
// allows (for a radio group or check box, one of the choices it offers:
// fenwix/options/choices.h), or its option has neither; otherwise the refusal naming the
// option, the value and the range: `option "DcaSegments" is 10, outside its range: a whole
// number from 14 to 50`, `option "MRPPWeight" is 4, outside its range: a whole number from 0
// to 3`. ApplySetting stores such a value all the same (the engines' tests give one to see
// it refused); fenwix-run asks here first.
std::string OptionRangeRefusal(std::string_view keyValue);

}  // namespace fw::model

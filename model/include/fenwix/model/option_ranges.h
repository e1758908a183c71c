// The ranges of the options typed as numbers, checked on a setting as fenwix-run gives it
// (the table: fenwix/options/ranges.h, which the setup dialogs read too), and the runs the
// program's commands make of each engine (fenwix/options/command_runs.h).
#pragma once

#include <string>
#include <string_view>

#include "fenwix/model/settings.h"

namespace fw::model {

// Empty when a "Key=Value" (or "record=Value") setting is in the range that its setup dialog
// allows (for a radio group or check box, one of the choices it offers:
// fenwix/options/choices.h), or its option has neither; otherwise the refusal naming the
// option, the value and the range: `option "DcaSegments" is 10, outside its range: a whole
// number from 14 to 50`, `option "MRPPWeight" is 4, outside its range: a whole number from 0
// to 3`; an option the commands set themselves, one of the values they send (`option
// "TransOption" is 99, outside the values the program's commands send: 1 to 4, ...`).
// ApplySetting stores such a value all the same (the engines' tests give one to see it
// refused); fenwix-run asks here first.
std::string OptionRangeRefusal(std::string_view keyValue);

// Empty when the options make a run of `engine` that the program's commands send (or the engine
// has none told apart by options the commands set); otherwise the refusal naming the engine,
// the values given and every run the program makes of it, its lines parted by "\n".
std::string UnsentRunRefusal(std::string_view engine, const AnalysisOptions& options);

}  // namespace fw::model

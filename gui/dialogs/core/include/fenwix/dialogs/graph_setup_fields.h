// The display-free half of the Graph menu's dialogs: the distributions setup as a field
// table with its enabling rule and its variable list (the "Q" columns of the matrix), the
// name search of the outline selection, and their messages.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/dialogs/field_tables.h"
#include "fenwix/formats/sheet_text.h"

namespace fw::dialogs {

inline constexpr int kDistributionsHelpContext = 501;
inline constexpr int kSelectBoxHelpContext = 15;
inline constexpr int kScatterMatrixHelpContext = 3;

namespace msg {
inline constexpr const char* kNoDistributionVariable =
    "You did not select a distribution variable.";
inline constexpr const char* kDistributionsNeedQ =
    "Distributions requires at least one 'Q' variable.";
inline constexpr const char* kNothingSelected = "Nothing selected";
inline std::string NotFound(const std::string& typed) { return typed + " not found"; }
}  // namespace msg

// DistributionsFields (field_tables.def): curve steps, constant and fixed percent in the
// order the dialog checks them, then the two radio groups.

// Which controls of the distributions setup take input: everything of the lognormal box,
// the curve steps and the fixed percent only for a continuous distribution (type 0); the
// constant only then and with the manual method (1).
struct DistributionsEnabling {
  bool continuous = true;
  bool constant = false;
};
DistributionsEnabling DistributionsEnabled(int distributionType, int lognormalMethod);

// The names of the columns of type "Q" (the worksheets also write it "q"), in column order.
text::SheetTexts QuantitativeColumns(const text::SheetTexts& names,
                                     const std::vector<std::string>& types);

// The first entry equal to the typed text, trimmed, without regard to letter case; none
// for a blank text or when no entry is equal (a beginning of a name is not enough).
std::optional<std::size_t> FindListEntry(const text::SheetTexts& entries, std::string_view typed);

}  // namespace fw::dialogs

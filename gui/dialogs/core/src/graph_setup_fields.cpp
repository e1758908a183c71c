// The Graph menu's dialogs without windows (see graph_setup_fields.h).
#include "fenwix/dialogs/graph_setup_fields.h"

#include <array>

#include "fenwix/formats/text.h"
#include "field_makers.h"

namespace fw::dialogs {
namespace {

using F = KeyFilter;

// Gives the fields of the distributions dialog, tells which of its dependent controls are usable,
// and picks columns and list entries by text. Both text searches fold case through Upper and trim
// the text they test, so " q " counts as "Q".
constexpr auto kDistributionsFields = std::to_array<FieldSpec>({
    RangedField("CurveStepsEdit", "CurveSteps", F::Integer, 3),
    RangedField("ConstantEdit", "LognormalConstant", F::Real, 8),
    RangedField("DistributionsFixedPercentEdit", "FixedPercent", F::Real, 5),
    makers::choice("DistributionTypeRadioGroup", "DistributionType"),
    makers::choice("LognormalMethodRadioGroup", "LognormalMethod"),
});

// Upper case in the worksheets' set (Windows-1252): the accented small letters lie 0x20 above
// their capitals, as ASCII's do (the division sign and y with diaeresis aside).
char Upper(char c) {
  // Plain char may be signed, which would make 0xE9 negative and miss the range test; as unsigned
  // it becomes 0xC9.
  const auto u = static_cast<unsigned char>(c);
  if ((c >= 'a' && c <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
    return static_cast<char>(u - 0x20);
  return c;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

std::string_view Trimmed(std::string_view s) { return fw::text::trim(s, fw::text::kSpaceTabBreak); }

}  // namespace

std::span<const FieldSpec> DistributionsFields() { return kDistributionsFields; }

DistributionsEnabling DistributionsEnabled(int distributionType, int lognormalMethod) {
  // The second flag needs both settings: (0, 1) gives true and true, (1, 1) gives false and false.
  const bool continuous = distributionType == 0;
  return {continuous, continuous && lognormalMethod == 1};
}

text::SheetTexts QuantitativeColumns(const text::SheetTexts& names,
                                     const std::vector<std::string>& types) {
  text::SheetTexts out;
  // Stops at the shorter list, so a name without a type is left out.
  for (std::size_t i = 0; i < names.size() && i < types.size(); ++i)
    if (Upper(Trimmed(types[i])) == "Q") out.push_back(names[i]);
  return out;
}

std::optional<std::size_t> FindListEntry(const text::SheetTexts& entries, std::string_view typed) {
  const std::string wanted = Upper(Trimmed(typed));
  // Blank text selects nothing, even if the list holds an empty entry.
  if (wanted.empty()) return std::nullopt;
  // The first match wins when entries differ only in case.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (Upper(entries[i].bytes()) == wanted) return i;
  return std::nullopt;
}

}  // namespace fw::dialogs

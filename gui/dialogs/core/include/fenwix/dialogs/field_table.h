// Setup dialogs as tables: each row binds one control (by its object name) to one
// variable of the settings record and says how it is checked. The checks are a function
// from the fields' texts to the first error; loading and writing back go through the
// options-file addressing of the settings record, so no dialog touches a field by hand.
// A numeric text that is written back without its check is written only when it still
// reads as a number; otherwise the variable keeps its value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/model/paths.h"
#include "fenwix/model/settings.h"
#include "fenwix/options/ranges.h"

namespace fw::dialogs {

enum class FieldKind : std::uint8_t {
  Choice = 0,       // a radio group's 0-based item index
  Flag = 1,         // a check box, 0 or 1
  IntegerText = 2,  // an edit holding a whole number in lo..hi, stored as typed
  RealText = 3,     // an edit holding a real in lo..hi (above lo with aboveLo), stored as typed
  Text = 4,         // an edit held in the worksheets' set (as typed, counted in characters);
                    // a character the set cannot hold is refused by name
  Name = 5,         // an edit trimmed and refused when blank
};

// The keys an edit accepts as typed.
enum class KeyFilter : std::uint8_t { None = 0, Integer = 1, Real = 2 };

struct FieldSpec {
  FieldKind kind = FieldKind::Flag;
  const char* control = "";   // object name of the control
  const char* key = nullptr;  // options-file key; nullptr: addressed by `record`
  int record = 0;             // record number, for the keys that occur twice
  KeyFilter filter = KeyFilter::None;
  int maxLength = 0;  // characters the edit takes; 0: no limit
  double lo = 0.0;
  double hi = 0.0;
  bool allowBlank = false;
  bool aboveLo = false;  // RealText: lo itself is refused (the value must exceed it)
  // A numeric text left blank (and not allowed blank) is refused as "Entry is blank"
  // rather than with the range message.
  bool blankSaysBlank = false;
};

// A number's edit in the fixed range of its option (fenwix/options/ranges.h), the range
// that fenwix-run and the engines check too: its kind, bounds, blank and lower-bound rules
// come from there. Used in a constant expression, an option without a fixed range does not
// compile.
constexpr FieldSpec WithRange(FieldSpec field, const opt::Range& range) {
  field.kind = range.number == opt::Number::Whole ? FieldKind::IntegerText : FieldKind::RealText;
  field.lo = range.lo;
  field.hi = range.hi;
  field.allowBlank = range.allowBlank;
  field.aboveLo = range.aboveLo;
  return field;
}
constexpr FieldSpec RangedField(const char* control, const char* key, KeyFilter filter,
                                int maxLength, bool blankSaysBlank = false) {
  FieldSpec field{FieldKind::IntegerText, control, key, 0, filter, maxLength};
  field.blankSaysBlank = blankSaysBlank;
  return WithRange(field, opt::rangeOf(key));
}
// By record number, for a key that two records share ("Axes").
constexpr FieldSpec RangedRecordField(const char* control, int record, KeyFilter filter,
                                      int maxLength) {
  const opt::Range* range = opt::rangeOfRecord(record);
  if (!range) throw "this record has no fixed range";
  return WithRange({FieldKind::IntegerText, control, nullptr, record, filter, maxLength}, *range);
}

struct FieldError {
  std::size_t field = 0;  // index into the table
  std::string message;    // shown with the error icon and OK
};

// The fields' texts: a choice or flag as its decimal number, an edit as typed.
using FieldValues = std::vector<std::string>;

// Checks the fields in table order; `checked[i]` false skips field i (a disabled control,
// or a page the dialog does not check). Returns the first failure.
std::optional<FieldError> ValidateFields(std::span<const FieldSpec> fields,
                                         std::span<const std::string> values,
                                         const std::vector<bool>& checked,
                                         model::NumberLocale locale = model::SystemNumberLocale());

// True when a numeric field's text reads as a number of its kind (any magnitude), and
// for the other kinds always.
bool ReadsAsNumber(const FieldSpec& field, std::string_view text,
                   model::NumberLocale locale = model::SystemNumberLocale());

// The variable a field edits; nullopt for a key the settings record does not know.
std::optional<model::OptionField> BoundVariable(const FieldSpec& field,
                                                model::AnalysisOptions& options);

// The text a control shows for its variable.
std::string LoadField(const FieldSpec& field, model::AnalysisOptions& options);

// Writes one field back. `wasChecked` false: a numeric text is written only when it reads
// as a number. A name is trimmed; a name and a text go in as their bytes in the worksheets'
// set (a text that set cannot hold leaves the variable alone); a text is cut to the
// variable's capacity.
void StoreField(const FieldSpec& field, std::string_view value, bool wasChecked,
                model::AnalysisOptions& options,
                model::NumberLocale locale = model::SystemNumberLocale());

// All fields at once, after ValidateFields passed with the same `checked`.
void StoreFields(std::span<const FieldSpec> fields, std::span<const std::string> values,
                 const std::vector<bool>& checked, model::AnalysisOptions& options,
                 model::NumberLocale locale = model::SystemNumberLocale());

}  // namespace fw::dialogs

// Field tables of the setup dialogs (see field_table.h).
#include "fenwix/dialogs/field_table.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "fenwix/dialogs/dialog_messages.h"
#include "fenwix/formats/charset.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/formats/typed_text.h"
#include "fenwix/model/inputchecks.h"
#include "fenwix/options/choices.h"

namespace fw::dialogs {
namespace {

using model::CheckResult;

bool isNumeric(FieldKind k) { return k == FieldKind::IntegerText || k == FieldKind::RealText; }

// Blanks, an optional sign and decimal digits: the form the engines read. The check
// routine also takes hexadecimal ("$1F", "0x1F"), which would stop every engine's read of
// the options file, so an edit without a key filter must hold a decimal number.
bool isDecimalInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  while (i < text.size() && text[i] == ' ') ++i;
  return i == text.size() && i > digits;
}

bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

CheckResult checkField(const FieldSpec& f, std::string_view text, model::NumberLocale locale) {
  if (isNumeric(f.kind) && f.blankSaysBlank && !f.allowBlank && isBlank(text))
    return {false, msg::kEntryIsBlank};
  switch (f.kind) {
    case FieldKind::IntegerText: {
      CheckResult r =
          model::CheckIntegerEdit(text, static_cast<std::int32_t>(f.lo),
                                  static_cast<std::int32_t>(f.hi), f.allowBlank, locale);
      if (r && !text.empty() && !isDecimalInteger(text)) r = {false, model::NotAnIntegerMsg(text)};
      return r;
    }
    case FieldKind::RealText: {
      const auto lo = static_cast<float>(f.lo), hi = static_cast<float>(f.hi);
      CheckResult r = model::CheckRealEdit(text, f.allowBlank, lo, hi, locale);
      if (r && f.aboveLo && !text.empty() && !(model::RealOfEdit(text, locale.decimal) > lo))
        r = {false, model::RealRangeMsg(lo, hi, locale)};
      return r;
    }
    case FieldKind::Name: {
      // A name for a worksheet column: in the worksheets' set; a longer one is stored cut
      // to its first 8 characters.
      text::TypedName typed = text::typedWorksheetName(text, true);
      return typed.ok() ? CheckResult{} : CheckResult{false, std::move(typed.refusal)};
    }
    case FieldKind::Text: {
      // A text the engines print (the run description): in the worksheets' set, as the
      // reports it goes into are written.
      text::TypedText typed = text::typedText(text);
      return typed.ok() ? CheckResult{} : CheckResult{false, std::move(typed.refusal) + "."};
    }
    default:
      return {};
  }
}

// A name as typed (UTF-8) in the worksheets' set, trimmed; a name that cannot be one was
// refused by its check.
std::string worksheetName(std::string_view typed) {
  return text::typedWorksheetName(typed, true).bytes;
}

}  // namespace

std::optional<FieldError> ValidateFields(std::span<const FieldSpec> fields,
                                         std::span<const std::string> values,
                                         const std::vector<bool>& checked,
                                         model::NumberLocale locale) {
  for (std::size_t i = 0; i < fields.size() && i < values.size(); ++i) {
    if (i < checked.size() && !checked[i]) continue;
    CheckResult r = checkField(fields[i], values[i], locale);
    if (!r) return FieldError{i, std::move(r.message)};
  }
  return std::nullopt;
}

bool ReadsAsNumber(const FieldSpec& field, std::string_view text, model::NumberLocale locale) {
  switch (field.kind) {
    case FieldKind::IntegerText:
      return isDecimalInteger(text) &&
             static_cast<bool>(
                 model::CheckIntegerEdit(text, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max(), false, locale));
    case FieldKind::RealText:
      return static_cast<bool>(model::CheckRealEdit(text, false, -std::numeric_limits<float>::max(),
                                                    std::numeric_limits<float>::max(), locale));
    default:
      return true;
  }
}

std::optional<model::OptionField> BoundVariable(const FieldSpec& field,
                                                model::AnalysisOptions& options) {
  return field.key ? model::FieldByKey(options, field.key)
                   : model::FieldByRecord(options, field.record);
}

std::string LoadField(const FieldSpec& field, model::AnalysisOptions& options) {
  auto v = BoundVariable(field, options);
  if (!v) return {};
  if (v->isChoice()) {
    char buf[8];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v->choice()).ptr);
  }
  // A name or a text is kept in the worksheets' set and shown as typed.
  const bool inSet = field.kind == FieldKind::Name || field.kind == FieldKind::Text;
  return inSet ? text::toUtf8(v->text()) : v->text();
}

void StoreField(const FieldSpec& field, std::string_view value, bool wasChecked,
                model::AnalysisOptions& options, model::NumberLocale locale) {
  auto v = BoundVariable(field, options);
  if (!v) return;
  if (v->isChoice()) {
    int n = -1;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // A radio group with no item chosen leaves its variable alone, and so does a value that
    // the option's choices do not hold (the engines would refuse it).
    const opt::Choice* offered = opt::choiceOfRecord(v->record().record);
    if (ec == std::errc() && ptr == value.data() + value.size() && n >= 0 &&
        n <= std::numeric_limits<std::uint16_t>::max() && (!offered || opt::offers(*offered, n)))
      v->setChoice(static_cast<std::uint16_t>(n));
    return;
  }
  if (isNumeric(field.kind) && !wasChecked && !ReadsAsNumber(field, value, locale)) return;
  if (field.kind == FieldKind::Name) {
    v->setText(worksheetName(value));
    return;
  }
  if (field.kind == FieldKind::Text) {
    // Never stored in another set: a text refused by its check (or never checked) that the
    // set cannot hold leaves the variable as it was.
    text::TypedText typed = text::typedText(value);
    if (typed.ok()) v->setText(typed.bytes);
    return;
  }
  v->setText(value);
}

void StoreFields(std::span<const FieldSpec> fields, std::span<const std::string> values,
                 const std::vector<bool>& checked, model::AnalysisOptions& options,
                 model::NumberLocale locale) {
  for (std::size_t i = 0; i < fields.size() && i < values.size(); ++i)
    StoreField(fields[i], values[i], i >= checked.size() || checked[i], options, locale);
}

}  // namespace fw::dialogs

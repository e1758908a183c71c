// The row makers that the field tables of this library's dialogs share.
#pragma once

#include "fenwix/dialogs/field_table.h"
#include "fenwix/options/choices.h"

namespace fw::dialogs::makers {

// A name's edit takes eight characters, as do the short number edits beside the names.
constexpr int kNameLength = 8;

// A check box or a radio group of an option of the table of choices (fenwix/options/choices.h),
// the choices fenwix-run and the engines hold it to: one missing there does not compile.
consteval FieldSpec flag(const char* control, const char* key) {
  const opt::Choice& c = opt::choiceOf(key);
  if (c.count != 2) throw "a check box offers two values";
  FieldSpec field{FieldKind::Flag, control, key};
  field.hi = 1;
  return field;
}
// A check box of a record whose key another record shares, by its number.
consteval FieldSpec flagOfRecord(const char* control, int record) {
  const opt::Choice* c = opt::choiceOfRecord(record);
  if (!c || c->count != 2) throw "a check box offers two values";
  FieldSpec field{FieldKind::Flag, control, nullptr, record};
  field.hi = 1;
  return field;
}
consteval FieldSpec choice(const char* control, const char* key) {
  const opt::Choice& c = opt::choiceOf(key);
  if (!opt::contiguous(c) || c.first != 0) throw "a radio group's buttons give 0, 1, ...";
  FieldSpec field{FieldKind::Choice, control, key};
  field.hi = c.count - 1;
  return field;
}
constexpr FieldSpec name(const char* control, const char* key) {
  return {FieldKind::Name, control, key, 0, KeyFilter::None, kNameLength};
}

}  // namespace fw::dialogs::makers

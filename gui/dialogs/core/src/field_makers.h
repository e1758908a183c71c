// The row makers that the field tables of this library's dialogs share.
#pragma once

#include "fenwix/dialogs/field_table.h"

namespace fw::dialogs::makers {

// A name's edit takes eight characters, as do the short number edits beside the names.
constexpr int kNameLength = 8;

constexpr FieldSpec flag(const char* control, const char* key) {
  return {FieldKind::Flag, control, key};
}
constexpr FieldSpec choice(const char* control, const char* key) {
  return {FieldKind::Choice, control, key};
}
constexpr FieldSpec name(const char* control, const char* key) {
  return {FieldKind::Name, control, key, 0, KeyFilter::None, kNameLength};
}

}  // namespace fw::dialogs::makers

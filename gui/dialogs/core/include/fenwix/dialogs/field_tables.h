// The setup dialogs' field tables, declared from their one list (field_tables.def), and the
// walk over all of them that the checks of every field take.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "fenwix/dialogs/field_table.h"

namespace fw::dialogs {

// Pages of the NMS setup, in their order.
enum NmsPage : int { kAutopilotPage = 0, kDistancePage = 1, kParameterPage = 2, kOutputPage = 3 };

struct NmsFieldSpec {
  FieldSpec field;
  NmsPage page;
};

#define FW_FIELD_TABLE(function, Row) std::span<const Row> function();
#define FW_SIZED_FIELD(function, size, example) FieldSpec function(int size);
#define FW_SIZED_FIELDS(function, count, size, example) \
  std::array<FieldSpec, count> function(int size);
#define FW_FIXED_FIELD(constant)
#include "fenwix/dialogs/field_tables.def"
#undef FW_FIELD_TABLE
#undef FW_SIZED_FIELD
#undef FW_SIZED_FIELDS
#undef FW_FIXED_FIELD

// One line of the list: its name and its fields (a sized one's at its example size).
struct ListedFieldTable {
  const char* name;
  std::vector<FieldSpec> fields;
};

// Every line of field_tables.def, in its order.
std::vector<ListedFieldTable> EveryFieldTable();

}  // namespace fw::dialogs

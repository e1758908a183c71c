// The walk over every listed field table (see field_tables.h).
#include "fenwix/dialogs/field_tables.h"

#include "fenwix/dialogs/analysis_fields.h"
#include "fenwix/dialogs/graph_setup_fields.h"
#include "fenwix/dialogs/import_export_fields.h"
#include "fenwix/dialogs/modify_fields.h"
#include "fenwix/dialogs/nms_fields.h"
#include "fenwix/dialogs/summary_fields.h"

namespace fw::dialogs {
namespace {

// Gathers the dialogs' field tables into one vector, in the order field_tables.def lists them.
// Each entry there expands to a push_back of what Listed builds, and FieldOf lets Listed take rows
// that are a FieldSpec as well as rows that wrap one. Sized tables are built from the example size
// in their entry, so their upper bounds are samples.
const FieldSpec& FieldOf(const FieldSpec& row) { return row; }
const FieldSpec& FieldOf(const NmsFieldSpec& row) { return row.field; }

template <typename Rows>
ListedFieldTable Listed(const char* name, const Rows& rows) {
  ListedFieldTable table{name, {}};
  for (const auto& row : rows) table.fields.push_back(FieldOf(row));
  return table;
}

}  // namespace

std::vector<ListedFieldTable> EveryFieldTable() {
  std::vector<ListedFieldTable> tables;
// The list is expanded in place, so its macros must be defined before the include; #function turns
// the accessor's name into the table's name.
#define FW_FIELD_TABLE(function, Row) tables.push_back(Listed(#function, function()));
#define FW_SIZED_FIELD(function, size, example) \
  tables.push_back(Listed(#function, std::array{function(example)}));
#define FW_SIZED_FIELDS(function, count, size, example) \
  tables.push_back(Listed(#function, function(example)));
#define FW_FIXED_FIELD(constant) tables.push_back(Listed(#constant, std::array{constant}));
#include "fenwix/dialogs/field_tables.def"
#undef FW_FIELD_TABLE
#undef FW_SIZED_FIELD
#undef FW_SIZED_FIELDS
#undef FW_FIXED_FIELD
  return tables;
}

}  // namespace fw::dialogs

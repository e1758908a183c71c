// The message table of the error reporter, made from the list of error codes
// (fenwix/formats/errors.def): one entry per code in increasing code order, with the
// tables that lack it, and the older wordings that some tables keep.
#include "errtable.h"

#include <algorithm>

namespace fw::eng::detail {

namespace {

// The tables as bits, named as errors.def names them.
constexpr unsigned bit(ErrorTable t) { return 1u << static_cast<int>(t); }
constexpr unsigned L = bit(ErrorTable::Linkage);
constexpr unsigned M = bit(ErrorTable::Modify);
constexpr unsigned S = bit(ErrorTable::Scaler);
constexpr unsigned P = bit(ErrorTable::Placer);

struct OlderEntry {
  int code;
  unsigned tables;
  const char* text;
};

constexpr ErrorEntry kTable[] = {
#define FW_ERROR(code, name, lacking, message) {code, lacking, message},
#define FW_ERROR_OLDER(code, tables, message)
#include "fenwix/formats/errors.def"
#undef FW_ERROR
#undef FW_ERROR_OLDER
};

constexpr OlderEntry kOlder[] = {
#define FW_ERROR(code, name, lacking, message)
#define FW_ERROR_OLDER(code, tables, message) {code, tables, message},
#include "fenwix/formats/errors.def"
#undef FW_ERROR
#undef FW_ERROR_OLDER
};

constexpr bool inCodeOrder() {
  for (std::size_t i = 1; i < std::size(kTable); ++i)
    if (kTable[i - 1].code >= kTable[i].code) return false;
  return true;
}
static_assert(inCodeOrder(), "errors.def lists each code once, in increasing order");

}  // namespace

std::span<const ErrorEntry> errorEntries() { return kTable; }

const char* errorTemplate(int code, ErrorTable table) {
  auto it = std::lower_bound(std::begin(kTable), std::end(kTable), code,
                             [](const ErrorEntry& e, int c) { return e.code < c; });
  if (it == std::end(kTable) || it->code != code || (it->lacking & bit(table)) != 0) return nullptr;
  for (const OlderEntry& e : kOlder)
    if (e.code == code && (e.tables & bit(table)) != 0) return e.text;
  return it->text;
}

}  // namespace fw::eng::detail

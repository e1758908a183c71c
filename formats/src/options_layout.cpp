// Lookups into the options-file layout, and compile-time checks that the table keeps
// the shape every reader relies on: records in order, items skipping 135, capacities
// where a form needs one, and the early ends that older files have.
#include "fenwix/options/layout.h"

namespace fw::opt {
namespace {

constexpr bool recordsInOrder() {
  for (int i = 0; i < kRecordCount; ++i) {
    const Record& r = kLayout[static_cast<std::size_t>(i)];
    if (r.record != i + 1) return false;
    if (r.item != (r.record < 135 ? r.record : r.record + 1)) return false;
  }
  return true;
}
static_assert(recordsInOrder(), "records must run 1..227 and items skip 135");

constexpr bool capacitiesFit() {
  for (const Record& r : kLayout) {
    const bool needs = r.form == Form::Text || r.form == Form::Real || r.form == Form::SeedPair ||
                       r.form == Form::CutLevels;
    if (needs != (r.capacity > 0)) return false;
  }
  return true;
}
static_assert(capacitiesFit(), "short texts and reals carry a capacity, nothing else does");

constexpr int countIf(bool (*pred)(const Record&)) {
  int n = 0;
  for (const Record& r : kLayout) n += pred(r) ? 1 : 0;
  return n;
}
// Engines tolerate an end before items 175-217, 221, 222, 225-228; the program after
// records 174, 178, 185, 223-226; seven values are never read back by the program.
static_assert(countIf([](const Record& r) { return r.engineMayEndBefore; }) == 43 + 2 + 4);
static_assert(countIf([](const Record& r) { return r.guiMayEndAfter; }) == 7);
static_assert(countIf([](const Record& r) { return !r.guiReadsBack; }) == 7);
static_assert(countIf([](const Record& r) { return r.form == Form::SeedPair; }) == 5);

// Each record holds its own settings variable.
constexpr bool fieldsDiffer() {
  for (std::size_t a = 0; a < kLayout.size(); ++a)
    for (std::size_t b = a + 1; b < kLayout.size(); ++b)
      if (kLayout[a].field == kLayout[b].field) return false;
  return true;
}
static_assert(fieldsDiffer(), "two records name the same settings variable");

}  // namespace

const Record* recordByNumber(int record) {
  if (record < 1 || record > kRecordCount) return nullptr;
  return &kLayout[static_cast<std::size_t>(record - 1)];
}

const Record* recordByItem(int item) {
  if (item == 135 || item < 1 || item > kLastItem) return nullptr;
  return recordByNumber(item < 135 ? item : item - 1);
}

bool isDuplicateKey(std::string_view key) { return key == "SpeciesList" || key == "Axes"; }

const Record* recordByKey(std::string_view key) {
  if (isDuplicateKey(key)) return nullptr;
  for (const Record& r : kLayout)
    if (r.key == key) return &r;
  return nullptr;
}

}  // namespace fw::opt

// Lookups into the options-file layout, and compile-time checks that the list in
// records.def keeps the shape every reader relies on: records in order, items skipping
// 135, capacities where a form needs one, a variable and an engine member of its own for
// each record, and engine members named like their keys.
#include "fenwix/options/layout.h"

namespace fw::opt {
namespace {

constexpr bool recordsInOrder() {
  for (int i = 0; i < kRecordCount; ++i) {
    const Record& r = kLayout[static_cast<std::size_t>(i)];
    if (r.record != i + 1) return false;
  }
  return true;
}
static_assert(recordsInOrder(), "records must run 1, 2, 3, ... and items skip 135");

constexpr bool capacitiesFit() {
  for (const Record& r : kLayout) {
    const bool needs = r.form == Form::Text || r.form == Form::Real || r.form == Form::SeedPair ||
                       r.form == Form::CutLevels;
    if (needs != (r.capacity > 0)) return false;
  }
  return true;
}
static_assert(capacitiesFit(), "short texts and reals carry a capacity, nothing else does");

// Each record holds its own settings variable and fills its own engine member.
constexpr bool fieldsAndMembersDiffer() {
  for (std::size_t a = 0; a < kLayout.size(); ++a)
    for (std::size_t b = a + 1; b < kLayout.size(); ++b)
      if (kLayout[a].field == kLayout[b].field || kLayout[a].member == kLayout[b].member)
        return false;
  return true;
}
static_assert(fieldsAndMembersDiffer(), "two records name the same variable or member");

constexpr bool keysOccurringTwice(std::string_view key) {
  return key == "SpeciesList" || key == "Axes";
}

// An engine member is named like its key; a key that occurs twice names none.
constexpr bool membersNamedLikeKeys() {
  for (const Record& r : kLayout)
    if ((r.member == r.key) == keysOccurringTwice(r.key)) return false;
  return true;
}
static_assert(membersNamedLikeKeys(),
              "engine members take the key, or another name for a key "
              "that occurs twice");

}  // namespace

const Record* recordByNumber(int record) {
  if (record < 1 || record > kRecordCount) return nullptr;
  return &kLayout[static_cast<std::size_t>(record - 1)];
}

const Record* recordByItem(int item) {
  if (item == 135 || item < 1 || item > kLastItem) return nullptr;
  return recordByNumber(item < 135 ? item : item - 1);
}

bool isDuplicateKey(std::string_view key) { return keysOccurringTwice(key); }

const Record* recordByKey(std::string_view key) {
  if (isDuplicateKey(key)) return nullptr;
  for (const Record& r : kLayout)
    if (r.key == key) return &r;
  return nullptr;
}

}  // namespace fw::opt

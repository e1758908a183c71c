// Addressing the settings record through the options-file layout: one binding per
// record, made from the records list (fenwix/options/records.def) like the layout
// itself. The compiler checks each binding against its record: the kind of variable the
// form needs, and the capacity of every short text.
#include "settings_binding.h"

#include <array>

namespace fw::model {
namespace {

constexpr SettingsSlot at(std::uint16_t& v) { return {&v, nullptr, nullptr, nullptr, nullptr}; }
constexpr SettingsSlot at(ShortText& v) { return {nullptr, &v, nullptr, nullptr, nullptr}; }
constexpr SettingsSlot at(std::string& v) { return {nullptr, nullptr, &v, nullptr, nullptr}; }
constexpr SettingsSlot at(TRandomNumberOptions& v) {
  return {nullptr, nullptr, nullptr, &v, nullptr};
}
constexpr SettingsSlot at(CutLevelArray& v) { return {nullptr, nullptr, nullptr, nullptr, &v}; }

using Binding = SettingsSlot (*)(AnalysisOptions&);

// One binding per line of the records list, in record order, reaching the variable by
// its path.
constexpr std::array<Binding, opt::kRecordCount> kBindings{{
#define FW_OPTION_RECORD(record, key, form, capacity, read, ends, variable, ...) \
  [](AnalysisOptions& o) { return at(o.variable); },
#include "fenwix/options/records.def"
#undef FW_OPTION_RECORD
}};

// Evaluating the default record needs a constexpr std::string, which clang 14 with
// libstdc++ 12 does not provide; the GCC builds (every build but the fuzz targets) check it.
#if !defined(__clang__)
constexpr bool fits(const ShortText& t, int capacity) {
  return t.capacity() == static_cast<std::size_t>(capacity);
}

// Whether a slot holds the kind of variable the record's form is written from, with
// the record's capacity.
constexpr bool holdsForm(const SettingsSlot& s, const opt::Record& r) {
  switch (r.form) {
    case opt::Form::Value:
    case opt::Form::ValuePlus1:
    case opt::Form::ValuePlus4:
      return s.choice != nullptr;
    case opt::Form::Text:
    case opt::Form::Real:
      return s.shortText && fits(*s.shortText, r.capacity);
    case opt::Form::LongText:
      return s.longText != nullptr;
    case opt::Form::SeedPair:
      return s.seeds && fits(s.seeds->Seed, r.capacity) && fits(s.seeds->SeedTwo, r.capacity);
    case opt::Form::CutLevels:
      if (!s.cutLevels) return false;
      for (const ShortText& level : *s.cutLevels)
        if (!fits(level, r.capacity)) return false;
      return true;
  }
  return false;
}

// The first record whose variable is not of the kind its form needs; 0 when all are.
// As the paths are the layout's fields, which all differ, no two records share a variable.
constexpr int firstBindingOffLayout() {
  AnalysisOptions defaults;
  for (std::size_t n = 0; n < kBindings.size(); ++n)
    if (!holdsForm(kBindings[n](defaults), opt::kLayout[n])) return opt::kLayout[n].record;
  return 0;
}
static_assert(opt::agreesWithLayout<firstBindingOffLayout()>());
#endif

}  // namespace

SettingsSlot SlotOf(AnalysisOptions& options, int record) {
  return kBindings[static_cast<std::size_t>(record - 1)](options);
}

}  // namespace fw::model

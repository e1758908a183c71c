// Every option with a fixed range, from the one table that the setup dialogs read: given to
// fenwix-run just inside each end it runs, just outside it is refused before anything is
// written, naming the option, the value and the range; the dialog's field of that option
// holds the same bounds.
#include "fenwix/options/ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "fenwix/dialogs/analysis_fields.h"
#include "fenwix/dialogs/field_tables.h"
#include "fenwix/dialogs/nms_fields.h"
#include "fenwix/options/choices.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "runtool.h"

namespace fs = std::filesystem;

namespace {

const fs::path& rangedProgram() {
  static const fwtest::TestProgramDir dir;
  return dir.path();
}

struct RangedRun {
  int code;
  std::string err;
  bool wroteOptions;
};

RangedRun runWith(const std::string& setting) {
  fwtest::TempDir work;
  fwtest::ChangeDir keep(fs::current_path());
  std::ostringstream out, err;
  const int code = fw::tools::runTool({"--program-dir", rangedProgram().string(), "--start-in",
                                       work.path().string(), "--set", setting, "TESTENG"},
                                      out, err);
  return {code, err.str(), fs::exists(work / fw::files::kOptions)};
}

// The name a setting gives the record by: its key, or its number where two records share it.
std::string settingName(const fw::opt::Record& rec) {
  return fw::opt::recordByKey(rec.key) ? std::string(rec.key) : std::to_string(rec.record);
}

// How many characters a value line of the record holds.
std::size_t capacityOf(const fw::opt::Record& rec) {
  return rec.form == fw::opt::Form::SeedPair    ? fw::opt::kSeedCapacity
         : rec.form == fw::opt::Form::CutLevels ? fw::opt::kCutLevelCapacity
                                                : static_cast<std::size_t>(rec.capacity);
}

// A step that a value line tells from the bound (a single, as the dialogs and engines read it).
double stepAt(const fw::opt::Range& r, double bound) {
  return r.number == fw::opt::Number::Whole ? 1.0 : std::max(std::fabs(bound), 1.0) * 1e-4;
}

TEST(OptionRanges, EveryRangedOptionJustInsideRunsAndJustOutsideIsRefusedByName) {
  for (const fw::opt::Range& range : fw::opt::kRanges) {
    const fw::opt::Record* rec = fw::opt::recordByNumber(range.record);
    ASSERT_NE(rec, nullptr) << range.record;
    SCOPED_TRACE(std::string(rec->key) + " (record " + std::to_string(rec->record) + ")");
    const std::string name = settingName(*rec);
    const auto text = [&](double v) { return fw::opt::numberText(v, range.number); };
    // The upper end as far as the field holds it (a bound longer than the field is none the
    // dialog's edit can take either: the largest number that fits stands in).
    double top = range.hi;
    if (text(top).size() > capacityOf(*rec))
      top = std::pow(10.0, static_cast<double>(capacityOf(*rec))) - 1.0;
    const double bottom = range.aboveLo ? range.lo + stepAt(range, range.lo) : range.lo;
    for (const double inside : {bottom, top}) {
      const RangedRun r = runWith(name + "=" + text(inside));
      EXPECT_EQ(r.code, 0) << text(inside) << ": " << r.err;
    }
    const double below = range.aboveLo ? range.lo : range.lo - stepAt(range, range.lo);
    for (const double outside : {below, range.hi + stepAt(range, range.hi)}) {
      const RangedRun r = runWith(name + "=" + text(outside));
      EXPECT_EQ(r.code, 2) << text(outside);
      // A value longer than its field too is refused by the range the dialog allows, never
      // by the field's size, and never cut.
      EXPECT_EQ(r.err, "option \"" + std::string(rec->key) + "\" is " + text(outside) +
                           ", outside its range: " + fw::opt::rangeText(range) + "\n");
      EXPECT_FALSE(r.wroteOptions);
    }
    if (!range.allowBlank) {
      const RangedRun r = runWith(name + "=");
      EXPECT_EQ(r.code, 2);
      EXPECT_NE(r.err.find("is blank, outside its range"), std::string::npos) << r.err;
    }
  }
}

// Every field the setup dialogs bind to a ranged option (their one list of field tables,
// fenwix/dialogs/field_tables.def) holds the table's range, and so do the keyless edits that
// stand for ranged records.
TEST(OptionRanges, EveryDialogFieldOfARangedOptionHoldsTheTablesRange) {
  using namespace fw::dialogs;
  int checked = 0;
  for (const ListedFieldTable& table : EveryFieldTable()) {
    for (const FieldSpec& f : table.fields) {
      fw::model::AnalysisOptions o;
      const auto variable = BoundVariable(f, o);
      if (!variable) continue;
      const fw::opt::Range* range = fw::opt::rangeOfRecord(variable->record().record);
      if (!range) continue;
      SCOPED_TRACE(std::string(table.name) + " " + f.control);
      ++checked;
      EXPECT_EQ(f.lo, range->lo);
      EXPECT_EQ(f.hi, range->hi);
      EXPECT_EQ(f.aboveLo, range->aboveLo);
      EXPECT_EQ(f.allowBlank, range->allowBlank);
      EXPECT_EQ(f.kind == FieldKind::IntegerText, range->number == fw::opt::Number::Whole);
    }
  }
  EXPECT_GT(checked, 0);
  for (const FieldSpec* f : {&kSeedField, &kRunsField, &kCutLevelEdit}) {
    SCOPED_TRACE(f->control);
    const fw::opt::Range& range = f == &kSeedField   ? fw::opt::rangeOf("PcaRandomSeeds")
                                  : f == &kRunsField ? fw::opt::rangeOf("PcaRandomizationRuns")
                                                     : fw::opt::rangeOf("NineUserCutLevels");
    EXPECT_EQ(f->lo, range.lo);
    EXPECT_EQ(f->hi, range.hi);
  }
}

}  // namespace

namespace {

// Every option offered as a choice, from the one table that the dialogs' field tables and the
// engines read: each end of what its dialog offers runs through fenwix-run, the next value is
// refused before anything is written, naming the option, the value and the choices; and the
// program's own default lies among them.
TEST(OptionChoices, EveryOfferedChoiceRunsAndTheNextIsRefusedByName) {
  fw::model::AnalysisOptions defaults;
  for (const fw::opt::Choice& c : fw::opt::kChoices) {
    const fw::opt::Record* rec = fw::opt::recordByNumber(c.record);
    ASSERT_NE(rec, nullptr) << c.record;
    SCOPED_TRACE(std::string(rec->key));
    const std::string key(rec->key), name = settingName(*rec);
    const int last = c.first + (c.count - 1) * c.step;
    for (const int inside : {c.first, last}) {
      const RangedRun r = runWith(name + "=" + std::to_string(inside));
      EXPECT_EQ(r.code, 0) << inside << ": " << r.err;
    }
    std::vector<int> outside = {last + 1};
    if (c.first > 0) outside.push_back(c.first - 1);
    if (!fw::opt::contiguous(c)) outside.push_back(c.first + 1);
    for (const int value : outside) {
      const RangedRun r = runWith(name + "=" + std::to_string(value));
      EXPECT_EQ(r.code, 2) << value;
      const std::string why = fw::opt::contiguous(c)
                                  ? "range: a whole number from " + std::to_string(c.first) +
                                        " to " + std::to_string(last)
                                  : "choices: " + fw::opt::choicesText(c);
      EXPECT_EQ(r.err, "option \"" + key + "\" is " + std::to_string(value) + ", outside its " +
                           why + "\n");
      EXPECT_FALSE(r.wroteOptions);
    }
    const auto held = fw::model::FieldByRecord(defaults, c.record);
    ASSERT_TRUE(held.has_value() && held->isChoice());
    EXPECT_TRUE(fw::opt::offers(c, held->choice())) << "the default lies outside the choices";
  }
}

// Every radio group and check box of the dialogs' field tables (their one list,
// fenwix/dialogs/field_tables.def) is an option of the table of choices, with the values the
// table gives it.
TEST(OptionChoices, EveryChoiceFieldOfTheDialogsIsInTheTable) {
  using namespace fw::dialogs;
  int checked = 0;
  for (const ListedFieldTable& table : EveryFieldTable()) {
    for (const FieldSpec& f : table.fields) {
      if (f.kind != FieldKind::Choice && f.kind != FieldKind::Flag) continue;
      SCOPED_TRACE(std::string(table.name) + " " + f.control);
      fw::model::AnalysisOptions o;
      const auto variable = BoundVariable(f, o);
      ASSERT_TRUE(variable.has_value());
      const fw::opt::Choice* c = fw::opt::choiceOfRecord(variable->record().record);
      ASSERT_NE(c, nullptr) << "a choice of the dialogs missing from the table";
      EXPECT_EQ(f.hi, c->count - 1);
      if (f.kind == FieldKind::Flag) {
        EXPECT_EQ(c->count, 2);
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

}  // namespace

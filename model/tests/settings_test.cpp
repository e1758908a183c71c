// The settings record: its defaults, short texts that keep their capacity, and the
// addressing by key and by record number that dialogs and the advisor use.
#include "fenwix/model/settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fenwix/options/layout.h"

namespace {

using fw::model::AnalysisOptions;
using fw::model::FieldByKey;
using fw::model::FieldByRecord;

TEST(Settings, DefaultsOfAFirstStart) {
  const AnalysisOptions& d = fw::model::DefaultAnalysisOptions;
  EXPECT_EQ(d.MRPPGroupingMatrix, 1);
  EXPECT_EQ(d.Description, "");
  EXPECT_EQ(d.ClustrOptions.ClustrDistance, 3);
  EXPECT_EQ(d.ClustrOptions.ClustrMethod, 5);
  EXPECT_EQ(d.RowColOption, 2);
  EXPECT_EQ(d.NmsOptions.Axes, "2");
  EXPECT_EQ(d.BcordOptions.Axes, "3");
  EXPECT_EQ(d.NmsOptions.StepLength, ".20");
  EXPECT_EQ(d.NmsOptions.NMSStable, "0.00001");
  EXPECT_EQ(d.ClustrBetaValue, "-.25");
  EXPECT_EQ(d.IndicatorOptions.IndicatorRandomizationRuns, "4999");
  EXPECT_EQ(d.TwinSpanOptions.Species, "200");
  for (const auto& level : d.TwinSpanOptions.CutLevels) EXPECT_EQ(level, "");
  for (const auto* r : {&d.NmsRandomOptions, &d.CcaRandomOptions, &d.IndicatorRandomOptions,
                        &d.MantelRandomOptions, &d.PcaRandomOptions, &d.PerMANOVARandomOptions}) {
    EXPECT_EQ(r->RandomOption, 0);
    EXPECT_EQ(r->Seed, "");
    EXPECT_EQ(r->SeedTwo, "0");
  }
  EXPECT_EQ(d.ExecutablePath, "");
}

TEST(Settings, ShortTextsAreCutToTheirCapacity) {
  AnalysisOptions o;
  o.NmsOptions.MaxIterations = "123456";
  EXPECT_EQ(o.NmsOptions.MaxIterations, "1234");
  o.MRPPVarName = std::string(30, 'v');
  EXPECT_EQ(o.MRPPVarName.str().size(), 20u);
  o.NmsOptions.Axes = o.BcordOptions.Axes;  // copying keeps the target's capacity
  EXPECT_EQ(o.NmsOptions.Axes.capacity(), 2u);
  auto f = FieldByKey(o, "Description");
  f->setText(std::string(100, 'd'));
  EXPECT_EQ(o.Description.str(), std::string(80, 'd'));
}

TEST(Settings, AddressingByKeyAndRecord) {
  AnalysisOptions o;
  EXPECT_EQ(FieldByKey(o, "MaxIterations")->text(), "250");
  EXPECT_EQ(fw::model::ChoiceByKey(o, "ClustrMethod"), 5);
  EXPECT_EQ(fw::model::TextByKey(o, "ClustrMethod"), std::nullopt);
  EXPECT_EQ(fw::model::ChoiceByKey(o, "NoSuchKey"), std::nullopt);

  // The twice-used keys are refused by key and reached by record.
  EXPECT_FALSE(FieldByKey(o, "SpeciesList"));
  EXPECT_FALSE(FieldByKey(o, "Axes"));
  FieldByRecord(o, 41)->setChoice(1);
  FieldByRecord(o, 50)->setChoice(2);
  FieldByRecord(o, 91)->setText("4");
  EXPECT_EQ(o.CompactOptions.SpeciesList, 1);
  EXPECT_EQ(o.ImportOptions.SpeciesList, 2);
  EXPECT_EQ(o.BcordOptions.Axes, "4");
  EXPECT_EQ(o.NmsOptions.Axes, "2");
  EXPECT_FALSE(FieldByRecord(o, 0));
  EXPECT_FALSE(FieldByRecord(o, 228));

  // Seeds: line 0 is the seed; the second seed text cannot be changed.
  auto seeds = FieldByKey(o, "NMSRandomSeeds");
  EXPECT_EQ(seeds->lineCount(), 2);
  seeds->setText("4321");
  seeds->setText("9", 1);
  EXPECT_EQ(o.NmsRandomOptions.Seed, "4321");
  EXPECT_EQ(o.NmsRandomOptions.SeedTwo, "0");
  FieldByKey(o, "PerMANOVARandomSeeds")->setText("77");
  EXPECT_EQ(o.PerMANOVARandomOptions.Seed, "77");

  auto cuts = FieldByKey(o, "NineUserCutLevels");
  EXPECT_EQ(cuts->lineCount(), 9);
  cuts->setText("12.5", 8);
  EXPECT_EQ(o.TwinSpanOptions.CutLevels[8], "12.5");
  EXPECT_EQ(cuts->text(8), "12.5");

  FieldByKey(o, "OutliersOption")->setChoice(2);
  EXPECT_EQ(o.OutlierOptions.OutliersOption, 2);
  FieldByKey(o, "RowsStatified")->setText("12");
  EXPECT_EQ(o.RandomSampleOptions.RowsStatified, "12");
}

// Every option that the engines read as an 8-character name is given in UTF-8 and stored
// in the worksheets' set (Windows-1252), its letters counted, not its UTF-8 bytes: an
// 8-letter accented name fits, a ninth letter or a character outside the set is refused.
TEST(Settings, EveryNameOptionIsStoredInTheWorksheetsSetAndCountsLetters) {
  int names = 0;
  for (const fw::opt::Record& r : fw::opt::kLayout) {
    if (r.read != fw::opt::Read::A8) continue;
    ++names;
    const std::string record = std::to_string(r.record);
    SCOPED_TRACE(std::string(r.key));
    AnalysisOptions o;
    std::string why;
    ASSERT_TRUE(fw::model::ApplySetting(o, record + "=  Gr\u00FCppe\"4 ", why)) << why;
    EXPECT_EQ(FieldByRecord(o, r.record)->text(), "Gr\xFCppe\"4");
    ASSERT_TRUE(fw::model::ApplySetting(o, record + "=Bare\u00E4\"12", why)) << why;
    EXPECT_EQ(FieldByRecord(o, r.record)->text(), "Bare\xE4\"12");

    EXPECT_FALSE(fw::model::ApplySetting(o, record + "=Gr\u00FCppe\"45", why));
    EXPECT_NE(why.find("has 9 characters"), std::string::npos) << why;
    EXPECT_FALSE(fw::model::ApplySetting(o, record + "=Plot\u6F22", why));
    EXPECT_NE(why.find("cannot be used"), std::string::npos) << why;
    EXPECT_EQ(FieldByRecord(o, r.record)->text(), "Bare\xE4\"12");  // a refusal changes nothing
    ASSERT_TRUE(fw::model::ApplySetting(o, record + "=", why)) << why;
    EXPECT_EQ(FieldByRecord(o, r.record)->text(), "");
  }
  EXPECT_GE(names, 15);  // the layout was read
  // The description, which the reports print, is held in the worksheets' set as they are
  // written, counted in its characters; a path is stored as given.
  AnalysisOptions o;
  std::string why;
  ASSERT_TRUE(fw::model::ApplySetting(o, "Description=K\u00E4fer 2026", why)) << why;
  EXPECT_EQ(o.Description,
            "K\xE4"
            "fer 2026");
  ASSERT_TRUE(fw::model::ApplySetting(o, "SpeciesFile=/data/K\u00E4fer.txt", why)) << why;
  EXPECT_EQ(o.SpeciesFile, "/data/K\u00E4fer.txt");
}

TEST(Settings, NewProjectEmptiesTheFourFileOptions) {
  AnalysisOptions o;
  o.SpeciesFile = "/a/species.txt";
  o.NMSRandomFile = "/a/start.gph";
  o.CalibrationDataFile = "/a/calib.wk1";
  o.CalibrationScoresFile = "/a/calib.gph";
  o.ImportName = "/a/import.csv";
  fw::model::ClearProjectFiles(o);
  EXPECT_EQ(o.SpeciesFile, "");
  EXPECT_EQ(o.NMSRandomFile, "");
  EXPECT_EQ(o.CalibrationDataFile, "");
  EXPECT_EQ(o.CalibrationScoresFile, "");
  EXPECT_EQ(o.ImportName, "/a/import.csv");
}

}  // namespace

#include "../src/settings_binding.h"

namespace {

// Each record's accessor reaches a variable of the record's form and capacity.
TEST(Settings, EveryRecordIsBoundToAVariableOfItsForm) {
  using fw::opt::Form;
  AnalysisOptions o;
  std::set<const void*> seen;
  for (const auto& r : fw::opt::kLayout) {
    const fw::model::SettingsSlot s = fw::model::SlotOf(o, r.record);
    SCOPED_TRACE("record " + std::to_string(r.record) + " " + std::string(r.key));
    const void* p = nullptr;
    switch (r.form) {
      case Form::Value:
      case Form::ValuePlus1:
      case Form::ValuePlus4:
        p = s.choice;
        break;
      case Form::Text:
      case Form::Real:
        p = s.shortText;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(s.shortText->capacity(), static_cast<std::size_t>(r.capacity));
        break;
      case Form::LongText:
        p = s.longText;
        break;
      case Form::SeedPair:
        p = s.seeds ? &s.seeds->Seed : nullptr;
        break;  // RandomOption shares the record's address
      case Form::CutLevels:
        p = s.cutLevels;
        break;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(seen.insert(p).second) << "shares its variable with another record";
  }
}

}  // namespace

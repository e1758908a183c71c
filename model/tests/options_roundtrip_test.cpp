// Every record of the options file, carried from the settings record through the
// program's writer into the engines' reader (and back into the program's reader):
// each record gets a value unlike its default, of the shape its engines read, and
// must arrive in its own variable. Runs under the C and a comma-decimal locale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fenwix/engine/options.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/settings.h"
#include "fenwix/options/layout.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

using fw::model::AnalysisOptions;
using fw::opt::Form;
using fw::opt::Read;

std::string num(int v) { return std::to_string(v); }

// What a record is set to in the settings record, and what the engines must read.
struct Probe {
  std::vector<std::string> lines;  // texts per value line (choices: empty)
  int choice = 0;
  std::int32_t integer = 0;
  float real = 0.0f;
  std::string text;
  std::array<std::int32_t, 2> seeds{};
  std::array<float, 9> cuts{};
};

Probe probeFor(const fw::opt::Record& r, char sep) {
  Probe p;
  const int n = r.record;
  switch (r.form) {
    case Form::Value:
    case Form::ValuePlus1:
    case Form::ValuePlus4:
      p.choice = 7 + n % 5;  // no default exceeds 5
      p.integer = p.choice + (r.form == Form::ValuePlus1 ? 1 : r.form == Form::ValuePlus4 ? 4 : 0);
      return p;
    case Form::SeedPair:
      p.lines = {num(1000 + n), "7"};
      p.seeds = {1000 + n, 7};
      return p;
    case Form::CutLevels:
      for (int k = 0; k < 9; ++k) {
        p.lines.push_back(num(k + 1) + sep + "5");
        p.cuts[static_cast<std::size_t>(k)] = static_cast<float>(k + 1) + 0.5f;
      }
      return p;
    case Form::Real: {
      const int whole = n % 9 + 1;
      if (r.capacity >= 4) {
        p.lines = {num(whole) + sep + "25"};  // typed with the locale's separator
        p.real = static_cast<float>(whole) + 0.25f;
      } else if (r.capacity == 3) {
        p.lines = {num(whole) + sep + "5"};
        p.real = static_cast<float>(whole) + 0.5f;
      } else {
        p.lines = {num(whole)};  // no point: the writer must add one
        p.real = static_cast<float>(whole);
      }
      return p;
    }
    case Form::Text:
    case Form::LongText:
      break;
  }
  switch (r.read) {
    case Read::I10: {
      std::string digits = num(n + 10);
      if (r.capacity > 0 && digits.size() > static_cast<std::size_t>(r.capacity))
        digits = digits.substr(digits.size() - static_cast<std::size_t>(r.capacity));
      p.lines = {digits};
      p.integer = std::stoi(digits);
      return p;
    }
    case Read::A8: {
      std::string name = "V" + num(n) + "LONGNAMEXYZ";
      if (r.capacity > 0) name = name.substr(0, static_cast<std::size_t>(r.capacity));
      p.lines = {name};
      p.text = (name + std::string(8, ' ')).substr(0, 8);
      return p;
    }
    case Read::A80: {
      std::string t =
          (r.form == Form::LongText) ? "13" + std::string(15, '0') + num(n) : std::string(80, 'D');
      p.lines = {t};
      p.text = (t + std::string(80, ' ')).substr(0, 80);
      return p;
    }
    case Read::Path: {
      const std::string path =
          "/home/field data/site " + num(n) + "/" + std::string(260, 'q') + ".wk1";
      p.lines = {path};
      p.text = path;
      return p;
    }
    default:
      break;
  }
  return p;
}

AnalysisOptions settingsWithProbes(char sep) {
  AnalysisOptions o;
  for (const auto& r : fw::opt::kLayout) {
    const Probe p = probeFor(r, sep);
    auto field = fw::model::FieldByRecord(o, r.record);
    if (field->isChoice()) {
      field->setChoice(static_cast<std::uint16_t>(p.choice));
    } else {
      for (std::size_t k = 0; k < p.lines.size(); ++k)
        field->setText(p.lines[k], static_cast<int>(k));
    }
  }
  // SeedTwo has no editor; set directly so the second seed line is exercised.
  for (auto* rnd : {&o.NmsRandomOptions, &o.CcaRandomOptions, &o.IndicatorRandomOptions,
                    &o.MantelRandomOptions, &o.PcaRandomOptions})
    rnd->SeedTwo = "7";
  return o;
}

TEST(OptionsRoundTrip, EveryRecordReachesItsEngineVariable) {
  const char sep = fw::model::LocaleDecimalSeparator();
  fwtest::TempDir dir;
  const AnalysisOptions settings = settingsWithProbes(sep);
  ASSERT_FALSE(fw::model::WriteOptionsFile(settings, dir / fw::files::kOptions));

  fw::eng::Options opt;
  fw::eng::EngineError err;
  ASSERT_EQ(fw::eng::READOPT(opt, err, {}, dir.path()), 0) << "item " << err.row;

  for (const auto& r : fw::opt::kLayout) {
    const Probe p = probeFor(r, sep);
    const auto ref = fw::eng::OptionOfRecord(opt, r.record);
    SCOPED_TRACE("record " + num(r.record) + " " + std::string(r.key));
    if (ref.integer) {
      EXPECT_EQ(*ref.integer, p.integer);
    }
    if (ref.real) {
      EXPECT_EQ(*ref.real, p.real);
    }
    if (ref.text) {
      EXPECT_EQ(*ref.text, p.text);
    }
    if (ref.seeds) {
      EXPECT_EQ(*ref.seeds, p.seeds);
    }
    if (ref.cutLevels) {
      EXPECT_EQ(*ref.cutLevels, p.cuts);
    }
  }
  // The twice-used keys land apart; the named fields engines use are the right ones.
  EXPECT_EQ(opt.CompactSpeciesList, 7 + 41 % 5 + 1);
  EXPECT_EQ(opt.ImportSpeciesList, 7 + 50 % 5 + 1);
  EXPECT_EQ(opt.NmsAxes, 70);
  EXPECT_EQ(opt.BcordAxes, 1);  // "101" cut to its capacity of two: "01"
  EXPECT_EQ(opt.MaxIterations, 71);
  EXPECT_EQ(opt.OutliersOption, 7 + 13 % 5 + 4);
  EXPECT_EQ(opt.PerMANOVARandomSeeds, 217);
  EXPECT_EQ(opt.ExpSingleLine, 7 + 227 % 5 + 1);
}

TEST(OptionsRoundTrip, EveryEngineReadsACompleteFile) {
  fwtest::TempDir dir;
  ASSERT_FALSE(fw::model::WriteOptionsFile(AnalysisOptions{}, dir / fw::files::kOptions));
  for (const char* engine : {"PLACER",  "PRINAX",    "PAIRWISE", "MATCORR", "ROSTER",  "POLAR",
                             "PRODUCT", "FIDELITY",  "RANKABUN", "JUMBLE",  "SCALER",  "DIRGRAD",
                             "MARGINS", "PERMANOVA", "MODIFY",   "LINKAGE", "DENSITY", "NESTEDNESS",
                             "ACCUM",   "BLOCKED",   "GRPDIFF",  "PORTER",  "DIGEST"}) {
    fw::eng::Options opt;
    fw::eng::EngineError err;
    EXPECT_EQ(fw::eng::READOPT(opt, err, fw::eng::readerProfileFor(engine), dir.path()), 0)
        << engine;
    EXPECT_EQ(opt.NmsAxes, 2) << engine;
    EXPECT_EQ(opt.StepLength, 0.2f) << engine;
    EXPECT_EQ(opt.ClustrMethod, 6) << engine;
  }
}

TEST(OptionsRoundTrip, ProgramReadsBackWhatItWrote) {
  const char sep = fw::model::LocaleDecimalSeparator();
  AnalysisOptions written = settingsWithProbes(sep);
  fwtest::TempDir dir;
  ASSERT_FALSE(fw::model::WriteOptionsFile(written, dir / fw::files::kOptions));

  AnalysisOptions read;
  ASSERT_TRUE(fw::model::ReadOptionsFile(read, dir / fw::files::kOptions));
  std::string a, b;
  for (const auto& r : fw::opt::kLayout) {
    auto got = fw::model::FieldByRecord(read, r.record);
    auto want = fw::model::FieldByRecord(written, r.record);
    SCOPED_TRACE("record " + num(r.record) + " " + std::string(r.key));
    if (!r.guiReadsBack) {  // set by the program itself: the reader leaves them alone
      auto dflt = fw::model::FieldByRecord(
          const_cast<AnalysisOptions&>(fw::model::DefaultAnalysisOptions), r.record);
      if (got->isChoice()) {
        EXPECT_EQ(got->choice(), dflt->choice());
      } else {
        EXPECT_EQ(got->text(), dflt->text());
      }
      continue;
    }
    if (got->isChoice()) {
      EXPECT_EQ(got->choice(), want->choice());
    } else {
      for (int k = 0; k < got->lineCount(); ++k) {
        // Reals come back with the locale's separator; ones typed without a point gain one.
        std::string expect = want->text(k);
        if (r.form == Form::Real || r.form == Form::CutLevels)
          expect = fw::model::PointToDecimalSeparator(fw::model::WriteRealOption(expect, sep), sep)
                       .substr(0, static_cast<std::size_t>(r.capacity));
        EXPECT_EQ(got->text(k), expect) << "line " << k;
      }
    }
  }
}

}  // namespace

// The engines' options reader READOPT: reads FENWIX5.TMP by position, passing over
// each key line and reading the value line in the item's fixed field, into the
// options record. Early ends are quiet only where older files ended; any other end,
// or a value that does not fit its field, writes the note TMPERR.TMP and returns 15.
#include <array>
#include <fstream>
#include <string>
#include <string_view>

#include "fenwix/engine/errmsg.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/engine/options.h"
#include "fenwix/options/layout.h"
#include "fenwix/workfiles.h"

namespace fw::eng {
namespace {

using opt::Read;

// Where one item's value lands in the options record.
struct Slot {
  Read kind;
  std::int32_t Options::*i = nullptr;
  float Options::*f = nullptr;
  std::string Options::*s = nullptr;
  std::array<std::int32_t, 2> Options::*pair = nullptr;
  std::array<float, 9> Options::*cut = nullptr;
  constexpr Slot(std::int32_t Options::*m) : kind(Read::I10), i(m) {}
  constexpr Slot(float Options::*m) : kind(Read::F12_3), f(m) {}
  constexpr Slot(std::string Options::*m) : kind(Read::A8), s(m) {}
  constexpr Slot(std::array<std::int32_t, 2> Options::*m) : kind(Read::I10Pair), pair(m) {}
  constexpr Slot(std::array<float, 9> Options::*m) : kind(Read::CutLevels), cut(m) {}
};

constexpr std::array<Slot, opt::kRecordCount> kSlots{{
    {&Options::Description},  // 1
    {&Options::TransOption},  // 2
    {&Options::PowerPValue},  // 3
    {&Options::RelPValue},  // 4
    {&Options::RowCol},  // 5
    {&Options::NValue},  // 6
    {&Options::Operator},  // 7
    {&Options::Constant},  // 8
    {&Options::Combine},  // 9
    {&Options::Entity},  // 10
    {&Options::RowColOutliersOption},  // 11
    {&Options::RowColOption},  // 12
    {&Options::OutliersOption},  // 13
    {&Options::Outlier},  // 14
    {&Options::OutlierDistance},  // 15
    {&Options::Cutoff},  // 16
    {&Options::PCAOption},  // 17
    {&Options::PCAPrint},  // 18
    {&Options::ClustrDistance},  // 19
    {&Options::ClustrMethod},  // 20
    {&Options::DendrogramWidth},  // 21
    {&Options::DendrogramSpacing},  // 22
    {&Options::ClustrInfo},  // 23
    {&Options::DendrogramLog},  // 24
    {&Options::PrintDistanceMatrix},  // 25
    {&Options::AddGroup},  // 26
    {&Options::GroupLevel},  // 27
    {&Options::GroupName},  // 28
    {&Options::LevelCheck},  // 29
    {&Options::ClustrBetaValue},  // 30
    {&Options::ImportExportOption},  // 31
    {&Options::ImportName},  // 32
    {&Options::ExportName},  // 33
    {&Options::ImportExportWorkFile},  // 34
    {&Options::FileType},  // 35
    {&Options::DCARA},  // 36
    {&Options::SpeciesFile},  // 37
    {&Options::SummaryType},  // 38
    {&Options::CompactDataType},  // 39
    {&Options::CompactAggregate},  // 40
    {&Options::CompactSpeciesList},  // 41
    {&Options::CompactRowName},  // 42
    {&Options::CompactColName},  // 43
    {&Options::Statistical},  // 44
    {&Options::Verification},  // 45
    {&Options::TreeList},  // 46
    {&Options::Breakpoints},  // 47
    {&Options::ImportDataType},  // 48
    {&Options::ImportAggregate},  // 49
    {&Options::ImportSpeciesList},  // 50
    {&Options::ImportRowName},  // 51
    {&Options::ImportColName},  // 52
    {&Options::TreeDataUnits},  // 53
    {&Options::QuadratSize},  // 54
    {&Options::ExcludeTrees},  // 55
    {&Options::TreeCutOff},  // 56
    {&Options::TreeDataMain},  // 57
    {&Options::NmsDistance},  // 58
    {&Options::Coordinates},  // 59
    {&Options::NmsAxes},  // 60
    {&Options::MaxIterations},  // 61
    {&Options::Reduction},  // 62
    {&Options::StepLength},  // 63
    {&Options::WriteDistance},  // 64
    {&Options::WriteCoordinates},  // 65
    {&Options::ListStress},  // 66
    {&Options::WriteConfiguration},  // 67
    {&Options::PlotDistance},  // 68
    {&Options::VarimaxRotation},  // 69
    {&Options::NMSRandomOption},  // 70
    {&Options::NMSRandomSeeds},  // 71
    {&Options::NMSRandomFile},  // 72
    {&Options::NmsRandomizationTest},  // 73
    {&Options::NmsRandomizationRuns},  // 74
    {&Options::MRPPGroupingMatrix},  // 75
    {&Options::MRPPVarName},  // 76
    {&Options::MRPPDistance},  // 77
    {&Options::MRPPWeight},  // 78
    {&Options::MRPPExclude},  // 79
    {&Options::MRPPTransform},  // 80
    {&Options::TwinSpanCutLevel},  // 81
    {&Options::NineUserCutLevels},  // 82
    {&Options::GroupSize},  // 83
    {&Options::Indicators},  // 84
    {&Options::Species},  // 85
    {&Options::Divisions},  // 86
    {&Options::BcordDistance},  // 87
    {&Options::BcordEndPoint},  // 88
    {&Options::AxisProjection},  // 89
    {&Options::ResidualDistances},  // 90
    {&Options::BcordAxes},  // 91
    {&Options::ListResidual},  // 92
    {&Options::ListDistance},  // 93
    {&Options::BcordMinimizing},  // 94
    {&Options::BcordNSEPA},  // 95
    {&Options::BcordNonSubjective},  // 96
    {&Options::DcaDownWeight},  // 97
    {&Options::DcaRescale},  // 98
    {&Options::DcaThreshold},  // 99
    {&Options::DcaSegments},  // 100
    {&Options::RaDownWeight},  // 101
    {&Options::MultiplyType},  // 102
    {&Options::Normalize},  // 103
    {&Options::Divide},  // 104
    {&Options::CcaScaledBy},  // 105
    {&Options::CcaScalingScores},  // 106
    {&Options::CcaScoreGraph},  // 107
    {&Options::CcaCorr},  // 108
    {&Options::CcaHypothesis},  // 109
    {&Options::CcaRandomOption},  // 110
    {&Options::CcaRandomSeeds},  // 111
    {&Options::CcaRandomizationTest},  // 112
    {&Options::CcaRandomizationRuns},  // 113
    {&Options::SpeciesListsAggregate},  // 114
    {&Options::SpeciesNumbers},  // 115
    {&Options::SpeciesNames},  // 116
    {&Options::SpeciesFullNames},  // 117
    {&Options::SpeciesAbundanceValues},  // 118
    {&Options::SpeciesAggregateAverages},  // 119
    {&Options::SpeciesAggregateCounts},  // 120
    {&Options::SpeciesAggregatePercentages},  // 121
    {&Options::SpeciesBreakDown},  // 122
    {&Options::IndicatorRandomOption},  // 123
    {&Options::IndicatorRandomSeeds},  // 124
    {&Options::IndicatorRandomizationTest},  // 125
    {&Options::IndicatorRandomizationRuns},  // 126
    {&Options::MainMantelDistance},  // 127
    {&Options::MantelMainMatrix},  // 128
    {&Options::MantelSecondMatrix},  // 129
    {&Options::MantelListFirst},  // 130
    {&Options::MantelListSecond},  // 131
    {&Options::MantelRandomizationTest},  // 132
    {&Options::MantelRandomizationRuns},  // 133
    {&Options::MantelRandomOption},  // 134
    {&Options::MantelRandomSeeds},  // 135
    {&Options::CalibrationDataFile},  // 136
    {&Options::CalibrationScoresFile},  // 137
    {&Options::Method},  // 138
    {&Options::Flag},  // 139
    {&Options::Limit},  // 140
    {&Options::UserFlag},  // 141
    {&Options::Intermediate},  // 142
    {&Options::BMRPPDistance},  // 143
    {&Options::BMRPPAverage},  // 144
    {&Options::BMRPPMedian},  // 145
    {&Options::BMRPPVarName},  // 146
    {&Options::BcordGraphCol},  // 147
    {&Options::NMSGraphCol},  // 148
    {&Options::PCAGraphCol},  // 149
    {&Options::NMSRealRuns},  // 150
    {&Options::NMSStable},  // 151
    {&Options::NMSLastN},  // 152
    {&Options::NMSStepDown},  // 153
    {&Options::NMSLogList},  // 154
    {&Options::NMSStress},  // 155
    {&Options::NMSSpeed},  // 156
    {&Options::NMSAutopilot},  // 157
    {&Options::SecondMantelDistance},  // 158
    {&Options::WriteMantelList},  // 159
    {&Options::ImpDbsMethod},  // 160
    {&Options::ImpDbsFirstLine},  // 161
    {&Options::ImpDbsRows},  // 162
    {&Options::ImpDbsCols},  // 163
    {&Options::ImpDbsTab},  // 164
    {&Options::ImpDbsComma},  // 165
    {&Options::ImpDbsSpace},  // 166
    {&Options::ImpDbsSemicolon},  // 167
    {&Options::ImpDbsDoubleQuotes},  // 168
    {&Options::ImpDbsSingleQuotes},  // 169
    {&Options::ExpDbsNumbers},  // 170
    {&Options::ExpDbsDelimiter},  // 171
    {&Options::ExpDbsQuotedStrings},  // 172
    {&Options::ExpDbsOmitZeros},  // 173
    {&Options::SpeciesAreaDistance},  // 174
    {&Options::ModifyOption},  // 175
    {&Options::ClusterTwoWay},  // 176
    {&Options::CrudeDen},  // 177
    {&Options::ColumnRel},  // 178
    {&Options::WriteTo},  // 179
    {&Options::IncludeFENWIXHeader},  // 180
    {&Options::SpreadsheetFileType},  // 181
    {&Options::WriteSpreadsheetFile},  // 182
    {&Options::DistanceMatrixFormat},  // 183
    {&Options::DistanceCorrelation},  // 184
    {&Options::Distance},  // 185
    {&Options::TwoWayMainFileAge},  // 186
    {&Options::PCARandomizationTest},  // 187
    {&Options::PcaRandomOption},  // 188
    {&Options::PcaRandomSeeds},  // 189
    {&Options::PcaRandomizationRuns},  // 190
    {&Options::DistributionVariable},  // 191
    {&Options::DistributionType},  // 192
    {&Options::LognormalMethod},  // 193
    {&Options::LognormalConstant},  // 194
    {&Options::CurveSteps},  // 195
    {&Options::SimpleOrStratified},  // 196
    {&Options::RowsSimple},  // 197
    {&Options::RowsStatified},  // 198
    {&Options::StratificationVariable},  // 199
    {&Options::PerMANOVADesign},  // 200
    {&Options::PerMANOVADistance},  // 201
    {&Options::PerMANOVAPairwise},  // 202
    {&Options::PerMANOVAFactor1},  // 203
    {&Options::PerMANOVAFactor2},  // 204
    {&Options::PerMANOVAFactor3},  // 205
    {&Options::PerMANOVARandomOption},  // 206
    {&Options::PerMANOVARandomSeeds},  // 207
    {&Options::PerMANOVARandomizationTest},  // 208
    {&Options::PerMANOVARandomizationRuns},  // 209
    {&Options::PerMANOVAWriteFStatistics},  // 210
    {&Options::PerMANOVACountUniqueValues},  // 211
    {&Options::ScoresResultsFile},  // 212
    {&Options::ScoresGraphFile},  // 213
    {&Options::ScoresTextFile},  // 214
    {&Options::ScoresSpreadsheet},  // 215
    {&Options::SpreadsheetHeaderRows},  // 216
    {&Options::ScoresGraphFileName},  // 217
    {&Options::ScoresTextFileName},  // 218
    {&Options::ScoresSpreadsheetFileName},  // 219
    {&Options::MainDistanceMatrix},  // 220
    {&Options::MainDistancesSquared},  // 221
    {&Options::AppendMatrixFile},  // 222
    {&Options::ExecutablePath},  // 223
    {&Options::SummaryBreakDown},  // 224
    {&Options::FixedPercent},  // 225
    {&Options::MRPPPairwise},  // 226
    {&Options::ExpSingleLine},  // 227
}};

constexpr bool isText(Read r) { return r == Read::A8 || r == Read::A80 || r == Read::Path; }
constexpr bool slotsMatchLayout() {
  for (std::size_t n = 0; n < kSlots.size(); ++n) {
    const Read want = opt::kLayout[n].read;
    const Read have = kSlots[n].kind;
    if (isText(want) ? have != Read::A8 : have != want) return false;
  }
  return true;
}
static_assert(slotsMatchLayout(), "every item's variable must have the type it is read as");

enum class Outcome { Ok, End, Bad };

constexpr std::size_t kIntegerWidth = 10;
constexpr std::size_t kRealWidth = 12;
constexpr std::size_t kCutLevelWidth = 10;
constexpr int kImpliedDecimals = 3;
constexpr int kNoteItemWidth = 3;
constexpr std::size_t kTitleWidth = 20;

bool readInteger(std::string_view line, std::int32_t& out) {
  int v = 0;
  if (!parseIntField(fieldAt(line, 0, kIntegerWidth), v)) return false;
  out = v;
  return true;
}

bool readReal(std::string_view line, std::size_t width, float& out) {
  return parseRealField(fieldAt(line, 0, width), kImpliedDecimals, out);
}

std::string readText(std::string_view line, std::size_t width) {
  std::string out;
  FieldCursor(line).text(width, out);
  return out;
}

// Reads the value line(s) of one item into its variable.
Outcome readValue(LineReader& in, const Slot& slot, Read read, Options& opt) {
  std::string line;
  if (!in.next(line)) return Outcome::End;
  switch (read) {
    case Read::I10:
      return readInteger(line, opt.*slot.i) ? Outcome::Ok : Outcome::Bad;
    case Read::F12_3:
      return readReal(line, kRealWidth, opt.*slot.f) ? Outcome::Ok : Outcome::Bad;
    case Read::A8:
      opt.*slot.s = readText(line, 8);
      return Outcome::Ok;
    case Read::A80:
      opt.*slot.s = readText(line, 80);
      return Outcome::Ok;
    case Read::Path:
      opt.*slot.s = line;
      return Outcome::Ok;
    case Read::I10Pair: {
      auto& pair = opt.*slot.pair;
      if (!readInteger(line, pair[0])) return Outcome::Bad;
      if (!in.next(line)) return Outcome::End;
      return readInteger(line, pair[1]) ? Outcome::Ok : Outcome::Bad;
    }
    case Read::CutLevels: {
      auto& levels = opt.*slot.cut;
      for (std::size_t k = 0; k < levels.size(); ++k) {
        if (k > 0 && !in.next(line)) return Outcome::End;
        if (!readReal(line, kCutLevelWidth, levels[k])) return Outcome::Bad;
      }
      return Outcome::Ok;
    }
  }
  return Outcome::Bad;
}

void makeCopies(int item, const ReaderProfile& profile, Options& opt) {
  switch (item) {
    case 75: opt.BMRPPGroupingMatrix = opt.MRPPGroupingMatrix; break;
    case 76:
      opt.BMRPPGroupVarName = opt.MRPPVarName;
      opt.SpeciesBreakDownName = opt.MRPPVarName;
      if (profile.lastItem >= kLastItemSummaryBreakDown) opt.SummaryBreakDownName = opt.MRPPVarName;
      break;
    case 79: opt.BMRPPExclude = opt.MRPPExclude; break;
    case 176:
      if (profile.digestModifyCopy) opt.DigestModifyOption = opt.ModifyOption;
      break;
    case 191: opt.DistributionsModifyOption = opt.ModifyOption; break;
    case 227: opt.BMRPPPairwise = opt.MRPPPairwise; break;
    default: break;
  }
}

// The note of a failed read: two empty lines, then the item in three columns. The
// file name in the text is the one older engines printed; nothing reads the note.
void writeErrorNote(const std::filesystem::path& folder, int item) {
  std::string text = "\r\n\r\n Error reading FENWIX4.TMP, item:";
  putI(text, item, kNoteItemWidth);
  text += "\r\n";
  std::ofstream out(folder / files::kOptionsError, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

int fail(EngineError& err, const std::filesystem::path& folder, int item) {
  writeErrorNote(folder, item);
  err.code = kErrOptionsRead;
  err.context = kCtxVersion;
  err.row = item;
  return err.code;
}

}  // namespace

ReaderProfile readerProfileFor(std::string_view engine) {
  struct Entry {
    std::string_view name;
    int lastItem;
  };
  static constexpr Entry kEntries[] = {
      {"PLACER", kLastItemExecutablePath},   {"PRINAX", kLastItemExecutablePath},
      {"PAIRWISE", kLastItemExecutablePath}, {"MATCORR", kLastItemExecutablePath},
      {"ROSTER", kLastItemExecutablePath},   {"POLAR", kLastItemExecutablePath},
      {"PRODUCT", kLastItemExecutablePath},  {"FIDELITY", kLastItemExecutablePath},
      {"RANKABUN", kLastItemExecutablePath}, {"JUMBLE", kLastItemExecutablePath},
      {"SCALER", kLastItemSummaryBreakDown}, {"DIRGRAD", kLastItemSummaryBreakDown},
      {"MARGINS", kLastItemSummaryBreakDown}, {"PERMANOVA", kLastItemFixedPercent},
      {"MODIFY", kLastItemFixedPercent},     {"LINKAGE", kLastItemFixedPercent},
      {"DENSITY", kLastItemFixedPercent},    {"NESTEDNESS", kLastItemFixedPercent},
      {"ACCUM", kLastItemFixedPercent},      {"BLOCKED", kLastItemMRPPPairwise},
      {"GRPDIFF", kLastItemMRPPPairwise},    {"PORTER", kLastItemExpSingleLine},
      {"DIGEST", kLastItemExpSingleLine},
  };
  for (const Entry& e : kEntries)
    if (e.name == engine) return ReaderProfile{e.lastItem, engine == "DIGEST"};
  return ReaderProfile{};
}

OptionRef OptionOfRecord(const Options& opt, int record) {
  OptionRef ref;
  if (record < 1 || record > opt::kRecordCount) return ref;
  const Slot& s = kSlots[static_cast<std::size_t>(record - 1)];
  if (s.i) ref.integer = &(opt.*s.i);
  if (s.f) ref.real = &(opt.*s.f);
  if (s.s) ref.text = &(opt.*s.s);
  if (s.pair) ref.seeds = &(opt.*s.pair);
  if (s.cut) ref.cutLevels = &(opt.*s.cut);
  return ref;
}

int READOPT(Options& opt, EngineError& err, const ReaderProfile& profile,
            const std::filesystem::path& folder) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  LineReader in(dir / files::kOptions, /*stopAtCtrlZ=*/true);
  if (!in.isOpen()) {
    err.code = kErrOptionsMissing;
    return err.code;
  }
  err.code = 0;
  err.context = 0;
  err.row = 0;

  std::string title;
  if (!in.next(title)) return fail(err, dir, 1);  // the title belongs to item 1
  opt.OPTTITLE = readText(title, kTitleWidth);

  std::string key;
  for (const opt::Record& rec : opt::kLayout) {
    if (rec.item > profile.lastItem) break;
    const Slot& slot = kSlots[static_cast<std::size_t>(rec.record - 1)];
    const Outcome got = in.next(key) ? readValue(in, slot, rec.read, opt) : Outcome::End;
    if (got == Outcome::End && rec.engineMayEndBefore) return 0;
    if (got != Outcome::Ok) return fail(err, dir, rec.item);
    makeCopies(rec.item, profile, opt);
  }
  return 0;
}

}  // namespace fw::eng

namespace fw::eng {

int readOptionsAndReport(Options& opt, EngineError& err, const ReaderProfile& profile,
                         ErrorTable table, const std::filesystem::path& folder) {
  if (READOPT(opt, err, profile, folder) != 0 && !err.reported) {
    const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
    writeErrorFile(dir / files::kError, err, table);
    err.reported = true;
  }
  return err.code;
}

}  // namespace fw::eng

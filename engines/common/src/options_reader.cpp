// The engines' options reader READOPT: reads FENWIX5.TMP by position, passing over
// each key line and reading the value line in the item's fixed field, into the
// options record. Early ends are quiet only where older files ended; any other end,
// or a value that does not fit its field, writes the note TMPERR.TMP and returns 15.
#include <array>
#include <fstream>
#include <string>
#include <string_view>

#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/options.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/options/layout.h"
#include "fenwix/workfiles.h"

namespace fw::eng {
namespace {

using opt::Read;

// Where one record's value lands in the options record: the record number, the
// member's name and the member (FW_OPTION takes the name from the member itself).
struct Slot {
  int record;
  std::string_view name;
  Read kind;
  std::int32_t Options::*i = nullptr;
  float Options::*f = nullptr;
  std::string Options::*s = nullptr;
  std::array<std::int32_t, 2> Options::*pair = nullptr;
  std::array<float, opt::kCutLevelCount> Options::*cut = nullptr;
  constexpr Slot(int r, std::string_view n, std::int32_t Options::*m)
      : record(r), name(n), kind(Read::I10), i(m) {}
  constexpr Slot(int r, std::string_view n, float Options::*m)
      : record(r), name(n), kind(Read::F12_3), f(m) {}
  constexpr Slot(int r, std::string_view n, std::string Options::*m)
      : record(r), name(n), kind(Read::A8), s(m) {}
  constexpr Slot(int r, std::string_view n, std::array<std::int32_t, 2> Options::*m)
      : record(r), name(n), kind(Read::I10Pair), pair(m) {}
  constexpr Slot(int r, std::string_view n, std::array<float, opt::kCutLevelCount> Options::*m)
      : record(r), name(n), kind(Read::CutLevels), cut(m) {}
};

#define FW_OPTION(record, member) Slot(record, #member, &Options::member)
constexpr std::array<Slot, opt::kRecordCount> kSlots{{
    FW_OPTION(1, Description),
    FW_OPTION(2, TransOption),
    FW_OPTION(3, PowerPValue),
    FW_OPTION(4, RelPValue),
    FW_OPTION(5, RowCol),
    FW_OPTION(6, NValue),
    FW_OPTION(7, Operator),
    FW_OPTION(8, Constant),
    FW_OPTION(9, Combine),
    FW_OPTION(10, Entity),
    FW_OPTION(11, RowColOutliersOption),
    FW_OPTION(12, RowColOption),
    FW_OPTION(13, OutliersOption),
    FW_OPTION(14, Outlier),
    FW_OPTION(15, OutlierDistance),
    FW_OPTION(16, Cutoff),
    FW_OPTION(17, PCAOption),
    FW_OPTION(18, PCAPrint),
    FW_OPTION(19, ClustrDistance),
    FW_OPTION(20, ClustrMethod),
    FW_OPTION(21, DendrogramWidth),
    FW_OPTION(22, DendrogramSpacing),
    FW_OPTION(23, ClustrInfo),
    FW_OPTION(24, DendrogramLog),
    FW_OPTION(25, PrintDistanceMatrix),
    FW_OPTION(26, AddGroup),
    FW_OPTION(27, GroupLevel),
    FW_OPTION(28, GroupName),
    FW_OPTION(29, LevelCheck),
    FW_OPTION(30, ClustrBetaValue),
    FW_OPTION(31, ImportExportOption),
    FW_OPTION(32, ImportName),
    FW_OPTION(33, ExportName),
    FW_OPTION(34, ImportExportWorkFile),
    FW_OPTION(35, FileType),
    FW_OPTION(36, DCARA),
    FW_OPTION(37, SpeciesFile),
    FW_OPTION(38, SummaryType),
    FW_OPTION(39, CompactDataType),
    FW_OPTION(40, CompactAggregate),
    FW_OPTION(41, CompactSpeciesList),
    FW_OPTION(42, CompactRowName),
    FW_OPTION(43, CompactColName),
    FW_OPTION(44, Statistical),
    FW_OPTION(45, Verification),
    FW_OPTION(46, TreeList),
    FW_OPTION(47, Breakpoints),
    FW_OPTION(48, ImportDataType),
    FW_OPTION(49, ImportAggregate),
    FW_OPTION(50, ImportSpeciesList),
    FW_OPTION(51, ImportRowName),
    FW_OPTION(52, ImportColName),
    FW_OPTION(53, TreeDataUnits),
    FW_OPTION(54, QuadratSize),
    FW_OPTION(55, ExcludeTrees),
    FW_OPTION(56, TreeCutOff),
    FW_OPTION(57, TreeDataMain),
    FW_OPTION(58, NmsDistance),
    FW_OPTION(59, Coordinates),
    FW_OPTION(60, NmsAxes),
    FW_OPTION(61, MaxIterations),
    FW_OPTION(62, Reduction),
    FW_OPTION(63, StepLength),
    FW_OPTION(64, WriteDistance),
    FW_OPTION(65, WriteCoordinates),
    FW_OPTION(66, ListStress),
    FW_OPTION(67, WriteConfiguration),
    FW_OPTION(68, PlotDistance),
    FW_OPTION(69, VarimaxRotation),
    FW_OPTION(70, NMSRandomOption),
    FW_OPTION(71, NMSRandomSeeds),
    FW_OPTION(72, NMSRandomFile),
    FW_OPTION(73, NmsRandomizationTest),
    FW_OPTION(74, NmsRandomizationRuns),
    FW_OPTION(75, MRPPGroupingMatrix),
    FW_OPTION(76, MRPPVarName),
    FW_OPTION(77, MRPPDistance),
    FW_OPTION(78, MRPPWeight),
    FW_OPTION(79, MRPPExclude),
    FW_OPTION(80, MRPPTransform),
    FW_OPTION(81, TwinSpanCutLevel),
    FW_OPTION(82, NineUserCutLevels),
    FW_OPTION(83, GroupSize),
    FW_OPTION(84, Indicators),
    FW_OPTION(85, Species),
    FW_OPTION(86, Divisions),
    FW_OPTION(87, BcordDistance),
    FW_OPTION(88, BcordEndPoint),
    FW_OPTION(89, AxisProjection),
    FW_OPTION(90, ResidualDistances),
    FW_OPTION(91, BcordAxes),
    FW_OPTION(92, ListResidual),
    FW_OPTION(93, ListDistance),
    FW_OPTION(94, BcordMinimizing),
    FW_OPTION(95, BcordNSEPA),
    FW_OPTION(96, BcordNonSubjective),
    FW_OPTION(97, DcaDownWeight),
    FW_OPTION(98, DcaRescale),
    FW_OPTION(99, DcaThreshold),
    FW_OPTION(100, DcaSegments),
    FW_OPTION(101, RaDownWeight),
    FW_OPTION(102, MultiplyType),
    FW_OPTION(103, Normalize),
    FW_OPTION(104, Divide),
    FW_OPTION(105, CcaScaledBy),
    FW_OPTION(106, CcaScalingScores),
    FW_OPTION(107, CcaScoreGraph),
    FW_OPTION(108, CcaCorr),
    FW_OPTION(109, CcaHypothesis),
    FW_OPTION(110, CcaRandomOption),
    FW_OPTION(111, CcaRandomSeeds),
    FW_OPTION(112, CcaRandomizationTest),
    FW_OPTION(113, CcaRandomizationRuns),
    FW_OPTION(114, SpeciesListsAggregate),
    FW_OPTION(115, SpeciesNumbers),
    FW_OPTION(116, SpeciesNames),
    FW_OPTION(117, SpeciesFullNames),
    FW_OPTION(118, SpeciesAbundanceValues),
    FW_OPTION(119, SpeciesAggregateAverages),
    FW_OPTION(120, SpeciesAggregateCounts),
    FW_OPTION(121, SpeciesAggregatePercentages),
    FW_OPTION(122, SpeciesBreakDown),
    FW_OPTION(123, IndicatorRandomOption),
    FW_OPTION(124, IndicatorRandomSeeds),
    FW_OPTION(125, IndicatorRandomizationTest),
    FW_OPTION(126, IndicatorRandomizationRuns),
    FW_OPTION(127, MainMantelDistance),
    FW_OPTION(128, MantelMainMatrix),
    FW_OPTION(129, MantelSecondMatrix),
    FW_OPTION(130, MantelListFirst),
    FW_OPTION(131, MantelListSecond),
    FW_OPTION(132, MantelRandomizationTest),
    FW_OPTION(133, MantelRandomizationRuns),
    FW_OPTION(134, MantelRandomOption),
    FW_OPTION(135, MantelRandomSeeds),
    FW_OPTION(136, CalibrationDataFile),
    FW_OPTION(137, CalibrationScoresFile),
    FW_OPTION(138, Method),
    FW_OPTION(139, Flag),
    FW_OPTION(140, Limit),
    FW_OPTION(141, UserFlag),
    FW_OPTION(142, Intermediate),
    FW_OPTION(143, BMRPPDistance),
    FW_OPTION(144, BMRPPAverage),
    FW_OPTION(145, BMRPPMedian),
    FW_OPTION(146, BMRPPVarName),
    FW_OPTION(147, BcordGraphCol),
    FW_OPTION(148, NMSGraphCol),
    FW_OPTION(149, PCAGraphCol),
    FW_OPTION(150, NMSRealRuns),
    FW_OPTION(151, NMSStable),
    FW_OPTION(152, NMSLastN),
    FW_OPTION(153, NMSStepDown),
    FW_OPTION(154, NMSLogList),
    FW_OPTION(155, NMSStress),
    FW_OPTION(156, NMSSpeed),
    FW_OPTION(157, NMSAutopilot),
    FW_OPTION(158, SecondMantelDistance),
    FW_OPTION(159, WriteMantelList),
    FW_OPTION(160, ImpDbsMethod),
    FW_OPTION(161, ImpDbsFirstLine),
    FW_OPTION(162, ImpDbsRows),
    FW_OPTION(163, ImpDbsCols),
    FW_OPTION(164, ImpDbsTab),
    FW_OPTION(165, ImpDbsComma),
    FW_OPTION(166, ImpDbsSpace),
    FW_OPTION(167, ImpDbsSemicolon),
    FW_OPTION(168, ImpDbsDoubleQuotes),
    FW_OPTION(169, ImpDbsSingleQuotes),
    FW_OPTION(170, ExpDbsNumbers),
    FW_OPTION(171, ExpDbsDelimiter),
    FW_OPTION(172, ExpDbsQuotedStrings),
    FW_OPTION(173, ExpDbsOmitZeros),
    FW_OPTION(174, SpeciesAreaDistance),
    FW_OPTION(175, ModifyOption),
    FW_OPTION(176, ClusterTwoWay),
    FW_OPTION(177, CrudeDen),
    FW_OPTION(178, ColumnRel),
    FW_OPTION(179, WriteTo),
    FW_OPTION(180, IncludeFENWIXHeader),
    FW_OPTION(181, SpreadsheetFileType),
    FW_OPTION(182, WriteSpreadsheetFile),
    FW_OPTION(183, DistanceMatrixFormat),
    FW_OPTION(184, DistanceCorrelation),
    FW_OPTION(185, Distance),
    FW_OPTION(186, TwoWayMainFileAge),
    FW_OPTION(187, PCARandomizationTest),
    FW_OPTION(188, PcaRandomOption),
    FW_OPTION(189, PcaRandomSeeds),
    FW_OPTION(190, PcaRandomizationRuns),
    FW_OPTION(191, DistributionVariable),
    FW_OPTION(192, DistributionType),
    FW_OPTION(193, LognormalMethod),
    FW_OPTION(194, LognormalConstant),
    FW_OPTION(195, CurveSteps),
    FW_OPTION(196, SimpleOrStratified),
    FW_OPTION(197, RowsSimple),
    FW_OPTION(198, RowsStatified),
    FW_OPTION(199, StratificationVariable),
    FW_OPTION(200, PerMANOVADesign),
    FW_OPTION(201, PerMANOVADistance),
    FW_OPTION(202, PerMANOVAPairwise),
    FW_OPTION(203, PerMANOVAFactor1),
    FW_OPTION(204, PerMANOVAFactor2),
    FW_OPTION(205, PerMANOVAFactor3),
    FW_OPTION(206, PerMANOVARandomOption),
    FW_OPTION(207, PerMANOVARandomSeeds),
    FW_OPTION(208, PerMANOVARandomizationTest),
    FW_OPTION(209, PerMANOVARandomizationRuns),
    FW_OPTION(210, PerMANOVAWriteFStatistics),
    FW_OPTION(211, PerMANOVACountUniqueValues),
    FW_OPTION(212, ScoresResultsFile),
    FW_OPTION(213, ScoresGraphFile),
    FW_OPTION(214, ScoresTextFile),
    FW_OPTION(215, ScoresSpreadsheet),
    FW_OPTION(216, SpreadsheetHeaderRows),
    FW_OPTION(217, ScoresGraphFileName),
    FW_OPTION(218, ScoresTextFileName),
    FW_OPTION(219, ScoresSpreadsheetFileName),
    FW_OPTION(220, MainDistanceMatrix),
    FW_OPTION(221, MainDistancesSquared),
    FW_OPTION(222, AppendMatrixFile),
    FW_OPTION(223, ExecutablePath),
    FW_OPTION(224, SummaryBreakDown),
    FW_OPTION(225, FixedPercent),
    FW_OPTION(226, MRPPPairwise),
    FW_OPTION(227, ExpSingleLine),
}};
#undef FW_OPTION

// The members of the two keys that occur twice carry their analysis before the key.
struct Alias {
  int record;
  std::string_view name;
};
constexpr Alias kAliases[] = {
    {41, "CompactSpeciesList"}, {50, "ImportSpeciesList"}, {60, "NmsAxes"}, {91, "BcordAxes"}};

constexpr std::string_view memberNameOf(const opt::Record& r) {
  for (const Alias& a : kAliases)
    if (a.record == r.record) return a.name;
  return r.key;
}

constexpr bool isText(Read r) { return r == Read::A8 || r == Read::A80 || r == Read::Path; }

// The first record whose slot disagrees with the layout (out of order, a member not
// named like its key, or a type other than the one it is read as); 0 when all agree.
// As the names are the layout's keys, no two records can share a member.
constexpr int firstSlotOffLayout() {
  for (std::size_t n = 0; n < kSlots.size(); ++n) {
    const opt::Record& want = opt::kLayout[n];
    const Slot& have = kSlots[n];
    if (have.record != want.record || have.name != memberNameOf(want)) return want.record;
    if (isText(want.read) ? have.kind != Read::A8 : have.kind != want.read) return want.record;
  }
  return 0;
}
static_assert(opt::agreesWithLayout<firstSlotOffLayout()>());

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
    case 75:
      opt.BMRPPGroupingMatrix = opt.MRPPGroupingMatrix;
      break;
    case 76:
      opt.BMRPPGroupVarName = opt.MRPPVarName;
      opt.SpeciesBreakDownName = opt.MRPPVarName;
      if (profile.lastItem >= kLastItemSummaryBreakDown) opt.SummaryBreakDownName = opt.MRPPVarName;
      break;
    case 79:
      opt.BMRPPExclude = opt.MRPPExclude;
      break;
    case 176:
      if (profile.digestModifyCopy) opt.DigestModifyOption = opt.ModifyOption;
      break;
    case 191:
      opt.DistributionsModifyOption = opt.ModifyOption;
      break;
    case 227:
      opt.BMRPPPairwise = opt.MRPPPairwise;
      break;
    default:
      break;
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
      {"PLACER", kLastItemExecutablePath},    {"PRINAX", kLastItemExecutablePath},
      {"PAIRWISE", kLastItemExecutablePath},  {"MATCORR", kLastItemExecutablePath},
      {"ROSTER", kLastItemExecutablePath},    {"POLAR", kLastItemExecutablePath},
      {"PRODUCT", kLastItemExecutablePath},   {"FIDELITY", kLastItemExecutablePath},
      {"RANKABUN", kLastItemExecutablePath},  {"JUMBLE", kLastItemExecutablePath},
      {"SCALER", kLastItemSummaryBreakDown},  {"DIRGRAD", kLastItemSummaryBreakDown},
      {"MARGINS", kLastItemSummaryBreakDown}, {"PERMANOVA", kLastItemFixedPercent},
      {"MODIFY", kLastItemFixedPercent},      {"LINKAGE", kLastItemFixedPercent},
      {"DENSITY", kLastItemFixedPercent},     {"NESTEDNESS", kLastItemFixedPercent},
      {"ACCUM", kLastItemFixedPercent},       {"BLOCKED", kLastItemMRPPPairwise},
      {"GRPDIFF", kLastItemMRPPPairwise},     {"PORTER", kLastItemExpSingleLine},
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

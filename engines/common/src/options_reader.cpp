// The engines' options reader READOPT: reads FENWIX5.TMP by position, passing over
// each key line and reading the value line in the item's fixed field, into the
// options record. Early ends are quiet only where older files ended; any other end,
// or a value that does not fit its field, writes the note TMPERR.TMP and returns 15.
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/options/layout.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace fw::eng {
namespace {

using opt::Read;

// Where one record's value lands in the options record: exactly one member pointer is
// set, the one of the type the record is read as.
struct Slot {
  std::int32_t Options::*i = nullptr;
  float Options::*f = nullptr;
  std::string Options::*s = nullptr;
  std::array<std::int32_t, 2> Options::*pair = nullptr;
  std::array<float, opt::kCutLevelCount> Options::*cut = nullptr;
  constexpr Slot(std::int32_t Options::*m) : i(m) {}
  constexpr Slot(float Options::*m) : f(m) {}
  constexpr Slot(std::string Options::*m) : s(m) {}
  constexpr Slot(std::array<std::int32_t, 2> Options::*m) : pair(m) {}
  constexpr Slot(std::array<float, opt::kCutLevelCount> Options::*m) : cut(m) {}
};

// One slot per line of the records list, in record order.
constexpr std::array<Slot, opt::kRecordCount> kSlots{{
#define FW_OPTION_RECORD(record, key, form, capacity, read, ends, variable, ...) \
  Slot(&Options::FW_OPTION_MEMBER(key, __VA_ARGS__)),
#include "fenwix/options/records.def"
#undef FW_OPTION_RECORD
}};

enum class Outcome { Ok, End, Bad };

constexpr std::size_t kIntegerWidth = kOptionWholeColumns;
constexpr std::size_t kRealWidth = kOptionRealColumns;
constexpr std::size_t kCutLevelWidth = 10;
constexpr int kImpliedDecimals = kOptionImpliedDecimals;
constexpr int kNoteItemWidth = 3;
constexpr std::size_t kOptionsTitleWidth = 20;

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
    case fw::opt::itemOfKey("MRPPGroupingMatrix"):
      opt.BMRPPGroupingMatrix = opt.MRPPGroupingMatrix;
      break;
    case fw::opt::itemOfKey("MRPPVarName"):
      opt.BMRPPGroupVarName = opt.MRPPVarName;
      opt.SpeciesBreakDownName = opt.MRPPVarName;
      if (profile.lastItem >= kLastItemSummaryBreakDown) opt.SummaryBreakDownName = opt.MRPPVarName;
      break;
    case fw::opt::itemOfKey("MRPPExclude"):
      opt.BMRPPExclude = opt.MRPPExclude;
      break;
    case fw::opt::itemOfKey("ModifyOption"):
      if (profile.digestModifyCopy) opt.DigestModifyOption = opt.ModifyOption;
      break;
    case fw::opt::itemOfKey("PcaRandomizationRuns"):
      opt.DistributionsModifyOption = opt.ModifyOption;
      break;
    case fw::opt::itemOfKey("MRPPPairwise"):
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
  // Nothing reads the note, but a disk that refuses it is counted as any refused write.
  std::FILE* out = platform::OpenWorkingFile(folder / files::kOptionsError);
  if (!out) {
    platform::NoteWriteError(errno);
    return;
  }
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) platform::NoteWriteError(errno);
  if (std::fclose(out) != 0) platform::NoteWriteError(errno);
}

int fail(EngineError& err, const std::filesystem::path& folder, int item) {
  writeErrorNote(folder, item);
  err.code = kErrReadOptions;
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
#define FW_ENGINE(name, family, table, reader, output, memory, analysis) {#name, kLastItem##reader},
#include "fenwix/formats/engines.def"
#undef FW_ENGINE
  };
  for (const Entry& e : kEntries)
    if (e.name == engine) return ReaderProfile{e.lastItem, engine == "DIGEST", e.name};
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
    err.code = kErrNoOptions;
    return err.code;
  }
  err.code = 0;
  err.context = 0;
  err.row = 0;

  std::string title;
  if (!in.next(title)) return fail(err, dir, 1);  // the title belongs to item 1
  opt.OPTTITLE = readText(title, kOptionsTitleWidth);

  std::string key;
  int lastRead = 0;  // the last item the file held
  for (const opt::Record& rec : opt::kLayout) {
    if (rec.item > profile.lastItem) break;
    const Slot& slot = kSlots[static_cast<std::size_t>(rec.record - 1)];
    const Outcome got = in.next(key) ? readValue(in, slot, rec.read, opt) : Outcome::End;
    if (got == Outcome::End && rec.engineMayEndBefore) break;
    if (got != Outcome::Ok) return fail(err, dir, rec.item);
    makeCopies(rec.item, profile, opt);
    lastRead = rec.item;
  }
  // A choice outside what its dialog offers is refused by name before anything is read.
  if (!profile.engine.empty() && !checkChoices(opt, profile.engine, lastRead, err)) return err.code;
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

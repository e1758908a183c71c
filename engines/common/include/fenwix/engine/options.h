// The options record that every engine receives from the options reader READOPT:
// one variable per item of FENWIX5.TMP, named like its key, typed as the engines read
// it (32-bit integer, 32-bit real, text padded to 8 or 80 characters, or a path read
// whole). Choices arrive one-based, as the program writes them; an engine lowers the
// ones it uses through OptionDecoder (option_checks.h), never by hand.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/error.h"
#include "fenwix/options/layout.h"

namespace fw::eng {

// The engines' type of a value read as R: whole numbers, reals, a pair of whole numbers
// (seeds), nine reals (cut levels); the three text reads give a string.
template <opt::Read R>
using ValueOf = std::conditional_t<
    R == opt::Read::I10, std::int32_t,
    std::conditional_t<R == opt::Read::F12_3, float,
                       std::conditional_t<R == opt::Read::I10Pair, std::array<std::int32_t, 2>,
                                          std::conditional_t<R == opt::Read::CutLevels,
                                                             std::array<float, opt::kCutLevelCount>,
                                                             std::string>>>>;

// One member per record of the options file, in file order, made from the records list
// (fenwix/options/records.def): named like its key (the two keys that occur twice give
// CompactSpeciesList / ImportSpeciesList and NmsAxes / BcordAxes) and typed by how the
// record is read. The list names the engines that use each value.
struct Options {
  std::string OPTTITLE;  // first 20 characters of line 1, padded: the run title

#define FW_OPTION_RECORD(record, key, form, capacity, read, ends, variable, ...) \
  ValueOf<opt::Read::read> FW_OPTION_MEMBER(key, __VA_ARGS__){};
#include "fenwix/options/records.def"
#undef FW_OPTION_RECORD

  // Copies made by the reader for the engines that take these values under other names,
  // each right after the item named.
  std::int32_t BMRPPGroupingMatrix = 0;  // of MRPPGroupingMatrix, after it
  std::string BMRPPGroupVarName;         // of MRPPVarName, after it
  std::string SpeciesBreakDownName;      // of MRPPVarName, after it
  std::string SummaryBreakDownName;      // of MRPPVarName, by readers reaching SummaryBreakDown
  std::int32_t BMRPPExclude = 0;         // of MRPPExclude, after it
  std::int32_t DistributionsModifyOption = 0;  // of ModifyOption, after PcaRandomizationRuns
  std::int32_t DigestModifyOption = 0;         // of ModifyOption, after it (DIGEST only)
  std::int32_t BMRPPPairwise = 0;              // of MRPPPairwise, after it
};

// Engines built at different times read different lengths of the list: each reads
// items 1..lastItem and ignores the rest.
struct ReaderProfile {
  int lastItem = opt::kLastItem;
  bool digestModifyCopy = false;  // DIGEST's reader also copies ModifyOption
  // The engine reading: the choices it reads are held to what their dialogs offer
  // (fenwix/options/choices.h). Empty: none is checked.
  std::string_view engine;
};
inline constexpr int kLastItemFull = opt::kLastItem;
inline constexpr int kLastItemExecutablePath = opt::itemOfKey("ExecutablePath");
inline constexpr int kLastItemSummaryBreakDown = opt::itemOfKey("SummaryBreakDown");
inline constexpr int kLastItemFixedPercent = opt::itemOfKey("FixedPercent");
inline constexpr int kLastItemMRPPPairwise = opt::itemOfKey("MRPPPairwise");
inline constexpr int kLastItemExpSingleLine = opt::itemOfKey("ExpSingleLine");

// The profile of an engine by its name (SCALER, PORTER, ...), as the list of engines
// (fenwix/formats/engines.def) gives it; an unknown name reads the whole list.
ReaderProfile readerProfileFor(std::string_view engine);

// The context of the options reader's version check, for the error reporter.
inline constexpr int kCtxVersion = 6;  // "Check for possible" / " mixed or multiple ..."

// The variable of an options-file record (1..opt::kRecordCount): exactly one pointer is
// set; all are null outside. For generic uses such as tests and traces.
struct OptionRef {
  const std::int32_t* integer = nullptr;
  const float* real = nullptr;
  const std::string* text = nullptr;
  const std::array<std::int32_t, 2>* seeds = nullptr;
  const std::array<float, opt::kCutLevelCount>* cutLevels = nullptr;
};
OptionRef OptionOfRecord(const Options& opt, int record);

// READOPT: reads FENWIX5.TMP from `folder` (empty: the current folder, which the
// program has made the working folder) into `opt`. Variables of items not reached
// keep what the engine preset. On a missing file: err = {11, unchanged, unchanged}.
// On a value that does not fit its field, or an end where none is tolerated:
// err = {15, 6, item}, and the note TMPERR.TMP is written beside the options file.
// Returns err.code (0 after a complete read or a tolerated early end).
int READOPT(Options& opt, EngineError& err, const ReaderProfile& profile = {},
            const std::filesystem::path& folder = {});

// The frame's step of reading the options: READOPT, and on a failure the error file
// FENWIX.ERR beside the options file through the error reporter (code 11, or context 6
// with code 15 and the item); err.reported is then set so the frame does not report
// again. Returns err.code.
int readOptionsAndReport(Options& opt, EngineError& err, const ReaderProfile& profile,
                         ErrorTable table, const std::filesystem::path& folder = {});

}  // namespace fw::eng

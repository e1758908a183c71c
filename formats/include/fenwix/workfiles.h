// The names of the files that the program and the engines exchange in the
// working folder. Every side spells a working file through these constants and
// nowhere else: Linux names are case-sensitive, so one spelling must serve both.
#pragma once

#include <cstdint>
#include <string_view>

namespace fw::files {

// Settings and options
inline constexpr const char* kOptions = "FENWIX5.TMP";
inline constexpr const char* kOptionsError = "TMPERR.TMP";
inline constexpr const char* kIni = "FENWIX5.INI";
inline constexpr const char* kAdvisor = "ADVISOR.TMP";
inline constexpr const char* kQueries = "QUERIES.TXT";
inline constexpr const char* kWizardLog = "WIZARD.LOG";
inline constexpr const char* kPrescription = "PRESCRIB.FIL";

// Matrices handed to and returned by the engines
inline constexpr const char* kWork = "WORK.WK1";
inline constexpr const char* kWork2 = "WORK2.WK1";
inline constexpr const char* kTemp = "TEMP.WK1";
inline constexpr const char* kTemp2 = "TEMP2.WK1";
inline constexpr const char* kUntitled = "UNTITLED.WK1";
inline constexpr const char* kWorkCsv = "WORK.CSV";
inline constexpr const char* kWork2Csv = "WORK2.CSV";
inline constexpr const char* kTempCsv = "TEMP.CSV";
inline constexpr const char* kTemp2Csv = "TEMP2.CSV";

// Results, errors and logs
inline constexpr const char* kResult = "RESULT.TXT";
inline constexpr const char* kError = "FENWIX.ERR";
inline constexpr const char* kReadLog = "READTMP.LOG";
inline constexpr const char* kChoices = "CHOICES.TMP";
inline constexpr const char* kGroups = "GROUPS.TMP";
inline constexpr const char* kGroups2 = "GROUPS2.TMP";

// Graph files
inline constexpr const char* kGraphRow = "GRAPHROW.GPH";
inline constexpr const char* kGraphCol = "GRAPHCOL.GPH";
inline constexpr const char* kConfigTemplate = "CONFIGX.GPH";  // X becomes the number of axes
inline constexpr const char* kTempStress = "TEMP.STR";
inline constexpr const char* kStress = "STRESS.STR";
inline constexpr const char* kNmsLog = "LOGLIST.TXT";
inline constexpr const char* kShepard = "SHEPARD.TXT";
inline constexpr const char* kMonteNms = "MONTENMS.TMP";
inline constexpr const char* kDissim = "DISSIM.TMP";
inline constexpr const char* kStartConfig = "STCFGNMS.TMP";
inline constexpr const char* kDendrogram = "DENDPREP.DEN";
inline constexpr const char* kTwoWay = "DendPrep.twd";
inline constexpr const char* kSpeciesArea = "SPPAREA.SPA";
inline constexpr const char* kDistrib = "Distrib.gr";
inline constexpr const char* kDominance = "DOMIN.WK1";
inline constexpr const char* kSortedMatrix =
    "SortedMatrix.WK1";  // nestedness: the reordered matrix
inline constexpr const char* kNestRows = "NestRows.GPH";
inline constexpr const char* kNestCols = "NestCols.GPH";
inline constexpr const char* kDiscrepancies = "DISCREPANCIES.TXT";
inline constexpr const char* kCalibWk1 = "CALIB.WK1";
inline constexpr const char* kCalibGph = "CALIB.GPH";
inline constexpr const char* kScoreTemp =
    "SCORETMP.TXT";  // the test values while new units are placed
inline constexpr const char* kRandEigs =
    "RANDEIGS.WK1";                                // eigenvalues of the PCA randomization runs
inline constexpr const char* kCcaLog = "CCA.LOG";  // the CCA engine's log while it runs

// Helpers of the outside second stages and add-ins
inline constexpr const char* kDecoFil = "DECO.FIL";
inline constexpr const char* kTempFil = "TEMP.FIL";
inline constexpr const char* kMigrate = "MIGRATE.TXT";
inline constexpr const char* kPictTmp = "PICT.TMP";
inline constexpr const char* kTempDat = "TEMPDAT.TMP";  // the values a list import accepted

// Libraries in the program folder
inline constexpr const char* kGaugeLibrary = "METER.so";
inline constexpr const char* kLibrarySuffix = ".so";

// Command file of the engine built only for the tests (engines/testengines)
inline constexpr const char* kTestEngineCommand = "TESTCMD.TXT";

// The probe that proves the working folder is writable
inline constexpr const char* kWriteProbe = "xzvcnbmn";

// Locked by a run from its first file to its end, so that a second run in the same
// folder is refused. A hidden name no matrix or result file takes; it stays empty,
// and one left behind is harmless.
inline constexpr const char* kRunLock = ".fenwix5-run.lock";

// Locked by a program (or fenwix-run) for as long as it works in the folder, so that a
// second one is told the folder is in use before it touches anything there. Like the run
// lock it stays empty, and one left behind is harmless.
inline constexpr const char* kProgramLock = ".fenwix5-program.lock";

// The stem of the hidden folder, made anew for each run (the stem and six random letters
// or digits), where a run keeps the report before it and that report's graph and curve
// files, with the journal that names them, until the run's own set stands
// (model/kept_outputs.h).
inline constexpr const char* kKeptOutputs = ".fenwix5-kept.";

// Room an engine holds on the disk while it runs, given up so that its error report can
// still be written when the disk fills up; removed at the end of every run.
inline constexpr const char* kErrorReserve = ".fenwix5-err.reserve";
inline constexpr std::uint64_t kErrorReserveBytes = 16384;

// True when `name` (a file name without folder) is one of the working files above, in
// any letter case: a file the program names for itself, which a write replaces rather
// than following a symbolic link planted at that name.
bool IsWorkingFileName(std::string_view name);

}  // namespace fw::files

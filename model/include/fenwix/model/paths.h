// File and path helpers of the program's file commands: default folders and
// proposals, the reserved working-file names, the run files that may be copied, the
// large-file limit, appending one file to another, a file's date stamp, the decimal
// separator conversions, and the fixed message texts. No dialogs: callers show the
// questions and messages these functions word.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/formats/sheet_text.h"
#include "fenwix/platform/files.h"

namespace fw::model {

// ---- Decimal separator ------------------------------------------------------------
// The locale's separators, read at every call (the program adopts the user's locale).
struct NumberLocale {
  char decimal = '.';
  char thousands = 0;  // 0: no grouping
};
NumberLocale SystemNumberLocale();
inline char LocaleDecimalSeparator() { return SystemNumberLocale().decimal; }

std::string PointToDecimalSeparator(std::string_view text, char decimal = LocaleDecimalSeparator());
std::string DecimalSeparatorToPoint(std::string_view text, char decimal = LocaleDecimalSeparator());

// ---- Default folder and proposals -------------------------------------------------
// Folders end with "/". DefaultPath is empty until a file is chosen.
struct PathDefaults {
  std::string DefaultPath;
  std::string StartInFolder;
};
std::string FileNamePart(std::string_view path);
std::string FolderPart(std::string_view path);  // with its "/", empty for a bare name
void SetDefaultPath(PathDefaults& d, std::string_view file);
std::string GetDefaultPath(const PathDefaults& d);
// history: newest entry first
std::string HistoryFolder(const PathDefaults& d, std::span<const std::string> history);
std::string HistoryFileName(std::span<const std::string> history);
std::string FolderOfFile(const PathDefaults& d, std::string_view path);
// The file-name part without its extension (the last "." and what follows).
std::string NameWithoutExt(std::string_view path);

// ---- Guards -----------------------------------------------------------------------
// The program's own files of the working folder and every file a run writes there.
std::span<const std::string_view> ReservedNames();
// True when the file-name part is a working file of a run or a hidden file of the program
// (".fenwix5-run.lock", ".fenwix5-kept.a1B2c3", ...), in any letter case.
bool IsReservedName(std::string_view path);
std::string ReservedNameMessage(std::string_view path);  // NAME upper-cased
// How a write treats a symbolic link at `path`: a working file of a run replaces the link
// (the program's own scratch write never reaches a file elsewhere), a file the user named
// is written through it.
platform::Links LinksFor(std::string_view path);
inline constexpr int kReservedNameHelpContext = 1021;

// True when the file-name part is one of the five run files that may be copied,
// letter case counting ("result.txt" is not).
bool IsRunFile(std::string_view path);
std::string RunFileCopyMessage(std::string_view path);

// Same file: the files' identity when both exist, normalised absolute paths otherwise; and,
// where the disk ignores letter case (platform::IgnoresLetterCase), names in one folder that
// differ in letter case alone, whatever inode numbers the disk gives each spelling.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// True when `path` names one of the open files (empty entries are ignored).
bool FileInUse(const std::filesystem::path& path, std::span<const std::string> openFiles);
std::string FileInUseMessage(std::string_view path);

inline constexpr std::uint64_t kLargeFileLimit = 51'200'000;  // bytes; larger asks first
inline constexpr std::uint64_t kLargeFileUnit = 1'024'000;    // the "MB" of the question
bool IsLargeFile(std::uint64_t size);
std::string LargeFileMessage(std::string_view path, std::uint64_t size);

// ---- Files and values -------------------------------------------------------------
// Appends the source's bytes to the end of the target, which must exist. The target is
// written as a replacement (platform/files.h): a failure leaves it as it was, and `why`, when
// given, takes the file that stopped it and the reason ("<file>: <reason>").
bool AppendFile(const std::filesystem::path& source, const std::filesystem::path& target,
                std::string* why = nullptr);
// The last-write time as the decimal text of a Windows-style file time (100-ns
// intervals since 1601 UTC); "0" when the file is not found.
std::string FileDateStamp(const std::filesystem::path& path);

// ---- Messages ---------------------------------------------------------------------
inline constexpr int kMaxCategories = 32;
std::string FileAccessErrorMsg(std::string_view file);
// "Could not append" and the report's path; `why` (the file that stopped it and the reason,
// as AppendFile gives it) below them where known.
std::string CouldNotAppendMsg(std::string_view file, std::string_view why = {});
// The refusal of a grouping variable with too many categories; the name is worksheet
// text, the message display text (UTF-8).
std::string CategoryLimitMsg(const fw::text::SheetText& columnName);

}  // namespace fw::model

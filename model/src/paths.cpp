// File and path helpers (see paths.h).
#include "fenwix/model/paths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <system_error>

#include "fenwix/formats/charset.h"
#include "fenwix/formats/engine_files.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/platform/files.h"
#include "fenwix/platform/letter_case.h"
#include "fenwix/workfiles.h"

namespace fw::model {
namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string upperCased(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

std::string replaced(std::string_view text, char from, char to) {
  std::string out(text);
  if (from == to || from == 0) return out;
  for (char& c : out)
    if (c == from) c = to;
  return out;
}

// The program's own files in the working folder, besides those the runs write (the table
// of each engine's files, and the lists of the groups left out): the advisor's log among them,
// which Advisor > Wizard removes before the module writes it anew.
constexpr auto kProgramFiles = std::to_array<std::string_view>({
    files::kWork,
    files::kWork2,
    files::kIni,
    files::kAdvisor,
    files::kUntitled,
    files::kPrescription,
    files::kWizardLog,
});

// The working files that the user may not pick for files of his own.
const std::vector<std::string_view>& reserved() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n(kProgramFiles.begin(), kProgramFiles.end());
    n.insert(n.end(), groupsFiles().begin(), groupsFiles().end());
    for (const std::string& w : allRunWrites())
      if (std::find(n.begin(), n.end(), w) == n.end()) n.emplace_back(w);
    return n;
  }();
  return names;
}

// Every hidden file and folder of the program starts so: the lock files, the error report's
// room, the kept reports' folders, a file being written (".fenwix5~RESULT.TXT.a1B2c3"). No
// name the user gives may take one, in any letter case.
constexpr std::string_view kHiddenNameStart = ".fenwix5";
static_assert(std::string_view(files::kRunLock).starts_with(kHiddenNameStart));
static_assert(std::string_view(files::kProgramLock).starts_with(kHiddenNameStart));
static_assert(std::string_view(files::kKeptOutputs).starts_with(kHiddenNameStart));
static_assert(std::string_view(files::kErrorReserve).starts_with(kHiddenNameStart));

constexpr auto kRunFiles = std::to_array<std::string_view>(
    {files::kWork, files::kWork2, files::kResult, files::kGraphRow, files::kGraphCol});

std::string decimal(std::uint64_t v) {
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

}  // namespace

NumberLocale SystemNumberLocale() {
  const std::lconv* lc = std::localeconv();
  NumberLocale n;
  if (lc && lc->decimal_point && lc->decimal_point[0] && !lc->decimal_point[1])
    n.decimal = lc->decimal_point[0];
  if (lc && lc->thousands_sep && lc->thousands_sep[0] && !lc->thousands_sep[1])
    n.thousands = lc->thousands_sep[0];
  return n;
}

std::string PointToDecimalSeparator(std::string_view text, char decimal) {
  return replaced(text, '.', decimal);
}
std::string DecimalSeparatorToPoint(std::string_view text, char decimal) {
  return replaced(text, decimal, '.');
}

std::string FileNamePart(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderPart(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

void SetDefaultPath(PathDefaults& d, std::string_view file) { d.DefaultPath = FolderPart(file); }

std::string GetDefaultPath(const PathDefaults& d) {
  return d.DefaultPath.empty() ? d.StartInFolder : d.DefaultPath;
}

std::string HistoryFolder(const PathDefaults& d, std::span<const std::string> history) {
  return history.empty() ? GetDefaultPath(d) : FolderPart(history.front());
}

std::string HistoryFileName(std::span<const std::string> history) {
  return history.empty() ? std::string() : FileNamePart(history.front());
}

std::string FolderOfFile(const PathDefaults& d, std::string_view path) {
  return path.empty() ? GetDefaultPath(d) : FolderPart(path);
}

std::string NameWithoutExt(std::string_view path) {
  std::string name = FileNamePart(path);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::span<const std::string_view> ReservedNames() { return reserved(); }

bool IsReservedName(std::string_view path) {
  const std::string name = upperCased(FileNamePart(path));
  if (name.starts_with(upperCased(kHiddenNameStart))) return true;
  for (std::string_view r : reserved())
    if (upperCased(r) == name) return true;
  return false;
}

platform::Links LinksFor(std::string_view path) {
  return IsReservedName(path) || files::IsWorkingFileName(FileNamePart(path))
             ? platform::Links::Replace
             : platform::Links::WriteThrough;
}

std::string ReservedNameMessage(std::string_view path) {
  return upperCased(FileNamePart(path)) + " is a reserved name used by FENWIX.\n" +
         "Do you wish to select another file?";
}

bool IsRunFile(std::string_view path) {
  const std::string name = FileNamePart(path);
  for (std::string_view r : kRunFiles)
    if (r == name) return true;
  return false;
}

std::string RunFileCopyMessage(std::string_view path) {
  const std::string name = FileNamePart(path);
  return name + " is a reserved filename used by FENWIX.\nDo you wish to copy " + name +
         " to another file?";
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec) && !ec) return true;
  fs::path na = fs::absolute(a, ec).lexically_normal();
  fs::path nb = fs::absolute(b, ec).lexically_normal();
  if (na == nb) return true;
  // A folder given with its "/" names the folder itself.
  if (!na.has_filename()) na = na.parent_path();
  if (!nb.has_filename()) nb = nb.parent_path();
  // Names in one folder that the disk takes for one name (another letter case, where it
  // ignores case) are one file, whatever inode numbers it gives each spelling (exFAT through
  // FUSE gives each its own): the disk is asked. The folders too may be spelt so. Two names of
  // ASCII alone that differ in more than letter case are two on every disk, and need no folder
  // compared.
  const std::string fa = na.filename().string(), fb = nb.filename().string();
  if (na == nb || na.parent_path() == na || nb.parent_path() == nb ||
      !platform::MayBeOneName(fa, fb) || !SameFile(na.parent_path(), nb.parent_path()))
    return na == nb;
  return fa == fb || platform::SameNameThere(na.parent_path(), fa, fb);
}

bool FileInUse(const std::filesystem::path& path, std::span<const std::string> openFiles) {
  for (const std::string& f : openFiles)
    if (!f.empty() && SameFile(path, f)) return true;
  return false;
}

std::string FileInUseMessage(std::string_view path) {
  return std::string(path) +
         "\nis currently in use by FENWIX.\nDo you wish to select another file?";
}

bool IsLargeFile(std::uint64_t size) { return size > kLargeFileLimit; }

std::string LargeFileMessage(std::string_view path, std::uint64_t size) {
  return std::string(path) + "\nis " + decimal(size / kLargeFileUnit) +
         " MB in size and will load slowly.\nDo you want to continue to open the file?";
}

bool AppendFile(const std::filesystem::path& source, const std::filesystem::path& target,
                std::string* why) {
  const auto stopped = [why](const std::filesystem::path& file, const std::string& reason) {
    if (why) *why = file.string() + ": " + reason;
    return false;
  };
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(target, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return stopped(target, ec.message());
  if (!std::filesystem::exists(status))  // the target must exist
    return stopped(target, std::generic_category().message(ENOENT));
  if (std::filesystem::is_directory(status))
    return stopped(target, std::generic_category().message(EISDIR));
  if (!std::filesystem::is_regular_file(status)) return stopped(target, "not a file");
  const auto bytes = platform::ReadWholeFile(source);
  if (!bytes) return stopped(source, "it could not be read");
  if (const platform::WriteFailure failed = platform::AppendReplacing(target, *bytes))
    return stopped(target, failed.reason());
  return true;
}

std::string FileDateStamp(const std::filesystem::path& path) {
  const auto t = platform::FileTime(path);
  return t ? decimal(*t) : std::string("0");
}

std::string FileAccessErrorMsg(std::string_view file) {
  return "File access error " + std::string(file);
}

std::string CouldNotAppendMsg(std::string_view file, std::string_view why) {
  std::string text = "Could not append\n\n" + std::string(file);
  if (!why.empty()) text += "\n\n" + std::string(why);
  return text;
}

std::string CategoryLimitMsg(const fw::text::SheetText& columnName) {
  // The name in the worksheets' set, the message in UTF-8 as the screen shows it.
  return "Maximum displayable categories is " + decimal(kMaxCategories) + ".\nThe '" +
         fw::text::toUtf8(columnName) + "' category exceeds that.";
}

}  // namespace fw::model

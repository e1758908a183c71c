// The last run's files kept while a run writes its own (see kept_outputs.h).
//
// The journal, one line each:
//   "fenwix5 kept files 1"
//   "+\t<size>\t<checksum>\t<name>" for a file that was there (its second name sits beside
//                                    the journal), "-\t0\t0\t<name>" for one that was not
//   "end"
// It is "JOURNAL" while the run goes, "JOURNAL.done" once its report stands.
#include "fenwix/model/kept_outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <system_error>

#include "fenwix/formats/engine_files.h"
#include "fenwix/formats/text.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace fw::model {

namespace fs = std::filesystem;

namespace {

constexpr const char* kJournal = "JOURNAL";
constexpr const char* kJournalDone = "JOURNAL.done";
constexpr const char* kJournalNew = "JOURNAL.new";
constexpr const char* kMagic = "fenwix5 kept files 1";
constexpr const char* kEnd = "end";
constexpr const char* kAsideStem = "RESULT-unfinished";
constexpr const char* kAsideExtension = ".TXT";
constexpr int kMaxAside = 1000;

struct Entry {
  std::string name;
  bool present = false;
  std::uint64_t size = 0;
  std::uint64_t sum = 0;
};

std::string errorText(int error) { return std::strerror(error); }

// What is at `p` now: its bytes (a symbolic link: the name it holds), nullopt when nothing
// is there. `other` is set for anything else (a folder), which is never the report's.
std::optional<std::string> contentOf(const fs::path& p, bool* other = nullptr) {
  if (other) *other = false;
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return std::nullopt;
  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    const fs::path to = fs::read_symlink(p, ec);
    return "link:" + to.string();
  }
  if (!S_ISREG(st.st_mode)) {
    if (other) *other = true;
    return std::nullopt;
  }
  return platform::ReadWholeFile(p).value_or(std::string());
}

bool matches(const Entry& e, const fs::path& p) {
  bool other = false;
  const std::optional<std::string> now = contentOf(p, &other);
  if (other) return true;  // a folder at the name: nothing of ours to put there
  if (!e.present) return !now;
  return now && now->size() == e.size && KeptOutputs::checksum(*now) == e.sum;
}

std::string journalText(const std::vector<Entry>& entries) {
  std::string text = std::string(kMagic) + "\n";
  for (const Entry& e : entries)
    text += std::string(e.present ? "+" : "-") + "\t" + std::to_string(e.size) + "\t" +
            std::to_string(e.sum) + "\t" + e.name + "\n";
  return text + kEnd + "\n";
}

std::optional<std::vector<Entry>> readJournal(const fs::path& file) {
  const std::optional<std::string> text = platform::ReadWholeFile(file);
  if (!text) return std::nullopt;
  std::vector<Entry> entries;
  bool started = false, ended = false;
  for (const std::string_view line : text::splitLines(*text)) {
    if (ended) return std::nullopt;
    if (!started) {
      if (line != kMagic) return std::nullopt;
      started = true;
      continue;
    }
    if (line == kEnd) {
      ended = true;
      continue;
    }
    Entry e;
    std::string_view rest = line;
    const auto field = [&rest]() {
      const std::size_t tab = rest.find('\t');
      const std::string_view f = rest.substr(0, tab);
      rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
      return f;
    };
    const std::string_view state = field(), size = field(), sum = field();
    if (state != "+" && state != "-") return std::nullopt;
    e.present = state == "+";
    if (std::from_chars(size.data(), size.data() + size.size(), e.size).ec != std::errc() ||
        std::from_chars(sum.data(), sum.data() + sum.size(), e.sum).ec != std::errc())
      return std::nullopt;
    e.name = std::string(rest);
    // Only the working files a report goes with: a name with a folder in it is no entry.
    if (e.name.empty() || e.name.find('/') != std::string::npos || e.name == "." || e.name == "..")
      return std::nullopt;
    entries.push_back(std::move(e));
  }
  if (!ended) return std::nullopt;
  return entries;
}

// A new file `to` holding `bytes`, synced; 0 or the errno.
int writeNewFile(const fs::path& to, std::string_view bytes) {
  if (const int e = platform::FileStep()) return e;
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  int error = platform::FileStep();
  while (error == 0 && !bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      error = errno;
    else
      bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (error == 0) error = platform::FileStep();
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// The journal written beside its name, synced, and renamed to it; 0 or the errno.
int writeJournal(const fs::path& dir, const std::string& text) {
  const fs::path part = dir / kJournalNew;
  int error = writeNewFile(part, text);
  if (error == 0) error = platform::RenameFile(part, dir / kJournal);
  if (error == 0) error = platform::SyncFolder(dir);
  return error;
}

// A new file `to` with the bytes of `from`, synced; 0 or the errno.
int copyBytes(const fs::path& from, const fs::path& to) {
  const std::optional<std::string> bytes = platform::ReadWholeFile(from);
  if (!bytes) return errno ? errno : EIO;
  return writeNewFile(to, *bytes);
}

// RESULT.TXT under a name of its own that nothing has yet; the name, or empty.
std::string setAside(const fs::path& folder) {
  for (int k = 1; k <= kMaxAside; ++k) {
    const std::string name =
        std::string(kAsideStem) + (k == 1 ? "" : std::to_string(k)) + kAsideExtension;
    // A name an interrupted restore gave it already is used again, not a second one.
    const platform::FileStamp report = platform::StampOf(folder / files::kResult);
    const platform::FileStamp there = platform::StampOf(folder / name);
    if (there.present && there.device == report.device && there.inode == report.inode) return name;
    if (there.present) continue;
    const int e = platform::LinkFile(folder / files::kResult, folder / name);
    if (e == 0) return name;
    if (e != EEXIST) return {};
  }
  return {};
}

// The working folder as the journal's entries were: each kept file back, each file of
// the run where none was removed. Every step may be done again.
bool putBack(const fs::path& folder, const fs::path& dir, const std::vector<Entry>& entries,
             std::string* aside) {
  for (const Entry& e : entries) {
    const fs::path target = folder / e.name;
    if (matches(e, target)) continue;
    // No report before: the run's own (unfinished) report stays, showing how far it came.
    if (e.name == files::kResult && !e.present) continue;
    bool other = false;
    if (e.name == files::kResult && contentOf(target, &other)) {
      // Never lost: the differing report keeps a name of its own before the kept one goes back.
      const std::string name = setAside(folder);
      if (name.empty()) return false;
      if (aside) *aside = name;
    }
    const int error =
        e.present ? platform::RenameFile(dir / e.name, target) : platform::RemoveFile(target);
    if (error != 0) return false;
  }
  return platform::SyncFolder(folder) == 0;
}

// The kept names, the journal (`journal`) and the folder gone: only what the journal lists.
bool drop(const fs::path& dir, const std::vector<Entry>& entries, const char* journal) {
  for (const Entry& e : entries)
    if (e.present && platform::RemoveFile(dir / e.name) != 0) return false;
  if (platform::RemoveFile(dir / journal) != 0) return false;
  return platform::RemoveEmptyFolder(dir) == 0;
}

}  // namespace

const std::vector<std::string>& reportCompanions() { return allReportCompanions(); }

std::uint64_t KeptOutputs::checksum(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

bool KeptOutputs::isKeptFolderName(const std::string& name) {
  constexpr std::string_view prefix = files::kKeptOutputs;
  constexpr std::size_t kRandom = 6;
  if (name.size() != prefix.size() + kRandom || !name.starts_with(prefix)) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

bool KeptOutputs::hold(const std::vector<std::string>& replaced, std::string& why) {
  why.clear();
  const fs::path dir = platform::MakePrivateFolder(folder_, files::kKeptOutputs);
  if (dir.empty()) {
    why = "no folder could be made in " + folder_.string() + ": " + errorText(errno);
    return false;
  }
  platform::MarkOwn(dir);

  std::vector<std::string> names = reportCompanions();
  names.insert(names.begin(), files::kResult);
  std::vector<Entry> entries;
  for (const std::string& name : names) {
    bool other = false;
    const std::optional<std::string> bytes = contentOf(folder_ / name, &other);
    if (other) continue;  // a folder at the name stays where it is, for the engine to report
    Entry e{name, bytes.has_value(), bytes ? bytes->size() : 0, bytes ? checksum(*bytes) : 0};
    entries.push_back(std::move(e));
  }

  // The journal first, durable before anything moves.
  int error = writeJournal(dir, journalText(entries));
  if (error == 0) error = platform::SyncFolder(folder_);
  if (error != 0) {
    why = "could not write to the disk: " + errorText(error);
    platform::RemoveFile(dir / kJournal);
    platform::RemoveFile(dir / kJournalNew);
    platform::RemoveEmptyFolder(dir);
    return false;
  }
  dir_ = dir;
  platform::WriteFailure failure;

  std::error_code ec;
  for (const Entry& e : entries) {
    if (!e.present) continue;
    const fs::path file = folder_ / e.name;
    // The report is copied: it stays in place for the engine (which notes that it kept it),
    // and no writer that writes it in place can reach the kept bytes.
    error = e.name == files::kResult && !fs::is_symlink(fs::symlink_status(file, ec))
                ? copyBytes(file, dir / e.name)
                : platform::LinkFile(file, dir / e.name);
    if (error == EXDEV || error == EPERM || error == EMLINK || error == EOPNOTSUPP) {
      // A disk without second names: a copy, checked against the journal.
      failure = platform::CopyFileReplacing(file, dir / e.name, platform::Links::Replace);
      error = failure ? (failure.code.value() ? failure.code.value() : EIO) : 0;
      if (error == 0 && !matches(e, dir / e.name)) error = EIO;
    }
    if (error == 0 && !matches(e, dir / e.name)) error = EIO;
    if (error == 0 && std::find(replaced.begin(), replaced.end(), e.name) != replaced.end())
      error = platform::RemoveFile(file);
    if (error != 0) {
      why = "could not keep " + file.string() + ": " + errorText(error);
      restore();
      return false;
    }
  }
  return true;
}

bool KeptOutputs::restore(std::string* aside) {
  if (dir_.empty()) return true;
  const std::optional<std::vector<Entry>> entries = readJournal(dir_ / kJournal);
  if (!entries || !putBack(folder_, dir_, *entries, aside) || !drop(dir_, *entries, kJournal))
    return false;
  dir_.clear();
  return true;
}

bool KeptOutputs::commit(std::string& why) {
  why.clear();
  if (dir_.empty()) return true;
  const std::optional<std::vector<Entry>> entries = readJournal(dir_ / kJournal);
  int error = entries ? platform::RenameFile(dir_ / kJournal, dir_ / kJournalDone) : EIO;
  if (error == 0) error = platform::SyncFolder(dir_);
  if (error != 0) {
    // Not marked done (or not durably): the run's files do not stand.
    if (platform::StampOf(dir_ / kJournalDone).present)
      platform::RenameFile(dir_ / kJournalDone, dir_ / kJournal);
    why = "could not record the end of the run: " + errorText(error);
    return false;
  }
  // The run's set stands from here; what is left of the kept one goes with the next run.
  drop(dir_, *entries, kJournalDone);
  dir_.clear();
  return true;
}

KeptOutputs::Settled KeptOutputs::settleAbandoned(const fs::path& folder) {
  Settled settled;
  std::vector<fs::path> dirs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code st;
    if (isKeptFolderName(entry.path().filename().string()) &&
        fs::is_directory(fs::symlink_status(entry.path(), st)))
      dirs.push_back(entry.path());
  }
  for (const fs::path& dir : dirs) {
    if (const auto done = readJournal(dir / kJournalDone)) {
      settled.committed = true;
      if (!drop(dir, *done, kJournalDone)) settled.unfinished = true;
    } else if (const auto open = readJournal(dir / kJournal)) {
      settled.restored = true;
      if (!putBack(folder, dir, *open, &settled.aside) || !drop(dir, *open, kJournal))
        settled.unfinished = true;
    } else if (platform::IsMarkedOwn(dir)) {
      // Made by a run killed before its journal stood: nothing had moved.
      platform::RemoveFile(dir / kJournalNew);
      platform::RemoveEmptyFolder(dir);
    }
  }
  return settled;
}

}  // namespace fw::model

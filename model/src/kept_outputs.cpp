// The last run's files kept while a run writes its own (see kept_outputs.h).
//
// The journal, one line each:
//   "fenwix5 kept files 2"
//   "+\t<size>\t<checksum>\t<name>" for a file that was there (its second name sits beside
//                                    the journal), "-\t0\t0\t<name>" for one that was not
//   "end"
// It is "JOURNAL" while the run goes, "JOURNAL.done" once its report stands. Beside it,
// "WRITTEN" records each file the run put in place in the working folder (see
// platform::SetRunRecord). A journal of the version before ("fenwix5 kept files 1")
// has no such record: it is acted on only where its folder's note proves it made there and
// the report is still the one it kept.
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
#include "fenwix/model/paths.h"
#include "fenwix/platform/file_meta.h"
#include "fenwix/platform/files.h"
#include "fenwix/platform/own_record.h"
#include "fenwix/workfiles.h"

namespace fw::model {

namespace fs = std::filesystem;

namespace {

constexpr const char* kJournal = "JOURNAL";
constexpr const char* kJournalDone = "JOURNAL.done";
constexpr const char* kJournalNew = "JOURNAL.new";
constexpr const char* kMagic = "fenwix5 kept files 2";
constexpr const char* kMagicBefore = "fenwix5 kept files 1";
constexpr const char* kRecord = "WRITTEN";
constexpr const char* kEnd = "end";
constexpr const char* kAsideStem = "RESULT-unfinished";
constexpr const char* kAsideExtension = ".TXT";
// The names the program's one unfinished report may take: the first, or where files of the
// user's hold the first ones, the next free one. Its own is looked for among the first few and
// among those that follow them without a gap; a free name is always found, however many
// files of others (unfinished reports of other users or computers) hold the names before it.
constexpr int kAsideNames = 9;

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

// The file the journal kept, as it kept it, at `p`: its bytes (a link: the name it holds).
bool isKept(const Entry& e, const fs::path& p) {
  bool other = false;
  const std::optional<std::string> now = contentOf(p, &other);
  return now && now->size() == e.size && KeptOutputs::checksum(*now) == e.sum;
}

// What stands at `p` where a kept file was, said as the user sees it.
std::string foundAt(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return "nothing";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISLNK(st.st_mode)) return "a link";
  if (S_ISREG(st.st_mode)) return "a file with other contents";
  return "something that is not a file";
}

std::string journalText(const std::vector<Entry>& entries) {
  std::string text = std::string(kMagic) + "\n";
  for (const Entry& e : entries)
    text += std::string(e.present ? "+" : "-") + "\t" + std::to_string(e.size) + "\t" +
            std::to_string(e.sum) + "\t" + e.name + "\n";
  return text + kEnd + "\n";
}

// The names a journal may list: RESULT.TXT and the report companions of the table.
bool keptName(const std::string& name) {
  const std::vector<std::string>& companions = reportCompanions();
  return name == files::kResult ||
         std::find(companions.begin(), companions.end(), name) != companions.end();
}

struct Journal {
  int version = 0;
  std::vector<Entry> entries;
};

std::optional<Journal> readJournal(const fs::path& file) {
  const std::optional<std::string> text = platform::ReadWholeFile(file);
  if (!text) return std::nullopt;
  Journal journal;
  std::vector<Entry>& entries = journal.entries;
  bool ended = false;
  for (const std::string_view line : text::splitLines(*text)) {
    if (ended) return std::nullopt;
    if (journal.version == 0) {
      if (line != kMagic && line != kMagicBefore) return std::nullopt;
      journal.version = line == kMagic ? 2 : 1;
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
    // Only the report and the files that go with a report, as the table of the engines'
    // files names them: a journal that names any other file is none of the program's.
    if (!keptName(e.name)) return std::nullopt;
    entries.push_back(std::move(e));
  }
  if (!ended) return std::nullopt;
  return journal;
}

// What the run's record (kRecord) says it put in place: each name with the sizes and
// checksums of its files, and the names it wrote in place (any bytes).
struct Written {
  std::vector<Entry> files;
  std::vector<std::string> inPlace;
  bool holds(const std::string& name, const std::string& bytes) const {
    if (std::find(inPlace.begin(), inPlace.end(), name) != inPlace.end()) return true;
    return std::any_of(files.begin(), files.end(), [&](const Entry& e) {
      return e.name == name && e.size == bytes.size() && e.sum == KeptOutputs::checksum(bytes);
    });
  }
};

Written readRecord(const fs::path& file) {
  Written written;
  const std::optional<std::string> text = platform::ReadWholeFile(file);
  if (!text) return written;
  for (std::string_view line : text::splitLines(*text)) {
    const std::size_t t1 = line.find('\t');
    const std::size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string_view::npos) continue;  // a line cut short by a kill
    Entry e;
    e.name = std::string(line.substr(t2 + 1));
    if (line.substr(0, t1) == "*") {
      written.inPlace.push_back(e.name);
      continue;
    }
    const std::string_view size = line.substr(0, t1), sum = line.substr(t1 + 1, t2 - t1 - 1);
    if (std::from_chars(size.data(), size.data() + size.size(), e.size).ec != std::errc() ||
        std::from_chars(sum.data(), sum.data() + sum.size(), e.sum).ec != std::errc())
      continue;
    written.files.push_back(std::move(e));
  }
  return written;
}

// The files of the user's that the record `file` says the run put in place (see
// KeptOutputs::outputsWritten): in `folder` while they hold what it wrote, elsewhere as
// recorded. Lines whose end a kill cut off name nothing.
std::vector<fs::path> outputsIn(const fs::path& folder, const fs::path& file) {
  std::vector<fs::path> outputs;
  const std::optional<std::string> text = platform::ReadWholeFile(file);
  std::string_view rest = text ? std::string_view(*text) : std::string_view();
  for (std::size_t nl = rest.find('\n'); nl != std::string_view::npos; nl = rest.find('\n')) {
    const std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl + 1);
    const std::size_t t1 = line.find('\t');
    const std::size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string_view::npos || line.substr(0, t1) == "*") continue;
    const std::string name(line.substr(t2 + 1));
    const fs::path path = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
    if (name.empty() || files::IsWorkingFileName(path.filename().string()) ||
        IsReservedName(path.filename().string()) ||
        std::find(outputs.begin(), outputs.end(), path) != outputs.end())
      continue;
    if (!fs::path(name).is_absolute()) {
      Entry e;
      const std::string_view size = line.substr(0, t1), sum = line.substr(t1 + 1, t2 - t1 - 1);
      if (std::from_chars(size.data(), size.data() + size.size(), e.size).ec != std::errc() ||
          std::from_chars(sum.data(), sum.data() + sum.size(), e.sum).ec != std::errc())
        continue;
      e.present = true;
      if (!isKept(e, path)) continue;  // its rename never came, or the file changed since
    }
    outputs.push_back(path);
  }
  return outputs;
}

// True when every file the journal names is still what its own run left in `folder`: the
// file it kept, none, or (in a journal with a record) a file the run recorded before it put
// it in place. A file of a later run, or one the user saved since, proves it is not; a
// journal of the version before is judged by the report alone (a later run that put its set
// in place put a report of its own there).
bool leftAsItsRunLeft(const fs::path& folder, const fs::path& dir, const Journal& journal) {
  const Written written = readRecord(dir / kRecord);
  for (const Entry& e : journal.entries) {
    if (journal.version < 2) {
      if (e.name == files::kResult && !matches(e, folder / e.name)) return false;
      continue;
    }
    bool other = false;
    const std::optional<std::string> now = contentOf(folder / e.name, &other);
    if (other || !now) continue;
    if (e.present && now->size() == e.size && KeptOutputs::checksum(*now) == e.sum) continue;
    if (!written.holds(e.name, *now)) return false;
  }
  return true;
}

void recordRunWrites(const fs::path& record) { platform::SetRunRecord(record); }
void stopRecording() { platform::SetRunRecord({}); }

// A new file `to` holding `bytes`, synced; 0 or the errno. With `like`, it takes that file's
// mode and modification time, and its owner where the process may give it (root may), so that
// a kept copy put back is the file as it was.
int writeNewFile(const fs::path& to, std::string_view bytes, const struct stat* like = nullptr) {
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
  if (error == 0 && like) {
    static_cast<void>(::fchown(fd, like->st_uid, like->st_gid));  // refused unless we may
    error = platform::SetFileTimes(fd, like->st_atim, like->st_mtim);
    if (error == 0) error = platform::SetFileMode(fd, like->st_mode);
  }
  if (error == 0) error = platform::FileStep();
  if (error == 0) error = platform::SyncOpenFile(fd);
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// The journal written beside its name, synced, and renamed to it; 0 or the errno, with `at`
// the file or folder the step that failed wrote.
int writeJournal(const fs::path& dir, const std::string& text, fs::path& at) {
  const fs::path part = dir / kJournalNew;
  at = part;
  int error = writeNewFile(part, text);
  if (error == 0) error = platform::RenameFile(part, at = dir / kJournal);
  if (error == 0) error = platform::SyncFolder(at = dir);
  return error;
}

// A new file `to` with the bytes, mode, modification time and (where it may) owner of
// `from`, synced; 0 or the errno.
int copyBytes(const fs::path& from, const fs::path& to) {
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0) return errno;
  const std::optional<std::string> bytes = platform::ReadWholeFile(from);
  if (!bytes) return errno ? errno : EIO;
  return writeNewFile(to, *bytes, &st);
}

// What the note of an unfinished report holds: the size and checksum of its bytes, so that a
// file the user saved at its name since is never taken for it.
std::string asideTag(const std::string& bytes) {
  return std::to_string(bytes.size()) + " " + std::to_string(KeptOutputs::checksum(bytes));
}

// RESULT.TXT (`report` its bytes) moved to the program's one unfinished report, which it
// replaces: the name that holds the program's own (noted with its bytes), else the first
// free one; a file of the user's at such a name is never written over nor removed. The
// name, or empty with `error` set.
std::string setAside(const fs::path& folder, const std::string& report, int& error) {
  std::string own, free, ownTag;
  bool taken = true;
  for (int k = 1; own.empty() && (k <= kAsideNames || taken); ++k) {
    const std::string name =
        std::string(kAsideStem) + (k == 1 ? "" : std::to_string(k)) + kAsideExtension;
    bool other = false;
    const std::optional<std::string> there = contentOf(folder / name, &other);
    taken = other || there.has_value();
    if (other) continue;
    const std::optional<std::string> noted = platform::NotedTag(folder / name);
    if (there && noted) {
      // The note names the bytes the program put there, and while it replaces them, the
      // bytes it puts there next as well.
      const std::string tag = asideTag(*there);
      for (std::string_view rest = *noted; !rest.empty() && own.empty();) {
        const std::size_t bar = rest.find(';');
        if (rest.substr(0, bar) == tag) {
          own = name;
          ownTag = tag;
        }
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
      }
    }
    if (!there && free.empty()) free = name;
  }
  const std::string name = own.empty() ? free : own;
  error = name.empty() ? EEXIST : 0;
  // Noted before it has the name, so that a kill between the two leaves it the program's.
  if (error == 0)
    error =
        platform::NoteOwn(folder / name, asideTag(report) + (ownTag.empty() ? "" : ";" + ownTag));
  if (error == 0) error = platform::RenameFile(folder / files::kResult, folder / name);
  return error == 0 ? name : std::string();
}

// The working folder as the journal's entries were: each kept file back, each file of
// the run where none was removed. Every step may be done again. A kept file lost from `dir`
// since (a cleaner, a sync tool) cannot come back: the run's file of that name goes all the
// same, so that none passes for the last set's, and the name is added to `missing`; the rest
// of the set comes back.
bool putBack(const fs::path& folder, const fs::path& dir, const std::vector<Entry>& entries,
             std::string* aside, KeptOutputs::Lost& lost) {
  for (const Entry& e : entries) {
    const fs::path target = folder / e.name;
    if (matches(e, target)) {
      if (e.present) lost.restBack = true;
      continue;
    }
    // No report before: the run's own (unfinished) report stays, showing how far it came.
    if (e.name == files::kResult && !e.present) continue;
    bool other = false;
    if (e.name == files::kResult) {
      if (const std::optional<std::string> report = contentOf(target, &other)) {
        // Never lost: the differing report becomes the one unfinished report before the kept
        // one goes back.
        int error = 0;
        const std::string name = setAside(folder, *report, error);
        if (name.empty()) return false;
        if (aside) *aside = name;
      }
    }
    struct stat st {};
    const fs::path kept = dir / e.name;
    const bool gone = e.present && ::lstat(kept.c_str(), &st) != 0 && errno == ENOENT;
    // Something other than the file kept (a folder put there from outside) is never put back.
    const bool replaced = e.present && !gone && !isKept(e, kept);
    if (gone) lost.names.push_back(e.name);
    if (replaced) lost.replaced.push_back({e.name, foundAt(kept)});
    if (e.present && !gone && !replaced) lost.restBack = true;
    const int error = e.present && !gone && !replaced ? platform::RenameFile(kept, target)
                                                      : platform::RemoveFile(target);
    if (error != 0) return false;
  }
  return platform::SyncFolder(folder) == 0;
}

// The folder `dir` and its note gone. A folder that holds more than the program put there
// (a file of the user's) stays as it is, no longer the program's: no run acts on it again.
bool dropFolder(const fs::path& dir) {
  const int error = platform::RemoveEmptyFolder(dir);
  if (error != 0 && error != ENOTEMPTY && error != EEXIST) return false;
  return platform::ForgetOwn(dir) == 0;
}

// True when the folder `dir` dropped is still there: it holds a file that is not the
// program's, and stays as it is.
bool folderStays(const fs::path& dir) {
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0;
}

// The kept names, the journal (`journal`) and the folder gone: only what the journal lists.
bool drop(const fs::path& dir, const std::vector<Entry>& entries, const char* journal,
          const std::vector<KeptOutputs::Replaced>& found = {}) {
  // What was found in place of a kept file (put there from outside) is not the program's: it
  // stays, and the folder with it; so does anything at a kept name that is not a file (a
  // folder). A file of the program's own there (a copy cut short by a kill) goes.
  for (const Entry& e : entries) {
    if (!e.present) continue;
    if (std::any_of(found.begin(), found.end(),
                    [&](const KeptOutputs::Replaced& r) { return r.name == e.name; }))
      continue;
    struct stat st {};
    if (::lstat((dir / e.name).c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
      continue;
    if (platform::RemoveFile(dir / e.name) != 0) return false;
  }
  // The record last: while the journal stands, it proves the run's files still in place.
  if (platform::RemoveFile(dir / journal) != 0) return false;
  if (platform::StampOf(dir / kRecord).present && platform::RemoveFile(dir / kRecord) != 0)
    return false;
  return dropFolder(dir);
}

// A kept folder `dir` made for `folder` whose keeping stopped at entry `failed`, undone.
// Nothing of the working folder has moved but the files of `replaced` kept before entry
// `failed`: those go back, and the rest of the kept folder goes, its copies and second names
// included. The files in place are never judged by the bytes read when they were kept: a disk
// that serves back other bytes than it was given (one file under two spellings through FUSE)
// would have them set aside or removed. False when a step failed: the journal then stands,
// and restore() puts back what it lists.
bool unkeep(const fs::path& folder, const fs::path& dir, const std::vector<Entry>& entries,
            std::size_t failed, const std::vector<std::string>& replaced) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (!e.present) continue;
    const fs::path kept = dir / e.name;
    const bool moved =
        i < failed && std::find(replaced.begin(), replaced.end(), e.name) != replaced.end();
    struct stat st {};
    if (!moved && ::lstat(kept.c_str(), &st) != 0 && errno == ENOENT) continue;
    if (!moved && !S_ISREG(st.st_mode)) return false;
    if ((moved ? platform::RenameFile(kept, folder / e.name) : platform::RemoveFile(kept)) != 0)
      return false;
  }
  if (platform::RemoveFile(dir / kJournal) != 0) return false;
  if (platform::StampOf(dir / kRecord).present && platform::RemoveFile(dir / kRecord) != 0)
    return false;
  if (!dropFolder(dir)) return false;
  return true;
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

std::size_t KeptOutputs::longestName() {
  std::size_t inFolder =
      std::max({std::strlen(kJournal), std::strlen(kJournalDone), std::strlen(kJournalNew),
                std::strlen(kRecord), std::strlen(files::kResult)});
  for (const std::string& name : reportCompanions()) inFolder = std::max(inFolder, name.size());
  const std::size_t folder = std::strlen(files::kKeptOutputs) + 6 + 1;
  const std::size_t aside = std::strlen(kAsideStem) + 4 + std::strlen(kAsideExtension);
  return std::max(folder + inFolder, aside);
}

KeptOutputs::~KeptOutputs() {
  // Nothing written after the run is recorded as the run's.
  if (held()) stopRecording();
}

bool KeptOutputs::hold(const std::vector<std::string>& replaced, std::string& why) {
  why.clear();
  // The folder is proved the program's by a note of its path outside it, made before it is:
  // a copy of it elsewhere, or one received with the working folder, is never acted on.
  const fs::path dir = platform::MakeNotedFolder(folder_, files::kKeptOutputs);
  if (dir.empty()) {
    const int error = errno;
    // The record named as it is (XDG_STATE_HOME moves it), so that the user is asked to
    // make the right folder writable.
    const fs::path record = platform::OwnRecordFolder();
    why = "no hidden folder could be made in " + folder_.string() +
          ", and noted as the program's own in the user's record (" +
          (record.empty() ? std::string("none: neither XDG_STATE_HOME nor HOME is set")
                          : record.string()) +
          "): " + errorText(error);
    return false;
  }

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
  fs::path at;
  int error = writeJournal(dir, journalText(entries), at);
  if (error == 0) error = platform::SyncFolder(at = folder_);
  if (error != 0) {
    // The file it stopped at, and why: the disk full by name.
    const bool full = error == ENOSPC || error == EDQUOT;
    why = "could not write " + at.string() + ", the record of the files kept: " +
          (full ? "the disk is full (no room, or no more files can be made)" : errorText(error));
    platform::RemoveFile(dir / kJournal);
    platform::RemoveFile(dir / kJournalNew);
    dropFolder(dir);
    return false;
  }
  dir_ = dir;
  // From here each file the run puts in place in the working folder is recorded first.
  recordRunWrites(dir / kRecord);

  std::error_code ec;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (!e.present) continue;
    const fs::path file = folder_ / e.name;
    // The report is copied: it stays in place for the engine (which notes that it kept it),
    // and no writer that writes it in place can reach the kept bytes.
    error = e.name == files::kResult && !fs::is_symlink(fs::symlink_status(file, ec))
                ? copyBytes(file, dir / e.name)
                : platform::LinkFile(file, dir / e.name);
    // A disk without second names (FAT, exFAT): a copy of the bytes, written under its own
    // name in the kept folder, so that a kill half way leaves nothing but what the journal
    // lists.
    if (error == EXDEV || error == EPERM || error == EMLINK || error == EOPNOTSUPP)
      error = copyBytes(file, dir / e.name);
    if (error == 0 && !matches(e, dir / e.name)) error = EIO;
    if (error == 0 && std::find(replaced.begin(), replaced.end(), e.name) != replaced.end())
      error = platform::RemoveFile(file);
    if (error != 0) {
      why = "could not keep " + file.string() + ": " + errorText(error);
      stopRecording();
      if (unkeep(folder_, dir_, entries, i, replaced))
        dir_.clear();
      else
        restore();
      return false;
    }
  }
  return true;
}

std::vector<fs::path> KeptOutputs::outputsWritten() const {
  return dir_.empty() ? std::vector<fs::path>() : outputsIn(folder_, dir_ / kRecord);
}

std::vector<std::string> KeptOutputs::notInPlace() const {
  std::vector<std::string> names;
  const std::optional<Journal> journal = dir_.empty() ? std::nullopt : readJournal(dir_ / kJournal);
  if (!journal) return heldIn(dir_);
  for (const Entry& e : journal->entries)
    if (e.present && !matches(e, folder_ / e.name) && isKept(e, dir_ / e.name))
      names.push_back(e.name);
  return names;
}

bool KeptOutputs::allInPlace() const {
  const std::optional<Journal> journal = dir_.empty() ? std::nullopt : readJournal(dir_ / kJournal);
  return journal && std::all_of(journal->entries.begin(), journal->entries.end(),
                                [this](const Entry& e) { return matches(e, folder_ / e.name); });
}

bool KeptOutputs::restore(std::string* aside) {
  if (dir_.empty()) return true;
  stopRecording();
  const std::optional<Journal> journal = readJournal(dir_ / kJournal);
  Lost lost;
  lost.dir = dir_;
  if (!journal || !putBack(folder_, dir_, journal->entries, aside, lost) ||
      !drop(dir_, journal->entries, kJournal, lost.replaced))
    return false;
  if (!lost.names.empty() || !lost.replaced.empty()) {
    lost.folderStays = folderStays(dir_);
    lost_ = std::move(lost);
  }
  dir_.clear();
  return true;
}

bool KeptOutputs::commit(std::string& why) {
  why.clear();
  if (dir_.empty()) return true;
  const std::optional<Journal> journal = readJournal(dir_ / kJournal);
  // The file or folder the step stopped at, named with why, as the keeping names its record.
  fs::path at = dir_ / kJournal;
  int error = journal ? platform::RenameFile(at, dir_ / kJournalDone) : EIO;
  if (error == 0) error = platform::SyncFolder(at = dir_);
  if (error != 0) {
    // Not marked done (or not durably): the run's files do not stand.
    if (platform::StampOf(dir_ / kJournalDone).present)
      platform::RenameFile(dir_ / kJournalDone, dir_ / kJournal);
    const bool full = error == ENOSPC || error == EDQUOT;
    why = "could not record the end of the run in " + at.string() +
          ", the record of the files kept: " +
          (full ? "the disk is full (no room, or no more files can be made)" : errorText(error));
    return false;
  }
  // The run's set stands from here; what is left of the kept one goes with the next run.
  stopRecording();
  drop(dir_, journal->entries, kJournalDone);
  dir_.clear();
  return true;
}

namespace {

enum class Fate {
  None,       // not the program's kept folder, or nothing in it to act on
  Drop,       // its run's set stood: the kept files go
  PutBack,    // its run was interrupted: the last set goes back
  Unstarted,  // made by a run killed before its journal stood: nothing had moved
  Left,       // not acted on: the working folder changed since, or its journal is damaged
};

// What a settle does with `dir`, a folder of `folder` named as a kept folder; `journal` is
// its readable journal. A journal with its record is the program's wherever the folder has
// gone (another mount point, another computer, the folder renamed); one of the version before
// only where its note proves it made.
Fate fateOf(const fs::path& folder, const fs::path& dir, std::optional<Journal>& journal) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(dir, ec))) return Fate::None;
  const bool noted = platform::IsNotedOwn(dir);
  if ((journal = readJournal(dir / kJournalDone)))
    return journal->version >= 2 || noted ? Fate::Drop : Fate::None;
  if ((journal = readJournal(dir / kJournal))) {
    if ((journal->version >= 2 || noted) && leftAsItsRunLeft(folder, dir, *journal))
      return Fate::PutBack;
    return Fate::Left;
  }
  // No journal: a run killed before its journal stood (nothing in the folder, or the start
  // of a journal), or one killed while its folder went, after the journal. Any other file in
  // it is a kept file whose journal is damaged. An empty folder is the program's only where
  // its note proves it: a user's folder of such a name stays.
  bool kept = false, started = false, journalThere = false;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    journalThere = journalThere || name == kJournal || name == kJournalDone;
    if (name == kJournalNew) {
      const std::string head = std::string(kMagic) + "\n";
      const std::string text = platform::ReadWholeFile(entry.path()).value_or("-");
      started = text.size() <= head.size() ? head.starts_with(text) : text.starts_with(head);
    } else if (name != kRecord) {
      kept = true;
    }
  }
  // A folder whose set was settled but that held what others put there (its journal gone, its
  // note forgotten) is no longer the program's: it is never named again.
  if (kept) return noted || journalThere ? Fate::Left : Fate::None;
  return noted || started ? Fate::Unstarted : Fate::None;
}

std::vector<fs::path> keptFolders(const fs::path& folder) {
  std::vector<fs::path> dirs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (KeptOutputs::isKeptFolderName(entry.path().filename().string()))
      dirs.push_back(entry.path());
  std::sort(dirs.begin(), dirs.end());
  return dirs;
}

}  // namespace

bool KeptOutputs::setLeft(const fs::path& folder) {
  for (const fs::path& dir : keptFolders(folder)) {
    std::optional<Journal> journal;
    const Fate fate = fateOf(folder, dir, journal);
    if (fate == Fate::Drop || fate == Fate::PutBack || fate == Fate::Unstarted) return true;
  }
  return false;
}

std::vector<std::string> KeptOutputs::heldIn(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != kJournal && name != kJournalDone && name != kJournalNew && name != kRecord)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool KeptOutputs::anyKept(const fs::path& folder) { return !keptFolders(folder).empty(); }

KeptOutputs::Settled KeptOutputs::settleAbandoned(const fs::path& folder) {
  Settled settled;
  for (const fs::path& dir : keptFolders(folder)) {
    std::optional<Journal> journal;
    const Fate fate = fateOf(folder, dir, journal);
    // A kept folder known by what it holds is first noted where it is now, so that a kill
    // while it goes leaves nothing (an empty folder at the last) that is not proved ours.
    const auto pending = [&] {
      settled.unfinished = true;
      settled.pending.push_back({dir, fate == Fate::PutBack});
    };
    if ((fate == Fate::Drop || fate == Fate::PutBack) && !platform::IsNotedOwn(dir) &&
        platform::NoteOwn(dir) != 0) {
      pending();
      continue;
    }
    switch (fate) {
      case Fate::None:
        break;
      case Fate::Drop:
        settled.committed = true;
        if (!drop(dir, journal->entries, kJournalDone)) pending();
        break;
      case Fate::PutBack: {
        settled.restored = true;
        for (const Entry& e : journal->entries)
          settled.lastSetHeld = settled.lastSetHeld || e.present;
        for (const fs::path& out : outputsIn(folder, dir / kRecord))
          if (std::find(settled.outputs.begin(), settled.outputs.end(), out) ==
              settled.outputs.end())
            settled.outputs.push_back(out);
        Lost lost;
        lost.dir = dir;
        if (!putBack(folder, dir, journal->entries, &settled.aside, lost) ||
            !drop(dir, journal->entries, kJournal, lost.replaced)) {
          pending();
        } else if (!lost.names.empty() || !lost.replaced.empty()) {
          lost.folderStays = folderStays(dir);
          settled.lost.push_back(std::move(lost));
        }
        break;
      }
      case Fate::Unstarted:
        if (platform::RemoveFile(dir / kJournalNew) != 0 ||
            platform::RemoveFile(dir / kRecord) != 0 || !dropFolder(dir))
          pending();
        break;
      case Fate::Left:
        settled.left.push_back(dir);
        break;
    }
  }
  return settled;
}

}  // namespace fw::model

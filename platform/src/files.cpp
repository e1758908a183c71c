// File times, whole-file reading, whole-file replacement, the full-disk probe and the room
// held for a report on POSIX (see files.h).
#include "fenwix/platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "disk_probe.h"
#include "fenwix/platform/channel.h"
#include "fenwix/platform/file_meta.h"
#include "fenwix/platform/letter_case.h"
#include "fenwix/platform/own_record.h"
#include "fenwix/platform/scratch.h"
#include "fenwix/platform/test_switches.h"

namespace fw::platform {
namespace {

namespace fs = std::filesystem;
using Step = WriteFailure::Step;

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kNanosecondsPerTick = 100;
constexpr std::size_t kBufferSize = 1u << 16;   // bytes gathered before a write
constexpr int kMaxLinks = 40;                   // as the kernel's own limit on link chains
constexpr std::size_t kMaxTemporaryStem = 200;  // leaves room for the suffix under NAME_MAX

// The mark the program puts on the hidden files it makes for itself (a replacement being
// written, the room held for an error report, the list of folders elsewhere): only a file
// that carries it is ever removed as ours, never a user's file that merely has such a name.
// It is an extended attribute where the file system keeps them; where it keeps none (FAT,
// exFAT), or for a folder whose proof must not travel with a copy, the mark is a note of the
// path in the user's own record, outside the folder (see NoteOwn).
constexpr const char* kOwnMark = "user.fenwix5";
constexpr char kOwnMarkValue = '1';

// The name a replacement of the file `name` is written under, before its random tail: our
// prefix and the name, cut to kMaxTemporaryStem bytes at a character's start (a disk that
// stores names as UTF-16, exFAT, refuses half a character).
std::string replacementStem(std::string_view name) {
  std::string stem = kReplacementPrefix + std::string(name);
  if (stem.size() <= kMaxTemporaryStem) return stem;
  std::size_t cut = kMaxTemporaryStem;
  while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
  stem.resize(cut);
  return stem;
}

// The disk the tests make of this one: no second names, unnamed files or marks (as on FAT).
bool plainDisk() {
  const char* v = TestSwitch(kPlainDiskVariable);
  return v && *v && std::string_view(v) != "0";
}

// The disk the tests make of this one that keeps no birth times either (as exFAT through FUSE,
// ramfs or NFSv3): what the layer asks of a file's identity leaves them out.
bool birthlessDisk() {
  const char* v = TestSwitch(kPlainDiskVariable);
  return v && std::string_view(v) == kPlainDiskWithoutBirthTimes;
}

// The birth time statx gave, where the disk keeps one (and the test disk is not one without).
bool bornAt(const struct statx& sx, std::int64_t& seconds, std::uint32_t& nanoseconds) {
  if ((sx.stx_mask & STATX_BTIME) == 0 || birthlessDisk()) return false;
  seconds = sx.stx_btime.tv_sec;
  nanoseconds = sx.stx_btime.tv_nsec;
  return true;
}

// The disk the tests make of this one that keeps no modes and ignores a time left out, as FAT
// and exFAT through FUSE do: the errno its mode changes fail with, 0 for a disk of its own.
// The errno a test disk's variable names: one of the errors a disk may answer a change of a
// file's mode or times with; ENOSYS for "1" or a name not among them, 0 when unset or "0".
int testDiskError(TestSwitchName variable) {
  const char* v = TestSwitch(variable);
  if (!v || !*v || std::string_view(v) == "0") return 0;
  const std::string_view name(v);
  for (const auto& [known, error] :
       {std::pair{"ENOSYS", ENOSYS}, std::pair{"EPERM", EPERM}, std::pair{"EACCES", EACCES},
        std::pair{"EINVAL", EINVAL}, std::pair{"ENOTSUP", ENOTSUP}, std::pair{"EIO", EIO},
        std::pair{"EROFS", EROFS}})
    if (name == known) return error;
  return ENOSYS;
}

int modelessDisk() { return testDiskError(kModelessDiskVariable); }

bool markOwn(int fd) {
  return !plainDisk() && ::fsetxattr(fd, kOwnMark, &kOwnMarkValue, 1, 0) == 0;
}

bool markedOwn(int fd) {
  char value = 0;
  return !plainDisk() && ::fgetxattr(fd, kOwnMark, &value, 1) == 1 && value == kOwnMarkValue;
}

// The folder of the user's record of the program's own files: $XDG_STATE_HOME/fenwix5/own,
// or ~/.local/state/fenwix5/own; empty when neither can be named.
fs::path ownRecordFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state && fs::path(state).is_absolute()) return fs::path(state) / "fenwix5" / "own";
  const char* home = std::getenv("HOME");
  if (home && *home && fs::path(home).is_absolute())
    return fs::path(home) / ".local" / "state" / "fenwix5" / "own";
  return {};
}

// The path a note names: absolute, its folder with every link resolved, the name itself as
// it stands (a note is of the entry, whatever it holds).
std::string ownKey(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec).lexically_normal();
  fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
  if (ec) folder = absolute.parent_path();
  return (folder / absolute.filename()).string() + "\n";
}

std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// The folder a path lies in, as its note spells it ("/" for one at the top).
std::string_view folderOfPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string_view::npos ? std::string_view("/")
                                                       : path.substr(0, slash);
}

// The start of the names of the notes of the paths in `folder`: its hash, 8 hex digits, and '-'.
std::string folderNoteStart(std::string_view folder) {
  const std::uint64_t h = fnv1a(folder);
  char start[10] = {};
  std::snprintf(start, sizeof start, "%08llx-",
                static_cast<unsigned long long>((h ^ (h >> 32)) & 0xffffffffull));
  return start;
}

std::string keyHash(std::string_view key) {
  char name[17] = {};
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
  return name;
}

bool pathNoteKey(std::string_view key) { return key.starts_with('/'); }

// The note of `key`: one small file holding the key, named after its 64-bit FNV-1a hash; the
// name of a note of a path starts with the hash of its folder (folderNoteStart), so that the
// sweep of one folder's notes finds them by their names alone, and opens and asks nothing of
// the notes of other folders.
fs::path ownRecord(const std::string& key) {
  const fs::path folder = ownRecordFolder();
  if (folder.empty()) return {};
  if (!pathNoteKey(key)) return folder / keyHash(key);
  const std::string_view path(key.data(), key.size() - (key.ends_with('\n') ? 1 : 0));
  return folder / (folderNoteStart(folderOfPath(path)) + keyHash(key));
}

// Where earlier versions kept the note of the path `key`: a name of its hash alone. Such a note
// is still read where there is none at the name ownRecord gives, and goes with it; empty for a
// key of any other kind, whose note has kept its name.
fs::path earlierRecord(const std::string& key) {
  const fs::path folder = ownRecordFolder();
  if (folder.empty() || !pathNoteKey(key)) return {};
  return folder / keyHash(key);
}

bool hexDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// A note's name: "<16 hex digits>", or for a note of a path, "<8 hex digits>-<16 hex digits>".
bool isNoteName(std::string_view name) {
  if (name.size() == 16) return hexDigits(name);
  return name.size() == 25 && name[8] == '-' && hexDigits(name.substr(0, 8)) &&
         hexDigits(name.substr(9));
}

// Whether `file` is a note's own name for `key` (now or as earlier versions named it).
bool namedFor(const std::string& key, const fs::path& file) {
  return file == ownRecord(key) || (pathNoteKey(key) && file == earlierRecord(key));
}

// A note being written: "<note>.XXXXXX" beside it, locked while it is written, so that one
// a killed writer left is told from one being written (SweepOwnNotes).
bool isNoteTemporary(std::string_view name) {
  constexpr std::size_t kRandom = 6;
  if (name.size() < kRandom + 1 || name[name.size() - kRandom - 1] != '.') return false;
  const std::string_view tail = name.substr(name.size() - kRandom);
  return isNoteName(name.substr(0, name.size() - kRandom - 1)) &&
         std::all_of(tail.begin(), tail.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// What a note held when this process last read it, and which file that was: a note is never
// changed in place (writeNote renames a new file over it), so while the file at its name is
// the same one, unchanged (its inode, size and change time), what it holds is known without
// opening it again. A run asks the same notes many times (every sweep reads the whole record,
// and a note of an identity sends it to the note of the path it names): with many notes of
// other folders, those opens would be most of the run's fixed cost. Only a note changed
// kSettledNoteAge before it was read is kept: the disk stamps a change from a coarse clock, and
// a file made at the name since, which may get the inode of one removed, then has a later time
// of change than the one kept, whatever its size.
struct KnownNote {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::timespec changed{};
  std::string text;
};
std::mutex g_knownNotesGuard;
std::map<std::string, KnownNote> g_knownNotes;

bool sameFile(const KnownNote& known, const struct stat& st) {
  return known.device == st.st_dev && known.inode == st.st_ino && known.size == st.st_size &&
         known.changed.tv_sec == st.st_ctim.tv_sec && known.changed.tv_nsec == st.st_ctim.tv_nsec;
}

// What the note file `file` holds, nullopt when it is not there, cannot be read, or is no plain
// file (a link, a pipe: never a note, and never followed or waited on); `st` gets what lstat
// gives of it (the time it was written). Opened only when this process has not read that very
// file yet. A file too long for a note is read as it stands every time (the callers' own
// checks then refuse it).
std::optional<std::string> noteFileText(const fs::path& file, struct stat& st) {
  constexpr off_t kLongestNote = 16384;
  const std::int64_t readAt = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
  if (::lstat(file.c_str(), &st) != 0) {
    const std::lock_guard<std::mutex> lock(g_knownNotesGuard);
    g_knownNotes.erase(file.string());
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  const bool plain = st.st_size <= kLongestNote;
  if (plain) {
    const std::lock_guard<std::mutex> lock(g_knownNotesGuard);
    if (const auto it = g_knownNotes.find(file.string());
        it != g_knownNotes.end() && sameFile(it->second, st))
      return it->second.text;
  }
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat opened {};
  std::string text;
  bool failed = ::fstat(fd, &opened) != 0;
  char chunk[4096];
  for (ssize_t n; !failed && (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      failed = true;
    else
      text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (failed || !S_ISREG(opened.st_mode)) return std::nullopt;
  st = opened;
  if (plain && text.size() == static_cast<std::size_t>(opened.st_size) &&
      opened.st_ctim.tv_sec + kSettledNoteAge <= readAt) {
    const std::lock_guard<std::mutex> lock(g_knownNotesGuard);
    g_knownNotes[file.string()] =
        KnownNote{opened.st_dev, opened.st_ino, opened.st_size, opened.st_ctim, text};
  }
  return text;
}
std::optional<std::string> noteFileText(const fs::path& file) {
  struct stat st {};
  return noteFileText(file, st);
}

// One note: the file ownRecord(key) holding `key` and `tag`. Written whole beside the note
// and renamed over it, so that a kill at any moment leaves the note before or the new one,
// never an empty or half note. A `durable` note (one made before the entry it proves) has
// its bytes synced before it has its name; its name reaches the disk with the journal of the
// file system before the entry made after it does (ext4, XFS and btrfs keep that order), so
// its folder is not synced. A note made once its entry is there needs no sync: the note
// made before proves the entry meanwhile.
int writeNoteOnce(const fs::path& record, const std::string& text, bool durable) {
  std::error_code ec;
  fs::create_directories(record.parent_path(), ec);
  if (ec) return ec.value();
  std::string temp = record.string() + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  static_cast<void>(::fcntl(fd, F_OFD_SETLK, &lk));
  int error = 0;
  for (std::string_view rest = text; error == 0 && !rest.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      error = errno;
    else
      rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (error == 0 && durable) error = SyncOpenFile(fd, true);
  if (error == 0 && ::rename(temp.c_str(), record.c_str()) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) static_cast<void>(RemoveFile(temp));
  return error;
}

// Times a note is written again when what was written vanished before it had its name.
constexpr int kNoteWriteAttempts = 3;

int writeNote(const std::string& key, std::string_view tag, bool durable = true) {
  const fs::path record = ownRecord(key);
  const std::string text = key + std::string(tag);
  if (record.empty()) return ENOENT;
  // The new note is unlocked for a moment after it is made; a sweep of a version that took it
  // then for one a killed writer left removed it (ENOENT at the rename): written again.
  int error = 0;
  for (int attempt = 0; attempt < kNoteWriteAttempts; ++attempt) {
    error = writeNoteOnce(record, text, durable);
    if (error != ENOENT) break;
  }
  // A note an earlier version kept of the path under its own name is left for the sweep of every
  // folder's notes: while both are there, this one is read, and a kill between the two removals
  // would leave a note that only such a sweep finds.
  return error;
}

int noteOwn(const fs::path& path, std::string_view tag = {}, bool durable = true) {
  return writeNote(ownKey(path), tag, durable);
}

// The file that holds the note of `key`: its own name, or where there is none, the name an
// earlier version gave it; empty when there is neither.
fs::path noteFileOf(const std::string& key) {
  struct stat st {};
  for (const fs::path& file : {ownRecord(key), earlierRecord(key)})
    if (!file.empty() && ::lstat(file.c_str(), &st) == 0) return file;
  return {};
}

// Forgets the note of `key`, at either name: the earlier version's first, which the note at
// its own name stands for meanwhile; 0 or the errno.
int forgetNote(const std::string& key) {
  struct stat st {};
  if (const fs::path earlier = earlierRecord(key);
      !earlier.empty() && ::lstat(earlier.c_str(), &st) == 0)
    if (const int e = RemoveFile(earlier)) return e;
  return RemoveFile(ownRecord(key));
}

// The tag of the note of `key`, nullopt when there is none.
std::optional<std::string> readNote(const std::string& key) {
  const fs::path record = ownRecord(key);
  if (record.empty()) return std::nullopt;
  std::optional<std::string> text = noteFileText(record);
  if (const fs::path earlier = earlierRecord(key); !text && !earlier.empty())
    text = noteFileText(earlier);
  constexpr std::size_t kMostTag = 4200;  // a path as long as the system takes
  if (!text || text->size() < key.size() || text->size() > key.size() + kMostTag ||
      text->compare(0, key.size(), key) != 0)
    return std::nullopt;  // a note of another path under the same hash is not this one's
  return text->substr(key.size());
}

// The tag noted with `path`, nullopt when there is no note of it.
std::optional<std::string> notedTag(const fs::path& path) { return readNote(ownKey(path)); }

// What a note of a made file or folder holds, so that it proves that very one and no other
// later made at its name: "@<device>:<inode>:<birth time>" (the birth time 0 where the file
// system keeps none). Empty when it cannot be asked.
std::string identityTag(int dirfd, const char* path, int flags) {
  struct statx sx {};
  if (::statx(dirfd, path, flags | AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME, &sx) != 0)
    return {};
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
  static_cast<void>(bornAt(sx, seconds, nanoseconds));
  return "@" + std::to_string(::makedev(sx.stx_dev_major, sx.stx_dev_minor)) + ":" +
         std::to_string(sx.stx_ino) + ":" + std::to_string(seconds) + "." +
         std::to_string(nanoseconds);
}
std::string identityOf(int fd) { return identityTag(fd, "", AT_EMPTY_PATH); }
std::string identityAt(const fs::path& path) {
  return identityTag(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW);
}

// A hidden file the program made is noted twice: by its path (with its identity), and by its
// identity alone (with the path it was made at), so that the very file is still known as the
// program's once its folder is renamed or moved, or reached through another mount point,
// where no note of its path is seen (it proves the file only where it keeps the name it was
// made with). The second note is "#<inode>:<birth time>" where the disk keeps birth times,
// which tell this very file from another later given the same inode: the device left out (a
// disk mounted again may get another number). Where it keeps none (exFAT through FUSE, ramfs,
// NFSv3) it is "#<device>:<inode>:0.0": the same inode on the same disk, under the random name
// (or the program's own name) it was made with, while the note stands; a copy is a new file,
// which has another inode for as long as the file copied is there. Empty when the identity
// cannot be read.
std::string fileKey(std::string identity) {
  identity.resize(std::min(identity.size(), identity.find('~')));  // a note of one going (below)
  const std::size_t colon = identity.find(':');
  if (!identity.starts_with('@') || colon == std::string::npos) return {};
  if (identity.ends_with(":0.0")) return "#" + identity.substr(1) + "\n";
  return "#" + identity.substr(colon + 1) + "\n";
}

// When the sweep of every folder's notes (SweepStaleNotes) first found the folder of a note of a
// path gone: a note of its own, "!<path>" holding "<seconds since the epoch>\n<the path note's
// time>", so that later sweeps count the day a renamed folder keeps its notes from that moment,
// not from the note's writing (a kept folder noted a week before its folder was renamed keeps
// its proof for the run there). It stands for the note written at that time alone: a note
// rewritten since, or gone, leaves it proving nothing, and a sweep removes it. Not synced: lost
// to a power cut, it is written again by the next sweep, which only counts from later.
std::string goneKey(const std::string& pathKey) { return "!" + pathKey; }

std::string writtenStamp(const std::timespec& written) {
  return std::to_string(written.tv_sec) + "." + std::to_string(written.tv_nsec);
}

// The moment the note of `pathKey`, written at `written`, was first found with its folder
// gone; nullopt when it has not been, or only for a note written at another time.
std::optional<std::int64_t> foundGoneAt(const std::string& pathKey, const std::timespec& written) {
  const std::optional<std::string> tag = readNote(goneKey(pathKey));
  if (!tag) return std::nullopt;
  const std::size_t nl = tag->find('\n');
  if (nl == std::string::npos || tag->substr(nl + 1) != writtenStamp(written)) return std::nullopt;
  std::int64_t since = 0;
  const auto [end, ec] = std::from_chars(tag->data(), tag->data() + nl, since);
  if (ec != std::errc() || end != tag->data() + nl) return std::nullopt;
  return since;
}

// Forgets when the folder of the note of `pathKey` was found gone (the folder is there again,
// or the note goes); nothing, and no file step, where that was never noted.
void forgetGone(const std::string& pathKey) {
  const fs::path gone = ownRecord(goneKey(pathKey));
  struct stat st {};
  if (!gone.empty() && ::lstat(gone.c_str(), &st) == 0) static_cast<void>(RemoveFile(gone));
}

// Where the disk keeps no birth times, an inode the program's file leaves may be given to a file
// made at its name next: a note of its identity that a kill left once the file was gone would
// prove that file. The notes of a hidden file being removed name it as it is then, its change
// time too ("~<seconds>.<nanoseconds>" after the identity, or after the path in the note of
// the identity): the very one, unchanged since, and no file made later. Empty when it cannot
// be asked.
std::string changeStamp(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  return "~" + std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

// Whether `tag`, noted of `path`, names the file or folder there now, of identity `now`.
bool namesNow(const std::string& tag, const fs::path& path, const std::string& now) {
  const std::size_t going = tag.find('~');
  if (now.empty()) return false;
  if (going == std::string::npos) return tag == now;
  return tag.compare(0, going, now) == 0 && tag.substr(going) == changeStamp(path);
}

// Notes the hidden file or folder made at `path`, of `identity`, as the program's own; 0 or
// the errno.
// Made once the entry is there, the note of its name made before it proves it meanwhile: not
// synced (see writeNote).
// The note of `identity` alone, naming `path` as the place it was made at (not synced).
int noteIdentity(const fs::path& path, const std::string& identity) {
  const std::string key = fileKey(identity);
  return key.empty() ? 0 : writeNote(key, ownKey(path), false);
}
int noteOwnEntry(const fs::path& path, const std::string& identity) {
  if (identity.empty()) return errno ? errno : EIO;
  // The note of the identity of another entry noted at this path before (one a killed run left
  // there) goes: once the note of the path names this one, only a sweep of every folder's notes
  // would find it.
  const std::string key = ownKey(path);
  if (const std::optional<std::string> before = readNote(key); before && before->starts_with('@'))
    if (const std::string was = fileKey(*before); !was.empty() && was != fileKey(identity))
      if (const std::optional<std::string> madeAt = readNote(was);
          madeAt && madeAt->substr(0, madeAt->find('\n')) + "\n" == key)
        static_cast<void>(RemoveFile(ownRecord(was)));
  if (const int e = noteOwn(path, identity, false)) return e;
  return noteIdentity(path, identity);
}
int noteOwnFile(const fs::path& path, int fd) { return noteOwnEntry(path, identityOf(fd)); }

// Every hidden file and folder of the program is named so: ".fenwix5~RESULT.TXT.a1B2c3",
// ".fenwix5-err.reserve", ".fenwix5-kept.a1B2c3", ".fenwix5-elsewhere".
constexpr std::string_view kOwnNameStart = ".fenwix5";

// An entry that holds nothing: an empty plain file, or a folder without entries.
bool emptyEntry(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return st.st_size == 0 && st.st_nlink == 1;
  std::error_code ec;
  return S_ISDIR(st.st_mode) && fs::is_empty(path, ec) && !ec;
}

// A hidden entry the program makes where the disk keeps no marks carries a token that survives
// the disk being mounted again (new device and inode numbers) and its folder being renamed: the
// random tail of its name (".fenwix5~RESULT.TXT.a1B2c3", ".fenwix5-kept.a1B2c3",
// ".fenwix5-case.a1B2c3"), or, for the room held for an error report, whose name is fixed, a
// first line written into it ("<kTokenLine><token>\n"). The user's record holds a note keyed
// by the entry's name and token ("%<name>\n", "%<name>/<token>\n"), made before the entry is,
// naming the path it was made at; the note proves an entry of that name and token wherever it
// stands, and goes with the entry. A user's file carries no such token unless it is a copy of
// the program's own one, made while the note stood.
constexpr std::string_view kTokenLine = "fenwix5-own ";
constexpr std::size_t kTokenLength = 6;

bool tokenChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// True for a hidden name of the program's that ends in its random token (".<six letters>").
bool nameWithToken(std::string_view name) {
  if (!name.starts_with(kOwnNameStart) || name.size() < kOwnNameStart.size() + kTokenLength + 2)
    return false;
  const std::string_view tail = name.substr(name.size() - kTokenLength);
  const char before = name[name.size() - kTokenLength - 1];
  return (before == '.' || before == '-') && std::all_of(tail.begin(), tail.end(), tokenChar);
}

// The first bytes, at most `most`, of the file at `path` (one read, never through a link or
// waiting on a pipe); empty when it cannot be read.
std::string fileHead(const fs::path& path, std::size_t most) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return {};
  std::string head(most, '\0');
  const ssize_t n = ::read(fd, head.data(), head.size());
  ::close(fd);
  head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return head;
}

// The token written into the first line of the file at `path`; empty when it holds none.
std::string contentToken(const fs::path& path) {
  const std::string head = fileHead(path, 32);
  const std::size_t line = kTokenLine.size() + kTokenLength + 1;
  if (head.size() < line) return {};
  const std::string_view text(head.data(), line);
  const std::string_view token = text.substr(kTokenLine.size(), kTokenLength);
  if (!text.starts_with(kTokenLine) || text.back() != '\n' ||
      !std::all_of(token.begin(), token.end(), tokenChar))
    return {};
  return std::string(token);
}

// The key of the token note of the entry at `path` (its name's token, or the one written in
// it); empty when it carries none.
std::string tokenKey(const fs::path& path) {
  const std::string name = path.filename().string();
  if (nameWithToken(name)) return "%" + name + "\n";
  if (!name.starts_with(kOwnNameStart)) return {};
  const std::string token = contentToken(path);
  return token.empty() ? std::string() : "%" + name + "/" + token + "\n";
}

// Notes `key` as a token of an entry made at `path` (not synced: see writeNote); 0 or the
// errno.
int noteToken(const std::string& key, const fs::path& path) {
  return key.empty() ? 0 : writeNote(key, ownKey(path), false);
}

// Whether `folder` is on a disk whose files get other device and inode numbers each time it
// is mounted (a stick: FAT or exFAT, in the kernel or through FUSE): there alone a token
// proves an entry. Elsewhere the notes of its identity do, and a copy of the folder, which
// carries the token along, is never taken for the program's.
bool tokenDisk(const fs::path& folder) {
  constexpr long kFuse = 0x65735546, kFat = 0x4d44, kExfat = 0x2011BAB0;
  struct statfs sf {};
  if (::statfs((folder.empty() ? fs::path(".") : folder).c_str(), &sf) != 0) return false;
  const long type = static_cast<long>(sf.f_type);
  return type == kFuse || type == kFat || type == kExfat;
}

// Whether the entry at `path` carries a token the user's record holds, on such a disk.
bool tokenNoted(const fs::path& path) {
  if (!tokenDisk(path.parent_path())) return false;
  const std::string key = tokenKey(path);
  return !key.empty() && readNote(key).has_value();
}

// Forgets the token note `key`; 0 also when there is none.
int forgetToken(const std::string& key) {
  if (key.empty() || !readNote(key)) return 0;
  return RemoveFile(ownRecord(key));
}

// A note of a path in the user's record: its file, the path it names, its tag and when it
// was written.
struct PathNote {
  fs::path record, path;
  std::string tag;
  std::timespec written{};
};

// The notes of paths whose entry is named `name`, in any folder.
std::vector<PathNote> notesNaming(const std::string& name) {
  std::vector<PathNote> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ownRecordFolder(), ec)) {
    if (!isNoteName(entry.path().filename().string())) continue;
    struct stat st {};
    const std::optional<std::string> text = noteFileText(entry.path(), st);
    if (!text || text->starts_with('#') || text->starts_with('%') || text->starts_with('!'))
      continue;
    const std::size_t nl = text->find('\n');
    if (nl != std::string::npos && fs::path(text->substr(0, nl)).filename() == name &&
        namedFor(text->substr(0, nl + 1), entry.path()))
      found.push_back({entry.path(), text->substr(0, nl), text->substr(nl + 1), st.st_mtim});
  }
  return found;
}

constexpr std::int64_t kBefore = 2;  // seconds: the coarsest time a disk keeps (FAT's)
constexpr std::int64_t kAfter = 30;  // seconds from a note to its entry on the slowest disk
// Seconds a note's time may lag the clock read just before it was written: the file system
// stamps it from a coarse clock, a tick behind at most.
constexpr std::int64_t kNoteClockLag = 1;

// Whether a note of `path`'s name made in another folder (the working folder renamed or
// reached elsewhere since) proves it: the very one it noted (the same inode), or, noted
// before it was made, one born within moments after the note was written; a copy of it made
// later is born later, and another file has another inode. The proof then moves with it: it
// is noted where it is now, and the note of the other place goes.
bool notedElsewhere(const fs::path& path) {
  struct statx sx {};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
              STATX_INO | STATX_BTIME | STATX_CTIME, &sx) != 0)
    return false;
  std::int64_t born = sx.stx_ctime.tv_sec;
  std::uint32_t bornNanoseconds = 0;
  static_cast<void>(bornAt(sx, born, bornNanoseconds));
  for (const PathNote& n : notesNaming(path.filename().string())) {
    const std::string ino = n.tag.substr(n.tag.find(':') + 1);
    const bool proves = n.tag.starts_with('@')
                            ? ino.substr(0, ino.find(':')) == std::to_string(sx.stx_ino)
                            : n.tag.empty() && born >= n.written.tv_sec - kBefore &&
                                  born <= n.written.tv_sec + kAfter;
    if (!proves) continue;
    if (noteOwnEntry(path, identityAt(path)) == 0 && forgetNote(n.path.string() + "\n") == 0)
      forgetGone(n.path.string() + "\n");
    return true;
  }
  return false;
}

// A note made before its file or folder was (the name alone: the process was killed before
// it noted what it made) proves one of the program's hidden names only while it holds
// nothing, so that nothing of the user's is ever lost by it: noted at this path (also by a
// note that the version before cut short rewriting it in place), or elsewhere.
bool notedBeforeMade(const fs::path& path) {
  const std::string name = path.filename().string();
  if (!name.starts_with(kOwnNameStart) || !emptyEntry(path)) return false;
  struct stat cut {};
  const fs::path note = noteFileOf(ownKey(path));
  if (notedTag(path) || (!note.empty() && ::lstat(note.c_str(), &cut) == 0 && cut.st_size == 0))
    return true;
  return notedElsewhere(path);
}

// A note proves a file only by the identity of the one made (a note of the name alone, made
// before the file, proves nothing: a kill between the two may leave it over a user's file);
// a file is proved also by the note of its identity, wherever it now stands, where it keeps
// the name it was made with.
bool notedOwn(const fs::path& path) {
  const std::string now = identityAt(path);
  if (now.empty()) return false;
  if (const std::optional<std::string> tag = notedTag(path);
      tag && tag->starts_with('@') && namesNow(*tag, path, now))
    return true;
  const std::string key = fileKey(now);
  const std::optional<std::string> madeAt = key.empty() ? std::nullopt : readNote(key);
  if (madeAt) {
    const std::size_t nl = std::min(madeAt->size(), madeAt->find('\n'));
    const std::string stamp = madeAt->substr(std::min(madeAt->size(), nl + 1));
    if (fs::path(madeAt->substr(0, nl)).filename() == path.filename() &&
        (stamp.empty() || stamp == changeStamp(path)))
      return true;
  }
  // The disk mounted again (other device and inode numbers) and the folder renamed: the token.
  // A folder so proved (a kept folder a killed run left) is noted as the disk numbers it now,
  // so that the checks after this one, and the sweep of its folder's notes, find the very one
  // noted; a lock file is proved by its token alone, with no note to rewrite as it goes.
  if (tokenNoted(path)) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && notedTag(path) != now)
      static_cast<void>(noteOwnEntry(path, now));
    return true;
  }
  return notedBeforeMade(path);
}

// Forgets the note of `identity` alone, and then the note of the path it was made at while
// that names it; 0 or the errno. The note of the identity goes first: a kill or a failure
// between the two leaves the note of the path, which the sweep of its folder finds (and the
// note of an identity with it), never a note of an identity that only a sweep of every
// folder's notes would find.
int forgetIdentity(const std::string& identity) {
  const std::string key = fileKey(identity);
  const std::optional<std::string> madeAt = key.empty() ? std::nullopt : readNote(key);
  if (!madeAt) return 0;
  const std::string madeKey = madeAt->substr(0, madeAt->find('\n')) + "\n";
  const std::optional<std::string> made = readNote(madeKey);
  if (const int e = RemoveFile(ownRecord(key))) return e;
  int error = 0;
  if (made && (*made == identity || made->starts_with(identity + "~"))) {
    error = forgetNote(madeKey);
    if (error == 0) forgetGone(madeKey);
  }
  return error;
}

// Forgets the notes of `path`; of a file, `identity` (taken while it was there) forgets the
// note of its identity too, and the note of the path it was made at, wherever that was.
int forgetOwn(const fs::path& path, std::string identity = {}) {
  if (identity.empty()) identity = identityAt(path);
  const std::optional<std::string> tag = notedTag(path);
  if (tag && identity.empty() && tag->starts_with('@')) identity = *tag;
  // The note of its identity first (see forgetIdentity), and that of another entry the note of
  // the path names (one a killed run left, where another stands now).
  int error = forgetIdentity(identity);
  if (tag && tag->starts_with('@') && error == 0 && fileKey(*tag) != fileKey(identity))
    error = forgetIdentity(*tag);
  if (tag && error == 0) error = forgetNote(ownKey(path));
  if (nameWithToken(path.filename().string()))
    if (const int e = forgetToken(tokenKey(path)); error == 0) error = e;
  return error;
}

// Removes the program's own file `path`, of `identity` (taken while it was there), and forgets
// its notes; 0 or the errno of the removal. Where the disk keeps no birth times, its notes
// first name it as it is now (see changeStamp), so that a kill at any moment leaves it proved
// while it is there, wherever its folder goes, and nothing that proves a file made at its name
// later.
int removeOwn(const fs::path& path, const std::string& identity) {
  const std::string key = identity.ends_with(":0.0") ? fileKey(identity) : std::string();
  const std::optional<std::string> madeAt = key.empty() ? std::nullopt : readNote(key);
  const bool notedHere = !key.empty() && notedTag(path) == identity;
  if (notedHere || madeAt) {
    const std::string stamp = changeStamp(path);
    if (!stamp.empty() && FileStep() == 0) {
      if (notedHere) static_cast<void>(noteOwn(path, identity + stamp, false));
      if (madeAt) {
        const std::string made = madeAt->substr(0, madeAt->find('\n')) + "\n";
        if (made != ownKey(path) && readNote(made) == identity)
          static_cast<void>(writeNote(made, identity + stamp, false));
        static_cast<void>(writeNote(key, made + stamp, false));
      }
    }
  }
  const std::string token = tokenKey(path);
  if (const int e = RemoveFile(path)) return e;
  const int error = forgetOwn(path, identity);
  // A file proved by its token and the note of its name, made in a folder renamed since: that
  // note, which its token names, goes with it.
  if (const std::optional<std::string> tokenOf = token.empty() ? std::nullopt : readNote(token);
      tokenOf && *tokenOf != ownKey(path) && readNote(*tokenOf) == std::string())
    static_cast<void>(forgetNote(*tokenOf));
  static_cast<void>(forgetToken(token));
  return error;
}

std::filesystem::path g_workingFolder;
std::mutex g_workingFolderGuard;

// The file a path finally names: symbolic links followed, also when the last one dangles
// (the file it names is then made).
fs::path resolveLinks(fs::path path) {
  for (int i = 0; i < kMaxLinks; ++i) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    const fs::path to = fs::read_symlink(path, ec);
    if (ec) return path;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return path;
}

// The process's umask as the kernel's account of the process states it ("Umask:" in
// /proc/self/status), which asks without changing it: umask() can only be asked by setting
// it, and for that moment a file another thread makes would get the mode 0666.
std::optional<mode_t> statedUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("Umask:")) continue;
    std::string_view digits = std::string_view(line).substr(6);
    while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t'))
      digits.remove_prefix(1);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 8);
    if (ec == std::errc() && end == digits.data() + digits.size()) return mode_t(value & 0777);
  }
  return std::nullopt;
}

mode_t processUmask() {
  if (const auto stated = statedUmask()) return *stated;
  // A kernel that does not state it: set and set back once, the first time a file is made.
  static const mode_t once = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return once;
}

// The mode a new file gets from open(): 0666 less the process's umask.
mode_t newFileMode() { return 0666 & ~processUmask(); }

// A replacement made in another folder than the current one (an export elsewhere) is
// noted in the current folder's list (kReplacementFolders), so that what a killed writer
// leaves there is found by the next run in this folder (RemoveAbandonedReplacements). One
// short line appended at a time, which concurrent writers cannot interleave.
int createOwn(const fs::path& dir, std::string& name, bool random, bool& noted,
              bool tokenInside = false, bool capitals = false, bool durable = true);

int sweepNotes(const fs::path& folder, const std::timespec* writtenBefore, bool everywhere = false,
               std::int64_t now = 0);

// Takes the lock of the list of folders elsewhere open at `fd` (a lock of the open file, so
// that two in one process exclude each other too), and tells whether `list` still names that
// very file: a settle that rewrote or removed it meanwhile did so under the lock, and a line
// added to the file it replaced would be lost. A disk that keeps no such locks: the file is
// taken as it is.
bool lockedAtName(int fd, const fs::path& list) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::lstat(list.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void noteFolderElsewhere(const fs::path& dir) {
  std::error_code ec;
  fs::path here;
  {
    const std::lock_guard<std::mutex> lock(g_workingFolderGuard);
    here = g_workingFolder;
  }
  if (here.empty()) here = fs::current_path(ec);
  if (ec) return;
  const fs::path there = fs::absolute(dir, ec).lexically_normal();
  if (ec || fs::equivalent(there, here, ec)) return;
  const std::string line = there.string() + "\n";
  if (line.find('\n') != line.size() - 1) return;  // a name with a line break is not listed
  const fs::path list = here / kReplacementFolders;
  // A settle replaces the list at most once while a writer tries: a third try finds it settled.
  constexpr int kTries = 3;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    // Made as every hidden file of the program is, marked or noted before it has its name.
    std::string name = list.string();
    bool noted = false;
    int fd = createOwn(here, name, false, noted);
    if (fd < 0 && errno == EEXIST) {
      fd = ::open(list.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
      // A file of the user's at the list's name is theirs: nothing is added to it.
      if (fd >= 0 && !markedOwn(fd) && !notedOwn(list)) {
        ::close(fd);
        return;
      }
      // Proved by the note of its name alone (a kill left it empty): noted as itself before a
      // line makes it more than empty.
      if (fd >= 0 && !markedOwn(fd) && notedTag(list) != identityOf(fd) &&
          noteOwnFile(list, fd) != 0) {
        ::close(fd);
        return;
      }
    } else if (fd >= 0 && (noted || markedOwn(fd))) {
      static_cast<void>(::fcntl(fd, F_SETFL, O_APPEND));  // beside other writers' lines
    } else if (fd >= 0 && !noted && !markedOwn(fd)) {
      // Neither marked nor noted: undone at once, as a list nobody could tell from a user's.
      ::close(fd);
      static_cast<void>(RemoveFile(list));
      return;
    }
    if (fd < 0) return;
    const bool atName = lockedAtName(fd, list);
    if (atName) static_cast<void>(::write(fd, line.data(), line.size()));
    ::close(fd);
    if (atName) return;
  }
}

// The injected full disk for `file`: "<bytes>" for every file, "<bytes>:<name>" for files
// of that name only.
std::optional<std::uint64_t> writeLimit(const fs::path& file) {
  const char* text = TestSwitch(kWriteLimitVariable);
  if (!text || !*text) return std::nullopt;
  const std::string_view all(text);
  const std::string_view number = all.substr(0, all.find(':'));
  if (number.size() < all.size() && all.substr(number.size() + 1) != file.filename().string())
    return std::nullopt;
  std::uint64_t v = 0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  if (ec != std::errc() || ptr != number.data() + number.size()) return std::nullopt;
  return v;
}

// The run's record (SetRunRecord) of a file of its working folder about to be put in
// place: `what` is "<size>\t<checksum>", or "*\t0" for one written in place. A file of
// another folder is not the run's set; a record that cannot be written leaves the file
// unproved, so that a journal will not act on it. The line of a replacement is synced, as
// the replacement is, before its rename; a file written in place is never synced itself, so
// neither is its line (a kill loses nothing written, and a record that lost a line to a
// power cut leaves the set to the user, never acted on). True when the record is kept and the
// file is of another folder (an export elsewhere): recordPlaced adds it once it is in place.
bool recordWrite(const fs::path& target, const std::string& what) {
  const fs::path file = RunRecord();
  if (file.empty()) return false;
  const fs::path folder = file.parent_path().parent_path();
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  struct stat a {
  }, b{};
  if (::stat(dir.c_str(), &a) != 0 || ::stat(folder.c_str(), &b) != 0) return false;
  if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return true;
  const std::string line = what + "\t" + target.filename().string() + "\n";
  if (line.find('\n') != line.size() - 1) return false;
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  static_cast<void>(::write(fd, line.data(), line.size()) == ssize_t(line.size()) &&
                    (what.starts_with('*') || SyncOpenFile(fd, true) == 0));
  ::close(fd);
  return false;
}

// The run's record of a file of another folder once it is in place: its whole path, not synced
// (the line tells only what the run replaced there, without that disk being asked again).
void recordPlaced(const fs::path& target, const std::string& what) {
  const fs::path file = RunRecord();
  std::error_code ec;
  const std::string line =
      what + "\t" + fs::absolute(target, ec).lexically_normal().string() + "\n";
  if (file.empty() || ec || line.find('\n') != line.size() - 1) return;
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  static_cast<void>(::write(fd, line.data(), line.size()));
  ::close(fd);
}

// Writes all bytes, retrying short writes and interruptions; errno on failure.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Every byte of an open file into the replacement; errno of a failed read, or 0.
int copyBytes(int fd, ReplaceFile& out) {
  std::string chunk(kBufferSize, '\0');
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    if (!out.write(std::string_view(chunk.data(), static_cast<std::size_t>(n)))) return 0;
  }
}

WriteFailure readFailure(const fs::path& file, int error) {
  return {Step::Read, {error, std::generic_category()}, file};
}

}  // namespace

// Through stdio rather than a stream: a read error (such as reading a folder) is then a
// result to test, not an exception thrown from the stream buffer.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> f(std::fopen(file.c_str(), "rb"));
  if (!f) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) bytes.append(buffer, got);
  if (std::ferror(f.get())) return std::nullopt;
  return bytes;
}

namespace {

constexpr std::uint64_t kSmallestReserve = 1024;
// A short file of a few blocks: what an error report and its like need.
constexpr off_t kShortFileBytes = 16384;

bool noSpace(int error) { return error == ENOSPC || error == EDQUOT; }

// Whether the disk of `folder` refuses a short file: one made without a name (it never
// shows in the folder) and its blocks asked for. False when it cannot be asked so.
bool refusesShortFile(const std::filesystem::path& folder) {
  const int fd =
      ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return noSpace(errno);
  const int error = ::posix_fallocate(fd, 0, kShortFileBytes);
  ::close(fd);
  return noSpace(error);
}

}  // namespace

bool DiskFull(const std::filesystem::path& folder) {
  struct statvfs st {};
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
  // A file system that counts no files at all (f_files 0) sets no limit on them.
  if (st.f_bavail == 0 || (st.f_files > 0 && st.f_favail == 0)) return true;
  return refusesShortFile(folder);
}

// Counted once for the process, in the shared library every copy of this layer links: an
// engine's refusals are the program's to see.
std::uint64_t SpaceRefusals() { return fw_channel_refusals(); }

void NoteWriteError(int error) {
  if (noSpace(error)) fw_channel_note_refusal();
}

int SyncOpenFile(int fd, bool dataOnly) {
  fw_channel_note_sync();
  return (dataOnly ? ::fdatasync(fd) : ::fsync(fd)) == 0 ? 0 : errno;
}

std::uint64_t SyncsMade() { return fw_channel_syncs(); }

SpaceReserve::SpaceReserve(const std::filesystem::path& file, std::uint64_t bytes) {
  // Always a new file, marked as the program's own before it has its name: one a killed run
  // left goes first; anything else at the name is the user's, and stays (the run then holds
  // no room).
  if (RemoveOwnFile(file) != 0 || FileStep() != 0) return;
  std::string name = file.string();
  bool noted = false;
  const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const int fd = createOwn(dir, name, false, noted, true);
  if (fd < 0) return;
  // Room the program could neither mark nor note as its own would stay for good, as a user's
  // file does: undone at once, the run holds none.
  if (!noted && !markedOwn(fd)) {
    ::close(fd);
    static_cast<void>(RemoveFile(file));
    return;
  }
  // A nearly full disk still gives what it has: a report is a few hundred bytes.
  std::uint64_t size = bytes;
  while (size > 0 && ::posix_fallocate(fd, 0, static_cast<off_t>(size)) != 0)
    size = size / 2 >= kSmallestReserve ? size / 2 : 0;
  ::close(fd);
  if (size > 0) {
    file_ = file;
    bytes_ = size;
  } else {
    static_cast<void>(removeOwn(file, identityAt(file)));
  }
}

void SpaceReserve::release() {
  if (file_.empty()) return;
  static_cast<void>(removeOwn(file_, identityAt(file_)));
  file_.clear();
  bytes_ = 0;
}

std::optional<bool> AskByProbe(const std::filesystem::path& folder, std::string_view middle,
                               bool capitals,
                               const std::function<bool(const std::filesystem::path&)>& ask) {
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  std::string name = (dir / (std::string(kCaseProbePrefix) + std::string(middle) +
                             (middle.empty() ? "" : ".") + "xxxxxx"))
                         .string();
  bool noted = false;
  const int fd = createOwn(dir, name, true, noted, false, capitals);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  const fs::path made(name);
  const std::string identity = identityAt(made);
  const bool answer = ask(made);
  static_cast<void>(removeOwn(made, identity));
  return answer;
}

WriteFailure WriteIntoReserve(const std::filesystem::path& reserve,
                              const std::filesystem::path& target, std::string_view bytes) {
  const auto failed = [&](Step step, int error) {
    return WriteFailure{step, {error, std::generic_category()}, target};
  };
  if (const int e = FileStep()) return failed(Step::Create, e);
  const int fd = ::open(reserve.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return failed(Step::Create, errno);
  struct stat st {};
  int error = ::fstat(fd, &st) != 0 ? errno : 0;
  // A file of the user's at the name is theirs, whatever room it takes: never written.
  if (error == 0 && !markedOwn(fd) && !notedOwn(reserve)) error = EEXIST;
  // Only the blocks already held: anything more would ask the full disk for new ones.
  if (error == 0 && (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) < bytes.size()))
    error = ENOSPC;
  const std::string token = error == 0 ? tokenKey(reserve) : std::string();  // written over next
  if (error == 0) error = writeAll(fd, bytes);
  if (error == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (error == 0) error = SetFileMode(fd, newFileMode());
  if (error == 0) error = SyncOpenFile(fd);
  const std::string identity = identityOf(fd);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return failed(Step::Write, error);
  if (const int e = RenameFile(reserve, target)) return failed(Step::Rename, e);
  static_cast<void>(forgetOwn(reserve, identity));  // the name is free again
  static_cast<void>(forgetToken(token));
  return {};
}

FileStamp StampOf(const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return {};
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_ctim.tv_sec),
          static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
}

WrittenStamp WrittenStampOf(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return {true,
          static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec),
          static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

std::string MountinfoField(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                    [](char c) { return c >= '0' && c <= '7'; })) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

std::optional<std::uint64_t> FileTime(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  const auto seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  const auto ticks = static_cast<std::int64_t>(kFileTimeUnixEpoch) +
                     seconds * static_cast<std::int64_t>(kTicksPerSecond) +
                     static_cast<std::int64_t>(st.st_mtim.tv_nsec) /
                         static_cast<std::int64_t>(kNanosecondsPerTick);
  return ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
}

namespace {

// A working file opened with `flags` (O_CREAT among them) and fdopen's `mode`; a link at
// the name is removed and a new file made in its place.
std::FILE* openWorking(const std::filesystem::path& file, int flags, const char* mode) {
  const bool truncate = (flags & O_TRUNC) != 0;
  flags = (flags & ~O_TRUNC) | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
  if (const int e = FileStep()) {
    errno = e;
    return nullptr;
  }
  static_cast<void>(recordWrite(file, "*\t0"));
  int fd = ::open(file.c_str(), flags, 0666);
  // A file with a second name (a hard link) is shared with that name: writing it here would
  // write there too. It is checked before anything is cut, and treated as a symbolic link is.
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) {
    ::close(fd);
    fd = -1;
    errno = ELOOP;
  }
  // O_NOFOLLOW refuses a link at the name with ELOOP: the link goes, a new file takes its place.
  if (fd < 0 && errno == ELOOP) {
    const int removed = RemoveFile(file);
    errno = removed != 0 ? removed : ELOOP;
    if (removed == 0) fd = ::open(file.c_str(), flags | O_EXCL, 0666);
  }
  if (fd < 0) {
    NoteWriteError(errno);  // no room for a new file (no block, or no inode left)
    return nullptr;
  }
  if (truncate && ::ftruncate(fd, 0) != 0 && errno != EINVAL) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return f;
}

}  // namespace

std::FILE* OpenWorkingFile(const std::filesystem::path& file, bool append) {
  return openWorking(file, O_WRONLY | (append ? O_APPEND : O_TRUNC), append ? "ab" : "wb");
}

std::FILE* OpenWorkingScratch(const std::filesystem::path& file) {
  return openWorking(file, O_RDWR | O_TRUNC, "w+b");
}

std::FILE* OpenPrivateTemporary(const std::string& stem, const std::string& suffix,
                                std::filesystem::path& path) {
  std::error_code ec;
  const fs::path dir = fs::temp_directory_path(ec);
  if (ec) {
    errno = ec.value();
    return nullptr;
  }
  std::string name = (dir / (stem + "XXXXXX" + suffix)).string();
  // mkostemps makes the file anew (O_EXCL) with mode 0600: nothing at a planted name is used.
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "w+b");
  if (!f) {
    const int error = errno;
    ::close(fd);
    static_cast<void>(RemoveFile(name));
    errno = error;
    return nullptr;
  }
  path = name;
  return f;
}

// ---- WriteFailure

namespace {

// A name the disk refused for a character in it (RefusedCharacter): the error's value holds the
// character's code point and, in its low byte, the disk's own error number.
class RefusedCharacterCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "fenwix5-refused-character"; }
  std::string message(int value) const override {
    const auto point = static_cast<char32_t>(static_cast<unsigned>(value) >> 8);
    std::string c;
    if (point < 0x80) {
      c += static_cast<char>(point);
    } else if (point < 0x800) {
      c += static_cast<char>(0xC0 | (point >> 6));
      c += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      c += static_cast<char>(0xE0 | (point >> 12));
      c += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      c += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      c += static_cast<char>(0xF0 | (point >> 18));
      c += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      c += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      c += static_cast<char>(0x80 | (point & 0x3F));
    }
    const bool control = point < 0x20 || point == 0x7F;
    // Shown between quotes of the other kind where it is itself a double quote.
    const std::string quote = point == U'"' ? "'" : "\"";
    const std::string shown =
        control ? "with code " + std::to_string(static_cast<unsigned>(point)) : quote + c + quote;
    return "the disk does not allow the character " + shown + " in a file name (" +
           std::generic_category().message(value & 0xFF) + ")";
  }
};

const RefusedCharacterCategory& refusedCharacterCategory() {
  static const RefusedCharacterCategory category;
  return category;
}

// The code point of the UTF-8 character `c` (one whole character).
char32_t codePointOf(std::string_view c) {
  const auto b = [&c](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(c[i]));
  };
  switch (c.size()) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

// A name's length as the disk of `dir` counts it against its limit (pathconf NAME_MAX): in
// UTF-16 units where the disk finds room for a name of that many two-byte characters (one that
// stores names as UTF-16: exFAT, FAT, NTFS), else in bytes (ext4, XFS, btrfs). Asked by a
// lookup, which makes nothing there.
struct NameCount {
  std::size_t length = 0, limit = NAME_MAX;
  bool characters = true;  // counted in characters (UTF-16 units), else in bytes
  bool over() const { return length > limit; }
};
NameCount nameCountThere(const fs::path& dir, std::string_view name) {
  NameCount n;
  const long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  if (limit > 0) n.limit = static_cast<std::size_t>(limit);
  n.length = name.size();
  if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) return n;
  std::string probe;
  for (std::size_t i = 0; i < n.limit; ++i) probe += "\xC3\xA9";  // e acute, two bytes
  struct stat st {};
  n.characters = ::lstat((dir / probe).c_str(), &st) == 0 || errno == ENOENT;
  if (!n.characters) return n;
  n.length = 0;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) != 0x80) n.length += b >= 0xF0 ? 2 : 1;  // beyond the BMP: a surrogate pair
  }
  return n;
}

fs::path folderOfFile(const fs::path& file) {
  return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// The error a new file beside `target` could not be made with, as the disk means it: where it
// refused a character of the target's name (asked of the disk), the error says which.
std::error_code creationError(const fs::path& target, int error) {
  // Errors that say nothing of the name: the disk, the folder's rights, the name's length.
  for (const int other : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, ENAMETOOLONG, EMFILE, ENFILE, EIO,
                          EEXIST, ENOTDIR, ELOOP, ENOMEM, EINTR})
    if (error == other) return {error, std::generic_category()};
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // A name the disk has no room for, whatever it says of it.
  if (nameCountThere(dir, target.filename().string()).over())
    return {ENAMETOOLONG, std::generic_category()};
  const std::optional<std::string> c = RefusedCharacter(dir, target.filename().string(), error);
  if (!c || error > 0xFF) return {error, std::generic_category()};
  return {static_cast<int>((static_cast<unsigned>(codePointOf(*c)) << 8) |
                           static_cast<unsigned>(error)),
          refusedCharacterCategory()};
}

}  // namespace

bool WriteFailure::noSpace() const {
  return code.category() == std::generic_category() &&
         (code.value() == ENOSPC || code.value() == EDQUOT);
}

std::string WriteFailure::reason() const {
  if (code.category() == std::generic_category() && code.value() == ENOSPC)
    return "not enough space on the disk";
  if (code.category() == std::generic_category() && code.value() == EDQUOT)
    return "not enough space on the disk (disk quota exceeded)";
  return code.message();
}

std::string WriteFailure::message() const {
  const bool refused = code.category() == std::generic_category() &&
                       (code.value() == EACCES || code.value() == EPERM || code.value() == EROFS);
  // A disk mounted read-only takes no file at all: neither the file nor its folder is to blame.
  if (code.category() == std::generic_category() && code.value() == EROFS) {
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    return "Could not write " + file.string() + ": the disk that holds its folder " + dir.string() +
           " is read-only (" + reason() + ")";
  }
  // Every write is made beside the file and renamed over it: the folder must let us.
  if (refused && (step == Step::Create || step == Step::Rename)) {
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    return "Could not write " + file.string() + ": its folder " + dir.string() +
           " must be writable (" + reason() + ")";
  }
  // A name with a character the disk does not allow (":" on exFAT): what to do said.
  if (code.category() == refusedCharacterCategory()) {
    // The folder named whole: an engine names its files relative to the working folder.
    std::error_code ec;
    const fs::path dir = fs::absolute(file, ec).parent_path();
    std::string says = reason();  // "the disk does not allow the character ..."
    says.insert(std::string_view("the disk ").size(),
                "that holds " + (ec ? file.parent_path() : dir).string() + " ");
    return "Could not write " + file.string() + ": " + says + ". Choose a name without it.";
  }
  // A path the system does not take (with the new file written beside it, a few letters
  // longer than the file's own name): refused before anything changed, and what to do said.
  if (code.category() == std::generic_category() && code.value() == ENAMETOOLONG) {
    // Counted as the disk counts it, so that the user knows how much shorter to make it.
    const NameCount n = nameCountThere(folderOfFile(file), file.filename().string());
    std::error_code ec;
    const fs::path dir = fs::absolute(file, ec).parent_path();
    if (n.over())
      return "Could not write " + file.string() +
             ": its name is too long for the disk that holds " +
             (ec ? folderOfFile(file) : dir).string() + " (" + std::to_string(n.length) +
             (n.characters ? " characters" : " bytes") + ", at most " + std::to_string(n.limit) +
             (n.characters ? "" : "; a letter outside A to Z takes two bytes or more") +
             "). Choose a shorter name.";
  }
  if (code.category() == std::generic_category() && code.value() == ENAMETOOLONG)
    return "Could not write " + file.string() + ": its path is too long for the system (" +
           std::to_string(file.string().size()) +
           " characters, and the new file written beside it takes " +
           std::to_string(ReplacementNameLength(file.filename().string()) -
                          file.filename().string().size()) +
           " more, where the system takes at most " + std::to_string(PATH_MAX - 1) +
           "). Choose a folder with a shorter path, or a shorter name.";
  // A target that may not be written is refused before anything is made beside it.
  if (refused && step == Step::Write)
    return "Could not write " + file.string() + ": the file is read-only (" + reason() + ")";
  std::string what;
  switch (step) {
    case Step::None:
      return {};
    case Step::Read:
      what = "Could not read ";
      break;
    case Step::Create:
      what = "Could not create a new file beside ";
      break;
    case Step::Write:
      what = "Could not write ";
      break;
    case Step::Close:
      what = "Could not close ";
      break;
    case Step::Rename:
      what = "Could not replace ";
      break;
  }
  return what + file.string() + ": " + reason();
}

// ---- ReplaceFile

namespace {

// The abandoned replacements in `folder` whose names start with `start`, but for `keep`.
int removeAbandoned(const fs::path& folder, std::string_view start, const fs::path& keep) {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(start) || entry.path() == keep) continue;
    if (!IsAbandonedReplacement(entry.path())) continue;
    if (removeOwn(entry.path(), identityAt(entry.path())) != 0) continue;
    ++removed;
  }
  return removed;
}

}  // namespace

ReplaceFile::ReplaceFile(ReplaceFile&& other) noexcept { *this = std::move(other); }

ReplaceFile& ReplaceFile::operator=(ReplaceFile&& other) noexcept {
  if (this == &other) return *this;
  discard();
  target_ = std::move(other.target_);
  temp_ = std::move(other.temp_);
  fd_ = std::exchange(other.fd_, -1);
  noted_ = std::exchange(other.noted_, false);
  ownTarget_ = other.ownTarget_;
  exists_ = other.exists_;
  mode_ = other.mode_;
  uid_ = other.uid_;
  gid_ = other.gid_;
  buffer_ = std::move(other.buffer_);
  written_ = other.written_;
  sum_ = other.sum_;
  limit_ = other.limit_;
  modified_ = other.modified_;
  failure_ = std::move(other.failure_);
  other.temp_.clear();
  return *this;
}

bool ReplaceFile::fail(Step step, int error) {
  NoteWriteError(error);
  if (!failure_) failure_ = {step, {error, std::generic_category()}, target_};
  return false;
}

namespace {

// Locks the new file `fd` for as long as it is written. Without a lock (a file system that
// keeps none) the file is never taken for abandoned: the test for one asks the same file
// system.
void lockOwn(int fd) {
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  static_cast<void>(::fcntl(fd, F_OFD_SETLK, &lk));
}

// Six random letters and digits at the end of `name`: from the process, the clock and a
// counter, unique enough, for a name made with O_EXCL or linkat, which refuse one that exists.
// With `capitals`, capitals and digits only, a capital first.
void randomTail(std::string& name, bool capitals = false) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";
  constexpr std::size_t kCapitals = 26, kCapitalsAndDigits = 36;
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t x =
      (static_cast<std::uint64_t>(::getpid()) << 32) ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    const std::size_t from = !capitals              ? sizeof kLetters - 1
                             : i == name.size() - 6 ? kCapitals
                                                    : kCapitalsAndDigits;
    name[i] = kLetters[(x >> 33) % from];
  }
}

// A new file at `name` in `dir` (with `random`, its last six characters made random letters
// and digits until a free name is found), open for writing, locked and marked as the
// program's own before it has its name: a process killed at any moment leaves either no file
// or one that the next run can prove its own. Made unnamed, marked and then linked to its
// name where the file system allows; otherwise its name is noted in the user's record before
// the file is made (`noted` set), that note synced unless not `durable`. -1 with errno set
// when no file could be made.
int createOwn(const fs::path& dir, std::string& name, bool random, bool& noted, bool tokenInside,
              bool capitals, bool durable) {
  noted = false;
  std::string tokenNote;  // the key of the token note made for the name tried now
  int fd = plainDisk() ? -1 : ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  bool marked = false;
  if (fd >= 0) {
    lockOwn(fd);
    marked = markOwn(fd);
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (random) randomTail(name, capitals);
    // Without a mark of its own, a file is made only once its name is noted; where even the
    // note cannot be made (no record of the user's can be written) it is made unmarked, and
    // one a killed writer leaves then stays, as a user's file would.
    // A file at a name of its own is the user's: nothing of ours is noted at it.
    struct stat there {};
    if (!random && ::lstat(name.c_str(), &there) == 0) {
      error = EEXIST;
      break;
    }
    // The note is a file step: one that fails makes no file (a file made unnoted would stay
    // for good); a record that cannot be written leaves the file unmarked, as a user's.
    if (!marked) {
      if (const int e = FileStep()) {
        error = e;
        break;
      }
      // The token first, which proves the file once the disk is mounted again and its folder
      // renamed (see nameWithToken): in its name, or a new one written into it.
      tokenNote.clear();
      if (!tokenDisk(dir)) {
        // Its identity proves it wherever its folder goes.
      } else if (random) {
        tokenNote = "%" + fs::path(name).filename().string() + "\n";
      } else if (tokenInside) {
        std::string token(kTokenLength, 'x');
        randomTail(token);
        tokenNote = "%" + fs::path(name).filename().string() + "/" + token + "\n";
      }
      if (noteToken(tokenNote, name) != 0) tokenNote.clear();
      noted = noteOwn(name, {}, durable) == 0;
    }
    // The token line of a file that carries its token inside, written before it has its name
    // where it is made unnamed; a file that cannot take it is proved by its other notes alone.
    // True once the file carries it.
    const auto writeToken = [&tokenNote, tokenInside](int to) {
      if (!tokenInside || tokenNote.empty()) return false;
      const std::string token = tokenNote.substr(tokenNote.size() - 1 - kTokenLength, kTokenLength);
      return writeAll(to, std::string(kTokenLine) + token + "\n") == 0;
    };
    if (fd >= 0) writeToken(fd);
    if (fd >= 0 &&
        ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      // Unmarked (a disk with unnamed files but no marks): noted as itself once named.
      if (!marked && noted) noted = noteOwnFile(name, fd) == 0;
      return fd;
    }
    if (fd < 0) {
      const int made =
          ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (made >= 0) {
        lockOwn(made);
        markOwn(made);
        const bool carriesToken = writeToken(made);
        // Made and not yet noted as itself: a kill here leaves an empty file that the note of
        // its name made before proves (notedBeforeMade).
        if (const int e = FileStep()) {
          ::close(made);
          if (RemoveFile(name) == 0 && noted) static_cast<void>(forgetOwn(name));
          static_cast<void>(forgetToken(tokenNote));
          noted = false;
          errno = e;
          return -1;
        }
        // The note now names this very file; one that carries its token needs no note of its
        // identity (which would have to be rewritten as it goes: see removeOwn), since the token
        // proves it wherever it stands, and the note of its name made before proves it while
        // it is empty.
        if (noted && !carriesToken) noted = noteOwnFile(name, made) == 0;
        return made;
      }
    }
    error = errno;
    if (noted) static_cast<void>(forgetOwn(name));
    static_cast<void>(forgetToken(tokenNote));
    noted = false;
    if (error != EEXIST || !random) break;
  }
  if (fd >= 0) ::close(fd);
  errno = error;
  return -1;
}

}  // namespace

bool ReplaceFile::open(const std::filesystem::path& target, Links links) {
  discard();
  ownTarget_ = false;
  failure_ = {};
  buffer_.clear();
  written_ = 0;
  sum_ = RunRecordChecksum({});
  modified_.reset();
  target_ = links == Links::Replace ? target : resolveLinks(target);
  limit_ = writeLimit(target_);

  // A link kept as the target (Links::Replace) is not the old file: the rename replaces the
  // link itself and the new file gets the usual mode.
  struct stat st {};
  exists_ = ::lstat(target_.c_str(), &st) == 0 && !S_ISLNK(st.st_mode);
  // A file the user made read-only stays untouched, although its folder would allow a rename;
  // the permission bits count as well as access(), which a run as root always passes.
  if (exists_ && ::access(target_.c_str(), W_OK) != 0) return fail(Step::Write, errno);
  if (exists_ && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return fail(Step::Write, EACCES);
  // A folder at the name takes no file: refused before anything is made beside it.
  if (exists_ && S_ISDIR(st.st_mode)) return fail(Step::Write, EISDIR);
  // A device or a pipe (/dev/null, a FIFO) is written as it is: renaming over it would put a
  // plain file in its place.
  if (exists_ && !S_ISREG(st.st_mode)) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return fail(Step::Write, errno);
    return true;  // no temporary file: written in place
  }
  mode_ = exists_ ? (st.st_mode & 07777) : newFileMode();
  uid_ = exists_ ? st.st_uid : 0;
  gid_ = exists_ ? st.st_gid : 0;

  fs::path dir = target_.parent_path();
  if (dir.empty()) dir = ".";
  const std::string stem = replacementStem(target_.filename().string());
  // ".fenwix5~RESULT.TXT.a1B2c3": our prefix, and a lock held while it is written, so that
  // one left by a killed process can be told from one being written and removed.
  temp_ = (dir / (stem + ".XXXXXX")).string();
  if (const int e = FileStep()) {
    temp_.clear();
    return fail(Step::Create, e);
  }
  // Another folder is listed in the working folder's list before anything is made in it, so
  // that whatever a kill leaves there is found.
  noteFolderElsewhere(dir);
  fd_ = createOwn(dir, temp_, true, noted_);
  if (fd_ < 0) {
    const int error = errno;
    temp_.clear();
    NoteWriteError(error);
    if (!failure_) failure_ = {Step::Create, creationError(target_, error), target_};
    return false;
  }
  // What a killed writer of this same file left beside it goes now, wherever the file is.
  removeAbandoned(dir, stem + ".", temp_);
  return true;
}

bool ReplaceFile::flush() {
  if (buffer_.empty()) return !failure_;
  std::string_view bytes = buffer_;
  int error = 0;
  if (limit_ && written_ + bytes.size() > *limit_) {
    // The injected full disk: what fits is written, the rest is refused.
    bytes = bytes.substr(0, static_cast<std::size_t>(*limit_ - std::min(*limit_, written_)));
    error = writeAll(fd_, bytes);
    if (error == 0) error = ENOSPC;
  } else {
    error = FileStep();
    if (error == 0) error = writeAll(fd_, bytes);
  }
  sum_ = RunRecordChecksum(bytes, sum_);
  written_ += bytes.size();
  buffer_.clear();
  return error == 0 || fail(Step::Write, error);
}

bool ReplaceFile::write(std::string_view bytes) {
  if (failure_) return false;
  if (fd_ < 0) return fail(Step::Write, EBADF);
  buffer_.append(bytes);
  return buffer_.size() < kBufferSize || flush();
}

void ReplaceFile::setModifiedTime(const std::timespec& when) { modified_ = when; }

WriteFailure ReplaceFile::commit() {
  if (fd_ < 0 && !failure_) fail(Step::Write, EBADF);
  if (temp_.empty() && fd_ >= 0) {  // a device or pipe, written in place
    flush();
    if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0) fail(Step::Close, errno);
    WriteFailure result = failure_;
    discard();
    failure_ = result;
    return result;
  }
  if (!failure_ && flush()) {
    if (modified_) {
      std::timespec now{};
      std::timespec_get(&now, TIME_UTC);
      if (const int e = SetFileTimes(fd_, now, *modified_)) fail(Step::Write, e);
    }
    // The owner and group of the old file where we may give them (root may), then its mode.
    if (exists_) {
      struct stat st {};
      if (::fstat(fd_, &st) == 0 && (st.st_uid != uid_ || st.st_gid != gid_)) {
        const int given = ::fchown(fd_, uid_, gid_);  // refused unless we may: the mode still holds
        static_cast<void>(given);
      }
    }
    if (!failure_)
      if (const int e = SetFileMode(fd_, mode_)) fail(Step::Write, e);
    if (!failure_)
      if (const int e = FileStep()) fail(Step::Write, e);
    if (!failure_)
      if (const int e = SyncOpenFile(fd_)) fail(Step::Write, e);
  }
  const std::string recorded = std::to_string(written_) + "\t" + std::to_string(sum_);
  const bool elsewhere = !failure_ && recordWrite(target_, recorded);
  if (!failure_)
    if (const int e = FileStep()) fail(Step::Rename, e);
  // Renamed while still open, so that its lock marks it as being written up to the rename;
  // the bytes are on the disk already (synced), so a close that fails after it loses none.
  // A hidden file of the program written anew is noted at its own name before it has it.
  if (!failure_ && ownTarget_ && noted_)
    if (const int e = noteOwn(target_, identityOf(fd_))) fail(Step::Rename, e);
  if (!failure_ && ::rename(temp_.c_str(), target_.c_str()) != 0) fail(Step::Rename, errno);
  if (!failure_) {
    // The mark is the hidden file's, not the target's: taken off once the file has the
    // target's name, so that no moment leaves the hidden file without it.
    if (!plainDisk() && !ownTarget_) static_cast<void>(::fremovexattr(fd_, kOwnMark));
    if (elsewhere) recordPlaced(target_, recorded);
    if (noted_) {
      const std::string identity = identityOf(fd_);
      static_cast<void>(forgetOwn(temp_, identity));
      // The hidden file under its own name is known by its identity too, wherever its folder
      // goes (after the new file's notes went, which the same identity may key).
      if (ownTarget_) static_cast<void>(noteIdentity(target_, identity));
    }
    noted_ = false;
    temp_.clear();
  }
  if (fd_ >= 0) {
    const int closed = ::close(std::exchange(fd_, -1));
    if (closed != 0 && !temp_.empty()) fail(Step::Close, errno);
  }
  WriteFailure result = failure_;
  discard();
  failure_ = result;
  return result;
}

void ReplaceFile::discard() {
  const std::string identity = noted_ && fd_ >= 0 ? identityOf(fd_) : std::string();
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_.empty() && RemoveFile(temp_) == 0 && noted_)
    static_cast<void>(forgetOwn(temp_, identity));
  noted_ = false;
  temp_.clear();
  buffer_.clear();
}

// ---- modes and times

int SetFileMode(int fd, unsigned mode) {
  const int refused = modelessDisk();
  if (refused == 0 && ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0) return 0;
  const int error = refused != 0 ? refused : errno;
  // The disk keeps no modes (FAT, exFAT through FUSE): nothing of the file is at fault.
  if (error == ENOSYS || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP) return 0;
  return error;
}

int SetFileTimes(int fd, const std::timespec& accessed, const std::timespec& modified) {
  const timespec times[2] = {accessed, modified};
  // The test disk, as exFAT through FUSE: a change that leaves a time out changes nothing.
  const auto leftOut = [](const timespec& t) {
    return t.tv_nsec == UTIME_OMIT || t.tv_nsec == UTIME_NOW;
  };
  if (modelessDisk() != 0 && (leftOut(times[0]) || leftOut(times[1]))) return 0;
  const int refused = testDiskError(kTimelessDiskVariable);
  const int error = refused != 0 ? refused : ::futimens(fd, times) == 0 ? 0 : errno;
  // A disk or share that keeps no times of ours (ENOSYS through FUSE, EPERM on a share owned
  // by another user, EINVAL for a date it cannot hold): the bytes are what matter, and the
  // file keeps the time the disk gave it.
  if (error == ENOSYS || error == EPERM || error == EACCES || error == EINVAL || error == ENOTSUP ||
      error == EOPNOTSUPP)
    return 0;
  return error;
}

// ---- what killed writers left

std::size_t ReplacementNameLength(std::string_view name) {
  return replacementStem(name).size() + std::string_view(".XXXXXX").size();
}

bool IsReplacementName(std::string_view name) {
  constexpr std::string_view prefix = kReplacementPrefix;
  constexpr std::size_t kRandom = 6;  // the letters and digits mkostemp puts in
  if (name.size() < prefix.size() + 1 + 1 + kRandom || !name.starts_with(prefix)) return false;
  const std::string_view tail = name.substr(name.size() - kRandom);
  return name[name.size() - kRandom - 1] == '.' &&
         std::all_of(tail.begin(), tail.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool IsAbandonedReplacement(const std::filesystem::path& file) {
  // A probe of the disk (letter_case.h) killed before it went is one as well.
  const std::string name = file.filename().string();
  if (!IsReplacementName(name) && !(name.starts_with(kCaseProbePrefix) && nameWithToken(name)))
    return false;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  // A lock that cannot be asked about proves nothing: the file stays.
  const bool abandoned = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                         (markedOwn(fd) || notedOwn(file)) && ::fcntl(fd, F_OFD_GETLK, &lk) == 0 &&
                         lk.l_type == F_UNLCK;
  ::close(fd);
  return abandoned;
}

namespace {

// The folders a list of folders elsewhere names, one a line, each as often as it is listed.
std::vector<std::string> listedFolders(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    if (nl != 0) lines.emplace_back(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  }
  return lines;
}

// Settles the folders `folder`'s list names: what killed writers left there goes (with the notes
// of that folder written before `notesBefore`, where given), and the list keeps only the folders
// that still hold a replacement being written, and the lines writers added meanwhile (see
// lockedAtName); how many replacements went.
int settleElsewhere(const fs::path& folder, const std::timespec* notesBefore) {
  const fs::path list = (folder.empty() ? fs::path(".") : folder) / kReplacementFolders;
  const auto text = ReadWholeFile(list);
  if (!text) return 0;
  const std::vector<std::string> read = listedFolders(*text);
  std::vector<std::string> seen, settled;
  int removed = 0;
  for (const std::string& line : read) {
    if (std::find(seen.begin(), seen.end(), line) != seen.end()) continue;
    seen.push_back(line);
    removed += removeAbandoned(line, kReplacementPrefix, {});
    static_cast<void>(sweepNotes(line, notesBefore));
    bool writing = false;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(line, ec))
      if ((writing = IsReplacementName(entry.path().filename().string()))) break;
    if (!writing) settled.push_back(line);
  }
  // The list is rewritten or removed only when it is the program's own, under its lock.
  const int fd = ::open(list.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return removed;
  if ((markedOwn(fd) || notedOwn(list)) && lockedAtName(fd, list)) {
    std::string now;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(fd);
        return removed;
      }
      now.append(chunk, static_cast<std::size_t>(n));
    }
    // The lines read first whose folder was settled go, once each read; any other stays once.
    std::vector<std::string> gone;
    for (const std::string& line : read)
      if (std::find(settled.begin(), settled.end(), line) != settled.end()) gone.push_back(line);
    std::string keep;
    std::vector<std::string> kept;
    for (const std::string& line : listedFolders(now)) {
      if (const auto it = std::find(gone.begin(), gone.end(), line); it != gone.end()) {
        gone.erase(it);
        continue;
      }
      if (std::find(kept.begin(), kept.end(), line) != kept.end()) continue;
      kept.push_back(line);
      keep += line + "\n";
    }
    if (keep.empty()) {
      static_cast<void>(removeOwn(list, identityAt(list)));
    } else if (keep != now) {
      ReplaceFile out(list, Links::Replace);
      out.keepOwn();
      out.write(keep);
      static_cast<void>(out.commit());
    }
  }
  ::close(fd);  // the lock goes with it
  return removed;
}

// Set in a settle's own process only. Its steps are none of the run's: the run never waits for
// them, so they fall before, among or after the run's own, and the run's count of its file
// steps (the fault hook's) would depend on when the settle got the processor.
bool g_settlingApart = false;

// One settle of folders elsewhere at a time runs in a process of its own, which nothing waits
// for: a thread would not do, since a process ends only once each of its threads has, and one
// waiting on a disk whose driver holds its request and never answers cannot end. Its process
// holds the writing end of a pipe and nothing else of ours (no lock, no output); the reading
// end, kept here, says when it has ended.
struct Settling {
  std::mutex guard;
  int ended = -1;  // the reading end while a settle runs
};
Settling& settling() {
  static Settling* const state = new Settling;  // outlives the statics: a settle may outlast them
  return *state;
}

// Whether the settle whose pipe's reading end is `fd` has ended: its process holds the other end
// until its last moment.
bool settleEnded(int fd, int wait) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int n = ::poll(&p, 1, wait);
    if (n < 0 && errno == EINTR) continue;
    return n != 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }
}

// Starts the settle of `folder`'s list in a process of its own, reparented at once to the
// system's reaper (no child of ours stays to be waited for); the reading end of its pipe, or -1
// when no process could be had.
int settleApart(const fs::path& folder, const std::timespec& begun) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  pid_t middle = 0;
  {
    // The mutexes the settle takes are free in the copy: none held by another thread as it is made.
    const std::lock_guard<std::mutex> lock(g_workingFolderGuard);
    middle = ::fork();
  }
  if (middle == 0) {
    // Nothing of the parent's but the pipe: a lock it holds through an open file, its output
    // and its disks all stay the parent's alone.
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd)
      if (null >= 0 && null != fd) ::dup2(null, fd);
    if (::dup2(ends[1], 3) != 3) ::_exit(1);
    ::close_range(4, ~0U, 0);
    if (::fork() != 0) ::_exit(0);
    ::setsid();
    if (::chdir("/") != 0) ::_exit(1);
    g_settlingApart = true;
    static_cast<void>(settleElsewhere(folder, &begun));
    ::_exit(0);  // no handler of the parent's at exit
  }
  ::close(ends[1]);
  if (middle < 0) {
    ::close(ends[0]);
    return -1;
  }
  // The middle process only starts the settle: it ends at once.
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return ends[0];
}

}  // namespace

int RemoveAbandonedReplacements(const std::filesystem::path& folder, Elsewhere elsewhere) {
  int removed = removeAbandoned(folder, kReplacementPrefix, {});
  removed += removeAbandoned(folder, kCaseProbePrefix, {});
  if (elsewhere == Elsewhere::Now) return removed + settleElsewhere(folder, nullptr);
  // Nothing listed: no process.
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  struct stat st {};
  if (::lstat((dir / kReplacementFolders).c_str(), &st) != 0) return removed;
  std::error_code ec;
  const fs::path absolute = fs::absolute(dir, ec);
  if (ec) return removed;
  Settling& state = settling();
  const std::lock_guard<std::mutex> lock(state.guard);
  if (state.ended >= 0) {
    if (!settleEnded(state.ended, 0)) return removed;  // one held up by a disk: the next run tries
    ::close(std::exchange(state.ended, -1));
  }
  std::timespec begun{};
  std::timespec_get(&begun, TIME_UTC);
  // No process to be had (a process limit): the next run tries again.
  state.ended = settleApart(absolute, begun);
  return removed;
}

void WaitForSettlesElsewhere() {
  Settling& state = settling();
  const std::lock_guard<std::mutex> lock(state.guard);
  if (state.ended < 0) return;
  static_cast<void>(settleEnded(state.ended, -1));
  ::close(std::exchange(state.ended, -1));
}

// ---- whole files

WriteFailure ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes,
                                 Links links) {
  ReplaceFile out(target, links);
  out.write(bytes);
  return out.commit();
}

WriteFailure CopyFileReplacing(const std::filesystem::path& source,
                               const std::filesystem::path& target, Links links) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return readFailure(source, errno);
  struct stat st {};
  ReplaceFile out;
  int error = ::fstat(in, &st) != 0 ? errno : 0;
  if (error == 0 && out.open(target, links)) error = copyBytes(in, out);
  ::close(in);
  if (error != 0) return readFailure(source, error);
  out.setModifiedTime(st.st_mtim);
  return out.commit();
}

WriteFailure AppendReplacing(const std::filesystem::path& target, std::string_view tail) {
  const fs::path file = resolveLinks(target);
  const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return readFailure(target, errno);
  ReplaceFile out;
  const int error = out.open(file) ? copyBytes(in, out) : 0;
  ::close(in);
  if (error != 0) return readFailure(target, error);
  out.write(tail);
  return out.commit();
}

}  // namespace fw::platform

// ---- single file steps and the fault hook

namespace fw::platform {

namespace {

FaultRecord* faultRecord() {
  const char* path = TestSwitch(kFaultVariable);
  if (!path || !*path) return nullptr;
  static std::mutex guard;
  static std::string mappedPath;
  static FaultRecord* record = nullptr;
  const std::lock_guard<std::mutex> lock(guard);
  if (mappedPath == path) return record;
  const int fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* at = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) >= sizeof(FaultRecord))
    at = ::mmap(nullptr, sizeof(FaultRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (at == MAP_FAILED) return nullptr;
  mappedPath = path;
  record = static_cast<FaultRecord*>(at);
  return record;
}

}  // namespace

void SetRunRecord(const std::filesystem::path& record) { fw_channel_set_record(record.c_str()); }

std::filesystem::path RunRecord() {
  std::string path(256, '\0');
  for (;;) {
    const std::size_t n = fw_channel_record(path.data(), path.size());
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.assign(n + 1, '\0');  // set longer meanwhile: asked again
  }
}

std::uint64_t RunRecordChecksum(std::string_view bytes, std::uint64_t sum) {
  for (const char c : bytes) {
    sum ^= static_cast<unsigned char>(c);
    sum *= 1099511628211ull;
  }
  return sum;
}

int FileStep() {
  if (g_settlingApart) return 0;
  FaultRecord* r = faultRecord();
  if (!r) return 0;
  const std::uint64_t failAt = __atomic_load_n(&r->failAt, __ATOMIC_SEQ_CST);
  const std::uint64_t n = __atomic_add_fetch(&r->steps, 1, __ATOMIC_SEQ_CST);
  if (failAt == 0 || n < failAt || (n > failAt && !r->sticky)) return 0;
  if (r->error == 0) ::_exit(kKilledExitCode);
  NoteWriteError(r->error);  // a disk that refuses for want of space, as a full one does
  return r->error;
}

int LinkFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const int e = FileStep()) return e;
  if (plainDisk()) return EPERM;  // as FAT answers
  return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const int e = FileStep()) return e;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RemoveFile(const std::filesystem::path& file) {
  if (const int e = FileStep()) return e;
  return ::unlink(file.c_str()) == 0 || errno == ENOENT ? 0 : errno;  // the hook's own removal
}

int RemoveEmptyFolder(const std::filesystem::path& dir) {
  if (const int e = FileStep()) return e;
  return ::rmdir(dir.c_str()) == 0 || errno == ENOENT ? 0 : errno;  // the hook's own removal
}

int SyncFolder(const std::filesystem::path& dir) {
  if (const int e = FileStep()) return e;
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = SyncOpenFile(fd);
  ::close(fd);
  return error;
}

}  // namespace fw::platform

namespace fw::platform {

bool MarkOwn(const std::filesystem::path& path) {
  if (!plainDisk() && ::lsetxattr(path.c_str(), kOwnMark, &kOwnMarkValue, 1, 0) == 0) return true;
  const std::string identity = identityAt(path);
  return !identity.empty() && NoteOwn(path, identity) == 0;
}

bool IsMarkedOwn(const std::filesystem::path& path) {
  char value = 0;
  if (!plainDisk() && ::lgetxattr(path.c_str(), kOwnMark, &value, 1) == 1 && value == kOwnMarkValue)
    return true;
  return notedOwn(path);
}

int NoteOwn(const std::filesystem::path& path, std::string_view tag) {
  if (tag.find('\n') != std::string_view::npos) return EINVAL;
  if (const int e = FileStep()) return e;
  return noteOwn(path, tag);
}

std::filesystem::path OwnRecordFolder() { return ownRecordFolder(); }

std::optional<std::string> NotedTag(const std::filesystem::path& path) { return notedTag(path); }

bool IsNotedOwn(const std::filesystem::path& path, std::string_view tag) {
  // Without a tag: the folder or file noted by its identity, or (a note of the version
  // before, of a folder) by its path alone.
  if (tag.empty() && notedOwn(path)) return true;
  return notedTag(path) == std::string(tag);
}

int ForgetOwn(const std::filesystem::path& path) { return forgetOwn(path); }

int SweepOwnNotes(const std::filesystem::path& folder) { return sweepNotes(folder, nullptr); }

int SweepStaleNotes() {
  return SweepStaleNotes(std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count());
}

int SweepStaleNotes(std::int64_t now) { return sweepNotes({}, nullptr, true, now); }

namespace {

// A file system as /proc/self/mountinfo lists it: where it is mounted, its device number (as a
// file's st_dev there gives it) and its type.
struct Mounted {
  std::string at;
  std::uint64_t device = 0;
  std::string type;
};

// The file systems mounted now, in the order they were mounted (a later one over an earlier).
std::vector<Mounted> mountedNow() {
  std::vector<Mounted> mounts;
  std::ifstream info("/proc/self/mountinfo");
  std::string line;
  while (std::getline(info, line)) {
    std::vector<std::string_view> fields;
    for (std::string_view rest = line; !rest.empty();) {
      const std::size_t sp = std::min(rest.size(), rest.find(' '));
      fields.push_back(rest.substr(0, sp));
      rest.remove_prefix(std::min(rest.size(), sp + 1));
    }
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || dash == fields.end() || dash + 1 == fields.end()) continue;
    unsigned major = 0, minor = 0;
    if (std::sscanf(std::string(fields[2]).c_str(), "%u:%u", &major, &minor) != 2) continue;
    mounts.push_back({MountinfoField(fields[4]), ::makedev(major, minor), std::string(dash[1])});
  }
  return mounts;
}

// The file system `path` (absolute, as a note spells it) lies on: the last mounted of those
// mounted at the longest folder above it; null when none is.
const Mounted* mountOf(const std::vector<Mounted>& mounts, const std::string& path) {
  const Mounted* found = nullptr;
  for (const Mounted& m : mounts) {
    const bool above = m.at == "/" || path == m.at || path.starts_with(m.at + "/");
    if (above && (!found || m.at.size() >= found->at.size())) found = &m;
  }
  return found;
}

// The device a note's tag records of its entry ("@<device>:..."); nullopt when it records none.
std::optional<std::uint64_t> notedDevice(const std::string& tag) {
  if (!tag.starts_with('@')) return std::nullopt;
  std::uint64_t device = 0;
  const auto [end, ec] = std::from_chars(tag.data() + 1, tag.data() + tag.size(), device);
  if (ec != std::errc() || end == tag.data() + tag.size() || *end != ':') return std::nullopt;
  return device;
}

}  // namespace

const std::vector<std::string>& SweptDiskTypes() {
  static const std::vector<std::string> types = {
      "ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "jfs", "nilfs2", "overlay", "tmpfs", "ramfs"};
  return types;
}

namespace {

// Whether the note `key` of `path`, of `tag`, written at `written` (kAfter ago at the least, by
// the clock `now`), can prove nothing any more, asking only a disk that SweptDiskTypes names: a
// disk not mounted now (a stick), a share, a FUSE disk are never asked, and their notes stay. The
// note's entry is gone from its folder, or another entry stands at its name; or its folder is
// gone from the very disk the note records it on, mounted now where the note names it, and has
// been since a sweep first found it gone kStaleNoteAge ago at the least (see goneKey), long
// enough for a folder renamed with a killed run's hidden files in it to have had a run since,
// which moves their proof along; or, for a note that records no disk (one made before its
// entry, whose process was killed before it noted what it made), kUnplacedNoteAge ago. The
// first sweep to find the folder gone notes that moment; a sweep that finds it there again
// forgets it. Where a disk was mounted once cannot be told from the note: a stick's own folders
// are proved by their tokens, whose notes are never swept here.
bool provesNothing(const std::vector<Mounted>& mounts, const std::string& key,
                   const std::string& tag, const std::timespec& written, std::int64_t now) {
  const fs::path path = key.substr(0, key.size() - 1);
  const Mounted* m = mountOf(mounts, path.string());
  const std::vector<std::string>& swept = SweptDiskTypes();
  if (!m || std::find(swept.begin(), swept.end(), m->type) == swept.end()) return false;
  // A note of another folder's may be one a process there has just made, its entry still to
  // come (the folder is held by that process, not by this one).
  if (now - written.tv_sec < kAfter) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    forgetGone(key);
    return tag.starts_with('@') && !namesNow(tag, path, identityAt(path));
  }
  if (errno != ENOENT) return false;
  std::error_code ec;
  if (fs::is_directory(path.parent_path(), ec)) return true;
  const std::optional<std::uint64_t> device = notedDevice(tag);
  if (device && *device != m->device) return false;
  const std::optional<std::int64_t> since = foundGoneAt(key, written);
  // Found gone just now (or noted gone at a time still to come: the clock was set back).
  if (!since || *since > now) {
    static_cast<void>(
        writeNote(goneKey(key), std::to_string(now) + "\n" + writtenStamp(written), false));
    return false;
  }
  return now - *since >= (device ? kStaleNoteAge : kUnplacedNoteAge);
}

// The names of the entries of the folder `dir`; none when it cannot be read.
std::vector<std::string> entryNames(const fs::path& dir) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return names;
  while (const dirent* e = ::readdir(listing)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);
  return names;
}

// The file beside the record that names the last note the sweep of every folder's notes read;
// the next one reads on from there.
constexpr const char* kSweptUpTo = "own-swept-up-to";

// The note `cursor` names; empty when there is none, or the file holds no note's name.
std::string sweptUpTo(const fs::path& cursor) {
  const std::string text = fileHead(cursor, 64);
  const std::string_view held(text);
  const std::string_view name = held.substr(0, std::min(held.size(), held.find('\n')));
  return isNoteName(name) ? std::string(name) : std::string();
}

// Names `note` in `cursor`: one write of its name and a line break over the start of the file,
// so that a reader finds the name before, or this one (a name cut short is none, and the next
// sweep reads from the first note). Not synced: a name lost moves the sweep back, no more.
void noteSweptUpTo(const fs::path& cursor, const std::string& note) {
  const int fd = ::open(cursor.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) return;
  struct stat st {};
  const std::string line = note + "\n";
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    static_cast<void>(::pwrite(fd, line.data(), line.size(), 0));
  ::close(fd);
}

// Removes the stale note `entry` of the path `key`, of `tag`: the note of the identity it names,
// made at that path, first (see forgetIdentity), then the note; how many went. The sweep of one
// folder reads no note of an identity, which would otherwise stay until a sweep of every
// folder's notes came to it.
int forgetStaleNote(const fs::path& entry, const std::string& key, const std::string& tag) {
  int removed = 0;
  if (const std::string identity = fileKey(tag); !identity.empty()) {
    const std::optional<std::string> madeAt = readNote(identity);
    if (madeAt && madeAt->substr(0, madeAt->find('\n')) + "\n" == key) {
      if (RemoveFile(ownRecord(identity)) != 0) return removed;
      ++removed;
    }
  }
  if (RemoveFile(entry) != 0) return removed;
  forgetGone(key);
  return removed + 1;
}

// The notes of `folder`'s paths (`everywhere`: of every path, see SweepStaleNotes) that prove
// nothing any more, and the record's own leftovers.
int sweepNotes(const fs::path& folder, const std::timespec* writtenBefore, bool everywhere,
               std::int64_t now) {
  int removed = 0;
  std::error_code ec;
  // The folder as notes spell their paths (see ownKey): a note is of it when its path lies in it.
  // A sweep of every folder's notes asks nothing of the current folder, which may lie on a disk
  // that has stopped answering.
  std::string within;
  // The sweep of one folder reads the notes of its paths, which their names tell (ownRecord),
  // and on a stick, the notes named by their key alone as well (its tokens, and the notes an
  // earlier version kept); those of other folders wait for a sweep of every folder's notes,
  // which reads the rest of the record as well, a few notes at a time.
  std::string start;
  bool keyNamed = everywhere;
  if (!everywhere) {
    const fs::path absolute = fs::absolute(folder.empty() ? fs::path(".") : folder, ec);
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (ec) resolved = absolute.lexically_normal();
    within = (resolved / "").string();
    start = folderNoteStart(folderOfPath(within));
    keyNamed = tokenDisk(resolved);
  }
  const auto ofFolder = [&within](const std::string& path) { return path.starts_with(within); };
  const auto readsNote = [&](const std::string& name) {
    return isNoteName(name) &&
           (everywhere || name.starts_with(start) || (keyNamed && name.size() == 16));
  };
  const std::vector<Mounted> mounts = everywhere ? mountedNow() : std::vector<Mounted>();
  // A note written since the sweep began is one being made, never a stale one; its time comes
  // from the file system's coarse clock, which may lag the clock read before it.
  const auto madeSince = [writtenBefore](const fs::path& note) {
    struct stat st {};
    return writtenBefore && (::lstat(note.c_str(), &st) != 0 ||
                             st.st_mtim.tv_sec >= writtenBefore->tv_sec - kNoteClockLag);
  };
  // The notes of paths first, then those of identities, which stand on them.
  std::vector<std::string> names;
  const std::int64_t clock = now != 0 ? now : static_cast<std::int64_t>(std::time(nullptr));
  const fs::path record = ownRecordFolder();
  for (std::string& name : entryNames(record)) {
    if (!readsNote(name) && !isNoteTemporary(name)) continue;
    const fs::path entry = record / name;
    if (madeSince(entry)) continue;
    // A note a killed writer left half made beside the one it replaced: never a note. One being
    // written has no lock for a moment after it is made, before its writer takes it: only one
    // written kAfter ago or more is taken for a killed writer's.
    if (isNoteTemporary(name)) {
      struct stat made {};
      if (::lstat(entry.c_str(), &made) != 0 || clock - made.st_mtim.tv_sec < kAfter) continue;
      const int fd = ::open(entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      struct flock lk {};
      lk.l_type = F_WRLCK;
      lk.l_whence = SEEK_SET;
      const bool left = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &lk) == 0 && lk.l_type == F_UNLCK;
      if (fd >= 0) ::close(fd);
      if (left && RemoveFile(entry) == 0) ++removed;
      continue;
    }
    names.push_back(std::move(name));
  }
  // A sweep of every folder's notes reads at most kNotesSweptAtOnce of them, in the order of
  // their names, from the one after the last the sweep before read (named beside the record),
  // round to the first: what it costs a run stays small however many notes of other folders the
  // record holds, and every note is read within a few runs.
  if (everywhere && names.size() > kNotesSweptAtOnce) {
    std::sort(names.begin(), names.end());
    const fs::path cursor = record.parent_path() / kSweptUpTo;
    const std::string after = sweptUpTo(cursor);
    auto from = after.empty() ? names.begin() : std::upper_bound(names.begin(), names.end(), after);
    if (from == names.end()) from = names.begin();
    std::rotate(names.begin(), from, names.end());
    names.resize(kNotesSweptAtOnce);
    noteSweptUpTo(cursor, names.back());
  }
  std::vector<fs::path> entries;
  for (const std::string& name : names) entries.push_back(record / name);
  // The notes of identities, and of when a folder was found gone, after the notes of paths they
  // stand on.
  std::vector<fs::path> identities;
  for (int pass = 0; pass < 2; ++pass)
    for (const fs::path& entry : pass == 0 ? entries : identities) {
      struct stat noteStat {};
      const std::optional<std::string> text = noteFileText(entry, noteStat);
      if (!text) continue;
      // An empty note (one rewritten in place by the version before and cut short) names
      // nothing: it goes.
      if (text->empty()) {
        if (RemoveFile(entry) == 0) ++removed;
        continue;
      }
      const std::size_t nl = text->find('\n');
      if (nl == std::string::npos || nl == 0) continue;
      const fs::path path = text->substr(0, nl);
      const std::string tag = text->substr(nl + 1);
      const std::string key = text->substr(0, nl + 1);
      if (!namedFor(key, entry)) continue;  // none of ours
      // The note an earlier version kept of a path noted since at the name of its own stands
      // for nothing.
      if (struct stat own{};
          entry != ownRecord(key) && ::lstat(ownRecord(key).c_str(), &own) == 0) {
        if (RemoveFile(entry) == 0) ++removed;
        continue;
      }
      // When the folder of a note of a path was found gone stands while that note, as it was
      // written then, does.
      if (text->starts_with('!')) {
        if (pass == 0) {
          identities.push_back(entry);
          continue;
        }
        const std::string pathKey = text->substr(1, nl);
        struct stat pathStat {};
        const std::size_t stampAt = tag.find('\n');
        const bool stands = stampAt != std::string::npos && readNote(pathKey) &&
                            ::lstat(noteFileOf(pathKey).c_str(), &pathStat) == 0 &&
                            tag.substr(stampAt + 1) == writtenStamp(pathStat.st_mtim);
        if (!stands && RemoveFile(entry) == 0) ++removed;
        continue;
      }
      // A note of a file's identity stands while the note of the path it was made at names it.
      if (text->starts_with('#')) {
        if (pass == 0) {
          identities.push_back(entry);
          continue;
        }
        const std::string made = tag.substr(0, tag.find('\n')) + "\n";
        const std::optional<std::string> pathNote = readNote(made);
        if ((!pathNote || fileKey(*pathNote) != text->substr(0, nl + 1)) && RemoveFile(entry) == 0)
          ++removed;
        continue;
      }
      // A token stands while its entry may be anywhere: it goes once the folder it was made in
      // is there without it (a disk mounted again at its place, nothing renamed, finds it), or
      // with another entry at its name that carries another token (a later run's lock file).
      if (text->starts_with('%')) {
        const fs::path made = tag.substr(0, tag.find('\n'));
        if (everywhere || !ofFolder(made.string())) continue;
        struct stat st {};
        const bool there = ::lstat(made.c_str(), &st) == 0;
        const bool gone = !there && errno == ENOENT && fs::is_directory(made.parent_path(), ec);
        const bool other = there && text->substr(0, nl).find('/') != std::string::npos &&
                           tokenKey(made) != text->substr(0, nl + 1);
        if ((gone || other) && RemoveFile(entry) == 0) ++removed;
        continue;
      }
      // Stale: the folder is there and nothing is at the name, or another file than the one
      // noted. A folder not there (a disk not mounted now) keeps its notes.
      if (everywhere) {
        if (provesNothing(mounts, key, tag, noteStat.st_mtim, now) && RemoveFile(entry) == 0) {
          ++removed;
          forgetGone(key);
        }
        continue;
      }
      if (!ofFolder(path.string())) continue;
      struct stat st {};
      const bool there = ::lstat(path.c_str(), &st) == 0;
      const bool gone = !there && errno == ENOENT && fs::is_directory(path.parent_path(), ec);
      const bool other = there && tag.starts_with('@') && !namesNow(tag, path, identityAt(path));
      if (gone || other) removed += forgetStaleNote(entry, key, tag);
    }
  return removed;
}

}  // namespace

int RemoveOwnFile(const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !IsMarkedOwn(file))
    return ForgetOwn(file);  // nothing of ours there: a note left of it goes
  return removeOwn(file, identityAt(file));
}

// Its note is not synced, so that a run on a stick costs no sync more for it: a kill keeps the
// note, and a power cut at worst leaves a lock file that stays as a user's would.
int CreateOwnFile(const std::filesystem::path& file) {
  std::string name = file.string();
  bool noted = false;
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  return createOwn(dir, name, false, noted, true, false, false);
}

std::filesystem::path MakeNotedFolder(const std::filesystem::path& parent,
                                      const std::string& stem) {
  std::string name = ((parent.empty() ? fs::path(".") : parent) / (stem + "XXXXXX")).string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    randomTail(name);
    if (const int e = NoteOwn(name)) {
      errno = e;
      return {};
    }
    // Its token, which proves it once the disk is mounted again and the folder renamed.
    if (tokenDisk(parent)) static_cast<void>(noteToken(tokenKey(name), name));
    if (const int e = FileStep()) {
      static_cast<void>(forgetOwn(name));
      errno = e;
      return {};
    }
    if (::mkdir(name.c_str(), 0700) == 0) {
      // The note now names this very folder, also by its identity wherever the working folder
      // goes; until then (a kill here) the note of its name proves it while it is empty.
      int error = FileStep();
      if (error == 0) error = noteOwnEntry(name, identityAt(name));
      if (error == 0) return name;
      static_cast<void>(RemoveEmptyFolder(name));
      static_cast<void>(forgetOwn(name));
      errno = error;
      return {};
    }
    const int error = errno;
    static_cast<void>(forgetOwn(name));
    errno = error;
    if (error != EEXIST) return {};
  }
  return {};
}

void SetWorkingFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(folder, ec);
  const std::lock_guard<std::mutex> lock(g_workingFolderGuard);
  g_workingFolder = ec ? fs::path() : absolute.lexically_normal();
}

}  // namespace fw::platform

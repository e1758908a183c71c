// File services the program expects from its platform: a file's last-write time as a
// Windows-style file time, a whole file's bytes, and the one way the program and the
// engines write over a file: a temporary file beside the target, every write checked,
// synced, closed and renamed into place. The target keeps its mode (a new file gets the
// usual mode under the umask). A symbolic link at a file the user named is written through
// to the file it names and stays a link; at a working file the program names for itself
// (Links::Replace) the link itself is replaced, so that a link planted in the working folder
// never carries a scratch write to a file elsewhere. Until the rename nothing of the old file
// changes, so a failure or a cancel leaves it byte for byte as it was. A device or a pipe
// named as the target (/dev/null) is written in place, never renamed over.
//
// For tests (under the test harness: test_switches.h), FW_TEST_WRITE_LIMIT=<bytes> makes every
// replacement refuse to grow beyond that many bytes, failing the write with ENOSPC as a full disk
// would; "<bytes>:<name>" limits only files of that name. Engines loaded as libraries
// see it as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fw::platform {

// 100-nanosecond intervals between 1 January 1601 and 1 January 1970 (UTC).
inline constexpr std::uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

// Last-write time in 100-ns intervals since 1 January 1601 UTC; nullopt when the file
// cannot be found.
std::optional<std::uint64_t> FileTime(const std::filesystem::path& file);

// Which file a name holds when asked: its device, inode and change time (none when absent).
// Two stamps are equal when the name still holds the same file, unchanged in its metadata;
// a replacement renamed into place is another file.
struct FileStamp {
  bool present = false;
  std::uint64_t device = 0, inode = 0;
  std::int64_t changedSeconds = 0, changedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of `file` itself (a symbolic link is not followed).
FileStamp StampOf(const std::filesystem::path& file);

// Whether a file was written since: which file the name holds (device and inode: a replacement
// renamed into place is another file, however coarse the disk's clock, as FAT's two seconds
// and exFAT's are), its size and last-write time (a file written in place); none when absent.
// A new link to the file, or its mode changed, leaves it as it was.
struct WrittenStamp {
  bool present = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t writtenSeconds = 0, writtenNanoseconds = 0;
  bool operator==(const WrittenStamp&) const = default;
};
// The stamp of the file `file` names (a symbolic link is followed).
WrittenStamp WrittenStampOf(const std::filesystem::path& file);

// The bytes of a file as they are: the one way the program and the engines read a whole
// file. nullopt when it is missing or cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

inline constexpr const char* kWriteLimitVariable = "FW_TEST_WRITE_LIMIT";

// What a write over a file did not manage, and why; empty (false) on success.
struct WriteFailure {
  enum class Step : std::uint8_t { None, Read, Create, Write, Close, Rename };
  Step step = Step::None;
  std::error_code code;
  std::filesystem::path file;  // the file read (Read) or the target

  explicit operator bool() const { return step != Step::None; }
  bool noSpace() const;         // the disk or the user's quota is full
  std::string reason() const;   // "not enough space on the disk", or the system's text
  std::string message() const;  // "Could not write <file>: <reason>" and the like
};

// The hidden new file a replacement writes beside its target is named this prefix, the
// target's name, a dot and six random letters or digits (".fenwix5~RESULT.TXT.a1B2c3"), and
// is locked while it is written.
inline constexpr const char* kReplacementPrefix = ".fenwix5~";

// True for a name of that form.
bool IsReplacementName(std::string_view name);
// The list, in the working folder (SetWorkingFolder; the current folder until one is set), of
// the other folders replacements were made in
// (an export to another folder): one absolute folder a line.
inline constexpr const char* kReplacementFolders = ".fenwix5-elsewhere";
// True when `file` is such a new file that no one is writing any more (the process that
// wrote it was killed): named so, a plain file carrying the program's own mark (an extended
// attribute the replacement puts on it while it is written), and its lock free. False
// whenever that cannot be proved: a user's file of such a name is never taken for one. A probe
// of letter case that a killed process left (letter_case.h) counts as one.
bool IsAbandonedReplacement(const std::filesystem::path& file);
// Removes the abandoned replacements in `folder` (never anything else), and those in the
// folders listed in its kReplacementFolders, which a replacement made while `folder` was
// current puts there, with the notes of the program's files gone from those folders; how many
// went. A replacement that starts removes those of its own target by itself. With
// Elsewhere::Detached the listed folders are settled in a process of their own that nothing
// waits for, not even this process's end (one at a time; while one is held up, no other starts),
// so that a disk among them that has stopped answering holds up no run: the number is then of
// `folder` alone. The list
// keeps a folder that still holds a replacement being written, and every line a writer adds
// meanwhile.
enum class Elsewhere : std::uint8_t { Now, Detached };
int RemoveAbandonedReplacements(const std::filesystem::path& folder,
                                Elsewhere elsewhere = Elsewhere::Now);
// Waits until no settle of folders elsewhere that this process started Detached is running.
void WaitForSettlesElsewhere();
// The working folder of the program's runs, where the list of folders elsewhere is kept.
void SetWorkingFolder(const std::filesystem::path& folder);

// What a write does with a symbolic link at its target (see above).
enum class Links : std::uint8_t { WriteThrough, Replace };

// Opens a working file the program names for itself for writing (rewritten from empty, or
// appended to): a symbolic link at that name, or a file that has another name as well (a
// hard link), is removed and a new file made in its place, never written through. Null with errno
// set when the file cannot be made.
std::FILE* OpenWorkingFile(const std::filesystem::path& file, bool append = false);

// A replacement of one file being written. Bytes are buffered and written to a temporary
// file in the target's folder; commit() makes them the target, discard() (or the
// destructor) drops them and leaves the target alone.
class ReplaceFile {
 public:
  ReplaceFile() = default;
  explicit ReplaceFile(const std::filesystem::path& target, Links links = Links::WriteThrough) {
    open(target, links);
  }
  ~ReplaceFile() { discard(); }
  ReplaceFile(ReplaceFile&& other) noexcept;
  ReplaceFile& operator=(ReplaceFile&& other) noexcept;
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Starts a replacement; false (failure() says why) when the target exists but may not be
  // written, or no temporary file can be made beside it.
  bool open(const std::filesystem::path& target, Links links = Links::WriteThrough);
  bool isOpen() const { return fd_ >= 0; }
  // False once any write has failed; the first failure is kept.
  bool write(std::string_view bytes);
  // Writes out what is buffered now; false once any write has failed.
  bool flush();
  // The modification time the new file gets (a copy keeps its source's).
  void setModifiedTime(const std::timespec& when);
  // The target is itself a hidden file of the program: it keeps the mark or the note that
  // proves the file written its own, from before it has the target's name.
  void keepOwn() { ownTarget_ = true; }
  // Writes what is buffered, syncs, closes and renames over the target. On failure the
  // temporary file is removed and the target is as it was.
  WriteFailure commit();
  void discard();
  const WriteFailure& failure() const { return failure_; }

 private:
  bool fail(WriteFailure::Step step, int error);

  std::filesystem::path target_;  // links resolved: the file that is replaced
  std::string temp_;              // empty while open: a device or pipe, written in place
  int fd_ = -1;
  bool noted_ = false;  // its name is in the user's record of the program's own files
  bool ownTarget_ = false;
  bool exists_ = false;
  unsigned mode_ = 0;
  unsigned uid_ = 0, gid_ = 0;
  std::string buffer_;
  std::uint64_t written_ = 0;
  std::uint64_t sum_ = 0;  // the checksum of what is written (see RunRecordChecksum)
  std::optional<std::uint64_t> limit_;
  std::optional<std::timespec> modified_;
  WriteFailure failure_;
};

// True when the disk that holds `folder` has no room left for a new block (or a new file)
// for a user without privileges, or refuses a short file of a few blocks; false when it has
// the room, or when it cannot be asked.
bool DiskFull(const std::filesystem::path& folder);

// How many writes of this process the disk refused for want of space (ENOSPC, or EDQUOT
// for a full quota): every write through this layer counts, and writers of their own
// (stdio) tell theirs with NoteWriteError. A run that compares the count at its start and
// its end learns that the disk filled while it wrote, whichever file met it and however
// much room was given back since.
std::uint64_t SpaceRefusals();
// Counts `error` when it is the disk's refusal for want of space; other errors are not kept.
void NoteWriteError(int error);

// Makes the open file `fd` durable: its bytes and its metadata (fsync), or with `dataOnly` its
// bytes and what reading them needs (fdatasync); 0 or the errno. Every sync of the program,
// the engines and the tools is made here or by SyncFolder, and counted for the process
// (every copy of this layer in it alike), so that what a run costs in syncs can be checked.
int SyncOpenFile(int fd, bool dataOnly = false);
// How many syncs this process has made so far.
std::uint64_t SyncsMade();

// Room held on a disk for a short file that must still be written when the disk fills up
// (an engine's error report): a hidden file allocated when made, as large as asked or, on a
// disk with less room, the largest of the halves down to 1 KiB that fits; removed by
// release() and by the destructor. Holds nothing when not even that could be had.
class SpaceReserve {
 public:
  SpaceReserve() = default;
  SpaceReserve(const std::filesystem::path& file, std::uint64_t bytes);
  ~SpaceReserve() { release(); }
  SpaceReserve(const SpaceReserve&) = delete;
  SpaceReserve& operator=(const SpaceReserve&) = delete;
  bool held() const { return !file_.empty(); }
  std::uint64_t bytes() const { return bytes_; }  // the room held, 0 when none
  void release();

 private:
  std::filesystem::path file_;
  std::uint64_t bytes_ = 0;
};

// Turns the room a SpaceReserve holds at `reserve` into `target` with `bytes` as its whole
// content: written into the blocks already allocated, cut to its length and renamed over
// the target, so that a full disk need give no new block. Fails (and leaves the target as
// it was) when there is no reserve or `bytes` need more room than it holds.
WriteFailure WriteIntoReserve(const std::filesystem::path& reserve,
                              const std::filesystem::path& target, std::string_view bytes);

// The whole of `bytes` as the new content of `target`.
WriteFailure ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes,
                                 Links links = Links::WriteThrough);

// Copies `source` over `target` (every byte checked; an empty source gives an empty file);
// the target gets the source's modification time and keeps its own mode.
WriteFailure CopyFileReplacing(const std::filesystem::path& source,
                               const std::filesystem::path& target,
                               Links links = Links::WriteThrough);

// The existing `target` with `tail` added at its end, written as a replacement: a failure
// leaves no part of `tail` behind.
WriteFailure AppendReplacing(const std::filesystem::path& target, std::string_view tail);

}  // namespace fw::platform

namespace fw::platform {

// ---- single file steps, for the program's own bookkeeping in a folder (keeping the last
// run's files): each is one system call, counted by the fault hook below; 0 or the errno.
int LinkFile(const std::filesystem::path& from, const std::filesystem::path& to);
int RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
int RemoveFile(const std::filesystem::path& file);        // a file or a link, never a folder
int RemoveEmptyFolder(const std::filesystem::path& dir);  // only when it is empty
int SyncFolder(const std::filesystem::path& dir);         // its entries made durable
// A new folder of its own in `parent`, named `stem` and six random letters or digits, proved
// the program's own by a note of its path (NoteOwn) made before the folder is: a process
// killed at any moment leaves no folder, or one that IsNotedOwn proves. Empty (errno set)
// when none could be made.
std::filesystem::path MakeNotedFolder(const std::filesystem::path& parent, const std::string& stem);

// The program's own mark on a file or folder it made for itself (see IsAbandonedReplacement):
// an extended attribute, or a note of its path (NoteOwn) where the file system keeps no
// such attributes; false when neither could be made.
bool MarkOwn(const std::filesystem::path& path);
bool IsMarkedOwn(const std::filesystem::path& path);
// The user's own record of the paths of the program's hidden files and folders, outside
// them ($XDG_STATE_HOME/fenwix5/own, or ~/.local/state/fenwix5/own): one small file a path.
// A note proves a path the program's on every disk, and only at that path: a copy of the
// folder (an archive unpacked, a backup copied in), which may carry an extended attribute
// along, carries no note. `path` need not exist yet: a note made first leaves nothing
// unproved when the process is killed just after making the file. A note may carry a tag
// of one line (what the file held, say), and proves the path only with that tag. NoteOwn
// and ForgetOwn are file steps (0 or the errno); ForgetOwn of a path without a note does
// nothing.
int NoteOwn(const std::filesystem::path& path, std::string_view tag = {});
bool IsNotedOwn(const std::filesystem::path& path, std::string_view tag = {});
// The tag of the note of `path`; nullopt when there is none.
std::optional<std::string> NotedTag(const std::filesystem::path& path);
int ForgetOwn(const std::filesystem::path& path);
// Removes the notes of the user's record whose file or folder in `folder` is gone from a folder
// that is there, or replaced by another (with the note of the identity of what such a note
// named); notes of folders not there now (a disk not mounted) stay. Nothing outside `folder` is
// asked: a note of another folder waits for a run there, so that a disk that has stopped
// answering (a stick whose driver hangs, a share whose server is gone) holds up no run
// elsewhere. The notes of `folder`'s paths are found by their names: no note of another
// folder's is read, nor asked about, except on a stick, where the notes named by their key
// alone are read too (its tokens, the notes of identities, and the notes an earlier version
// kept). A note a killed writer left half made goes whatever it names. The rest of the record
// (notes of folders below `folder`, a note of an identity whose note of its path is gone) is
// left to SweepStaleNotes. The number removed.
int SweepOwnNotes(const std::filesystem::path& folder);
// Removes the notes of the user's record, of any folder, that can prove nothing any more, asking
// only disks of the types SweptDiskTypes names, which never hold a caller up (a stick, a share,
// a FUSE disk are never asked, and their notes stay), each written half a minute ago or more (a
// note of a folder another process holds may be one of an entry still to come): a note whose
// entry is gone from its folder, or replaced by another; and a note whose folder is gone from the
// very disk the note records its entry on (its device), mounted now where the note names it,
// since a sweep first found it gone kStaleNoteAge ago or more (kUnplacedNoteAge for a note that
// records no disk), however long before that the note was written. The first sweep to find a
// folder gone notes that moment in the record, beside the note; one that finds it there again
// forgets it. A folder renamed keeps its own notes that long, for a run there to move their proof
// along. A note of a path on a disk not mounted now stays. One pass over at most
// kNotesSweptAtOnce notes of the record, in the order of their names from the one after the last
// the sweep before read (named in a file beside the record), round to the first, with one look at
// each path they name; the program and fenwix-run make it as they let their working folder go, so
// that every note is read within a few runs, and a run's cost does not grow with the notes of
// other folders. The number removed. `now` (seconds since the epoch) is the clock the ages are
// counted by; without it, the system's.
int SweepStaleNotes();
int SweepStaleNotes(std::int64_t now);
inline constexpr std::int64_t kStaleNoteAge = 24 * 60 * 60;          // seconds: a day
inline constexpr std::int64_t kUnplacedNoteAge = 30 * 24 * 60 * 60;  // seconds: a month
inline constexpr std::size_t kNotesSweptAtOnce = 16;
// A process reads a note of the record once, and knows what it holds from then on while the
// file at its name is that very one, unchanged, when it was last changed this many seconds or
// more before it was read (a later file at its name, on an inode given again, is then changed
// later): a younger note is read each time it is asked.
inline constexpr std::int64_t kSettledNoteAge = 2;
// A field of /proc/self/mountinfo with its escapes ("\040" for a space, ...) read back.
std::string MountinfoField(std::string_view field);
// The types of file system (as /proc/self/mountinfo names them) SweepStaleNotes asks.
const std::vector<std::string>& SweptDiskTypes();
// Removes `file` only when it carries the program's mark (a file the user put at the name
// stays) and forgets its note; 0 also when there is nothing of ours to remove.
int RemoveOwnFile(const std::filesystem::path& file);
// A new file at `file`, a name of the program's own hidden kind, made as its hidden files are:
// marked, or noted (on a stick with a token written into it), before it has its name, so that
// a process killed at any moment leaves none, or one that whoever comes after proves the
// program's and may remove (RemoveOwnFile). Open for writing and locked (F_OFD_SETLK); -1 with
// errno set when none could be made (EEXIST: something is at the name, and stays as it is).
int CreateOwnFile(const std::filesystem::path& file);

// ---- the record of what a run writes in its working folder
// While a run holds the last set of its working folder (model::KeptOutputs), SetRunRecord
// names a file in the run's hidden folder: before a file of the working folder is put in
// place (ReplaceFile::commit), one line "<size>\t<checksum>\t<name>" is added to it and
// synced; a file opened to be written in place (OpenWorkingFile) adds "*\t0\t<name>". A file
// of another folder (an export elsewhere) adds "<size>\t<checksum>\t<its whole path>" once it
// is in place, not synced. What a
// killed run left is then told from what came after it by the files' own bytes. An empty
// path: nothing is recorded. Set once for the process (the engines' copies of this layer see
// it too), safely from any thread, and never through the environment.
void SetRunRecord(const std::filesystem::path& record);
std::filesystem::path RunRecord();
// The checksum a record line gives of a file's bytes (64-bit FNV-1a), continued from `sum`
// (start with RunRecordChecksum({}) ).
std::uint64_t RunRecordChecksum(std::string_view bytes,
                                std::uint64_t sum = 14695981039346656037ull);

// ---- the tests' fault hook (its switches are read under the test harness alone: test_switches.h)
// With FW_TEST_FILE_FAULTS=<file> set, <file> holds a FaultRecord shared by every copy of
// this layer in the process (each engine library has its own copy) and by its forked
// children. Every file step of the layer (making, writing, syncing, renaming, linking or
// removing a file) counts itself there first; the step numbered `failAt` fails with
// `error` (and with `sticky`, every step after it as well, as a disk that stays full), or
// with `error` 0 ends the process there as a kill would (_exit(kKilledExitCode)).
inline constexpr const char* kFaultVariable = "FW_TEST_FILE_FAULTS";
// With FW_TEST_PLAIN_DISK=1 set, the layer treats every disk as FAT or exFAT is: no second
// names (LinkFile fails with EPERM), no unnamed files and no extended attributes; set to
// "nobirth", it sees no birth times either, as on exFAT through FUSE, ramfs or NFSv3.
inline constexpr const char* kPlainDiskVariable = "FW_TEST_PLAIN_DISK";
inline constexpr const char* kPlainDiskWithoutBirthTimes = "nobirth";
inline constexpr int kKilledExitCode = 86;
struct FaultRecord {
  std::uint64_t steps;   // counted so far
  std::uint64_t failAt;  // 0: none
  int error;
  int sticky;
};
// 0 to go on with the step, or the errno it fails with.
int FileStep();

}  // namespace fw::platform

// The engine runner without windows (see runner_core.h). Libraries are bound
// by absolute path from the program folder through the platform's binding; add-in programs run
// in a terminal window of their own and are waited for while the program repaints.
#include "fenwix/model/runner_core.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "fenwix/formats/engine_files.h"
#include "fenwix/formats/engines.h"
#include "fenwix/formats/text.h"
#include "fenwix/meter_binding.h"
#include "fenwix/model/kept_outputs.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/settings.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/startin.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/platform/file_meta.h"
#include "fenwix/platform/files.h"
#include "fenwix/platform/letter_case.h"
#include "fenwix/platform/library.h"
#include "fenwix/workfiles.h"

namespace fw::model {

namespace {

using platform::Library;
// The longest path the system takes, in bytes (PATH_MAX counts the closing NUL).
constexpr std::size_t kLongestPath = PATH_MAX - 1;
using EntryPoint = void (*)();

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// An add-in is a library by its extension (as the engines' own), else a program.
bool isAddInProgram(const fs::path& module) {
  return upper(module.extension().string()) != upper(files::kLibrarySuffix);
}

bool fileExists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// What a run that was killed left in its working folder: its scratch files and the worksheet
// reader's log (while its kept set still shows that a run was killed, so that a kill of this
// clean-up leaves them for the next), the room its error report held and the new files it was
// writing beside its outputs, which nothing writes any more; then its set, settled as its
// journal says.
KeptOutputs::Settled removeLeftovers(const fs::path& folder) {
  // Never a file of the user's that a disk ignoring letter case takes for one of these.
  const auto removeIfPresent = [&folder](const std::string& name) {
    if (platform::StampOf(folder / name).present && otherSpelling(folder, {name}).first.empty())
      platform::RemoveFile(folder / name);
  };
  if (KeptOutputs::setLeft(folder)) {
    for (const std::string& name : allScratchFiles()) removeIfPresent(name);
    removeIfPresent(files::kReadLog);  // the killed read's log tells of no fault in the data
  }
  // Only the program's own reserve: a file of the user's at that name stays.
  platform::RemoveOwnFile(folder / files::kErrorReserve);
  // What killed writers left in other folders goes in a process of its own: a disk there that
  // has stopped answering holds up no run here, not even at its end.
  platform::RemoveAbandonedReplacements(folder, platform::Elsewhere::Detached);
  KeptOutputs::Settled settled = KeptOutputs::settleAbandoned(folder);
  // Notes of the program's hidden files that killed runs left behind in this folder; those of
  // other folders wait for a run there.
  platform::SweepOwnNotes(folder);
  return settled;
}

// The longest path of a file a run makes in `folder`: the files of the run and the program's
// own, each also as the new file written beside it, and the kept set's files.
std::size_t longestRunPath(const fs::path& folder) {
  std::vector<std::string> names = allRunWrites();
  for (const auto* list : {&allScratchFiles(), &allReportCompanions(), &runFiles()})
    names.insert(names.end(), list->begin(), list->end());
  for (const char* own :
       {files::kWork, files::kWork2, files::kWorkCsv, files::kWork2Csv, files::kTempCsv,
        files::kTemp2Csv, files::kOptions, files::kChoices, files::kIni, files::kRunLock,
        files::kProgramLock, files::kErrorReserve, platform::kReplacementFolders})
    names.emplace_back(own);
  std::size_t longest = KeptOutputs::longestName();
  for (const std::string& n : names)
    longest = std::max({longest, n.size(), platform::ReplacementNameLength(n)});
  std::error_code ec;
  return (fs::absolute(folder, ec) / std::string(longest, 'x')).string().size();
}

// `text` with a line for each set put back as far as it went (files lost from its kept folder).
void addLost(std::string& text, const std::vector<KeptOutputs::Lost>& lost) {
  for (const KeptOutputs::Lost& l : lost) {
    if (l.names.empty() && l.replaced.empty()) continue;
    std::vector<std::pair<std::string, std::string>> replaced;
    for (const KeptOutputs::Replaced& r : l.replaced) replaced.emplace_back(r.name, r.found);
    text += (text.empty() ? "" : "\r") +
            msg::KeptFilesLost(l.names, l.dir.string(), l.folderStays, l.restBack, replaced);
  }
}

// The run's own kept set that could not all go back, as the messages name it: the files of it
// out of place, which its hidden folder holds.
msg::KeptFolderState notBackState(const KeptOutputs& kept) {
  return {kept.dir().string(), true, kept.notInPlace(), kept.allInPlace()};
}

std::vector<std::string> pathNames(const std::vector<fs::path>& paths) {
  std::vector<std::string> names;
  for (const fs::path& p : paths) names.push_back(p.string());
  return names;
}

// `text` with a line for what interrupted runs whose sets went back had written through the
// names their options give.
void addOutputs(std::string& text, const std::vector<fs::path>& outputs) {
  if (!outputs.empty())
    text += (text.empty() ? "" : "\r") + msg::OutputsWritten(pathNames(outputs), true);
}

// The kept folders a settle could not finish, as the messages name them.
std::vector<msg::KeptFolderState> pendingFolders(const KeptOutputs::Settled& settled) {
  std::vector<msg::KeptFolderState> kept;
  for (const KeptOutputs::Settled::Pending& p : settled.pending)
    kept.push_back({p.dir.string(), p.putBack, KeptOutputs::heldIn(p.dir)});
  return kept;
}

// What a settle that put sets back says of them first: that the last set is back, or (where
// none of a set came back, each file lost or replaced) no more than where the interrupted
// run's report was set aside. Where no run had left its files before the interrupted one, that
// its files are gone (its unfinished report in `folder` aside).
std::string undoneText(const KeptOutputs::Settled& settled, const fs::path& folder) {
  if (!settled.lastSetHeld && settled.lost.empty())
    return msg::InterruptedFirstRunUndone(platform::StampOf(folder / files::kResult).present);
  for (const KeptOutputs::Lost& l : settled.lost)
    if (!l.restBack)
      return settled.aside.empty() ? std::string() : msg::UnfinishedReportAside(settled.aside);
  bool partly = false;
  for (const KeptOutputs::Lost& l : settled.lost)
    partly = partly || !l.names.empty() || !l.replaced.empty();
  return msg::InterruptedRunUndone(settled.aside, partly);
}

}  // namespace

std::string settleInterruptedRun(const fs::path& folder) {
  // The run lock is taken only where a killed run left a kept set: a folder without one is
  // left as it is.
  if (!KeptOutputs::anyKept(folder)) return {};
  const platform::FileLock lock = TakeRunLock(folder);
  if (!lock) return {};  // a run works there: it finishes what was left itself
  const KeptOutputs::Settled settled = removeLeftovers(folder);
  std::string text;
  if (settled.unfinished)
    text = msg::InterruptedRunNotYetBack(folder.string(), pendingFolders(settled));
  else if (settled.restored)
    text = undoneText(settled, folder);
  addLost(text, settled.lost);
  addOutputs(text, settled.outputs);
  for (const fs::path& dir : settled.left)
    text +=
        (text.empty() ? "" : "\r") + msg::KeptFolderLeft(dir.string(), KeptOutputs::heldIn(dir));
  return text;
}

void settleOnceThisProcessEnds(const char* option) {
  const FolderLockFiles* held = FolderLockFiles::Current();
  if (held == nullptr) return;
  // Made before the process is copied: the copy only starts the settle (a program of its own,
  // with nothing of this one's state, much of which is gone this late in its end).
  const std::string folder = held->folder().string();
  char* const args[] = {const_cast<char*>("Fenwix5"), const_cast<char*>(option),
                        const_cast<char*>(folder.c_str()), nullptr};
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t middle = ::fork();
  if (middle == 0) {
    // Nothing of this process's but the pipe's reading end: every lock it holds through an open
    // file (the run's, and each new file an engine was writing) goes as it ends.
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd)
      if (null >= 0 && null != fd) ::dup2(null, fd);
    if (::dup2(ends[0], kSettleEndedFd) != kSettleEndedFd) ::_exit(1);
    ::close_range(kSettleEndedFd + 1, ~0U, 0);
    if (::fork() != 0) ::_exit(0);
    ::setsid();  // the end of the program's terminal or session does not end it
    ::execv("/proc/self/exe", args);
    ::_exit(1);
  }
  ::close(ends[0]);
  if (middle < 0) {
    ::close(ends[1]);
    return;
  }
  // The middle process only starts the settle: it ends at once. The writing end stays open
  // until this process ends.
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
}

int settleOnceProgramEnded(const fs::path& folder) {
  // The writing end goes with the program's last thread.
  char byte = 0;
  while (::read(kSettleEndedFd, &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(kSettleEndedFd);
  const platform::FileLock program = TakeProgramLock(folder);
  if (!program) return 1;  // another program holds the folder: it settles the run itself
  const FolderLockFiles lockFiles(program, folder);
  // The program's files are let go one after another as it ends, the pipe's end among them:
  // the run lock may still be held a moment after it.
  const auto until = std::chrono::steady_clock::now() + kHoldSettle;
  while (TakeRunLock(folder).state() == platform::FileLock::State::Busy &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  static_cast<void>(settleInterruptedRun(folder));
  return 0;
}

namespace {

// The table lines of the engines a run calls: the engine (or the add-in module) and its
// second stage.
std::vector<const EngineFiles*> engineLines(const RunRequest& req) {
  std::vector<const EngineFiles*> lines;
  if (const EngineFiles* e = engineFiles(req.addInRun ? std::string_view() : req.name))
    lines.push_back(e);
  if (const char* second = secondStage(req))
    if (const EngineFiles* e = engineFiles(second)) lines.push_back(e);
  return lines;
}

void addOnce(std::vector<std::string>& to, const std::vector<std::string>& more) {
  for (const std::string& n : more)
    if (std::find(to.begin(), to.end(), n) == to.end()) to.push_back(n);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

namespace {

// The stale files a run removes before it starts: the error report, the new matrices, the
// second matrix's copy where none is open, and an add-in's exchange files.
std::vector<std::string> removedBeforeRun(const RunRequest& req) {
  std::vector<std::string> names = {files::kError, files::kTemp, files::kTemp2};
  const bool secondOpen = !req.secondMatrix.empty();
  if (!secondOpen) names.emplace_back(files::kWork2);
  if (req.addInRun) {
    if (!secondOpen) names.emplace_back(files::kWork2Csv);
    names.insert(names.end(), {files::kTempCsv, files::kTemp2Csv});
  }
  return names;
}

}  // namespace

const std::vector<std::string>& groupsFiles() {
  static const std::vector<std::string> names = {files::kGroups, files::kGroups2};
  return names;
}

const std::string& groupsFileOf(int groupingMatrix) {
  return groupsFiles()[groupingMatrix == 1 ? 1 : 0];
}

bool leavesGroupsOut(std::string_view name) {
  return name == "GRPDIFF" || name == "BLOCKED" || name == "FIDELITY";
}

std::vector<std::string> runWrittenNames(const RunRequest& req) {
  std::vector<std::string> written = removedBeforeRun(req);
  addOnce(written, replacedCompanions(req));
  addOnce(written, runOutputs(req));
  addOnce(written, {files::kResult, files::kWork, files::kWork2, files::kOptions});
  // An add-in's exchange files: the matrices handed over and the new ones handed back.
  if (req.addInRun) addOnce(written, {files::kWorkCsv, files::kWork2Csv});
  // The list of the groups left out, of either grouping matrix: which one the run takes is
  // known only once its grouping matrix is chosen, after the first question.
  if (leavesGroupsOut(req.name)) addOnce(written, groupsFiles());
  return written;
}

std::pair<std::string, std::string> otherSpelling(const fs::path& folder,
                                                  const std::vector<std::string>& names) {
  const std::vector<std::string> listed = platform::ListedNames(folder);
  // A disk that tells letter case apart (one lookup of a listed name says so) holds no other
  // spelling of a name; one that ignores it is asked name by name.
  if (!platform::IgnoresLetterCase(folder, listed)) return {};
  std::optional<bool> showsSmall;  // asked once, and only where it decides
  for (const std::string& ours : names) {
    if (std::binary_search(listed.begin(), listed.end(), ours)) continue;  // as we spell it
    const std::optional<std::string> theirs = platform::ListedAs(folder, ours, listed);
    if (!theirs) continue;
    // Our name in small letters is ours only on a disk that shows the names we make in
    // capitals so; one that keeps each name's case (exFAT) shows it as the user made it.
    if (*theirs == lower(ours)) {
      if (!showsSmall) showsSmall = platform::ShowsCapitalsInSmallLetters(folder);
      if (*showsSmall) continue;
    }
    return {*theirs, ours};
  }
  return {};
}

const char* secondStage(const RunRequest& req) {
  return req.runDivisive ? "DIVISIVE" : (req.dcara > 0 ? "DETREND" : nullptr);
}

bool writesGraphFiles(const RunRequest& req) {
  const std::vector<const EngineFiles*> lines = engineLines(req);
  if (lines.empty()) return true;  // a name the table does not know may write them
  for (const EngineFiles* e : lines) {
    if (std::find(e->writes.begin(), e->writes.end(), files::kGraphRow) == e->writes.end())
      continue;
    if (e->name == "PRODUCT" && req.multiplyType != kProductGraphFiles) continue;
    return true;
  }
  return false;
}

unsigned matricesRead(const RunRequest& req) {
  const std::vector<const EngineFiles*> lines = engineLines(req);
  if (lines.empty()) return kReadsMain | kReadsSecond;  // a name the table does not know
  unsigned read = kReadsNoMatrix;
  for (const EngineFiles* e : lines) read |= e->matrices;
  return read;
}

std::vector<std::string> replacedCompanions(const RunRequest& req) {
  std::vector<std::string> names;
  for (const EngineFiles* e : engineLines(req)) {
    // A multiplication into new matrices writes no graph score files: those of the run
    // before stay, as after any other run that writes none.
    if (e->name == "PRODUCT" && req.multiplyType != kProductGraphFiles) continue;
    addOnce(names, e->companions);
  }
  if (req.expectGraphFiles) addOnce(names, {files::kGraphRow, files::kGraphCol});
  return names;
}

std::vector<std::string> runOutputs(const RunRequest& req) {
  std::vector<std::string> names = runFiles();
  std::erase(names, std::string(files::kResult));
  for (const EngineFiles* e : engineLines(req)) {
    std::vector<std::string> writes = e->writes;
    // An export makes no new matrix: only its own file, elsewhere.
    if (req.exportOnly && e->name == "PORTER")
      std::erase_if(writes, [](const std::string& n) {
        return n == files::kTemp || n == files::kTemp2 || n == files::kTempDat;
      });
    addOnce(names, writes);
  }
  return names;
}

bool sameFile(const fs::path& a, const fs::path& b) { return SameFile(a, b); }

bool copyFileKeepDate(const fs::path& source, const fs::path& target, platform::WriteFailure* why) {
  const platform::WriteFailure failure =
      platform::CopyFileReplacing(source, target, LinksFor(target.string()));
  if (why) *why = failure;
  return !failure;
}

BlockState fileBlockState(const fs::path& path, int* error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && IsReservedName(path.string()))
    return BlockState::Free;
  if (::stat(path.c_str(), &st) != 0) return BlockState::Free;
  // The permission bits, not access(): a run as root would otherwise never see it.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return BlockState::ReadOnly;
  // Every write is a replacement made beside the file and renamed over it.
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  if (::access(folder.c_str(), W_OK) != 0) {
    if (error) *error = errno;
    return BlockState::FolderReadOnly;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errno;
    return BlockState::CannotOpen;
  }
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  const bool locked = ::fcntl(fd, F_GETLK, &lk) == 0 && lk.l_type != F_UNLCK;
  ::close(fd);
  return locked ? BlockState::Locked : BlockState::Free;
}

bool writeChoicesFile(const fs::path& file, const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += item + "\r\n";
  text += '\x1a';
  return !platform::ReplaceFileContents(file, text, platform::Links::Replace);
}

GroupCodes distinctGroups(const std::vector<std::optional<double>>& cells) {
  GroupCodes g;
  for (const std::optional<double>& cell : cells) {
    if (!cell) continue;
    const double v = std::trunc(*cell) + 0.0;  // -0.4 falls in group 0, written "0"
    if (std::find(g.values.begin(), g.values.end(), v) != g.values.end()) continue;
    if (g.values.size() == kGroupsListed) {
      g.truncated = true;
      break;
    }
    g.values.push_back(v);
  }
  std::sort(g.values.begin(), g.values.end());
  return g;
}

std::optional<GroupCodes> readGroupCodes(const fs::path& file, int column) {
  WkSheet sheet(file);
  sheet.SetupIndex(true);
  MatrixData matrix;
  if (sheet.Unreadable || sheet.ReadMatrix(matrix) != ReadMatrixStatus::Ok) return std::nullopt;
  std::vector<std::optional<double>> cells;
  if (column >= 0)
    for (const auto& r : matrix.rows) {
      const auto j = static_cast<std::size_t>(column) + 1;  // element 0 is the names' column
      cells.push_back(j < r.size() ? std::optional<double>(r[j]) : std::nullopt);
    }
  return distinctGroups(cells);
}

std::string groupCodeText(double value) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, value + 0.0, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

std::string groupsFileText(const std::string& matrixPath, std::string_view variable,
                           const std::vector<std::string>& groups) {
  std::string text = matrixPath + "\r\n" + std::string(variable) + "\r\n";
  for (const std::string& g : groups) text += g + "\r\n";
  text += '\x1a';
  return text;
}

std::string errorBoxText(const fs::path& errorFile, std::vector<std::string>* lines,
                         bool diskRefused) {
  std::string text;
  const std::string bytes = platform::ReadWholeFile(errorFile).value_or("");
  for (const std::string_view line : fw::text::splitLines(bytes)) {
    if (lines) lines->emplace_back(line);
    text += line;
    text += '\r';
  }
  if (text.empty())
    return msg::EmptyErrorFile(errorFile.string(),
                               diskRefused || platform::DiskFull(errorFile.parent_path()));
  return text;
}

std::string refusedImportText(const std::vector<std::string>& lines, const fs::path& importFile) {
  const auto trimmed = [](std::string_view l) {
    while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.remove_suffix(1);
    return l;
  };
  const std::string name = importFile.string();
  std::size_t at = 0;
  while (at < lines.size() && (name.empty() || trimmed(lines[at]) != name)) ++at;
  if (at + 1 >= lines.size()) return {};
  // The report's lines are its layout, not sentences: joined as the box wraps them, each
  // line a sentence of its own unless it ends one already.
  std::string text = name;
  std::string_view sep = ", ";
  for (std::size_t i = at + 1; i < lines.size(); ++i) {
    const std::string_view l = trimmed(lines[i]);
    if (l.empty()) continue;
    text += sep;
    text += l;
    sep = std::string_view(".!?:").find(l.back()) == std::string_view::npos ? ". " : " ";
  }
  return text;
}

EngineRunner::EngineRunner(fs::path programDir, fs::path startIn, RunnerHost& host)
    : programDir_(std::move(programDir)), startIn_(std::move(startIn)), host_(host) {
  platform::SetWorkingFolder(startIn_);
}

bool EngineRunner::deleteIfPresent(const char* name) {
  const fs::path f = file(name);
  if (!platform::StampOf(f).present) return true;
  const int error = platform::RemoveFile(f);
  // A folder at the name is left for the engine to report when it writes there.
  if (error == 0 || error == EISDIR) return true;
  host_.showError("Could not remove " + f.string() + ": " + std::strerror(error) +
                  ". The analysis was not run.");
  return false;
}

bool EngineRunner::fileBlocked(const fs::path& path) {
  for (;;) {
    const fs::path full = fs::absolute(path);
    const std::string shortName = full.filename().string();
    int error = 0;
    switch (fileBlockState(full, &error)) {
      case BlockState::Free:
        return false;
      case BlockState::CannotOpen:
        host_.showError(full.string() + "\rcannot be written: " + std::strerror(error) + ".");
        return true;
      case BlockState::FolderReadOnly:
        host_.showError(full.string() + "\rcannot be written: its folder " +
                        full.parent_path().string() + " must be writable (" + std::strerror(error) +
                        ").");
        return true;
      case BlockState::ReadOnly:
        host_.showError(full.string() + "\ris marked as read-only.\rYou must unmark " + shortName +
                        " as read-only before continuing.");
        return true;
      case BlockState::Locked:
        if (!host_.askYesNo(full.string() + "\ropened and locked by another program.\r" +
                            "You must close " + shortName + " in other program\r" +
                            "before continuing.\rDo you wish to continue now?"))
          return true;
        break;  // Yes: test again
    }
  }
}

bool EngineRunner::copyFile(const fs::path& source, const fs::path& target,
                            std::string_view notDone) {
  if (sameFile(source, target)) return true;
  if (fileBlocked(target)) return false;
  // A failed copy leaves the target as it was (the copy is a replacement), so nothing
  // is deleted; the message says what failed.
  platform::WriteFailure why;
  if (copyFileKeepDate(source, target, &why)) return true;
  host_.showError("Could not save " + source.string() + " to " + target.string() + "\r" +
                  why.message() + (notDone.empty() ? "" : "\r" + std::string(notDone)));
  return false;
}

namespace {

// The library (or add-in program) a run calls for `name`.
fs::path engineFile(const fs::path& programDir, const std::string& name, bool addIn) {
  return addIn ? fs::path(name) : programDir / (name + files::kLibrarySuffix);
}

std::string engineMissing(const fs::path& path) { return "Could not find " + path.string(); }

}  // namespace

std::string runRefusal(const fs::path& programDir, const fs::path& startIn,
                       const RunRequest& request) {
  if (request.name.empty()) return {};
  if (platform::FileLock::Displaced(startIn / files::kProgramLock))
    return msg::FolderDisplaced(startIn.string());
  if (const std::size_t longest = longestRunPath(startIn); longest > kLongestPath)
    return msg::FolderPathTooLong(startIn.string(), longest, kLongestPath);
  std::vector<fs::path> engines{engineFile(programDir, request.name, request.addInRun)};
  if (const char* second = secondStage(request))
    engines.push_back(engineFile(programDir, second, false));
  for (const fs::path& path : engines)
    if (!fileExists(path)) return engineMissing(path);
  return {};
}

bool EngineRunner::runDll(const std::string& name, bool addIn, RunOutcome& out) {
  const fs::path path = engineFile(programDir_, name, addIn);
  const bool program = addIn && isAddInProgram(path);
  if (!fileExists(path)) {
    host_.showError(engineMissing(path));
    return false;
  }

  if (program) return runProgram(path, out);

  // The gauge first: without it no engine runs, and the user is told nothing.
  meter::GaugeLibrary gauge(programDir_ / files::kGaugeLibrary);
  if (!gauge.bound()) return false;
  host_.processEvents();
  host_.gaugeLoaded(gauge);

  Library engine(path);
  if (!engine) {
    host_.showError("Could not load " + path.string());
    return false;
  }
  std::string entry = name;
  if (addIn) entry = upper(path.stem().string());
  auto* proc = reinterpret_cast<EntryPoint>(engine.symbol(entry));
  if (!proc) {
    host_.showError("Could not find " + entry + " procedure");
    return false;
  }
  if (addIn) host_.addInCaption("Running " + entry);
  proc();
  out.engineRan = true;
  return true;
}

RunOutcome EngineRunner::run(const RunRequest& req) {
  RunOutcome out;
  if (busy_) return out;
  busy_ = true;
  struct BusyReset {
    bool& b;
    ~BusyReset() { b = false; }
  } reset{busy_};

  host_.processEvents();
  if (!holdFolder(out)) return out;
  if (outputsShown(req)) return out;
  // From the last set kept aside until the run's end is recorded.
  std::optional<RunUnderWay> underWay(std::in_place);
  KeptOutputs kept(startIn_);
  keepRefused_.clear();
  if (!prepareFolder(req, kept)) {
    // Whatever stopped it, the message says where each file of the last set is.
    const bool back = kept.restore();
    underWay.reset();
    std::string says;
    if (!back) says = msg::KeptNotYetBack(startIn_.string(), notBackState(kept));
    if (!keepRefused_.empty()) {
      const msg::KeptFolderState state = notBackState(kept);
      const KeptOutputs::Lost& lost = kept.lost();
      says = msg::CannotKeepLastRun(keepRefused_, back ? nullptr : &state, startIn_.string(),
                                    lost.names.empty() && lost.replaced.empty());
    }
    addLost(says, {kept.lost()});
    if (!says.empty()) host_.showError(says);
    return out;
  }

  out.stage = RunStage::EngineMissing;
  const platform::FileStamp reportBefore = platform::StampOf(file(files::kResult));
  newMatricesBefore_[0] = platform::StampOf(file(files::kTemp));
  newMatricesBefore_[1] = platform::StampOf(file(files::kTemp2));
  const std::uint64_t refusalsBefore = platform::SpaceRefusals();
  secondRan_ = false;
  const bool ran = runEngines(req, out);
  const bool errorFile = fileExists(file(files::kError));
  // A success only on the run's own evidence: a report of this run in place (an add-in's may
  // bring back new matrices instead), never the mere absence of an error report.
  const bool evidence = ran && !errorFile && newResult(req, reportBefore);
  // The report and its graph and curve files go together: the run's whole set stands once
  // its end is recorded; otherwise the report before comes back with the files it had.
  std::string why, aside;
  // The stress file the scree plot reads is of the run's set: copied before the set stands,
  // so that a run that ends any other way (a kill among them) brings the one before back
  // with the report it goes with.
  bool stressCopied = true;
  if (evidence && engineOutput(req.name) == EngineOutput::Stress &&
      fileExists(file(files::kTempStress))) {
    stressCopied = copyFile(file(files::kTempStress), file(files::kStress));
    if (!stressCopied)
      why = "the stress file " + file(files::kStress).string() + " was not written";
  }
  const bool committed = evidence && stressCopied && kept.commit(why);
  // What a run that does not stand wrote through the names its options give, which no restore
  // takes back (its record goes with the restore).
  const std::vector<fs::path> outputs = committed ? std::vector<fs::path>() : kept.outputsWritten();
  const bool restored = committed || kept.restore(&aside);
  underWay.reset();
  const bool keptBefore = !committed && restored && reportBefore.present;
  std::string notBack =
      restored ? std::string() : msg::KeptNotYetBack(startIn_.string(), notBackState(kept));
  addLost(notBack, {kept.lost()});
  if (!outputs.empty())
    notBack += (notBack.empty() ? "" : "\r") + msg::OutputsWritten(pathNames(outputs), false);
  // The report this failed run wrote, for the Result window: set aside where the report
  // before came back, in place where there was none.
  if (!aside.empty())
    out.aside = file(aside.c_str());
  else if (!committed && !reportBefore.present && fileExists(file(files::kResult)))
    out.aside = file(files::kResult);
  if (!ran) return out;

  if (host_.endBeep()) host_.beep(false);
  out.resultPresent = fileExists(file(files::kResult));
  if (errorFile) {
    reportFailure(out, keptBefore, aside, notBack, platform::SpaceRefusals() != refusalsBefore,
                  req.importFile);
    return out;
  }
  if (!committed) {
    out.stage = RunStage::EngineFailed;
    const bool diskFull =
        platform::SpaceRefusals() != refusalsBefore || platform::DiskFull(startIn_);
    const bool addInQuiet = req.addInRun && !evidence && !diskFull;
    if (evidence)
      out.message = "The results of this run could not be put in place (" + why + ").";
    else if (addInQuiet)
      out.message = msg::AddInWroteNoResults(FileNamePart(req.name), isAddInProgram(req.name),
                                             out.programStatus);
    else
      out.message = msg::NoReport(diskFull, startIn_.string());
    if (keptBefore)
      out.message += std::string("\r") + (addInQuiet ? msg::kReportBeforeStays : msg::kReportKept);
    if (!aside.empty()) out.message += "\r" + msg::UnfinishedReportAside(aside);
    if (!notBack.empty()) out.message += "\r" + notBack;
    host_.showError(out.message);
    return out;
  }
  out.stage = RunStage::Succeeded;
  collectResults(req, out);
  return out;
}

bool EngineRunner::holdFolder(RunOutcome& out) {
  std::error_code ec;
  fs::current_path(startIn_, ec);
  if (ec) {
    host_.showError("Cannot use the start-in folder " + startIn_.string() + ": " + ec.message());
    return false;
  }

  // A folder that is not the one the program holds (a USB stick pulled, and its empty mount
  // point left at the path) takes no file: the run would write on another disk.
  if (platform::FileLock::Displaced(file(files::kProgramLock))) {
    out.message = msg::FolderDisplaced(startIn_.string());
    host_.showError(out.message);
    return false;
  }
  // Every name the run makes must fit the system's longest path: checked once, here, so that
  // no run stops half way (its end unrecorded) for a name one letter too long.
  if (const std::size_t longest = longestRunPath(startIn_); longest > kLongestPath) {
    out.stage = RunStage::Refused;
    out.message = msg::FolderPathTooLong(startIn_.string(), longest, kLongestPath);
    host_.showError(out.message);
    return false;
  }
  // Nothing in the folder is touched before this lock is held.
  auto lock = std::make_shared<platform::FileLock>(TakeRunLock(startIn_));
  if (!*lock) {
    out.stage = RunStage::Refused;
    out.message =
        lock->state() == platform::FileLock::State::Busy
            ? msg::RunInProgress(startIn_.string())
            : msg::CannotLockFolder(startIn_.string(), lock->error(), lock->errorNumber());
    host_.showError(out.message);
    return false;
  }
  out.folderLock = std::move(lock);
  out.stage = RunStage::Prepared;
  // A run that was killed is finished first, as its journal says; one that cannot be
  // finished stops this run, so that no second set is ever kept beside it.
  const KeptOutputs::Settled settled = removeLeftovers(startIn_);
  if (settled.unfinished) {
    out.message = msg::InterruptedRunStays(startIn_.string(), pendingFolders(settled));
    host_.showError(out.message);
    return false;
  }
  if (settled.restored) out.recovery = undoneText(settled, startIn_);
  addLost(out.recovery, settled.lost);
  addOutputs(out.recovery, settled.outputs);
  for (const fs::path& dir : settled.left)
    out.recovery += (out.recovery.empty() ? "" : "\r") +
                    msg::KeptFolderLeft(dir.string(), KeptOutputs::heldIn(dir));
  if (!out.recovery.empty()) host_.showError(out.recovery);
  return true;
}

bool EngineRunner::outputsShown(const RunRequest& req) {
  if (req.shownFiles.empty()) return false;
  for (const std::string& name : runOutputs(req)) {
    const fs::path f = file(name.c_str());
    if (!fileExists(f)) continue;
    for (const fs::path& shown : req.shownFiles)
      if (!shown.empty() && fileExists(shown) && sameFile(f, shown)) {
        host_.showError(msg::OutputShown(f.string()));
        return true;
      }
  }
  return false;
}

bool EngineRunner::prepareFolder(const RunRequest& req, KeptOutputs& kept) {
  const std::vector<std::string> companions = replacedCompanions(req);
  const std::vector<std::string> names = removedBeforeRun(req);
  // Every file the run writes (the table's, and the stress file the runner copies for the
  // window after it): a read-only one refuses the run before it starts, not after it has
  // replaced the report.
  std::vector<std::string> checked = names;
  addOnce(checked, companions);
  addOnce(checked, runOutputs(req));
  // A file of the user's that a disk ignoring letter case takes for one the run writes.
  if (const auto [theirs, ours] = otherSpelling(startIn_, runWrittenNames(req)); !theirs.empty()) {
    host_.showError(msg::OtherSpelling(file(theirs.c_str()).string(), ours));
    return false;
  }
  const std::uint64_t refusals = platform::SpaceRefusals();
  if (req.selection && !writeChoicesFile(file(files::kChoices), *req.selection)) {
    const bool full = platform::SpaceRefusals() != refusals;  // a full disk said as such
    host_.showError("Could not write " + file(files::kChoices).string() +
                    (full ? ": not enough space on the disk" : "") + ". The analysis was not run.");
    return false;
  }
  // The report and the work copies of the matrices as well, for the list of read-only files.
  addOnce(checked, {files::kResult});
  if (req.excludedGroups) addOnce(checked, {req.excludedGroups->file});
  if (!req.mainMatrix.empty() && !sameFile(req.mainMatrix, file(files::kWork)))
    addOnce(checked, {files::kWork});
  if (!req.secondMatrix.empty() && !sameFile(req.secondMatrix, file(files::kWork2)))
    addOnce(checked, {files::kWork2});
  if (!clearOutputs(checked)) return false;

  std::string why;
  if (!host_.writeOptions(file(files::kOptions), why)) {
    host_.showError("Could not write the options file " + file(files::kOptions).string() +
                    (why.empty() ? std::string() : ": " + why) + ". The analysis was not run.");
    return false;
  }

  // The matrices are copied before the outputs of the run before are removed: a matrix
  // opened from the working folder (TEMP.WK1 of the last run) is read before it goes.
  constexpr std::string_view notRun = "The analysis was not run.";
  if (!req.mainMatrix.empty() && !copyFile(req.mainMatrix, file(files::kWork), notRun))
    return false;
  if (!req.secondMatrix.empty() && !copyFile(req.secondMatrix, file(files::kWork2), notRun))
    return false;
  if (fileBlocked(file(files::kResult))) return false;

  // The report before and its companions are kept aside; a run that cannot first make sure
  // of that does not start (the message once they are back as far as they go).
  why.clear();
  if (!kept.hold(companions, why)) {
    keepRefused_ = why;
    return false;
  }
  for (const std::string& name : names) {
    // Never the matrix this run reads, nor a file a window shows: it stays the user's file.
    const fs::path f = file(name.c_str());
    if ((!req.mainMatrix.empty() && sameFile(f, req.mainMatrix)) ||
        (!req.secondMatrix.empty() && sameFile(f, req.secondMatrix)) ||
        std::any_of(req.shownFiles.begin(), req.shownFiles.end(), [&f](const fs::path& shown) {
          return !shown.empty() && fileExists(f) && sameFile(f, shown);
        }))
      continue;
    // A stale file that stays would pass for this run's (an error report among them).
    if (!deleteIfPresent(name.c_str())) return false;
  }
  // The groups left out go last, once nothing can refuse the run: a refused run leaves none.
  if (req.excludedGroups) {
    const fs::path f = file(req.excludedGroups->file.c_str());
    if (const platform::WriteFailure failed =
            platform::ReplaceFileContents(f, req.excludedGroups->text, LinksFor(f.string()))) {
      host_.showError("Could not write " + f.string() + ": " + failed.message() +
                      ". The analysis was not run.");
      return false;
    }
  }
  return true;
}

bool EngineRunner::clearOutputs(const std::vector<std::string>& names) {
  // A file the user made read-only (or another program holds) is theirs to release: the
  // run is refused, naming it, before anything is removed. Anything else in the way (a
  // folder at the name) is left for the engine to report when it writes there. A folder
  // copied from a CD or restored from a backup may have every file marked so: they are all
  // named at once.
  std::vector<std::string> readOnly;
  for (const std::string& name : names)
    if (fileBlockState(file(name.c_str())) == BlockState::ReadOnly) readOnly.push_back(name);
  if (readOnly.size() > 1) {
    host_.showError(msg::ReadOnlyRunFiles(startIn_.string(), readOnly));
    return false;
  }
  for (const std::string& name : names) {
    const fs::path f = file(name.c_str());
    const BlockState state = fileBlockState(f);
    if ((state == BlockState::ReadOnly || state == BlockState::Locked) && fileBlocked(f))
      return false;
  }
  return true;
}

bool EngineRunner::runEngines(const RunRequest& req, RunOutcome& out) {
  if (!runDll(req.name, req.addInRun, out)) return false;

  const auto errorPresent = [&] { return fileExists(file(files::kError)); };

  // An add-in's new matrices come back as comma-delimited files.
  if (req.addInRun && !errorPresent()) {
    const std::pair<const char*, const char*> pairs[] = {{files::kTempCsv, files::kTemp},
                                                         {files::kTemp2Csv, files::kTemp2}};
    for (const auto& [csv, wk1] : pairs) {
      if (!fileExists(file(csv))) continue;
      host_.setImportOptions(csv, wk1);
      std::string why;
      if (!host_.writeOptions(file(files::kOptions), why)) {
        host_.showError("Could not write the options file " + file(files::kOptions).string() +
                        (why.empty() ? std::string() : ": " + why) + ".");
        return false;
      }
      if (!runDll("PORTER", false, out)) return false;
    }
  }

  if (!errorPresent()) {
    const char* second = secondStage(req);
    // The second stage's report is judged against what stood when it began.
    reportBeforeSecond_ = platform::StampOf(file(files::kResult));
    secondRan_ = second != nullptr;
    if (second && !runDll(second, false, out)) {
      out.stage = RunStage::SecondStage;
      if (host_.errorBeep()) host_.beep(true);
      return false;
    }
  }
  return true;
}

bool EngineRunner::newResult(const RunRequest& req, const platform::FileStamp& before) const {
  const platform::FileStamp now = platform::StampOf(file(files::kResult));
  std::error_code ec;
  const bool isFile = fs::is_regular_file(file(files::kResult), ec);
  // A run of two stages (DCA, RA, TWINSPAN: an export, then the analysis) stands on the
  // second stage's own report alone: the export writes none, and a second stage that
  // could not write its report (a full disk, a kill) leaves the one before in place.
  if (secondStage(req)) return secondRan_ && now.present && now != reportBeforeSecond_ && isFile;
  if (now.present && now != before && isFile) return true;
  // A quiet import, or an add-in, brings back a new matrix of its own instead.
  const platform::FileStamp temp = platform::StampOf(file(files::kTemp));
  const platform::FileStamp temp2 = platform::StampOf(file(files::kTemp2));
  if ((temp.present && temp != newMatricesBefore_[0]) ||
      (temp2.present && temp2 != newMatricesBefore_[1]))
    return true;
  // An import or export's own file is the one its options name (an export elsewhere, an
  // exchange file): PORTER without a second stage is judged by its error report alone.
  return req.exportOnly || (!req.addInRun && req.name == "PORTER" && !secondStage(req));
}

void EngineRunner::reportFailure(RunOutcome& out, bool reportKept, const std::string& aside,
                                 const std::string& notBack, bool diskRefused,
                                 const fs::path& importFile) {
  out.stage = RunStage::EngineFailed;
  out.message = errorBoxText(file(files::kError), &out.errorLines, diskRefused);
  if (const std::string refusal = refusedImportText(out.errorLines, importFile); !refusal.empty())
    out.message = refusal + "\r";
  // Each note on a line of its own, also after the message of an empty error file.
  const auto addLine = [&out](const std::string& line) {
    if (!out.message.empty() && out.message.back() != '\r') out.message += '\r';
    out.message += line + "\r";
  };
  // The report before back in place (whatever the engine could say): the note says so.
  if (reportKept && out.message.find(msg::kReportKept) == std::string::npos)
    addLine(msg::kReportKept);
  if (!aside.empty()) addLine(msg::UnfinishedReportAside(aside));
  if (!notBack.empty()) addLine(notBack);
  // A cancelled run, or one the disk stopped, leaves the previous report in place (the
  // error file says so): it is not shown as this run's. A report of this run set aside
  // beside it is.
  if (!reportKept)
    host_.engineFailed(file(files::kResult));
  else if (!aside.empty())
    host_.engineFailed(file(aside.c_str()));
  host_.showError(out.message);
}

void EngineRunner::collectResults(const RunRequest& req, RunOutcome& out) {
  const auto present = [&](const char* n) -> std::optional<fs::path> {
    if (fileExists(file(n))) return file(n);
    return std::nullopt;
  };
  switch (engineOutput(req.name)) {
    case EngineOutput::Dendrogram:
      if (req.clusterTwoWay == 0)
        out.dendrogramFile = present(files::kDendrogram);
      else
        out.twoWayFile = present(files::kTwoWay);
      break;
    case EngineOutput::SpeciesArea:
      out.speciesAreaFile = present(files::kSpeciesArea);
      break;
    case EngineOutput::Stress:
      // Copied from TEMP.STR before the run's set stood.
      if (fileExists(file(files::kTempStress))) out.stressFile = present(files::kStress);
      break;
    case EngineOutput::Dominance:
      out.dominancePresent = fileExists(file(files::kDominance));
      break;
    case EngineOutput::Distributions:
      out.distribFile = present(files::kDistrib);
      break;
    case EngineOutput::None:
      break;
  }
  if (req.expectGraphFiles) {
    out.graphRowPresent = fileExists(file(files::kGraphRow));
    out.graphColPresent = out.graphRowPresent && fileExists(file(files::kGraphCol));
  }
  // A new matrix is one this run wrote (not the matrix it read from the working folder).
  out.newMatrix[0] = fileExists(file(files::kTemp)) &&
                     platform::StampOf(file(files::kTemp)) != newMatricesBefore_[0];
  out.newMatrix[1] = fileExists(file(files::kTemp2)) &&
                     platform::StampOf(file(files::kTemp2)) != newMatricesBefore_[1];
}

}  // namespace fw::model

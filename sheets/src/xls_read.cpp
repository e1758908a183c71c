// The workbook read in a short-lived child process, which sends its answer back through a
// pipe: the child opens the file (only a regular file is read: a pipe or a device could
// block it for good), sniffs its first bytes, and sends either the whole file of an .xlsx
// workbook, which the parent unpacks, or the cells of an .xls workbook read by libfreexl.
// The library trusts the lengths a file states, so the child first checks them all against
// what holds them (xls_check.h) and gives the library a private copy of the bytes it
// checked. An open or read that never returns (a hung network mount) or whatever the library does
// with a hostile file (reads past its buffers, leaks) stays in that child, within reach of
// the parent's time limit and of the user's Cancel. The parent trusts nothing it
// receives: every record is checked against the limits, and anything but a complete,
// well-formed answer from a child that exited normally is a failure with a message.
#include "xls_read.h"

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "xls_check.h"

namespace fw::sheets {
namespace {

constexpr const char* kUnreadable = "The file is not a readable Excel workbook";
constexpr const char* kNoWorkbook = "The file is not an Excel workbook (.xlsx or .xls)";
constexpr const char* kTooLarge = "The workbook is larger than can be imported";
// CPU seconds the child may spend on one file: a library caught in a loop is stopped.
constexpr rlim_t kChildCpuSeconds = 60;
// How often the parent looks at the cancel request while it waits.
constexpr int kCancelPollMs = 100;
constexpr std::size_t kMaxText = 1u << 20;  // bytes of one cell's text or of the sheet name
constexpr std::size_t kWriteChunk = 1u << 16;

// Records of the answer: a tag byte, then the fields in the machine's own byte order
// (parent and child are the same program).
// An .xlsx workbook comes as kBytes records, its whole file, then kBytesDone.
enum Tag : char {
  kName = 'N',
  kCell = 'C',
  kError = 'E',
  kDone = 'K',
  kBytes = 'B',
  kBytesDone = 'X'
};

// ---- the child: libfreexl, writing records

class PipeWriter {
 public:
  explicit PipeWriter(int fd) : fd_(fd) {}
  void bytes(const void* p, std::size_t n) {
    buf_.append(static_cast<const char*>(p), n);
    if (buf_.size() >= kWriteChunk) flush();
  }
  template <class T>
  void value(T v) {
    bytes(&v, sizeof v);
  }
  void text(std::string_view s) {
    if (s.size() > kMaxText) s = s.substr(0, kMaxText);
    value(static_cast<std::uint32_t>(s.size()));
    bytes(s.data(), s.size());
  }
  void flush() {
    std::string_view rest = buf_;
    while (!rest.empty()) {
      const ssize_t n = ::write(fd_, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ::_exit(3);  // the parent has gone: nothing to report to
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    buf_.clear();
  }

 private:
  int fd_;
  std::string buf_;
};

void sendError(PipeWriter& out, std::string_view message) {
  out.value(kError);
  out.text(message);
}

// The whole file from `in`; false with a message sent when it cannot be read or is larger
// than the limit.
bool readWhole(int in, std::vector<unsigned char>& bytes, PipeWriter& out, const Limits& limits) {
  unsigned char chunk[kWriteChunk];
  for (;;) {
    const ssize_t n = ::pread(in, chunk, sizeof chunk, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      sendError(out, std::string("Cannot read the file: ") + std::strerror(errno));
      return false;
    }
    if (n == 0) return true;
    if (bytes.size() + static_cast<std::size_t>(n) > limits.maxUnpackedBytes) {
      sendError(out, kTooLarge);
      return false;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

// The checked bytes as a private in-memory file of the child, for the library to open by
// name: what it reads is exactly what was checked, whatever happens to the user's file
// meanwhile. Its name, or empty with a message sent.
std::string privateCopy(const std::vector<unsigned char>& bytes, PipeWriter& out) {
  const int fd = ::memfd_create("workbook.xls", MFD_CLOEXEC);
  std::size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (fd < 0 || done < bytes.size()) {
    sendError(out, std::string("Cannot read the file: ") + std::strerror(errno));
    return {};
  }
  return "/proc/self/fd/" + std::to_string(fd);  // closed when the child ends
}

// The first worksheet into records; returns with kDone or kError written. The library
// sees only a file whose stated lengths have been checked against what holds them.
void readWithLibrary(int in, PipeWriter& out, const Limits& limits) {
  std::string file;
  {
    std::vector<unsigned char> bytes;
    if (!readWhole(in, bytes, out, limits)) return;
    const std::string why = XlsLengthError(bytes.data(), bytes.size());
    if (!why.empty()) return sendError(out, std::string(kUnreadable) + ": " + why);
    file = privateCopy(bytes, out);
    if (file.empty()) return;
  }
  const void* handle = nullptr;
  if (freexl_open(file.c_str(), &handle) != FREEXL_OK) return sendError(out, kUnreadable);
  unsigned int sheets = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
      freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
    return sendError(out, "The workbook has no worksheet");
  const char* name = nullptr;
  unsigned short active = 0;
  if (freexl_get_active_worksheet(handle, &active) == FREEXL_OK &&
      freexl_get_worksheet_name(handle, active, &name) == FREEXL_OK && name) {
    out.value(kName);
    out.text(name);
  }
  unsigned int rows = 0;
  unsigned short cols = 0;
  if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
    return sendError(out, kUnreadable);
  if (rows > static_cast<unsigned>(limits.maxRows) || cols > limits.maxCols)
    return sendError(out, "The worksheet has a cell beyond row " + std::to_string(limits.maxRows) +
                              " or column " + std::to_string(limits.maxCols));
  std::size_t count = 0;
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < cols; ++c) {
      FreeXL_CellValue v;
      if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
        return sendError(out, std::string(kUnreadable) + ": cell " +
                                  CellName(static_cast<int>(r), c) + " cannot be read");
      bool number = false;
      double value = 0.0;
      const char* text = nullptr;
      switch (v.type) {
        case FREEXL_CELL_INT:
          number = true;
          value = v.value.int_value;
          break;
        case FREEXL_CELL_DOUBLE:
          number = true;
          value = v.value.double_value;
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          text = v.value.text_value;
          break;
        default:
          break;
      }
      if (!number && (!text || !*text)) continue;
      if (++count > limits.maxCells)
        return sendError(out, "The worksheet has more than " + std::to_string(limits.maxCells) +
                                  " cells to import");
      out.value(kCell);
      out.value(static_cast<std::int32_t>(r));
      out.value(static_cast<std::int32_t>(c));
      out.value(static_cast<std::uint8_t>(number));
      out.value(value);
      out.text(number ? std::string_view() : std::string_view(text));
    }
  }
  freexl_close(handle);
  out.value(kDone);
}

// What the file is when it is not a regular file, for the message that refuses it.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

// The whole of an .xlsx workbook, read from `in` (at its start), as kBytes records.
void sendFile(int in, PipeWriter& out, const Limits& limits) {
  std::string chunk(kWriteChunk, '\0');
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t n = ::read(in, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return sendError(out, std::string("Cannot read the file: ") + std::strerror(errno));
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    if (total > limits.maxUnpackedBytes) return sendError(out, kTooLarge);
    out.value(kBytes);
    out.text(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
  }
  out.value(kBytesDone);
}

// Opens the file without waiting on a pipe's writer, refuses anything but a regular file,
// and answers by its first bytes.
void readFile(const char* file, PipeWriter& out, const Limits& limits, OpenFile openFile) {
  const int in = openFile(file, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0)
    return sendError(out, std::string("Cannot open ") + file + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(in, &st) != 0)
    return sendError(out, std::string("Cannot open ") + file + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode))
    return sendError(out, std::string(file) + " is " + kindOf(st.st_mode) +
                              ", not a file: only a workbook file can be imported");
  unsigned char head[8] = {};
  ssize_t got = 0;
  while ((got = ::pread(in, head, sizeof head, 0)) < 0 && errno == EINTR) {
  }
  switch (SniffWorkbook(head, got > 0 ? static_cast<std::size_t>(got) : 0)) {
    case WorkbookKind::Xlsx:
      return sendFile(in, out, limits);
    case WorkbookKind::Xls:
      return readWithLibrary(in, out, limits);
    case WorkbookKind::Unknown:
      break;
  }
  sendError(out, kNoWorkbook);
}

[[noreturn]] void runChild(const char* file, int fd, const Limits& limits, OpenFile openFile) {
  // The library needs no terminal: what it or a checker might print goes nowhere, unless
  // the caller keeps the child's standard error.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    if (!limits.childStderr) ::dup2(null, STDERR_FILENO);
  }
  const rlimit cpu{kChildCpuSeconds, kChildCpuSeconds + 1};
  ::setrlimit(RLIMIT_CPU, &cpu);
  PipeWriter out(fd);
  readFile(file, out, limits, openFile);
  out.flush();
  ::_exit(0);  // no exit handlers: they belong to the parent
}

// ---- the parent: reading and checking the records

class PipeReader {
 public:
  explicit PipeReader(int fd) : fd_(fd) {}
  bool bytes(void* p, std::size_t n) {
    auto* dst = static_cast<char*>(p);
    while (n > 0) {
      if (pos_ == buf_.size() && !fill()) return false;
      const std::size_t take = std::min(n, buf_.size() - pos_);
      std::memcpy(dst, buf_.data() + pos_, take);
      pos_ += take;
      dst += take;
      n -= take;
    }
    return true;
  }
  template <class T>
  bool value(T& v) {
    return bytes(&v, sizeof v);
  }
  bool text(std::string& s) {
    std::uint32_t n = 0;
    if (!value(n) || n > kMaxText) return false;
    s.resize(n);
    return bytes(s.data(), n);
  }

 private:
  bool fill() {
    buf_.resize(kWriteChunk);
    pos_ = 0;
    int waited = 0;
    for (;;) {
      if (cancelled_ && *cancelled_ && (*cancelled_)()) {
        stopped_ = Stopped::Cancelled;
        buf_.clear();
        return false;
      }
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, std::min(kCancelPollMs, silenceMs_ - waited));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0 && (waited += kCancelPollMs) < silenceMs_) continue;
      if (ready <= 0) {
        if (ready == 0) stopped_ = Stopped::TooLong;
        buf_.clear();
        return false;
      }
      const ssize_t n = ::read(fd_, buf_.data(), buf_.size());
      if (n < 0 && errno == EINTR) continue;
      buf_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      return n > 0;
    }
  }
  int fd_;
  std::string buf_;
  std::size_t pos_ = 0;

 public:
  enum class Stopped { No, TooLong, Cancelled };
  void cancelWith(const std::function<bool()>* cancelled) { cancelled_ = cancelled; }
  void silenceLimit(int ms) { silenceMs_ = std::max(ms, 1); }
  Stopped stopped() const { return stopped_; }

 private:
  const std::function<bool()>* cancelled_ = nullptr;
  int silenceMs_ = 60'000;
  Stopped stopped_ = Stopped::No;
};

// The child and the reading end of its pipe, ended however the reading ends, a throw
// included (the cancel question is the caller's, and a large answer may run out of memory).
class ChildProcess {
 public:
  ChildProcess(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  ~ChildProcess() { end(false); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // A child still writing (a malformed or oversized answer) is stopped; one that has
  // answered is waited for. Its wait status.
  int end(bool answered) {
    if (pid_ < 0) return status_;
    if (!answered) ::kill(pid_, SIGKILL);
    ::close(fd_);
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status_;
  }

 private:
  pid_t pid_;
  int fd_;
  int status_ = 0;
};

// The answer of the child; false with `error` set on a message or a malformed answer.
// The bytes of an .xlsx workbook are collected in `file`, with `isFile` set at their end.
bool readAnswer(PipeReader& in, Sheet& sheet, std::string& file, bool& isFile, std::string& error,
                const Limits& limits) {
  std::string chunk;
  for (;;) {
    char tag = 0;
    if (!in.value(tag)) break;
    switch (tag) {
      case kName:
        if (!in.text(sheet.name)) break;
        continue;
      case kError:
        if (!in.text(error)) break;
        return false;
      case kDone:
        return true;
      case kBytes:
        if (!in.text(chunk) || file.size() + chunk.size() > limits.maxUnpackedBytes) break;
        file += chunk;
        continue;
      case kBytesDone:
        isFile = true;
        return true;
      case kCell: {
        SheetCell cell;
        std::uint8_t number = 0;
        std::int32_t row = 0, col = 0;
        if (!in.value(row) || !in.value(col) || !in.value(number) || !in.value(cell.value) ||
            !in.text(cell.text))
          break;
        if (row < 0 || col < 0 || row >= limits.maxRows || col >= limits.maxCols ||
            sheet.cells.size() >= limits.maxCells)
          break;
        cell.row = row;
        cell.col = col;
        cell.number = number != 0;
        if (cell.number) cell.text = NumberText(cell.value);
        sheet.cells.push_back(std::move(cell));
        continue;
      }
      default:
        break;
    }
    break;
  }
  error = kUnreadable;
  return false;
}

}  // namespace

int OpenWithSystem(const char* path, int flags) { return ::open(path, flags); }

bool ReadInChild(const std::filesystem::path& file, Sheet& sheet, std::string& error,
                 const Limits& limits, OpenFile openFile) {
  sheet = {};
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("Cannot read ") + file.string() + ": " + std::strerror(errno);
    return false;
  }
  const std::string path = file.string();  // made before the fork: the child only reads it
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    runChild(path.c_str(), fds[1], limits, openFile);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    error = std::string("Cannot read ") + path + ": " + std::strerror(errno);
    return false;
  }
  ChildProcess child(pid, fds[0]);
  PipeReader in(fds[0]);
  in.cancelWith(&limits.cancelled);
  in.silenceLimit(limits.xlsSilenceMs);
  std::string bytes;
  bool isFile = false;
  bool ok = readAnswer(in, sheet, bytes, isFile, error, limits);
  const int status = child.end(ok);
  if (ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    ok = false;
    error = kUnreadable;
  }
  // A child that ended by itself, other than by its exit 0, met a fault (the parent stops
  // a child only with SIGKILL; SIGXCPU is the CPU limit).
  const bool faulted =
      (WIFEXITED(status) && WEXITSTATUS(status) != 0) ||
      (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL && WTERMSIG(status) != SIGXCPU);
  if (faulted && limits.childFault)
    limits.childFault("the child reading " + path +
                      (WIFEXITED(status)
                           ? " exited with status " + std::to_string(WEXITSTATUS(status))
                           : " ended on signal " + std::to_string(WTERMSIG(status))));
  // A child given up on says why: it took too long (silent, or out of CPU time), or the
  // user cancelled.
  const bool outOfTime = WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU;
  if (!ok && (in.stopped() == PipeReader::Stopped::TooLong || outOfTime)) {
    const int seconds = std::max(limits.xlsSilenceMs / 1000, 1);
    error = "Reading " + path + " took too long (more than " + std::to_string(seconds) +
            (seconds == 1 ? " second" : " seconds") + ") and was given up";
  }
  if (!ok && in.stopped() == PipeReader::Stopped::Cancelled)
    error = "Reading " + path + " was cancelled";
  if (ok && isFile) ok = ReadXlsx(bytes.data(), bytes.size(), sheet, error, limits);
  if (!ok) sheet = {};
  return ok;
}

}  // namespace fw::sheets

// The test engine: the frame's steps in order, steered by an optional command
// file in the working folder so that tests can make each failure happen. Its lines
// are done in order, after the header:
//   "size n p mode"            the size check with these counts
//   "fail code context row name" ends the run with this quadruple
//   "throw" / "oom"            an exception / an allocation failure escapes
//   "line text"                a line of the report's own
//   "write name bytes"         a file of that many bytes written as a replacement, or
//   "fill name bytes"          written in place, as the plain working files are; a failed
//                              write ends the run (-6) naming the file and why
//   "replace text"             RESULT.TXT replaced with the text behind the run's back
//   "first"                    the run is the first of two stages
//   "wait n"                   n gauge calls 10 ms apart, under the caption "Waiting" (a run
//                              that lasts until it is cancelled)
// A first line "banner" runs the lines after it between the banner and the header, as an
// engine that reads its options after writing its banner.
// Without a command it counts through 2000 steps with the gauge and writes a
// closing line with the completion stamp.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "fenwix/engine/frame.h"
#include "fenwix/formats/fields.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace {

using namespace fw::eng;

constexpr int kSteps = 2000;

// Stands in for the options reader: the options file must exist; its first line
// is the run title.
void readTitle(RunContext& ctx) {
  LineReader in(fw::files::kOptions);
  std::string line;
  if (!in.isOpen()) return ctx.err.set(kErrNoOptions, CTX_NONE);
  if (!in.next(line)) return ctx.err.set(kErrReadOptions, CTX_VERSION, 1);
  ctx.title = line;
}

// One file of `bytes` bytes: a replacement put in place only when whole, or written in place.
bool writeFile(RunContext& ctx, const std::string& name, int bytes, bool replacing) {
  TextOut out;
  if (replacing ? out.openReplacing(name) : out.open(name)) {
    const std::string block(1024, 'x');
    for (int left = bytes; left > 0; left -= static_cast<int>(block.size()))
      out.raw(std::string_view(block).substr(0, static_cast<std::size_t>(std::min(left, 1024))));
    if (out.close()) return true;
  }
  const int error = errno;
  ctx.fail(kErrWriteTemp);
  ctx.err.detail = replacing ? out.failure().message()
                             : fw::platform::WriteFailure{fw::platform::WriteFailure::Step::Write,
                                                          {error, std::generic_category()},
                                                          name}
                                   .message();
  return false;
}

bool command(RunContext& ctx, const std::string& line) {
  const auto items = listItems(line);
  if (items.empty()) return true;
  auto num = [&](std::size_t i) {
    int v = 0;
    if (i < items.size()) parseListInt(items[i], v);
    return v;
  };
  auto text = [&](std::size_t i) {
    return i < items.size() ? std::string(items[i]) : std::string();
  };
  if (items[0] == "size") return ctx.chksize(num(1), num(2), num(3));
  if (items[0] == "fail") {
    ctx.fail(num(1), num(2), num(3), text(4));
    return false;
  }
  if (items[0] == "throw") throw std::runtime_error("test");
  if (items[0] == "oom") throw std::bad_alloc();
  if (items[0] == "line") ctx.result.line(line.substr(line.find("line") + 5));
  if (items[0] == "write" || items[0] == "fill")
    return writeFile(ctx, text(1), num(2), items[0] == "write");
  if (items[0] == "replace")
    fw::platform::ReplaceFileContents(fw::files::kResult, line.substr(line.find("replace") + 8));
  if (items[0] == "first") ctx.firstOfTwoStages();
  if (items[0] == "wait") {
    if (!ctx.update("Waiting")) return false;
    int last = 0;
    for (int i = 1; i <= num(1); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!ctx.gauge(1, num(1), i, last)) return false;
    }
  }
  return true;
}

// True when the command file's first line is "banner".
bool beforeHeaderFirst() {
  LineReader in(fw::files::kTestEngineCommand);
  std::string line;
  return in.isOpen() && in.next(line) && line == "banner";
}

bool commands(RunContext& ctx, bool beforeHeader) {
  LineReader in(fw::files::kTestEngineCommand);
  std::string line;
  if (beforeHeader) in.next(line);
  while (in.isOpen() && in.next(line))
    if (!command(ctx, line)) return false;
  if (beforeHeader) ctx.header();
  return true;
}

void run(RunContext& ctx) {
  if (!ctx.readOptions(readTitle)) return;
  if (!ctx.openResult()) return;
  ctx.banner(2, 10, " Test engine ");
  const bool beforeHeader = beforeHeaderFirst();
  if (!beforeHeader) ctx.header();
  if (!ctx.update("Reading main matrix...")) return;
  if (!commands(ctx, beforeHeader)) return;
  if (!ctx.update("Counting")) return;
  int last = 0;
  long long sum = 0;
  for (int i = 1; i <= kSteps; ++i) {
    sum += i;
    if (!ctx.gauge(1, kSteps, i, last)) return;
  }
  ctx.result.write("(/,'Sum of 1 to',I5,' =',I9)", {kSteps, sum});
  RUNSTAMP(ctx.result, 2, ctx.title, ctx.clock);
}

}  // namespace

FW_ENGINE_ENTRY(TESTENG, run)

// The test engine: the frame's steps in order, steered by an optional command
// file in the working folder so that tests can make each failure happen:
//   "size n p mode"            the size check with these counts
//   "fail code context row name" ends the run with this quadruple
//   "throw" / "oom"            an exception / an allocation failure escapes
// Without a command it counts through 2000 steps with the gauge and writes a
// closing line with the completion stamp.
#include <new>
#include <stdexcept>

#include "fenwix/engine/frame.h"
#include "fenwix/formats/fields.h"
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

bool command(RunContext& ctx) {
  LineReader in(fw::files::kTestEngineCommand);
  std::string line;
  if (!in.isOpen() || !in.next(line)) return true;
  const auto items = listItems(line);
  if (items.empty()) return true;
  auto num = [&](std::size_t i) {
    int v = 0;
    if (i < items.size()) parseListInt(items[i], v);
    return v;
  };
  if (items[0] == "size") return ctx.chksize(num(1), num(2), num(3));
  if (items[0] == "fail") {
    ctx.fail(num(1), num(2), num(3), items.size() > 4 ? std::string(items[4]) : std::string());
    return false;
  }
  if (items[0] == "throw") throw std::runtime_error("test");
  if (items[0] == "oom") throw std::bad_alloc();
  return true;
}

void run(RunContext& ctx) {
  if (!ctx.readOptions(readTitle)) return;
  if (!ctx.openResult()) return;
  ctx.banner(2, 10, " Test engine ");
  ctx.header();
  if (!ctx.update("Reading main matrix...")) return;
  if (!command(ctx)) return;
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

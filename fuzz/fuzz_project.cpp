// Fuzz target: one input is one project file as the program opens it. What the reader
// takes from a file with its Ctrl-Z line, written as a project file, reads back to
// contents that a second write and read leave unchanged (a value out of its range may
// be put right once, never drift). A file without that line is all options block, and
// its sections would join the block when written: the program never writes one so.
#include <cstdint>
#include <string>
#include <string_view>

#include "fenwix/model/project_file.h"

namespace {

// Whether the options block ends with the line of a single Ctrl-Z byte.
bool endsWithCtrlZLine(std::string_view block) {
  if (!block.empty() && block.back() == '\n') block.remove_suffix(1);
  if (!block.empty() && block.back() == '\r') block.remove_suffix(1);
  return !block.empty() && block.back() == '\x1A' &&
         (block.size() == 1 || block[block.size() - 2] == '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Either decimal separator, one per input, so that each run stays short.
  const char sep = size % 2 ? ',' : '.';
  const fw::model::ProjectContents read = fw::model::ParseProject(text, sep);
  if (!endsWithCtrlZLine(read.OptionsBlock)) return 0;
  const fw::model::ProjectContents once =
      fw::model::ParseProject(fw::model::FormatProject(read, sep), sep);
  const std::string written = fw::model::FormatProject(once, sep);
  if (!(fw::model::ParseProject(written, sep) == once)) __builtin_trap();
  // Written twice, the file is the same bytes: it never grows from save to save.
  if (fw::model::FormatProject(fw::model::ParseProject(written, sep), sep) != written)
    __builtin_trap();
  return 0;
}

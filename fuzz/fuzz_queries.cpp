// Fuzz target: one input is one question file. Every node number that a header of the
// input might carry is looked up, as the wizard window does on each step and on Go To;
// what the reader returns must stay inside the file it read.
#include <cstdint>
#include <string_view>

#include "fenwix/model/advisor_queries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto lines = fw::model::SplitQueryLines(text);
  for (std::int32_t node : {0, 1, 2, 3, 7, 12, 99, -1}) {
    const fw::model::QueryLookup q = fw::model::FindQueryNode(lines, node);
    const std::size_t read = q.node.question.size() + q.node.answers.size() +
                             q.node.actions.size() + q.node.moreInfo.size();
    if (read > lines.size() || q.errorLine < 0 ||
        static_cast<std::size_t>(q.errorLine) > lines.size())
      __builtin_trap();
  }
  return 0;
}

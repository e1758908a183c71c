// The "save data as" rewrite of a distributions file (see distrib_save.h).
#include "fenwix/graph/distrib_save.h"

#include <cstring>
#include <string>

#include "fenwix/model/paths.h"
#include "fenwix/platform/files.h"
#include "fenwix/results/grfile.h"

namespace fw::graph {

bool SetDistribDisplay(const std::filesystem::path& file, std::int16_t startIndex) {
  auto read = platform::ReadWholeFile(file);
  if (!read) return false;
  std::string& bytes = *read;
  if (bytes.size() < gr::kHeaderSize) return false;
  bytes[gr::kOffMode] = 1;
  std::memcpy(bytes.data() + gr::kOffStartIndex, &startIndex, sizeof startIndex);
  // Written as a replacement: a failed write leaves the copy as it was.
  platform::ReplaceFile out;
  if (!out.open(file, model::LinksFor(file.string())) || !out.write(bytes)) return false;
  return !out.commit();
}

}  // namespace fw::graph

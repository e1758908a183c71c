// Fuzz target: one input is one dendrogram file, read as a one-way (.den) and as a
// two-way (.twd) file. What a reader accepts must hold together: names, fusions
// and leaf orders within the counts, each order a permutation of the items; an
// accepted two-way file saved by the window's writer reads back to the same trees.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/results/dendfile.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

void check(const fw::dendro::Tree& t) {
  const int n = t.items();
  if (n < 1 || static_cast<int>(t.order.size()) != n || static_cast<int>(t.fusions.size()) > n - 1)
    std::abort();
  std::vector<char> seen(static_cast<std::size_t>(n), 0);
  for (int i : t.order) {
    if (i < 0 || i >= n || seen[i]) std::abort();
    seen[i] = 1;
  }
  for (const auto& f : t.fusions)
    if (f.first < 0 || f.first >= n || f.second < 0 || f.second >= n || f.first == f.second)
      std::abort();
}

void same(const fw::dendro::Tree& a, const fw::dendro::Tree& b) {
  if (a.names != b.names || a.order != b.order || a.fusions.size() != b.fusions.size())
    std::abort();
  for (std::size_t k = 0; k < a.fusions.size(); ++k)
    if (a.fusions[k].first != b.fusions[k].first || a.fusions[k].second != b.fusions[k].second)
      std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fwfuzz::scratchDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fw::dendro::Dendrogram den;
  if (fw::dendro::parseDendrogram(text, den)) check(den.tree);

  fw::dendro::TwoWayDendrogram twd;
  if (!fw::dendro::parseTwoWay(text, twd)) return 0;
  check(twd.rows);
  check(twd.columns);
  // Names are written unpadded and read trimmed, so only names without surrounding
  // blanks or line breaks can come back unchanged; the readers trim them all.
  const fs::path file = fwfuzz::scratchDir() / "SAVED.TWD";
  if (!fw::dendro::writeTwoWay(file, twd)) std::abort();
  fw::dendro::TwoWayDendrogram back;
  if (!fw::dendro::readTwoWay(file, back)) std::abort();
  same(twd.rows, back.rows);
  same(twd.columns, back.columns);
  if (back.boxes.size() != twd.boxes.size()) std::abort();
  return 0;
}

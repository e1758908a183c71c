// The rows a matrix grid shows, read from its worksheet a page at a time through the
// sheet's row index and kept in a small cache, so that painting a cell never touches
// the file: a page of rows costs one open, one seek and one forward read. The cache
// holds a bounded number of pages (least recently used goes first) whatever the size
// of the sheet. Invalidate after the sheet was scanned again.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "fenwix/model/wksheet.h"

namespace fw::model {

class WkRowCache {
 public:
  static constexpr int kPageRows = 64;  // rows read together: a screenful and then some
  static constexpr int kMaxPages = 32;  // 2048 rows of texts at most

  explicit WkRowCache(const WkSheet& sheet) : sheet_(sheet) {}

  // The shown text of cell (col, row); empty for a cell the sheet does not hold. `ok`
  // turns false when the file could not be opened.
  const std::string& Text(int col, int row, bool* ok = nullptr);
  void Invalidate() { pages_.clear(); }
  int PageReads() const { return reads_; }  // file passes made so far

 private:
  struct Page {
    int first = 0;
    bool ok = true;
    std::vector<std::vector<std::string>> rows;
  };
  const WkSheet& sheet_;
  std::list<Page> pages_;  // most recently used first
  int reads_ = 0;
  std::string empty_;
};

}  // namespace fw::model

// The matrix grid's row cache.
#include "fenwix/model/wkrowcache.h"

namespace fw::model {

// Serves cell text from a short list of row pages, most recently used first, reading a page from
// the sheet only when it is not held.
const std::string& WkRowCache::Text(int col, int row, bool* ok) {
  if (ok) *ok = true;
  if (row < 0 || col < 0) return empty_;
  const int first = row - row % kPageRows;
  auto it = pages_.begin();
  while (it != pages_.end() && it->first != first) ++it;
  if (it == pages_.end()) {
    Page page;
    page.first = first;
    // A failed page is cached too, so it is not retried until evicted.
    page.ok = sheet_.GetRowsText(first, kPageRows, page.rows);
    ++reads_;
    pages_.push_front(std::move(page));
    if (static_cast<int>(pages_.size()) > kMaxPages) pages_.pop_back();
  } else if (it != pages_.begin()) {
    // Splicing relinks the node without copying its rows.
    pages_.splice(pages_.begin(), pages_, it);
  }
  const Page& p = pages_.front();
  if (!p.ok) {
    if (ok) *ok = false;
    return empty_;
  }
  const auto& r = p.rows[static_cast<std::size_t>(row - first)];
  return static_cast<std::size_t>(col) < r.size() ? r[static_cast<std::size_t>(col)] : empty_;
}

}  // namespace fw::model

// The printers the program prints on (see printers.h).
#include "fenwix/model/printers.h"

#include <algorithm>

namespace fw::model {

namespace {

bool Offers(const PrinterList& now, const std::string& queue) {
  return std::find(now.queues.begin(), now.queues.end(), queue) != now.queues.end();
}

}  // namespace

bool PrintingOffered(const PrinterList& now) { return now.pdfFile || !now.queues.empty(); }

// Falls back in order: the last printer while it is still listed, the default queue if it is
// listed too, the first queue, and at the end a default-made value.
PrinterInUse StartingPrinter(const PrinterInUse& last, const PrinterList& now) {
  if (!last.queue.empty() && Offers(now, last.queue)) return last;
  // An empty queue name counts as a choice only with chosen set, and is kept only while pdfFile is
  // offered.
  if (last.queue.empty() && last.chosen && now.pdfFile) return last;
  if (!now.defaultQueue.empty() && Offers(now, now.defaultQueue)) return {now.defaultQueue, false};
  if (!now.queues.empty()) return {now.queues.front(), false};
  return {};
}

}  // namespace fw::model

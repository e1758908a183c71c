// Size check and progress position (see chksize.h and gaugepos.h).
#include "fenwix/engine/chksize.h"

#include <cmath>
#include <limits>
#include <string>

#include "fenwix/engine/gaugepos.h"

namespace fw::eng {

namespace {

// n*p without overflow: counts above the limit are refused anyway, so saturate.
std::int64_t product(std::int64_t n, std::int64_t p) {
  if (n <= 0 || p <= 0) return 0;
  if (n > std::numeric_limits<std::int64_t>::max() / p)
    return std::numeric_limits<std::int64_t>::max();
  return n * p;
}

bool productFits(std::int64_t n, std::int64_t p) { return product(n, p) <= kMaxArrayElements; }

bool ownFits(std::int64_t n, std::int64_t p, int mode) {
  switch (mode) {
    case SIZE_ROWSQUARE:
      return n <= kMaxSquareSide;
    case SIZE_COLSQUARE:
      return p <= kMaxSquareSide;
    case SIZE_ROWHALF:
      return n <= 1 || product(n, n - 1) / 2 <= kMaxArrayElements;
    case SIZE_VECTOR:
      return n <= kMaxArrayElements;
    default:
      return true;
  }
}

bool checksProduct(int mode) {
  return mode == SIZE_DATA || mode == SIZE_ROWSQUARE || mode == SIZE_COLSQUARE;
}

}  // namespace

bool sizeFits(std::int64_t n, std::int64_t p, int mode) {
  return (!checksProduct(mode) || productFits(n, p)) && ownFits(n, p, mode);
}

std::string sizeRefusal(std::int64_t n, std::int64_t p, int mode) {
  // The message speaks of memory; what refused the run is the size of one array, which the
  // user can act on: the counts and the limit are named.
  if (checksProduct(mode) && !productFits(n, p))
    return "The matrix has " + countText(n) + " rows and " + countText(p) + " columns, " +
           countText(product(n, p)) + " values; an analysis takes at most " +
           countText(kMaxArrayElements) + ".";
  if (mode == SIZE_ROWSQUARE || mode == SIZE_COLSQUARE)
    return "The matrix has " + countText(mode == SIZE_ROWSQUARE ? n : p) +
           (mode == SIZE_ROWSQUARE ? " rows" : " columns") + "; this analysis takes at most " +
           countText(kMaxSquareSide) + ".";
  if (mode == SIZE_ROWHALF)
    return "The matrix has " + countText(n) + " rows, " + countText(product(n, n - 1) / 2) +
           " pairs of them; an analysis takes at most " + countText(kMaxArrayElements) + " pairs.";
  return "The matrix has " + countText(n) + " rows; an analysis takes at most " +
         countText(kMaxArrayElements) + ".";
}

int CHKSIZE(std::int64_t n, std::int64_t p, int mode, EngineError& err, ErrorTable table) {
  if (sizeFits(n, p, mode)) return 0;
  err.set(kErrMemory, CTX_NONE);
  err.detail = sizeRefusal(n, p, mode);
  ERRMSG(err, table);
  err.reported = true;
  return kErrMemory;
}

int gaugePosition(std::int64_t start, std::int64_t total, std::int64_t current, int lastPos) {
  if (total == start) return lastPos;
  const double pos =
      1000.0 * static_cast<double>(current - start) / static_cast<double>(total - start);
  // Beyond the int range only for callers far outside start..total; keep it defined.
  constexpr double kLimit = 2e9;
  return static_cast<int>(std::round(std::fmax(-kLimit, std::fmin(kLimit, pos))));
}

bool GAUGEPOS(std::int64_t start, std::int64_t total, std::int64_t current, int& lastPos,
              ProgressSink& sink) {
  const int pos = gaugePosition(start, total, current, lastPos);
  if (pos == lastPos) return false;
  lastPos = pos;
  return sink.gauge(pos);
}

}  // namespace fw::eng

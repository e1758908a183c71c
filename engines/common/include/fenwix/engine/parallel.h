// Independent pieces of work spread over the machine's cores. Randomized runs draw
// every random number on the calling thread first, in the order a one-thread run
// draws them, and only then hand the independent evaluations to parallelFor; each
// evaluation writes its own slot, and the caller reads the slots in run order, so
// that a seeded run gives the same files whatever the thread count.
#pragma once

#include <functional>

namespace fw::eng {

// The number of threads to use: the environment variable FW_THREADS when it holds a
// whole number from 1 to 256, else the number of cores the machine reports (at least 1).
int workerCount();

// Calls body(i) once for every i in [begin, end), on up to `threads` threads (0: the
// workerCount()); with one thread, or one item, everything runs on the calling thread
// in order. Items are handed out one at a time, so uneven items share the load. The
// first exception thrown by a body is rethrown on the calling thread after all
// threads have stopped; items not yet started are then skipped.
void parallelFor(int begin, int end, const std::function<void(int)>& body, int threads = 0);

}  // namespace fw::eng

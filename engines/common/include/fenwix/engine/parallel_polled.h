// parallelFor for work whose items are long beside the pace the gauge wants: the calling
// thread takes items like the others, and once none is left it waits for the other
// threads' last items while calling `poll` every `every`, so that the run's gauge moves
// and a cancel is seen from the run's own thread until the last item ends. The items
// and their order are those of parallelFor; `poll` runs on the calling thread only. An
// exception from `poll` ends the polling: no item starts after it, the items under way
// end as they do (an item that sees the cancel through its own means stops sooner), and
// it reaches the caller once they have.
#pragma once

#include <chrono>
#include <functional>

namespace fw::eng {

void parallelForPolled(int begin, int end, const std::function<void(int)>& body, int threads,
                       const std::function<void()>& poll, std::chrono::milliseconds every);

}  // namespace fw::eng

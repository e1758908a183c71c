// Kernel loop ticks bound to the gauge position helper.
#include "fenwix/engine/steptick.h"

#include "fenwix/engine/gaugepos.h"

namespace fw::eng {

StepTick gaugeTick(ProgressSink& sink) {
  return [&sink, lastPos = 0](int first, int last, int current) mutable {
    return GAUGEPOS(first, last, current, lastPos, sink);
  };
}

}  // namespace fw::eng

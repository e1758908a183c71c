// Decoding of the scaling engine's options, with the autopilot presets.
#include "scaler_settings.h"

#include "fenwix/engine/option_checks.h"

namespace fw::nms {

namespace {

struct Preset {
  int axes, maxIterations;
  float stable;
  int realRuns, randRuns, lastN;
};
constexpr Preset kPresets[3] = {
    {3, 100, 0.0005f, 10, 20, 10},       // quick
    {4, 200, 0.00001f, 50, 50, 10},      // medium
    {6, 500, 0.0000001f, 250, 250, 10},  // thorough
};

}  // namespace

bool decodeScalerOptions(const eng::Options& opt, ScalerSettings& s, eng::EngineError& err) {
  eng::OptionDecoder d(err, opt);
  s.description = opt.Description;
  s.description.resize(80, ' ');
  s.measure = d.inRange(opt.NmsDistance, 1, 8);
  s.fromFile = d.choice(opt.Coordinates, 2) == 1;
  s.randomOption = d.inRange(opt.NMSRandomOption, 1, 2);
  s.seed = opt.NMSRandomSeeds[0];
  s.startFile = opt.NMSRandomFile;
  s.writeDistance = d.flag(opt.WriteDistance);
  s.writeCoordinates = d.flag(opt.WriteCoordinates);
  s.listStress = d.flag(opt.ListStress);
  s.writeConfiguration = d.flag(opt.WriteConfiguration);
  s.plotDistance = d.flag(opt.PlotDistance);
  s.varimax = d.flag(opt.VarimaxRotation);
  s.nmsStress = d.flag(opt.NMSStress);
  s.logList = d.flag(opt.NMSLogList);
  s.graphCol = d.flag(opt.NMSGraphCol);
  s.stepDown = d.flag(opt.NMSStepDown);
  s.autopilot = d.flag(opt.NMSAutopilot);
  s.speed = opt.NMSSpeed;
  if (!d.ok()) return false;

  if (s.autopilot) {
    s.logList = s.stepDown = true;
    s.reduction = 1;
    s.randomOption = 1;
    s.stepLength = 0.2f;
    s.fromFile = false;
    s.writeDistance = s.writeCoordinates = s.listStress = s.writeConfiguration = false;
    s.plotDistance = s.varimax = s.nmsStress = s.graphCol = false;
    if (s.speed < 1 || s.speed > 3) {
      err.set(kAutopilotSpeedError, 0, kSpeedRecord);
      return false;
    }
    const Preset& p = kPresets[s.speed - 1];
    s.axes = p.axes;
    s.maxIterations = p.maxIterations;
    s.stable = p.stable;
    s.realRuns = p.realRuns;
    s.randRuns = p.randRuns;
    s.lastN = p.lastN;
    return true;
  }
  // Sizes of arrays and loops, and the step length that every move is scaled by:
  // out of range is error 15 with the item.
  s.stepLength = d.positive(opt.StepLength, ScalerSettings{}.stepLength);
  s.axes = d.inRange(opt.NmsAxes, 1, kMaxAxes);
  s.maxIterations = d.inRange(opt.MaxIterations, 1, kMaxIterationLimit);
  // The stability window may reach past the iteration limit: it then looks back over the
  // whole solution. Its one bound is the setup dialog's.
  s.lastN = d.ranged(opt.NMSLastN);
  s.realRuns = d.inRange(opt.NMSRealRuns, 1, kMaxRealRuns);
  if (s.randomOption == 2) s.seed = d.ranged(opt.NMSRandomSeeds[0]);  // the user's seed
  s.stable = d.ranged(opt.NMSStable);
  s.randRuns = opt.NmsRandomizationTest == 2
                   ? d.inRange(opt.NmsRandomizationRuns, 0, kMaxRandomizedRuns)
                   : 0;
  s.reduction = s.stepDown ? 1 : s.axes;
  return d.ok();
}

}  // namespace fw::nms

// The scaling engine's options as it works with them: decoded from the options
// record (yes/no options as 0/1, the autopilot presets applied, sizes and counts
// range-checked), and changed again by the setup of the final run.
#pragma once

#include <cstdint>
#include <string>

#include "fenwix/engine/error.h"
#include "fenwix/engine/options.h"

namespace fw::nms {

inline constexpr int kMaxAxes = 6;
inline constexpr int kMaxIterationLimit = 500;    // the stress history holds 500 values
inline constexpr int kMaxRealRuns = 9999;         // runs with real data
inline constexpr int kMaxRandomizedRuns = 15999;  // runs with randomized data
inline constexpr int kAutopilotSpeedError = 15;   // reported with the speed's record number
inline constexpr int kSpeedRecord = 156;

struct ScalerSettings {
  std::string description;  // 80 characters
  int measure = 1;          // distance measure code 1..8
  int axes = 2;             // kmax
  int maxIterations = 200;
  bool fromFile = false;  // starting coordinates from a file
  int reduction = 1;
  float stepLength = 0.2f;
  int randomOption = 1;  // 1 seed from the clock, 2 from the user
  std::int32_t seed = 0;
  std::string startFile;
  int randRuns = 0;
  int realRuns = 1;
  float stable = 0.00001f;
  int lastN = 10;
  bool stepDown = true;
  bool autopilot = false;
  int speed = 1;
  bool writeDistance = false, writeCoordinates = false, listStress = false;
  bool writeConfiguration = false, plotDistance = false, nmsStress = false;
  bool varimax = false, logList = false, graphCol = false;

  int runs() const { return realRuns + randRuns; }
};

// Decodes the options at the start of the run: returns false with `err` set to 15
// and the item for a value out of range (a size, a count, or a step length that is
// not a positive finite number) or an autopilot speed other than 1-3.
bool decodeScalerOptions(const eng::Options& opt, ScalerSettings& s, eng::EngineError& err);

}  // namespace fw::nms

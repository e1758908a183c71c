// NMS stress files (.str): "Stress", then "Both" when the run made randomized runs
// or "Real" when not, the run title (A80), the number of dimensionalities (I4), and
// one line per dimensionality from 1 axis up with the final stresses times 100: the
// real data's lowest, mean and highest (3F9.3), with "Both" followed by the
// randomized runs' lowest, mean and highest (6F9.3); a value that F9.3 cannot keep
// takes the exponent form of the same width (numfield.h). Written by the NMS engine as
// TEMP.STR, read by the scree plot. Plain C++ without a display.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::stress {

inline constexpr std::string_view kMagic = "Stress";
inline constexpr std::string_view kBoth = "Both";  // randomized runs were made
inline constexpr std::string_view kReal = "Real";  // real data alone

// ---- writing: each text ends its lines with CR LF --------------------------------
// Lines 1 to 4.
std::string head(bool randomized, std::string_view title, int dimensionalities);
// The line of one dimensionality without randomized runs.
std::string realLine(float realMin, float realMean, float realMax);
// The line of one dimensionality with randomized runs.
std::string bothLine(float realMin, float realMean, float realMax, float randMin, float randMean,
                     float randMax);

// ---- reading ------------------------------------------------------------------------
// One dimensionality as the scree plot holds it: the real data's lowest stress and
// the randomized runs' lowest, mean and highest (set only with randomized data).
struct StressPoint {
  float RealStress = 0;
  float RandomizedMin = 0, RandomizedMean = 0, RandomizedMax = 0;
};

struct StressCurves {
  std::string title;                // line 3 without its leading and trailing blanks
  bool HasRandomizedData = false;   // line 2 is "Both"
  int DimensionCount = 0;           // line 4
  std::vector<StressPoint> points;  // index i stands for i + 1 dimensions
  float MaxRealStress = -3.4e38f, MaxRandomizedStress = -3.4e38f;
};

enum class ReadStatus : int {
  Ok = 0,
  CannotOpen = 1,  // "Could not access " + file name
  Invalid = 2,     // invalidMessage
  Aborted = 3,     // the abort poll asked to stop; no message
};

struct ReadResult {
  ReadStatus status = ReadStatus::Ok;
  int line = 0;  // Invalid: the line of the message (records stored + 5), 0 for none
};

// Reads the head and at most DimensionCount lines (fewer at the end of the file).
// Line 1 must be "Stress" and line 2 "Both" or "Real" exactly; line 4 holds in
// columns 1-12 a whole number from 1 up. An empty line stores nothing but counts
// as one of the lines. The real stress is columns 1-9 and, with randomized data,
// the randomized lowest, mean and highest are columns 28-36, 37-45 and 46-54. Every
// field of a line (columns 10-27 too, which are not drawn) holds leading blanks and a
// number, nothing else ("nan" is none), or the file is invalid. `abort` is polled before
// every 50th line (the 1st, the 51st, ...). A file without a data line is invalid.
ReadResult readStressFile(const std::filesystem::path& file, StressCurves& out,
                          const std::function<bool()>& abort = {});

// The file reads whole as a stress file, so that the scree plot can draw it.
bool isDrawableStressFile(const std::filesystem::path& file);

// The error box text of an invalid file: the name, " invalid stress file." and,
// when a line is known, " Error in line " and its number.
std::string invalidMessage(const std::string& fileName, const ReadResult& r);

}  // namespace fw::stress

// Species-area curves files (.spa): "Spparea", the run description (80 columns),
// the number of sample units N (I12), then one line per subset size m = 1..N-1
// with the average and standard deviation of the species count and of the
// distance to the whole data set (4F16.8), and for m = N the two averages alone
// (F16.8, 16 blanks, F16.8). A value that F16.8 cannot keep (too large for the field
// or too small for its decimals) takes the exponent form of the same width
// (numfield.h). Written by the species-area engine, read by the species-area curves
// window. Plain C++ without a display.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::spa {

inline constexpr std::string_view kSpaMagic = "Spparea";

// ---- writing: each text ends its lines with CR LF --------------------------------
// Lines 1 to 3.
std::string spaHead(std::string_view description, int n);
// The line of a size m < N.
std::string spaCurveLine(float avgSpecies, float sdSpecies, float avgDistance, float sdDistance);
// The line of m = N.
std::string spaLastLine(float avgSpecies, float avgDistance);

// ---- reading ------------------------------------------------------------------------
// One curve line as the window holds it: the averages and the bands of plus and
// minus two standard deviations (the bands of the last line are not set).
struct SpeciesCurvePoint {
  float AvgSpecies = 0, UpperSpecies = 0, LowerSpecies = 0;
  float AvgDistance = 0, UpperDistance = 0, LowerDistance = 0;
};

struct SpeciesCurves {
  std::string title;  // line 2 without its leading and trailing blanks
  int count = 0;      // N from line 3
  std::vector<SpeciesCurvePoint> points;
  float MaxAvgSpecies = -3.4e38f, MaxAvgDistance = -3.4e38f;
  float MinSpeciesBand = 3.4e38f, MinDistanceBand = 3.4e38f;
  float MaxSpeciesBand = -3.4e38f, MaxDistanceBand = -3.4e38f;
};

enum class SpaReadStatus : int {
  Ok = 0,
  CannotOpen = 1,  // "Could not access " + file name
  Invalid = 2,     // invalidSpaMessage
  Aborted = 3,     // the abort poll asked to stop; no message
};

struct SpaReadResult {
  SpaReadStatus status = SpaReadStatus::Ok;
  int line = 0;  // Invalid: the line of the message (records stored + 4), 0 for none
};

// Reads the head and at most N curve lines (fewer at the end of the file). An
// empty line stores nothing but counts as one of the N. A field holds leading
// blanks and a number, nothing else. Line 1 other than "Spparea", a count that is
// not a whole number from 1 up or that the rest of the file is too short to hold,
// or a field that is not a number make the file invalid. `abort` is polled before
// every 50th curve line (the 1st, the 51st, ...).
SpaReadResult readSpaFile(const std::filesystem::path& file, SpeciesCurves& out,
                          const std::function<bool()>& abort = {});

// The error box text of an invalid file: the name, " invalid species-area curves
// file." and, when a line is known, " Error in line " and its number.
std::string invalidSpaMessage(const std::string& fileName, const SpaReadResult& r);

}  // namespace fw::spa

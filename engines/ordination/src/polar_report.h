// The result-file sections of the Bray-Curtis ordination engine: the options
// listing, the distance matrices and the report of each axis.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "fenwix/formats/format.h"
#include "fenwix/ordination/polar.h"

namespace fw::ord::polar {

using fw::eng::TextOut;

// The options as the options file holds them (choices one-based).
struct PolarSettings {
  std::string title;        // the options file's 20-character title
  std::string description;  // 80 characters
  int measure = 3;          // BcordDistance 1..8
  int endpoint = 2;         // BcordEndPoint 1..4
  int projection = 1;       // AxisProjection: 2 city-block
  int residuals = 1;        // ResidualDistances: 1 Euclidean
  int axes = 3;             // Axes
  int listResidual = 3;     // ListResidual: the axis whose residual matrix is written
  int listDistance = 1;     // ListDistance: 2 writes the distance matrix
  int minimizing = 0;       // BcordMinimizing: 2 city-block
  int nsepa = 2;            // BcordNSEPA: axes with subjective endpoints
  int nonSubjective = 0;    // BcordNonSubjective: method of the later axes
  int graphCol = 0;         // BcordGraphCol: 2 weighted-average column scores
};

inline constexpr int kListDistance = 2;
inline constexpr int kGraphColAverages = 2;

Geometry projectionOf(int code);  // AxisProjection
Geometry residualsOf(int code);   // ResidualDistances
Geometry minimizingOf(int code);  // BcordMinimizing

// The measure's name as the listing prints it, 30 characters; blank when unknown.
std::string measureName(int code);

void writeOrdinationLine(TextOut& out, std::string_view arows, std::string_view acols, int n,
                         int p);
void writeOptionsListing(TextOut& out, const PolarSettings& s);
void writeOutputOptions(TextOut& out, const PolarSettings& s);
// Row i: its name on a line of its own, then d(i, 0..i) six to a line.
void writeDistanceMatrix(TextOut& out, std::string_view description, const SquareDistances& d,
                         std::span<const std::string> names);

struct AxisReport {
  int axis = 1;  // 1-based
  EndpointMethod method = EndpointMethod::Original;
  const Endpoints* ends = nullptr;
  float ssq0 = 0.0f;
  float percent = 0.0f;
  float cumulative = 0.0f;
  float residualSsq = 0.0f;
  std::span<const float> x;
  bool listResiduals = false;
};

// AXREPORT: the endpoints, the method's statistics, the share of the distances
// extracted, the scores and, on request, the residual distance matrix.
void writeAxisReport(TextOut& out, std::string_view description, const AxisReport& r,
                     const SquareDistances& residuals, std::span<const std::string> names);

void writeInformationExhausted(TextOut& out);
void writeWeightedAverageNote(TextOut& out, int axes, int p, std::string_view acols);
void writeCompleted(TextOut& out, int axes);

}  // namespace fw::ord::polar

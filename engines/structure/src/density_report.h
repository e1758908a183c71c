// DENSITY's result file and distributions file, written from what the analysis
// computed.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "fenwix/engine/wkmatrix.h"
#include "fenwix/formats/format.h"
#include "fenwix/structure/density.h"

namespace fw::structure::density_report {

struct Settings {
  std::string description;
  std::string variable = "        ";
  int selector = 1;
  bool discrete = false;
  bool automatic = false;
  float constant = 1.0f;
  int steps = 100;
  float fixedPercent = 15.0f;
};

// The table of points: x and the K curve values of each.
struct Table {
  std::vector<std::string> names;  // K curve names
  std::vector<float> x;
  std::vector<float> values;  // R x K
  void add(float xv, std::span<const float> curves) {
    x.push_back(xv);
    values.insert(values.end(), curves.begin(), curves.end());
  }
};

// How the lognormal model of x + c came out; Swamped: the logarithms of x + c in double
// precision keep too few digits of the values' spread (a constant far larger than the
// data's unit, or values whose spread is small beside their size).
enum class LognormalFit { Ok, NegativeValues, NotPositive, Swamped };

// The discrete models' parameters: the binomial's k, variance, p and q, the negative
// binomial's starting and maximum-likelihood k, the k used, p and q.
struct DiscreteFit {
  bool negative = false;  // negative data: no model
  bool binomial = false, negativeBinomial = false;
  float kb = 0, varb = 0, pb = 0, qb = 0;
  bool maxLikelihood = false;  // the maximum-likelihood search succeeded
  float k0 = 0, kMaxLikelihood = 0;
  bool roundedUp = false;  // a fractional k taken up to 1
  double k = 0;
  float p = 0, q = 0;
};

// The lines that end a run or qualify a result.
enum class Note {
  TooFew,
  Empty,
  BeyondSinglePrecision,
  AllEqual,
  RandomSample,
  TooManyBins,
  ValuesTooLarge,
  VarianceIsMean,
  DensitiesBelowSingle,
  DensitiesWrittenAsZero,
  CountsWrittenAsZero,
};

void writeDescription(eng::TextOut& out, const std::string& description);
void writeOptions(eng::TextOut& out, const Settings& s);
void writeDataSet(eng::TextOut& out, const eng::Matrix& mx);
void writeVariableNotFound(eng::TextOut& out, const std::string& variable);
void writeNote(eng::TextOut& out, Note note);
// Values that are not counts: their variance and that of the whole numbers they are
// counted as.
void writeNotCounts(eng::TextOut& out, double variance, double counted);
void writeStatistics(eng::TextOut& out, const density::Describe& d);
void writeLognormal(eng::TextOut& out, LognormalFit fit, float c, const density::Describe& logd);
void writeSampleSize(eng::TextOut& out, std::size_t size);
// The four bandwidths (cross validation, normal optimal, median absolute deviation, fixed).
void writeBandwidths(eng::TextOut& out, const std::array<float, 4>& h, float fixedPercent);
void writeDiscreteFit(eng::TextOut& out, const DiscreteFit& fit);
void writeTableHead(eng::TextOut& out, const Settings& s, const Table& t);
void writeRow(eng::TextOut& out, int step, float x, std::span<const float> curves);
// The rest of Distrib.gr after its head's start: the head, the names, the records.
void writeCurves(eng::TextOut& grf, const Settings& s, const Table& t);

}  // namespace fw::structure::density_report

// Indicator values of species in groups of sample units (relative abundance
// times relative frequency, as a percentage of perfect indication), in single
// precision as printed and in double for the randomization test, for one
// arrangement of the group labels. The same routine serves the
// observed arrangement and every randomized one, so equal arrangements give
// bit-identical maxima.
#pragma once

#include <span>
#include <vector>

#include "fenwix/engine/cell_values.h"

namespace fw::grouptests {

// The positive values of each column in row order, gathered once: a randomized
// run visits only those.
struct SpeciesColumns {
  int n = 0, p = 0;
  std::vector<std::vector<int>> rows;      // per column: rows with a value > 0
  std::vector<std::vector<float>> values;  // and those values
  std::vector<std::vector<double>> exact;  // and their values as typed (typed_values.h)

  // x is n rows by p columns, row major; `kept` the values its cells keep beside their
  // singles (Matrix::values, may be null).
  static SpeciesColumns from(std::span<const float> x, int n, int p,
                             const fw::eng::CellValues* kept = nullptr);
};

// Per column j and group g (0-based), at j * groups + g.
struct IndicatorTables {
  std::vector<float> abundance, frequency, indicator;  // percent
};

// Relative abundance, relative frequency and indicator value of column j for the
// group numbers `groupOf` (0-based, one per row) and group sizes `sizes`.
// Writes G values into each of ra, rf, iv (any may be null) and returns the
// largest indicator value (a later group replaces it only when strictly larger)
// with its 0-based group in `maxGroup`.
float columnIndicator(const SpeciesColumns& s, int j, std::span<const int> groupOf,
                      std::span<const int> sizes, float* ra, float* rf, float* iv, int& maxGroup,
                      std::vector<float>& sums, std::vector<int>& counts);

// The largest indicator value of column j computed in double precision from the
// values' decimals: the statistic the randomization test compares, so that
// arrangements that tie differ by no more than exactRelativeBound of their values, and
// real differences stand far above it.
double exactIndicator(const SpeciesColumns& s, int j, std::span<const int> groupOf,
                      std::span<const int> sizes, std::vector<double>& sums,
                      std::vector<int>& counts);

// The relative rounding bound of an exactIndicator of n rows in `groups` groups: every
// term is non-negative, so each step's rounding is relative to the value. The decimals
// carry a unit roundoff each, a group's sum at most n - 1 roundings more, its mean one,
// the total of the groups' means G - 1 on top of the largest mean's n + 1, the share one,
// the frequency one and the two products two: 2n + G + 4 in all, taken as 2n + 2G + 8.
double exactRelativeBound(int n, int groups);

// Whether a randomized largest indicator value reaches the observed one: larger, or tied
// within the rounding both can carry (`relative`, the exactRelativeBound of each, times
// its value: every term is non-negative).
bool indicatorReaches(double randomized, double observed, double relative);

// The largest indicator value (`exactIndicator`) of every column not marked empty
// for `count` arrangements of the labels (arrangement k at labels[k * n ..]) into
// maxima[k * p + j]; evaluated on all cores, each arrangement into its own slots.
void arrangementMaxima(const SpeciesColumns& s, const std::vector<bool>& empty,
                       std::span<const int> labels, int count, std::span<const int> sizes,
                       std::span<double> maxima);

}  // namespace fw::grouptests

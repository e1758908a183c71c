// Axis ticks of every graph window and the small number-to-text routines of the
// graph statistics: a step of 1, 2 or 5 times a power of ten from a table of 36,
// chosen so that a range spans at most 8 steps, the bounds widened to multiples of
// it, and tick labels written with just the decimals the step needs.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace fw::graph {

struct TickStep {
  float limit;  // largest range this step serves: 8 steps
  float step;
};
extern const std::array<TickStep, 36> kTickSteps;

// Chooses the step for |range|, widens min and max to multiples of it, sets range to
// max - min, intervals to round(range / step) and adds to `decimals` the decimals the
// step needs. False, nothing changed, when |range| lies outside the table.
bool CalcAxisTicks(float& min, float& max, float& range, int& decimals, int& intervals,
                   float& step);
// The same for bounds kept in double, whose range may lie beyond single precision: the
// step, bounds and range are those of the single-precision form (a range the table
// serves is small enough for it); false, nothing changed, for any other range.
bool CalcAxisTicks(double& min, double& max, double& range, int& decimals, int& intervals,
                   float& step);

// nice: fixed-point with precision 7 and `decimals` decimals; otherwise a short form by
// magnitude ("0", "###", "#.##" or "#.#E+00") for end labels of axes without a step.
std::string FormatTickLabel(bool nice, int decimals, float x);

// The labels of ticks 1..intervals after the minimum label: value minValue + k*step
// accumulated in single precision, fixed with precision 7. With `everyOther` and 5 or
// more intervals the odd ticks get an empty text.
std::vector<std::string> IntermediateTickLabels(float minValue, float step, int intervals,
                                                int decimals, bool everyOther);

// Tick k (1..intervals) carries its label: always below 5 intervals, else only the even
// ones when "Label every other tick" is on.
bool TickLabelShown(int k, int intervals, bool everyOther);

// A bound or range rounded to single precision where it fits there, the plots' own
// precision; one beyond it (two valid values of opposite signs near the top) stays as is.
double KeepSingle(double x);

// The smallest integer not below x; 0 when x is not a number or out of range.
int SafeCeil(float x);
// Floor and ceiling by truncation toward zero and a correction of 1.
float FloorF(float x);
float CeilF(float x);

// x in "#.000", "#.0" and "#0.000", left-padded with blanks to at least `width`.
std::string FormatR3(int width, double x);
std::string FormatR1(int width, double x);
std::string FormatR03(int width, double x);
// name padded on the right to at least 8 characters.
std::string PadName8(const std::string& name);

}  // namespace fw::graph

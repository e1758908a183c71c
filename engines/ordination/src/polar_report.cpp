// The result-file sections of the Bray-Curtis ordination engine (see
// polar_report.h). Names are printed in fixed widths: measures in 30 columns,
// methods and geometries in 18.
#include "polar_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "fenwix/options/choices.h"

namespace fw::ord::polar {

namespace {

constexpr std::size_t kPerLine = 6;  // distances per line of a matrix listing
constexpr std::size_t kScoresPerLine = 4;

constexpr auto kMeasures = std::to_array<const char*>(
    {"Sorensen (Bray & Curtis)", "Relative Sorensen", "Jaccard", "Euclidean (Pythagorean)",
     "Relative Euclidean", "Correlation", "Chi-square", "Squared Euclidean"});
constexpr auto kMethods = std::to_array<const char*>(
    {"Original", "Var.-Regression", "Minimum Deviation", "Subjective ends"});
// A name for each measure and each way of choosing the end points that the setup offers.
static_assert(static_cast<int>(kMeasures.size()) == fw::opt::kDistanceChoices &&
              static_cast<int>(kMethods.size()) == fw::opt::choiceOf("BcordEndPoint").count);

std::string blanks(std::size_t n) { return std::string(n, ' '); }

const char* methodName(int code) {
  return code >= 1 && code <= static_cast<int>(kMethods.size()) ? kMethods[code - 1] : "";
}

const char* geometryName(Geometry g) {
  return g == Geometry::CityBlock ? "City-block" : "Euclidean";
}

// Row i of the lower triangle, d(i, 0..i), `perLine` values to a line, each in
// `spec` (an E field followed by a blank), after the name on a line of its own.
void writeTriangle(TextOut& out, const SquareDistances& d, std::span<const std::string> names,
                   const fw::eng::Format& values) {
  const fw::eng::Format name("(A8)");
  std::vector<float> row;
  for (int i = 0; i < d.items(); ++i) {
    out.write(name, {names[i]});
    const auto r = d.row(i);
    row.assign(r.begin(), r.begin() + i + 1);
    for (std::size_t k0 = 0; k0 < row.size(); k0 += kPerLine) {
      const std::span<const float> chunk(row.data() + k0, std::min(kPerLine, row.size() - k0));
      out.write(values, {chunk});
    }
  }
}

}  // namespace

Geometry projectionOf(int code) { return code == 2 ? Geometry::CityBlock : Geometry::Euclidean; }
Geometry residualsOf(int code) { return code == 1 ? Geometry::Euclidean : Geometry::CityBlock; }
Geometry minimizingOf(int code) { return code == 2 ? Geometry::CityBlock : Geometry::Euclidean; }

std::string measureName(int code) {
  std::string name(30, ' ');
  if (code >= 1 && code <= static_cast<int>(kMeasures.size())) {
    const std::string_view text = kMeasures[code - 1];
    name.replace(0, text.size(), text);
  }
  return name;
}

void writeOrdinationLine(TextOut& out, std::string_view arows, std::string_view acols, int n,
                         int p) {
  out.line();
  out.write("(A,A8,A,A8,A,8X,I6,1X,A8,6X,I6,1X,A8)",
            {"Ordination of ", arows, " in ", acols, " space.", n, arows, p, acols});
}

void writeOptionsListing(TextOut& out, const PolarSettings& s) {
  out.line();
  out.line(blanks(10) + "The following options were selected:");
  out.line();
  out.write("(5X,A,A30)", {" Distance measure = ", measureName(s.measure)});
  out.write("(5X,A,A18)", {" Endpoint selection = ", methodName(s.endpoint)});
  if (s.nonSubjective != 0)
    out.write("(5X,A,I2,A,A18)",
              {" Endpoint selection for axes after", s.nsepa, " = ", methodName(s.nonSubjective)});
  if (s.endpoint == static_cast<int>(EndpointMethod::MinimumDeviation)) {
    out.write("(5X,A,A18)", {" Distance minimized = ", geometryName(minimizingOf(s.minimizing))});
    out.line();
  }
  out.write("(5X,A,A18)", {" Projection geometry = ", geometryName(projectionOf(s.projection))});
  out.write("(5X,A,A18)", {" Calculation of residuals = ", geometryName(residualsOf(s.residuals))});
}

void writeOutputOptions(TextOut& out, const PolarSettings& s) {
  out.line();
  out.line();
  out.line(blanks(10) + "Output options selected:");
  out.line();
  out.line(std::string("  ") + (s.listDistance == kListDistance ? "*" : " ") +
           "   Write distance matrix");
  out.write("(A,I2)", {"  *   Write axes 1 through", s.axes});
  if (s.listResidual > 0)
    out.write("(A,I2)", {"  *   Write residual distance matrix for axis", s.listResidual});
  else
    out.line(blanks(6) + "Write no residual distance matrix");
}

void writeDistanceMatrix(TextOut& out, std::string_view description, const SquareDistances& d,
                         std::span<const std::string> names) {
  out.line();
  out.line();
  out.write("(A80)", {description});
  out.line(blanks(20) + "DISTANCE MATRIX");
  out.line();
  writeTriangle(out, d, names, fw::eng::Format("(6(E11.6,1X))"));
}

void writeAxisReport(TextOut& out, std::string_view description, const AxisReport& r,
                     const SquareDistances& residuals, std::span<const std::string> names) {
  const Endpoints& e = *r.ends;
  out.line();
  out.line();
  out.write("(A80)", {description});
  out.line();
  out.write("(A,I2,A,1X,A8,2X,A8)",
            {"     Endpoints for axis", r.axis, ":", names[e.a], names[e.b]});
  out.write("(A,A8)", {"     Distances (ordination scores) are from ", names[e.a]});
  out.line();
  out.line();
  if (r.axis == 1) {
    out.line("     Sum of squares of non-redundant distances");
    out.write("(A,E11.6)", {"     in original matrix = ", r.ssq0});
    out.line();
    out.line();
  }
  if (r.method == EndpointMethod::VarianceRegression) {
    // Distances in a small unit have statistics that F18.2 would show as 0.00; the
    // variance, in the distances' unit squared, keeps four digits at any unit.
    std::string l = "     Regression coefficient for this axis  = ";
    fw::eng::putFOrE(l, e.coefficientB, 18, 2, true);
    out.line(l);
    l = "     Variance in distances from the first endpoint = ";
    fw::eng::putReportValue(l, e.varianceA, 18, 2);
    out.line(l);
    out.line();
    out.line();
  }
  if (r.method == EndpointMethod::MinimumDeviation) {
    out.write("(10X,A,E11.6)", {"Sum of the distances to this axis = ", e.minDeviation});
    out.line();
    out.line();
  }
  out.write("(A,I2,A,F6.2,A)",
            {"     Axis", r.axis, " extracted ", r.percent, "% of the original distance matrix"});
  out.write("(A,F6.2,A)", {"     Cumulative: ", r.cumulative, "%"});
  out.write("(A,E11.6)", {"     Sum of squares of residual distances remaining = ", r.residualSsq});
  out.line();
  out.write("(A,I2)", {"     Ordination scores on axis", r.axis});
  std::string head, rule = " ";
  for (std::size_t k = 0; k < kScoresPerLine; ++k) {
    head += "   Seq.   Name    Score";
    rule += " ----- -------- -------";
  }
  out.line(head);
  out.line(rule);
  const std::size_t n = r.x.size();
  // Every score keeps a blank before it and its field's width at any unit, with four
  // digits where the field holds them (more decimals for a small one, else the exponent
  // form); one within rounding of 0 (a millionth of the largest) stays 0.000.
  float largest = 0.0f;
  for (float v : r.x) largest = std::max(largest, std::fabs(v));
  for (std::size_t i0 = 0; i0 < n; i0 += kScoresPerLine) {
    std::string line = " ";
    for (std::size_t i = i0; i < std::min(n, i0 + kScoresPerLine); ++i) {
      fw::eng::putI(line, static_cast<long long>(i + 1), 6);
      fw::eng::putX(line, 1);
      fw::eng::putA(line, names[i], 8);
      if (std::fabs(r.x[i]) > 1e-6f * largest) {
        fw::eng::putReportValue(line, r.x[i], 8, 3);
      } else {
        fw::eng::putF(line, r.x[i], 8, 3);
      }
    }
    out.line(line);
  }
  if (r.listResiduals) {
    out.line();
    out.line();
    out.write("(10X,A,I2)", {"RESIDUAL DISTANCE MATRIX FOR AXIS", r.axis});
    out.line();
    writeTriangle(out, residuals, names, fw::eng::Format("(6(E11.4,1X))"));
  }
}

void writeInformationExhausted(TextOut& out) {
  out.line();
  out.line(" All of the possible information has been extracted.");
}

void writeWeightedAverageNote(TextOut& out, int axes, int p, std::string_view acols) {
  out.write("(A,I2,A,I6,1X,A8)",
            {"Writing weighted average scores on", axes, " axes for", p, acols});
  out.line("   into file for graphing.");
}

void writeCompleted(TextOut& out, int axes) {
  out.line();
  out.line();
  out.write("(A,I2,A)", {"****** Calculations completed. There were", axes,
                         " Bray-Curtis axes calculated ******"});
}

}  // namespace fw::ord::polar

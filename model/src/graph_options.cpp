// Reading and writing the ordination graphs' sections "Graph Options" and
// "Ordination 3D Options", and the graph option files made of the first alone.
#include "fenwix/model/graph_options.h"

#include <charconv>
#include <utility>

namespace fw::model {
namespace {

// The dialog ranges of the two typed reals.
constexpr double kEnvelopeStdDevMax = 3.0;
constexpr double kVariableCutoffMax = 1.0;

// A stored real (with ".") that parses completely and lies in [0, hi].
bool isStoredReal(const std::string& text, double hi) {
  double v = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // The range test alone would let "-0" through, since -0.0 >= 0.0 holds.
  if (first != last && *first == '-') return false;
  const auto [end, ec] = std::from_chars(first, last, v);
  // from_chars reads "nan" and "inf" too; NaN fails the comparisons and infinity is above hi.
  return ec == std::errc() && end == last && v >= 0.0 && v <= hi;
}

// Key i belongs to font i; the shared N makes arrays of different lengths a compile error.
template <std::size_t N>
void readFonts(const SectionReader& r, const std::array<const char*, N>& keys,
               std::array<TGraphFont, N>& fonts) {
  for (std::size_t i = 0; i < N; ++i) r.font(keys[i], fonts[i]);
}

template <std::size_t N>
void writeFonts(const SectionWriter& w, const std::array<const char*, N>& keys,
                const std::array<TGraphFont, N>& fonts) {
  for (std::size_t i = 0; i < N; ++i) w.font(keys[i], fonts[i]);
}

}  // namespace

GraphOptionsSection ReadGraphOptions(const IniFile& ini, char sep) {
  GraphOptionsSection s;
  const SectionReader r(ini, kGraphOptionsSection);
  r.number("Variance Distance", s.VarianceDistance, domain::kDistanceMeasure);
  visitFields(r, s.GraphOptions);
  std::string& stdDev = s.GraphOptions.EnvelopeStdDev;
  // Checked while the text still has its point: a stored "3.5" is above 3.0 and gives way to the
  // default.
  if (!isStoredReal(stdDev, kEnvelopeStdDevMax)) stdDev = DefaultGraphOptions.EnvelopeStdDev;
  // Must follow the check, which would refuse a comma. The default takes this step too, so with
  // ',' as sep a "1.5" from either source becomes "1,5".
  stdDev = PointToDecimalSeparator(stdDev, sep);
  r.number("Axis Scaling", s.AxisScaling, domain::kAxisScaling);
  r.text("Variable Cutoff", s.VariableCutoff);
  if (!isStoredReal(s.VariableCutoff, kVariableCutoffMax))
    s.VariableCutoff = GraphOptionsSection{}.VariableCutoff;
  s.VariableCutoff = PointToDecimalSeparator(s.VariableCutoff, sep);
  r.number("Vector Scale", s.VectorScale, domain::kVectorScale);
  readFonts(r, kGraphFontKeys, s.GraphFonts);
  return s;
}

void WriteGraphOptions(IniFile& ini, const GraphOptionsSection& s, char sep) {
  const SectionWriter w(ini, kGraphOptionsSection);
  w.number("Variance Distance", s.VarianceDistance, domain::kAny);
  // Only this copy goes back to the point, the form isStoredReal accepts on the next read; the
  // caller's section keeps its own separator.
  TGraphOptions o = s.GraphOptions;
  o.EnvelopeStdDev = DecimalSeparatorToPoint(o.EnvelopeStdDev, sep);
  visitFields(w, std::as_const(o));
  w.number("Axis Scaling", s.AxisScaling, domain::kAny);
  w.text("Variable Cutoff", DecimalSeparatorToPoint(s.VariableCutoff, sep));
  w.number("Vector Scale", s.VectorScale, domain::kAny);
  writeFonts(w, kGraphFontKeys, s.GraphFonts);
}

// Takes no separator, as no text here is converted between separator and point.
Graph3DSection ReadGraph3DOptions(const IniFile& ini) {
  Graph3DSection s;
  const SectionReader r(ini, kGraph3DOptionsSection);
  visitFields(r, s.Graph3DOptions);
  readFonts(r, kGraph3DFontKeys, s.Graph3DFonts);
  return s;
}

void WriteGraph3DOptions(IniFile& ini, const Graph3DSection& s) {
  const SectionWriter w(ini, kGraph3DOptionsSection);
  visitFields(w, s.Graph3DOptions);
  writeFonts(w, kGraph3DFontKeys, s.Graph3DFonts);
}

// IniFile::load gives an empty document when the file's bytes cannot be had, so that case is read
// like a file without the section.
GraphOptionsSection ReadGraphOptionsFile(const std::filesystem::path& path, char sep) {
  return ReadGraphOptions(IniFile::load(path), sep);
}

void WriteGraphOptionsFile(const std::filesystem::path& path, const GraphOptionsSection& s,
                           char sep) {
  // Keeps the file's other sections and comments, and throws IniWriteError if an existing file
  // cannot be read. With load, save would then replace that file by this section alone.
  IniFile ini = IniFile::loadForUpdate(path);
  WriteGraphOptions(ini, s, sep);
  ini.save(path);
}

}  // namespace fw::model

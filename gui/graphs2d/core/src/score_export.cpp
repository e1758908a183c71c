#include "fenwix/graph/score_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "fenwix/formats/charset.h"
#include "fenwix/formats/csv.h"
#include "fenwix/formats/moments.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/formats/text.h"
#include "fenwix/graph/number_format.h"
#include "fenwix/model/paths.h"
#include "fenwix/platform/files.h"
#include "fenwix/results/numfield.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"

namespace fw::graph {

namespace {

constexpr int kScoreWidth = 12;
// The magnitudes an envelope line's fixed form "###0.0000" shows with at least two
// significant digits and a blank after it in 12 columns.
constexpr float kEnvelopeFixedLeast = 0.001f;
constexpr float kEnvelopeFixedBound = 1e6f;

// "#.00000" in 12 columns where that keeps the score; a score too large for the field
// or too small for its decimals in the exponent form of the graph score files, so
// that the file reads back as the engines' files do.
std::string Score(float v) {
  std::string s = PadLeft(FormatFloat("#.00000", v), kScoreWidth);
  if (results::fixedKeeps(v, s)) return s;
  s.clear();
  results::putExponentField(s, v, kScoreWidth);
  return s;
}

}  // namespace

std::vector<std::string> ScoresTextLines(const std::string& title,
                                         std::span<const GraphPoint> points, int axisCount,
                                         const std::vector<JointPlotItem>* jointPlot) {
  std::vector<std::string> lines;
  lines.reserve(points.size() + 2 + (jointPlot ? jointPlot->size() : 0));
  lines.push_back(title);
  lines.push_back(PadLeft(std::to_string(points.size()), 6));
  for (const GraphPoint& p : points) {
    std::string line = PadRight(p.Name.bytes(), 8);
    for (int a = 1; a <= axisCount; ++a) line += Score(p.Coord[a]);
    lines.push_back(std::move(line));
  }
  if (jointPlot)
    for (const JointPlotItem& item : *jointPlot) {
      std::string line = PadRight(item.Name.bytes(), 8);
      for (int a = 1; a <= axisCount; ++a) line += Score(item.R[a]);
      lines.push_back(std::move(line));
    }
  return lines;
}

std::optional<std::string> ScoresWorksheet(std::span<const GraphPoint> points, int axisCount,
                                           const std::string& rowEntity,
                                           const std::string& columnEntity,
                                           const std::array<std::string, 3>& axisNames) {
  if (points.size() > static_cast<std::size_t>(kMaxWorksheetPoints)) return std::nullopt;
  std::string out;
  wk1::appendBof(out, wk1::kVersionWks);
  wk1::appendInteger(out, 0, 0, static_cast<std::int16_t>(points.size()));
  wk1::appendLabel(out, 1, 0, rowEntity);
  wk1::appendInteger(out, 0, 1, static_cast<std::int16_t>(axisCount));
  wk1::appendLabel(out, 1, 1, columnEntity);
  for (int a = 1; a <= axisCount; ++a) wk1::appendLabel(out, a, 2, "Q");
  for (int a = 1; a <= axisCount; ++a)
    wk1::appendLabel(out, a, 3, axisNames[static_cast<std::size_t>(a - 1)]);
  int row = 4;
  for (const GraphPoint& p : points) {
    wk1::appendLabel(out, 0, row, p.Name.bytes());
    for (int a = 1; a <= axisCount; ++a)
      wk1::appendNumber(out, a, row, static_cast<double>(p.Coord[a]));
    ++row;
  }
  wk1::appendEof(out);
  return out;
}

namespace {

// A matrix worksheet as the score export rewrites it: the counts and entity labels of its
// first two rows, the cell records of every later row in file order, and the column names.
struct SheetRows {
  double counts[2] = {-1, -1};
  std::string entities[2];
  std::map<int, std::string> rows;
  std::vector<std::string> names;  // row 3 from column 1 on, trailing blanks aside
};

// False with the reason in `error` when the file cannot be opened or read to its end.
bool ReadSheetRows(const std::string& sheet, SheetRows& out, std::string& error) {
  std::FILE* f = std::fopen(sheet.c_str(), "rb");
  if (!f) {
    error = "Could not open " + sheet;
    return false;
  }
  wk1::RecordStream in(f, 0);
  wk1::Record rec;
  wk1::RecordStream::Status st;
  const auto labelText = [](const wk1::Cell& cell) {
    return std::string(cell.text.substr(0, cell.text.find('\0')));
  };
  while ((st = in.next(rec)) == wk1::RecordStream::Status::Ok) {
    if (rec.opcode == static_cast<std::uint16_t>(wk1::Opcode::Eof)) break;
    wk1::Cell cell;
    if (!rec.isCell() || !wk1::decodeCell(rec, cell)) continue;
    if (cell.row < 2) {
      if (cell.col == 0 && cell.kind != wk1::CellKind::Label) out.counts[cell.row] = cell.value;
      if (cell.col == 1 && cell.kind == wk1::CellKind::Label)
        out.entities[cell.row] = labelText(cell);
      continue;
    }
    if (cell.row == 3 && cell.col >= 1 && cell.kind == wk1::CellKind::Label)
      out.names.emplace_back(text::trimRight(labelText(cell)));
    out.rows[cell.row].append(reinterpret_cast<const char*>(rec.bytes), rec.size());
  }
  std::fclose(f);
  if (st == wk1::RecordStream::Status::Truncated || st == wk1::RecordStream::Status::IoError) {
    error = "Could not read " + sheet;
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> SheetColumnNames(const std::string& sheet) {
  SheetRows s;
  std::string error;
  return ReadSheetRows(sheet, s, error) ? s.names : std::vector<std::string>{};
}

bool AppendScoresToSheet(const std::string& sheet, std::span<const GraphPoint> points,
                         int axisCount, const std::array<std::string, 3>& axisNames,
                         std::string& bytes, std::string& error) {
  SheetRows s;
  if (!ReadSheetRows(sheet, s, error)) return false;
  auto& [counts, entities, rows, taken] = s;
  // The new names as the sheet's own: 8 characters at most and none of its columns' (the
  // dialog refused any other; a name the engines cut or a second column of one name would
  // leave the analyses a matrix other than the user's).
  const std::vector<std::string> names(axisNames.begin(),
                                       axisNames.begin() + std::clamp(axisCount, 0, 3));
  for (const std::string& name : names)
    if (name.empty() || name.size() > text::kShortNameWidth) {
      error = "The name \"" + text::toUtf8(name) + "\" cannot be a column name of " +
              model::FileNamePart(sheet) + ": a worksheet name has 1 to 8 characters.";
      return false;
    }
  if (std::string clash = text::nameClash(names, taken, model::FileNamePart(sheet));
      !clash.empty()) {
    error = std::move(clash);
    return false;
  }
  const auto n = static_cast<double>(points.size());
  if (counts[0] != n || counts[1] < 1 || counts[1] + axisCount > wk1::kMaxCoordinate) {
    error = sheet + " does not have a row for each point of the graph.";
    return false;
  }
  const int c = static_cast<int>(counts[1]);
  std::string out;
  wk1::appendBof(out, wk1::kVersionWks);
  wk1::appendInteger(out, 0, 0, static_cast<std::int16_t>(points.size()));
  wk1::appendLabel(out, 1, 0, entities[0]);
  wk1::appendInteger(out, 0, 1, static_cast<std::int16_t>(c + axisCount));
  wk1::appendLabel(out, 1, 1, entities[1]);
  out += rows[2];
  for (int a = 1; a <= axisCount; ++a) wk1::appendLabel(out, c + a, 2, "Q");
  out += rows[3];
  for (int a = 1; a <= axisCount; ++a)
    wk1::appendLabel(out, c + a, 3, axisNames[static_cast<std::size_t>(a - 1)]);
  for (std::size_t p = 0; p < points.size(); ++p) {
    const int row = static_cast<int>(p) + 4;
    out += rows[row];
    for (int a = 1; a <= axisCount; ++a)
      wk1::appendNumber(out, c + a, row, static_cast<double>(points[p].Coord[a]));
  }
  wk1::appendEof(out);
  bytes = std::move(out);
  return true;
}

std::optional<std::string> WriteAddedToSecond(const std::string& workingFolder,
                                              const std::string& second, const std::string& bytes,
                                              const std::string& mainShown) {
  const std::string scratch = workingFolder + files::kTemp2;
  const bool shown = !mainShown.empty() && model::SameFile(mainShown, scratch) &&
                     !model::SameFile(second, scratch);
  if (!shown && platform::ReplaceFileContents(scratch, bytes, platform::Links::Replace))
    return model::FileAccessErrorMsg(files::kTemp2);
  if (platform::ReplaceFileContents(second, bytes)) return model::FileAccessErrorMsg(second);
  return std::nullopt;
}

// ---- Envelope curves ----------------------------------------------------------------------

double ParseEnvelopeMultiplier(const std::string& text) {
  // "." whatever the user's locale; "," read as the decimal point too.
  std::string t = text;
  std::replace(t.begin(), t.end(), ',', '.');
  const auto first = t.find_first_not_of(' ');
  if (first == std::string::npos) return 0.0;
  const char* begin = t.data() + first + (t[first] == '+' ? 1 : 0);
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(begin, t.data() + t.size(), v);
  return ec != std::errc() || ptr == begin || !std::isfinite(v) ? 0.0 : v;
}

EnvelopeSeries ComputeEnvelope(std::span<const float> coords, std::span<const float> values,
                               float lo, float hi, int flexibility, double multiplier) {
  EnvelopeSeries c;
  // In double: two valid scores can lie further apart than single precision reaches.
  const double L = double(hi) - lo;
  const double step = L / 99.0;
  const std::size_t n = std::min(coords.size(), values.size());
  // A range of 0 (or no window count) leaves no window to weigh the points in.
  const bool usable = L > 0.0 && flexibility > 0;
  const double sigma = usable ? L / flexibility / 2.0 : 0.0;
  std::vector<double> weight(n);
  for (int i = 0; i < kEnvelopePoints; ++i) {
    const auto k = static_cast<std::size_t>(i);
    c.x[k] = static_cast<float>(lo + i * step);
    c.y[k] = kEnvelopeMissing;
    if (!usable) continue;
    for (std::size_t p = 0; p < n; ++p) {
      const double u = (static_cast<double>(coords[p]) - c.x[k]) / sigma;
      weight[p] = std::exp(-u * u / 2.0);
    }
    const fw::stats::WeightedDeviations d =
        fw::stats::weightedDeviations(values.first(n), std::span<const double>(weight));
    if (!(d.weight > 3.0)) continue;
    c.y[k] = static_cast<float>(d.mean + multiplier * std::sqrt(d.m2 / d.weight));
  }
  return c;
}

namespace {

// The form of the values at position `k`: fixed where every value of the line shows in it,
// else the exponent form.
const char* EnvelopePattern(const std::vector<EnvelopeSeries>& curves, std::size_t k) {
  float t = curves.front().x[k];
  for (const EnvelopeSeries& c : curves) t = std::max(t, c.y[k]);
  // The fixed form also needs every value of the line to show in it: one that
  // would print as 0.0000 or with a single digit, or reach past its 12 columns,
  // takes the line to the exponent form (scores or values far from 1).
  bool fixed = !(t < 0.01f || t > 1000.0f);
  const auto shows = [](float v) {
    const float m = std::fabs(v);
    return v == 0.0f || (m >= kEnvelopeFixedLeast && m < kEnvelopeFixedBound);
  };
  fixed = fixed && shows(curves.front().x[k]);
  for (const EnvelopeSeries& c : curves)
    if (!(c.y[k] < -3.3e38f)) fixed = fixed && shows(c.y[k]);
  return fixed ? "###0.0000" : "0.0000E+00";
}

}  // namespace

std::vector<std::string> EnvelopeLines(int axis, const std::vector<std::string>& names,
                                       const std::vector<EnvelopeSeries>& curves) {
  std::vector<std::string> lines;
  std::string header = PadRight("Axis " + std::to_string(axis), 12);
  for (const std::string& name : names) header += PadRight(name, 12);
  lines.push_back(std::move(header));
  if (curves.empty()) return lines;
  for (int i = 0; i < kEnvelopePoints; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const char* pattern = EnvelopePattern(curves, k);
    std::string line = PadRight(FormatFloat(pattern, curves.front().x[k]), 12);
    for (const EnvelopeSeries& c : curves)
      line += c.y[k] < -3.3e38f ? std::string(12, ' ') : PadRight(FormatFloat(pattern, c.y[k]), 12);
    lines.push_back(std::move(line));
  }
  return lines;
}

void EnvelopeRows(int axis, const std::vector<std::string>& names,
                  const std::vector<EnvelopeSeries>& curves, fw::csv::Out& out) {
  // The blanks that pad a worksheet name are no part of it.
  fw::csv::Line row = out.line();
  row.text("Axis " + std::to_string(axis));
  for (const std::string& name : names) row.text(fw::text::trimRight(name));
  out.row(row);
  if (curves.empty()) return;
  for (int i = 0; i < kEnvelopePoints; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const char* pattern = EnvelopePattern(curves, k);
    row.clear();
    row.number(FormatFloat(pattern, curves.front().x[k]));
    for (const EnvelopeSeries& c : curves) {
      if (c.y[k] < -3.3e38f)
        row.empty();
      else
        row.number(FormatFloat(pattern, c.y[k]));
    }
    out.row(row);
  }
}

}  // namespace fw::graph

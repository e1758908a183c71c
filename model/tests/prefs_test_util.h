// Helpers of the settings tests: a fake screen, a visitor that moves every field of a record
// to another valid value (so a round trip shows that each key is written and read back under
// its own name) and one that writes junk under every key of a record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "fenwix/model/settings_file.h"
#include "fw_test.h"

namespace fwtest {

using namespace fw::model;

class FakeScreen : public ScreenDefaults {
 public:
  ScreenSize screen() const override { return {1280, 1024}; }
  ScreenSize clientArea(const WindowPlacement&) const override { return {1275, 901}; }
  ScreenSize designedSize(GraphWindow w) const override {
    return w == GraphWindow::MoreInfo ? ScreenSize{400, 300} : ScreenSize{600, 450};
  }
  std::int32_t buttonFaceColor() const override { return 0x00F0F0F0; }
};

// Gives every field a valid value other than the one it holds; successive fields get
// different values where their domains allow.
struct Perturber {
  int n = 0;
  void flag(std::string_view, bool& f) { f = !f; }
  void text(std::string_view, std::string& f) { f = f + "text " + decimalText(++n); }
  template <class Int>
  void number(std::string_view, Int& f, const Domain& d) {
    ++n;
    const std::int64_t lo = std::max<std::int64_t>(d.lo, std::numeric_limits<Int>::min());
    const std::int64_t hi = std::min<std::int64_t>(d.hi, std::numeric_limits<Int>::max());
    std::int64_t v;
    if (d.symbolCode) {
      v = (n % 32) * 32 + n % 9;
      if (v == f) v = (v % 32 == 8) ? v - 1 : v + 1;
    } else if (hi - lo < 100000) {
      v = lo + n % (hi - lo + 1);
      if (v == f) v = (v == hi) ? lo : v + 1;
    } else {
      v = static_cast<std::int64_t>(f) + 1000 + n;
    }
    f = static_cast<Int>(v);
  }
  void font(std::string_view, TGraphFont& f) {
    ++n;
    f.Name = "Font " + decimalText(n);
    f.Size = f.Size + 1 + n % 50;
    f.Style = (f.Style + 1 + n % 15) % 16;
  }
  template <class Record>
  void record(Record& r) {
    visitFields(*this, r);
  }
  template <std::size_t N>
  void fonts(std::array<TGraphFont, N>& a) {
    for (auto& f : a) font("", f);
  }
};

// Writes a bad value under every key of a record: garbage text, or a number outside the
// field's domain where it has one.
struct JunkWriter {
  IniFile& ini;
  std::string section;
  int n = 0;
  void flag(std::string_view key, const bool&) { ini.writeString(section, key, "yes"); }
  void text(std::string_view, const std::string&) {}
  template <class Int>
  void number(std::string_view key, const Int&, const Domain& d) {
    ++n;
    if (n % 2 == 0 && d.hi < 65535) {
      ini.writeInteger(section, key, static_cast<std::int64_t>(d.hi) + 1);
    } else if (n % 3 == 0 && d.lo > -32768 && d.lo > 0) {
      ini.writeInteger(section, key, static_cast<std::int64_t>(d.lo) - 1);
    } else {
      ini.writeString(section, key, n % 2 ? "12abc" : "0x");
    }
  }
  void font(std::string_view name, const TGraphFont&) {
    ini.writeString(section, std::string(name) + " Size", "0");
    ini.writeString(section, std::string(name) + " Style", "16");
  }
};

// Every field of the graph sections moved off its default; the graph result windows' files
// are created in `dir` so that they survive the existence check.
inline void perturbGraph(AllGraphOptions& a, const std::filesystem::path& dir) {
  Perturber p;
  p.number("", a.Graph.VarianceDistance, domain::kDistanceMeasure);
  p.record(a.Graph.GraphOptions);
  a.Graph.GraphOptions.EnvelopeStdDev = PointToDecimalSeparator("2.5");
  p.number("", a.Graph.AxisScaling, domain::kAxisScaling);
  a.Graph.VariableCutoff = PointToDecimalSeparator(".350");
  p.number("", a.Graph.VectorScale, domain::kVectorScale);
  p.fonts(a.Graph.GraphFonts);
  p.record(a.Graph3D.Graph3DOptions);
  p.fonts(a.Graph3D.Graph3DFonts);
  a.DeleteCompareValue = "12.5";
  a.DeleteColumnName = "ELEV";
  a.DeleteLogic = 4;
  p.record(a.ScatterMatrixOptions);
  p.fonts(a.ScatterMatrixFonts);
  p.record(a.ScatterplotOptions);
  p.fonts(a.ScatterplotFonts);
  p.record(a.DistributionsPlotOptions);
  p.fonts(a.DistributionsFonts);
  p.record(a.DendrogramOptions);
  a.DendrogramPrintingPages = 7;
  p.fonts(a.DendrogramFonts);
  p.record(a.SpeciesCurvesOptions);
  p.fonts(a.SpeciesCurvesFonts);
  p.record(a.StressOptions);
  p.fonts(a.StressFonts);
  const std::string d = dir.string();
  for (int k = 0; k < kChildCount; ++k)
    a.ChildHistories[static_cast<std::size_t>(k)] = {d + "/child" + decimalText(k) + ".wk1",
                                                     d + "/Sites.wk1", d + "/sites.wk1"};
  for (const char* name : {"tree.den", "two.twd", "curve.spa", "scree.str"})
    writeFile(dir / name, "x");
  a.DendrogramFile = d + "/tree.den";
  a.TwoWayFile = d + "/two.twd";
  a.SpeciesAreaFile = d + "/curve.spa";
  a.StressFile = d + "/scree.str";
  int h = 0;
  for (HistoryList* list :
       {&a.DendrogramHistory, &a.TwoWayHistory, &a.SpeciesAreaHistory, &a.StressHistory,
        &a.CoordinatesHistory, &a.DistributionsHistory, &a.ScoresGraphHistory, &a.ScoresTextHistory,
        &a.ScoresSpreadsheetHistory})
    *list = {d + "/h" + decimalText(++h) + ".txt", d + "/a=b " + decimalText(h) + ".txt"};
  a.VectorsTranslation = 2;
  a.TranslateAllAxes = false;
  p.record(a.EnvelopeCurvesOptions);
  a.OrdinationGroupVariable = "Treatmnt";
  a.ScatterplotGroupVariable = "Block";
}

}  // namespace fwtest

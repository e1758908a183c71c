// Result-file sections of the cluster engine (see linkage_report.h).
#include "linkage_report.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fenwix/formats/fields.h"
#include "fenwix/formats/fixedheld.h"
#include "fenwix/platform/files.h"

namespace fw::linkage {

namespace {

constexpr int kNarrow = 64;
constexpr int kWide = 128;
constexpr float kLowStart = 9.99e10f;  // the smallest level of a run without fusions
constexpr int kNamesPerLine = 9;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The distance scale's labels: the first in `firstWidth` columns, the others in 16,
// each after at least one blank, F with 3 decimals where they show four digits, else more
// decimals or the exponent form of the same width, so that levels of any unit keep their
// digits rather than running together, filling the field with asterisks or reading as
// zeros.
void writeScaleLabels(TextOut& out, int firstWidth, std::initializer_list<float> values) {
  std::string line;
  int width = firstWidth;
  for (float v : values) {
    fw::eng::putX(line, 1);
    // The fixed or exponent form as always where it shows the level's digits; a level
    // that three decimals would cut (a small unit) takes more decimals or the exponent form.
    std::string label;
    fw::eng::putFOrE(label, v, width - 1, 3, true);
    if (label.find('E') != std::string::npos || fw::eng::fixedShowsDigits(v, 3))
      line += label;
    else
      fw::eng::putReportValue(line, v, width - 1, 3);
    width = 16;
  }
  out.line(line);
}

}  // namespace

std::string_view methodName(Method m) {
  static constexpr std::string_view kNames[] = {"  NEAREST NEIGHBOR  ", "  FARTHEST NEIGHBOR ",
                                                "  MEDIAN            ", "  GROUP AVERAGE     ",
                                                "  CENTROID          ", "  WARD`S METHOD     ",
                                                "  FLEXIBLE BETA     ", "  MCQUITTY`S METHOD "};
  const int code = static_cast<int>(m);
  return isKnownMethod(code) ? kNames[code - 1] : std::string_view("                    ");
}

void writeSettings(TextOut& out, std::string_view description, Method m, bool mainDistance,
                   bool mainSquared) {
  out.line();
  out.write("(A80)", {description});
  out.line();
  out.line("Linkage method:  " + std::string(methodName(m)));
  if (mainDistance) {
    out.line("You specified that main matrix is already a distance matrix.");
    if (mainSquared) out.line("You specified that distances in main matrix are already squared.");
  }
}

namespace {
void writeRefusedHead(TextOut& out) {
  out.line();
  out.line();
  out.line("You have requested that cluster analysis be run directly");
  out.line("   from a distance matrix as the main matrix.  For this,");
  out.line("   the number of rows and columns of the main matrix must");
}
}  // namespace

void writeNotSquare(TextOut& out) {
  writeRefusedHead(out);
  out.line("   be equal, and they are not.");
}

void writeNotSymmetric(TextOut& out) {
  writeRefusedHead(out);
  out.line("   be equal, and the matrix must be symmetrical, which it");
  out.line("   is not.");
}

void writeCentroidWarning(TextOut& out) {
  out.line();
  out.line("With centroid linkage and this distance measure");
  out.line("we cannot cluster from the distance matrix alone.");
  out.line("Please choose another linkage method or distance");
  out.line("measure.");
  out.line();
}

void writeBeta(TextOut& out, float beta) {
  out.write("('Flexible beta value selected is',F7.3)", {beta});
  out.line();
}

void writeDistanceMatrix(TextOut& out, const UpperTriangle& d,
                         const std::vector<std::string>& names) {
  out.line();
  out.line();
  out.line();
  out.line(blanks(23) + "D I S T A N C E   S Q U A R E D");
  out.line();
  const fw::eng::Format f("(I5,1X,A8,7(1X,1PE9.3))");
  const int n = d.items();
  std::vector<float> row(static_cast<std::size_t>(n));
  std::vector<fw::eng::FmtArg> args;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) row[j] = i == j ? 0.0f : d.at(i, j);
    args.clear();
    args.emplace_back(i + 1);
    args.emplace_back(names[i]);
    args.emplace_back(std::span<const float>(row));
    std::string s;
    f.write(s, args);
    out.raw(s);
  }
}

void writeCycle(TextOut& out, int cycle, const Fusion& f, int newSize, std::string_view label,
                const std::vector<std::string>& memberNames) {
  out.line();
  const std::string rule(13, '-');
  std::string head = rule + " C L U S T E R   C Y C L E";
  fw::eng::putI(head, cycle, 6);
  out.line(head + " " + rule);
  out.line();
  out.write("(' Combined group',I6,'   into group',I6,'   at level',1X,1PE10.4)",
            {f.q + 1, f.p + 1, f.level});
  out.line("  leaving the following groups:");
  out.line("        No.in");
  std::string group = " Group  Group   ";
  fw::eng::putA(group, label, 8);
  out.line(group + " in group");
  out.line();
  out.write("(I6,I7)", {f.p + 1, newSize});
  std::string line = blanks(16);
  for (std::size_t k = 0; k < memberNames.size(); ++k) {
    if (k > 0 && k % kNamesPerLine == 0) {
      out.line(line);
      line.clear();
    }
    line += ' ';
    fw::eng::putA(line, memberNames[k], 8);
  }
  out.line(line);
}

std::optional<float> percentChaining(const std::vector<int>& depths, bool& bad) {
  bad = false;
  const auto n = static_cast<long long>(depths.size());
  if (n < 5) return std::nullopt;
  long long sum = 0;
  for (int d : depths) sum += d;
  const float fn = static_cast<float>(n);
  const float mean = static_cast<float>(sum) / fn;
  const float most = static_cast<float>(2 * (n - 1) + (n - 1) * (n - 2) / 2) / fn;
  // g: the largest integer with 2^g <= n, taken exactly.
  long long g = 0;
  while ((2LL << g) <= n) ++g;
  const long long pow2 = 1LL << g;
  const float least = static_cast<float>(g * pow2 + (n - pow2) * (g + 2)) / fn;
  if (most - least <= 0.0f) {
    bad = true;
    return std::nullopt;
  }
  return std::min((mean - least) * 100.0f / (most - least), 100.0f);
}

void writeChaining(TextOut& out, float percent) {
  out.line();
  out.line();
  out.write("('Percent chaining =',F7.2)", {percent});
}

std::vector<int> fusionColumns(const std::vector<float>& levels, float lo, float hi, int width) {
  std::vector<int> x(levels.size());
  const float range = hi - lo;
  for (std::size_t c = 0; c < levels.size(); ++c) {
    int col = width;
    if (range != 0.0f) {
      const float v = static_cast<float>(width) * (levels[c] - lo) / range;
      col = std::isfinite(v)
                ? static_cast<int>(std::clamp(std::trunc(v), 0.0f, static_cast<float>(width)))
                : width;
    }
    x[c] = std::clamp(col, 1, width);
  }
  return x;
}

bool writeTextDendrogram(TextOut& out, const std::filesystem::path& scratch,
                         const std::vector<Fusion>& fusions, const std::vector<int>& order,
                         const std::vector<std::string>& names, const TextDendrogramStyle& style,
                         platform::WriteFailure* failed) {
  // 1. Width, spacing and the scratch file of the right half.
  const int w = style.wide ? kWide : kNarrow;
  const int step = style.doubleSpaced ? 2 : 1;
  TextOut pict;
  const auto refused = [&] {
    if (failed) *failed = pict.failure();
    return false;
  };
  if (style.wide && !pict.open(scratch)) return refused();

  // 2. The leaves' lines.
  const int n = static_cast<int>(order.size());
  std::vector<int> leafLine(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) leafLine[order[k]] = step * k + 1;
  const int lineCount = step * (n - 1) + 1;

  // 3. The branches' lines: a single item's leaf, or the middle of the cluster it
  // last formed; the range of the levels.
  const std::size_t cycles = fusions.size();
  std::vector<int> y1(cycles), y2(cycles), from1(cycles, -1), from2(cycles, -1);
  std::vector<int> formed(static_cast<std::size_t>(n), -1);
  std::vector<float> levels(cycles);
  // The smallest level is looked for from the largest single, not from 9.99e10 alone:
  // levels of large values (squared distances from about 1e11 up) would otherwise all
  // lie above the start, and the scale and every branch would be drawn from 9.99e10.
  float lo = cycles > 0 ? std::numeric_limits<float>::max() : kLowStart, hi = 0.0f;
  for (std::size_t c = 0; c < cycles; ++c) {
    const Fusion& f = fusions[c];
    const auto branch = [&](int item, int size, int& y, int& from) {
      if (size == 1 || formed[item] < 0) {
        y = leafLine[item];
      } else {
        from = formed[item];
        y = (y1[from] + y2[from]) / 2;
      }
    };
    branch(f.p, f.np, y1[c], from1[c]);
    branch(f.q, f.nq, y2[c], from2[c]);
    formed[f.p] = static_cast<int>(c);
    levels[c] = f.level;
    lo = std::min(lo, f.level);
    hi = std::max(hi, f.level);
  }

  // 4-5. Columns, on the log scale when asked and possible.
  bool logScale = false;
  if (style.logScale) {
    if (lo > 0.0f) {
      logScale = true;
      for (float& l : levels) l = std::log(l);
      lo = std::log(lo);
      hi = std::log(hi);
    } else {
      out.line();
      out.line();
      out.line("Cannot log transform distance less than or equal to zero.");
      out.line("Dendrogram scaled normally.");
    }
  }
  const std::vector<int> x = fusionColumns(levels, lo, hi, w);

  // 6-7. Axis values and the scale line.
  float t[9];
  t[0] = lo;
  for (int k = 1; k <= 8; ++k) t[k] = lo + static_cast<float>(k) * (hi - lo) / 8.0f;
  std::string scale(static_cast<std::size_t>(w), '-');
  for (int k = 1; k <= 8; ++k) scale[static_cast<std::size_t>(k * w / 8 - 1)] = '+';
  const std::string left = scale.substr(0, kNarrow);

  // 8. The axis head.
  const std::string distanceTitle =
      logScale ? "Log of Distance (ln of objective function)" : "Distance (Objective Function)";
  for (int k = 0; k < 4; ++k) out.line();
  out.line(blanks(logScale ? 15 : 25) + distanceTitle);
  if (style.wide)
    writeScaleLabels(out, 14, {t[0], t[1], t[2], t[3], t[4]});
  else
    writeScaleLabels(out, 14, {t[0], t[2], t[4], t[6], t[8]});
  if (!logScale) {
    out.line(blanks(10) + "|" + left);
    out.line(blanks(25) + "Information remaining (%)");
    if (style.wide)
      out.write("(F12.3,4F16.3)", {100.0f, 87.5f, 75.0f, 62.5f, 50.0f});
    else
      out.write("(F12.3,4F16.3)", {100.0f, 75.0f, 50.0f, 25.0f, 0.0f});
  }
  out.line(blanks(10) + "|" + left);
  if (style.wide) pict.line(scale.substr(kNarrow - 1));

  // 9. The body.
  std::string buf;
  for (int y = 1; y <= lineCount; ++y) {
    buf.assign(static_cast<std::size_t>(w), ' ');
    for (std::size_t c = 0; c < cycles; ++c) {
      if (y1[c] <= y && y <= y2[c]) buf[static_cast<std::size_t>(x[c] - 1)] = '|';
      const auto stroke = [&](int from) {
        const int start = from < 0 ? 1 : x[static_cast<std::size_t>(from)] + 1;
        for (int col = start; col < x[c]; ++col) buf[static_cast<std::size_t>(col - 1)] = '-';
      };
      if (y == y1[c]) stroke(from1[c]);
      if (y == y2[c]) stroke(from2[c]);
    }
    std::string name = blanks(8);
    if ((y - 1) % step == 0) {
      name.clear();
      fw::eng::putA(name, names[order[(y - 1) / step]], 8);
    }
    out.line(name + "  " + buf.substr(0, kNarrow));
    if (style.wide) pict.line(" " + buf.substr(kNarrow));
  }
  if (!style.wide) return true;

  // 10. The right half, read back from the scratch file.
  if (!pict.close()) return refused();
  for (int k = 0; k < 8; ++k) out.line();
  fw::eng::LineReader in(scratch);
  std::string savedScale, record;
  if (!in.next(savedScale)) return false;
  out.line(blanks(25) + distanceTitle);
  writeScaleLabels(out, 12, {t[4], t[5], t[6], t[7], t[8]});
  out.line(blanks(8) + savedScale);
  if (!logScale) {
    out.line(blanks(25) + "Information remaining (%)");
    out.write("(F12.3,4F16.3)", {50.0f, 37.5f, 25.0f, 12.5f, 0.0f});
    out.line(blanks(8) + savedScale);
  }
  while (in.next(record)) out.line(blanks(8) + record);
  in = fw::eng::LineReader();
  fw::platform::RemoveFile(scratch);
  return true;
}

}  // namespace fw::linkage

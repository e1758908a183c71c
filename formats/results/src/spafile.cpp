// Species-area curves files (see spafile.h).
#include "fenwix/results/spafile.h"

#include <algorithm>
#include <system_error>

#include "curve_fields.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/results/numfield.h"

namespace fw::spa {

using results::countField;
using results::trimmed;

namespace {

// Writes and reads species-area curves as text in fields 16 columns wide. The head is three lines:
// the magic text, the title and the number of curve lines. A curve line holds average and standard
// deviation for species, then the same pair for distance, while the last line has averages only.
// readSpaFile turns each deviation into a band of two deviations on either side of the average and
// gathers the extremes of the curves as it goes.
constexpr std::size_t kFieldWidth = 16;
constexpr int kDecimals = 8;

void putValue(std::string& s, float v) {
  results::putNumberField(s, v, static_cast<int>(kFieldWidth), kDecimals);
}

std::string withEnd(std::string s) { return s + "\r\n"; }

bool numberField(std::string_view line, std::size_t col, float& out) {
  return results::numberField(line, col, kFieldWidth, out);
}

}  // namespace

std::string spaHead(std::string_view description, int n) {
  std::string s = withEnd(std::string(kSpaMagic));
  std::string d;
  fw::eng::putA(d, description, 80);
  s += withEnd(d);
  std::string c;
  fw::eng::putI(c, n, 12);
  return s + withEnd(c);
}

std::string spaCurveLine(float avgSpecies, float sdSpecies, float avgDistance, float sdDistance) {
  std::string s;
  putValue(s, avgSpecies);
  putValue(s, sdSpecies);
  putValue(s, avgDistance);
  putValue(s, sdDistance);
  return withEnd(s);
}

std::string spaLastLine(float avgSpecies, float avgDistance) {
  std::string s;
  putValue(s, avgSpecies);
  // Blanks fill the place of the missing species deviation, so the average distance stays at
  // offset 32, where the reader looks for it on every line.
  fw::eng::putX(s, static_cast<int>(kFieldWidth));
  putValue(s, avgDistance);
  return withEnd(s);
}

SpaReadResult readSpaFile(const std::filesystem::path& file, SpeciesCurves& out,
                          const std::function<bool()>& abort) {
  out = SpeciesCurves{};
  fw::eng::LineReader in;
  if (!in.open(file)) return {SpaReadStatus::CannotOpen, 0};
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  const SpaReadResult invalid{SpaReadStatus::Invalid, 0};

  std::string magic, title, countLine;
  if (!in.next(magic) || magic != kSpaMagic) return invalid;
  if (!in.next(title)) return invalid;
  long long count = 0;
  if (!in.next(countLine) || !countField(countLine, count)) return invalid;
  // Every curve line takes at least one byte (its line end, all but the last),
  // so a count beyond what the rest of the file holds is damage, not curves.
  const auto head = magic.size() + title.size() + countLine.size() + 3;
  // The extra 1 allows for a last line without a line end: with 105 bytes in the file and a head
  // of 100, a count up to 6 passes. `ec` is tested first because `size` means nothing when the
  // query failed.
  if (ec ||
      static_cast<unsigned long long>(count) > size - std::min<std::uintmax_t>(size, head) + 1)
    return invalid;
  out.title = trimmed(title);
  out.count = static_cast<int>(count);

  std::string line;
  for (int i = 0; i < out.count; ++i) {
    // Asked before the first line and then every 50 lines. An abort drops the points, but the
    // title, count and extremes gathered so far remain.
    if (i % 50 == 0 && abort && abort()) {
      out.points.clear();
      return {SpaReadStatus::Aborted, 0};
    }
    // A file that ends early keeps the points read so far.
    if (!in.next(line)) break;
    // An empty line gives no point but still uses up one of the declared lines.
    if (line.empty()) continue;
    // Judged by the declared count, not by the end of the file, so in a file cut short every
    // stored point has its bands.
    const bool last = i == out.count - 1;
    // Three head lines come first, so with 2 points stored the failing line is 2 + 4 = 6. Before
    // any point is stored it is 0, and the message then names no line.
    const int failedLine =
        static_cast<int>(out.points.size()) == 0 ? 0 : static_cast<int>(out.points.size()) + 4;
    SpeciesCurvePoint p;
    float sd = 0;
    if (!numberField(line, 0, p.AvgSpecies)) return {SpaReadStatus::Invalid, failedLine};
    out.MaxAvgSpecies = std::max(out.MaxAvgSpecies, p.AvgSpecies);
    if (!last) {
      if (!numberField(line, 16, sd)) return {SpaReadStatus::Invalid, failedLine};
      // An average of 10 with a deviation of 1.5 gives a band from 7 to 13.
      p.UpperSpecies = p.AvgSpecies + 2 * sd;
      p.LowerSpecies = p.AvgSpecies - 2 * sd;
      out.MaxSpeciesBand = std::max(out.MaxSpeciesBand, p.UpperSpecies);
      out.MinSpeciesBand = std::min(out.MinSpeciesBand, p.LowerSpecies);
    }
    if (!numberField(line, 32, p.AvgDistance)) return {SpaReadStatus::Invalid, failedLine};
    out.MaxAvgDistance = std::max(out.MaxAvgDistance, p.AvgDistance);
    if (!last) {
      if (!numberField(line, 48, sd)) return {SpaReadStatus::Invalid, failedLine};
      p.UpperDistance = p.AvgDistance + 2 * sd;
      p.LowerDistance = p.AvgDistance - 2 * sd;
      out.MaxDistanceBand = std::max(out.MaxDistanceBand, p.UpperDistance);
      out.MinDistanceBand = std::min(out.MinDistanceBand, p.LowerDistance);
    }
    out.points.push_back(p);
  }
  // The loop also ends when next() returns false on a read error, so that case is told apart from
  // a plain end of file here.
  if (in.failed()) return invalid;
  return {};
}

std::string invalidSpaMessage(const std::string& fileName, const SpaReadResult& r) {
  std::string s = fileName + " invalid species-area curves file.";
  if (r.line > 0) s += " Error in line " + std::to_string(r.line);
  return s;
}

}  // namespace fw::spa

// NMS stress files (see strfile.h).
#include "fenwix/results/strfile.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

#include "curve_fields.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"
#include "fenwix/results/numfield.h"

namespace fw::stress {

using results::trimmed;

namespace {

// Writes and reads stress values by dimensionality as text in fields 9 columns wide. Four head
// lines give the magic text, the kind of data, the title and the number of data lines. The kind
// decides whether each data line has three fields for the real data or six, with the randomized
// runs behind them. readStressFile checks every field of a line before it stores a point, and
// isDrawableStressFile is the same reading with the curves thrown away.
constexpr std::size_t kFieldWidth = 9;
constexpr std::size_t kRealColumn = 0;      // columns 1-9
constexpr std::size_t kRandMinColumn = 27;  // columns 28-36, then 37-45 and 46-54
constexpr std::size_t kFieldsReal = 3;      // the real data's lowest, mean and highest stress
constexpr std::size_t kFieldsBoth = 6;      // and the randomized runs' three
constexpr int kHeadLines = 4;
constexpr int kAbortPollEvery = 50;

constexpr int kDecimals = 3;

std::string valueLine(std::initializer_list<float> values) {
  std::string s;
  // A value that three decimals cannot hold is written with an exponent in the same width:
  // 0.00001234 becomes " 1.23E-05" instead of 0.000.
  for (float v : values) results::putNumberField(s, v, static_cast<int>(kFieldWidth), kDecimals);
  return s + "\r\n";
}

bool numberField(std::string_view line, std::size_t col, float& out) {
  return results::numberField(line, col, kFieldWidth, out);
}

}  // namespace

std::string head(bool randomized, std::string_view title, int dimensionalities) {
  std::string s(kMagic);
  s += "\r\n";
  s += randomized ? kBoth : kReal;
  s += "\r\n";
  // The slash in the format starts a new line, so this one call writes both the title line and the
  // count line.
  return s + fw::eng::formatted("(A80/I4)", {title, dimensionalities});
}

std::string realLine(float realMin, float realMean, float realMax) {
  return valueLine({realMin, realMean, realMax});
}

std::string bothLine(float realMin, float realMean, float realMax, float randMin, float randMean,
                     float randMax) {
  return valueLine({realMin, realMean, realMax, randMin, randMean, randMax});
}

ReadResult readStressFile(const std::filesystem::path& file, StressCurves& out,
                          const std::function<bool()>& abort) {
  out = StressCurves{};
  fw::eng::LineReader in;
  if (!in.open(file)) return {ReadStatus::CannotOpen, 0};
  const ReadResult invalid{ReadStatus::Invalid, 0};

  std::string magic, kind, title, countLine;
  if (!in.next(magic) || magic != kMagic) return invalid;
  // The kind line must match one of the two texts exactly, since the number of fields in every
  // data line depends on it.
  if (!in.next(kind) || (kind != kBoth && kind != kReal)) return invalid;
  if (!in.next(title)) return invalid;
  long long count = 0;
  // The upper limit is tested while the count is still a long long, so the conversion to int below
  // cannot change its value.
  if (!in.next(countLine) || !results::countField(countLine, count) || count > INT_MAX)
    return invalid;
  out.DimensionCount = static_cast<int>(count);
  out.HasRandomizedData = kind == kBoth;
  out.title = trimmed(title);

  std::string line;
  for (int i = 0; i < out.DimensionCount; ++i) {
    if (i % kAbortPollEvery == 0 && abort && abort()) {
      out.points.clear();
      return {ReadStatus::Aborted, 0};
    }
    // Fewer lines than declared is no error by itself: the points read so far are kept, and
    // DimensionCount still holds the declared number.
    if (!in.next(line)) break;
    if (line.empty()) continue;
    const int stored = static_cast<int>(out.points.size());
    // With 2 points stored, the failing line is 2 + 4 + 1 = 7. For a failure before the first
    // stored point the line is 0, which invalidMessage leaves out of its text.
    const ReadResult bad{ReadStatus::Invalid, stored == 0 ? 0 : stored + kHeadLines + 1};
    // Every field of the line must be a number, those the plot draws and the real data's
    // mean and highest stress alike: a line damaged in any of them is refused.
    float values[kFieldsBoth] = {};
    // In a file with real data only, anything beyond the third field is not looked at.
    const std::size_t fields = out.HasRandomizedData ? kFieldsBoth : kFieldsReal;
    for (std::size_t k = 0; k < fields; ++k)
      if (!numberField(line, k * kFieldWidth, values[k])) return bad;
    StressPoint p;
    p.RealStress = values[kRealColumn / kFieldWidth];
    out.MaxRealStress = std::max(out.MaxRealStress, p.RealStress);
    if (out.HasRandomizedData) {
      // Column offset 27 divided by the width 9 gives index 3, so the randomized lowest, mean and
      // highest values are entries 3, 4 and 5.
      p.RandomizedMin = values[kRandMinColumn / kFieldWidth];
      p.RandomizedMean = values[kRandMinColumn / kFieldWidth + 1];
      p.RandomizedMax = values[kRandMinColumn / kFieldWidth + 2];
      out.MaxRandomizedStress = std::max(out.MaxRandomizedStress, p.RandomizedMax);
    }
    out.points.push_back(p);
  }
  if (in.failed()) return invalid;
  // A head without a data line has nothing to plot.
  if (out.points.empty()) return invalid;
  return {};
}

// Reads the whole file with no way to abort, so the cost grows with its length. A file that has a
// valid head but no data line counts as not drawable.
bool isDrawableStressFile(const std::filesystem::path& file) {
  StressCurves curves;
  return readStressFile(file, curves).status == ReadStatus::Ok;
}

std::string invalidMessage(const std::string& fileName, const ReadResult& r) {
  std::string s = fileName + " invalid stress file.";
  if (r.line > 0) s += " Error in line " + std::to_string(r.line);
  return s;
}

}  // namespace fw::stress

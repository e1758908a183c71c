// Writer and reader of the advisor state file (see advisor.h).
#include "fenwix/model/advisor.h"

#include <array>
#include <charconv>

#include "fenwix/formats/text.h"
#include "fenwix/options/layout.h"
#include "fenwix/platform/files.h"

namespace fw::model {
namespace {

// Turns the advisor's state into text and back by walking one table, kRecords, in the same order
// both ways. A record is two lines, a key and a value, and its Kind decides how the value is
// written and whether it is read back. Numeric codes are stored one higher than in memory, and the
// reader takes the one off again. The reader goes by position and never compares keys, so the
// table's order is the file format. Values that are missing or malformed leave the state's members
// as they were, so the caller's state supplies the defaults.
enum class Kind : std::uint8_t {
  DataType = 1,          // value + 1 of a data-type flag (records 1 and 3)
  Empty = 2,             // always an empty line, not read back
  MainMatrix = 3,        // short name of the open main matrix, not read back
  SecondMatrix = 4,      // short name of the open second matrix, not read back
  Goal = 5,              // value + 1 of a goal code
  GroupingVariable = 6,  // text[20]
};

// For records of Kind::Goal, `goal` points to the member that holds the code, and both walks
// dereference it unchecked. The other kinds leave it null.
struct AdvisorRecord {
  std::string_view key;
  Kind kind;
  std::uint16_t AdvisorGoals::*goal;
};

// Moving, inserting or removing an entry shifts the values of all later records in files already
// written, since keys are skipped on reading. The main data type has to stay at index 0, because
// writer and reader tell it from the second one by that index.
constexpr auto kRecords = std::to_array<AdvisorRecord>({
    {"MainAbundancePresenceData", Kind::DataType, nullptr},
    {"MainCountData", Kind::Empty, nullptr},
    {"SecondAbundancePresenceData", Kind::DataType, nullptr},
    {"SecondCountData", Kind::Empty, nullptr},
    {"MainRootName", Kind::Empty, nullptr},
    {"SecondRootName", Kind::Empty, nullptr},
    {"MainMatrix", Kind::MainMatrix, nullptr},
    {"SecondMatrix", Kind::SecondMatrix, nullptr},
    {"Goal", Kind::Goal, &AdvisorGoals::Goal},
    {"Groups", Kind::Goal, &AdvisorGoals::Groups},
    {"GroupingVariable", Kind::GroupingVariable, nullptr},
    {"Gradients", Kind::Goal, &AdvisorGoals::Gradients},
    {"Relationships", Kind::Goal, &AdvisorGoals::Relationships},
    {"MainDeleteColumns", Kind::Goal, &AdvisorGoals::MainDeleteColumns},
    {"MainLog", Kind::Goal, &AdvisorGoals::MainLog},
    {"MainSquareRoot", Kind::Goal, &AdvisorGoals::MainSquareRoot},
    {"MainPresenceAbsence", Kind::Goal, &AdvisorGoals::MainPresenceAbsence},
    {"MainArcsine", Kind::Goal, &AdvisorGoals::MainArcsine},
    {"MainBealsSmoothing", Kind::Goal, &AdvisorGoals::MainBealsSmoothing},
    {"MainRemoveOutliers", Kind::Goal, &AdvisorGoals::MainRemoveOutliers},
    {"MainRelColumnTotals", Kind::Goal, &AdvisorGoals::MainRelColumnTotals},
    {"MainRelColumnSum", Kind::Goal, &AdvisorGoals::MainRelColumnSum},
    {"MainRelColumnMax", Kind::Goal, &AdvisorGoals::MainRelColumnMax},
    {"MainRelRowTotals", Kind::Goal, &AdvisorGoals::MainRelRowTotals},
    {"MainRelRowSum", Kind::Goal, &AdvisorGoals::MainRelRowSum},
    {"MainRelRowMax", Kind::Goal, &AdvisorGoals::MainRelRowMax},
    {"SecondDeleteColumns", Kind::Goal, &AdvisorGoals::SecondDeleteColumns},
    {"SecondLog", Kind::Goal, &AdvisorGoals::SecondLog},
    {"SecondSquareRoot", Kind::Goal, &AdvisorGoals::SecondSquareRoot},
    {"SecondPresenceAbsence", Kind::Goal, &AdvisorGoals::SecondPresenceAbsence},
    {"SecondArcsine", Kind::Goal, &AdvisorGoals::SecondArcsine},
    {"SecondBealsSmoothing", Kind::Goal, &AdvisorGoals::SecondBealsSmoothing},
    {"SecondRemoveOutliers", Kind::Goal, &AdvisorGoals::SecondRemoveOutliers},
    {"SecondRelColumnTotals", Kind::Goal, &AdvisorGoals::SecondRelColumnTotals},
    {"SecondRelColumnSum", Kind::Goal, &AdvisorGoals::SecondRelColumnSum},
    {"SecondRelColumnMax", Kind::Goal, &AdvisorGoals::SecondRelColumnMax},
    {"SecondRelRowTotals", Kind::Goal, &AdvisorGoals::SecondRelRowTotals},
    {"SecondRelRowSum", Kind::Goal, &AdvisorGoals::SecondRelRowSum},
    {"SecondRelRowMax", Kind::Goal, &AdvisorGoals::SecondRelRowMax},
    {"BrayCurtis", Kind::Goal, &AdvisorGoals::BrayCurtis},
    {"CCA", Kind::Goal, &AdvisorGoals::CCA},
    {"DCA", Kind::Goal, &AdvisorGoals::DCA},
    {"NMS", Kind::Goal, &AdvisorGoals::NMS},
    {"PCA", Kind::Goal, &AdvisorGoals::PCA},
    {"RA", Kind::Goal, &AdvisorGoals::RA},
    {"Cluster", Kind::Goal, &AdvisorGoals::Cluster},
    {"Indicator", Kind::Goal, &AdvisorGoals::Indicator},
    {"Mantel", Kind::Goal, &AdvisorGoals::Mantel},
    {"MRPP", Kind::Goal, &AdvisorGoals::MRPP},
    {"TWINSPAN", Kind::Goal, &AdvisorGoals::TWINSPAN},
    {"UnderlyingModels", Kind::Goal, &AdvisorGoals::UnderlyingModels},
});
// Stops the build when an entry is added or dropped without the declared record count being
// changed as well.
static_assert(kRecords.size() == kAdvisorRecordCount);

using fw::text::appendCrLfLine;
using fw::text::kCrLf;
// The largest value a 16-bit code can hold; stored in the file it becomes 65536.
constexpr int kMaxCode = 0xFFFF;

// The value is widened to long before the addition, so 65535 becomes "65536" instead of wrapping
// to 0. to_chars writes no terminating null, hence the string is built up to the pointer it
// returns.
std::string plusOne(std::uint16_t v) {
  char buf[16];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, static_cast<long>(v) + 1).ptr);
}

// The reverse of plusOne. The whole trimmed line must be one number: "3" stores 2, while "", "3x"
// or an overflowing number leave `var` unchanged.
void storeMinusOne(std::uint16_t& var, std::string_view line) {
  line = fw::text::trim(line);
  long v = 0;
  auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
  if (ec != std::errc() || ptr != line.data() + line.size() || line.empty()) return;
  // Accepts 1 to 65536, which gives 0 to 65535. A stored 0 is ignored, as taking one off would
  // wrap to 65535.
  if (v >= 1 && v <= kMaxCode + 1) var = static_cast<std::uint16_t>(v - 1);
}

// Gives a reference, so that storeMinusOne can write straight into the state. Index 0 is the main
// matrix, any other the second.
std::uint16_t& dataTypeOf(AdvisorState& s, std::size_t index) {
  return index == 0 ? s.DataTypes.MainAbundancePresenceData
                    : s.DataTypes.SecondAbundancePresenceData;
}

}  // namespace

// Builds the whole text in memory: the version line, then key and value for each table entry, then
// the end mark. The two short names are written for the record but ReadAdvisorText passes over
// them.
std::string FormatAdvisorFile(const AdvisorState& state, std::string_view mainShortName,
                              std::string_view secondShortName) {
  std::string out;
  appendCrLfLine(out, opt::kVersionText);
  for (std::size_t n = 0; n < kRecords.size(); ++n) {
    const AdvisorRecord& r = kRecords[n];
    appendCrLfLine(out, r.key);
    switch (r.kind) {
      case Kind::DataType:
        appendCrLfLine(out, plusOne(n == 0 ? state.DataTypes.MainAbundancePresenceData
                                           : state.DataTypes.SecondAbundancePresenceData));
        break;
      case Kind::Empty:
        // The empty line still has to be written, because the reader counts on two lines per
        // record.
        appendCrLfLine(out, "");
        break;
      case Kind::MainMatrix:
        appendCrLfLine(out, mainShortName);
        break;
      case Kind::SecondMatrix:
        appendCrLfLine(out, secondShortName);
        break;
      case Kind::Goal:
        appendCrLfLine(out, plusOne(state.Goals.*r.goal));
        break;
      case Kind::GroupingVariable:
        appendCrLfLine(out, state.GroupingVariable.str());
        break;
    }
  }
  // The mark starts a line of its own, which is where the reader looks for it.
  out.push_back(opt::kEndOfFileMark);
  out.append(kCrLf);
  return out;
}

std::error_code WriteAdvisorFile(const std::filesystem::path& file, const AdvisorState& state,
                                 std::string_view mainShortName, std::string_view secondShortName) {
  // The text is complete before the file is touched. The error code returned converts to false on
  // success.
  return platform::ReplaceFileContents(file,
                                       FormatAdvisorFile(state, mainShortName, secondShortName),
                                       platform::Links::Replace)
      .code;
}

// Changes `state` in place as the values come. When the text ends early, the members of the
// remaining records keep what they held before the call.
void ReadAdvisorText(AdvisorState& state, std::string_view text) {
  std::size_t pos = 0;
  // Hands out the next line as a view into `text`, without its line end, so both CR LF and plain
  // LF files can be read. It returns false at the end of the text or when the end mark stands at
  // the start of a line.
  auto next = [&](std::string_view& line) {
    if (pos >= text.size() || text[pos] == opt::kEndOfFileMark) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // After a last line without a line feed this goes one past the size, which is why the test
    // above uses >=.
    pos = end + 1;
    return true;
  };
  std::string_view line;
  if (!next(line)) return;  // the version line
  for (std::size_t n = 0; n < kRecords.size(); ++n) {
    const AdvisorRecord& r = kRecords[n];
    // The second call overwrites the key with the value. A key without a value line ends the
    // reading.
    if (!next(line) || !next(line)) return;  // key, then value
    switch (r.kind) {
      case Kind::DataType:
        storeMinusOne(dataTypeOf(state, n == 0 ? 0 : 1), line);
        break;
      case Kind::Goal:
        storeMinusOne(state.Goals.*r.goal, line);
        break;
      case Kind::GroupingVariable:
        state.GroupingVariable = line;
        break;
      // Both lines of such a record are already consumed, so ignoring the value keeps the
      // following records in step.
      default:
        break;
    }
  }
}

// When the file cannot be read, `state` is not touched.
bool ReadAdvisorFile(AdvisorState& state, const std::filesystem::path& file) {
  const auto text = platform::ReadWholeFile(file);
  if (!text) return false;
  ReadAdvisorText(state, *text);
  return true;
}

}  // namespace fw::model

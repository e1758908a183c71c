// Writer and reader of the options file on the program's side (see optionsfile.h).
#include "fenwix/model/optionsfile.h"

#include <charconv>
#include <optional>
#include <vector>

#include "fenwix/formats/text.h"
#include "fenwix/model/prefs_io.h"
#include "fenwix/platform/files.h"
#include "settings_binding.h"

namespace fw::model {
namespace {

using opt::Form;

using fw::text::appendCrLfLine;
using fw::text::kCrLf;
constexpr int kLevelCheckRecord = opt::recordOfKey("LevelCheck").record;
constexpr int kLevelCheckMin = 1;      // the stored value plus one must lie in 1..40000,
constexpr int kLevelCheckMax = 40000;  // otherwise the file is of an unknown make
constexpr int kMaxChoice = 0xFFFF;

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Lines of a block, CR LF or LF; a line starting with Ctrl-Z ends the block.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}
  bool atEnd() const { return pos_ >= text_.size() || text_[pos_] == opt::kEndOfFileMark; }
  bool next(std::string_view& line) {
    if (atEnd()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = std::min(end + 1, text_.size());
    return true;
  }
  bool skip() {
    std::string_view ignored;
    return next(ignored);
  }
  std::size_t position() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool parseWhole(std::string_view line, long& out) {
  line = fw::text::trim(line);
  if (!line.empty() && line.front() == '+') line.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), out);
  return ec == std::errc() && ptr == line.data() + line.size() && !line.empty();
}

// value, value + 1, value + 4: the inverse of the written form, kept only when it is a
// 16-bit value (a file written by the program never holds anything else).
void storeChoice(std::uint16_t& var, std::string_view line, long offset) {
  long v = 0;
  if (!parseWhole(line, v)) return;
  v -= offset;
  if (v >= 0 && v <= kMaxChoice) var = static_cast<std::uint16_t>(v);
}

long offsetOf(Form f) { return f == Form::ValuePlus1 ? 1 : f == Form::ValuePlus4 ? 4 : 0; }

// Reads the value line(s) of one record; false at the end of the block.
bool readRecord(const opt::Record& rec, SettingsSlot slot, LineCursor& cur, char decimal) {
  std::string_view line;
  switch (rec.form) {
    case Form::Value:
    case Form::ValuePlus1:
    case Form::ValuePlus4:
      if (!cur.next(line)) return false;
      storeChoice(*slot.choice, line, offsetOf(rec.form));
      return true;
    case Form::Text:
      if (!cur.next(line)) return false;
      *slot.shortText = line;
      return true;
    case Form::Real:
      if (!cur.next(line)) return false;
      *slot.shortText = PointToDecimalSeparator(line, decimal);
      return true;
    case Form::LongText:
      if (!cur.next(line)) return false;
      slot.longText->assign(line);
      return true;
    case Form::SeedPair:
      if (!cur.next(line)) return false;
      slot.seeds->Seed = line;
      if (!cur.next(line)) return false;
      slot.seeds->SeedTwo = line;
      return true;
    case Form::CutLevels:
      for (ShortText& level : *slot.cutLevels) {
        if (!cur.next(line)) return false;
        level = PointToDecimalSeparator(line, decimal);
      }
      return true;
  }
  return false;
}

// How many value lines a record has, to pass over the ones the program sets itself.
int valueLines(Form f) {
  return f == Form::SeedPair ? 2 : f == Form::CutLevels ? opt::kCutLevelCount : 1;
}

}  // namespace

std::string WriteRealOption(std::string_view text, char decimal) {
  std::string s = DecimalSeparatorToPoint(text, decimal);
  if (s.empty() || s.find('.') != std::string::npos) return s;
  // Engines read a number without a point as carrying three implied decimals. Before an
  // exponent the point must stand in the mantissa ("1.E-5"), where it keeps the value.
  const std::size_t exp = s.find_first_of("EeDd");
  if (exp == std::string::npos)
    s.push_back('.');
  else
    s.insert(exp, 1, '.');
  return s;
}

std::optional<LineBreak> RecordWithLineBreak(const AnalysisOptions& options) {
  auto& opts = const_cast<AnalysisOptions&>(options);  // slots are only read here
  for (const opt::Record& rec : opt::kLayout) {
    const SettingsSlot slot = SlotOf(opts, rec.record);
    std::vector<std::string> values;
    switch (rec.form) {
      case Form::Value:
      case Form::ValuePlus1:
      case Form::ValuePlus4:
        break;
      case Form::Text:
      case Form::Real:
        values.push_back(slot.shortText->str());
        break;
      case Form::LongText:
        values.push_back(*slot.longText);
        break;
      case Form::SeedPair:
        values = {slot.seeds->Seed.str(), slot.seeds->SeedTwo.str()};
        break;
      case Form::CutLevels:
        for (const ShortText& level : *slot.cutLevels) values.push_back(level.str());
        break;
    }
    for (std::string& v : values)
      if (hasLineBreak(v)) return LineBreak{rec.key, std::move(v)};
  }
  return std::nullopt;
}

std::string OptionsFileError(const AnalysisOptions& options, std::error_code ec,
                             const std::filesystem::path& folder) {
  const std::optional<LineBreak> at = RecordWithLineBreak(options);
  if (!at) return ec.message();
  const std::string key(at->key);
  const std::string breaks =
      " holds a line break (a carriage return or a newline), which no line of the options "
      "file can hold";
  if (key == "ExecutablePath")
    return "the path of the program folder (ExecutablePath)" + breaks +
           ": install or copy the program into a folder whose path holds none";
  const std::string place = folder.string();
  if (hasLineBreak(place) && at->value.starts_with(place))
    return "the path of the working folder" + breaks + " (" + key +
           " names a file in it): choose a working folder whose path holds none";
  return "the value of " + key + breaks + ": give " + key + " a value without one";
}

bool FormatOptionsFile(const AnalysisOptions& options, std::string& out, char decimal) {
  if (RecordWithLineBreak(options)) return false;
  auto& opts = const_cast<AnalysisOptions&>(options);  // slots are only read here
  std::string text;
  text.reserve(8192);
  appendCrLfLine(text, opt::kVersionText);
  for (const opt::Record& rec : opt::kLayout) {
    appendCrLfLine(text, rec.key);
    const SettingsSlot slot = SlotOf(opts, rec.record);
    switch (rec.form) {
      case Form::Value:
      case Form::ValuePlus1:
      case Form::ValuePlus4:
        appendCrLfLine(text, decimalText(static_cast<long>(*slot.choice) + offsetOf(rec.form)));
        break;
      case Form::Text:
        appendCrLfLine(text, slot.shortText->str());
        break;
      case Form::Real:
        appendCrLfLine(text, WriteRealOption(slot.shortText->str(), decimal));
        break;
      case Form::LongText:
        appendCrLfLine(text, *slot.longText);
        break;
      case Form::SeedPair:
        appendCrLfLine(text, slot.seeds->Seed.str());
        appendCrLfLine(text, slot.seeds->SeedTwo.str());
        break;
      case Form::CutLevels:
        for (const ShortText& level : *slot.cutLevels) {
          appendCrLfLine(text, WriteRealOption(level.str(), decimal));
        }
        break;
    }
  }
  text.push_back(opt::kEndOfFileMark);
  text.append(kCrLf);
  out = std::move(text);
  return true;
}

std::error_code WriteOptionsFile(const AnalysisOptions& options, const std::filesystem::path& file,
                                 char decimal) {
  std::string text;
  if (!FormatOptionsFile(options, text, decimal))
    return std::make_error_code(std::errc::invalid_argument);
  return platform::ReplaceFileContents(file, text, platform::Links::Replace).code;
}

std::size_t ReadOptionsText(AnalysisOptions& options, std::string_view text, char decimal) {
  LineCursor cur(text);
  if (!cur.skip()) return cur.position();  // the version line
  for (const opt::Record& rec : opt::kLayout) {
    if (rec.record == kLevelCheckRecord) {
      // Files written before "LevelCheck" existed go straight on to "ClustrBetaValue".
      std::string_view key;
      if (!cur.next(key)) return cur.position();
      if (key != rec.key) continue;  // that was the next record's key line
      std::string_view line;
      long v = 0;
      if (!cur.next(line) || !parseWhole(line, v) || v < kLevelCheckMin || v > kLevelCheckMax)
        return cur.position();
      options.ClustrGroupOptions.LevelCheck = static_cast<std::uint16_t>(v - 1);
      if (!cur.skip()) return cur.position();  // the next record's key line
      continue;
    }
    // The probe has already taken the key line of the record after it.
    if (rec.record != kLevelCheckRecord + 1 && !cur.skip()) return cur.position();
    if (rec.guiReadsBack) {
      if (!readRecord(rec, SlotOf(options, rec.record), cur, decimal)) return cur.position();
    } else {
      for (int k = 0; k < valueLines(rec.form); ++k)
        if (!cur.skip()) return cur.position();
    }
    if (rec.guiMayEndAfter && cur.atEnd()) return cur.position();
  }
  return cur.position();
}

bool ReadOptionsFile(AnalysisOptions& options, const std::filesystem::path& file, char decimal) {
  const auto text = platform::ReadWholeFile(file);
  if (!text) return false;
  ReadOptionsText(options, *text, decimal);
  return true;
}

}  // namespace fw::model

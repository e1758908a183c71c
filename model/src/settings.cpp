// Key and record addressing of the settings record (see settings.h).
#include "fenwix/model/settings.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "fenwix/formats/charset.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/formats/text.h"
#include "fenwix/model/option_ranges.h"
#include "fenwix/options/choices.h"
#include "fenwix/options/command_runs.h"
#include "fenwix/options/ranges.h"
#include "settings_binding.h"

namespace fw::model {

bool OptionField::isChoice() const {
  const opt::Form f = record_->form;
  return f == opt::Form::Value || f == opt::Form::ValuePlus1 || f == opt::Form::ValuePlus4;
}

int OptionField::lineCount() const {
  switch (record_->form) {
    case opt::Form::SeedPair:
      return 2;
    case opt::Form::CutLevels:
      return opt::kCutLevelCount;
    default:
      return 1;
  }
}

std::uint16_t OptionField::choice() const {
  const SettingsSlot s = SlotOf(*options_, record_->record);
  if (s.choice) return *s.choice;
  return 0;
}

void OptionField::setChoice(std::uint16_t v) const {
  const SettingsSlot s = SlotOf(*options_, record_->record);
  if (s.choice) *s.choice = v;
}

std::string OptionField::text(int line) const {
  const SettingsSlot s = SlotOf(*options_, record_->record);
  if (s.shortText && line == 0) return s.shortText->str();
  if (s.longText && line == 0) return *s.longText;
  if (s.seeds && (line == 0 || line == 1))
    return (line == 0 ? s.seeds->Seed : s.seeds->SeedTwo).str();
  if (s.cutLevels && line >= 0 && line < opt::kCutLevelCount)
    return (*s.cutLevels)[static_cast<std::size_t>(line)].str();
  return {};
}

void OptionField::setText(std::string_view v, int line) const {
  const SettingsSlot s = SlotOf(*options_, record_->record);
  if (s.shortText && line == 0) *s.shortText = v;
  if (s.longText && line == 0) s.longText->assign(v);
  if (s.seeds && line == 0) s.seeds->Seed = v;
  if (s.cutLevels && line >= 0 && line < opt::kCutLevelCount)
    (*s.cutLevels)[static_cast<std::size_t>(line)] = v;
}

std::optional<OptionField> FieldByRecord(AnalysisOptions& options, int record) {
  const opt::Record* r = opt::recordByNumber(record);
  if (!r) return std::nullopt;
  return OptionField(*r, options);
}

std::optional<OptionField> FieldByKey(AnalysisOptions& options, std::string_view key) {
  const opt::Record* r = opt::recordByKey(key);
  if (!r) return std::nullopt;
  return FieldByRecord(options, r->record);
}

namespace {

// Characters a text line of the record holds (npos for a long text).
std::size_t capacityOf(AnalysisOptions& options, int record) {
  const SettingsSlot s = SlotOf(options, record);
  if (s.shortText) return s.shortText->capacity();
  if (s.seeds) return s.seeds->Seed.capacity();
  if (s.cutLevels) return opt::kCutLevelCapacity;
  return std::string::npos;
}

// The refusal of a key that several records share (they are set by record number), naming
// them; empty for any other key.
std::string ambiguousKey(std::string_view key) {
  std::vector<const opt::Record*> records;
  for (const opt::Record& r : opt::kLayout)
    if (r.key == key) records.push_back(&r);
  if (records.size() < 2) return {};
  std::string list;
  for (std::size_t i = 0; i < records.size(); ++i)
    list += (i == 0                    ? ""
             : i + 1 == records.size() ? " and "
                                       : ", ") +
            std::to_string(records[i]->record) + " (" + std::string(records[i]->field) + ")";
  return "option \"" + std::string(key) + "\" is ambiguous: records " + list +
         " share that key; set one by its record number (" +
         std::to_string(records.front()->record) + "=...)";
}

}  // namespace

bool ApplySetting(AnalysisOptions& options, std::string_view keyValue, std::string& why) {
  const auto eq = keyValue.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    why = "expected Key=Value, got \"" + fw::text::quotedExcerpt(keyValue) + "\"";
    return false;
  }
  const std::string_view key = keyValue.substr(0, eq), value = keyValue.substr(eq + 1);
  const auto whole = [](std::string_view s, int& v) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
  };
  int record = 0;
  auto field = whole(key, record) ? FieldByRecord(options, record) : FieldByKey(options, key);
  if (!field) {
    why = ambiguousKey(key);
    if (why.empty()) why = "unknown option \"" + std::string(key) + "\"";
    return false;
  }
  if (field->isChoice()) {
    // Read as the dialogs and the check of ranges read it (" 1" and "+2" alike).
    const std::optional<long long> v = opt::wholeValue(value);
    if (!v || *v < 0 || *v > 65535) {
      why = "option \"" + std::string(key) + "\" takes a whole number from 0 to 65535";
      return false;
    }
    field->setChoice(static_cast<std::uint16_t>(*v));
    return true;
  }
  // The cut levels take their lines separated by "|"; levels not given are emptied.
  // (A seed pair's second line is the program's own.)
  std::vector<std::string_view> lines;
  const int count = field->record().form == opt::Form::CutLevels ? field->lineCount() : 1;
  for (std::size_t from = 0;;) {
    const std::size_t bar = count > 1 ? value.find('|', from) : std::string_view::npos;
    lines.push_back(value.substr(from, bar == std::string_view::npos ? bar : bar - from));
    if (bar == std::string_view::npos) break;
    from = bar + 1;
  }
  if (static_cast<int>(lines.size()) > count) {
    why = "option \"" + std::string(key) + "\" has " + std::to_string(count) + " lines, " +
          std::to_string(lines.size()) + " were given";
    return false;
  }
  // A text the engines print (the run's description) is typed in UTF-8 and held in the
  // worksheets' set, as the reports are written: its characters are what its field counts.
  if (field->record().read == opt::Read::A80 && field->record().form == opt::Form::Text) {
    const text::Converted held = text::fromUtf8(lines.front());
    if (!held.ok) {
      why = "option \"" + std::string(key) + "\": \"" + held.badChar +
            "\" is not a character of the worksheets' set";
      return false;
    }
    if (held.text.size() > capacityOf(options, field->record().record)) {
      why = "option \"" + std::string(key) + "\" holds at most " +
            std::to_string(capacityOf(options, field->record().record)) + " characters a line: \"" +
            std::string(lines.front()) + "\" has " + std::to_string(held.text.size());
      return false;
    }
    field->setText(held.text);
    return true;
  }
  // A name (a column, row, entity or group name that the engines read in 8 columns) is
  // given as typed, in UTF-8, and stored as the setup dialogs store it: trimmed, in the
  // worksheets' character set, one byte a letter. An empty value clears it.
  std::string converted;
  if (field->record().read == opt::Read::A8 && !lines.front().empty()) {
    text::TypedName typed = text::typedWorksheetName(lines.front());
    if (!typed.ok()) {
      why = "option \"" + std::string(key) + "\": " + typed.refusal;
      return false;
    }
    converted = std::move(typed.bytes);
    lines.front() = converted;
  }
  // A number of a fixed range is held as the engines read it and its field counts it: without
  // the blanks around it or a "+" sign, which the range's check passes over (" 20" and "+20"
  // are 20, as in a field of two characters).
  std::vector<std::string> plain;
  if (opt::rangeOfRecord(field->record().record)) {
    for (std::string_view& line : lines) {
      const std::size_t from = line.find_first_not_of(" \t");
      std::string_view number = from == std::string_view::npos
                                    ? std::string_view()
                                    : line.substr(from, line.find_last_not_of(" \t") + 1 - from);
      if (number.size() > 1 && number.front() == '+' && number[1] != '-' && number[1] != '+')
        number.remove_prefix(1);
      plain.emplace_back(number);
    }
    for (std::size_t l = 0; l < lines.size(); ++l) lines[l] = plain[l];
  }
  const std::size_t capacity = capacityOf(options, field->record().record);
  for (const std::string_view line : lines) {
    if (line.size() > capacity) {
      why = "option \"" + std::string(key) + "\" holds at most " + std::to_string(capacity) +
            " characters a line: \"" + std::string(line) + "\" has " + std::to_string(line.size());
      return false;
    }
  }
  for (int l = 0; l < count; ++l)
    field->setText(l < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(l)] : "", l);
  return true;
}

std::string OptionRangeRefusal(std::string_view keyValue) {
  const auto eq = keyValue.find('=');
  if (eq == std::string_view::npos || eq == 0) return {};
  const std::string_view key = keyValue.substr(0, eq), value = keyValue.substr(eq + 1);
  int number = 0;
  const auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
  const opt::Record* rec = ec == std::errc() && p == key.data() + key.size()
                               ? opt::recordByNumber(number)
                               : opt::recordByKey(key);
  // The codes of a radio group whose buttons stand for codes of their own.
  if (const opt::Choice* c = rec ? opt::choiceOfRecord(rec->record) : nullptr;
      c && !opt::contiguous(*c)) {
    const std::optional<long long> v = opt::wholeValue(value);
    if (v && opt::offers(*c, *v)) return {};
    return v ? "option " + opt::notOffered(rec->key, *v, *c)
             : "option \"" + std::string(rec->key) + "\" is " + std::string(value) +
                   ", outside its choices: " + opt::choicesText(*c);
  }
  // A number's fixed range, or the choices its radio group or check box offers.
  const std::optional<opt::Range> range =
      rec ? opt::limitsOfRecord(rec->record) : std::optional<opt::Range>();
  // Else an option the commands set themselves: the values they send, or the value it holds
  // until a command sets it (which the tool fills in, or asks for, itself).
  if (const opt::SentSet sent = rec && !range ? opt::valuesSent(rec->key) : 0; sent != 0) {
    const std::optional<long long> v = opt::wholeValue(value);
    AnalysisOptions defaults;
    if (v && ((*v >= 0 && *v < opt::kSentValueLimit && opt::sends(sent, static_cast<int>(*v))) ||
              *v == FieldByRecord(defaults, rec->record)->choice()))
      return {};
    return "option \"" + std::string(rec->key) + "\" is " + std::string(value) +
           ", outside the values the program's commands send: " + opt::sentText(sent);
  }
  if (!range) return {};
  // The cut levels are lines separated by "|"; a seed pair's value is its first line.
  std::vector<std::string_view> lines;
  if (rec->form == opt::Form::CutLevels) {
    for (std::size_t from = 0;;) {
      const std::size_t bar = value.find('|', from);
      lines.push_back(value.substr(from, bar == std::string_view::npos ? bar : bar - from));
      if (bar == std::string_view::npos) break;
      from = bar + 1;
    }
  } else {
    lines.push_back(value);
  }
  for (const std::string_view line : lines)
    if (!opt::inRange(*range, line)) return "option " + opt::outOfRange(rec->key, line, *range);
  return {};
}

std::string UnsentRunRefusal(std::string_view engine, const AnalysisOptions& options) {
  const auto valueOf = [&](std::string_view key) {
    return static_cast<int>(ChoiceByKey(options, key).value_or(0));
  };
  if (opt::isSentRun(engine, valueOf)) return {};
  // The values given of the options that tell the engine's runs apart, in the order the runs
  // name them.
  std::vector<std::string_view> keys;
  std::string runs;
  for (const opt::CommandRun& run : opt::kCommandRuns) {
    if (run.engine != engine) continue;
    runs += "\n  " + std::string(run.what);
    for (const opt::SentOption& o : run.options)
      if (!o.key.empty() && std::find(keys.begin(), keys.end(), o.key) == keys.end())
        keys.push_back(o.key);
  }
  std::string given;
  for (std::size_t i = 0; i < keys.size(); ++i)
    given += (i == 0                 ? ""
              : i + 1 == keys.size() ? " and "
                                     : ", ") +
             std::string(keys[i]) + "=" + std::to_string(valueOf(keys[i]));
  std::string says =
      std::string(engine) + " is never run with " + given + ": the program runs it for";
  says += runs;
  // The compact data are imported by another engine.
  if (engine != opt::kCompactImportEngine && valueOf("ImportExportOption") == 1 &&
      valueOf("FileType") == opt::kCompactFileType)
    says += "\nThe program imports compact data through " + std::string(opt::kCompactImportEngine) +
            " (SummaryType=1).";
  return says + "\nThe analysis was not run.";
}

std::optional<std::uint16_t> ChoiceByKey(const AnalysisOptions& options, std::string_view key) {
  // Reading only: the field handle never writes through a getter.
  auto f = FieldByKey(const_cast<AnalysisOptions&>(options), key);
  if (!f || !f->isChoice()) return std::nullopt;
  return f->choice();
}

std::optional<std::string> TextByKey(const AnalysisOptions& options, std::string_view key) {
  auto f = FieldByKey(const_cast<AnalysisOptions&>(options), key);
  if (!f || f->isChoice()) return std::nullopt;
  return f->text();
}

void ClearProjectFiles(AnalysisOptions& options) {
  options.SpeciesFile.clear();
  options.NMSRandomFile.clear();
  options.CalibrationDataFile.clear();
  options.CalibrationScoresFile.clear();
}

}  // namespace fw::model

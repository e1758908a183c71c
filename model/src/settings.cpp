// Key and record addressing of the settings record (see settings.h).
#include "fenwix/model/settings.h"

#include <charconv>
#include <string>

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

bool ApplySetting(AnalysisOptions& options, std::string_view keyValue, std::string& why) {
  const auto eq = keyValue.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    why = "expected Key=Value, got \"" + std::string(keyValue) + "\"";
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
    why = "unknown option \"" + std::string(key) + "\"";
    return false;
  }
  if (field->isChoice()) {
    int v = 0;
    if (!whole(value, v) || v < 0 || v > 65535) {
      why = "option \"" + std::string(key) + "\" takes a whole number from 0 to 65535";
      return false;
    }
    field->setChoice(static_cast<std::uint16_t>(v));
  } else {
    field->setText(value);
  }
  return true;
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

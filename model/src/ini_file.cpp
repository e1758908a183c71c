// The INI reader and writer. The document is held as sections of raw lines so that comments,
// blank lines and the order of an existing file survive a rewrite; only the lines written
// change. Saving is the platform's replacement of the whole file (platform/files.h).
#include "fenwix/model/ini_file.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

#include "fenwix/formats/text.h"
#include "fenwix/platform/files.h"

namespace fw::model {
namespace {

constexpr char kCtrlZ = '\x1A';

std::string unableToWrite(const std::filesystem::path& path) {
  std::string msg = kUnableToWriteMsg;
  msg.replace(msg.find("%s"), 2, path.string());
  return msg;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim(std::string_view s) { return fw::text::trim(s, fw::text::kSpaceTab); }

// A value or key that holds a line break would split into lines of its own (and could then
// pose as a section): it is cut at the first break.
std::string_view oneLine(std::string_view s) { return s.substr(0, s.find_first_of("\r\n")); }

// The section name of a line "[name]", if it is one.
std::optional<std::string_view> sectionName(std::string_view line) {
  const std::string_view t = trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  const auto close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trim(t.substr(1, close - 1));
}

}  // namespace

IniWriteError::IniWriteError(const std::filesystem::path& path, std::string_view reason)
    : std::runtime_error(unableToWrite(path) + (reason.empty() ? "" : ": ") + std::string(reason)),
      path_(path) {}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

std::optional<std::int32_t> parseIniInteger(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const std::string_view digits = text.substr(2);
    if (digits.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return static_cast<std::int32_t>(v);
  }
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// ---- loading and parsing

IniFile IniFile::load(const std::filesystem::path& path) {
  const auto bytes = platform::ReadWholeFile(path);
  return bytes ? parse(*bytes) : IniFile{};
}

IniFile IniFile::loadForUpdate(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return IniFile{};
  const auto bytes = platform::ReadWholeFile(path);
  if (!bytes) throw IniWriteError(path);
  return parse(*bytes);
}

IniFile IniFile::parse(std::string_view text) {
  IniFile ini;
  std::size_t start = 0;
  // The preamble runs to the first line that is a section line.
  for (std::size_t pos = 0; pos < text.size();) {
    const auto nl = text.find('\n', pos);
    const std::string_view line =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (sectionName(line)) break;
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    start = pos;
  }
  // Lines before the first section are kept, with CR LF ends like every line written.
  for (const std::string_view line : fw::text::splitLines(text.substr(0, start))) {
    ini.preamble_ += line;
    ini.preamble_ += "\r\n";
  }
  ini.parseSections(text.substr(start));
  return ini;
}

IniFile IniFile::parseAfterCtrlZ(std::string_view text) {
  IniFile ini;
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    const auto nl = text.find('\n', lineStart);
    const std::size_t lineEnd = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    // A file cut off after its Ctrl-Z (no line end, or a CR alone) still ends its block
    // there, and so does one that an older save left with CRs doubled.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
    if (line.size() == 1 && line[0] == kCtrlZ) {
      ini.preamble_ = std::string(text.substr(0, next));
      // The block ends with a whole line, so that the file is written back as it was read.
      if (nl == std::string_view::npos) {
        ini.preamble_.resize(lineStart + 1);
        ini.preamble_ += "\r\n";
      }
      ini.parseSections(text.substr(next));
      return ini;
    }
    lineStart = next;
  }
  ini.preamble_ = std::string(text);
  return ini;
}

void IniFile::parseSections(std::string_view text) {
  Section* current = nullptr;
  for (const std::string_view line : fw::text::splitLines(text)) {
    if (const auto name = sectionName(line)) {
      sections_.push_back(Section{std::string(*name), {}});
      current = &sections_.back();
      continue;
    }
    if (current == nullptr) continue;  // parse() put everything before the first section aside
    Line l{std::string(line), {}, false};
    const std::string_view t = trim(line);
    const auto eq = t.find('=');
    if (!t.empty() && t.front() != ';' && eq != std::string_view::npos) {
      l.key = std::string(trim(t.substr(0, eq)));
      l.isKey = true;
    }
    current->lines.push_back(std::move(l));
  }
}

// ---- reading

const IniFile::Section* IniFile::find(std::string_view section) const {
  for (const Section& s : sections_)
    if (equalsNoCase(s.name, section)) return &s;
  return nullptr;
}

IniFile::Section* IniFile::find(std::string_view section) {
  return const_cast<Section*>(std::as_const(*this).find(section));
}

bool IniFile::sectionExists(std::string_view section) const { return find(section) != nullptr; }

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
  const Section* s = find(section);
  if (s == nullptr) return std::nullopt;
  for (const Line& l : s->lines) {
    if (l.isKey && equalsNoCase(l.key, key)) {
      const std::string_view t = trim(l.text);
      return std::string(trim(t.substr(t.find('=') + 1)));
    }
  }
  return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  auto v = value(section, key);
  return v ? std::move(*v) : std::string(def);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key,
                                  std::int32_t def) const {
  const auto v = value(section, key);
  if (!v) return def;
  return parseIniInteger(*v).value_or(def);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const {
  return readInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::readSectionKeys(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = find(section))
    for (const Line& l : s->lines)
      if (l.isKey) keys.push_back(l.key);
  return keys;
}

std::vector<std::string> IniFile::sectionLines(std::string_view section) const {
  std::vector<std::string> lines;
  if (const Section* s = find(section))
    for (const Line& l : s->lines)
      if (l.isKey) lines.push_back(std::string(trim(l.text)));
  return lines;
}

// ---- writing

IniFile::Section& IniFile::findOrAdd(std::string_view section) {
  if (Section* s = find(section)) return *s;
  sections_.push_back(Section{std::string(oneLine(section)), {}});
  return sections_.back();
}

// A new key goes after the last non-blank line of its section, so blank lines that separate
// sections stay between them.
void IniFile::insertKeyLine(Section& s, Line line) {
  auto it = s.lines.end();
  while (it != s.lines.begin() && trim(std::prev(it)->text).empty()) --it;
  s.lines.insert(it, std::move(line));
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view k = trim(oneLine(key));
  const std::string_view v = oneLine(value);
  Section& s = findOrAdd(section);
  for (Line& l : s.lines) {
    if (l.isKey && equalsNoCase(l.key, k)) {
      l.text = l.key + "=" + std::string(v);  // the stored spelling of the key stays
      return;
    }
  }
  insertKeyLine(s, Line{std::string(k) + "=" + std::string(v), std::string(k), true});
}

void IniFile::writeInteger(std::string_view section, std::string_view key, std::int64_t value) {
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  writeString(section, key, std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

void IniFile::appendKey(std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view k = trim(oneLine(key));
  insertKeyLine(findOrAdd(section),
                Line{std::string(k) + "=" + std::string(oneLine(value)), std::string(k), true});
}

void IniFile::eraseSection(std::string_view section) {
  std::erase_if(sections_, [&](const Section& s) { return equalsNoCase(s.name, section); });
}

void IniFile::clearSection(std::string_view section) {
  if (Section* s = find(section)) s->lines.clear();
}

std::string IniFile::text() const {
  std::string out = preamble_;
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  for (const Section& s : sections_) {
    out += '[';
    out += s.name;
    out += "]\r\n";
    for (const Line& l : s.lines) {
      out += l.text;
      out += "\r\n";
    }
  }
  return out;
}

void IniFile::save(const std::filesystem::path& path) const {
  if (const platform::WriteFailure f = platform::ReplaceFileContents(path, text()))
    throw IniWriteError(path, f.reason());
}

}  // namespace fw::model

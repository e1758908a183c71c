// Our INI reader and writer: the settings file, graph option files and the sections of a
// project file. Section and key names match without regard to ASCII letter case; a missing
// key or an unreadable integer yields the caller's default; booleans are written 1 and 0;
// writing an existing key replaces its value in place, a new key goes to the end of its
// section and a new section to the end of the file. Lines end CR LF. Saving goes through a
// temporary file and a rename, so a failed write leaves the old file as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fw::model {

// The error of a failed write, in the INI component's own words; the message carries the path.
inline constexpr const char* kUnableToWriteMsg = "Unable to write to %s";

class IniWriteError : public std::runtime_error {
 public:
  // The message is kUnableToWriteMsg for `path`, then ": " and the reason when one is known.
  explicit IniWriteError(const std::filesystem::path& path, std::string_view reason = {});
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Integer rules of the INI component: optional sign and decimal digits within 32 bits, or a
// value of more than two characters beginning "0x"/"0X" taken as up to 8 hex digits (the
// 32 bits reinterpreted as signed). Anything else is no integer.
std::optional<std::int32_t> parseIniInteger(std::string_view text);

class IniFile {
 public:
  IniFile() = default;

  // The file's content; a missing or unreadable file gives an empty document.
  static IniFile load(const std::filesystem::path& path);
  // The file's content for rewriting: a missing file gives an empty document, but a file that
  // exists and cannot be read raises IniWriteError rather than being replaced blindly.
  static IniFile loadForUpdate(const std::filesystem::path& path);
  // Parses text. Everything before the first section line is kept as the preamble.
  static IniFile parse(std::string_view text);
  // Parses text whose preamble is an opaque block ending with a line that holds a single
  // Ctrl-Z byte: only what follows that line is read as sections, so the block's own lines
  // can never pass for a section. Without such a line the whole text is the preamble.
  static IniFile parseAfterCtrlZ(std::string_view text);

  // Raw bytes kept before the sections, written back unchanged (with a line end added when
  // it lacks one).
  const std::string& preamble() const { return preamble_; }
  void setPreamble(std::string bytes) { preamble_ = std::move(bytes); }

  bool sectionExists(std::string_view section) const;
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  std::string readString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  std::int32_t readInteger(std::string_view section, std::string_view key, std::int32_t def) const;
  bool readBool(std::string_view section, std::string_view key, bool def) const;
  // Key names of a section in file order (an empty list when the section is missing).
  std::vector<std::string> readSectionKeys(std::string_view section) const;
  // Raw "key=value" lines of a section in file order, for readers that split them their own way.
  std::vector<std::string> sectionLines(std::string_view section) const;

  void writeString(std::string_view section, std::string_view key, std::string_view value);
  void writeInteger(std::string_view section, std::string_view key, std::int64_t value);
  void writeBool(std::string_view section, std::string_view key, bool value);
  // Adds a key line at the end of the section without looking for an existing key of that
  // name (history lists, whose keys are file names that may differ only in letter case).
  void appendKey(std::string_view section, std::string_view key, std::string_view value);
  void eraseSection(std::string_view section);
  // Removes every line of a section but keeps the section where it stands (a missing section
  // is not created), so that a rewritten list keeps its place in the file.
  void clearSection(std::string_view section);

  // The whole document with CR LF line ends.
  std::string text() const;
  // Writes text() as a replacement of `path` (platform/files.h): the mode and a symbolic
  // link are kept. Raises IniWriteError (nothing changed on disk) when it cannot be written.
  void save(const std::filesystem::path& path) const;

 private:
  struct Line {
    std::string text;  // as it stands in the file (without the line end)
    std::string key;   // trimmed key of a key line; empty for blank, comment and other lines
    bool isKey = false;
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
  };

  Section* find(std::string_view section);
  const Section* find(std::string_view section) const;
  Section& findOrAdd(std::string_view section);
  static void insertKeyLine(Section& s, Line line);
  void parseSections(std::string_view text);

  std::string preamble_;
  std::vector<Section> sections_;
};

// True when a and b are equal apart from the letter case of ASCII letters.
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace fw::model

// The project file (.prj): the options block, exactly as the options writer produces it and
// ending with a line that holds a single Ctrl-Z byte, followed by INI sections: the five
// "<Name> Window" sections with their "File" key and every graph section. The block is opaque
// here: it is handed in by the caller and handed back on reading, and the sections are looked
// for only after its Ctrl-Z line, so no text inside the block can pass for a section.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "fenwix/model/paths.h"
#include "fenwix/model/window_sections.h"

namespace fw::model {

struct ProjectContents {
  std::string OptionsBlock;                          // up to and including the Ctrl-Z line
  std::array<std::string, kChildCount> WindowFiles;  // Main, Second, Row, Col, Result
  AllGraphOptions Graph;
  bool operator==(const ProjectContents&) const = default;
};

// Reads a project file. Without a Ctrl-Z line the whole file is taken as the options block and
// every section takes its default (an empty window file, default preferences, empty histories).
// A missing or unreadable file gives an empty block and those defaults.
ProjectContents ReadProjectFile(const std::filesystem::path& path,
                                char sep = LocaleDecimalSeparator());
ProjectContents ParseProject(std::string_view text, char sep = LocaleDecimalSeparator());

// Writes the project file afresh: the options block, then the sections. The file is replaced
// only once it is complete; a failed write raises IniWriteError and leaves the old file.
void WriteProjectFile(const std::filesystem::path& path, const ProjectContents& project,
                      char sep = LocaleDecimalSeparator());
std::string FormatProject(const ProjectContents& project, char sep = LocaleDecimalSeparator());

}  // namespace fw::model

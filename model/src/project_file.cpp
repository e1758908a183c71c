// Project files: the caller's options block followed by the window and graph sections.
#include "fenwix/model/project_file.h"

#include "fenwix/model/ini_file.h"
#include "fenwix/platform/files.h"

namespace fw::model {
namespace {

std::string windowSection(int k) {
  return std::string(kChildNames[static_cast<std::size_t>(k)]) + " Window";
}

IniFile projectIni(const ProjectContents& p, char sep) {
  IniFile ini;
  ini.setPreamble(p.OptionsBlock);
  for (int k = 0; k < kChildCount; ++k)
    ini.writeString(windowSection(k), "File", p.WindowFiles[static_cast<std::size_t>(k)]);
  WriteAllGraphOptions(ini, p.Graph, sep);
  return ini;
}

// The inverse of projectIni: both go through the same section names and the same "File" key, so a
// change to one needs the same change in the other, or saved window files are not found again. A
// missing entry gives an empty name.
ProjectContents fromIni(const IniFile& ini, char sep) {
  ProjectContents p;
  p.OptionsBlock = ini.preamble();
  for (int k = 0; k < kChildCount; ++k)
    p.WindowFiles[static_cast<std::size_t>(k)] = ini.readString(windowSection(k), "File", "");
  p.Graph = ReadAllGraphOptions(ini, sep);
  return p;
}

}  // namespace

ProjectContents ParseProject(std::string_view text, char sep) {
  return fromIni(IniFile::parseAfterCtrlZ(text), sep);
}

ProjectContents ReadProjectFile(const std::filesystem::path& path, char sep) {
  const auto bytes = platform::ReadWholeFile(path);
  // A file that cannot be read is parsed as empty text, so the result alone does not tell it from
  // an empty project file.
  return ParseProject(bytes ? *bytes : std::string(), sep);
}

std::string FormatProject(const ProjectContents& project, char sep) {
  return projectIni(project, sep).text();
}

void WriteProjectFile(const std::filesystem::path& path, const ProjectContents& project, char sep) {
  projectIni(project, sep).save(path);
}

}  // namespace fw::model

// Fuzz target: one input is one settings file as the program reads it at its start.
// What it reads, written back into the same document, reads back to settings that
// a second write and read leave unchanged (a value out of its range may be put right
// once, never drift).
#include <cstdint>
#include <string_view>

#include "fenwix/model/ini_file.h"
#include "fenwix/model/settings_file.h"

namespace {

using namespace fw::model;

// A fixed screen, as the program's first start on a common display would see it.
class Screen : public ScreenDefaults {
 public:
  ScreenSize screen() const override { return {1920, 1080}; }
  ScreenSize clientArea(const WindowPlacement&) const override { return {1600, 900}; }
  ScreenSize designedSize(GraphWindow) const override { return {650, 576}; }
  std::int32_t buttonFaceColor() const override { return 0x00F0F0F0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Screen screen;
  // Either decimal separator, one per input, so that each run stays short.
  const char sep = size % 2 ? ',' : '.';
  IniFile ini = IniFile::parse(text);
  WriteIniFile(ini, ReadIniFile(ini, screen, sep), sep);
  ini = IniFile::parse(ini.text());
  const SettingsFile once = ReadIniFile(ini, screen, sep);
  WriteIniFile(ini, once, sep);
  if (!(ReadIniFile(IniFile::parse(ini.text()), screen, sep) == once)) __builtin_trap();
  return 0;
}

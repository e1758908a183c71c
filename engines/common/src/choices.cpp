// The selection list reader (see choices.h).
#include "fenwix/engine/choices.h"

#include "fenwix/platform/files.h"

namespace fw::eng {

// False means the file could not be read and leaves `items` empty; an empty file gives true.
bool readChoices(const std::filesystem::path& file, std::vector<std::string>& items) {
  items.clear();
  const auto read = platform::ReadWholeFile(file);
  if (!read) return false;
  const std::string& text = *read;
  std::size_t at = 0;
  // The end mark counts only at the start of a line; blank lines before it become empty items.
  while (at < text.size() && text[at] != kChoicesEnd) {
    std::size_t end = text.find('\n', at);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string item = text.substr(at, end - at);
    if (!item.empty() && item.back() == '\r') item.pop_back();
    items.push_back(std::move(item));
    if (last) break;
    at = end + 1;
  }
  return true;
}

std::string choiceName(const std::string& item) {
  std::string name = item.substr(0, 8);
  // Pads short names with blanks, so "abc" gains five.
  name.resize(8, ' ');
  return name;
}

}  // namespace fw::eng

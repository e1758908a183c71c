// The engines' reader of the selection list CHOICES.TMP that the program writes
// before a run on a chosen subset: one item per line (CR LF or LF), the list
// ended by a line that begins with the end-of-file byte 0x1A (or by the end of
// the file).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fw::eng {

inline constexpr char kChoicesEnd = '\x1A';

// The items of the list, line ends removed. False when the file cannot be opened.
bool readChoices(const std::filesystem::path& file, std::vector<std::string>& items);

// An item as an 8-character name: its first 8 characters, a shorter one padded
// with blanks.
std::string choiceName(const std::string& item);

}  // namespace fw::eng

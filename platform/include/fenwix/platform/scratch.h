// A working scratch file that an engine writes and then reads back, opened as the other
// working files are (files.h): a symbolic link at its name is removed and a new file made
// in its place, never written through.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace fw::platform {

// The file emptied and open for writing and reading; null with errno set when it cannot
// be made.
std::FILE* OpenWorkingScratch(const std::filesystem::path& file);

// A new file of this user's alone (mode 0600) in the system's temporary folder, under a name
// no one can foresee or plant beforehand: `stem`, six random letters or digits, `suffix`.
// Open for writing and reading; `path` gets its name. Null with errno set when none can be made.
std::FILE* OpenPrivateTemporary(const std::string& stem, const std::string& suffix,
                                std::filesystem::path& path);

}  // namespace fw::platform

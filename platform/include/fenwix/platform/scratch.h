// A working scratch file that an engine writes and then reads back, opened as the other
// working files are (files.h): a symbolic link at its name is removed and a new file made
// in its place, never written through.
#pragma once

#include <cstdio>
#include <filesystem>

namespace fw::platform {

// The file emptied and open for writing and reading; null with errno set when it cannot
// be made.
std::FILE* OpenWorkingScratch(const std::filesystem::path& file);

}  // namespace fw::platform

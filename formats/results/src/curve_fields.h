// The fields of the curve files that the result windows read (species-area .spa,
// stress .str): a number field of leading blanks and a number, the count of the
// head in columns 1-12, and a title line without its outer blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fw::results {

// A field of leading blanks and a number; false for anything else (an empty or
// all-blank field included).
bool numberField(std::string_view line, std::size_t col, std::size_t width, float& out);

// A whole number from 1 up in columns 1-12, leading blanks allowed.
bool countField(std::string_view line, long long& out);

// `s` without leading and trailing blanks.
std::string trimmed(std::string_view s);

}  // namespace fw::results

// Species file lines taken apart by position, on the line padded with blanks to
// its 80 counted columns.
#include "fenwix/engine/species.h"

#include <algorithm>

namespace fw::eng {

namespace {

constexpr char kCtrlZ = '\x1a';
constexpr int kMaxNumberDigits = 4;

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool isCodeSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string padded(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

}  // namespace

SpeciesLine parseSpeciesLine(std::string_view raw) {
  const std::string line = padded(raw, kSpeciesLineWidth);
  const std::size_t end = line.size();
  SpeciesLine out;
  std::size_t pos = 0;
  while (pos < end && isBlankOrTab(line[pos])) ++pos;
  if (pos == end) return out;
  if (!isDigit(line[pos])) {
    out.kind = SpeciesLine::Kind::NumberNotFirst;
    return out;
  }
  std::size_t numberEnd = pos;
  while (numberEnd < end && isDigit(line[numberEnd])) ++numberEnd;
  if (numberEnd - pos > kMaxNumberDigits) {
    out.kind = SpeciesLine::Kind::NumberTooLarge;
    return out;
  }
  out.kind = SpeciesLine::Kind::Entry;
  for (std::size_t k = pos; k < numberEnd; ++k) out.number = out.number * 10 + (line[k] - '0');

  const std::size_t afterSeparator = std::min(numberEnd + 1, end);
  std::size_t codeStart = afterSeparator;
  while (codeStart < end && isCodeSeparator(line[codeStart])) ++codeStart;
  std::size_t codeEnd = codeStart;
  while (codeEnd < end && !isCodeSeparator(line[codeEnd])) ++codeEnd;

  std::size_t nameFrom = afterSeparator;
  if (codeEnd - codeStart <= static_cast<std::size_t>(kSpeciesCodeWidth)) {
    out.code = padded(std::string_view(line).substr(codeStart, codeEnd - codeStart),
                      kSpeciesCodeWidth);
    nameFrom = std::min(codeEnd + 1, end);
  }
  while (nameFrom < end && isBlankOrTab(line[nameFrom])) ++nameFrom;
  std::string_view name = std::string_view(line).substr(nameFrom);
  name = name.substr(0, std::min<std::size_t>(name.size(), kSpeciesNameWidth));
  name = name.substr(0, std::min(name.size(), name.find(kCtrlZ)));
  out.name = padded(name, kSpeciesNameWidth);
  return out;
}

}  // namespace fw::eng

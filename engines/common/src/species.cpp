// Species file lines taken apart by position, on the line padded with blanks to
// its 80 counted columns.
#include "fenwix/engine/species.h"

#include <algorithm>

#include "fenwix/engine/errmsg.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"

namespace fw::eng {

namespace {

constexpr char kCtrlZ = '\x1a';
constexpr int kMaxNumberDigits = 4;

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
// A comma ends a code but is not skipped before the number or the name, where isBlankOrTab
// applies.
bool isCodeSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Cuts as well as pads: the result has exactly `width` characters.
std::string padded(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

}  // namespace

// Finds the number, then the code, then the name, each search starting where the last one ended.
// Since the line is padded to a fixed width, each scan is bounded by `end`, and a missing field
// comes out empty rather than as an error.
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
  // Digits are counted, not the value, so leading zeros count too: 00012 is refused.
  if (numberEnd - pos > kMaxNumberDigits) {
    out.kind = SpeciesLine::Kind::NumberTooLarge;
    return out;
  }
  out.kind = SpeciesLine::Kind::Entry;
  for (std::size_t k = pos; k < numberEnd; ++k) out.number = out.number * 10 + (line[k] - '0');

  // The one character after the number is passed over whatever it is; min keeps the position
  // inside the line when the number ends in the last column.
  const std::size_t afterSeparator = std::min(numberEnd + 1, end);
  std::size_t codeStart = afterSeparator;
  while (codeStart < end && isCodeSeparator(line[codeStart])) ++codeStart;
  std::size_t codeEnd = codeStart;
  while (codeEnd < end && !isCodeSeparator(line[codeEnd])) ++codeEnd;

  std::size_t nameFrom = afterSeparator;
  // A first word longer than a code is taken as the start of the name: nameFrom stays before it
  // and no code is set. A line with only a number has a word of length 0 and gets a blank code.
  if (codeEnd - codeStart <= static_cast<std::size_t>(kSpeciesCodeWidth)) {
    out.code =
        padded(std::string_view(line).substr(codeStart, codeEnd - codeStart), kSpeciesCodeWidth);
    // Only one separator is passed here, then blanks and tabs, so "12 ABCD,, Oak" gives the name
    // ", Oak".
    nameFrom = std::min(codeEnd + 1, end);
  }
  while (nameFrom < end && isBlankOrTab(line[nameFrom])) ++nameFrom;
  std::string_view name = std::string_view(line).substr(nameFrom);
  name = name.substr(0, std::min<std::size_t>(name.size(), kSpeciesNameWidth));
  // Without a Ctrl-Z, find gives npos and min keeps the whole name. The cut comes before the
  // padding, so the name still has its full width.
  name = name.substr(0, std::min(name.size(), name.find(kCtrlZ)));
  out.name = padded(name, kSpeciesNameWidth);
  return out;
}

// Reads to the end of the file even after a fault, so that one run reports them all, and only then
// decides on the error. The list is filled as it goes and holds the good entries even when an
// error is returned.
EngineError readSpeciesFile(LineReader& in, int capacity, bool listing, SpeciesReaderForm form,
                            TextOut& result, SpeciesList& out, std::string_view file) {
  out = SpeciesList{};
  // Codes and names of a file made elsewhere are UTF-8; the columns count characters. A
  // file that is not UTF-8 is read in the worksheets' own set throughout, and says so.
  in.convertToWorksheetText(true);
  if (const std::string note = in.characterSetNote("Species file"); !note.empty()) {
    result.line();
    result.line(" " + note);
  }
  const bool checks = form == SpeciesReaderForm::Summary;
  const Format badLine("(' Error in species file, line',I4,2X,A/1X,A80)");
  const Format duplicateNumber("(/'Error: found duplicate species code number ',I4)");
  const Format duplicateCode(
      "('Error: found duplicate species code name ',A8,' Code Num:',I6,' Seq.Num:',I6)");
  std::string line;
  int s = 0;  // species found so far
  while (in.next(line)) {
    const int lineNo = static_cast<int>(in.lineNumber());
    const SpeciesLine parsed = parseSpeciesLine(line);
    switch (parsed.kind) {
      case SpeciesLine::Kind::Blank:
        // Goes on to the next line of the while loop, so blank and faulty lines take no sequence
        // number.
        continue;
      case SpeciesLine::Kind::NumberNotFirst:
      case SpeciesLine::Kind::NumberTooLarge: {
        const char* why = parsed.kind == SpeciesLine::Kind::NumberNotFirst
                              ? " Species number not first in line"
                              : " Species number too large";
        result.write(badLine, {lineNo, why, line});
        ++out.faults;
        continue;
      }
      case SpeciesLine::Kind::Entry:
        break;
    }
    ++s;
    // Entries past the capacity are counted but neither checked nor stored: with capacity 100 and
    // 120 entries, count is 120 and the vectors hold 100.
    const bool store = s <= capacity;
    if (checks && store) {
      // Compared with the stored entries before this one is added. A repeat is reported but still
      // stored, and a line repeating both number and code makes two faults.
      if (std::find(out.numbers.begin(), out.numbers.end(), parsed.number) != out.numbers.end()) {
        result.write(duplicateNumber, {parsed.number});
        ++out.faults;
      }
      if (std::find(out.codes.begin(), out.codes.end(), parsed.code) != out.codes.end()) {
        result.write(duplicateCode, {parsed.code, parsed.number, s});
        ++out.faults;
      }
    }
    if (store) {
      out.numbers.push_back(parsed.number);
      out.codes.push_back(parsed.code);
      out.names.push_back(parsed.name);
    }
  }
  if (in.failed()) {
    // The stream is broken: the line is reported once and reading ends there.
    result.line();
    result.write("(' Error in species file:',2X,' LINE = ',I4)",
                 {static_cast<int>(in.lineNumber()) + 1});
    ++out.faults;
  }
  out.count = s;

  // Tested before the empty case, so a file whose lines are all faulty is reported for its faults,
  // not as empty.
  if (out.faults > 0) {
    result.line();
    result.write(checks ? "(I4,' ERRORS DETECTED IN SPECIES FILE.')"
                        : "(I4,' Errors detected in species file.')",
                 {out.faults});
    EngineError err;
    err.set(kErrSpeciesCoding, CTX_RDSPECIES);
    if (!in.refusal().empty()) err.detail = std::string(file) + "\n" + in.refusal();
    ERRMSG(err);
    // Tells the caller that ERRMSG has already been given this error.
    err.reported = true;
    return err;
  }
  if (out.count == 0) {
    // Nothing to match the columns against: said as such rather than as a name missing
    // from the file for every column.
    EngineError err;
    err.set(kErrSpeciesEmpty, CTX_RDSPECIES);
    ERRMSG(err);
    err.reported = true;
    return err;
  }
  if (checks && listing) {
    result.line();
    result.line();
    result.line("------ Listing of species file ------");
    result.write("(I5,' species read from species file:')", {out.count});
    const Format entry("(I4,1X,A8,1X,A30)");
    // Runs over the stored entries, which can be fewer than the count printed above.
    for (std::size_t k = 0; k < out.numbers.size(); ++k)
      result.write(entry, {out.numbers[k], out.codes[k], out.names[k]});
    result.line("----------- End of listing -----------");
  }
  return {};
}

}  // namespace fw::eng

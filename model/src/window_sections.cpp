// One pass over the graph sections of an INI document: the ordination graphs' sections, the
// other graph windows' preferences, the histories, the graph result windows' files and the
// last dialog choices, read and written in the same fixed order.
#include "fenwix/model/window_sections.h"

#include <filesystem>
#include <system_error>

#include "fenwix/formats/text.h"

namespace fw::model {
namespace {

// Moves one AllGraphOptions record between memory and an INI document: ReadAllGraphOptions builds
// it and WriteAllGraphOptions puts it back, both using the same section and key strings. A name
// changed on one side only would lose that setting on the next read. Two templates carry a
// window's fields, fonts and optional page count, while ReadHistory and WriteHistory turn a
// section's lines into an ordered list and back. Nothing is kept here between calls.
constexpr std::size_t kCompareValueChars = 8;  // a short string in the delete-by-filter dialog

// Fonts and keys pair up by index, and N is deduced from both arrays, so a font array and key list
// of different lengths do not compile. A null printingPages leaves that key unread.
template <class Record, std::size_t N>
void readWindowSection(const IniFile& ini, const char* section, Record& r,
                       std::array<TGraphFont, N>& fonts, const std::array<const char*, N>& keys,
                       std::int32_t* printingPages = nullptr) {
  const SectionReader reader(ini, section);
  visitFields(reader, r);
  if (printingPages) reader.number("Printing Pages", *printingPages, domain::kPrintingPages);
  for (std::size_t i = 0; i < N; ++i) reader.font(keys[i], fonts[i]);
}

// Mirror of readWindowSection: the same keys, with the page count written only when a pointer is
// given.
template <class Record, std::size_t N>
void writeWindowSection(IniFile& ini, const char* section, const Record& r,
                        const std::array<TGraphFont, N>& fonts,
                        const std::array<const char*, N>& keys,
                        const std::int32_t* printingPages = nullptr) {
  const SectionWriter writer(ini, section);
  visitFields(writer, r);
  if (printingPages) writer.number("Printing Pages", *printingPages, domain::kAny);
  for (std::size_t i = 0; i < N; ++i) writer.font(keys[i], fonts[i]);
}

// The index is not checked, so k must lie in 0 to kChildCount - 1. The suffix brings its own
// leading blank.
std::string childSection(int k, const char* suffix) {
  return std::string(kChildNames[static_cast<std::size_t>(k)]) + suffix;
}

// The file a graph result window last drew, dropped when it no longer exists.
std::string readExistingFile(const IniFile& ini, const char* section) {
  std::string file = ini.readString(section, "File", "");
  // The error_code overload does not throw, so a path that cannot be looked up does not abort the
  // whole read.
  std::error_code ec;
  if (!file.empty() && !std::filesystem::exists(file, ec)) file.clear();
  return file;
}

// A history value is "H" followed by decimal digits.
bool isHistoryValue(std::string_view v) {
  v = fw::text::trimRight(v, fw::text::kSpaceTab);
  // Only trailing blanks were trimmed: "H12 " passes, while " H12", "H" and "H1a" do not.
  if (v.size() < 2 || v.front() != 'H') return false;
  for (const char c : v.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

std::string_view trimBlanks(std::string_view s) { return fw::text::trim(s, fw::text::kSpaceTab); }

}  // namespace

// The limit n counts bytes, not characters. Seven ASCII letters and a two-byte character make 9
// bytes; with n = 8, text[8] is a continuation byte, so end steps back to 7 and the whole
// character is dropped.
std::string CutText(std::string_view text, std::size_t n) {
  if (text.size() <= n) return std::string(text);
  std::size_t end = n;
  // Step back over UTF-8 continuation bytes so a character is never cut in two.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

// Entries come back in the order of the section's lines; the number after "H" is checked for form
// but never used for sorting.
HistoryList ReadHistory(const IniFile& ini, std::string_view section) {
  HistoryList list;
  for (const std::string& line : ini.sectionLines(section)) {
    // The key is a file name, which may itself hold "=": split at the "=" before the value.
    auto eq = line.rfind('=');
    // For "a=b.txt=H3" the last "=" precedes a history value, so the key is "a=b.txt". For "x=y=z"
    // it does not, so the first "=" is used and the key is "x". Without any "=", npos + 1 wraps to
    // 0 and the whole line becomes the key.
    if (!isHistoryValue(std::string_view(line).substr(eq + 1))) eq = line.find('=');
    const std::string_view key = trimBlanks(std::string_view(line).substr(0, eq));
    if (!key.empty()) list.emplace_back(key);
  }
  return list;
}

// An empty list leaves no section; a list that had a section keeps its place in the file.
void WriteHistory(IniFile& ini, std::string_view section, const HistoryList& list) {
  if (list.empty()) {
    ini.eraseSection(section);
    return;
  }
  // Old lines have to go before the new ones are appended, or entries dropped from the list would
  // remain.
  ini.clearSection(section);
  int index = 0;
  for (const std::string& entry : list) {
    // Skipped before index++ runs, so the numbering has no gaps: "a", "", "b" give a=H0 and b=H1.
    if (entry.empty()) continue;
    ini.appendKey(section, entry, "H" + decimalText(index++));
  }
}

AllGraphOptions ReadAllGraphOptions(const IniFile& ini, char sep) {
  AllGraphOptions a;
  a.Graph = ReadGraphOptions(ini, sep);
  a.Graph3D = ReadGraph3DOptions(ini);

  const SectionReader filters(ini, "Delete Filters");
  filters.text("Compare Value", a.DeleteCompareValue);
  // Cut on reading as well as on writing, because a file edited by hand may hold a longer value.
  a.DeleteCompareValue = CutText(a.DeleteCompareValue, kCompareValueChars);
  filters.text("Column Name", a.DeleteColumnName);
  filters.number("Logic", a.DeleteLogic, domain::kDeleteLogic);

  readWindowSection(ini, "Scatter Matrix Options", a.ScatterMatrixOptions, a.ScatterMatrixFonts,
                    kScatterMatrixFontKeys);
  readWindowSection(ini, "Scatterplot Options", a.ScatterplotOptions, a.ScatterplotFonts,
                    kScatterplotFontKeys);
  // The distributions plot borrows the scatterplot's font keys, so its font array must keep the
  // same length and order.
  readWindowSection(ini, "Distributions Plot Options", a.DistributionsPlotOptions,
                    a.DistributionsFonts, kScatterplotFontKeys);
  // The dendrogram is the one window here that passes a page count.
  readWindowSection(ini, "Dendrogram Options", a.DendrogramOptions, a.DendrogramFonts,
                    kDendrogramFontKeys, &a.DendrogramPrintingPages);
  readWindowSection(ini, "Species Curves Options", a.SpeciesCurvesOptions, a.SpeciesCurvesFonts,
                    kSpeciesCurvesFontKeys);
  readWindowSection(ini, "Stress Options", a.StressOptions, a.StressFonts, kStressFontKeys);

  // The position k ties a child's name to its slot in ChildHistories, so reordering kChildNames
  // also changes which slot each section fills.
  for (int k = 0; k < kChildCount; ++k)
    a.ChildHistories[static_cast<std::size_t>(k)] = ReadHistory(ini, childSection(k, " History"));

  // Only the last drawn file is tested for existence; history entries are kept even if their files
  // are gone.
  a.DendrogramFile = readExistingFile(ini, "Dendrogram Window");
  a.DendrogramHistory = ReadHistory(ini, "Dendrogram History");
  a.TwoWayFile = readExistingFile(ini, "Dendrogram Two Way Window");
  a.TwoWayHistory = ReadHistory(ini, "Dendrogram Two Way History");
  // The file's section says "Species-area Curves" and the history's "Species Curves"; the writer
  // uses the same two spellings, so they must change together.
  a.SpeciesAreaFile = readExistingFile(ini, "Species-area Curves Window");
  a.SpeciesAreaHistory = ReadHistory(ini, "Species Curves History");
  a.StressFile = readExistingFile(ini, "Stress Window");
  a.StressHistory = ReadHistory(ini, "Stress History");

  a.CoordinatesHistory = ReadHistory(ini, "Coordinates History");
  a.DistributionsHistory = ReadHistory(ini, "Distributions History");
  a.ScoresGraphHistory = ReadHistory(ini, "Scores GraphFile History");
  a.ScoresTextHistory = ReadHistory(ini, "Scores TextFile History");
  a.ScoresSpreadsheetHistory = ReadHistory(ini, "Scores SpreadsheetFile History");

  const SectionReader vectors(ini, "Vectors");
  vectors.number("Translation", a.VectorsTranslation, domain::kTranslation);
  vectors.flag("Translate All Axes", a.TranslateAllAxes);
  a.EnvelopeCurvesOptions = readRecord(ini, "Envelope Curves", DefaultEnvelopeCurvesOptions);
  const SectionReader groups(ini, "Group Variables");
  groups.text("Ordination", a.OrdinationGroupVariable);
  groups.text("Scatterplot", a.ScatterplotGroupVariable);
  return a;
}

// The record is const and stays as it is; every change lands in ini. The separator matters only to
// WriteGraphOptions.
void WriteAllGraphOptions(IniFile& ini, const AllGraphOptions& a, char sep) {
  WriteGraphOptions(ini, a.Graph, sep);
  WriteGraph3DOptions(ini, a.Graph3D);

  // The cut applies to the text written, so a longer value in the record stays whole in memory.
  ini.writeString("Delete Filters", "Compare Value",
                  CutText(a.DeleteCompareValue, kCompareValueChars));
  ini.writeString("Delete Filters", "Column Name", a.DeleteColumnName);
  ini.writeInteger("Delete Filters", "Logic", a.DeleteLogic);

  writeWindowSection(ini, "Scatter Matrix Options", a.ScatterMatrixOptions, a.ScatterMatrixFonts,
                     kScatterMatrixFontKeys);
  writeWindowSection(ini, "Scatterplot Options", a.ScatterplotOptions, a.ScatterplotFonts,
                     kScatterplotFontKeys);
  writeWindowSection(ini, "Distributions Plot Options", a.DistributionsPlotOptions,
                     a.DistributionsFonts, kScatterplotFontKeys);
  writeWindowSection(ini, "Dendrogram Options", a.DendrogramOptions, a.DendrogramFonts,
                     kDendrogramFontKeys, &a.DendrogramPrintingPages);
  writeWindowSection(ini, "Species Curves Options", a.SpeciesCurvesOptions, a.SpeciesCurvesFonts,
                     kSpeciesCurvesFontKeys);
  writeWindowSection(ini, "Stress Options", a.StressOptions, a.StressFonts, kStressFontKeys);

  // A child with an empty history has its section erased rather than left blank.
  for (int k = 0; k < kChildCount; ++k)
    WriteHistory(ini, childSection(k, " History"), a.ChildHistories[static_cast<std::size_t>(k)]);

  // Both dendrogram files are written before both histories, while the reader alternates them;
  // reading goes by section name, so the difference does no harm.
  ini.writeString("Dendrogram Window", "File", a.DendrogramFile);
  ini.writeString("Dendrogram Two Way Window", "File", a.TwoWayFile);
  WriteHistory(ini, "Dendrogram History", a.DendrogramHistory);
  WriteHistory(ini, "Dendrogram Two Way History", a.TwoWayHistory);
  ini.writeString("Species-area Curves Window", "File", a.SpeciesAreaFile);
  WriteHistory(ini, "Species Curves History", a.SpeciesAreaHistory);
  ini.writeString("Stress Window", "File", a.StressFile);
  WriteHistory(ini, "Stress History", a.StressHistory);

  WriteHistory(ini, "Coordinates History", a.CoordinatesHistory);
  WriteHistory(ini, "Distributions History", a.DistributionsHistory);
  WriteHistory(ini, "Scores GraphFile History", a.ScoresGraphHistory);
  WriteHistory(ini, "Scores TextFile History", a.ScoresTextHistory);
  WriteHistory(ini, "Scores SpreadsheetFile History", a.ScoresSpreadsheetHistory);

  // The number goes out as it stands; domain::kTranslation is named only on the reading side.
  ini.writeInteger("Vectors", "Translation", a.VectorsTranslation);
  ini.writeBool("Vectors", "Translate All Axes", a.TranslateAllAxes);
  writeRecord(ini, "Envelope Curves", a.EnvelopeCurvesOptions);
  ini.writeString("Group Variables", "Ordination", a.OrdinationGroupVariable);
  ini.writeString("Group Variables", "Scatterplot", a.ScatterplotGroupVariable);
}

}  // namespace fw::model

// Species list layouts (see roster_lists.h).
#include "roster_lists.h"

#include <algorithm>

#include "fenwix/engine/group_codes.h"

namespace fw::summary::roster {

namespace {

using eng::putA;
using eng::putF;
using eng::putI;
using eng::putX;

// Field widths of a list line, each with its trailing blank.
constexpr int kNumberWidth = 5;
constexpr int kCodeWidth = 9;
constexpr int kFullNameWidth = 31;
constexpr int kValueWidth = 9;
constexpr int kCountWidth = 6;
constexpr int kPercentWidth = 7;
// Width of a name alone; kCodeWidth is this plus the blank that follows it in a list line.
constexpr int kNameWidth = 8;

// Each title is as long as its field, trailing blank included: 9, 6 and 7 characters for
// kValueWidth, kCountWidth and kPercentWidth. The row-species average title is one character
// shorter.
constexpr const char* kAverageTitle = "  Average";
constexpr const char* kAverageTitleRows = " Average";
constexpr const char* kCountTitle = " Count";
constexpr const char* kPercentTitle = "  %Freq";
constexpr const char* kTranspose = "Please transpose main matrix for to break down list by groups.";

// Only lengthens: a line already wider than `width` keeps its full text.
std::string padded(std::string s, std::size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// Places `text` from 0-based column `at`, growing the line when it is too short.
void place(std::string& line, std::size_t at, std::string_view text) {
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

void aggregateNote(eng::TextOut& out) {
  out.line("To break down species list by grouping variable requires");
  out.line(std::string("   you to select ") + '"' + "aggregate sample units." + '"');
  out.line();
}

// The flags count as 0 or 1, so a field that is off takes no columns. With number and code on and
// the full name off, a codeWidth of 9 gives 5 + 9 = 14. The sum has to agree with what listLine
// writes, since titles and group blocks are placed by it.
int leadWidth(const ListFlags& f, int codeWidth) {
  return kNumberWidth * f.number + codeWidth * f.code + kFullNameWidth * f.fullName;
}

// The titles of the enabled statistics, each block advancing by its field width.
void placeTitles(std::string& line, int at, const ListFlags& f, const char* averageTitle) {
  // Titles close up as listLine's fields do. From column 14 with all three on, they start at 14,
  // 23 and 29; without the average, the count title starts at 14.
  if (f.average) {
    place(line, static_cast<std::size_t>(at), averageTitle);
    at += kValueWidth;
  }
  if (f.count) {
    place(line, static_cast<std::size_t>(at), kCountTitle);
    at += kCountWidth;
  }
  if (f.percent) place(line, static_cast<std::size_t>(at), kPercentTitle);
}

std::string entryLine(const Lists& l, const ListFlags& f, bool showValue, int s, double value,
                      int count, float percent) {
  // `s` is the species' row or column in the matrix, `e` its species-file entry. The code is
  // printed as the matrix spells it, number and full name come from the file. An entry of -1 must
  // not get here; the engine's match step ends the run when a species has none.
  const int e = l.entry[s];
  return listLine(f, showValue, l.speciesName(s), l.file->numbers[e], l.file->names[e], value,
                  count, percent);
}

}  // namespace

// Whether the value is printed depends on `showValue` alone; the value and average flags in `f`
// are not consulted, so the caller picks the one that applies.
std::string listLine(const ListFlags& f, bool showValue, std::string_view code, int number,
                     std::string_view fullName, double value, int count, float percent) {
  std::string s;
  if (f.number) {
    putI(s, number, 4);
    putX(s, 1);
  }
  if (f.code) {
    putA(s, code, kNameWidth);
    putX(s, 1);
  }
  if (f.fullName) {
    putA(s, fullName, kFullNameWidth - 1);
    putX(s, 1);
  }
  if (showValue) {
    eng::putReportValue(s, value, 8, 3);
    putX(s, 1);
  }
  if (f.count) {
    putI(s, count, 5);
    putX(s, 1);
  }
  if (f.percent) {
    putF(s, percent, 6, 2);
    putX(s, 1);
  }
  return s;
}

ListEnd writeUnitLists(eng::TextOut& out, const Lists& l, const eng::StepTick& tick) {
  // With column species the note replaces the whole list, heading included; with row species the
  // heading comes first and the advice to transpose follows the note.
  if (!l.rowsAreSpecies && l.breakDown) {
    aggregateNote(out);
    return ListEnd::EndedEarly;
  }
  out.line();
  out.line();
  out.line("SPECIES LISTS FOR EACH SAMPLE UNIT");
  if (l.rowsAreSpecies && l.breakDown) {
    aggregateNote(out);
    out.line(kTranspose);
    out.line();
    return ListEnd::EndedEarly;
  }
  ListFlags f = l.flags;
  // listLine prints count and percentage whenever their flags are set, so without this each line
  // would carry the placeholder zeros passed below.
  f.average = f.count = f.percent = false;
  const int units = l.units();
  for (int u = 0; u < units; ++u) {
    if (tick && tick(1, units, u + 1)) return ListEnd::Cancelled;
    out.line();
    out.line();
    out.line(l.description);
    std::string head = "Sample unit: ";
    putA(head, l.unitName(u), kNameWidth);
    out.line(head);
    out.line();
    for (const int s : l.order) {
      const double v = l.value(s, u);
      // Zero means the species is absent from the unit. A unit with no species still gets its
      // description and name lines.
      if (v != 0.0) out.line(padded(entryLine(l, f, f.value, s, v, 0, 0.0f), kLineWidth));
    }
  }
  return ListEnd::Written;
}

ListEnd writeCombinedList(eng::TextOut& out, const Lists& l, const eng::StepTick& tick) {
  out.line();
  out.line();
  out.line("SPECIES LIST FOR COMBINED SAMPLE UNITS");
  if (l.rowsAreSpecies && l.breakDown) {
    out.line();
    out.line();
    out.line(kTranspose);
    out.line();
    return ListEnd::EndedEarly;
  }
  const ListFlags& f = l.flags;
  // Row species print their code name in 7 columns' worth of heading.
  const int start = l.rowsAreSpecies ? leadWidth(f, kCodeWidth - 2) + 2 : leadWidth(f, kCodeWidth);
  std::string head(kLineWidth, ' ');
  // The shorter row title does not shift the count and percentage titles, because placeTitles
  // advances by field width, not by title length.
  placeTitles(head, start, f, l.rowsAreSpecies ? kAverageTitleRows : kAverageTitle);
  out.line(head);

  const int units = l.units();
  const int n = static_cast<int>(l.order.size());
  for (int k = 0; k < n; ++k) {
    if (tick && tick(1, n, k + 1)) return ListEnd::Cancelled;
    const int s = l.order[k];
    int count = 0;
    double sum = 0.0;
    for (int u = 0; u < units; ++u) {
      const double v = l.value(s, u);
      if (v == 0.0) continue;
      ++count;
      sum += v;
    }
    // Units where the species is absent still count in the divisor. Values 2 and 4 in 10 units
    // give an average of 0.6, not 3, and a percentage of 20.
    const double average = sum / units;
    const float percent = static_cast<float>(100.0 * count / units);
    out.line(padded(entryLine(l, f, f.average, s, average, count, percent), kLineWidth));
  }
  return ListEnd::Written;
}

ListEnd writeGroupedList(eng::TextOut& out, const Lists& l, const eng::GroupAllocation& groups,
                         const eng::StepTick& tick) {
  const ListFlags& f = l.flags;
  const int ng = groups.count();
  out.line();
  std::string name = l.groupName;
  // Cut or filled to exactly 8 characters, which the substr for the code line below relies on.
  name.resize(kNameWidth, ' ');
  out.line("Groups were defined by values of: " + name);
  // The codes in I9, or wider for the whole table where one needs more and a blank.
  const int codeColumns = eng::codeColumnsApart(groups.id, 9);
  // The rule spans 23 characters for "GROUP", "Code" and "Size" plus the widening, so it ends
  // where the rows do: 4 + 9 + 9 + 9 = 8 + 23.
  const std::size_t widened = static_cast<std::size_t>(codeColumns - 9);
  const std::string rule = std::string(8, ' ') + std::string(23 + widened, '-');
  out.line(rule);
  out.line(std::string(8, ' ') + "GROUP" + std::string(widened, ' ') + "     Code     Size");
  out.line(rule);
  for (int g = 0; g < ng; ++g) {
    std::string row(4, ' ');
    putI(row, g + 1, 9);
    putI(row, groups.id[g], codeColumns);
    putI(row, groups.size[g], 9);
    out.line(row);
  }
  out.line(rule);

  const int width =
      kValueWidth * f.average + kCountWidth * f.count + kPercentWidth * f.percent;  // G
  // A group's columns: G, or as many as its table's widest code and a blank need, the
  // values at the right of them.
  const int headColumns = eng::codeColumnsApart(groups.id, 5);
  // With only counts shown the width is 6; if the codes need 8 columns, the block becomes 8 and
  // blockPad 2. Taking the maximum also keeps blockPad from going below zero before its unsigned
  // cast.
  const int block = std::max(width, headColumns);
  const std::size_t blockPad = static_cast<std::size_t>(block - width);
  const int lead = leadWidth(f, kCodeWidth);  // D
  const std::size_t w = static_cast<std::size_t>(lead + ng * block + 1);
  const std::string dashes(w, '-');
  out.line();
  out.line();
  out.line();
  out.line(dashes);

  std::string codes(w, ' ');
  // The variable's name ends at the last lead column: a lead of 14 puts it in columns 6 to 13. A
  // lead of 5 shows its first 5 characters, and no lead leaves it out.
  if (lead > 0) {
    const int len = std::min(lead, kNameWidth);
    place(codes, static_cast<std::size_t>(lead - len), std::string_view(name).substr(0, len));
  }
  // The code ends where the I5 of a group of G columns ends, moved right as far as a
  // wider code needs.
  const int codeEnd =
      std::max(static_cast<int>(blockPad) + std::max(0, (width - 3) / 2) + 5, headColumns);
  for (int g = 0; g < ng; ++g) {
    std::string code;
    putI(code, groups.id[g], headColumns);
    // codeEnd is at least headColumns, so the code never starts left of its own block.
    place(codes, static_cast<std::size_t>(lead + g * block + codeEnd - headColumns), code);
  }
  out.line(codes);
  std::string titles(w, ' ');
  for (int g = 0; g < ng; ++g)
    placeTitles(titles, lead + g * block + static_cast<int>(blockPad), f, kAverageTitle);
  out.line(titles);
  out.line(dashes);

  // Groups after the first print statistics only, so the species is identified once per line.
  ListFlags statsOnly;
  statsOnly.average = f.average;
  statsOnly.count = f.count;
  statsOnly.percent = f.percent;
  const int units = l.units();
  const int n = static_cast<int>(l.order.size());
  std::vector<int> count(static_cast<std::size_t>(ng));
  std::vector<double> sum(static_cast<std::size_t>(ng));
  for (int k = 0; k < n; ++k) {
    if (tick && tick(1, n, k + 1)) return ListEnd::Cancelled;
    const int s = l.order[k];
    // The per-group totals are reused for each species and must start again from zero.
    std::fill(count.begin(), count.end(), 0);
    std::fill(sum.begin(), sum.end(), 0.0);
    for (int u = 0; u < units; ++u) {
      const double v = l.value(s, u);
      if (v == 0.0) continue;
      // Group numbers in groupOf start at 1. It is indexed by unit, so it needs one entry for
      // each; the engine compares its length with the matrix rows before calling.
      const int g = groups.groupOf[u] - 1;
      ++count[g];
      sum[g] += v;
    }
    std::string line;
    for (int g = 0; g < ng; ++g) {
      // Held as a double so the divisions keep their fractions. The size includes the group's
      // units without the species: values 3 and 5 in a group of 4 average 2, at 50 percent.
      const double size = groups.size[g];
      const double average = sum[g] / size;
      const float percent = static_cast<float>(100.0 * count[g] / size);
      if (g == 0) {
        line = entryLine(l, f, f.average, s, average, count[g], percent);
        // The padding goes between the species fields and the first group's statistics, so this
        // block lines up with the later ones, which get theirs in front.
        line.insert(static_cast<std::size_t>(lead), blockPad, ' ');
      } else {
        line += std::string(blockPad, ' ') +
                listLine(statsOnly, f.average, {}, 0, {}, average, count[g], percent);
      }
    }
    out.line(padded(line, w));
  }
  out.line(dashes);
  return ListEnd::Written;
}

}  // namespace fw::summary::roster

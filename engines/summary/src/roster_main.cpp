// ROSTER: the species list engine. Lists the species of each sample unit of the
// main matrix, or summarizes them over all sample units, optionally per group of a
// grouping variable of the second matrix. Species are matched to the species file
// by code name and listed in its order. The run frame reports the one failure.
#include <limits>
#include <string>
#include <vector>

#include "breakdown.h"
#include "fenwix/engine/frame.h"
#include "fenwix/engine/groups.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/species.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/formats/charset.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/text.h"
#include "fenwix/workfiles.h"
#include "roster_lists.h"
#include "sheet_size.h"

namespace {

using namespace fw::eng;
using namespace fw::summary::roster;

constexpr int kMaxGroups = 100;
constexpr int kNameWidth = 8;
constexpr int kPathShown = 128;

struct Settings {
  bool aggregate = false;
  bool breakDown = false;
  ListFlags flags;
  std::string speciesFile;    // the path without surrounding blanks
  std::string breakDownName;  // 8 characters
  std::string description;    // 80 characters
};

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string trimmed(std::string_view s) { return std::string(fw::text::trim(s)); }

void readSettings(RunContext& ctx, Settings& s) {
  Options o;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  OptionDecoder dec(ctx.err, o);
  s.aggregate = dec.flag(o.SpeciesListsAggregate);
  s.flags.number = dec.flag(o.SpeciesNumbers);
  s.flags.code = dec.flag(o.SpeciesNames);
  s.flags.fullName = dec.flag(o.SpeciesFullNames);
  s.flags.value = dec.flag(o.SpeciesAbundanceValues);
  s.flags.average = dec.flag(o.SpeciesAggregateAverages);
  s.flags.count = dec.flag(o.SpeciesAggregateCounts);
  s.flags.percent = dec.flag(o.SpeciesAggregatePercentages);
  s.breakDown = dec.flag(o.SpeciesBreakDown);
  s.speciesFile = o.SpeciesFile;
  s.breakDownName = fw::summary::name8(o.SpeciesBreakDownName);
  s.description = o.Description;
}

// The groups of the rows by the break-down variable of the second matrix, refused
// when the second matrix does not have the main matrix's rows.
bool buildGroups(RunContext& ctx, const Settings& s, GroupAllocation& groups) {
  if (!fw::summary::breakDownGroups(ctx, s.breakDownName, kMaxGroups, groups)) return false;
  if (groups.count() == 1) {
    ctx.fail(kErrOneGroup);
    return false;
  }
  return true;
}

// The rows are the species when the row label's first non-blank letter is an S
// that ends the label or is followed by a P ("Species"); any other S label
// ("Stands") and any other label make the columns the species.
bool rowsAreSpecies(const std::string& label, TextOut& out) {
  const std::string l = fw::summary::name8(label);
  const auto first = l.find_first_not_of(' ');
  if (first != std::string::npos && (l[first] == 'S' || l[first] == 's')) {
    if (first + 1 == l.size() || l[first + 1] == 'P' || l[first + 1] == 'p') {
      out.line("Rows in matrix are assumed to be species.");
      return true;
    }
    return false;
  }
  out.line("Columns in matrix assumed to be species.");
  return false;
}

bool readSpecies(RunContext& ctx, const Settings& s, SpeciesList& list) {
  TextOut& out = ctx.result;
  out.line();
  out.line(s.description);
  out.line();
  out.line();
  std::string l = "Species file:    ";
  putA(l, fw::text::pathInReport(s.speciesFile), kPathShown);
  out.line(l);
  LineReader in;
  if (!in.open(trimmed(s.speciesFile))) {
    ctx.fail(kErrOpenInput, CTX_RDSPECIES);
    return false;
  }
  if (!ctx.update("Reading species file...")) return false;
  const EngineError e =
      readSpeciesFile(in, std::numeric_limits<int>::max(), false, SpeciesReaderForm::Summary, out,
                      list, trimmed(s.speciesFile));
  if (!e) return true;
  ctx.err = e;  // already in the error file
  return false;
}

// SPECIDX for every species of the matrix, the duplicate column names, and the
// species order. False when the run ends: after error 25, or after the
// duplicate-name block, which ends it without an error.
bool match(RunContext& ctx, const SpeciesList& file, Lists& l) {
  TextOut& out = ctx.result;
  const int ns = l.species();
  std::vector<std::string> codes;
  for (const auto& c : file.codes) codes.push_back(upper(fw::summary::name8(c)));
  l.entry.assign(static_cast<std::size_t>(ns), -1);
  int missing = 0;
  for (int s = 0; s < ns; ++s) {
    const std::string name = upper(fw::summary::name8(l.speciesName(s)));
    for (std::size_t e = 0; e < codes.size(); ++e) {
      if (codes[e] != name) continue;
      if (l.entry[s] >= 0) {
        // Two codes that differ in letter case alone: either could be the species'.
        out.line(" Species code name used more than once: " + fw::summary::name8(l.speciesName(s)));
        std::string d = "    by species";
        putI(d, file.numbers[static_cast<std::size_t>(l.entry[s])], 5);
        d += " and";
        putI(d, file.numbers[e], 5);
        out.line(d + " of the species file.");
        ctx.fail(kErrSpeciesCoding);
        return false;
      }
      l.entry[s] = static_cast<int>(e);
    }
    if (l.entry[s] < 0) {
      out.line(" Species code name not found: " + fw::summary::name8(l.speciesName(s)));
      ++missing;
    }
  }
  if (missing > 0) {
    ctx.fail(kErrSpeciesCoding);
    return false;
  }
  if (!l.rowsAreSpecies) {
    for (int i = 0; i < ns; ++i)
      for (int j = i + 1; j < ns; ++j) {
        const std::string a = upper(fw::summary::name8(l.speciesName(i)));
        if (a != upper(fw::summary::name8(l.speciesName(j)))) continue;
        out.line();
        out.line();
        out.line("Error: duplicate column name in spreadsheet.");
        std::string d = "Columns";
        putI(d, i + 1, 6);
        d += " and";
        putI(d, j + 1, 6);
        out.line(d + "   Name: " + a);
        return false;
      }
  }
  // For each species-file entry, the first matrix species of its code.
  for (std::size_t e = 0; e < codes.size(); ++e)
    for (int s = 0; s < ns; ++s)
      if (l.entry[s] == static_cast<int>(e)) {
        l.order.push_back(s);
        break;
      }
  return true;
}

void roster(RunContext& ctx) {
  if (!ctx.openResult()) return;
  Settings s;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;
  ctx.banner(2, 32, " Species List ");
  ctx.header();

  const bool grouped = s.aggregate && s.breakDown;
  GroupAllocation groups;
  if (grouped && !buildGroups(ctx, s, groups)) return;

  Matrix m;
  if (!fw::summary::readSheetSize(ctx, fw::files::kWork, CTX_RDMAIN, m)) return;
  TextOut& out = ctx.result;
  out.line();
  std::string l = "Matrix contents:  ";
  putI(l, m.nrows, 4);
  putX(l, 1);
  putA(l, m.arows, kNameWidth);
  out.line(l);
  l.assign(13, ' ');
  l += "by   ";
  putI(l, m.ncols, 4);
  putX(l, 1);
  putA(l, m.acols, kNameWidth);
  out.line(l);

  Lists lists;
  lists.rowsAreSpecies = rowsAreSpecies(m.arows, out);
  lists.flags = s.flags;
  lists.description = s.description;
  lists.groupName = s.breakDownName;
  lists.breakDown = s.breakDown;

  // The species file is read whatever fields the lists show: its code names
  // match the species and set their order.
  SpeciesList file;
  if (!readSpecies(ctx, s, file)) return;
  lists.file = &file;

  m.keepValues = true;  // the values as typed beside their singles (typed_values.h)
  if (!readMatrix(ctx, fw::files::kWork, CTX_RDMAIN, "Reading main matrix...",
                  Orientation::Straight, {SIZE_DATA}, m))
    return;
  // A value read as 0 would leave its species off the list.
  if (!refuseBelowSingle(ctx, m, Orientation::Straight)) return;
  if (grouped && m.nrows != static_cast<int>(groups.groupOf.size()))
    return ctx.fail(kErrNotCompatible);
  lists.m = &m;
  if (!match(ctx, file, lists)) return;

  if (!ctx.update("Writing lists.")) return;
  const StepTick tick = gaugeTick(ctx.progress());
  ListEnd end;
  if (!s.aggregate)
    end = writeUnitLists(out, lists, tick);
  else if (s.breakDown && !lists.rowsAreSpecies)
    end = writeGroupedList(out, lists, groups, tick);
  else
    end = writeCombinedList(out, lists, tick);
  if (end == ListEnd::Cancelled) return ctx.fail(kErrCancelled);
  if (end == ListEnd::EndedEarly) return;
  ctx.banner(1, 23, " Lists completed.  Normal exit. ");
}

}  // namespace

FW_ENGINE_ENTRY(ROSTER, roster)

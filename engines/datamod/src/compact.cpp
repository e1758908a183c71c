// The compact-format export (see compact.h).
#include "fenwix/datamod/compact.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "fenwix/engine/errmsg.h"
#include "fenwix/engine/gaugepos.h"
#include "fenwix/engine/species.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/fixedheld.h"
#include "fenwix/formats/shortnames.h"

namespace fw::datamod {

namespace {

// A unit's name as the one-line layout writes it: without its blanks (the layout has them so),
// and in quotes, a quote inside doubled, where the compact reader would end it early: at a
// comma, a slash or a tab, or at a quote or an apostrophe it would take for a quoted name.
std::string oneLineName(const std::string& name) {
  std::string bare;
  for (const char c : name)
    if (c != ' ') bare += c;
  if (bare.find_first_of(",/\t\"'") == std::string::npos) return bare;
  std::string quoted = "\"";
  for (const char c : bare) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

using fw::eng::EngineError;
using fw::eng::Matrix;

constexpr int kMaxUnmatched = 100;

// Failures while the species file is opened and read name that file; once it has been
// read, they name the export.
int fail(EngineError& err, int code) {
  err.set(code, fw::eng::CTX_RDSPECIES, 0);
  return code;
}
int failExport(EngineError& err, int code) {
  err.set(code, fw::eng::CTX_EXPORT, 0);
  return code;
}

std::string rightI(long long v, int w) {
  std::string s;
  fw::eng::putI(s, v, w);
  return s;
}

// The shortest text that reads back to the same single-precision value.
// The shortest digits that give the value back (fw::eng::givesBack): a single's as that
// single, any other value's as its double.
void appendShortest(std::string& out, double v) {
  char buf[32];
  const auto [end, ec] = fw::eng::isSingle(v)
                             ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v))
                             : std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc() ? end : buf);
}

}  // namespace

int writeCompact(const Matrix& m, const CompactExport& opt, fw::eng::TextOut& out,
                 fw::eng::TextOut& result, fw::eng::ProgressSink& progress, int& lastPos,
                 EngineError& err, Truncated& truncated, CutWhole& cut) {
  err.clear();
  if (progress.update("Writing file in Fenwix compact format.")) return fail(err, kErrCancelled);

  // The species file: its lines counted first, so the list has room for every species.
  int lines = 0;
  {
    fw::eng::LineReader count;
    if (!count.open(opt.speciesFile)) return fail(err, fw::eng::kErrOpenInput);
    for (std::string line; count.next(line);) ++lines;
  }
  fw::eng::LineReader in;
  if (!in.open(opt.speciesFile)) return fail(err, fw::eng::kErrOpenInput);
  fw::eng::SpeciesList species;
  const EngineError read =
      fw::eng::readSpeciesFile(in, lines, false, fw::eng::SpeciesReaderForm::Porter, result,
                               species, opt.speciesFile.string());
  if (read.code != 0) {
    err = read;
    return err.code;
  }

  // Each column's species number: the code that is one name with the column's
  // (fw::text::sameShortName). A code that two species carry names neither; two columns of
  // one code would list that species twice in a sample unit.
  std::vector<int> number(static_cast<std::size_t>(m.ncols), 0);
  std::vector<int> columnOf(species.codes.size(), -1);
  int unmatched = 0;
  for (int j = 0; j < m.ncols; ++j) {
    const std::string& name = m.colname[static_cast<std::size_t>(j)];
    std::size_t found = species.codes.size();
    for (std::size_t s = 0; s < species.codes.size(); ++s) {
      if (!fw::text::sameShortName(species.codes[s], name)) continue;
      if (found < species.codes.size()) {
        result.line("Species code " + name + " is given to species" +
                    rightI(species.numbers[found], 5) + " and" + rightI(species.numbers[s], 5) +
                    " in the species file.");
        return failExport(err, kErrSpeciesCoding);
      }
      found = s;
    }
    if (found < species.codes.size()) {
      int& other = columnOf[found];
      if (other >= 0) {
        result.list({"Variable name used more than once: ", name});
        result.list({"at positions", other + 1, j + 1});
        return failExport(err, kErrNameTwice);
      }
      other = j;
      number[static_cast<std::size_t>(j)] = species.numbers[found];
      continue;
    }
    if (++unmatched > kMaxUnmatched) {
      result.line();
      result.line(" Over 100 matching errors with species file.  Procedure terminated.");
      return failExport(err, kErrSpeciesCoding);
    }
    result.line("Match not found between species name in work file and species code names");
    result.line("    in species code file.   Species" + rightI(j + 1, 4) + ":  " + name);
  }
  if (unmatched > 0) {
    result.line("Procedure terminated." + rightI(unmatched, 5) + " species coding errors.");
    return failExport(err, kErrSpeciesCoding);
  }

  std::string line;
  for (int i = 0; i < m.nrows; ++i) {
    if (fw::eng::GAUGEPOS(1, m.nrows, i + 1, lastPos, progress))
      return failExport(err, kErrCancelled);
    const std::string& name = m.rowname[static_cast<std::size_t>(i)];
    line.clear();
    if (opt.singleLine) {
      line = oneLineName(name);
      for (int j = 0; j < m.ncols; ++j) {
        if (m.x(i, j) == 0.0f) continue;
        line += ',';
        line += std::to_string(number[static_cast<std::size_t>(j)]);
        line += ',';
        appendShortest(line, m.held(i, j));
      }
      line += '/';
      if (line.size() > kCompactLineLimit) {
        result.line(" Error on internal write/");
        return failExport(err, kErrInternalWrite);
      }
      out.line(line);
      continue;
    }
    fw::eng::putA(line, name, 8);
    out.line(line);
    for (int j = 0; j < m.ncols; ++j) {
      const float v = m.x(i, j);
      if (v == 0.0f) continue;
      if (opt.numbers == NumberForm::Integer && std::trunc(v) == 0.0f) {
        truncated.add(i + 1, j + 1, v);
        continue;
      }
      line.clear();
      fw::eng::putI(line, number[static_cast<std::size_t>(j)], 4);
      line += ' ';
      const double held = m.held(i, j);
      if (!putNumber(line, held, opt.numbers, opt.numbers == NumberForm::Integer ? 8 : 12)) {
        err.set(kErrExportValue, fw::eng::CTX_EXPORT, i + 1,
                m.colname[static_cast<std::size_t>(j)]);
        return err.code;
      }
      cut.check(i + 1, j + 1, held, std::string_view(line).substr(5));
      out.line(line);
    }
    out.line("/");
  }
  return 0;
}

}  // namespace fw::datamod

// DIGEST: reads a compact data file with its species file, builds the sample-by-
// species matrix in two passes, and either writes it as a worksheet (the import) or
// summarizes it in the result file: row and column statistics, stand tables of
// individual-tree data, lists for verification and the data in list form.
// Faults in the data are listed in the result file; the run then stops after the
// pass without an error file, so that the user reads the list.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <unordered_map>

#include "digest.h"
#include "fenwix/engine/importable.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/species.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/formats/charset.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/formats/text.h"
#include "fenwix/workfiles.h"

namespace fw::digest {

namespace {

namespace fs = std::filesystem;
using namespace fw::eng;

constexpr int kMaxErrors = 100;
// The quadrat sizes in hectares that the tree data dialog accepts.
constexpr float kMinQuadratSize = 0.000001f;
constexpr float kMaxQuadratSize = 10'000'000.0f;

std::string rightI(long long v, int w) {
  std::string s;
  putI(s, v, w);
  return s;
}

std::string label8(const std::string& s) {
  std::string out = s.substr(0, std::min<std::size_t>(8, s.size()));
  out.resize(8, ' ');
  return out;
}

struct Run {
  RunContext& ctx;
  Options opt;
  Settings s;
  SpeciesTable species;
  Built b;
  int errors = 0;
  int lastPos = 0;

  // The data errors end the run after the pass that found them. A summary leaves
  // their list in the result file as its output; an import that brings no matrix
  // fails, naming the file, so that it is not taken for a success.
  void errorsLine() {
    ctx.result.line();
    ctx.result.line();
    ctx.result.line("  " + rightI(errors, 5) + " errors occurred while reading data.");
    if (!s.summary)
      dataFailure(std::to_string(errors) +
                  " errors occurred while reading data; nothing was imported.");
  }
  // A name with a character the worksheets cannot hold: the file, the line and the name.
  bool refused(const RecordReader& rec) {
    if (rec.refusal().empty()) return false;
    ctx.fail(kErrDataRead, CTX_RDCOMPACT);
    ctx.err.detail = opt.ImportName + "\n" + rec.refusal();
    return true;
  }
  void dataFailure(const std::string& what) {
    ctx.fail(kErrDataRead, CTX_RDCOMPACT);
    ctx.err.detail = opt.ImportName + "\n" + what + "\nThe result file lists the errors.";
  }

  bool readSpecies();
  bool firstPass();
  bool secondPass();
  bool import();
  void run();
};

bool Run::readSpecies() {
  if (!ctx.update("Reading species file...")) return false;
  int lines = 0;
  {
    LineReader count(opt.SpeciesFile);
    for (std::string l; count.next(l);) ++lines;
  }
  if (!ctx.update("Reading species file...")) return false;
  LineReader in(opt.SpeciesFile);
  SpeciesList list;
  const bool listing = (s.summary ? opt.CompactSpeciesList : opt.ImportSpeciesList) == 2;
  const EngineError e = readSpeciesFile(in, lines, listing, SpeciesReaderForm::Summary, ctx.result,
                                        list, opt.SpeciesFile);
  if (e.code != 0) {
    ctx.fail(e.code, e.context, e.row);
    ctx.err.reported = e.reported;
    return false;
  }
  species.numbers = list.numbers;
  species.codes = list.codes;
  species.names = list.names;
  species.index();
  return true;
}

bool Run::firstPass() {
  if (!ctx.update("Reading data, part 1...")) return false;
  RecordReader rec(s.type, s.trees, s.oneLine, ctx.result, errors);
  rec.open(s.data);
  if (const std::string note = rec.characterSetNote(); !note.empty()) {
    ctx.result.line();
    ctx.result.line(note);
  }
  int r = 1, last = 1;
  std::unordered_map<long long, bool> found;
  int columns = 0;
  for (;;) {
    if (errors > kMaxErrors) {
      ctx.result.line();
      ctx.result.line();
      ctx.result.line("Over 100 errors were detected while reading data.");
      ctx.result.line("Data processing stopped.");
      // The data were not read to their end: no summary or matrix of them is complete.
      dataFailure("Over 100 errors were detected; data processing stopped.");
      return false;
    }
    const bool got = rec.next();
    if (refused(rec)) return false;
    if (!got) break;
    if (const auto& u = rec.unheldValue()) {
      // A value single precision cannot hold would be summed as a few of its digits, as 0
      // or as infinite: refused, naming the species, the sample unit and the value.
      const int k = species.find(u.species);
      const std::string code = k >= 0 ? species.codes[static_cast<std::size_t>(k)] : "";
      const EngineError e =
          unheldValue(u.hold, u.value, u.text, "Sample unit " + rec.sampleFull(),
                      static_cast<int>(std::clamp<long long>(u.species, INT_MIN, INT_MAX)),
                      fw::text::trimRight(code), "species");
      ctx.fail(e, CTX_RDCOMPACT);
      ctx.err.detail = opt.ImportName + "\n" + e.detail;
      return false;
    }
    if (rec.basalAreaBeyond() != 0) {
      // A basal area that single precision cannot hold would be summed as infinite or as
      // none at all: refused, naming the species and the sample unit.
      const long long sp = rec.beyondSpecies();
      const int k = species.find(sp);
      const std::string code = k >= 0 ? species.codes[static_cast<std::size_t>(k)] : "";
      if (rec.basalAreaBeyond() > 0)
        ctx.fail(kErrTooLargeForSingle, 0, 0, code);
      else
        ctx.fail(kErrDataUnderflow, 0, static_cast<int>(sp), code);
      ctx.err.detail = "The basal area of a tree of species " + std::to_string(sp) +
                       " in sample unit " + rec.sample() + " is " +
                       (rec.basalAreaBeyond() > 0 ? "too large" : "too small") +
                       " for single precision; consider other units of tree size.";
      return false;
    }
    if (s.aggregate && rec.breaks() > last) {
      ++r;
      last = rec.breaks();
    }
    for (int k = 0; k < std::min(rec.count(), kReadEntries); ++k) {
      const long long sp = rec.species(k);
      if (found.count(sp)) continue;
      if (rec.findSpecies(species, sp) >= 0) {
        found.emplace(sp, true);
        ++columns;
      }
    }
    if (!s.aggregate) ++r;
  }
  if (s.aggregate) ++r;
  b.rows = r - 1;
  b.cols = columns;

  ctx.result.line();
  std::string size = "Matrix size:" + rightI(b.rows, 6);
  size += s.aggregate && s.summary ? " groups of " + s.rowLabel : " " + label8(s.rowLabel);
  ctx.result.line(size + " (rows)");
  ctx.result.line(std::string(12, ' ') + rightI(b.cols, 6) + " " + s.colLabel + " (columns)");

  if (s.aggregate && rec.breaks() == 0) {
    ctx.fail(kErrNoBreaks);
    return false;
  }
  b.groups = rec.breaks() == 0 ? 1 : rec.breaks();
  if (errors != 0) {
    errorsLine();
    return false;
  }
  if (!ctx.chksize(b.rows, b.cols, SIZE_DATA)) return false;
  return true;
}

bool Run::secondPass() {
  if (!ctx.update("Reading data, part 2...")) return false;
  const auto cells = static_cast<std::size_t>(b.rows) * static_cast<std::size_t>(b.cols);
  b.x.assign(cells, 0.0);
  if (s.type == DataType::Trees) b.t.assign(cells, 0.0);
  b.rowNames.assign(static_cast<std::size_t>(b.rows), std::string(8, ' '));
  b.rowFull.assign(static_cast<std::size_t>(b.rows), std::string());
  b.firstRecord.assign(static_cast<std::size_t>(b.groups) + 1, 0);
  b.firstRecord[1] = 1;
  std::vector<int> perRow(static_cast<std::size_t>(b.rows), 0);
  std::unordered_map<long long, int> columnOf;

  RecordReader rec(s.type, s.trees, s.oneLine, ctx.result, errors);
  rec.open(s.data);
  int r = 1, last = 1;
  long n = 0;
  for (;;) {
    const bool got = rec.next();
    if (refused(rec)) return false;
    if (!ctx.gauge(1, std::max(b.rows, 1), std::min(r, std::max(b.rows, 1)), lastPos)) return false;
    if (!got) break;
    // The file is read again: a file that changed since the first pass cannot make
    // the rows or columns outgrow what was allocated.
    const bool aggregating = s.aggregate;
    b.entries += rec.count();
    ++n;
    if (!aggregating && r <= b.rows) {
      b.rowNames[static_cast<std::size_t>(r - 1)] = rec.sample();
      b.rowFull[static_cast<std::size_t>(r - 1)] = rec.sampleFull();
    }
    if (aggregating && n == 1) b.rowNames[0] = rec.group();
    if (rec.breaks() > last) {
      last = rec.breaks();
      if (last <= b.groups) b.firstRecord[static_cast<std::size_t>(last)] = static_cast<int>(n);
      if (aggregating) {
        ++r;
        if (r > b.rows) break;
        b.rowNames[static_cast<std::size_t>(r - 1)] = rec.group();
        perRow[static_cast<std::size_t>(r - 1)] = 1;
      }
    } else if (aggregating) {
      ++perRow[static_cast<std::size_t>(r - 1)];
    }
    if (r > b.rows) break;
    for (int k = 0; k < std::min(rec.count(), kReadEntries); ++k) {
      const long long sp = rec.species(k);
      const double v = rec.given(k);
      int col = -1;
      if (auto it = columnOf.find(sp); it != columnOf.end()) {
        col = it->second;
        const std::size_t cell = static_cast<std::size_t>(r - 1) * b.cols + col;
        if (s.type != DataType::Trees && !aggregating && b.x[cell] != 0.0) {
          ctx.result.line();
          ctx.result.line(
              " Error: more than one occurrence of a species in a sample unit not allowed");
          rec.where("   for this datatype.");
          ctx.result.line("    Species code:" + rightI(sp, 5));
        }
      } else {
        if (static_cast<int>(b.colSpecies.size()) >= b.cols) {
          rec.where(" Species code number not found:" + rightI(sp, 7));
          continue;
        }
        col = static_cast<int>(b.colSpecies.size());
        columnOf.emplace(sp, col);
        b.colSpecies.push_back(sp);
        b.colEntry.push_back(rec.findSpecies(species, sp));
      }
      const std::size_t cell = static_cast<std::size_t>(r - 1) * b.cols + col;
      b.x[cell] += v;
      if (s.type == DataType::Trees) b.t[cell] += 1.0;
    }
    if (!aggregating) ++r;
  }
  b.records = n;

  if (s.aggregate) {
    for (int i = 0; i < b.rows; ++i) {
      const double div = perRow[static_cast<std::size_t>(i)];
      if (div <= 0) continue;
      for (int j = 0; j < b.cols; ++j) {
        b.x[static_cast<std::size_t>(i) * b.cols + j] /= div;
        if (!b.t.empty()) b.t[static_cast<std::size_t>(i) * b.cols + j] /= div;
      }
    }
  }
  if (errors != 0) {
    errorsLine();
    return false;
  }

  // The columns in species-file order, each once.
  std::vector<bool> placed(b.colSpecies.size(), false);
  for (std::size_t e = 0; e < species.numbers.size(); ++e) {
    const auto it = columnOf.find(species.numbers[e]);
    if (it == columnOf.end() || placed[static_cast<std::size_t>(it->second)]) continue;
    placed[static_cast<std::size_t>(it->second)] = true;
    b.order.push_back(it->second);
  }
  b.colNames.resize(b.colSpecies.size());
  for (std::size_t k = 0; k < b.colSpecies.size(); ++k)
    b.colNames[k] = b.colEntry[k] >= 0 ? species.codes[static_cast<std::size_t>(b.colEntry[k])]
                                       : std::string(8, ' ');
  b.cols = static_cast<int>(b.colSpecies.size());
  return true;
}

bool Run::import() {
  if (!ctx.update("Writing new temporary work file.")) return false;
  const bool counts = s.type == DataType::Trees && opt.TreeDataMain == 2;
  const std::vector<double>& src = counts ? b.t : b.x;
  Matrix m;
  m.arows = label8(s.rowLabel);
  m.acols = label8(s.colLabel);
  if (!m.allocate(b.rows, static_cast<int>(b.order.size()))) {
    ctx.fail(kErrMemory);
    return false;
  }
  // Sample units whose names agree in their first 8 characters, or that carry one name
  // twice, keep names of their own; so do groups of one name.
  std::vector<fw::text::ShortenedName> shortened;
  m.rowname = fw::text::uniqueShortNames(s.aggregate ? b.rowNames : b.rowFull, &shortened);
  for (std::string& name : m.rowname) name = label8(name);
  for (std::size_t a = 0; a < b.order.size(); ++a) {
    const int k = b.order[a];
    m.colname[a] = b.colNames[static_cast<std::size_t>(k)];
    for (int i = 0; i < b.rows; ++i)
      putImported(m, i, static_cast<int>(a), src[static_cast<std::size_t>(i) * b.cols + k]);
  }
  m.vartype.assign(m.vartype.size(), 'Q');
  // Nothing is offered as a new matrix that an engine could not read back.
  if (EngineError bad = checkImportable(m)) {
    ctx.fail(bad.code, bad.context == 0 ? CTX_IMPORT : bad.context, bad.row);
    return false;
  }
  const fs::path sheet = opt.ModifyOption == 1 ? fw::files::kTemp : fw::files::kTemp2;
  if (!shortened.empty()) {
    ctx.result.line();
    for (const std::string& l :
         fw::text::shortenedReport(s.aggregate ? "Group names" : "Sample unit names", shortened))
      ctx.result.line(l);
  }
  ctx.result.line();
  if (!writeMatrix(ctx, sheet, m, Orientation::Straight, true, lastPos, CTX_WRMAIN)) {
    ctx.result.line("Importing to spreadsheet... ");
    return false;
  }
  ctx.result.line("Importing to spreadsheet...  Done.");
  return true;
}

void Run::run() {
  // Options: the import uses its own five items in place of the summary's.
  if (opt.SummaryType != 1 && opt.SummaryType != 2) return ctx.fail(kErrUnknownOption);
  s.summary = opt.SummaryType == 2;
  const int dataType = s.summary ? opt.CompactDataType : opt.ImportDataType;
  if (dataType < 1 || dataType > 3) return ctx.fail(kErrUnknownOption);
  s.type = static_cast<DataType>(dataType);
  s.aggregate = (s.summary ? opt.CompactAggregate : opt.ImportAggregate) == 2;
  s.rowLabel = label8(s.summary ? opt.CompactRowName : opt.ImportRowName);
  s.colLabel = label8(s.summary ? opt.CompactColName : opt.ImportColName);
  s.split = opt.Breakpoints == 2;
  s.trees.units = opt.TreeDataUnits;
  s.trees.cutOff = opt.ExcludeTrees == 2;
  s.trees.cutOffValue = opt.TreeCutOff;
  s.quadratSize = opt.QuadratSize;
  // Tree summaries divide by the quadrat area: the size the dialog accepts, however the
  // options file was written (0 would print infinite densities); the cutoff of the trees
  // left out in the range its dialog allows.
  if (s.type == DataType::Trees) {
    OptionDecoder d(ctx.err, opt);
    if (s.summary) s.quadratSize = d.inRange(opt.QuadratSize, kMinQuadratSize, kMaxQuadratSize);
    if (s.trees.cutOff) s.trees.cutOffValue = d.ranged(opt.TreeCutOff);
    if (!d.ok()) return ctx.fail(ctx.err);
  }
  s.description = opt.Description;
  s.data = opt.ImportName;

  if (!ctx.openResult()) return;
  struct Closing {  // the closing banner, whatever ends the run
    RunContext& c;
    ~Closing() {
      c.result.line();
      const std::string stars(25, '*');
      c.result.line(stars + " End of Data Summarization " + stars);
    }
  } closing{ctx};
  ctx.banner(3, 25, " Output from program SUMMARY ");
  ctx.header();
  ctx.result.line();
  std::string line;
  putA(line, opt.Description, 80);
  ctx.result.line(line);
  ctx.result.line();
  ctx.result.line("Compact format data file: ");
  line.clear();
  putA(line, fw::text::pathInReport(opt.ImportName), 240);
  ctx.result.line(line);
  ctx.result.line("Species file:    ");
  line.clear();
  putA(line, fw::text::pathInReport(opt.SpeciesFile), 240);
  ctx.result.line(line);
  ctx.result.line();

  // A folder opens as a file that reads as empty: refused by name.
  const auto readable = [&](const std::string& file, int context) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
      ctx.fail(kErrOpenInput, context);
      ctx.err.detail = file + " is a folder, not a file.";
      return false;
    }
    if (LineReader(file).isOpen()) return true;
    ctx.fail(kErrOpenInput, context);
    return false;
  };
  if (!readable(s.data, CTX_RDCOMPACT) || !readable(opt.SpeciesFile, CTX_RDSPECIES)) return;
  s.oneLine = detectOneLine(s.data);
  if (s.oneLine) {
    ctx.result.line();
    ctx.result.line("Detected one-line compact format.");
  }
  if (!readSpecies() || !firstPass() || !secondPass()) return;
  if (!s.summary) {
    if (b.rows < 1 || b.cols < 1) return ctx.fail(kErrTooSmall);  // no worksheet of nothing
    import();
    return;
  }
  if (opt.Statistical == 2 && !summaryStatistics(ctx, s, species, b, errors, lastPos)) return;
  if (s.type == DataType::Trees && !standTables(ctx, s, species, b, errors, lastPos)) return;
  if (opt.Verification == 2 && !verificationLists(ctx, s, species, b, errors, lastPos)) return;
  if (opt.TreeList == 2) listFormat(ctx, s, species, b, errors, lastPos);
}

void digest(RunContext& ctx) {
  Run run{ctx, {}, {}, {}, {}};
  if (!ctx.readOptions([&](RunContext& c) {
        READOPT(run.opt, c.err, readerProfileFor("DIGEST"));
        c.title = run.opt.OPTTITLE;
      }))
    return;
  run.run();
}

}  // namespace
}  // namespace fw::digest

FW_ENGINE_ENTRY(DIGEST, fw::digest::digest)

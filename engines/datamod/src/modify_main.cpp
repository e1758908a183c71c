// MODIFY: the data modification engine. One run changes the main matrix, the
// second matrix, or (deleting or sampling rows) both: it reads the worksheet in the
// layout the operation needs, changes it, and leaves it as TEMP.WK1 / TEMP2.WK1
// with a report in RESULT.TXT. The new matrices are written only after every pass
// has succeeded, so a failed run never leaves one matrix of a pair changed.
#include <algorithm>
#include <fstream>
#include <utility>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/option_checks.h"
#include "fenwix/engine/options.h"
#include "fenwix/engine/wkmatrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/formats/export_paths.h"
#include "fenwix/formats/modify_checks.h"
#include "fenwix/formats/selection_users.h"
#include "fenwix/formats/text.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"
#include "modify_kernels.h"
#include "modify_run.h"

namespace fw::datamod::modify {

using namespace fw::eng;

namespace {

constexpr std::size_t kNameWidth = 8;
constexpr char kCtrlZ = '\x1a';

std::string trimmed(std::string_view s) { return std::string(fw::text::trim(s)); }

void readSettings(RunContext& ctx, Settings& s) {
  Options o;
  o.SimpleOrStratified = 2;
  o.StratificationVariable = kBlankName;
  o.RowsSimple = 0;
  o.RowsStatified = 0;
  if (READOPT(o, ctx.err, readerProfileFor(ctx.engine())) != 0) return;
  ctx.title = o.OPTTITLE;
  s.op = o.TransOption;
  s.rowCol = o.RowCol;
  s.powerP = o.PowerPValue;
  s.relP = o.RelPValue;
  s.nValue = o.NValue;
  s.oper = o.Operator;
  s.constant = o.Constant;
  s.stratified = o.SimpleOrStratified - 1;
  s.rowsSimple = o.RowsSimple;
  s.rowsStrata = o.RowsStatified;
  s.strataVar = o.StratificationVariable;
  s.strataVar.resize(kNameWidth, ' ');
  s.appendPath = trimmed(o.AppendMatrixFile);
  s.rowsSimpleItem = optionItemAt(o, &o.RowsSimple);
  s.rowsStrataItem = optionItemAt(o, &o.RowsStatified);
  s.which = o.ModifyOption - 1;
  if (s.which < 0 || s.which > 2) ctx.fail(kErrOptionRange);
}

// READCHOI: up to `capacity` names of CHOICES.TMP, each its line's first 8
// characters padded with blanks; the end of the file or a Ctrl-Z ends the list.
bool readChoices(RunContext& ctx, int capacity, std::vector<std::string>& names) {
  names.clear();
  std::ifstream in(fw::files::kChoices, std::ios::binary);
  if (!in) {
    ctx.fail(kErrChoicesOpen);
    return false;
  }
  std::string text, line;
  while (std::getline(in, line)) text += line + '\n';
  if (in.bad()) {
    ctx.fail(0, CTX_RDTEMP);
    return false;
  }
  names = fw::fmt::ChoicesOfText(text, capacity);
  return true;
}

// The sheet's counts and labels (READ1 alone), for the sizes of the lists.
bool readSizes(RunContext& ctx, const std::string& file, int context, Matrix& m) {
  WkInput in;
  if (!openSheet(ctx, in, file, context, m)) return false;
  if (!in.close()) {
    ctx.fail(kErrClose, context);
    return false;
  }
  return true;
}

bool usesChoices(int op) { return fw::ModifyReadsSelection(op); }

// Codes that work on rows of both matrices in two passes.
bool rowsOfBoth(const Settings& s) {
  fw::fmt::ModifySettings f;
  f.op = s.op;
  f.which = s.which;
  f.rowCol = s.rowCol;
  return fw::fmt::ModifyRowsOfBoth(f);
}

bool transposedLayout(Settings& s) {
  if (s.op == kSample) s.rowCol = 1;  // sampling is of rows
  return fw::fmt::ModifyTransposed(s.op, s.rowCol);
}

// The operations that move values, or leave some as they are, write each as the worksheet
// holds it; the walk of the export paths runs each of them.
static_assert(fw::exports::modifyListed(kLog) && fw::exports::modifyListed(kConstant) &&
              fw::exports::modifyListed(kTranspose) && fw::exports::modifyListed(kSample) &&
              fw::exports::modifyListed(kDeleteSparse) && fw::exports::modifyListed(kDeleteNamed) &&
              fw::exports::modifyListed(kAppend));

bool dispatch(Pass& ps) {
  switch (ps.s.op) {
    case kPower:
    case kLog:
    case kArcsine:
    case kArcsineSqrt:
      return transform(ps);
    case kBeals:
      return smooth(ps);
    case kGeneralRel:
    case kMaximumRel:
    case kMeanRel:
    case kDeviateRel:
    case kBinaryMeanRel:
    case kRankRel:
    case kBinaryMedianRel:
    case kUbiquityRel:
    case kInformationRel:
      return relativize(ps);
    case kTranspose:
      return transpose(ps);
    case kSample:
      return sampleRows(ps);
    case kDeleteSparse:
    case kDeleteNamed:
      return deleteItems(ps);
    case kConstant:
      return addConstant(ps);
    case kReserved:
      return ps.fail(0);  // an error file without lines
    case kAppend:
      return appendMatrix(ps);
    default:
      return ps.fail(kErrUnknownOption);
  }
}

// The second matrix must have the main matrix's rows before either is changed.
bool secondMatches(Pass& ps, int mainRows) {
  Matrix m2;
  if (!readSizes(ps.ctx, fw::files::kWork2, CTX_RDSECOND, m2)) return false;
  const auto refused = fw::fmt::RowsRefusal(mainRows, m2.nrows);
  if (!refused) return true;
  auto& out = ps.out();
  out.line();
  out.line("The two matrices must match.");
  out.write("(I10,' = rows in main')", {mainRows});
  out.write("(I10,' = rows in second')", {m2.nrows});
  return ps.fail(refused->code);
}

struct Output {
  std::string file;
  int context;
  Matrix m;
  Orientation orientation;
};

// One pass: steps 3 to 10 of the run on the matrix named by ps.s.which.
bool runPass(Pass& ps, std::vector<Output>& outputs) {
  RunContext& ctx = ps.ctx;
  Settings& s = ps.s;
  ps.secondMatrix = s.which == 1;
  const std::string work = ps.secondMatrix ? fw::files::kWork2 : fw::files::kWork;
  const int context = ps.secondMatrix ? CTX_RDSECOND : CTX_RDMAIN;

  if (!ctx.update(ps.secondMatrix ? "Reading second matrix..." : "Reading main matrix..."))
    return false;
  Matrix sizes;
  if (!readSizes(ctx, work, context, sizes)) return false;
  const int capacity = std::max(sizes.nrows, sizes.ncols);
  if (usesChoices(s.op) && !readChoices(ctx, capacity, ps.choices)) return false;

  ps.transposed = transposedLayout(s);
  if (!readSheet(ctx, work, context, ps.transposed, ps.w)) return false;

  if (ps.firstPass) {
    ctx.banner(2, 30, " Data Modification ");
    ctx.header();
    if (rowsOfBoth(s) && !secondMatches(ps, sizes.nrows)) return false;
  }
  if (!dispatch(ps)) return false;

  Output o;
  o.file = ps.secondMatrix ? fw::files::kTemp2 : fw::files::kTemp;
  o.context = ps.secondMatrix ? CTX_WRSECOND : CTX_WRMAIN;
  o.orientation = ps.transposed && s.op != kTranspose && s.op != kAppend ? Orientation::Transposed
                                                                         : Orientation::Straight;
  o.m = std::move(ps.w);
  outputs.push_back(std::move(o));
  return true;
}

void runModify(RunContext& ctx) {
  Settings s;
  if (!ctx.openResult()) return;
  if (!ctx.readOptions([&s](RunContext& c) { readSettings(c, s); })) return;

  Pass ps(ctx, s);
  std::vector<Output> outputs;
  if (!runPass(ps, outputs)) return;
  if (rowsOfBoth(s)) {
    s.which = 1;
    Pass second(ctx, s);
    second.firstPass = false;
    second.marks = std::move(ps.marks);
    second.retention = ps.retention;
    if (!runPass(second, outputs)) return;
  }

  int lastPos = 0;
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    Output& o = outputs[k];
    const bool written = ctx.update("Writing new main matrix.") &&
                         writeMatrix(ctx, o.file, o.m, o.orientation, true, lastPos, o.context);
    if (!written) {
      // The pair is written whole or not at all.
      for (std::size_t b = 0; b < k; ++b) platform::RemoveFile(outputs[b].file);
      return;
    }
  }
  ctx.banner(1, 29, " Operation completed ");
}

}  // namespace

}  // namespace fw::datamod::modify

FW_ENGINE_ENTRY(MODIFY, fw::datamod::modify::runModify)

// The MRPP engines' shared driver pieces; see mrpp_common.h.
#include "mrpp_common.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "fenwix/engine/group_codes.h"
#include "fenwix/engine/typed_values.h"
#include "fenwix/platform/files.h"
#include "fenwix/platform/scratch.h"
#include "fenwix/workfiles.h"

namespace fw::grouptests {

namespace {

constexpr int kCtxReadTemp = 7;

// Names compare in this fixed form, blank-padded or cut to 8 characters: "SITE" equals "SITE    ",
// and two longer names that share their first 8 characters count as the same.
std::string asName(std::string_view s) {
  std::string out(s.substr(0, std::min<std::size_t>(s.size(), 8)));
  out.resize(8, ' ');
  return out;
}

// Closes the scratch file on the early returns of groupFile; the successful path releases the
// pointer first and checks fclose itself.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

fw::eng::EngineError failure(int code, int context = 0) {
  fw::eng::EngineError e;
  e.set(code, context);
  return e;
}

// A failed write of the scratch file, with the file and the reason (a full disk) below.
fw::eng::EngineError scratchWriteFailure(int error) {
  platform::NoteWriteError(error);  // a full disk counts whichever file met it
  fw::eng::EngineError e = failure(kErrWriteTemp);
  std::error_code ec;
  // The error_code form of absolute() is used so that a path that cannot be resolved does not
  // throw while a failure is being reported.
  e.detail = platform::WriteFailure{platform::WriteFailure::Step::Write,
                                    {error, std::generic_category()},
                                    std::filesystem::absolute(files::kTempFil, ec)}
                 .message();
  return e;
}

}  // namespace

// Scans past the first match to the end of the list, because only a full pass can tell a single
// column from a repeated name.
int findColumn(std::string_view name, std::span<const std::string> names) {
  const std::string wanted = asName(name);
  int found = kNoColumn;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (asName(names[k]) != wanted) continue;
    if (found != kNoColumn) return kColumnTwice;
    found = static_cast<int>(k);
  }
  return found;
}

// Inside this function `failure` is the output parameter and hides the helper function of that
// name.
int columnOrFailure(std::string_view name, std::span<const std::string> names, int notFound,
                    fw::eng::TextOut& result, fw::eng::EngineError& failure) {
  const int col = findColumn(name, names);
  if (col >= 0) return col;
  if (col == kNoColumn) {
    failure.set(notFound);
    return -1;
  }
  // findColumn returned kColumnTwice, so the same comparison finds at least two matches here and
  // at[0] and at[1] exist. The positions are 1-based for the message.
  std::vector<int> at;
  for (std::size_t k = 0; k < names.size() && at.size() < 2; ++k)
    if (asName(names[k]) == asName(name)) at.push_back(static_cast<int>(k) + 1);
  failure = fw::eng::nameTwice(name, at[0], at[1], false, result);
  return -1;
}

std::vector<float> columnOf(const fw::eng::Matrix& m, int col) {
  std::vector<float> v(static_cast<std::size_t>(m.nrows));
  for (int i = 0; i < m.nrows; ++i) v[i] = m.x(i, col);
  return v;
}

// The cells are copied with the old column count as stride, so ncols and colname change only
// afterwards. With 3 columns and col = 1, cells 0, 2, 3, 5 of the first two rows become cells 0 to
// 3.
void removeColumn(fw::eng::Matrix& m, int col) {
  const int p = m.ncols;
  fw::eng::Matrix rest;
  rest.xmat.resize(static_cast<std::size_t>(m.nrows) * (p - 1));
  std::size_t to = 0;
  for (int i = 0; i < m.nrows; ++i)
    for (int k = 0; k < p; ++k)
      if (k != col) fw::eng::copyCell(rest, to++, m, static_cast<std::size_t>(i) * p + k);
  m.xmat = std::move(rest.xmat);
  m.values = std::move(rest.values);
  m.colname.erase(m.colname.begin() + col);
  m.ncols = p - 1;
}

// The new distances are built in a local table and moved into `d` only at the end, so `d` is
// unchanged on every failure and also when the singles already are the typed values.
fw::eng::EngineError retypeItemDistances(fw::eng::DistanceMeasure measure, const fw::eng::Matrix& m,
                                         const GroupItems& items, bool pairwise,
                                         std::vector<double>& d) {
  using fw::eng::DataView;
  if (fw::eng::singlesAreTyped(m)) return {};
  try {
    const int n = items.n, p = items.ncols;
    // The items' rows as typed: those of `rows`, in their order.
    const auto rowsOf = [&](std::span<const int> rows) {
      // The copy is p columns wide, while the source offset steps by m.ncols; items.rows supplies
      // row numbers of `m`, not record numbers.
      fw::eng::Matrix t;
      t.nrows = static_cast<int>(rows.size());
      t.ncols = p;
      t.xmat.resize(rows.size() * static_cast<std::size_t>(p));
      for (std::size_t r = 0; r < rows.size(); ++r)
        for (int k = 0; k < p; ++k)
          fw::eng::copyCell(t, r * p + k, m, static_cast<std::size_t>(rows[r]) * m.ncols + k);
      return t;
    };
    std::vector<double> out(static_cast<std::size_t>(n) * n, 0.0);
    fw::eng::WideDistances wide;
    // One call serves all items here. Only the lower triangle is read and mirrored, and the
    // diagonal keeps the 0 it was filled with.
    if (!pairwise) {
      const fw::eng::Matrix t = rowsOf(items.rows);
      if (const fw::eng::EngineError e = fw::eng::computeWideDistances(
              measure, DataView::rowMajor(t.xmat, n, p), {}, wide, {}, &t.values))
        return e;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
          out[static_cast<std::size_t>(i) * n + j] = out[static_cast<std::size_t>(j) * n + i] =
              wide.value(i, j);
    } else {
      for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j) {
          // A matrix of just these two rows makes the variable totals depend on this pair alone.
          // The price is one distance call per pair, 6 for 4 items.
          const int two[] = {items.rows[i], items.rows[j]};
          const fw::eng::Matrix t = rowsOf(two);
          if (const fw::eng::EngineError e = fw::eng::computeWideDistances(
                  measure, DataView::rowMajor(t.xmat, 2, p), {}, wide, {}, &t.values))
            return e;
          out[static_cast<std::size_t>(i) * n + j] = out[static_cast<std::size_t>(j) * n + i] =
              wide.value(1, 0);
        }
    }
    d = std::move(out);
  } catch (const std::bad_alloc&) {
    fw::eng::EngineError e;
    e.set(kErrMemory);
    return e;
  }
  return {};
}

// Compares group codes, not positions in the group list; callers pass groups.id[g].
bool isExcluded(int code, std::span<const int> excluded) {
  return std::find(excluded.begin(), excluded.end(), code) != excluded.end();
}

// Runs in four stages: write the kept groups' records, check the counts, compact `groups`, then
// read the records back into `items`. A failed check returns before `groups` is touched, but a
// later read or close failure leaves it compacted.
fw::eng::EngineError groupFile(const fw::eng::Matrix& m, fw::eng::GroupAllocation& groups,
                               std::span<const int> excluded, const BlockSpec* blocks,
                               fw::eng::TextOut& result, GroupItems& items) {
  const int ncols = m.ncols;
  const bool blocked = blocks != nullptr;
  // A blocked record still has a 4-byte ordinal with the doubles from byte 4, so its last 4 bytes
  // stay 0: with 3 columns the record is 32 bytes and the values end at byte 27. The reading loop
  // relies on the same offsets.
  const std::size_t recordLength = blocked ? 8u * (ncols + 1) : 4u * (ncols + 1);
  // A link planted at the name is replaced, never written through.
  File file(platform::OpenWorkingScratch(files::kTempFil));
  if (!file) return failure(kErrOpenOutput);

  // Records group after group (and block after block within a group in the
  // blocked form), each item's rows in row order.
  std::vector<unsigned char> record(recordLength, 0);
  std::vector<std::string> names;
  std::vector<int> rows, keep;
  const bool typed = blocked && !fw::eng::singlesAreTyped(m);
  int records = 0;
  bool twoInBlock = false, emptyCell = false;
  for (int g = 0; g < groups.count(); ++g) {
    if (isExcluded(groups.id[g], excluded)) continue;
    keep.push_back(g);
    // Ordinals number the kept groups from 1 without gaps: if the second of four groups is
    // excluded, the others get 1, 2, 3, which become 0, 1, 2 when read back.
    const std::int32_t ordinal = static_cast<std::int32_t>(keep.size());
    // The unblocked form makes a single pass and never looks at b; the blocked form makes one pass
    // per block, which puts a group's items in block order.
    const int passes = blocked ? blocks->count : 1;
    for (int b = 1; b <= passes; ++b) {
      int inCell = 0;
      for (int i = 0; i < m.nrows; ++i) {
        // groupOf holds 1-based positions in the group list, hence g + 1.
        if (groups.groupOf[i] != g + 1) continue;
        if (blocked && blocks->blockOf[i] != b) continue;
        ++inCell;
        std::memcpy(record.data(), &ordinal, 4);
        for (int k = 0; k < ncols; ++k) {
          if (blocked) {
            // As typed: the blocked statistic computes in double.
            const double v = typed ? fw::eng::typedValue(m, i, k) : m.x(i, k);
            std::memcpy(record.data() + 4 + 8 * k, &v, 8);
          } else {
            const float v = m.x(i, k);
            std::memcpy(record.data() + 4 + 4 * k, &v, 4);
          }
        }
        if (std::fwrite(record.data(), recordLength, 1, file.get()) != 1)
          return scratchWriteFailure(errno);
        ++records;
        // Names and rows are kept in memory in record order, so entry r of both belongs to record
        // r of the file.
        names.push_back(m.rowname[i]);
        rows.push_back(i);
      }
      if (blocked && inCell > 1) twoInBlock = true;
      if (blocked && inCell == 0) emptyCell = true;
    }
  }
  const int kept = static_cast<int>(keep.size());
  // More records than cells also means a doubled cell: 2 groups and 3 blocks have room for 6. This
  // test comes first, so a design with both a doubled and an empty cell reports kErrTwoInBlock.
  if (blocked && (twoInBlock || blocks->count * kept < records)) return failure(kErrTwoInBlock);
  if (blocked && emptyCell) return failure(kErrBlockDefinition);
  const int nexcl = static_cast<int>(excluded.size());
  // With nothing excluded every row of the matrix must have been written; a shortfall means some
  // row belongs to no listed group.
  if (nexcl <= 0 && records != m.nrows) {
    if (!blocked) {
      result.list({nexcl, " = number of exclusions"});
      result.list({records, " = number of items"});
    }
    return failure(kErrGroupDefinition);
  }
  // Each exclusion must remove exactly one group. With 4 groups, excluding 2 and an absent code 9
  // keeps 3, and 3 + 2 is not 4; listing 2 twice fails the same way.
  if (nexcl > 0 && kept + nexcl != groups.count()) {
    result.list({groups.count(), " = number of groups"});
    result.list({nexcl, " = number of exclusions"});
    result.list({kept, " = number of saved groups"});
    return failure(kErrGroupDefinition);
  }
  fw::eng::GroupAllocation compact;
  for (int g : keep) {
    compact.id.push_back(groups.id[g]);
    compact.size.push_back(groups.size[g]);
  }
  // groupOf moves over unchanged and keeps the numbering from before the compaction, so the
  // compact group of an item is in items.ordinal. A further test needs the full `groups` restored
  // first, as overallAndPairwise does.
  compact.groupOf = std::move(groups.groupOf);
  groups = std::move(compact);

  // The statistic reads the records back once, then the file goes.
  items = GroupItems{};
  items.n = records;
  items.ncols = ncols;
  items.names = std::move(names);
  items.rows = std::move(rows);
  items.ordinal.resize(records);
  items.values.resize(static_cast<std::size_t>(records) * ncols);
  // Buffered records reach the disk here: a full disk shows as a failed write.
  if (std::fflush(file.get()) != 0) return scratchWriteFailure(errno);
  // The flush has to come before this: rewind returns no status and clears the stream's error
  // flag, so a failed write would go unnoticed.
  std::rewind(file.get());
  for (int r = 0; r < records; ++r) {
    if (std::fread(record.data(), recordLength, 1, file.get()) != 1)
      return failure(kErrDataRead, kCtxReadTemp);
    std::int32_t ordinal = 0;
    std::memcpy(&ordinal, record.data(), 4);
    items.ordinal[r] = ordinal - 1;
    for (int k = 0; k < ncols; ++k) {
      double v = 0;
      if (blocked) {
        std::memcpy(&v, record.data() + 4 + 8 * k, 8);
      } else {
        float f = 0;
        std::memcpy(&f, record.data() + 4 + 4 * k, 4);
        v = f;
      }
      items.values[static_cast<std::size_t>(r) * ncols + k] = v;
    }
  }
  // release() comes first so that FileCloser cannot close the stream a second time.
  if (std::fclose(file.release()) != 0) {
    platform::NoteWriteError(errno);
    platform::RemoveFile(files::kTempFil);
    return failure(kErrClose);
  }
  if (platform::RemoveFile(files::kTempFil) != 0) return failure(kErrClose);
  return {};
}

// A group of one item has no within-group distance, and mrppStatistic would divide by ng * (ng -
// 1) = 0 for it.
bool listSingleItemGroups(const fw::eng::GroupAllocation& groups, std::span<const int> excluded,
                          fw::eng::TextOut& result) {
  bool any = false;
  for (int g = 0; g < groups.count(); ++g) {
    if (groups.size[g] != 1 || isExcluded(groups.id[g], excluded)) continue;
    result.line(
        fw::eng::codeLine("Group with identifier =", groups.id[g], 5, "  contains only one item."));
    any = true;
  }
  if (any)
    result.line("Suggestions: You can redefine your groups or choose to exclude this group.");
  return any;
}

void listExcludedCodes(std::span<const int> excluded, fw::eng::TextOut& result) {
  result.line();
  result.line("        Code numbers for excluded groups:");
  for (int c : excluded) result.line(fw::eng::codeLine(std::string(10, ' '), c, 8, ""));
}

// Widths come from all codes the user left in, not from one pair, so `groups` must be the full
// list and not one compacted for a test.
PairwiseColumns pairwiseColumns(const fw::eng::GroupAllocation& groups,
                                std::span<const int> userExcluded) {
  std::vector<int> named;
  for (int id : groups.id)
    if (!isExcluded(id, userExcluded)) named.push_back(id);
  return {fw::eng::codeColumns(named, 8), fw::eng::codeColumns(named, 6)};
}

void writePairwiseHeader(fw::eng::TextOut& result, const PairwiseColumns& columns) {
  result.line();
  result.line();
  result.line(std::string(66, '-'));
  result.line("PAIRWISE COMPARISONS");
  result.line("Note: p values not corrected for multiple comparisons.");
  result.line();
  result.line("      Group Codes");
  // The heading grows by what the two columns gained: widths 10 and 8 add 4 blanks. Widths below 8
  // and 6 in total would turn negative and wrap in the cast.
  const std::size_t widened = static_cast<std::size_t>(columns.first - 8 + columns.second - 6);
  result.line("       Compared" + std::string(widened, ' ') +
              "             T             A             p");
}

void writePairwiseRule(fw::eng::TextOut& result) { result.line(std::string(66, '-')); }

// With groups 1, 2, 3, 4 and 3 excluded by the user, the pairs are 1-2, 1-4 and 2-4, and the first
// test gets the exclusions 3 and 4. `groups` must stay uncompacted while the loops run.
bool pairwiseTests(const fw::eng::GroupAllocation& groups, std::span<const int> userExcluded,
                   const PairwiseColumns& columns, fw::eng::TextOut& result,
                   const std::function<bool(std::vector<int> excluded)>& test) {
  writePairwiseHeader(result, columns);
  const int ngrp = groups.count();
  for (int a = 0; a + 1 < ngrp; ++a) {
    if (isExcluded(groups.id[a], userExcluded)) continue;
    for (int b = a + 1; b < ngrp; ++b) {
      if (isExcluded(groups.id[b], userExcluded)) continue;
      std::vector<int> excluded(userExcluded.begin(), userExcluded.end());
      for (int k = 0; k < ngrp; ++k)
        if (k != a && k != b && !isExcluded(groups.id[k], userExcluded))
          excluded.push_back(groups.id[k]);
      if (!test(std::move(excluded))) return false;
    }
  }
  writePairwiseRule(result);
  return true;
}

void putGOrUndefined(std::string& out, bool defined, double v, int w, int d) {
  if (defined && std::isfinite(v)) return fw::eng::putG(out, v, w, d);
  const std::string word = "undefined";
  // The word ends 4 columns before the field does: for w = 14 that is 1 blank, the 9 letters and 4
  // blanks. The unsigned subtraction needs w of at least 13.
  out += std::string(static_cast<std::size_t>(w - 4) - word.size(), ' ') + word + "    ";
}

void putFOrUndefined(std::string& out, bool defined, double v, int w, int d) {
  if (defined && std::isfinite(v)) return fw::eng::putF(out, v, w, d);
  const std::string word = "undefined";
  // Here the word fills the field to its right edge, 5 blanks and 9 letters for w = 14, so w must
  // be at least 9.
  out += std::string(static_cast<std::size_t>(w) - word.size(), ' ') + word;
}

void putValueOrUndefined(std::string& out, bool defined, double v, int w, int d) {
  if (defined && std::isfinite(v)) return fw::eng::putFOrE(out, v, w, d);
  // Passing false picks the "undefined" branch, which also covers a NaN or infinite value that was
  // flagged as defined.
  putFOrUndefined(out, false, v, w, d);
}

void putPOrUndefined(std::string& out, bool defined, double p, int w, int d) {
  if (defined && std::isfinite(p)) return fw::eng::putFOrE(out, p, w, d, true);
  putFOrUndefined(out, false, p, w, d);
}

std::string pairwiseLine(const PairwiseColumns& columns, int code1, int code2, double t, double a,
                         double p, bool hasT, bool hasP) {
  std::string line;
  fw::eng::putI(line, code1, columns.first);
  line += "  vs. ";
  fw::eng::putI(line, code2, columns.second);
  line += "  ";
  putValueOrUndefined(line, hasT, t, 14, 8);
  // A has no flag of its own, so it prints as undefined only when it is not finite.
  putValueOrUndefined(line, true, a, 14, 8);
  putPOrUndefined(line, hasP, p, 14, 8);
  return line;
}

void writeAgreementNotes(fw::eng::TextOut& result) {
  const std::string pad(10, ' ');
  // An observed delta of 0.3 against an expected 0.4 gives A = 0.25.
  result.line(pad + "A = 1 - (observed delta/expected delta)");
  result.line(pad + "Amax = 1 when all items are identical within groups (delta=0)");
  result.line(pad + "A = 0 when heterogeneity within groups equals expectation by chance");
  result.line(pad + "A < 0 with more heterogeneity within groups than expected by chance");
}

}  // namespace fw::grouptests

// Group membership output (see linkage_groups.h).
#include "linkage_groups.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

#include "fenwix/engine/wkmatrix.h"
#include "fenwix/formats/shortnames.h"
#include "fenwix/formats/text.h"
#include "fenwix/workfiles.h"

namespace fw::linkage {

namespace {
constexpr const char* kCaptionSecond = "Reading second matrix...";
}  // namespace

std::string groupColumnName(const std::string& name, bool allLevels, int k) {
  if (allLevels) return fw::text::levelColumnName(name, k);
  std::string s = name;
  s.resize(8, ' ');
  return s;
}

namespace {
// Names equal in 8 characters once the blanks and control characters around them are set
// aside (fw::text::sameShortName), letter case ignored as the setup dialog compares them.
bool sameLetters(const std::string& a, const std::string& b) {
  const std::string_view x = fw::text::shortNameKey(a), y = fw::text::shortNameKey(b);
  return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
    return std::tolower(static_cast<unsigned char>(p)) ==
           std::tolower(static_cast<unsigned char>(q));
  });
}
}  // namespace

bool GroupMembership::setUp(fw::eng::RunContext& ctx, int n) {
  using namespace fw::eng;
  const int k = req_.allLevels ? req_.level - 1 : 1;
  // A name ending in a digit, cut to make room for a level's digits, can give two levels one
  // column name (Abcdef1: level 2 and level 12 both Abcdef12): a later analysis naming it
  // could take either, so the run writes none.
  if (req_.allLevels)
    for (int level = req_.level; level >= 2; --level)
      for (int other = req_.level; other > level; --other) {
        const std::string name = groupColumnName(req_.name, true, level);
        if (!sameLetters(name, groupColumnName(req_.name, true, other))) continue;
        ctx.fail(kErrNameTwice, 0, 0, name);
        ctx.err.detail = "The groupings of levels " + std::to_string(other) + " and " +
                         std::to_string(level) + " would both be named " +
                         std::string(fw::text::trimRight(name)) +
                         "; choose another group variable name.";
        return false;
      }
  Matrix second;
  int e = 0;
  WkInput in;
  const bool hasSecond = std::filesystem::exists(fw::files::kWork2) && in.open(fw::files::kWork2);
  if (hasSecond) {
    EngineError err;
    if (READ1(in, second, err) != 0) {
      ctx.fail(err, CTX_RDSECOND);
      return false;
    }
    if (second.nrows != n) {
      ctx.fail(kErrNotCompatible);
      return false;
    }
    e = second.ncols;
    out_.arows = second.arows;
    out_.acols = second.acols;
  } else {
    out_.arows = mainLabel_;
    out_.acols = "Groups  ";
  }
  columns_ = e + k;
  if (!out_.allocate(n, columns_)) {
    ctx.fail(kErrMemory, CTX_RDSECOND);
    return false;
  }
  if (hasSecond) {
    if (!ctx.update(kCaptionSecond)) return false;
    second.keepValues = true;
    if (!second.allocate(n, e)) {
      ctx.fail(kErrMemory, CTX_RDSECOND);
      return false;
    }
    EngineError err;
    if (READ24(in, second, Orientation::Straight, &ctx.progress(), err) != 0 || !in.close()) {
      if (err.code == 0) err.set(kErrClose);
      ctx.fail(err, CTX_RDSECOND);
      return false;
    }
    // The second matrix is written again with the groups: its values must come back whole.
    if (!refuseBelowSingle(ctx, second, Orientation::Straight, WhichMatrix::Second)) return false;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < e; ++j)
        copyCell(out_, static_cast<std::size_t>(i) * columns_ + j, second,
                 static_cast<std::size_t>(i) * e + j);
    for (int j = 0; j < e; ++j) {
      out_.colname[j] = second.colname[j];
      out_.vartype[j] = second.vartype[j];
    }
    out_.rowname = second.rowname;
    // A column the run would add under a name the second matrix has already would leave
    // two columns of one name, and a later analysis naming it could take either: the run
    // writes none.
    const int lowest = req_.allLevels ? 2 : req_.level;
    for (int level = req_.level; level >= lowest; --level) {
      const std::string name = groupColumnName(req_.name, req_.allLevels, level);
      for (const std::string& have : second.colname)
        if (sameLetters(have, name)) {
          ctx.fail(kErrNameTwice, 0, 0, name);
          ctx.err.detail = "The second matrix has a column " +
                           std::string(fw::text::trimRight(have)) +
                           " already; choose another group variable name.";
          return false;
        }
    }
  } else {
    out_.rowname = mainNames_;
  }
  next_ = e;
  return true;
}

bool GroupMembership::fill(fw::eng::RunContext& ctx, const Agglomeration& a, int k) {
  if (next_ < 1 || next_ > columns_) {
    ctx.fail(kErrGroupDefinition);
    return false;
  }
  const int col = next_ - 1;
  for (int i = 0; i < a.items(); ++i) {
    if (!a.active(i)) continue;
    a.forEachMember(i, [&](int m) { out_.x(m, col) = static_cast<float>(i + 1); });
  }
  out_.vartype[static_cast<std::size_t>(col)] = 'C';
  out_.colname[static_cast<std::size_t>(col)] = groupColumnName(req_.name, req_.allLevels, k);
  return true;
}

bool GroupMembership::afterCycle(fw::eng::RunContext& ctx, const Agglomeration& a, int k) {
  if (done_) return true;
  if (!started_ && k == req_.level) {
    if (!setUp(ctx, a.items())) return false;
    started_ = true;
  }
  if (started_) ++next_;
  const bool wanted = req_.allLevels ? k <= req_.level : k == req_.level;
  if (!wanted) return true;
  if (!fill(ctx, a, k)) return false;
  if (req_.allLevels && k != 2) return true;
  done_ = true;
  const bool ok = fw::eng::writeMatrix(ctx, fw::files::kTemp2, out_, fw::eng::Orientation::Straight,
                                       true, lastPos_, fw::eng::CTX_WRSECOND);
  out_ = fw::eng::Matrix{};
  return ok;
}

}  // namespace fw::linkage

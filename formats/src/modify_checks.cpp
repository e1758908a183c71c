// The refusals MODIFY makes from what it is given (see modify_checks.h).
#include "fenwix/formats/modify_checks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

#include "fenwix/formats/shortnames.h"

namespace fw::fmt {

using namespace modop;

namespace {

// Every refusal here starts with `afterLines` false; choicesRefusal sets it afterwards from what
// its caller passes. A number of 0 and empty texts stand where a refusal has no position, name or
// detail to give.
ModifyRefusal refusalOf(int code, int number = 0, std::string name = {}, std::string detail = {}) {
  return ModifyRefusal{code, number, std::move(name), std::move(detail), false};
}

// Takes off blanks at the end and nothing else, so that names padded to 8 characters print without
// their padding: "Plot3   " reads "Plot3". A name of blanks alone becomes empty.
std::string_view trimmedRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

const char* matrixWord(const ModifyView& m) { return m.second ? "second" : "main"; }
// What the lines and the items of the held matrix are in the sheet.
const char* lineWord(const ModifyView& m) { return m.transposed ? "column" : "row"; }
const char* itemWord(const ModifyView& m) { return m.transposed ? "row" : "column"; }

// "Row 3 (Plot3)": line `index` (`line`) or item `index`, as the sheet has it.
std::string named(const ModifyView& m, bool line, int index) {
  std::string word = line ? lineWord(m) : itemWord(m);
  // The cast to unsigned char is needed because toupper is undefined for a negative char.
  word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  const auto& names = line ? m.lineNames : m.itemNames;
  return word + " " + std::to_string(index + 1) + " (" +
         std::string(trimmedRight(names[static_cast<std::size_t>(index)])) + ")";
}

// What is wrong with a line of `values` values that a relativization refused.
std::string lineRefusal(int op, int code, int values) {
  // The order of the tests matters: kMaximumRel and kDeviateRel can both come with kEmptyVariable,
  // so the operation is looked at before that code is read as a standard deviation of 0.
  if (code == errc::kZeroSum) return "holds only zeros: the total it is divided by is 0.";
  if (op == kMaximumRel)
    return "holds no value above 0: its maximum, which it is divided by, is 0.";
  if (code == errc::kEmptyVariable)
    return "holds only zeros: its standard deviation, which it is divided by, is 0.";
  return std::string(values < 2 ? "holds one value only" : "holds the same value throughout") +
         ": its standard deviation, which it is divided by, is 0.";
}

// The count checks of a list of chosen names: fewer matches than listed names is a name that
// is not among the items' `names` (58), named with the matrix it was looked for in; more is
// a name that items share (110).
std::optional<ModifyRefusal> choicesRefusal(std::int64_t found,
                                            const std::vector<std::string>& listed,
                                            std::span<const std::string> names, const ModifyView& m,
                                            bool afterLines) {
  // `found` can fall short although every listed name exists: NamedItems counts an item once, so a
  // list with "A" twice against one item "A" gives 1 found for 2 listed. Then `count` stays 0 and
  // the refusal goes out without a detail.
  if (found < static_cast<std::int64_t>(listed.size())) {
    ModifyRefusal r = refusalOf(errc::kChoicesName);
    std::string missing;
    std::size_t count = 0;
    // The names are looked for again one by one, since the caller hands over a total that does not
    // say which of them matched nothing. A missing name listed twice is quoted twice and counted
    // twice.
    for (const std::string& name : listed)
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        missing += (missing.empty() ? "\"" : ", \"") + std::string(trimmedRight(name)) + "\"";
        ++count;
      }
    if (count > 0)
      r.detail = "The list of chosen names (CHOICES.TMP) holds " + missing + ", which " +
                 (count == 1 ? "is not the name of a " : "are not names of any ") + itemWord(m) +
                 (count == 1 ? "" : "s") + " of the " + matrixWord(m) +
                 " matrix (names are compared letter for letter, capitals and blanks "
                 "included).";
    r.afterLines = afterLines;
    return r;
  }
  if (found > static_cast<std::int64_t>(listed.size())) {
    ModifyRefusal r = refusalOf(errc::kNameTwice);
    r.afterLines = afterLines;
    return r;
  }
  return std::nullopt;
}

// Zero is left out because PowerOf keeps it as it is, so a result of 0 there is no loss. For 1e-20
// and a power of 2 the result is near 1e-40, below the smallest normal single of about 1.18e-38,
// and true is returned.
bool powerUnderflows(float v, float p) {
  return v != 0.0f && std::fabs(PowerOf(v, p)) < std::numeric_limits<float>::min();
}

}  // namespace

// Tells whether the sheet's columns become the held lines. Relativizations work along lines, so
// `rowCol` 2 turns the sheet to bring its columns there. The group from kDeleteSparse to kConstant
// works on items, so there it is `rowCol` 1 that turns it, to make items of the rows. The range
// tests depend on the operation codes staying in their order.
bool ModifyTransposed(int op, int rowCol) {
  if (op == kTranspose || op == kSample) return true;
  if (op >= kGeneralRel && op <= kInformationRel) return rowCol == 2;
  if (op >= kDeleteSparse && op <= kConstant) return rowCol == 1;
  return false;
}

// True for the runs that ModifyRunRefusal checks in two passes, the main matrix first and the
// second after it. It reads `rowCol` as given, which is why that function sets it to 1 for a
// sample beforehand.
bool ModifyRowsOfBoth(const ModifySettings& s) {
  return s.which == 2 && s.rowCol == 1 &&
         (s.op == kSample || s.op == kDeleteSparse || s.op == kDeleteNamed);
}

// The engine's lines for the code come first, then the detail, whose lines are split at '\n' and
// each ended with a carriage return and line feed. An empty detail adds nothing, and a '\n' at its
// very end adds no blank line.
std::string ModifyRefusalText(const ModifyRefusal& r) {
  std::string text;
  AppendErrorLines(text, r.code, EngineErrorMessage(r.code), r.number, r.name);
  std::string_view rest = r.detail;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    text += rest.substr(0, nl);
    text += "\r\n";
    // Without this break the last line would be appended forever: npos + 1 wraps round to 0, so
    // nothing would be taken off `rest`.
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return text;
}

// Names are compared as whole strings, blanks included, so each choice is brought to exactly 8
// characters: "Plot3" gains three blanks and "LongName12" is cut to "LongName".
std::string ChoiceName(std::string_view line) {
  std::string name(line.substr(0, 8));
  name.resize(8, ' ');
  return name;
}

// Reads one name a line until `capacity` names are held, the text ends or the end mark '\x1a' is
// met. An empty line is not skipped: it becomes a name of 8 blanks and counts towards the
// capacity.
std::vector<std::string> ChoicesOfText(std::string_view text, int capacity) {
  std::vector<std::string> names;
  while (static_cast<int>(names.size()) < capacity && !text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    const std::size_t z = line.find('\x1a');
    // A mark at the start of a line adds no name. One further along ends the name instead, and the
    // reading stops after that name is stored: "Plot1\r\nPl\x1a" gives two names, the second being
    // "Pl" padded.
    if (z == 0) break;
    if (z != std::string_view::npos) line = line.substr(0, z);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    names.push_back(ChoiceName(line));
    if (z != std::string_view::npos) break;
  }
  return names;
}

// Marks the items that an operation applies to. A list with as many names as there are items
// selects all of them without looking at the names; `compared` is then false and `pairs` stays 0,
// so callers must not hold `pairs` against the list in that case.
std::vector<char> ChoiceTargets(std::span<const std::string> names,
                                const std::vector<std::string>& choices, bool& compared,
                                std::int64_t& pairs) {
  const std::size_t n = names.size();
  compared = choices.size() != n;
  std::vector<char> target(n, compared ? 0 : 1);
  pairs = 0;
  if (!compared) return target;
  for (std::size_t j = 0; j < n; ++j)
    for (const std::string& name : choices)
      if (name == names[j]) {
        target[j] = 1;
        // Each meeting of a listed name with an item counts, so one listed name shared by two
        // items gives 2, which choicesRefusal reports as more matches than names.
        ++pairs;
      }
  return target;
}

// Unlike the pairs of ChoiceTargets, `found` counts items: an item is counted once however often
// the list repeats its name, and two items sharing a listed name count as 2.
std::vector<char> NamedItems(std::span<const std::string> names,
                             const std::vector<std::string>& list, std::int64_t& found) {
  std::vector<char> named(names.size(), 0);
  found = 0;
  for (std::size_t j = 0; j < names.size(); ++j)
    if (std::find(list.begin(), list.end(), names[j]) != list.end()) {
      named[j] = 1;
      ++found;
    }
  return named;
}

// Marks each item with fewer than `n` values other than zero. With `n` 2, an item of 0, 3, 0 has
// one such value and is marked; with `n` 0 or below nothing is marked. Counting stops at `n`, as
// more cannot change the answer.
std::vector<char> SparseItems(const ModifyView& m, int n) {
  std::vector<char> sparse(static_cast<std::size_t>(std::max(m.items, 0)), 0);
  for (int j = 0; j < m.items; ++j) {
    int count = 0;
    for (int i = 0; i < m.lines && count < n; ++i)
      if (m.at(i, j) != 0.0f) ++count;
    if (count < n) sparse[static_cast<std::size_t>(j)] = 1;
  }
  return sparse;
}

// 0 rows asks for a quarter of the `n` rows, with the fraction cut off: 10 gives 2, and 3 gives 0,
// which SampleRefusal then turns down.
int SimpleSampleSize(int rows, int n) {
  return rows == 0 ? static_cast<int>(0.25f * static_cast<float>(n)) : rows;
}

// Zero stays zero whatever the power, even for a power of 0 or below, where pow would give 1 or
// infinity. The sign of other values is dropped: -3 to the power 2 and 3 to the power 2 both give
// 9.
float PowerOf(float x, float p) { return x == 0.0f ? x : std::pow(std::fabs(x), p); }

// Returns the error code for one line, or 0 when the line can be relativized. Operations without a
// case here have no check by line. RelativizeRefusal may still clear a code given for kDeviateRel.
int RelativizedLineRefusal(int op, std::span<const float> x) {
  const auto all = [&x](auto&& pred) { return std::all_of(x.begin(), x.end(), pred); };
  switch (op) {
    case kGeneralRel:
      // Any other line has a total above 0 for a parameter above 0: its largest magnitude
      // over itself is 1.
      return all([](float v) { return v == 0.0f; }) ? errc::kZeroSum : 0;
    case kMaximumRel:
      // Written as "not above 0" rather than "0 or below", so a NaN counts as no maximum too. A
      // line of -2, 0, -1 is refused here although it is not all zeros.
      return all([](float v) { return !(v > 0.0f); }) ? errc::kEmptyVariable : 0;
    case kDeviateRel: {
      // A single value has no spread: refused like a constant line. Distinct singles have
      // distinct decimals, whose spread in double is above 0.
      if (x.size() < 2) return errc::kZeroVariance;
      const float first = x[0];
      if (!all([first](float v) { return v == first; })) return 0;
      // A constant line gets one of two codes: 0, 0, 0 gives kEmptyVariable and 2, 2, 2 gives
      // kZeroVariance. lineRefusal words its text by this difference.
      return first == 0.0f ? errc::kEmptyVariable : errc::kZeroVariance;
    }
    default:
      return 0;
  }
}

// The order of the checks decides which refusal is reported when several apply. Power and log look
// at the values first and the list of names after; the arcsines do it the other way round; the
// underflow of a power comes last.
std::optional<ModifyRefusal> TransformPassRefusal(int op, float p, const ModifyView& m,
                                                  const std::vector<std::string>& choices) {
  bool compared = false;
  std::int64_t pairs = 0;
  const std::vector<char> target = ChoiceTargets(m.itemNames, choices, compared, pairs);
  // The values the transformation refuses: the arcsines' after the names of the list.
  const auto refused = [&]() -> std::optional<ModifyRefusal> {
    const auto r = TransformRefusal(
        op, p, m.lines, m.items, [&m](int i, int j) { return m.at(i, j); }, target);
    if (!r) return std::nullopt;
    ModifyRefusal out = refusalOf(r->code);
    // A row below 0 means that the refusal points at no single value, so there are no names to
    // look up and the code goes out alone.
    if (r->row >= 0)
      out.detail = RefusedValueDetail(*r, lineWord(m),
                                      m.lineNames[static_cast<std::size_t>(r->row)], itemWord(m),
                                      m.itemNames[static_cast<std::size_t>(r->col)], matrixWord(m));
    return out;
  };
  const bool arcsine = op != kPower && op != kLog;
  if (!arcsine)
    if (auto r = refused()) return r;
  // When the names were not compared `pairs` is 0, and the check would take every listed name for
  // a missing one.
  if (compared)
    if (auto r = choicesRefusal(pairs, choices, m.itemNames, m, false)) return r;
  if (arcsine)
    if (auto r = refused()) return r;
  // A power of a value other than zero below single precision's normal numbers, where 0 or a
  // few digits would be written (one beyond its top is refused by the worksheet writer).
  if (op == kPower)
    for (int j = 0; j < m.items; ++j) {
      // Items outside the choice are not transformed, so their values cannot underflow. The search
      // goes item by item, and the refusal carries the number and name of the first item with such
      // a value, counted from 1.
      if (!target[static_cast<std::size_t>(j)]) continue;
      for (int i = 0; i < m.lines; ++i)
        if (powerUnderflows(m.at(i, j), p))
          return refusalOf(errc::kDataUnderflow, j + 1, m.itemNames[static_cast<std::size_t>(j)]);
    }
  return std::nullopt;
}

std::optional<ModifyRefusal> RelativizeRefusal(int op, float relP, const ModifyView& m) {
  // A parameter of 0 has no root 1/p: refused like a negative one.
  if (op == kGeneralRel && relP <= 0.0f) return refusalOf(errc::kParameterNotPositive);
  // These three need at least one value above 0 somewhere in the matrix; one is enough, and a
  // single line without any is not refused by this test.
  if (op == kBinaryMedianRel || op == kUbiquityRel || op == kInformationRel)
    if (std::none_of(m.x.begin(), m.x.end(), [](float v) { return v > 0.0f; }))
      return refusalOf(errc::kNoPositive);
  // For kGeneralRel a parameter of exactly 2 lets negative values through, as their squares are
  // positive; with any other parameter one negative value refuses the whole matrix.
  if (op == kUbiquityRel || op == kInformationRel || (op == kGeneralRel && relP != 2.0f))
    if (std::any_of(m.x.begin(), m.x.end(), [](float v) { return v < 0.0f; }))
      return refusalOf(errc::kNegativeData);
  for (int i = 0; i < m.lines; ++i) {
    const std::size_t first = static_cast<std::size_t>(i) * static_cast<std::size_t>(m.items);
    int code = RelativizedLineRefusal(op, m.x.subspan(first, static_cast<std::size_t>(m.items)));
    // A line of one single throughout has a spread where its values as typed differ.
    if (code != 0 && op == kDeviateRel && m.typed && m.items > 1)
      for (int j = 1; j < m.items && code != 0; ++j)
        if (m.typed(first + static_cast<std::size_t>(j)) != m.typed(first)) code = 0;
    // The first refused line ends the search. Its number is given from 1, and the detail joins its
    // place in the sheet with the reason from lineRefusal.
    if (code != 0)
      return refusalOf(code, i + 1, m.lineNames[static_cast<std::size_t>(i)],
                       named(m, true, i) + " of the " + matrixWord(m) + " matrix " +
                           lineRefusal(op, code, m.items));
  }
  return std::nullopt;
}

// Checks that each sample unit holds some species. With `rowCol` 1 the units are the items of the
// held matrix, otherwise its lines, and the value is read with its indices swapped to suit. The
// first unit without a value above 0 is reported; a matrix without species refuses at its first
// unit.
std::optional<ModifyRefusal> BealsRefusal(int rowCol, const ModifyView& m) {
  const bool unitsAreRows = rowCol != 1;
  const int units = unitsAreRows ? m.lines : m.items;
  const int species = unitsAreRows ? m.items : m.lines;
  for (int u = 0; u < units; ++u) {
    bool any = false;
    for (int k = 0; k < species && !any; ++k) any = (unitsAreRows ? m.at(u, k) : m.at(k, u)) > 0.0f;
    if (any) continue;
    const auto& names = unitsAreRows ? m.lineNames : m.itemNames;
    return refusalOf(errc::kEmptyVariable, u + 1, names[static_cast<std::size_t>(u)],
                     named(m, unitsAreRows, u) + " of the " + matrixWord(m) +
                         " matrix, a sample unit, holds no species (no value above 0): its "
                         "smoothed values are divided by its number of species.");
  }
  return std::nullopt;
}

// `list` holds the names to delete, either typed by the user (`byList`) or gathered from the
// sparse items. An empty list is an error in the first case; in the second it means that nothing
// is sparse, and it passes as long as the matrix has items.
std::optional<ModifyRefusal> DeletionRefusal(bool byList, const std::vector<std::string>& list,
                                             const ModifyView& m) {
  if (byList && list.empty()) return refusalOf(errc::kUnknownOption);
  std::int64_t found = 0;
  NamedItems(m.itemNames, list, found);
  // A matrix without rows or columns is no matrix: nothing is written and none is offered.
  if (found >= m.items) return refusalOf(errc::kTooSmall);
  // Reached with at least one item left over. Two items named "A" and a list of one "A" give 2
  // found for 1 listed, refused as a name that items share.
  return choicesRefusal(found, list, m.itemNames, m, true);
}

std::optional<ModifyRefusal> ConstantRefusal(const std::vector<std::string>& choices,
                                             const ModifyView& m) {
  // A list as long as the items is every item, each by its own name.
  const bool all = choices.size() == m.itemNames.size();
  const std::vector<std::string> listed =
      all ? std::vector<std::string>(m.itemNames.begin(), m.itemNames.end()) : choices;
  // Counted as pairs: with every item chosen, distinct names give one pair each and pass, while
  // two items both named "A" give 4 pairs for 2 names and are refused.
  std::int64_t pairs = 0;
  for (const std::string& item : m.itemNames)
    pairs += std::count(listed.begin(), listed.end(), item);
  return choicesRefusal(pairs, listed, m.itemNames, m, true);
}

// `n` is the number of rows to draw from. A simple sample must keep between 1 and `n` of them
// after the default quarter is worked out; the refusal carries the number of the option at fault.
std::optional<ModifyRefusal> SampleRefusal(const ModifySettings& s, int n) {
  if (s.stratified == 0) {
    const int keep = SimpleSampleSize(s.rowsSimple, n);
    if (keep < 1 || keep > n) return refusalOf(errc::kReadOptions, s.rowsSimpleItem);
    return std::nullopt;
  }
  // A negative target cannot be met by any number of passes.
  if (s.rowsStrata < 0) return refusalOf(errc::kReadOptions, s.rowsStrataItem);
  return std::nullopt;
}

std::optional<ModifyRefusal> RowsRefusal(int mainRows, int secondRows) {
  if (mainRows == secondRows) return std::nullopt;
  return refusalOf(errc::kNotCompatible);
}

// Gives each appended column its place in the joined matrix: that of the main column with the same
// short name, or a new one after the main columns. Main A, B with appended B, C, D gives `into` 1,
// 2, 3 and `added` 2.
AppendedColumns AppendColumns(std::span<const std::string> mainNames,
                              std::span<const std::string> appendedNames) {
  AppendedColumns c;
  const int columns = static_cast<int>(mainNames.size());
  c.into.assign(appendedNames.size(), -1);
  std::vector<int> from(mainNames.size(), -1);  // the appended column of each main one
  // `first` and `second` are positions among the main columns when `ofMain` is true and among the
  // appended ones when it is false. `into` is filled only as far as the clash.
  const auto twice = [&c](const std::string& name, int first, int second, bool ofMain) {
    c.refusal = refusalOf(errc::kNameTwice, 0, name);
    c.first = first;
    c.second = second;
    c.ofMain = ofMain;
    return c;
  };
  for (int k = 0; k < static_cast<int>(appendedNames.size()); ++k) {
    const std::string& name = appendedNames[static_cast<std::size_t>(k)];
    int& target = c.into[static_cast<std::size_t>(k)];
    for (int j = 0; j < columns; ++j) {
      if (!fw::text::sameShortName(name, mainNames[static_cast<std::size_t>(j)])) continue;
      // The search goes on after a first match so that an appended name fitting two main columns
      // is refused rather than joined to the first of them.
      if (target >= 0) return twice(name, target, j, true);
      target = j;
    }
    if (target < 0) {
      target = columns + c.added++;
      continue;
    }
    int& other = from[static_cast<std::size_t>(target)];
    // Two appended columns may not go into one main column; `from` remembers which came first.
    if (other >= 0) return twice(name, other, k, false);
    other = k;
  }
  return c;
}

namespace {

// A sheet in the layout MODIFY holds it in for an operation.
struct Held {
  Held(const ModifySheet& sheet, bool inTransposed, bool ofSecond)
      : lines(inTransposed ? sheet.cols : sheet.rows),
        items(inTransposed ? sheet.rows : sheet.cols),
        transposed(inTransposed),
        second(ofSecond) {
    if (!transposed) {
      x = sheet.x;
    } else {
      x.resize(sheet.x.size());
      for (int i = 0; i < lines; ++i)
        for (int j = 0; j < items; ++j)
          x[static_cast<std::size_t>(i) * static_cast<std::size_t>(items) +
            static_cast<std::size_t>(j)] =
              sheet.x[static_cast<std::size_t>(j) * static_cast<std::size_t>(sheet.cols) +
                      static_cast<std::size_t>(i)];
    }
    lineNames = transposed ? sheet.colNames : sheet.rowNames;
    itemNames = transposed ? sheet.rowNames : sheet.colNames;
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // The view's values point into this object's own `x`, so the object must outlive any view taken
  // of it.
  ModifyView view() const {
    ModifyView v;
    v.x = x;
    v.lines = lines;
    v.items = items;
    v.lineNames = lineNames;
    v.itemNames = itemNames;
    v.transposed = transposed;
    v.second = second;
    return v;
  }

  int lines, items;
  bool transposed, second;
  std::vector<float> x;
  std::vector<std::string> lineNames, itemNames;
};

// The signs are tested first because a negative count would turn into a huge size in the casts.
// Held and the checks index values and names by these counts without testing them again.
bool complete(const ModifySheet& s) {
  return s.rows >= 0 && s.cols >= 0 &&
         s.x.size() == static_cast<std::size_t>(s.rows) * static_cast<std::size_t>(s.cols) &&
         s.rowNames.size() == static_cast<std::size_t>(s.rows) &&
         s.colNames.size() == static_cast<std::size_t>(s.cols);
}

}  // namespace

// Runs the check that belongs to the operation on each matrix concerned and returns the first
// refusal. nullopt means that none was found, which includes the cases where a check could not be
// made: a sheet is absent or its sizes disagree, or the selection or appended names it needs were
// not given.
std::optional<ModifyRefusal> ModifyRunRefusal(
    const ModifySettings& settings, const ModifySheet* main, const ModifySheet* second,
    const std::optional<std::vector<std::string>>& selection,
    const std::vector<std::string>* appendedNames) {
  ModifySettings s = settings;
  if (s.op == kSample) s.rowCol = 1;
  const bool both = ModifyRowsOfBoth(s);
  if ((main && !complete(*main)) || (second && !complete(*second))) return std::nullopt;
  std::vector<char> marks;  // the first pass's deletions, by position
  for (int pass = 0; pass < (both ? 2 : 1); ++pass) {
    // One pass takes the second matrix when `which` is 1 and the main one otherwise. With two
    // passes the first is the main matrix, so a refusal there hides any of the second.
    const bool secondMatrix = pass == 1 || s.which == 1;
    const ModifySheet* sheet = secondMatrix ? second : main;
    if (!sheet) return std::nullopt;
    std::vector<std::string> choices;
    if (selection)
      choices = [&] {
        // The selection is written out as the text of a list and read back, so its names are cut
        // and padded to 8 characters and limited in number by the longer side of the sheet, just
        // as ChoicesOfText does for a file.
        std::string text;
        for (const std::string& item : *selection) text += item + "\r\n";
        text += '\x1a';
        return ChoicesOfText(text, std::max(sheet->rows, sheet->cols));
      }();
    const Held h(*sheet, ModifyTransposed(s.op, s.rowCol), secondMatrix);
    const ModifyView m = h.view();
    // `main` cannot be null here: two passes need `which` 2, so this pass has already taken `main`
    // as its sheet. The row counts must agree before anything else, since the sparse marks are
    // carried over by position.
    if (pass == 0 && both) {
      if (!second) return std::nullopt;
      if (auto r = RowsRefusal(main->rows, second->rows)) return r;
    }
    std::optional<ModifyRefusal> r;
    switch (s.op) {
      case kPower:
      case kLog:
      case kArcsine:
      case kArcsineSqrt:
        if (!selection) return std::nullopt;
        r = TransformPassRefusal(s.op, s.powerP, m, choices);
        break;
      case kBeals:
        r = BealsRefusal(s.rowCol, m);
        break;
      case kGeneralRel:
      case kMaximumRel:
      case kMeanRel:
      case kDeviateRel:
      case kBinaryMeanRel:
      case kRankRel:
      case kBinaryMedianRel:
      case kUbiquityRel:
      case kInformationRel:
        r = RelativizeRefusal(s.op, s.relP, m);
        break;
      case kDeleteSparse: {
        // The second pass keeps the marks of the first. If row 2 of the main matrix is sparse, row
        // 2 of the second is deleted with it, whatever it holds, and the list is built from the
        // second matrix's own name for that row.
        if (pass == 0) marks = SparseItems(m, s.nValue);
        std::vector<std::string> list;
        for (int j = 0; j < m.items && j < static_cast<int>(marks.size()); ++j)
          if (marks[static_cast<std::size_t>(j)])
            list.push_back(m.itemNames[static_cast<std::size_t>(j)]);
        r = DeletionRefusal(false, list, m);
        break;
      }
      case kDeleteNamed:
        if (!selection) return std::nullopt;
        r = DeletionRefusal(true, choices, m);
        break;
      case kConstant:
        if (!selection) return std::nullopt;
        r = ConstantRefusal(choices, m);
        break;
      case kAppend:
        if (!appendedNames) return std::nullopt;
        r = AppendColumns(m.itemNames, *appendedNames).refusal;
        break;
      case kSample:
        // The sample was checked in the first pass, and the row counts were found equal there, so
        // the second has nothing to add.
        if (pass == 1) break;
        // A sample holds the sheet transposed, so `m.items` is its number of rows.
        r = SampleRefusal(s, m.items);
        // The strata of the main matrix's rows are read from the second matrix.
        if (!r && s.stratified != 0 && !secondMatrix && second)
          r = RowsRefusal(m.items, second->rows);
        break;
      default:
        break;
    }
    if (r) return r;
  }
  return std::nullopt;
}

}  // namespace fw::fmt

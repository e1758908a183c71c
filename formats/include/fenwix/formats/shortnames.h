// Names of rows and columns as the analyses keep them: 8 characters. A file brought in
// may hold longer names, and two of them may agree in their first 8 characters
// (Agrostis_capillaris, Agrostis_stolonifera); cut to 8 they would become one name. Every
// import gives such names short names of their own in one way, so that a user can follow
// them from the report back to the file: a name that fits stays as it is; a longer name
// is cut to 8 characters when no other name of the file cuts to the same and no name of
// the file is that cut already; otherwise its first characters are followed by a tilde
// and a number (Agrost~1, Agrost~2), the numbers counted in the order in which the names
// first appear and passing over any name the file holds already. A name given again (equal
// to an earlier one once the blanks around it are set aside, as "Poa" and " Poa ": the
// program reads a worksheet's names so, and the worksheet writer drops leading blanks) is
// another row or column all the same: the first keeps the short name it gets by the rule
// above, and each later one gets its first characters, a tilde and the next number of them
// (Poa~1), after every other name has its own. The same list in the same order gives the
// same names, and a list without such repeats gives the names it gave before.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fw::text {

inline constexpr std::size_t kShortNameWidth = 8;

struct ShortenedName {
  std::string full;       // the name as the file holds it (without the blanks around it)
  std::string shortName;  // its short name (without trailing blanks)
  // A name given again: its place in the list and the place of the name it repeats (both
  // from 1); 0 for a name shortened for its length.
  std::size_t at = 0, firstAt = 0;
  bool repeat() const { return at != 0; }
};

// The names an import shortened, of its rows and of its columns.
struct ShortenedNames {
  std::vector<ShortenedName> rows, cols;
  bool empty() const { return rows.empty() && cols.empty(); }
};

// The short names of `names`, one for each, without the blanks around them (the blanks and
// control characters around the names themselves are not part of them), no two of them one
// name to the analyses
// (sameShortName). `shortened`, when given, receives every distinct name shortened for its
// length beside its short name, each once, in the order of first appearance, then every
// name given again with its new name and places, in the order of the list.
std::vector<std::string> uniqueShortNames(const std::vector<std::string>& names,
                                          std::vector<ShortenedName>* shortened = nullptr);

// The report lines of the shortened names of one side ("Row names", "Column names", or
// another "... names"): for the names shortened for their length a head line and one line
// each, the short name in 10 columns then the full name; for the names given again a head
// line and one line each, the new name in 10 columns, the name, and the two places, named
// by the side's word ("column 3, the name of column 1").
std::vector<std::string> shortenedReport(std::string_view side,
                                         const std::vector<ShortenedName>& shortened);

// The name of the column of group level k that the cluster analysis writes when it writes
// every level: `name` cut short where needed and followed by the digits of k, in 8
// characters (Clust, 4: Clust4; Clusters, 12: Cluste12), padded with blanks to 8.
std::string levelColumnName(std::string_view name, int k);

// Whether two names are one name to the analyses, as the program checks a matrix's names:
// equal in their first 8 characters once the blanks and control characters around them are
// set aside (letter case counts).
bool sameShortName(std::string_view a, std::string_view b);

// What sameShortName compares of a name (a view into it): two names are one name to the
// analyses exactly when their keys are equal, so a list of names can be checked by its keys.
std::string_view shortNameKey(std::string_view name);

// A name typed for a worksheet (UTF-8, as a dialog gives it) as the worksheet holds it:
// trimmed, in the worksheets' character set, at most 8 characters. A name that is
// blank, holds a character the set lacks or is longer is refused, by name: a name typed
// for new columns (the score dialogs) is the user's to shorten, so none is cut behind their
// back. With `cutToWidth` a longer name is cut to its first 8 characters instead, as the
// setup dialogs store the entity and group names they ask for.
struct TypedName {
  std::string bytes;    // the worksheet bytes (when accepted)
  std::string refusal;  // the message (UTF-8) when refused
  bool ok() const { return refusal.empty(); }
};
TypedName typedWorksheetName(std::string_view utf8, bool cutToWidth = false);

// The refusal (UTF-8) of the first of `names` (worksheet bytes) that is one name with an
// earlier one of them or with one of `taken`, the names the worksheet `where` holds
// already; empty when every name is its own.
std::string nameClash(const std::vector<std::string>& names, const std::vector<std::string>& taken,
                      std::string_view where);

}  // namespace fw::text

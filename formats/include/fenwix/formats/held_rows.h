// Tables with one row for each member of an enumeration, held to it by the compiler. The
// members are recognised by a switch over the enumeration without a default (`isMember`),
// which the build holds to the enumeration itself (-Werror=switch: a member without its case,
// or a case of no member, does not compile); a table checked here in a static_assert then
// holds one row for each member the switch recognises and for no other value, so that a
// member added, dropped or renamed in one place and not the others does not compile.
#pragma once

#include <cstddef>
#include <span>

namespace fw::held {

// The values an enumeration checked here may take: its members lie in 0 .. kValueLimit-1.
inline constexpr int kValueLimit = 256;

// Whether `rows` hold exactly one row for each member of E (its `key`), and none for a value
// that is no member.
template <class E, class Row>
constexpr bool oneRowEach(std::span<const Row> rows, E Row::*key, bool (*isMember)(E)) {
  for (const Row& r : rows)
    if (!isMember(r.*key)) return false;
  for (int v = 0; v < kValueLimit; ++v) {
    const E e = static_cast<E>(v);
    int count = 0;
    for (const Row& r : rows) count += r.*key == e ? 1 : 0;
    if (count != (isMember(e) ? 1 : 0)) return false;
  }
  return true;
}

// Whether row i names member i, for a table indexed by the members' values 0, 1, 2, ..., with
// one row for each.
template <class E, class Row>
constexpr bool rowsInMemberOrder(std::span<const Row> rows, E Row::*key, bool (*isMember)(E)) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (static_cast<std::size_t>(rows[i].*key) != i) return false;
  return oneRowEach(rows, key, isMember);
}

// The number of members of E.
template <class E>
constexpr int memberCount(bool (*isMember)(E)) {
  int n = 0;
  for (int v = 0; v < kValueLimit; ++v) n += isMember(static_cast<E>(v)) ? 1 : 0;
  return n;
}

}  // namespace fw::held

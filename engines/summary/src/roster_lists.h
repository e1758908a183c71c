// The species lists of the species list engine, in fixed columns: the list line
// (number, code name, full name, value, count, percentage, each only when asked
// for), the lists per sample unit, the list for the combined sample units and the
// list broken down by groups. Species run in the order of the species file.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/engine/groups.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/species.h"
#include "fenwix/engine/steptick.h"
#include "fenwix/engine/typed_values.h"
#include "fenwix/formats/format.h"

namespace fw::summary::roster {

// Which fields and statistics the lists show.
struct ListFlags {
  bool number = false;    // N: code number of the species-file entry
  bool code = false;      // C: code name as the matrix holds it
  bool fullName = false;  // F: full name of the species-file entry
  bool value = false;     // V: abundance in a sample unit
  bool average = false;   // A: average over the sample units
  bool count = false;     // K: sample units in which the species occurs
  bool percent = false;   // P: that count in percent of the sample units
};

inline constexpr int kLineWidth = 70;

// LISTLINE: the enabled fields in order (I4 and a blank, A8 and a blank, A30 and a
// blank, F8.3 and a blank, I5 and a blank, F6.2 and a blank). `showValue` is V in
// lists per sample unit and A in combined and grouped lists.
std::string listLine(const ListFlags& f, bool showValue, std::string_view code, int number,
                     std::string_view fullName, double value, int count, float percent);

// The matrix, its orientation and the species in species-file order.
struct Lists {
  const eng::Matrix* m = nullptr;
  bool rowsAreSpecies = false;
  std::vector<int> order;  // matrix species (0-based row or column), in species-file order
  std::vector<int> entry;  // for each matrix species, its species-file entry (0-based)
  const eng::SpeciesList* file = nullptr;
  ListFlags flags;
  std::string description;  // 80 characters
  std::string groupName;    // the break-down variable (8 characters)
  bool breakDown = false;

  int species() const { return rowsAreSpecies ? m->nrows : m->ncols; }
  int units() const { return rowsAreSpecies ? m->ncols : m->nrows; }
  // The value as typed (typed_values.h).
  double value(int species, int unit) const {
    return rowsAreSpecies ? eng::typedValue(*m, species, unit) : eng::typedValue(*m, unit, species);
  }
  const std::string& speciesName(int s) const {
    return rowsAreSpecies ? m->rowname[s] : m->colname[s];
  }
  const std::string& unitName(int u) const {
    return rowsAreSpecies ? m->colname[u] : m->rowname[u];
  }
};

// How a list ended: written, ended early with its note (no completion line), or
// cancelled through the tick.
enum class ListEnd : int { Written = 0, EndedEarly = 1, Cancelled = 2 };

// One list per sample unit (the aggregate flags are not used).
ListEnd writeUnitLists(eng::TextOut& out, const Lists& l, const eng::StepTick& tick);
// One list over all sample units.
ListEnd writeCombinedList(eng::TextOut& out, const Lists& l, const eng::StepTick& tick);
// One line per species with the statistics of every group side by side.
ListEnd writeGroupedList(eng::TextOut& out, const Lists& l, const eng::GroupAllocation& groups,
                         const eng::StepTick& tick);

}  // namespace fw::summary::roster

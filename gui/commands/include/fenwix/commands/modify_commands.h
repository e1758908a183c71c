// The Modify Data menu's commands: transformations, relativizations, Beals smoothing,
// matrix multiplication, appending, transposing, deleting rows or columns, constants,
// random samples and shuffling. Each sets the matrix it works on ("ModifyOption"), shows
// its dialogs, guards the Result window (and for a graph-file product the Row window),
// and hands MODIFY, PRODUCT or JUMBLE to the runner with the operation code in
// "TransOption"; the runner offers the changed matrix. The names marked in a selection
// list go to the runner as the run's selection (CHOICES.TMP).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fenwix/commands/command_host.h"
#include "fenwix/dialogs/modify_forms.h"
#include "fenwix/formats/modify_checks.h"

namespace fw::commands {

// "TransOption" codes of MODIFY.
namespace trans {
inline constexpr std::uint16_t kPower = 1;
inline constexpr std::uint16_t kLog = 2;
inline constexpr std::uint16_t kArcsine = 3;
inline constexpr std::uint16_t kArcsineSqrt = 4;
inline constexpr std::uint16_t kPresenceAbsence = 5;  // a menu tag: runs as kPower with p = 0
inline constexpr std::uint16_t kBeals = 6;
inline constexpr std::uint16_t kGeneralRelativization = 7;
inline constexpr std::uint16_t kTranspose = 18;
inline constexpr std::uint16_t kRandomSample = 19;
inline constexpr std::uint16_t kDeleteFewerThanN = 20;
inline constexpr std::uint16_t kDeleteMarked = 21;
inline constexpr std::uint16_t kConstant = 22;
inline constexpr std::uint16_t kAppend = 24;
}  // namespace trans

// MODIFY's settings for operation `code` as it reads them from the options file the program
// writes from `o`; none when it could not read one that the operation uses.
std::optional<fmt::ModifySettings> ModifySettingsOf(const model::AnalysisOptions& o, int code);

// Where the Modify Data commands work: a matrix (main or second) or, where the menu
// offers it, both.
enum class ModifyTarget : int { Main = 0, Second = 1, Both = 2 };

// The marks of the matrices' row and column name lists. Marks stay with a list, and
// preselect the next dialog on it, for as long as the list holds the same names.
class SelectionMarks {
 public:
  // The marks one kind of list dialog left on a matrix's names, one per name; all clear
  // when the names changed since. Each kind keeps its own, and within a kind each command
  // (`command`, a transformation's tag): the columns marked for a deletion never
  // preselect a transformation, nor those of a log transformation a power transformation.
  std::vector<bool>& Of(dialogs::SelectionListKind kind, gui::ChildKind matrix, bool columns,
                        const text::SheetTexts& names, int command = 0);
  // The worksheet bytes of the names whose mark is set, for the engine's selection.
  static std::vector<std::string> Marked(const text::SheetTexts& names,
                                         const std::vector<bool>& marks);

 private:
  struct List {
    text::SheetTexts names;
    std::vector<bool> marks;
  };
  std::map<std::tuple<int, int, int, bool>, List> lists_;
};

// What the Modify Data commands need beyond the file commands.
class ModifyCommandHost : public FileCommandHost {
 public:
  virtual SelectionMarks& Marks() = 0;
  // The row filter's remembered criterion.
  virtual dialogs::RowFilterMemory FilterMemory() = 0;
};

// Transformations of the main or second matrix.
void PowerTransformationClick(ModifyCommandHost& host, gui::ChildKind matrix);
void LogTransformationClick(ModifyCommandHost& host, gui::ChildKind matrix);
void PresenceAbsenceClick(ModifyCommandHost& host, gui::ChildKind matrix);
// `tag`: trans::kArcsine or trans::kArcsineSqrt.
void TransArcClick(ModifyCommandHost& host, gui::ChildKind matrix, int tag);
// Relativizations: the general one, and the named ones by their tag (8, 10 to 16).
void GeneralRelativeClick(ModifyCommandHost& host, gui::ChildKind matrix);
void RelOptionsClick(ModifyCommandHost& host, gui::ChildKind matrix, int tag);
// Beals smoothing of the main matrix.
void BealsSmoothingClick(ModifyCommandHost& host);
void MultiplyMatrixClick(ModifyCommandHost& host);
void AppendMatrixClick(ModifyCommandHost& host);
void TransposeMatrixClick(ModifyCommandHost& host, gui::ChildKind matrix);
// Delete Rows (`columns` false; main, second or both) and Delete Columns (main or second).
void DeleteNClick(ModifyCommandHost& host, ModifyTarget target, bool columns);
void DeleteSClick(ModifyCommandHost& host, ModifyTarget target, bool columns);
// Delete Rows filtered by the main or second matrix.
void DeleteFClick(ModifyCommandHost& host, ModifyTarget target, gui::ChildKind filter);
void MultiplyOrAddAConstantClick(ModifyCommandHost& host, gui::ChildKind matrix);
void RandomSampleClick(ModifyCommandHost& host, ModifyTarget target);
void ShuffleDataClick(ModifyCommandHost& host, gui::ChildKind matrix);

}  // namespace fw::commands

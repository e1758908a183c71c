// The frame every analysis command shares: the run description, the messages, and the
// preconditions (the second matrix open, the rows of the two matrices corresponding, the
// graph files holding three axes). A cancelled dialog ends a command silently; values
// that dialogs earlier in the chain stored on OK stay stored.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "fenwix/commands/command_host.h"
#include "fenwix/dialogs/group_forms.h"
#include "fenwix/dialogs/modify_fields.h"

namespace fw::commands {

// A message box through the host's message seam.
void Inform(CommandHost& host, const std::string& text, gui::MsgIcon icon,
            gui::MsgButtons buttons = gui::MsgButtons::Ok, int helpContext = 0);

// Makes a dialog of the chain, gives it `caption` when that is not empty, runs it through
// the dialog seam; true on OK.
template <class Form, class... Args>
bool ShowForm(CommandHost& host, const QString& caption, Args&&... args) {
  Form form(host.Dialogs(), std::forward<Args>(args)..., host.DialogParent());
  if (!caption.isEmpty()) form.setWindowTitle(caption);
  return host.Seams().dialogs->Run(form) == gui::mrOk;
}

// A matrix window's counts and entity names, as the dialogs show them.
dialogs::MatrixShape ShapeOf(const gui::TChildParams& r);

// A refusal of a chosen file with the choice to pick again (Yes); true to choose again.
bool ChooseAgain(CommandHost& host, const std::string& question);
// Has the file dialog of `spec` ask `refusal` of the chosen file (empty: taken) before its own
// question about replacing an existing file; Yes to the refusal keeps the dialog open.
void RefuseInDialog(CommandHost& host, gui::FileDialogSpec& spec,
                    std::function<std::string(const std::string&)> refusal);

// The files the run of `request` writes in the working folder as the program's own (its report,
// its outputs, the work copies: model::runWrittenNames), checked against a file of the user's
// there that the disk takes for one of them under another spelling (a disk that ignores letter
// case: model::otherSpelling). Every command that runs an engine makes it first, before any
// question of its own, and CheckWrittenNames makes it again; a command whose engine depends
// on a format makes it once the format is chosen. The names of the open matrices the run reads
// are checked with it (CommandHost::ReadNamesTellApart), so that a clash is told before the
// first question and not after the last; an import or an export is left to its run, whose
// dialog says which it is. Last, what refuses the run whatever the user answers (its engine
// missing, the working folder lost: CommandHost::RunPossible). False, the user told why, when
// refused.
bool CheckRunFolder(CommandHost& host, const model::RunRequest& request);
// The same check for `names` that a command writes in the working folder outside a run (the
// wizard's log, the advisor's profile): `what` would replace the user's file, and `notDone`
// ends the refusal.
bool CheckOwnNames(CommandHost& host, const std::vector<std::string>& names, std::string_view what,
                   std::string_view notDone);

// The files a run writes through its options (an export, the distance matrix's spreadsheet,
// the score files) checked against every file it reads and every file the program holds, as
// soon as the command knows them and before it asks anything more: a refused run is told
// before the user answers a question for nothing. `options` are the options the run will
// have, when the command sets some itself after its questions (the host's when null). The
// user is told why and none is returned when a name is refused.
std::optional<WrittenNamesChecked> CheckWrittenNames(
    CommandHost& host, const model::RunRequest& request,
    const model::AnalysisOptions* options = nullptr);

// The guards of the run of `request`, in the order that loses nothing: first the checks
// that can refuse it (CommandHost::RunChecks), then the save questions of the Result window
// (unless `result` is false: the run writes no report) and, when the run writes or replaces
// the graph score files, of the graph Row and Col windows. False when the run is refused or
// the user cancelled. `refusal`, when given, says why the engine would refuse the run of the
// matrices as they are once their edits are settled (empty: it would not): asked after the
// checks and before the save questions, so that no answer is asked for a run that is refused.
bool GuardRun(CommandHost& host, const model::RunRequest& request, bool result = true,
              const std::function<std::string()>& refusal = {});

// True when the second matrix is open; otherwise "Second matrix required for this
// analysis." (information, OK and Help with the command's help context).
bool OpenSecondMatrix(CommandHost& host, int helpContext);
// The rows of the two matrices correspond (warnings per differing row do not end it).
bool StandsMatch(CommandHost& host);
// The graph Row file, and the Col file when its window is open, hold three axes.
bool Graph3Axes(CommandHost& host);

// The matrix "MRPPGroupingMatrix" names (1 the second, else the main) and what the
// grouping-variable dialogs show of it.
gui::ChildKind GroupingMatrix(CommandHost& host);
dialogs::GroupingMatrixInfo GroupingInfo(CommandHost& host);
// The grouping-variable step of the group tests and the broken-down summaries: clears the
// pick list, lets the user choose a variable of the grouping matrix (stored as
// "MRPPVarName", which the engines read), and warns of one that is not categorical ("C");
// false when the dialog or the warning is cancelled.
bool GroupingVariableStep(CommandHost& host, const QString& variableCaption,
                          const QString& warningCaption, dialogs::GroupingChoice& choice);

}  // namespace fw::commands

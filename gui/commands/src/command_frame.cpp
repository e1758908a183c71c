// The command frame (see command_frame.h).
#include "fenwix/commands/command_frame.h"

#include <exception>
#include <new>
#include <vector>

#include "fenwix/dialogs/command_checks.h"
#include "fenwix/dialogs/describe_form.h"
#include "fenwix/dialogs/dialog_messages.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/run_names.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/workfiles.h"

namespace fw::commands {

// The button pressed is discarded, so this suits messages that need no answer; ChooseAgain is the
// form for a question.
void Inform(CommandHost& host, const std::string& text, gui::MsgIcon icon, gui::MsgButtons buttons,
            int helpContext) {
  host.Seams().messages->Show(QString::fromStdString(text), icon, buttons, helpContext);
}

// An empty string means the work finished, otherwise the text tells why it stopped. The bad_alloc
// handler must stay ahead of the std::exception one, which is its base class and would otherwise
// take it.
std::string RunCaught(const std::function<void()>& work) {
  try {
    work();
    return {};
  } catch (const std::bad_alloc&) {
    return "There was not enough memory to finish.";
  } catch (const std::exception& e) {
    return std::string("The work stopped with an error: ") + e.what();
  } catch (...) {
    return "The work stopped with an unexpected error.";
  }
}

// The unnamed parameter is not read. It makes the caller hold the result of a passed
// CheckWrittenNames before the description can be asked.
bool CommandHost::GetDescription(const QString& caption, const WrittenNamesChecked&) {
  return dialogs::GetDescription(Dialogs(), *Seams().dialogs, caption, DialogParent());
}

dialogs::MatrixShape ShapeOf(const gui::TChildParams& r) {
  return {r.NumRows, r.NumCols, r.RowEntity, r.ColEntity};
}

// True only for Yes; any other answer counts as giving up.
bool ChooseAgain(CommandHost& host, const std::string& question) {
  return host.Seams().messages->Show(QString::fromStdString(question), gui::MsgIcon::Warning,
                                     gui::MsgButtons::YesCancel,
                                     model::kReservedNameHelpContext) == gui::mrYes;
}

void RefuseInDialog(CommandHost& host, gui::FileDialogSpec& spec,
                    std::function<std::string(const std::string&)> refusal) {
  // The closure keeps a reference to the host, so the host must outlive the spec. An accepted path
  // gives mrOk, a refused one mrYes when the user wants to pick again and mrCancel when not.
  spec.check = [&host, refusal = std::move(refusal)](const QString& path) {
    const std::string why = refusal(path.toStdString());
    if (why.empty()) return static_cast<int>(gui::mrOk);
    return static_cast<int>(ChooseAgain(host, why) ? gui::mrYes : gui::mrCancel);
  };
}

namespace {

// The run replaces the graph score files the Row and Col windows may show: it writes them,
// or they go with its report.
bool ReplacesGraphFiles(const model::RunRequest& request) {
  // An expected graph file settles the answer; otherwise the names the run replaces are searched
  // for either score file.
  if (request.expectGraphFiles) return true;
  for (const std::string& n : model::replacedCompanions(request))
    if (n == files::kGraphRow || n == files::kGraphCol) return true;
  return false;
}

// Why a file the run writes through its options (an export, the distance matrix's
// spreadsheet, the score files) may not be written: the one check of written names against
// every file the run reads and every file the program holds. Empty when all may be.
std::string WrittenNamesRefusal(CommandHost& host, const std::string& engine,
                                const model::AnalysisOptions& options) {
  // The check gathers two lists: the files of the open matrices, each with a label such as "the
  // ... matrix" for the message, and the names held by the save guard. A matrix without a file
  // name adds nothing.
  model::WrittenNameCheck check;
  check.startIn = host.StartInFolder();
  for (const gui::ChildKind kind : {gui::ChildKind::Main, gui::ChildKind::Second})
    if (host.IsOpen(kind) && !host.Child(kind).FileName.empty())
      check.reads.push_back(
          {host.Child(kind).FileName, "the " + host.Child(kind).Name + " matrix"});
  const model::SaveNameGuard guard = host.SaveGuard();
  check.held.windows.assign(guard.Held().begin(), guard.Held().end());
  return model::WrittenNameRefusal(engine, options, check);
}

}  // namespace

bool CheckOwnNames(CommandHost& host, const std::vector<std::string>& names, std::string_view what,
                   std::string_view notDone) {
  // An empty first name means no clash, and only then does the check pass.
  const auto [theirs, ours] = model::otherSpelling(host.StartInFolder(), names);
  if (theirs.empty()) return true;
  Inform(host, model::msg::OtherSpelling(host.StartInFolder() + theirs, ours, notDone, what),
         gui::MsgIcon::Error);
  return false;
}

bool CheckRunFolder(CommandHost& host, const model::RunRequest& request) {
  if (request.name.empty()) return true;  // no engine runs: nothing of the folder is written
  if (!CheckOwnNames(host, model::runWrittenNames(request), "this analysis",
                     "The analysis was not run."))
    return false;
  // Whether an exchange reads an open matrix is known only from its dialog; the export before
  // a second stage always does.
  const bool exchange = request.name == "PORTER" && !request.runDivisive && request.dcara == 0;
  // An exchange skips the name comparison but must still pass RunPossible. For example, PORTER
  // with dcara 0 and runDivisive unset skips it, while PORTER with a nonzero dcara does not.
  return (exchange || host.ReadNamesTellApart(request)) && host.RunPossible(request);
}

// An empty result means the run was refused and the command must stop. Without an options argument
// the host's current options are checked; a caller may pass others to test them before they are
// stored.
std::optional<WrittenNamesChecked> CheckWrittenNames(CommandHost& host,
                                                     const model::RunRequest& request,
                                                     const model::AnalysisOptions* options) {
  if (!CheckRunFolder(host, request)) return std::nullopt;
  const std::string why =
      WrittenNamesRefusal(host, request.name, options ? *options : host.Options());
  if (!why.empty()) {
    Inform(host, why, gui::MsgIcon::Error);
    return std::nullopt;
  }
  return WrittenNamesChecked();
}

// The order matters: checks that can refuse the run come first, and the ModifiedOK questions about
// open windows come last, so nobody is asked about their changes for a run that is then refused.
// With result false only the Result window's question is skipped; the Row and Col questions still
// depend on the request.
bool GuardRun(CommandHost& host, const model::RunRequest& request, bool result,
              const std::function<std::string()>& refusal) {
  // Checked again as the run starts: the options are those it runs with.
  if (!CheckWrittenNames(host, request)) return false;
  if (!host.RunChecks(request)) return false;
  // The callback is optional, and calling an empty std::function would throw. Its empty text means
  // no objection.
  if (refusal)
    if (const std::string why = refusal(); !why.empty()) {
      Inform(host, why, gui::MsgIcon::Error);
      return false;
    }
  if (result && !host.ModifiedOK(gui::ChildKind::Result)) return false;
  // Row and Col are asked only when the run replaces the score files, and a refusal for Row ends
  // the guard before Col is asked.
  return !ReplacesGraphFiles(request) ||
         (host.ModifiedOK(gui::ChildKind::Row) && host.ModifiedOK(gui::ChildKind::Col));
}

bool OpenSecondMatrix(CommandHost& host, int helpContext) {
  if (host.IsOpen(gui::ChildKind::Second)) return true;
  Inform(host, dialogs::msg::kSecondMatrixRequired, gui::MsgIcon::Information, gui::MsgButtons::Ok,
         helpContext);
  return false;
}

// Both matrices are read without testing that they are open, so callers need OpenSecondMatrix to
// succeed first. Warnings are shown but do not change the answer, which is the comparison's match
// flag alone.
bool StandsMatch(CommandHost& host) {
  const gui::TChildParams& main = host.Child(gui::ChildKind::Main);
  const gui::TChildParams& second = host.Child(gui::ChildKind::Second);
  const dialogs::StandsMatchResult r = dialogs::CompareRowNames(
      main.RowNames, second.RowNames, main.RowEntity, host.RowLabelsFromSecond());
  if (r.error) Inform(host, *r.error, gui::MsgIcon::Error);
  for (const std::string& w : r.warnings) Inform(host, w, gui::MsgIcon::Warning);
  return r.match;
}

bool Graph3Axes(CommandHost& host) {
  // The Row window's file is always checked, the Col window's only when it is open. The first file
  // that is unreadable or has fewer than three axes ends the check with its own message, so at
  // most one message appears.
  std::vector<std::string> files{host.Child(gui::ChildKind::Row).FileName};
  if (host.IsOpen(gui::ChildKind::Col)) files.push_back(host.Child(gui::ChildKind::Col).FileName);
  for (const std::string& f : files) {
    switch (dialogs::HasThreeAxes(f)) {
      case dialogs::AxesCheck::Three:
        break;
      case dialogs::AxesCheck::Unreadable:
        Inform(host, dialogs::msg::FileAccessError(f), gui::MsgIcon::Error);
        return false;
      case dialogs::AxesCheck::Fewer:
        Inform(host, dialogs::ThreeAxesMessage(f), gui::MsgIcon::Information);
        return false;
    }
  }
  return true;
}

gui::ChildKind GroupingMatrix(CommandHost& host) {
  // Only the value 1 selects the second matrix; any other value means the main one.
  return host.Options().MRPPGroupingMatrix == 1 ? gui::ChildKind::Second : gui::ChildKind::Main;
}

dialogs::GroupingMatrixInfo GroupingInfo(CommandHost& host) {
  // Follows the option as it stands at the call, so the choice of matrix must be stored before the
  // variable is asked.
  const gui::TChildParams& m = host.Child(GroupingMatrix(host));
  return {m.Name, m.ColEntity, m.ColNames, m.ColTypes};
}

bool GroupingVariableStep(CommandHost& host, const QString& variableCaption,
                          const QString& warningCaption, dialogs::GroupingChoice& choice) {
  // Cleared before the form opens, so marks from an earlier list do not carry over; they are gone
  // even if the form is cancelled.
  host.PickList().clear();
  if (!ShowForm<dialogs::TMRPPGroupVariableForm>(host, variableCaption, GroupingInfo(host), choice))
    return false;
  // The form has filled in the choice by now. Type "C" passes directly; any other type continues
  // only if the warning form is accepted.
  return choice.type == "C" || ShowForm<dialogs::TGroupCWarningForm>(host, warningCaption);
}

}  // namespace fw::commands

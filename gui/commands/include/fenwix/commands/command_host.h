// What a menu command may reach of the program: the seams, the settings record of the
// analyses, the child records, the unsaved-work guards and the engine runner. The main
// window implements it for one command at a time; tests script it.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/kit/child_params.h"
#include "fenwix/kit/seams.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/save_guard.h"
#include "fenwix/model/window_sections.h"

class QWidget;

namespace fw::graph {
struct TScatterMatrixRecord;
}  // namespace fw::graph

namespace fw::commands {

// The graph windows the commands show (made once at start).
enum class GraphWindowKind : int {
  Ordination2D,
  Ordination3D,
  Stress,
  Dendrogram,
  TwoWayDendrogram,
  OrderedMatrix,
  SpeciesCurves,
  Scatterplot,    // in its ordinary mode (not the dominance curves), captioned "Scatterplot"
  ScatterMatrix,  // drawing the scatterplot matrix record
};

class CommandHost;

// Proof that a run's written names were checked (CheckWrittenNames, command_frame.h): only that
// check makes one, and the run's description asks for one, so that no command asks for a
// title before a run that cannot write where its options say has been refused.
class WrittenNamesChecked {
  friend std::optional<WrittenNamesChecked> CheckWrittenNames(CommandHost&,
                                                              const model::RunRequest&,
                                                              const model::AnalysisOptions*);
  WrittenNamesChecked() = default;
};

class CommandHost {
 public:
  virtual ~CommandHost() = default;
  virtual gui::Services& Seams() = 0;
  virtual model::AnalysisOptions& Options() = 0;
  virtual const gui::TChildParams& Child(gui::ChildKind kind) const = 0;
  // The kind's window is open.
  virtual bool IsOpen(gui::ChildKind kind) const = 0;
  virtual QWidget* DialogParent() = 0;
  // Unsaved-work guards of the main window.
  virtual bool ModifiedOK(gui::ChildKind kind) = 0;
  virtual bool EditedOK(gui::ChildKind kind) = 0;
  // The save-name guard over every file the program holds: each file a command asks to
  // save to passes it.
  virtual model::SaveNameGuard SaveGuard() const = 0;
  // The engine runner: the host adds the open matrices to the request and runs it.
  virtual void DoFunction(const model::RunRequest& request) = 0;
  // The checks that can refuse the run of `request` (the matrices' edits settled, the name
  // check, a file of the run shown in a window), made before any question that discards a
  // window's content for it; false when the run is refused. DoFunction makes them again.
  virtual bool RunChecks(const model::RunRequest& /*request*/) { return true; }
  // Of those, the one that the open matrices alone decide: the matrices the run of `request`
  // reads have names that its results can tell apart. False, the user told why, when not.
  virtual bool ReadNamesTellApart(const model::RunRequest& /*request*/) { return true; }
  // What refuses the run of `request` whatever the user answers (its engine missing, the
  // working folder lost): false, the user told why, when something does. Every command that
  // runs an engine asks it before its first question (CheckRunFolder), and RunChecks again.
  virtual bool RunPossible(const model::RunRequest& /*request*/) { return true; }
  virtual bool RunBusy() const = 0;
  // The run description, asked once the run's written names passed their check; the host
  // may replace the description dialog.
  virtual bool GetDescription(const QString& caption, const WrittenNamesChecked& checked);
  // "Coordinates History" and the open dialog "Starting Coordinates File" of the main window.
  virtual model::HistoryList& CoordinatesHistory() = 0;
  virtual bool CoordinatesFileName() = 0;
  // The 2-D graph preference "Row Labels From" is the second matrix.
  virtual bool RowLabelsFromSecond() const = 0;
  // The distance under which the 2-D graph reports the variance of its axes.
  virtual void SetVarianceDistance(int code) = 0;
  // Copies the open matrices to WORK.WK1 and WORK2.WK1 in the start-in folder (telling
  // the user of a failure); false when a copy failed.
  virtual bool CopyWorkMatrices() = 0;
  // Shows the graph window modally.
  virtual void ShowGraphWindow(GraphWindowKind kind) = 0;
  // The variables the scatterplot matrix window draws, chosen before it is shown.
  virtual graph::TScatterMatrixRecord& ScatterMatrixVariables() = 0;
  // The working folder, with its trailing "/".
  virtual std::string StartInFolder() const = 0;
  // The main window's pick list: the endpoint rows of the Bray-Curtis subjective axes,
  // kept from one command to the next and handed to the runner as the selection list.
  virtual std::vector<std::string>& PickList() = 0;
  // The NMS scores message unless it is switched off; true to go on (OK or switched off).
  virtual bool NMSScoresMessage() = 0;
  // Puts a file at the top of a child record's file history.
  virtual void AddToHistory(gui::ChildKind kind, const std::string& path) = 0;
  // The NMS scores output files of kind 0 graph, 1 text, 2 spreadsheet.
  virtual model::HistoryList& ScoresHistory(int kind) = 0;

  // The page each setup dialog was last closed on, kept as long as the program runs;
  // null where nothing is remembered.
  virtual std::map<std::string, int>* RememberedPages() { return nullptr; }

  dialogs::DialogContext Dialogs() {
    return {Seams().messages, Seams().help, &Options(), RememberedPages()};
  }
};

// `work` run with whatever it throws caught, so that a failure in work done beside the
// program's thread never ends the program: empty when it ran to its end, else a message
// saying what stopped it.
std::string RunCaught(const std::function<void()>& work);

// What the File menu's commands need beyond the command frame.
class FileCommandHost : public CommandHost {
 public:
  virtual model::PathDefaults& Paths() = 0;               // the file dialogs' default folder
  virtual void SetCurrentChild(gui::ChildKind kind) = 0;  // the matrix the command works on
  // Offers TEMP.WK1 (main) or TEMP2.WK1 (second) of the start-in folder as the new matrix.
  virtual void OfferNewMatrix(gui::ChildKind /*kind*/) {}
  // Runs `work` with the caption shown: the program runs it on another thread while the
  // progress window shows and takes its Cancel, which `work` sees through the function it
  // is given. Here (and in tests) it runs in place, never cancelled. Empty when `work` ran
  // to its end; else what stopped it (see RunCaught).
  virtual std::string RunBeside(const std::string& /*caption*/,
                                const std::function<void(const std::function<bool()>&)>& work) {
    return RunCaught([&] { work([] { return false; }); });
  }
};

}  // namespace fw::commands

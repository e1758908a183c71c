// Fixed texts of the main window, the matrix and text windows, the start-in dialog and the
// help service, in one table. Texts built around a file name or number are functions.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fenwix/workfiles.h"

namespace fw::model::msg {

inline constexpr const char* kAppTitle = "Fenwix";
inline constexpr const char* kVersionText = "5.0";
inline constexpr const char* kHelpFile = "FENWIX5.HLP";
inline constexpr const char* kStartInCaption = "Start In Folder";
inline constexpr const char* kExiting = "Exiting Fenwix";
inline constexpr const char* kAppendButton = "F4 Append Results";
// The matching-names message as the preferences show it for an example.
inline constexpr const char* kMatchingNamesExample =
    "This message is displayed as a warning when the row names of the main and second matrix "
    "do not match in order or spelling.  Some analyses will not work properly if they do not "
    "match.";

// Start-in dialog
std::string StartInValid(std::string_view folder);
std::string StartInNoWriteAccess(std::string_view folder);
std::string StartInNotValid(std::string_view folder);
// The working folder is held by another program (its lock file files::kProgramLock, or the
// folder itself once that file was removed: the text says which, as the folder is now), or its
// lock file cannot be made; the start-in dialog then asks for another folder.
std::string StartInHeld(std::string_view folder);
std::string StartInCannotLock(std::string_view folder, std::string_view why);
// fenwix-run in a folder that a program holds.
std::string FolderHeldByProgram(std::string_view folder);

// Matrix and text windows
// Follows the cell or layout message when an edited matrix is not saved because its cells
// do not fill the size set in Matrix Parameters.
inline constexpr const char* kMatrixNotSavedShape =
    "\r\rThe matrix was not saved: fill every name, type and value of the size set in "
    "Matrix Parameters, or change the size there.";
// The checks of a matrix cell the user leaves in edit mode (besides the range message).
inline constexpr const char* kVariableTypeRequired = "Must be either a 'Q, C, or M' variable type";
inline constexpr const char* kNameTooLong = "Maximum variable length is 8 characters";
inline std::string CouldNotAccess(std::string_view path) {
  return "Could not access " + std::string(path);
}
inline std::string CouldNotOpen(std::string_view path) {
  return "Could not open " + std::string(path);
}
inline std::string NotFound(std::string_view path) { return std::string(path) + " not found"; }
std::string NotAWorksheet(std::string_view path);
inline constexpr const char* kTypeCountMismatch =
    "There isn't a variable type in row 3 for each column attribute.";

// Runs, new matrices, the save question, Save As and Append Results
inline std::string UseNewMatrix(std::string_view temp, std::string_view slotName) {
  std::string out("Do you wish to use ");
  out += temp;
  out += " as the new ";
  out += slotName;
  out += " Matrix?";
  return out;
}
inline std::string EmptyNewMatrix(std::string_view temp, std::string_view slotName) {
  std::string out(temp);
  out += " has no rows or no columns (or cannot be read); it is not offered as the new ";
  out += slotName;
  out += " Matrix.";
  return out;
}
// What Append Results (F4) does: add `report` (the run's report the Result window shows,
// RESULT.TXT or a failed run's report set aside) to `file`, or to a file still to be chosen.
inline std::string AppendTarget(std::string_view report, std::string_view file) {
  std::string out("Append ");
  out += report;
  out += " to ";
  out += file.empty() ? std::string_view("a results file") : file;
  return out;
}
inline constexpr const char* kNotSavedSuffix = " File Not Saved";
inline std::string EditedWillBeLost(std::string_view label) {
  std::string out(label);
  out += " edited.  Changes will be lost.";
  return out;
}
inline std::string TemporaryWillBeLost(std::string_view label) {
  std::string out("Current temporary ");
  out += label;
  out += " file will be lost.";
  return out;
}
inline std::string SaveAsTitle(std::string_view file) {
  std::string out("Save ");
  out += file;
  out += " As";
  return out;
}
// A run refused because another run (another window of the program, or fenwix-run)
// holds the working folder; or one whose folder could not be locked.
std::string RunInProgress(std::string_view folder);
// A file that `what` (a run, an import) would write is shown in one of the program's windows.
std::string OutputShown(std::string_view file, std::string_view what = "this analysis",
                        std::string_view notDone = "The analysis was not run.");
// The working folder the program holds is no longer at its path (a USB stick pulled, its
// empty mount point left): nothing is written there.
std::string FolderDisplaced(std::string_view folder,
                            std::string_view notDone = "The analysis was not run.");
// Files of the working folder that a run writes, marked as read-only (more than one: a single
// one is named by the runner's own question).
std::string ReadOnlyRunFiles(std::string_view folder, const std::vector<std::string>& names);
// A file of the user's that the disk holds under the name `ours` the run writes (a disk
// that ignores letter case, as FAT does, takes Result.txt for RESULT.TXT); `what` would
// replace it.
std::string OtherSpelling(std::string_view file, std::string_view ours,
                          std::string_view notDone = "The analysis was not run.",
                          std::string_view what = "this analysis");
// A folder whose path leaves no room for the longest path of a file a run makes there
// (`longest` characters, where the system takes `most`).
std::string FolderPathTooLong(std::string_view folder, std::size_t longest, std::size_t most,
                              std::string_view notDone = "The analysis was not run.");
// `errorNumber` is the lock file's errno: a folder that refuses it is said to need writing, a
// read-only disk is named as one. `lockFile`: the run's lock, or the program's.
std::string CannotLockFolder(std::string_view folder, std::string_view why, int errorNumber,
                             std::string_view notDone = "The analysis was not run.",
                             std::string_view lockFile = files::kRunLock);
// A new matrix never saved, discarded at the save question before a run: the run has no
// matrix to read in that window.
inline std::string MatrixDiscardedBeforeRun(std::string_view slotName) {
  std::string out("The new ");
  out += slotName;
  out += " Matrix was discarded: there is no ";
  out += slotName;
  out += " Matrix to analyse.\rThe analysis was not run.";
  return out;
}
// An analysis read from a working file that the run itself replaces or removes.
std::string InputIsRunFile(std::string_view file);
// An engine stopped with an error but its error file holds nothing: what failed is the
// report itself, and with a full disk most likely the results before it.
std::string EmptyErrorFile(std::string_view errorFile, bool diskFull);
// The note the engines add when a failed run left the report before in place; the runner
// adds it where it put that report back itself.
inline constexpr const char* kReportKept =
    "The report of this run was not kept: RESULT.TXT still holds the report of the run before.";
// The same where the run wrote no report of its own (an add-in that wrote no results).
inline constexpr const char* kReportBeforeStays =
    "RESULT.TXT still holds the report of the run before.";
// A hidden folder of kept files that a step failed on, as a message names it: where it is,
// whether its files were to go back (else its run's results stood and it was only to go),
// and what it holds besides the program's record of them (KeptOutputs::heldIn), or of the
// run's own set, the files it holds that are not in place (KeptOutputs::notInPlace), and
// whether every file of the set is back in place all the same (`allBack`: only the folder
// stays).
struct KeptFolderState {
  std::string dir;
  bool putBack = true;
  std::vector<std::string> held;
  bool allBack = false;
};
// A run that could not first keep the last run's files aside does not start; `notBack`: the
// files that could not be put back since, and where they are, in the working folder `folder`.
// `allInPlace`: every file of the set is in place (else lines of KeptFilesLost follow this).
std::string CannotKeepLastRun(std::string_view why, const KeptFolderState* notBack = nullptr,
                              std::string_view folder = {}, bool allInPlace = true);
// An engine that returned without an error report and without a report of its own.
// `folder`: the working folder, where the report was to be written.
std::string NoReport(bool diskFull, std::string_view folder);
// An add-in `module` (its file name) that ended without an error report and wrote no results
// (no report, no new matrix): what it writes is its own business, so this says no more than
// that, and how it ended. `program`: a program, whose exit `status` is known (128 + n for a
// signal n; a hang-up, or -1, when its window was closed); else a library.
std::string AddInWroteNoResults(std::string_view module, bool program, int status);
// What the run found of a run before it that was interrupted (killed), and did with it;
// `aside` is where a RESULT.TXT that differed from the kept report was set aside.
// `partly`: files of the run before were lost or replaced, and the lines after this name them.
std::string InterruptedRunUndone(std::string_view aside, bool partly = false);
// The same where no run had left its files in the folder before the interrupted one: those it
// wrote are removed, but for its unfinished report when `reportStays` (RESULT.TXT stays).
std::string InterruptedFirstRunUndone(bool reportStays);
// The same when its files could not all be put back.
// A kept folder `dir` not acted on: the working folder changed since its run was
// interrupted, or its journal is damaged; it holds the files from before that run.
// `held`: what that folder holds besides the program's record of it (KeptOutputs::heldIn).
std::string KeptFolderLeft(std::string_view dir, const std::vector<std::string>& held);
// The kept folders of interrupted runs that could not be finished before a run: it does not
// start. Each says what it holds, or that the kept files are gone.
std::string InterruptedRunStays(std::string_view folder, const std::vector<KeptFolderState>& kept);
// The same found when the program starts in the folder.
std::string InterruptedRunNotYetBack(std::string_view folder,
                                     const std::vector<KeptFolderState>& kept);
// A failed run whose last run's files could not all be put back now (the disk refused it):
// the next run in the folder puts them back first; or they are gone from their folder.
std::string KeptNotYetBack(std::string_view folder, const KeptFolderState& kept);
// Files of the run before that could not be put back: lost from the hidden folder `dir` that
// kept them since it was made (`names`), or found there replaced by something else (`replaced`:
// each name with what was found, "a folder", ...), which stays there with the folder. The
// rest came back (`restBack`; else none did); the folder was removed, or (`dirStays`) holds a
// file not the program's and stays as it is.
std::string KeptFilesLost(const std::vector<std::string>& names, std::string_view dir,
                          bool dirStays, bool restBack = true,
                          const std::vector<std::pair<std::string, std::string>>& replaced = {});
// Where a failed run's own unfinished report was set aside.
std::string UnfinishedReportAside(std::string_view aside);
// Files the run's options name (a distance matrix, score files, an export) that a run that
// failed, or (`interrupted`) one that was killed and found by the next, had already written:
// they hold its output, not what they held before.
std::string OutputsWritten(const std::vector<std::string>& files, bool interrupted);
inline std::string AppendTitle(std::string_view report) {
  std::string out("Append ");
  out += report;
  out += " To";
  return out;
}
// Append Results refuses a file that the program reads as a matrix (by its content): the
// report would be added to the end of the user's worksheet or workbook.
inline std::string AppendToMatrix(std::string_view file, bool workbook) {
  std::string out(file);
  out += workbook ? "\nis a workbook" : "\nis a matrix worksheet";
  out += ", not a results file: a report is appended only to a text file.";
  out += "\nDo you wish to select another file?";
  return out;
}
inline std::string AppendQuestion(std::string_view report, std::string_view resultsFile) {
  std::string out("Do you wish to append ");
  out += report;
  out += " to\r";
  out += resultsFile;
  out += "?";
  return out;
}

// Projects
inline constexpr const char* kProjectFilter = "Fenwix project (*.prj)|*.prj";
inline constexpr const char* kProjectExt = "prj";
inline constexpr const char* kOpenProjectTitle = "Open Project";
inline constexpr const char* kSaveProjectAsTitle = "Save Project As";
inline constexpr const char* kNewProjectQuestion = "Do you want to start a new project?";
// The template project: opened for its content, it never becomes the open project.
inline constexpr const char* kTemplateProject = "Default.prj";
inline std::string ProjectModified(std::string_view project) {
  std::string out(project);
  out += " has been modified.\rSave project?";
  return out;
}
// The files a project names for its windows that no longer exist, one per line.
std::string ProjectFilesMissing(std::string_view project, const std::vector<std::string>& files);

// The help service: a topic without a page, and a program folder without the pages.
std::string NoHelpPage(int context);
std::string NoHelpPages(std::string_view folder);
// A search of the Result window that found nothing.
std::string SearchNotFound(std::string_view text);
// The message for an analysis asked for while no engine can be loaded.
std::string NoEngines(std::string_view command);
// An add-in program that no terminal window could be opened for; `missing` says what is
// missing and what to do.
std::string NoConsole(std::string_view module, std::string_view missing);

}  // namespace fw::model::msg

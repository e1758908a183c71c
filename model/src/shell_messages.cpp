// Texts of the shell's messages.
#include "fenwix/model/shell_messages.h"

#include <cerrno>
#include <filesystem>

#include "fenwix/formats/text.h"
#include "fenwix/model/startin.h"
#include "fenwix/workfiles.h"

namespace fw::model::msg {

namespace {

// How the other program holds `folder`, as it is once a holder that was starting or ending
// has settled: by its lock file there, or by the folder itself once that file was removed.
std::string howHeld(std::string_view folder) {
  // ProgramHoldOf looks at the folder again each time and may sleep in short steps: it answers
  // Removed only once the settle time has passed with the folder still held and no lock file
  // there. Building this text can therefore take that long, and what it says is the state now, not
  // the one that led the caller here.
  switch (ProgramHoldOf(std::filesystem::path(folder))) {
    case ProgramHold::LockFile:
      return std::string("it holds the lock file ") + files::kProgramLock + " there";
    case ProgramHold::Removed:
      return std::string("it holds the folder itself; its lock file ") + files::kProgramLock +
             " there has been removed";
    // The folder was let go between the caller's check and this look. The message around it still
    // says the folder is in use, so the text after the switch explains that this has passed.
    case ProgramHold::None:
      break;
  }
  // Like the other two answers this is a clause without a capital or a full stop, because the
  // callers put it in parentheses inside their own sentence.
  return "it was ending, and has let the folder go since: try again";
}

// A symbolic link planted at the lock file's name: the lock never follows one (it could lead
// anywhere), so it is in the way until it is removed. Empty when the name holds none.
std::string linkInTheWay(std::string_view folder, std::string_view lockFile) {
  // With an error code the status call does not throw. A path that cannot be looked at then has no
  // symlink type, so it counts as no link, and the code itself need not be read.
  std::error_code ec;
  const std::filesystem::path at = std::filesystem::path(folder) / lockFile;
  // symlink_status looks at the link itself. A status that followed it would describe the target,
  // and a link leading nowhere would seem to be no file at all.
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec))) return {};
  // No line break at the end: each caller adds the one its message uses, "\n" in the start
  // dialog's text and "\r" in the other.
  return at.string() +
         " is a symbolic link, which the program never follows: it is in the way of the "
         "program's own lock file. Remove the link (the program makes its lock file there "
         "itself), then try again.";
}

}  // namespace

// The folder is named twice, first as the one found valid and last, on a line of its own, as the
// value to enter. The StartIn texts break lines with "\n", unlike the run messages further down,
// which use "\r".
std::string StartInValid(std::string_view folder) {
  const std::string f(folder);
  return f +
         "\nis a valid folder.\nTo avoid this dialog next time you start Fenwix, change\n"
         "the Fenwix desktop icon Start In folder property to\n\n" +
         f;
}

std::string StartInNoWriteAccess(std::string_view folder) {
  return "You do not have write access to \n" + std::string(folder) +
         "\nPlease select another folder";
}

std::string StartInNotValid(std::string_view folder) {
  return std::string(folder) + "\nis not a valid folder.  Please select another folder";
}

// The reason in parentheses comes from a fresh look at the folder, so it can report that the
// holder has gone although the caller found the folder held a moment before.
std::string StartInHeld(std::string_view folder) {
  return std::string(folder) + "\nis in use by another Fenwix program (" + howHeld(folder) +
         ").\nOne program at a time works in a folder.  Please select another folder";
}

std::string StartInCannotLock(std::string_view folder, std::string_view why) {
  // Looked up on disk rather than read out of `why`, so the advice about a link appears whatever
  // error the lock gave.
  const std::string link = linkInTheWay(folder, files::kProgramLock);
  // The link's line brings its own line break only when there is one, so that without a link no
  // blank line stands before the last sentence.
  return "Could not lock the working folder\n" + std::string(folder) + "\n(its lock file " +
         files::kProgramLock + ": " + std::string(why) + ").\n" +
         (link.empty() ? "" : link + "\n") + "Please select another folder";
}

// Says the same as StartInHeld, but with "\r" breaks and with the advice to close the other
// program, since no folder is being chosen here.
std::string FolderHeldByProgram(std::string_view folder) {
  return "The working folder\r" + std::string(folder) + "\ris in use by a Fenwix program (" +
         howHeld(folder) + ").\rClose that program, or run in another folder.";
}

std::string InputIsRunFile(std::string_view file) {
  return std::string(file) +
         "\ris a working file of FENWIX: the analysis replaces or removes it before it "
         "reads it.\rSave it under another name first.\rDo you wish to select another file?";
}

std::string NotAWorksheet(std::string_view path) {
  return std::string(path) +
         " file\nnot recognized as a WKS or WK1 file format.\n\nDo you wish to convert?";
}

// Names the run lock, not the program lock: the two are separate files in the same folder. Nothing
// is checked here, so the caller must already have found that lock held.
std::string RunInProgress(std::string_view folder) {
  return "Another run is in progress in the working folder\r" + std::string(folder) +
         "\r(it holds the lock file " + files::kRunLock +
         " there).\rWait until it has finished, then start this one again.";
}

// The caller decides between the two causes. With `diskFull` the text asks for room and another
// run; without it, it only says that the error file is empty or unreadable and that the results
// may be incomplete.
std::string EmptyErrorFile(std::string_view errorFile, bool diskFull) {
  const std::string file(errorFile);
  if (diskFull)
    return "The analysis stopped: its results and its error message could not be written.\r"
           "Could not write " +
           file + ": not enough space on the disk.\rFree some space and run the analysis again.";
  return "The analysis stopped with an error, but its error message could not be written:\r" +
         file + " is empty or cannot be read.\rIts results may be missing or incomplete.";
}

// `notBack` has three cases. Null: `allInPlace` alone picks the text. Set with allBack: a sentence
// about the leftover hidden folder is added to that text. Set without allBack: KeptNotYetBack
// replaces the text entirely, and `allInPlace` no longer matters.
std::string CannotKeepLastRun(std::string_view why, const KeptFolderState* notBack,
                              std::string_view folder, bool allInPlace) {
  // The second text points to "the last lines", which are not written here: a caller that passes
  // false for `allInPlace` with no `notBack` has to add them after this message.
  std::string where = allInPlace ? "RESULT.TXT and its files are as they were."
                                 : "Not every one of RESULT.TXT and its files is back in place: "
                                   "the last lines say which.";
  if (notBack && notBack->allBack)
    where += " The hidden folder " + notBack->dir +
             " that kept them could not be removed: the next analysis in " + std::string(folder) +
             " removes it.";
  else if (notBack)
    where = KeptNotYetBack(folder, *notBack);
  // `why` stands in parentheses before a full stop, so it should be passed without one. The
  // closing advice speaks of a record "named above", which can only be named by `why`.
  return "The analysis was not run: the report of the run before and its files could not be "
         "kept aside while it runs (" +
         std::string(why) + ").\r" + where +
         " Free room on the "
         "disk, or make the folder (and the record of the program's files named above, where "
         "it is named) writable, and run the analysis again; or work in a folder on another "
         "disk.";
}

std::string NoReport(bool diskFull, std::string_view folder) {
  // Joined as a path, so a folder given with or without a trailing slash yields the same report
  // name, with a single slash between.
  const std::string report = (std::filesystem::path(folder) / files::kResult).string();
  if (diskFull)
    return "The analysis did not write its report " + report + " nor its error report " +
           files::kError + ": the disk that holds " + std::string(folder) +
           " is full (no room, or no more files can be made).\rFree some space and run the "
           "analysis again.";
  return "The analysis ended without writing its report " + report + " or an error message.";
}

// `status` counts only when `program` is true; otherwise the add-in simply "ended". For a program,
// 0 also gives "ended", 3 gives "ended with exit status 3", and 129 or a negative value gives the
// closed window.
std::string AddInWroteNoResults(std::string_view module, bool program, int status) {
  constexpr int kHangUp = 128 + 1;  // SIGHUP: its terminal window closed
  std::string how = "ended";
  // Tested before the general non-zero case, which 129 and the negative values would also meet; in
  // the other order a closed window would be reported as an exit status.
  if (program && (status == kHangUp || status < 0))
    how = "ended when its window was closed";
  else if (program && status != 0)
    how = "ended with exit status " + std::to_string(status);
  return "The add-in " + std::string(module) + " " + how +
         " and wrote no results: no report (RESULT.TXT) and no new matrix (TEMP.CSV, "
         "TEMP2.CSV).";
}

// With `partly` the sentence ends in "those named below", but the names are not added here, so the
// caller must put them after the returned text. The line about `aside` comes before them.
std::string InterruptedRunUndone(std::string_view aside, bool partly) {
  std::string text =
      "The last analysis in this folder was interrupted before its results were all in place: "
      "RESULT.TXT and its files are again those of the run before it" +
      std::string(partly ? ", but for those named below." : ".");
  // An empty `aside` means no displaced report was kept, and the line about it is left out.
  if (!aside.empty())
    text += "\rThe RESULT.TXT found in their place is kept as " + std::string(aside) + ".";
  return text;
}

// For the case with no earlier results to return to: the written files are removed instead of
// replaced. `reportStays` makes the one exception, the unfinished report.
std::string InterruptedFirstRunUndone(bool reportStays) {
  return std::string(
             "The last analysis in this folder was interrupted before its results were all in "
             "place, and no analysis had left its results here before it: the files it wrote "
             "are removed") +
         (reportStays ? ", but for its unfinished report RESULT.TXT, which shows how far it came."
                      : ".");
}

// `held` lists what the kept folder still has. Both endings ask the user to remove the folder, but
// only the one with names tells them to take files back first.
std::string KeptFolderLeft(std::string_view dir, const std::vector<std::string>& held) {
  std::string text =
      "An analysis in this folder was interrupted, and its files have changed since (a later "
      "run, or your own changes), or its record is damaged: they were left as they are. ";
  // Returning here also keeps the list below from being empty, which would leave bare parentheses
  // in the text.
  if (held.empty())
    return text +
           "The last files from before that analysis are gone: another program removed "
           "them from " +
           std::string(dir) +
           ", which kept them and now holds only the program's record of them. Your files are "
           "those in the working folder; remove that folder.";
  std::string list;
  // The separator goes before each name except the first, so A and B become "A, B" with nothing to
  // trim at the end.
  for (const std::string& n : held) list += (list.empty() ? "" : ", ") + n;
  return text + "The last files from before that analysis are in " + std::string(dir) + " (" +
         list + "): take back what you need, then remove that folder.";
}

namespace {

// No names give an empty string, so the callers test `held` first and use another sentence when it
// is empty.
std::string heldList(const std::vector<std::string>& held) {
  std::string list;
  for (const std::string& n : held) list += (list.empty() ? "" : ", ") + n;
  return list;
}

// Each kept folder a step failed on, said as what it holds.
std::string pendingText(std::string_view folder, const std::vector<KeptFolderState>& kept) {
  std::string text;
  // putBack separates folders whose files were to return to the working folder from those that
  // only had to be removed because the newer results are in place. Within each, an empty `held`
  // means that only the program's record is left.
  for (const KeptFolderState& k : kept) {
    // Each folder gets its own line. The text ends without a break, since both callers begin what
    // they add with "\r".
    text += text.empty() ? "" : "\r";
    // Must come before the plain putBack test, which would otherwise also take folders that still
    // hold files and report those files as gone.
    if (k.putBack && !k.held.empty())
      text += "The files of an interrupted analysis in " + std::string(folder) +
              " could not all be put back: the hidden folder " + k.dir + " holds them (" +
              heldList(k.held) + ").";
    else if (k.putBack)
      text += "The files of an interrupted analysis in " + std::string(folder) +
              " could not be put back: they are gone from the hidden folder " + k.dir +
              " that kept them, which holds only the program's record of them (another "
              "program removed them).";
    else
      text +=
          "The hidden folder " + k.dir + " of an interrupted analysis in " + std::string(folder) +
          " could not be removed" +
          (k.held.empty() ? std::string(": it holds only the program's record of files now gone.")
                          : "; the analysis's own results are in place, and it holds the "
                            "files from before them (" +
                                heldList(k.held) + ").");
  }
  return text;
}

// What the next run does first with them.
std::string nextRunDoes(const std::vector<KeptFolderState>& kept) {
  // One folder with files still to put back decides the wording for the whole list. A putBack
  // folder with nothing left in it does not count, as there is nothing to return.
  for (const KeptFolderState& k : kept)
    if (k.putBack && !k.held.empty()) return "puts them back first.";
  // Both answers are the end of a sentence whose subject the caller supplies, "it" or "The next
  // analysis in this folder".
  return "finishes this first.";
}

}  // namespace

// For a run that was refused, so it says how to clear the cause and try again. `kept` should name
// at least one folder: with none the text would open with a line break.
std::string InterruptedRunStays(std::string_view folder, const std::vector<KeptFolderState>& kept) {
  return pendingText(folder, kept) +
         "\rThe analysis was not run. Free room on the disk, or make the folder writable, and "
         "run the analysis again: it " +
         nextRunDoes(kept);
}

// Gives the same account as InterruptedRunStays, but as a notice: no run is said to have been
// refused, and the next one is said to deal with the folders.
std::string InterruptedRunNotYetBack(std::string_view folder,
                                     const std::vector<KeptFolderState>& kept) {
  return pendingText(folder, kept) + "\rThe next analysis in this folder " + nextRunDoes(kept);
}

std::string KeptNotYetBack(std::string_view folder, const KeptFolderState& kept) {
  // Tested first because once everything is back, only the folder's removal is left to report,
  // whatever `held` says. CannotKeepLastRun words this case itself and calls here only when
  // allBack is false.
  if (kept.allBack)
    return "The report of the run before and its files are back in place, but the hidden "
           "folder " +
           kept.dir + " that kept them could not be removed: the next analysis in " +
           std::string(folder) + " removes it.";
  // Nothing is left to put back, so the next analysis is said to remove the folder rather than to
  // restore from it.
  if (kept.held.empty())
    return "The report of the run before and its files could not be put back: they are gone "
           "from the hidden folder " +
           kept.dir +
           " that kept them, which holds only the program's record of them (another program "
           "removed them); the next analysis in " +
           std::string(folder) + " removes that folder.";
  return "The report of the run before and its files could not all be put back now: the "
         "hidden folder " +
         kept.dir + " holds them (" + heldList(kept.held) + "), and the next analysis in " +
         std::string(folder) + " puts them back first.";
}

// `names` are files gone from the hidden folder; `replaced` pairs a file's name with a description
// of what was found in its place. At least one of the two must have an entry, or the first
// sentence has no subject.
std::string KeptFilesLost(const std::vector<std::string>& names, std::string_view dir,
                          bool dirStays, bool restBack,
                          const std::vector<std::pair<std::string, std::string>>& replaced) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  std::string text = "Of the files of the run before, ";
  // Skipped when files were only replaced; the loop below then names the hidden folder itself,
  // since "that folder" would refer to nothing.
  if (!names.empty())
    text += list + (names.size() == 1 ? " was" : " were") + " missing from the hidden folder " +
            std::string(dir) +
            " that kept them (another program, such as a cleaner or a sync tool, removed " +
            (names.size() == 1 ? "it" : "them") + ")";
  for (std::size_t i = 0; i < replaced.size(); ++i) {
    // With A missing and B and C replaced, the first pass adds ", and " before B and the second ",
    // " before C. With nothing missing, the first pass adds no separator.
    text += i > 0 ? ", " : names.empty() ? "" : ", and ";
    text += replaced[i].first + " was found replaced by " + replaced[i].second;
    if (i == 0)
      text += names.empty() ? " in the hidden folder " + std::string(dir) + " that kept it"
                            : " in that folder";
  }
  if (!replaced.empty()) text += " (put there by another program: not the file kept there)";
  // This ends the sentence for the missing and the replaced files together, so it is added
  // whichever of the two parts was written.
  text += " and could not be put back; ";
  text += restBack ? "the rest of them are back in place. "
                   : "none of them is back (the interrupted run's files of those names were "
                     "removed, so that none passes for the run before's). ";
  // Comes before `dirStays` is looked at: when something was found in a file's place the folder is
  // said to stay, so that flag has no effect here.
  if (!replaced.empty())
    return text +
           "What was found in the hidden folder was left there as it is, with the folder: "
           "look at it, and remove the folder once you no longer need it.";
  return text + (dirStays ? "The hidden folder holds files that are not Fenwix's and was left as "
                            "it is: remove it once you no longer need them."
                          : "The hidden folder has been removed.");
}

// The text ends by stressing that the listed files no longer hold their earlier contents. `files`
// should not be empty, since the sentence would then name nothing.
std::string OutputsWritten(const std::vector<std::string>& files, bool interrupted) {
  std::string list;
  // The first-file test comes first, so a single file, which is also the last, gets no " and ".
  // For A, B and C the separators are "", ", " and " and ", giving "A, B and C".
  for (std::size_t i = 0; i < files.size(); ++i)
    list += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + files[i];
  const bool one = files.size() == 1;
  return std::string(interrupted ? "The interrupted analysis" : "This analysis") +
         " had already written " + list + ": " + (one ? "it holds" : "they hold") +
         (interrupted ? " that analysis's output" : " this analysis's output") + ", not what " +
         (one ? "it" : "they") + " held before.";
}

std::string UnfinishedReportAside(std::string_view aside) {
  return "The unfinished report of this run is kept as " + std::string(aside) + ".";
}

// `what` is the subject inside a sentence, so it needs no capital or full stop. `notDone` is the
// caller's own closing sentence and stands on the last line, as it does in the later messages that
// take it.
std::string OutputShown(std::string_view file, std::string_view what, std::string_view notDone) {
  return std::string(file) + "\ris open in FENWIX, and " + std::string(what) +
         " would replace it.\rClose it, or save it under another name, first.\r" +
         std::string(notDone);
}

// The text promises that nothing was written there, so the caller must have found the folder
// displaced before writing any file.
std::string FolderDisplaced(std::string_view folder, std::string_view notDone) {
  return "The working folder\r" + std::string(folder) +
         "\ris no longer the folder FENWIX opened there: the disk it was on was removed, or "
         "another folder took its place. Nothing was written there.\rPut the disk back and "
         "start FENWIX again in that folder, or choose another working folder.\r" +
         std::string(notDone);
}

// The names form one list on the line after the folder. An empty list would leave that line
// without any, so the caller should have found at least one such file.
std::string ReadOnlyRunFiles(std::string_view folder, const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return "These files in\r" + std::string(folder) + "\rare marked as read-only: " + list +
         ".\rYou must unmark them as read-only before continuing (a folder copied from a CD or "
         "restored from a backup may have every file marked so).\rThe analysis was not run.";
}

std::string OtherSpelling(std::string_view file, std::string_view ours, std::string_view notDone,
                          std::string_view what) {
  const std::string name = std::filesystem::path(file).filename().string();
  return std::string(file) + "\ris a file of yours that " + std::string(what) +
         " would replace: on this disk " + name + " and " + std::string(ours) +
         " are one name.\rRename " + name + ", or move it to another folder, first.\r" +
         std::string(notDone);
}

std::string FolderPathTooLong(std::string_view folder, std::size_t longest, std::size_t most,
                              std::string_view notDone) {
  // The sizes are unsigned, so subtracting a larger `most` would wrap to a huge number; such a
  // case gives 0 instead. With `longest` 4100 and `most` 4095 the user is told to shorten the path
  // by 5 characters.
  const std::size_t over = longest > most ? longest - most : 0;
  return "The path of the working folder\r" + std::string(folder) +
         "\ris too long for the files an analysis makes there: their paths would take up to " +
         std::to_string(longest) + " characters, and the system takes at most " +
         std::to_string(most) + ".\rMove the folder nearer the top of the disk (its path " +
         std::to_string(over) + (over == 1 ? " character" : " characters") +
         " shorter at least), or choose a working folder " + "with a shorter path.\r" +
         std::string(notDone);
}

// `errorNumber` is an errno value that adds at most one piece of advice, since the codes tested
// differ from each other. With another code, `why` alone gives the cause. `lockFile` is a
// parameter so that the text can serve more than one of the folder's locks.
std::string CannotLockFolder(std::string_view folder, std::string_view why, int errorNumber,
                             std::string_view notDone, std::string_view lockFile) {
  // Every run writes its files there: a folder the user may not write takes none of them, and
  // a disk mounted read-only is no folder the user can make writable.
  const bool refused = errorNumber == EACCES || errorNumber == EPERM;
  // Independent of `errorNumber`: a link at the lock's name is reported in addition to the advice
  // the code selects, just before `notDone`.
  const std::string link = linkInTheWay(folder, lockFile);
  return "Could not lock the working folder\r" + std::string(folder) + "\r(its lock file " +
         std::string(lockFile) + ": " + std::string(why) + ")\r" +
         (refused ? "The working folder must be writable: make it writable, or choose a "
                    "working folder you can write to.\r"
                  : "") +
         (errorNumber == EROFS ? "The disk that holds the working folder is read-only: choose a "
                                 "working folder on a disk you can write to.\r"
                               : "") +
         // A folder deep in a copied backup: the names of the run's files beside it do not fit.
         (errorNumber == ENAMETOOLONG ? "The path of the working folder is too long for the "
                                        "files an analysis writes there: choose a working "
                                        "folder with a shorter path.\r"
                                      : "") +
         (link.empty() ? "" : link + "\r") + std::string(notDone);
}

std::string NoHelpPage(int context) {
  return "There is no help page for this topic (help context " + std::to_string(context) + ").";
}

std::string NoHelpPages(std::string_view folder) {
  return "The help pages were not found in " + std::string(folder) + ".";
}

std::string SearchNotFound(std::string_view text) {
  // The quotation marks are added here, around whatever quotedExcerpt returns for the searched
  // text.
  return "\"" + fw::text::quotedExcerpt(text) + "\" not found";
}

std::string NoEngines(std::string_view command) {
  return std::string(command) + " cannot run: the analysis engines are not loaded.";
}

// `missing` follows the colon and gets its full stop here, so it should be passed without one.
std::string NoConsole(std::string_view module, std::string_view missing) {
  return "No terminal program could be started for the add-in " + std::string(module) + ": " +
         std::string(missing) + ".\rThe add-in was not run.";
}

// Each file stands on its own line with the break before it, so the text has no trailing break. An
// empty list would leave only the heading with its colon.
std::string ProjectFilesMissing(std::string_view project, const std::vector<std::string>& files) {
  std::string out("These files of ");
  out += project;
  out += " no longer exist and were not opened:";
  for (const std::string& f : files) out += "\r" + f;
  return out;
}

}  // namespace fw::model::msg

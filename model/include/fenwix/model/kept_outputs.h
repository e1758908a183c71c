// The last run's files kept while a run writes its own. Before the engine runs, RESULT.TXT
// and every file that goes with a report (the table of the engines' files) are written
// down in a journal, with each file's size and checksum, in a hidden folder of the working
// folder made for this run alone (".fenwix5-kept.XXXXXX"); the journal is made durable
// before any file moves. While the run goes, each file it puts in place in the working
// folder is recorded beside the journal first, by its size and checksum. On a disk without
// second names (FAT, exFAT) the kept files are copies. Then each file is given a second name
// in that folder, and the report with those the run writes anew are taken out of the working
// folder (the engine finds none of them, and no writer can change a kept file in place).
//
// The run then ends in one of two ways:
// - its own report stands (commit): the journal is marked done with one rename, and the
//   kept names are dropped; the working folder holds the whole new set;
// - it does not (restore): every kept file goes back, each file the run wrote where none
//   was is removed, and RESULT.TXT is the kept report again; the working folder holds the
//   whole last set.
// A run that is killed leaves the folder with its journal: the next run (or the program at
// its start) finishes it, dropping a set whose journal is marked done, restoring any other.
// Each step can be done again after a kill half way through it, so a kill at any moment
// leaves either set whole, never a mix. The kept folder is known by what it holds, wherever
// the working folder has gone since (another mount point, another computer, renamed); a
// journal of the version before, which has no record, only where the note of its path in
// the user's own record (platform::NoteOwn) proves it made there. A journal is acted on only
// while every file it names in the working folder is still what its run left there (the file
// it kept, none, or one the run recorded), and only on the report and its companions:
// a file of a later run, or one the user saved since, is never replaced, removed or set
// aside; such a kept folder, or one whose journal is damaged, stays as it is and is named to
// the user, since it holds the last files from before its run.
//
// Files are recognised by their content (size and checksum), never by their inode: a
// RESULT.TXT saved by replacing it (an editor, the program's own save) is still seen as the
// same report when its bytes are. A RESULT.TXT that differs from the kept report when the
// last set is restored (the unfinished report of the failed or interrupted run) becomes the
// program's one unfinished report, RESULT-unfinished.TXT, before the kept report goes back,
// replacing the one a failed run before left there, and the message names it. A file of
// the user's at that name is never written over nor removed: the report then takes the
// next free name of a few, and the program's own is told by a note of its bytes. Only files
// the journal lists, and the folder it sits in, are ever removed: a user's file or folder
// named like the hidden ones stays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fw::model {

// The files that belong to the report in RESULT.TXT, whichever engine wrote them.
const std::vector<std::string>& reportCompanions();

class KeptOutputs {
 public:
  explicit KeptOutputs(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~KeptOutputs();  // a set still held stays for the next run, as after a kill
  KeptOutputs(const KeptOutputs&) = delete;
  KeptOutputs& operator=(const KeptOutputs&) = delete;

  // Keeps RESULT.TXT and reportCompanions() as they are now, taking RESULT.TXT and those of
  // `replaced` out
  // of the working folder. False, with `why` set and everything as it was, when that cannot
  // be done: the run must then not start.
  bool hold(const std::vector<std::string>& replaced, std::string& why);
  bool held() const { return !dir_.empty(); }
  // The hidden folder of the set while it is held (a restore that failed leaves it held).
  const std::filesystem::path& dir() const { return dir_; }
  // Files of a kept set lost from its hidden folder since it was made (a cleaner, a sync
  // tool), or found there replaced by something that is not the file kept (a folder, a file
  // with other bytes): they cannot come back, and the rest of the set did. What stands in
  // place of a kept file is never put back, nor removed: it is not the program's.
  struct Replaced {
    std::string name;   // the kept file's name
    std::string found;  // what stands there instead ("a folder", ...)
  };
  struct Lost {
    std::filesystem::path dir;       // the hidden folder that kept the set
    std::vector<std::string> names;  // the files missing from it
    std::vector<Replaced> replaced;  // the files found replaced in it
    bool folderStays = false;        // it holds a file not the program's, and stays as it is
    bool restBack = false;           // some of the set came back
  };

  // The run did not put its whole result in place: the last set goes back whole, or as far
  // as it goes where a kept file was lost (lost()). The name the run's RESULT.TXT was set
  // aside under (the one unfinished report), empty when none. False when a step failed (the
  // journal stays, and the next run finishes it).
  bool restore(std::string* aside = nullptr);
  // What restore() could not put back, the names empty when nothing was lost.
  const Lost& lost() const { return lost_; }
  // While held: the files the run has put in place that are neither the program's working
  // files nor its hidden ones (what its options name: a distance matrix, score files, an
  // export), each while it still holds what the run wrote there; one in another folder as the
  // run recorded it once in place, its disk not asked again. Such a file is no report's: it
  // is never kept aside, and a run that does not stand leaves it as the run wrote it.
  std::vector<std::filesystem::path> outputsWritten() const;
  // While held: the files of the last set that are not in place in the working folder now
  // and that the hidden folder holds (a restore that failed left them there).
  std::vector<std::string> notInPlace() const;
  // While held: every file of the last set is in place in the working folder (and no file of
  // the run where there was none), though the hidden folder stays.
  bool allInPlace() const;
  // The run's own report stands: the journal is marked done and the kept names dropped.
  // False, with `why` set, when it could not be marked: the caller then restores.
  bool commit(std::string& why);

  // What runs that were killed left in `folder`: finished as their journals say; a kept
  // folder that is not the program's own (see above) is left as it is.
  struct Settled {
    bool restored = false;     // a set of an interrupted run was put back
    bool lastSetHeld = false;  // one of the sets put back held a file (the run had one before)
    bool committed = false;    // a set whose run had ended was dropped
    bool unfinished = false;   // a journal stays: a step failed
    // The kept folders a step failed on: each with whether its set was to go back (its run
    // was interrupted) or only to be dropped (its run's set stood, or nothing had moved).
    struct Pending {
      std::filesystem::path dir;
      bool putBack = false;
    };
    std::vector<Pending> pending;
    std::string aside;  // where a differing RESULT.TXT was set aside
    // Kept folders not acted on: the files of the working folder are no longer what their
    // run left (a later run, or the user, changed them), or their journal is damaged. Each
    // holds the last files before its run, for the user to take back.
    std::vector<std::filesystem::path> left;
    // Sets put back as far as they went: files lost from their hidden folders since.
    std::vector<Lost> lost;
    // What the runs whose sets were put back had already written through the names their
    // options give (see outputsWritten).
    std::vector<std::filesystem::path> outputs;
  };
  static Settled settleAbandoned(const std::filesystem::path& folder);
  // True when settleAbandoned would act on a kept folder in `folder`.
  static bool setLeft(const std::filesystem::path& folder);
  // True when `folder` holds anything named as a kept folder.
  static bool anyKept(const std::filesystem::path& folder);

  // What the kept folder `dir` holds besides the program's own record of it (its journal):
  // the names the user may take back from it.
  static std::vector<std::string> heldIn(const std::filesystem::path& dir);

  // The hidden folders' names: ".fenwix5-kept." and six random letters or digits.
  static bool isKeptFolderName(const std::string& name);
  // The longest path, from the working folder on, that keeping a set takes: a kept file or a
  // journal name in its hidden folder, or the unfinished report's name (up to the 9999th).
  static std::size_t longestName();
  // The checksum the journal records of a file's bytes (64-bit FNV-1a).
  static std::uint64_t checksum(std::string_view bytes);

 private:
  std::filesystem::path folder_;
  std::filesystem::path dir_;  // the hidden folder while held
  Lost lost_;
};

}  // namespace fw::model

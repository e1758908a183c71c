// The files a run names through its path records, and the check of those it writes (see
// run_names.h).
#include "fenwix/model/run_names.h"

#include <algorithm>

#include "fenwix/model/paths.h"
#include "fenwix/workfiles.h"

namespace fw::model {

namespace {

constexpr int kFirstStage = 1;  // DCARA: DCA
constexpr int kLastStage = 3;   // DCARA: TWINSPAN

// Strips spaces only, at both ends, and keeps those inside: "  A B.TXT " has from = 2 and its last
// other character at 8, so 8 + 1 - 2 = 7 characters stay. A name of spaces alone becomes empty and
// so counts as no file.
std::string trimmedPath(const std::string& s) {
  const std::size_t from = s.find_first_not_of(' ');
  if (from == std::string::npos) return {};
  return s.substr(from, s.find_last_not_of(' ') + 1 - from);
}

// A condition without a key always holds; one whose key yields no choice value does not.
bool holds(const opt::PathWhen& w, const AnalysisOptions& o) {
  if (w.key.empty()) return true;
  const std::optional<std::uint16_t> v = ChoiceByKey(o, w.key);
  return v && w.holdsFor(*v);
}

std::string fileOf(const AnalysisOptions& o, std::string_view key) {
  const std::optional<std::string> t = TextByKey(o, key);
  return t ? trimmedPath(*t) : std::string();
}

// "ScoresTextFile=1", or both switches of a use, as the options hold them now.
std::string switchedOnBy(const opt::PathRecordUse& u, const AnalysisOptions& o) {
  std::string says;
  for (const opt::PathWhen* w : {&u.when, &u.also}) {
    if (w->key.empty()) continue;
    if (!says.empty()) says += " and ";
    says += std::string(w->key) + "=" + std::to_string(ChoiceByKey(o, w->key).value_or(0));
  }
  return says;
}

// The guard's question ("Do you wish to select another file?") is the caller's to ask: the
// refusal keeps what it says of the file.
std::string withoutQuestion(std::string text) {
  // Cuts from the last newline on, so the question must be the last line of the message. Text
  // without a newline stays whole.
  const std::size_t last = text.rfind('\n');
  if (last != std::string::npos) text.erase(last);
  return text;
}

std::string notRun(std::string_view key) {
  return std::string(key == "ExportName" ? "The export" : "The analysis") + " was not run: give " +
         std::string(key) + " another file.";
}

}  // namespace

std::filesystem::path InWorkingFolder(const std::filesystem::path& startIn,
                                      const std::string& name) {
  const std::filesystem::path p(name);
  return p.is_absolute() ? p : startIn / p;
}

std::vector<RunPath> RunPaths(std::string_view engine, const AnalysisOptions& options) {
  std::vector<RunPath> paths;
  // Both conditions must hold. A record with an empty file name is kept in the list, since
  // WrittenNameRefusal has to report it when the record is one for writing.
  for (const opt::PathRecordUse& u : opt::kPathRecordUses)
    if (u.engine == engine && holds(u.when, options) && holds(u.also, options))
      paths.push_back({&u, fileOf(options, u.key)});
  return paths;
}

std::vector<ReadFile> FilesRunReads(std::string_view engine, const AnalysisOptions& options) {
  std::vector<ReadFile> files;
  for (const RunPath& p : RunPaths(engine, options)) {
    // Duplicates are found by spelling alone, and the first record to name a file gives it its
    // description.
    if (p.use->use != opt::PathUse::Reads || p.file.empty() ||
        std::any_of(files.begin(), files.end(),
                    [&](const ReadFile& r) { return r.file == p.file; }))
      continue;
    files.push_back({p.file, "the file of " + std::string(p.use->key)});
  }
  return files;
}

std::string WrittenNameRefusal(std::string_view engine, const AnalysisOptions& options,
                               const WrittenNameCheck& check) {
  namespace fs = std::filesystem;
  const std::vector<RunPath> paths = RunPaths(engine, options);
  // Every file the run reads, each with the words that name it.
  std::vector<ReadFile> reads = check.reads;
  for (ReadFile& r : FilesRunReads(engine, options)) {
    // Made full against startIn here, because FilesRunReads returns names as the options hold
    // them; the entries from check.reads are taken as they come.
    r.file = InWorkingFolder(check.startIn, r.file).string();
    reads.push_back(std::move(r));
  }
  HeldFiles held = check.held;
  // Joining an empty name adds a closing separator, so "/work" becomes "/work/".
  held.workingFolder = check.startIn.empty() ? std::string() : (check.startIn / "").string();
  for (const ReadFile& r : reads) held.read.push_back(r.file);
  std::vector<std::string> readFiles;
  for (const ReadFile& r : reads) readFiles.push_back(r.file);

  for (const RunPath& w : paths) {
    if (w.use->use != opt::PathUse::Writes) continue;
    const std::string key(w.use->key);
    // The record's switches are on, or RunPaths would have left it out, so an empty name is
    // refused and the message names the switches.
    if (w.file.empty()) {
      const std::string by = switchedOnBy(*w.use, options);
      return key + " names no file, but " + by +
             (by.find(" and ") == std::string::npos ? " asks" : " ask") +
             " for it to be written.\nThe analysis was not run: name the file with " + key +
             ", or switch it off.";
    }
    const fs::path target = InWorkingFolder(check.startIn, w.file);
    // The other files the run writes through its records: one would replace the other.
    HeldFiles all = held;
    // Built anew for each written record, because a record's own target must not count among the
    // files held against it.
    std::vector<ReadFile> others;
    for (const RunPath& o : paths) {
      // Records are told apart by address, not by file name: two that both write OUT.TXT still see
      // each other, and the first is refused.
      if (&o == &w || o.use->use != opt::PathUse::Writes || o.file.empty()) continue;
      others.push_back({InWorkingFolder(check.startIn, o.file).string(),
                        "the file that " + std::string(o.use->key) + " names for writing"});
      all.read.push_back(others.back().file);
    }
    // With DCARA from 1 to 3, PORTER's export may go to kDecoFil in the working folder. That one
    // target bypasses SaveNameGuard and is checked only against the files the run reads and the
    // others it writes.
    const bool own = engine == "PORTER" && options.DCARA >= kFirstStage &&
                     options.DCARA <= kLastStage && key == "ExportName" &&
                     SameFile(target, check.startIn / files::kDecoFil);
    std::string refusal;
    if (own) {
      std::vector<std::string> inUse = readFiles;
      for (const ReadFile& o : others) inUse.push_back(o.file);
      if (FileInUse(target, inUse)) refusal = FileInUseMessage(target.string());
    } else {
      refusal = SaveNameGuard(all).Refusal(target.string());
    }
    if (refusal.empty()) continue;
    std::string says = withoutQuestion(refusal) + "\n" + key + " names it";
    // Finds what to call the clashing file. The reads are searched first, so a file both read and
    // written is described as read; when neither list has it, the guard's own words stand alone.
    for (const std::vector<ReadFile>* list : {&reads, &others}) {
      const auto hit = std::find_if(list->begin(), list->end(),
                                    [&](const ReadFile& r) { return SameFile(target, r.file); });
      if (hit == list->end()) continue;
      says +=
          list == &reads ? ", and the run reads it as " + hit->what : ", and it is " + hit->what;
      break;
    }
    return says + ".\n" + notRun(key);
  }
  // An empty string means that no written name was refused; otherwise the first refused record
  // ended the check.
  return {};
}

}  // namespace fw::model

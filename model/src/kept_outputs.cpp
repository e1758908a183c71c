// The last report's companions kept with it (see kept_outputs.h). The folder holds a link
// (or copy) of each file that was there and a list of every name with "+" (held) or "-"
// (absent), so that putting them back can be done again after a kill half way through.
#include "fenwix/model/kept_outputs.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "fenwix/formats/engine_files.h"
#include "fenwix/formats/text.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace fw::model {

namespace fs = std::filesystem;

namespace {

constexpr const char* kListName = ".list";
constexpr const char* kReportName = ".report";  // the kept report's device and inode
constexpr const char* kBuilding = ".new";       // suffix of the folder while it is filled

fs::path keptFolder(const fs::path& folder) { return folder / files::kKeptOutputs; }

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// `file` as a second name in the kept folder, or a copy where the disk makes no links.
bool keep(const fs::path& file, const fs::path& kept) {
  if (::link(file.c_str(), kept.c_str()) == 0) return true;
  return !platform::CopyFileReplacing(file, kept, platform::Links::Replace);
}

// RESULT.TXT is still the file whose identity was kept.
bool sameReport(const fs::path& report, const fs::path& id) {
  const platform::FileStamp now = platform::StampOf(report);
  return now.present && platform::ReadWholeFile(id).value_or("") ==
                            std::to_string(now.device) + " " + std::to_string(now.inode) + "\n";
}

struct Entry {
  std::string name;
  bool held = false;
};

std::vector<Entry> readList(const fs::path& dir) {
  std::vector<Entry> list;
  const std::string text = platform::ReadWholeFile(dir / kListName).value_or("");
  for (const std::string_view line : text::splitLines(text)) {
    if (line.size() < 3 || line[line.size() - 2] != '\t') continue;
    list.push_back({std::string(line.substr(0, line.size() - 2)), line.back() == '+'});
  }
  return list;
}

// The list in the new folder of its own, which nothing else reads until it is renamed.
bool writeList(const fs::path& file, const std::string& text) {
  std::FILE* f = platform::OpenWorkingFile(file);
  if (!f) return false;
  const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (!wrote) platform::NoteWriteError(errno);
  const bool closed = std::fclose(f) == 0;
  if (!closed) platform::NoteWriteError(errno);
  return wrote && closed;
}

void putBack(const fs::path& folder, const fs::path& dir) {
  for (const Entry& e : readList(dir)) {
    if (e.name == files::kResult) continue;
    std::error_code ec;
    if (!e.held)
      fs::remove(folder / e.name, ec);
    else if (present(dir / e.name))
      fs::rename(dir / e.name, folder / e.name, ec);
  }
}

void removeFolder(const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace

const std::vector<std::string>& reportCompanions() { return allReportCompanions(); }

bool KeptOutputs::hold(const std::vector<std::string>& replaced) {
  held_ = false;
  const fs::path dir = keptFolder(folder_);
  const fs::path building = dir.string() + kBuilding;
  removeFolder(building);
  removeFolder(dir);
  std::error_code ec;
  if (!fs::create_directory(building, ec)) return false;
  std::string list;
  std::vector<std::string> moved;
  const auto giveUp = [&] {
    for (const std::string& name : moved) fs::rename(building / name, folder_ / name, ec);
    removeFolder(building);
    return false;
  };
  std::vector<std::string> names = reportCompanions();
  names.insert(names.begin(), files::kResult);
  for (const std::string& name : names) {
    const fs::path file = folder_ / name;
    const bool there = present(file);
    // Only files (or links) are the report's: anything else at the name (a folder) stays
    // where it is, untouched, for the engine to report.
    std::error_code st;
    const fs::file_status status = fs::symlink_status(file, st);
    if (there && !fs::is_regular_file(status) && !fs::is_symlink(status)) continue;
    if (there && name == files::kResult) {
      // The report itself is only named by its file's identity: a second name would change
      // its status, which tells whether a run replaced it.
      const platform::FileStamp id = platform::StampOf(file);
      if (!writeList(building / kReportName,
                     std::to_string(id.device) + " " + std::to_string(id.inode) + "\n"))
        return giveUp();
    } else if (there) {
      if (std::find(replaced.begin(), replaced.end(), name) == replaced.end()) {
        if (!keep(file, building / name)) return giveUp();
      } else {
        fs::rename(file, building / name, ec);
        if (ec) return giveUp();
        moved.push_back(name);
      }
    }
    list += name + (there ? "\t+\n" : "\t-\n");
  }
  if (!writeList(building / kListName, list)) return giveUp();
  fs::rename(building, dir, ec);
  if (ec) return giveUp();
  held_ = true;
  return true;
}

void KeptOutputs::restore() {
  if (!held_) return;
  const fs::path dir = keptFolder(folder_);
  putBack(folder_, dir);
  removeFolder(dir);
  held_ = false;
}

void KeptOutputs::release() {
  if (!held_) return;
  removeFolder(keptFolder(folder_));
  held_ = false;
}

void KeptOutputs::settleAbandoned(const fs::path& folder) {
  const fs::path dir = keptFolder(folder);
  removeFolder(dir.string() + kBuilding);
  if (!present(dir)) return;
  bool reportHeld = false;
  bool listed = false;
  for (const Entry& e : readList(dir)) {
    if (e.name != files::kResult) continue;
    listed = true;
    reportHeld = e.held;
  }
  const fs::path report = folder / files::kResult;
  const bool kept = listed && (reportHeld ? present(report) && sameReport(report, dir / kReportName)
                                          : !present(report));
  if (kept) putBack(folder, dir);
  removeFolder(dir);
}

}  // namespace fw::model

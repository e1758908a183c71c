// The one check of every name the user chooses to save to. A name is refused when its
// file-name part is a working file of a run (in any letter case) or when it names a file
// the program holds: the files of the open windows, the files the next run or a result
// window reads, the working files of the working folder and the open project. "Same
// file" is the files' identity when both exist, their normalised absolute paths
// otherwise, so that a link, a relative path or another spelling is seen through. No
// dialogs: callers ask the question the guard words and choose again on Yes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw::model {

// The files the program holds, as the main window knows them.
struct HeldFiles {
  std::vector<std::string> windows;  // the files shown in the open windows
  std::vector<std::string> read;     // files the next run or a result window reads
  std::string workingFolder;         // ending in "/": its working files are held
  std::string project;               // the open project; empty for none
};

class SaveNameGuard {
 public:
  SaveNameGuard() = default;
  explicit SaveNameGuard(const HeldFiles& held);
  // A held file that this save may rewrite (an edited matrix saved over its own file, a
  // project saved as itself).
  SaveNameGuard& Allow(const std::string& file);
  // Empty when `target` may be written; else the question to ask, whose Yes means "choose
  // another file": the reserved-name question or the in-use question.
  std::string Refusal(std::string_view target) const;
  std::span<const std::string> Held() const { return held_; }

 private:
  std::vector<std::string> held_;
  std::vector<std::string> allowed_;
};

}  // namespace fw::model

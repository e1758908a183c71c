// The last report's companions kept with it. A run takes RESULT.TXT and the files its
// report goes with (graph score files, curves, the stress file and the NMS log) aside before
// the engine runs, into a hidden folder of the working folder: the files the run replaces
// are moved there (the engine finds none of them, as if they had been removed), the others
// linked (copied where the disk has no links). A run that ends without putting its own
// report in place (it failed, was cancelled or the disk filled) puts them back byte for
// byte; a run that put its report in place drops them. A run that was killed leaves the
// folder behind: the next run settles it first, putting the files back while RESULT.TXT is
// still the report that was kept.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fw::model {

// The files that belong to the report in RESULT.TXT, whichever engine wrote them.
const std::vector<std::string>& reportCompanions();

class KeptOutputs {
 public:
  explicit KeptOutputs(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~KeptOutputs() = default;
  KeptOutputs(const KeptOutputs&) = delete;
  KeptOutputs& operator=(const KeptOutputs&) = delete;

  // Takes RESULT.TXT and reportCompanions() aside as they are now, moving those of
  // `replaced` out of the folder. False (nothing held, nothing moved) when that cannot be
  // done; the run then goes on as it did without.
  bool hold(const std::vector<std::string>& replaced);
  bool held() const { return held_; }
  // The run left the report before in place: the companions go back as they were held
  // (a file that was not there goes again).
  void restore();
  // The run's own report stands: the held files are dropped (the replaced ones with them).
  void release();

  // What a killed run left: put back while RESULT.TXT is still the held report, dropped
  // otherwise. Nothing happens when no run left the folder.
  static void settleAbandoned(const std::filesystem::path& folder);

 private:
  std::filesystem::path folder_;
  bool held_ = false;
};

}  // namespace fw::model

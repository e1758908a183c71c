// The name of the file a child window shows, for its panel on the bottom bar and the
// header of its print. The Result window keeps in its record the results file that
// Append adds to; while it shows a run's RESULT.TXT (or RESULT.TXT opened as such) it is
// named RESULT.TXT, not after that results file.
#pragma once

#include <string>

#include "fenwix/kit/child_params.h"
#include "fenwix/model/paths.h"
#include "fenwix/workfiles.h"

namespace fw::gui {

inline std::string ShownName(const TChildParams& p, ChildKind kind, bool windowOpen) {
  const bool runResult = kind == ChildKind::Result && windowOpen &&
                         (p.Temporary || model::FileNamePart(p.FileName) == files::kResult);
  return runResult ? std::string(files::kResult) : p.ShortName;
}

}  // namespace fw::gui

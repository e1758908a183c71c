// The matrix windows' worksheets as the graph kit's matrix source: the header comes
// from the open window's scan of its worksheet (stamped by that scan and the file), and
// the data cells are read whole through that same sheet. The program's main window supplies the
// lookup from its child-window records; a closed window answers no sheet.
#pragma once

#include <functional>

#include "fenwix/graph/graph_state.h"
#include "fenwix/model/wksheet.h"

namespace fw::graph {

class WorksheetMatrixSource final : public MatrixSource {
 public:
  // The scanned sheet of the open matrix window, or nullptr when it is closed.
  using SheetLookup = std::function<const model::WkSheet*(MatrixWhich)>;

  explicit WorksheetMatrixSource(SheetLookup lookup) : lookup_(std::move(lookup)) {}

  std::optional<MatrixHeader> OpenMatrix(MatrixWhich which) const override;
  // Row i holds data column j at element j (the name column left out); a row with
  // no number at all stays empty, so that statistics count it as missing. Fails
  // with "Could not access <file>", "Not enough memory" or the bad cell's text.
  bool ReadMatrix(MatrixWhich which, MatrixContents& contents, std::string& message) override;

 private:
  SheetLookup lookup_;
};

}  // namespace fw::graph

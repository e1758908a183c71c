// Saving an edited matrix: the grid's typed cells merged, row by row, with the
// cell records of the file being edited (untouched cells are copied record for
// record, the file's head too). The new worksheet is written as a replacement of
// the target (platform/files.h), put in place only when complete, so a failed save
// never damages the old file; a cell that is not a number is named in the result.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "fenwix/model/wksheet.h"
#include "fenwix/model/wkwriter.h"

namespace fw::model {

// The grid of a matrix window in edit mode; an empty text is a cell not edited.
class GridText {
 public:
  virtual ~GridText() = default;
  virtual int RowCount() const = 0;
  virtual int ColCount() const = 0;
  virtual std::string Text(int col, int row) const = 0;  // as typed; trimmed when written
};

// Writes one grid cell's trimmed text: a label by position, else INTEGER or
// NUMBER by its value. False when a number cell holds no number or a write failed;
// `notNumber` tells which.
bool WriteGridCell(WkOut& out, int col, int row, std::string_view text, bool* notNumber = nullptr);

enum class SaveStatus : int {
  Ok,
  CannotCreate,    // the target cannot be written (read-only, folder missing)
  NotANumber,      // a number cell holds no number: nothing was written over the target
  ShapeNotFilled,  // the cells do not fill the declared size, so the file would not open:
                   // nothing was written over the target
  SourceFailed,    // the file being edited cannot be read
  WriteFailed,     // an I/O error while writing the new file
};

struct SaveResult {
  SaveStatus status = SaveStatus::Ok;
  int col = -1, row = -1;  // the cell that is not a number
  // NotANumber: "Bad entry in cell <ref>.\r\rExpecting number."; ShapeNotFilled: the cell
  // or layout message of the opening checks, and that the matrix was not saved; CannotCreate and
  // WriteFailed: what failed and why (a full disk is named as such).
  std::string message;
  bool ok() const { return status == SaveStatus::Ok; }
};

// `source` is the scanned file being edited, or null for a new matrix (which gets
// the BOF record of a matrix created in the program).
SaveResult SaveEdit(const std::filesystem::path& target, const WkSheet* source,
                    const GridText& grid);

}  // namespace fw::model

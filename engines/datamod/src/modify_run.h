// The state of one MODIFY run shared by the frame and the operations: the options,
// the working matrix of the current pass in its layout, the selection list, and
// what the first pass hands to the second (deletion and sampling marks).
//
// Layout: W(i, j) is w.x(i, j). In the normal layout w holds the worksheet as it
// stands; in the transposed layout w.x(i, j) is the sheet's row j, column i, the
// first-dimension names (w.rowname) are the sheet's column names, and the labels
// are exchanged (w.arows is the sheet's column label). Type letters stay indexed
// by sheet column.
#pragma once

#include <string>
#include <vector>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/matrix.h"

namespace fw::datamod::modify {

struct Settings {
  int op = 0;              // TransOption
  int which = 0;           // ModifyOption lowered: 0 main, 1 second, 2 both
  int rowCol = 0;          // 1 rows, 2 columns
  float powerP = 0.0f;     // PowerPValue
  float relP = 0.0f;       // RelPValue
  int nValue = 0;          // NValue
  int oper = 0;            // Operator: 1 multiply, 2 add
  float constant = 0.0f;   // Constant
  int stratified = 1;      // SimpleOrStratified lowered: 0 simple, 1 stratified
  int rowsSimple = 0;      // RowsSimple
  int rowsStrata = 0;      // RowsStatified
  std::string strataVar;   // StratificationVariable (8 characters)
  std::string appendPath;  // AppendMatrixFile, trimmed
  int rowsSimpleItem = 0;  // options items, for the out-of-bounds report
  int rowsStrataItem = 0;
};

struct Pass {
  Pass(fw::eng::RunContext& c, Settings& settings) : ctx(c), s(settings) {}
  fw::eng::RunContext& ctx;
  Settings& s;
  bool secondMatrix = false;  // the pass changes the second matrix
  bool firstPass = true;
  bool transposed = false;
  fw::eng::Matrix w;
  std::vector<std::string> choices;  // the selection list (NCHOICE = size)

  // Carried from the first pass to the second.
  std::vector<char> marks;  // per item: deleted (code 20) or drawn (code 19)
  bool retention = true;    // code 19: drawn items are kept

  fw::eng::TextOut& out() { return ctx.result; }
  // A failure reported once by the frame; always false, for `return fail(...)`.
  bool fail(int code, int context = 0, int row = 0, std::string name = {}) {
    ctx.fail(code, context, row, std::move(name));
    return false;
  }
};

// The operations; each returns false when the run must end (the failure is set).
bool transform(Pass& ps);     // codes 1-4
bool relativize(Pass& ps);    // codes 7, 8, 10-16
bool smooth(Pass& ps);        // code 6
bool transpose(Pass& ps);     // code 18
bool deleteItems(Pass& ps);   // codes 20, 21
bool addConstant(Pass& ps);   // code 22
bool sampleRows(Pass& ps);    // code 19
bool appendMatrix(Pass& ps);  // code 24

// Reads a worksheet in the given layout (open 1, READ1 and close -7 with the
// context; READ24's code without it; the size check with mode 1). False on failure.
bool readSheet(fw::eng::RunContext& ctx, const std::string& file, int context, bool transposed,
               fw::eng::Matrix& m);

// The names 9 (or `perLine`) to a line, each in 8 columns and a blank; an empty
// list writes one empty line.
void writeNames(fw::eng::TextOut& out, const std::vector<std::string>& names, int perLine = 9);

// Compacts the items (columns of w) in place: item j stays when keep[j] is true;
// values, names and, when `withTypes`, the type letters move with it.
void keepItems(fw::eng::Matrix& w, const std::vector<char>& keep, bool withTypes);

}  // namespace fw::datamod::modify

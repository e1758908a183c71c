// The Modify Data menu's commands (see modify_commands.h).
#include "fenwix/commands/modify_commands.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cctype>
#include <functional>

#include "command_parts.h"
#include "fenwix/commands/command_frame.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/modify_checks.h"
#include "fenwix/formats/text.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/wksheet.h"
#include "fenwix/options/layout.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"

namespace fw::commands {

using dialogs::MatrixShape;
using gui::ChildKind;

namespace {

using parts::Q;

// Runs the menu commands that change a matrix: each one checks what it needs, asks its questions
// in dialogs and ends in an engine run, MODIFY for most, PRODUCT for multiplication and JUMBLE for
// shuffling. The steps share state through host.Options(), where ModifyOption names the matrix,
// RelOptions.RowCol the direction and TransOption the operation; all must be set before the run is
// requested. Lists of rows or columns are marked on a copy, stored in host.Marks() after OK and
// handed to the run as names. RunModify also gives the guards a check that predicts a refusal by
// MODIFY.
const gui::TChildParams& Record(ModifyCommandHost& host, ChildKind kind) {
  return host.Child(kind);
}

// The matrix a command with a target works on: the main matrix for both.
ChildKind RecordKind(ModifyTarget target) {
  return target == ModifyTarget::Second ? ChildKind::Second : ChildKind::Main;
}

// ModifySettingsOf passes this number on as `which`. WhyModifyRefuses then loads the main sheet
// unless it is 1 and the second sheet unless it is 0, so any other number loads both.
void SetModifyOption(ModifyCommandHost& host, int option) {
  host.Options().ModifyOption = static_cast<std::uint16_t>(option);
}

// The run's own files in the working folder, checked before the command's first question.
bool FolderChecked(ModifyCommandHost& host, const char* engine) {
  model::RunRequest request;
  request.name = engine;
  return CheckRunFolder(host, request);
}

// The matrices the target needs are open (the second one asked for with its message).
bool TargetOpen(ModifyCommandHost& host, ModifyTarget target, int helpContext) {
  if (!FolderChecked(host, "MODIFY")) return false;
  // A second-matrix target is only tested for being open. For both matrices the main one must
  // already be open, and only then is the second one asked for.
  if (target == ModifyTarget::Second) return host.IsOpen(ChildKind::Second);
  if (!host.IsOpen(ChildKind::Main)) return false;
  return target == ModifyTarget::Main || OpenSecondMatrix(host, helpContext);
}

// "<Name> Matrix " or "Both Matrices ".
std::string Prefix(ModifyCommandHost& host, ModifyTarget target) {
  if (target == ModifyTarget::Both) return "Both Matrices ";
  return Record(host, RecordKind(target)).Name + " Matrix ";
}

template <class Form>
bool Run(ModifyCommandHost& host, Form& form) {
  // Only mrOk counts as consent; callers take any other result as a cancel and return before the
  // run.
  return host.Seams().dialogs->Run(form) == gui::mrOk;
}

// The run of `engine` after its guards (the run rewrites RESULT.TXT like every other: an
// unsaved result is not lost unasked); `refusal` as GuardRun takes it.
void RunModifyEngine(ModifyCommandHost& host, const char* engine,
                     std::optional<std::vector<std::string>> selection = std::nullopt,
                     const std::function<std::string()>& refusal = {}) {
  model::RunRequest request;
  request.name = engine;
  request.selection = std::move(selection);
  request.multiplyType = host.Options().MultiplyOptions.MultiplyType;
  // writesGraphFiles is given the request itself, so the engine name and the multiply type are
  // filled in before this call.
  request.expectGraphFiles = model::writesGraphFiles(request);
  // A refusal here ends the command without a run, but the options already written by the caller
  // stay changed.
  if (!GuardRun(host, request, true, refusal)) return;
  host.DoFunction(request);
}

// A matrix's worksheet as MODIFY reads it; none when the file cannot be read here (the run
// then tells what it finds).
std::optional<fmt::ModifySheet> SheetOf(ModifyCommandHost& host, ChildKind kind) {
  if (!host.IsOpen(kind)) return std::nullopt;
  const gui::TChildParams& r = Record(host, kind);
  // The numbers come from the file, while the sizes and names come from the open matrix's record.
  // Where the file or the name lists hold fewer entries than the record counts, the result is none
  // rather than a partly filled sheet.
  model::WkSheet sheet(r.FileName);
  sheet.SetupIndex(true);
  model::MatrixData data;
  if (sheet.Unreadable || sheet.ReadMatrix(data) != model::ReadMatrixStatus::Ok) return {};
  // Negative counts are raised to 0 before the cast, since they would otherwise turn into huge
  // unsigned sizes for the resize below.
  const auto rows = static_cast<std::size_t>(std::max(r.NumRows, 0));
  const auto cols = static_cast<std::size_t>(std::max(r.NumCols, 0));
  if (data.rows.size() < rows || r.RowNames.size() < rows || r.ColNames.size() < cols) return {};
  fmt::ModifySheet m;
  m.rows = static_cast<int>(rows);
  m.cols = static_cast<int>(cols);
  m.x.resize(rows * cols);
  // A cell the sheet leaves empty is read as 0, as MODIFY reads it.
  for (std::size_t i = 0; i < rows; ++i)
    for (std::size_t j = 0; j < cols; ++j) {
      // The first entry of a file row is not data, so column j is taken from row[j + 1]. With 3
      // columns and a row of 3 entries, j = 0 and 1 read entries 1 and 2, and j = 2 fails the test
      // (3 < 3) and gives 0. Cells are stored row by row: row 1, column 2 lands at 1 * 3 + 2 = 5.
      const std::vector<float>& row = data.rows[i];
      m.x[i * cols + j] = j + 1 < row.size() ? row[j + 1] : 0.0f;
    }
  for (std::size_t i = 0; i < rows; ++i)
    m.rowNames.push_back(wk1::engineName(r.RowNames[i].bytes()));
  for (std::size_t j = 0; j < cols; ++j)
    m.colNames.push_back(wk1::engineName(r.ColNames[j].bytes()));
  return m;
}

// A number of the options as MODIFY reads it from the options file: a real as it is written
// there (fractional digits implied where it has no point), a whole number of 10 columns.
std::optional<float> EngineReal(std::string_view text) {
  float v = 0;
  const std::string line = model::WriteRealOption(text);
  if (!eng::parseRealField(eng::fieldAt(line, 0, eng::kOptionRealColumns),
                           eng::kOptionImpliedDecimals, v))
    return {};
  return v;
}
std::optional<int> EngineWhole(std::string_view text) {
  int v = 0;
  if (!eng::parseIntField(eng::fieldAt(text, 0, eng::kOptionWholeColumns), v)) return {};
  return v;
}

// Why MODIFY would refuse operation `code` on the open matrices as their files stand, with
// the list of chosen names `selection` and the settings of the options, in the words of its
// error file; empty when it would not, or when that cannot be told here (the run then tells).
std::string WhyModifyRefuses(ModifyCommandHost& host, int code,
                             const std::optional<std::vector<std::string>>& selection) {
  const std::optional<fmt::ModifySettings> settings = ModifySettingsOf(host.Options(), code);
  // An empty answer lets the run go on, so settings that cannot be read here do not block the
  // command themselves.
  if (!settings) return {};
  const fmt::ModifySettings& s = *settings;
  const bool sample = code == trans::kRandomSample;
  // The second matrix where the run reads it: its own operations, the rows of both, strata.
  const auto mainSheet = s.which != 1 ? SheetOf(host, ChildKind::Main) : std::nullopt;
  // A stratified sample needs the second sheet even when only the main matrix is sampled: with
  // `which` 0 and `stratified` nonzero, both sheets are loaded.
  const auto secondSheet = s.which != 0 || (sample && s.stratified != 0)
                               ? SheetOf(host, ChildKind::Second)
                               : std::nullopt;
  // The names of the columns of the matrix to append, where the file is one the run can read.
  std::optional<std::vector<std::string>> appended;
  if (code == trans::kAppend) {
    model::WkSheet sheet(host.Options().AppendMatrixFile);
    sheet.SetupIndex(true);
    const model::SheetParams& p = sheet.Params;
    // A file that fails one of these tests ends the whole prediction, not just the part about
    // appended names. The sign of NumCols is tested before the cast, so a negative count never
    // reaches the unsigned comparison.
    if (sheet.Unreadable || p.Bad.present() || p.NumCols < 0 ||
        static_cast<std::size_t>(p.NumCols) != p.ColNames.size())
      return {};
    appended.emplace();
    for (const std::string& name : p.ColNames) appended->push_back(wk1::engineName(name));
  }
  // A null sheet pointer covers two cases: the operation does not need that matrix, or SheetOf
  // could not supply it.
  const auto refused = fmt::ModifyRunRefusal(s, mainSheet ? &*mainSheet : nullptr,
                                             secondSheet ? &*secondSheet : nullptr, selection,
                                             appended ? &*appended : nullptr);
  if (!refused) return {};
  // The error file's lines as the program shows them after a run (the names in the
  // worksheets' set read as such).
  const std::string lines = fmt::ModifyRefusalText(*refused);
  std::string why;
  // Lines are joined by a carriage return with none at the end: "A" and "B" become "A\rB". The
  // separator depends on `why` having text, so an empty first line leaves no gap at the top.
  for (const std::string_view line : text::splitLines(lines))
    why += (why.empty() ? "" : "\r") + std::string(line);
  return gui::FromTextFile(why, model::TextOrigin::Elsewhere).toStdString();
}

// The common end of the MODIFY commands: the operation, the guards (a run MODIFY would refuse
// for what it is given is told before the questions of the run), the run.
void RunModify(ModifyCommandHost& host, std::uint16_t code,
               std::optional<std::vector<std::string>> selection = std::nullopt) {
  host.Options().TransOption = code;
  // The selection is moved into the run below, so the check needs a copy of its own. The lambda
  // holds `chosen` by reference and may only be called while this function is still running.
  const std::optional<std::vector<std::string>> chosen = selection;
  RunModifyEngine(host, "MODIFY", std::move(selection),
                  [&host, code, &chosen] { return WhyModifyRefuses(host, code, chosen); });
}

// The common end of the transformations: the columns to transform, then MODIFY.
void Trans(ModifyCommandHost& host, ChildKind matrix, int tag) {
  const gui::TChildParams& r = Record(host, matrix);
  const dialogs::TransformationInfo* info = dialogs::TransformationOf(tag);
  if (!info) return;
  const text::SheetTexts columns = r.ColNames;
  // The tag is part of the key, so columns marked for one transformation do not appear marked in
  // another. `marks` refers to the stored list itself; the dialog gets the copy, and a cancel
  // leaves the stored list as it was.
  std::vector<bool>& marks =
      host.Marks().Of(dialogs::SelectionListKind::Transform, matrix, true, columns, tag);
  std::vector<bool> chosen = marks;
  dialogs::TSelectionListForm form(host.Dialogs(), dialogs::SelectionListKind::Transform, columns,
                                   chosen, info->helpContext, host.DialogParent());
  form.setWindowTitle(Q(r.Name + " Matrix " + info->name + " Transformation"));
  form.RowColLabel->setText(gui::FromWorksheet(r.ColEntity));
  if (!Run(host, form)) return;
  marks = chosen;
  // Presence/absence has no operation of its own: it runs as a power transformation, with the
  // power that PresenceAbsenceClick has set to "0". The original tag still selects the title, the
  // help context and the stored marks.
  const int code = tag == trans::kPresenceAbsence ? trans::kPower : tag;
  RunModify(host, static_cast<std::uint16_t>(code), SelectionMarks::Marked(columns, marks));
}

// The matrix is open, the engine's own files checked first.
bool MatrixOpen(ModifyCommandHost& host, ChildKind matrix, const char* engine = "MODIFY") {
  // The option is written before the test, so it names this matrix even when the command stops
  // here. The folder check runs only once the matrix is known to be open, and it is made for the
  // engine that will run.
  SetModifyOption(host, gui::ToInt(matrix));
  return host.IsOpen(matrix) && FolderChecked(host, engine);
}

// Reads the data rows of a matrix's worksheet whole; tells the user when it cannot.
std::optional<std::vector<std::vector<float>>> ReadDataRows(ModifyCommandHost& host,
                                                            ChildKind kind) {
  const gui::TChildParams& r = Record(host, kind);
  model::WkSheet sheet(r.FileName);
  sheet.SetupIndex(true);
  model::MatrixData data;
  if (sheet.Unreadable || sheet.ReadMatrix(data) != model::ReadMatrixStatus::Ok ||
      static_cast<int>(data.rows.size()) < r.NumRows) {
    Inform(host, "Error reading " + r.FileName, gui::MsgIcon::Error);
    return std::nullopt;
  }
  std::vector<std::vector<float>> rows(static_cast<std::size_t>(r.NumRows));
  // The first entry of each file row is dropped, so a row of 4 entries gives 3 values. A row with
  // one entry or none stays an empty vector, and rows are not padded, so their lengths may differ.
  // File rows beyond NumRows are left out.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (data.rows[i].size() > 1) rows[i].assign(data.rows[i].begin() + 1, data.rows[i].end());
  return rows;
}

}  // namespace

std::optional<fmt::ModifySettings> ModifySettingsOf(const model::AnalysisOptions& o, int code) {
  fmt::ModifySettings s;
  s.op = code;
  s.which = o.ModifyOption;
  // The option counts from 0 and the settings from 1: rows are 0 in the option and 1 here, columns
  // 1 and 2.
  s.rowCol = o.RelOptions.RowCol + 1;
  s.stratified = o.RandomSampleOptions.SimpleOrStratified;
  s.rowsSimpleItem = opt::recordOfKey("RowsSimple").item;
  s.rowsStrataItem = opt::recordOfKey("RowsStatified").item;
  // The settings the operation reads; one that MODIFY cannot read is its own refusal.
  const auto powerP = EngineReal(o.PowerPValue.str());
  const auto relP = EngineReal(o.RelOptions.RelPValue.str());
  const auto nValue = EngineWhole(o.NValue.str());
  const auto rowsSimple = EngineWhole(o.RandomSampleOptions.RowsSimple);
  const auto rowsStrata = EngineWhole(o.RandomSampleOptions.RowsStatified);
  if ((code == trans::kPower && !powerP) || (code == trans::kGeneralRelativization && !relP) ||
      (code == trans::kDeleteFewerThanN && !nValue) ||
      (code == trans::kRandomSample && (!rowsSimple || !rowsStrata)))
    return std::nullopt;
  // A number that could not be read becomes 0 here; the test above has made sure that this
  // operation does not depend on it.
  s.powerP = powerP.value_or(0.0f);
  s.relP = relP.value_or(0.0f);
  s.nValue = nValue.value_or(0);
  s.rowsSimple = rowsSimple.value_or(0);
  s.rowsStrata = rowsStrata.value_or(0);
  return s;
}

// ---- Marks ---------------------------------------------------------------------------

std::vector<bool>& SelectionMarks::Of(dialogs::SelectionListKind kind, ChildKind matrix,
                                      bool columns, const text::SheetTexts& names, int command) {
  // Looking up a new key creates an empty list, which the comparison below then fits to the names.
  // Any change in the names, even in their order, clears all marks, so an old mark never lands on
  // a different row or column. The returned reference is the stored list, and callers write to it
  // after OK.
  List& list = lists_[{static_cast<int>(kind), command, gui::ToInt(matrix), columns}];
  if (list.names != names) {
    list.names = names;
    list.marks.assign(names.size(), false);
  }
  return list.marks;
}

// Pairs names and marks by position and stops at the shorter list: names A, B, C with marks true,
// false, true give A and C. With nothing marked the result is an empty list, which is not the same
// as the absent selection of commands that pass none.
std::vector<std::string> SelectionMarks::Marked(const text::SheetTexts& names,
                                                const std::vector<bool>& marks) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < names.size() && i < marks.size(); ++i)
    if (marks[i]) out.push_back(names[i].bytes());
  return out;
}

// ---- Transformations -------------------------------------------------------------------

void PowerTransformationClick(ModifyCommandHost& host, ChildKind matrix) {
  if (!MatrixOpen(host, matrix)) return;
  dialogs::TTransPowerForm form(host.Dialogs(), host.DialogParent());
  form.setWindowTitle(Q(Record(host, matrix).Name + " Matrix ") + form.windowTitle());
  // The settings dialog comes before the column list that Trans shows; cancelling either one ends
  // the command without a run.
  if (!Run(host, form)) return;
  Trans(host, matrix, trans::kPower);
}

void LogTransformationClick(ModifyCommandHost& host, ChildKind matrix) {
  if (!MatrixOpen(host, matrix)) return;
  Trans(host, matrix, trans::kLog);
}

void PresenceAbsenceClick(ModifyCommandHost& host, ChildKind matrix) {
  if (!MatrixOpen(host, matrix)) return;
  // This is the same option that the power transformation uses. It is overwritten before the
  // column list is shown, so it stays "0" even if that list is cancelled.
  host.Options().PowerPValue = std::string("0");
  Trans(host, matrix, trans::kPresenceAbsence);
}

void TransArcClick(ModifyCommandHost& host, ChildKind matrix, int tag) {
  if (!MatrixOpen(host, matrix)) return;
  const dialogs::TransformationInfo* info = dialogs::TransformationOf(tag);
  // A tag without an entry ends the command silently, before the help context and name are read
  // through the pointer.
  if (!info) return;
  dialogs::TTransArcForm form(host.Dialogs(), info->helpContext, host.DialogParent());
  form.setWindowTitle(Q(Record(host, matrix).Name + " Matrix " + info->name + " Transformation"));
  form.SquareLabel->setVisible(tag == trans::kArcsineSqrt);
  if (!Run(host, form)) return;
  Trans(host, matrix, tag);
}

// ---- Relativizations -------------------------------------------------------------------

void GeneralRelativeClick(ModifyCommandHost& host, ChildKind matrix) {
  if (!MatrixOpen(host, matrix)) return;
  const gui::TChildParams& r = Record(host, matrix);
  dialogs::TRelGeneralForm form(host.Dialogs(), r.RowEntity, r.ColEntity, host.DialogParent());
  form.setWindowTitle(Q(r.Name + " Matrix General Relativization"));
  if (!Run(host, form)) return;
  // No selection is passed, so the request carries none and the operation is not limited to marked
  // names.
  RunModify(host, trans::kGeneralRelativization);
}

namespace {

void RelOptions(ModifyCommandHost& host, ChildKind matrix, int tag) {
  const dialogs::RelativizationInfo* info = dialogs::RelativizationOf(tag);
  if (!info) return;
  const gui::TChildParams& r = Record(host, matrix);
  dialogs::TRelOptionsForm form(host.Dialogs(), r.RowEntity, r.ColEntity, info->helpContext,
                                host.DialogParent());
  form.setWindowTitle(Q(r.Name + " Matrix " + info->dialogName));
  form.FormulaLabel->setText(QString::fromLatin1(info->formula));
  // Only this tag retitles the row/column choice and presets it from the main matrix's row entity.
  // The entity is compared in capitals, so "Species" selects item 0 (rows) and any other word item
  // 1.
  if (tag == dialogs::kBealsTag) {
    form.RowColRadioGroup->setTitle(QStringLiteral("Which are species?"));
    std::string entity = Record(host, ChildKind::Main).RowEntity.bytes();
    std::transform(entity.begin(), entity.end(), entity.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    form.RowColRadioGroup->SetItemIndex(entity == "SPECIES" ? 0 : 1);
  }
  if (!Run(host, form)) return;
  RunModify(host, static_cast<std::uint16_t>(tag));
}

}  // namespace

void RelOptionsClick(ModifyCommandHost& host, ChildKind matrix, int tag) {
  // RelOptions reads the matrix's record without testing that it is open, so this check has to
  // come first.
  if (!MatrixOpen(host, matrix)) return;
  RelOptions(host, matrix, tag);
}

void BealsSmoothingClick(ModifyCommandHost& host) {
  // The one menu item smooths the main matrix, whose row entity presets the dialog: never the
  // matrix that some earlier command happened to choose.
  if (!MatrixOpen(host, ChildKind::Main)) return;
  RelOptions(host, ChildKind::Main, dialogs::kBealsTag);
}

// ---- Multiplication, appending, transposing ---------------------------------------------

void MultiplyMatrixClick(ModifyCommandHost& host) {
  // Both matrices are read, the main one first: the option names it, never a matrix that
  // an earlier command chose.
  SetModifyOption(host, gui::ToInt(ChildKind::Main));
  if (!host.IsOpen(ChildKind::Main) || !FolderChecked(host, "PRODUCT") ||
      !OpenSecondMatrix(host, dialogs::kMultiplyHelpContext))
    return;
  const MatrixShape a = ShapeOf(Record(host, ChildKind::Main));
  const MatrixShape e = ShapeOf(Record(host, ChildKind::Second));
  // Shapes that do not fit end the command with a warning. The form's own label texts are
  // completed here, the first at its end and the second at its beginning.
  if (!dialogs::MultiplyPossible(a, e)) {
    dialogs::TMatrixWarningForm warning(host.Dialogs(), a, e, host.DialogParent());
    warning.TypeLabel1->setText(warning.TypeLabel1->text() +
                                QStringLiteral("matrix multiplication."));
    warning.TypeLabel2->setText(QStringLiteral("Multiplication") + warning.TypeLabel2->text());
    host.Seams().dialogs->Run(warning);
    return;
  }
  {
    dialogs::TMultiplyTypeForm setup(host.Dialogs(), a, e, host.DialogParent());
    if (!Run(host, setup)) return;
  }
  // Read only after the setup dialog has been accepted, so that the test sees the type the run
  // will use; RunModifyEngine reads the same option again.
  const bool graphFile =
      host.Options().MultiplyOptions.MultiplyType == dialogs::kMultiplyToGraphFile;
  if (graphFile) {
    model::RunRequest request;
    request.name = "PRODUCT";
    // A graph file also needs its written names checked and a description from the user. If either
    // step fails, the command ends before the run.
    const auto checked = CheckWrittenNames(host, request);
    if (!checked || !host.GetDescription(QStringLiteral("Matrix Multiplication"), *checked)) return;
  }
  RunModifyEngine(host, "PRODUCT");
}

void AppendMatrixClick(ModifyCommandHost& host) {
  if (!MatrixOpen(host, ChildKind::Main)) return;
  model::AnalysisOptions& o = host.Options();
  gui::FileDialogSpec spec;
  spec.title = QStringLiteral("Append Matrix to Main Matrix");
  spec.filter = QStringLiteral("Lotus 1-2-3 (*.wk1)|*.wk1");
  spec.defaultExt = QStringLiteral("wk1");
  spec.fileName = Q(model::NameWithoutExt(o.AppendMatrixFile));
  spec.folder = Q(model::FolderOfFile(host.Paths(), o.AppendMatrixFile));
  spec.helpContext = dialogs::kAppendMatrixHelpContext;
  // The run reads the chosen file after it has removed or rewritten its own working files:
  // one of them is never taken as the matrix to append (the run would remove it first).
  model::RunRequest run;
  run.name = "MODIFY";
  const std::filesystem::path folder = host.StartInFolder();
  // Holds copies of the request and the folder, so it does not depend on these locals. It returns
  // an empty string for an acceptable file, or the message for the first of the run's files that
  // matches. The two work files are added to the listed outputs by hand.
  const auto refusal = [run, folder](const std::string& file) {
    std::vector<std::string> replaced = model::runOutputs(run);
    replaced.insert(replaced.end(), {files::kWork, files::kWork2});
    for (const std::string& name : replaced)
      if (model::sameFile(file, folder / name)) return model::msg::InputIsRunFile(file);
    return std::string();
  };
  RefuseInDialog(host, spec, refusal);
  std::optional<QString> chosen;
  // The chosen file is tested again after the dialog returns, whatever the dialog itself has
  // refused. A refused file leads to ChooseAgain, which either goes round to the dialog or ends
  // the command; the option still holds the previous file until one passes.
  for (;;) {
    chosen = host.Seams().files->Open(spec);
    if (!chosen) return;
    const std::string why = refusal(chosen->toStdString());
    if (why.empty()) break;
    if (!ChooseAgain(host, why)) return;
  }
  // Must be stored before RunModify, because WhyModifyRefuses opens the file named by this option
  // to read its column names.
  o.AppendMatrixFile = chosen->toStdString();
  model::SetDefaultPath(host.Paths(), o.AppendMatrixFile);
  RunModify(host, trans::kAppend);
}

void TransposeMatrixClick(ModifyCommandHost& host, ChildKind matrix) {
  if (!MatrixOpen(host, matrix)) return;
  dialogs::TTransposeForm form(host.Dialogs(), Record(host, matrix).Name, host.DialogParent());
  form.setWindowTitle(Q("Transpose " + Record(host, matrix).Name + " Matrix"));
  if (!Run(host, form)) return;
  RunModify(host, trans::kTranspose);
}

// ---- Deletions ---------------------------------------------------------------------------

void DeleteNClick(ModifyCommandHost& host, ModifyTarget target, bool columns) {
  model::AnalysisOptions& o = host.Options();
  // The direction and the target are written before the matrices are checked, so they remain set
  // even if the command stops there.
  o.RelOptions.RowCol = columns ? 1 : 0;
  SetModifyOption(host, static_cast<int>(target));
  if (!TargetOpen(host, target, dialogs::kDeleteNHelpContext)) return;
  const gui::TChildParams& r = Record(host, RecordKind(target));
  const text::SheetText& entity = columns ? r.ColEntity : r.RowEntity;
  const text::SheetText word = columns ? text::SheetText("Columns") : text::SheetText("Rows");
  // The limit comes from the other dimension, since a column has one value per row. In a matrix of
  // 20 rows and 5 columns, N goes up to 19 for columns and 4 for rows.
  const int maxN = (columns ? r.NumRows : r.NumCols) - 1;
  dialogs::TDeleteNForm form(host.Dialogs(), maxN, host.DialogParent());
  form.setWindowTitle(Q(Prefix(host, target)) + form.windowTitle());
  form.DeleteLabel->setText(
      gui::FromWorksheet(text::joined("Delete ", word, " (", entity, ") with")));
  if (target == ModifyTarget::Both)
    form.FewerLabel->setText(QStringLiteral("FEWER than N non-zero values in main matrix."));
  if (!Run(host, form)) return;
  RunModify(host, trans::kDeleteFewerThanN);
}

void DeleteSClick(ModifyCommandHost& host, ModifyTarget target, bool columns) {
  model::AnalysisOptions& o = host.Options();
  o.RelOptions.RowCol = columns ? 1 : 0;
  SetModifyOption(host, static_cast<int>(target));
  if (!TargetOpen(host, target, dialogs::kDeleteSHelpContext)) return;
  const ChildKind kind = RecordKind(target);
  const gui::TChildParams& r = Record(host, kind);
  const text::SheetTexts names = columns ? r.ColNames : r.RowNames;
  const std::string word = columns ? "Columns" : "Rows";
  // RecordKind maps both matrices to the main one, so that target shows the main matrix's names
  // and shares its stored marks.
  std::vector<bool>& marks =
      host.Marks().Of(dialogs::SelectionListKind::Delete, kind, columns, names);
  std::vector<bool> chosen = marks;
  dialogs::TSelectionListForm form(host.Dialogs(), dialogs::SelectionListKind::Delete, names,
                                   chosen, 0, host.DialogParent());
  form.setWindowTitle(Q(Prefix(host, target) + "Delete " + word + " You Specify"));
  form.RowColLabel->setText(gui::FromWorksheet(columns ? r.ColEntity : r.RowEntity));
  form.MarkLabel->setText(Q("Mark " + word));
  if (!Run(host, form)) return;
  marks = chosen;
  RunModify(host, trans::kDeleteMarked, SelectionMarks::Marked(names, marks));
}

void DeleteFClick(ModifyCommandHost& host, ModifyTarget target, ChildKind filter) {
  model::AnalysisOptions& o = host.Options();
  // Filtering deletes rows only, so the direction is fixed rather than taken from an argument.
  o.RelOptions.RowCol = 0;
  SetModifyOption(host, static_cast<int>(target));
  if (!TargetOpen(host, target, dialogs::kDeleteFHelpContext)) return;
  // The filter may be a matrix the target did not need: the second one is asked for here, whereas
  // a closed main matrix ends the command at the next test. The stands are compared only when both
  // matrices are open.
  if (filter == ChildKind::Second && !OpenSecondMatrix(host, dialogs::kDeleteFHelpContext)) return;
  if (!host.IsOpen(filter)) return;
  if (host.IsOpen(ChildKind::Main) && host.IsOpen(ChildKind::Second) && !StandsMatch(host)) return;
  // The filter reads the matrix's file: edits not yet in it are settled first.
  if (!host.EditedOK(filter)) return;
  const ChildKind kind = RecordKind(target);
  const gui::TChildParams& r = Record(host, kind);
  const gui::TChildParams& f = Record(host, filter);
  const text::SheetTexts rows = r.RowNames;
  // This is the key DeleteSClick uses for rows of the same matrix, so both commands show and
  // change one set of marks.
  std::vector<bool>& marks = host.Marks().Of(dialogs::SelectionListKind::Delete, kind, false, rows);
  std::vector<bool> chosen = marks;
  dialogs::RowFilterSetup setup;
  setup.filterColumns = f.ColNames;
  setup.filterMatrix = gui::ToInt(filter);
  // The file is read only when this function is called, and an empty result means that the user
  // has already been told of the error.
  setup.loadFilterMatrix = [&host, filter] { return ReadDataRows(host, filter); };
  // The form is given a pointer to the copy, so `chosen` must outlive the form and is declared
  // before it.
  setup.targetMarks = &chosen;
  setup.targetRows = static_cast<int>(r.RowNames.size());
  dialogs::TDeleteFForm form(host.Dialogs(), std::move(setup), host.FilterMemory(),
                             host.DialogParent());
  const std::string targetName =
      target == ModifyTarget::Both ? "Both Matrices" : r.Name + " Matrix";
  form.setWindowTitle(Q("Delete Rows " + targetName + " Filtered By " + f.Name + " Matrix"));
  form.RowColLabel->setText(gui::FromWorksheet(f.ColEntity));
  form.MarkLabel->setText(Q("Select " + f.Name + " Matrix"));
  if (!Run(host, form)) return;  // the marks stay as they were
  marks = chosen;
  RunModify(host, trans::kDeleteMarked, SelectionMarks::Marked(rows, marks));
}

// ---- Constants, samples, shuffling -------------------------------------------------------

void MultiplyOrAddAConstantClick(ModifyCommandHost& host, ChildKind matrix) {
  if (!MatrixOpen(host, matrix)) return;
  const gui::TChildParams& r = Record(host, matrix);
  {
    dialogs::TMulAddConstantForm form(host.Dialogs(), r.RowEntity, r.ColEntity,
                                      host.DialogParent());
    form.setWindowTitle(Q(r.Name + " Matrix ") + form.windowTitle());
    if (!Run(host, form)) return;
  }
  const model::AnalysisOptions& o = host.Options();
  // Read after the first dialog, since the direction decides which names are listed next. Reading
  // it earlier would use the choice of a previous command.
  const bool columns = o.RelOptions.RowCol == 1;
  const text::SheetTexts names = columns ? r.ColNames : r.RowNames;
  const std::string word = columns ? "Columns" : "Rows";
  const std::string verb = o.ConstantOptions.Operator != 0 ? "Add" : "Multiply";
  // No command is given for the key, so multiplying and adding share one set of marks for the same
  // matrix and direction.
  std::vector<bool>& marks =
      host.Marks().Of(dialogs::SelectionListKind::MulAdd, matrix, columns, names);
  std::vector<bool> chosen = marks;
  dialogs::TSelectionListForm list(host.Dialogs(), dialogs::SelectionListKind::MulAdd, names,
                                   chosen, 0, host.DialogParent());
  list.setWindowTitle(Q(r.Name + " Matrix " + verb + " Constant To " + word));
  list.RowColLabel->setText(gui::FromWorksheet(columns ? r.ColEntity : r.RowEntity));
  list.MarkLabel->setText(Q("Mark " + word));
  list.MulAddLabel->setText(Q(verb + ": " + std::string(o.ConstantOptions.Constant)));
  list.MarkAllButton->setText(Q("All " + word));
  if (!Run(host, list)) return;
  marks = chosen;
  RunModify(host, trans::kConstant, SelectionMarks::Marked(names, marks));
}

void RandomSampleClick(ModifyCommandHost& host, ModifyTarget target) {
  SetModifyOption(host, static_cast<int>(target));
  if (!TargetOpen(host, target, dialogs::kRandomSampleHelpContext)) return;
  // Sampling both matrices together requires their stands to match; a single target skips this
  // comparison.
  if (target == ModifyTarget::Both && !StandsMatch(host)) return;
  const gui::TChildParams& r = Record(host, RecordKind(target));
  // The second matrix matters to the dialog even when it is not the target, as strata can come
  // from it. Its column names are passed only while it is open; otherwise the list is empty.
  const bool secondOpen = host.IsOpen(ChildKind::Second);
  const gui::TChildParams& second = Record(host, ChildKind::Second);
  dialogs::TRandomSampleForm form(host.Dialogs(), r.NumRows, secondOpen, second.NumRows,
                                  secondOpen ? second.ColNames : text::SheetTexts{},
                                  host.DialogParent());
  form.setWindowTitle(Q(Prefix(host, target)) + form.windowTitle());
  if (!Run(host, form)) return;
  RunModify(host, trans::kRandomSample);
}

void ShuffleDataClick(ModifyCommandHost& host, ChildKind matrix) {
  if (!MatrixOpen(host, matrix, "JUMBLE")) return;
  dialogs::TShuffleForm form(host.Dialogs(), host.DialogParent());
  form.setWindowTitle(Q(Record(host, matrix).Name + " Matrix ") + form.windowTitle());
  if (!Run(host, form)) return;
  // Goes straight to the engine run: TransOption is left alone and no refusal check is passed,
  // because both belong to MODIFY.
  RunModifyEngine(host, "JUMBLE");
}

}  // namespace fw::commands

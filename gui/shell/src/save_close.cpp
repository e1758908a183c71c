// The unsaved-work guards (the save question before temporary or edited content is
// replaced or closed), File > Save and Save As for every window kind, Append Results
// into the user's results file, and Close All. A save or append that fails inside a
// guard counts as Cancel: the caller stops and the content stays as it was.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "child_state.h"
#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/model/history.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/save_guard.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/platform/files.h"
#include "fenwix/sheets/matrix_sheet.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/shell/text_saves.h"
#include "fenwix/workfiles.h"
#include "shell_parts.h"

namespace fw::gui {

namespace fs = std::filesystem;

namespace {

using parts::kUntitled;
using parts::PaneOf;
using parts::Q;

constexpr int kSaveAsHelpContext = 1008;
constexpr int kMatrixNotSavedHelp[2] = {3030, 3031};
constexpr int kGraphNotSavedHelp = 3032;
constexpr int kResultNotSavedHelp = 3029;
constexpr const char* kResultFilter = "Result file (*.txt)|*.txt|All files (*.*)|*.*";

// The lines a pane shows: its blocks, less the empty one after a last line's end.
int LineCount(const QPlainTextEdit* pane) {
  const QTextDocument* doc = pane->document();
  const int blocks = doc->blockCount();
  return doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

}  // namespace

// ---- Writing a text window's pane ----------------------------------------------------------

bool TMainForm::WritePaneText(TextSave door, const std::string& path) {
  const auto* d = std::find_if(kTextSaveDoors.begin(), kTextSaveDoors.end(),
                               [door](const TextSaveDoor& e) { return e.door == door; });
  TTextForm* text = d == kTextSaveDoors.end() ? nullptr : TextFormOf(d->window);
  if (!text) return false;
  // The bytes the pane was read with, the lines typed into it converted: nothing that was
  // read is written back in another set. The file is replaced whole (a failure leaves it).
  const int pane = d->window == ChildKind::Col ? 1 : 0;
  std::string bytes = text->SavedText(pane);
  if (platform::ReplaceFileContents(path, bytes)) return false;
  // What the pane shows now lies in that file: the next save starts from these bytes, so
  // that a save after this one writes what the window shows, edited again or not.
  text->Written(pane, std::move(bytes));
  return true;
}

// ---- The save-name guard -------------------------------------------------------------------

std::vector<std::string> TMainForm::ShownFiles() const {
  std::vector<std::string> shown;
  for (const TChildParams& p : ChildParams) {
    if (!windows_[p.Kind]) continue;
    shown.push_back(p.FileName);
    if (const TMatrixForm* m = MatrixFormOf(p.Kind)) shown.push_back(m->Sheet.WkFileName.string());
    if (const TTextForm* t = TextFormOf(p.Kind))
      shown.push_back(t->PaneFiles[p.Kind == ChildKind::Col ? 1 : 0]);
  }
  return shown;
}

bool TMainForm::ProgramsOwnFile(ChildKind kind, const std::string& shown) const {
  if (shown.empty()) return false;
  if (ChildParams[kind].Temporary) return true;
  const auto own = [&](const std::string& file) {
    return !file.empty() && model::sameFile(shown, file);
  };
  switch (kind) {
    case ChildKind::Row:
      return own(StartInFolder + files::kGraphRow);
    case ChildKind::Col:
      return own(StartInFolder + files::kGraphCol);
    case ChildKind::Result:
      return own(StartInFolder + files::kResult) || own(runReport_);
    default:
      return false;
  }
}

std::vector<std::string> TMainForm::UsersShownFiles() const {
  std::vector<std::string> users;
  for (const TChildParams& p : ChildParams) {
    if (!windows_[p.Kind]) continue;
    std::string shown;
    if (const TMatrixForm* m = MatrixFormOf(p.Kind)) shown = m->Sheet.WkFileName.string();
    if (const TTextForm* t = TextFormOf(p.Kind))
      shown = t->PaneFiles[p.Kind == ChildKind::Col ? 1 : 0];
    // A temporary Result record keeps the user's results file beside the run's report.
    const bool own = ProgramsOwnFile(p.Kind, shown);
    for (const std::string& f : {p.FileName, shown})
      if (!f.empty() && !(own && model::sameFile(f, shown))) users.push_back(f);
  }
  return users;
}

model::SaveNameGuard TMainForm::SaveGuard() const {
  model::HeldFiles held;
  held.windows = ShownFiles();
  const model::AnalysisOptions& o = AnalysisOptions;
  held.read = {DendrogramFile,    TwoWayFile,      SpeciesAreaFile,       StressFile,
               DistributionsFile, o.NMSRandomFile, o.CalibrationDataFile, o.CalibrationScoresFile,
               o.SpeciesFile};
  held.workingFolder = StartInFolder;
  held.project = ProjectFileName;
  return model::SaveNameGuard(held);
}

bool TMainForm::SaveNameRefused(const model::SaveNameGuard& guard, const std::string& target,
                                bool& again) {
  again = false;
  const std::string refusal = guard.Refusal(target);
  if (refusal.empty()) return false;
  again = services.messages->Show(Q(refusal), MsgIcon::Warning, MsgButtons::YesCancel,
                                  model::kReservedNameHelpContext) == mrYes;
  return true;
}

void TMainForm::RefuseInDialog(FileDialogSpec& spec, const model::SaveNameGuard& guard) {
  spec.check = [this, guard](const QString& path) {
    bool again = false;
    if (!SaveNameRefused(guard, path.toStdString(), again)) return static_cast<int>(mrOk);
    return static_cast<int>(again ? mrYes : mrCancel);
  };
}

// ---- Guards ------------------------------------------------------------------------------

int TMainForm::CkModifiedOK(ChildKind kind) {
  TChildParams& p = ChildParams[kind];
  if (!windows_[kind]) return mrOk;
  QPointer<QMdiSubWindow> window = windows_[kind];
  const int display = Settings.GraphFileDisplay;
  if (kind == ChildKind::Row) GraphCheckClick(0);
  if (kind == ChildKind::Col) GraphCheckClick(1);
  const Qt::WindowStates state = window->windowState();
  ShowChildMaximized(*window);
  QApplication::processEvents();

  std::string caption;
  int help = kResultNotSavedHelp;
  if (IsMatrix(kind))
    caption = p.Name + " Matrix", help = kMatrixNotSavedHelp[ToIndex(kind)];
  else if (IsGraph(kind))
    caption = "Graph " + p.Name, help = kGraphNotSavedHelp;
  else
    caption = "Results";
  dialogs::TModifiedForm form(services.help, help, this);
  form.setWindowTitle(Q(caption + model::msg::kNotSavedSuffix));
  std::string label = p.ShortName;
  if (kind == ChildKind::Result) {
    if (p.Temporary) form.AppendButton->show();
    // The file the window shows, unsaved or edited: the run's report (RESULT.TXT, or the
    // report of a failed run set aside), or the results file opened.
    const TTextForm* t = TextFormOf(kind);
    if (t && !t->PaneFiles[0].empty())
      label = model::FileNamePart(t->PaneFiles[0]);
    else if (p.Temporary || label.empty())
      label = files::kResult;
  }
  label = p.Editing ? model::msg::EditedWillBeLost(label) : model::msg::TemporaryWillBeLost(label);
  form.NotSavedLabel->setText(Q(label));
  int result = services.dialogs->Run(form);
  // An edited matrix with a file of its own is saved there; anything else is named anew.
  const TextSave saveDoor = kind == ChildKind::Row   ? TextSave::QuestionSaveRow
                            : kind == ChildKind::Col ? TextSave::QuestionSaveCol
                                                     : TextSave::QuestionSaveResult;
  if (result == mrOk &&
      !(IsMatrix(kind) && p.Editing && !p.Temporary ? SaveMatrix(kind) : SaveAs(kind, saveDoor)))
    result = mrCancel;
  if (result == mrAppend && !AppendResult(TextSave::QuestionAppendResult)) result = mrCancel;

  GraphCheckClick(display);
  if (window) {
    SetChildState(*window, state);
    window->lower();
  }
  return result;
}

// The save question over the kind's unsaved content (`edit`: a matrix's edit, else a
// temporary file or the Result window's edit) and what its answer leaves; false on
// Cancel. Saved or appended content stays (an edited matrix saved to its own file stays
// in edit mode). Discarded content goes: an edit ends, a new matrix never saved closes
// with it, a temporary matrix or graph file loses its name, the Result window its edit.
bool TMainForm::AnswerSaveQuestion(ChildKind kind, bool edit) {
  TChildParams& p = ChildParams[kind];
  LastSaveAnswer = CkModifiedOK(kind);
  switch (LastSaveAnswer) {
    case mrOk:
      if (edit) return true;
      [[fallthrough]];
    case mrAppend:
      p.Temporary = false;
      if (kind == ChildKind::Result) p.Editing = false;
      return true;
    case mrDiscard:
      if (edit) {
        CurrentChild = &p;
        if (p.FileName != kUntitled) {
          EndEditing();
        } else if (TMatrixForm* m = MatrixFormOf(kind)) {
          p.Editing = false;
          m->Modified = false;
          m->close();
        }
      } else if (kind == ChildKind::Result) {
        p.Temporary = false;
        p.Editing = false;
      } else {
        // The run is to replace the file; until it has, the file is remembered
        // (KeepUnreplacedGraphFiles).
        if (IsGraph(kind)) discardedGraph_[kind] = p.FileName;
        p.Temporary = false;
        p.FileName = model::FolderPart(p.FileName);
        p.ShortName.clear();
      }
      return true;
    default:
      return false;
  }
}

bool TMainForm::ModifiedOK(ChildKind kind) {
  TChildParams& p = ChildParams[kind];
  if (kind == ChildKind::Result) {
    if (TTextForm* t = TextFormOf(ChildKind::Result); t && t->ResultModified()) p.Editing = true;
  }
  const bool unsaved = p.Temporary || (kind == ChildKind::Result && p.Editing);
  const bool ok = !unsaved || AnswerSaveQuestion(kind, false);
  UpdatePanels();
  UpdateMenus();
  return ok;
}

bool TMainForm::EditedOK(ChildKind kind) {
  if (!EndCellEdit(kind)) return false;
  const TMatrixForm* m = MatrixFormOf(kind);
  const bool unsaved = m && ChildParams[kind].Editing && m->Modified;
  const bool ok = !unsaved || AnswerSaveQuestion(kind, true);
  UpdatePanels();
  UpdateMenus();
  return ok;
}

void TMainForm::KeepUnreplacedGraphFiles() {
  bool changed = false;
  for (const ChildKind k : {ChildKind::Row, ChildKind::Col}) {
    const std::string file = std::exchange(discardedGraph_[k], std::string());
    TChildParams& p = ChildParams[k];
    const TTextForm* text = TextFormOf(k);
    // Named anew (a run's new file, a file opened) or closed: nothing was kept.
    if (file.empty() || !text || !p.ShortName.empty() || p.FileName != model::FolderPart(file))
      continue;
    const std::size_t pane = k == ChildKind::Col ? 1 : 0;
    if (text->PaneFiles[pane].empty() || !model::sameFile(text->PaneFiles[pane], file)) continue;
    changed = true;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
      CloseAClick(k);  // the file went with the run: nothing is left to show or save
      continue;
    }
    // Named again as it was; the Discard stands (the next run does not ask again).
    p.FileName = file;
    p.ShortName = model::FileNamePart(file);
    // The window shows what the file holds (a failed run puts back the same bytes).
    const std::optional<std::string> now = platform::ReadWholeFile(file);
    if (!now || *now != text->PaneBytes[pane]) OpenAText(k, model::TextOrigin::Program);
  }
  if (!changed) return;
  UpdatePanels();
  UpdateMenus();
}

// ---- Save As ----------------------------------------------------------------------------

bool TMainForm::SaveAs(ChildKind kind, TextSave door) {
  TChildParams& r = ChildParams[kind];
  CurrentChild = &r;
  TMatrixForm* matrix = IsMatrix(kind) ? MatrixFormOf(kind) : nullptr;
  TTextForm* text = IsMatrix(kind) ? nullptr : TextFormOf(kind);
  std::string source = r.FileName;
  if (matrix) source = matrix->Sheet.WkFileName.string();
  if (text) source = text->PaneFiles[kind == ChildKind::Col ? 1 : 0];

  FileDialogSpec spec;
  spec.title = Q(model::msg::SaveAsTitle(model::FileNamePart(source)));
  if (IsMatrix(kind)) {
    spec.filter = QStringLiteral("Lotus 1-2-3 (*.wk1)|*.wk1");
    spec.defaultExt = QStringLiteral("wk1");
  } else if (IsGraph(kind)) {
    spec.filter = QStringLiteral("Graph file (*.gph)|*.gph|All files (*.*)|*.*");
    spec.defaultExt = QStringLiteral("gph");
  } else {
    spec.filter = QString::fromLatin1(kResultFilter);
    spec.defaultExt = QStringLiteral("txt");
  }
  spec.folder = Q(model::HistoryFolder(Paths, r.History));
  spec.helpContext = kSaveAsHelpContext;
  // An edited matrix may be saved over its own file; nothing else the program holds.
  model::SaveNameGuard guard = SaveGuard();
  if (matrix && r.Editing) guard.Allow(r.FileName);
  RefuseInDialog(spec, guard);
  std::string target;
  for (;;) {
    const std::optional<QString> chosen = services.files->Save(spec);
    if (!chosen) return false;
    target = chosen->toStdString();
    bool again = false;
    if (!SaveNameRefused(guard, target, again)) break;
    if (!again) return false;
  }

  if (matrix && r.Editing) {
    // The edited matrix is written beside the run files first, then copied to the target.
    const std::string work = EditScratch(kind, target);
    if (!SaveEdit(work) || (work != target && !CopyFile(work, target))) return false;
    AddToHistory(ToInt(kind), r.History, target);
    r.FileName = target;
    r.ShortName = model::FileNamePart(target);
    matrix->Sheet = model::WkSheet(fs::absolute(target));
    matrix->FullScan = true;
    matrix->SetupIndex();
    matrix->Model->ClearTyped();
    matrix->SetCaption();
    // The window now shows the user's own file: nothing temporary is left to lose.
    r.Temporary = false;
  } else {
    WorkingMsg(true);
    bool written = true;
    if (IsMatrix(kind)) {
      written = CopyFile(source, target);
    } else if (text) {
      written = WritePaneText(door, target);
      if (!written)
        services.messages->Show(Q(model::FileAccessErrorMsg(target)), MsgIcon::Error,
                                MsgButtons::Ok);
    }
    WorkingMsg(false);
    if (!written) return false;
    AddToHistory(ToInt(kind), r.History, target);
    r.FileName = target;
    if (matrix) {
      r.ShortName = model::FileNamePart(target);
      matrix->Sheet.WkFileName = fs::absolute(target);
      matrix->Model->Reset(matrix->Model->rowCount(), matrix->Model->columnCount());
      matrix->SetCaption();
    } else if (text) {
      r.ShortName = model::FileNamePart(target);
      text->PaneFiles[kind == ChildKind::Col ? 1 : 0] = fs::absolute(target).string();
      text->SetCaption();
      if (kind == ChildKind::Result) PaneOf(text, kind)->document()->setModified(false);
    }
    r.Temporary = false;
    r.Editing = false;
  }
  UpdateMenus();
  UpdatePanels();
  return true;
}

bool TMainForm::SaveAsClick(FileItem item) {
  if (item != FileItem::Result && item != FileItem::ResultTxt)
    return SaveAs(ChildKindOf(static_cast<int>(item)),
                  item == FileItem::Col ? TextSave::SaveAsCol : TextSave::SaveAsRow);
  TTextForm* text = TextFormOf(ChildKind::Result);
  std::string kept;
  if (text) {
    kept = text->PaneFiles[0];
    text->PaneFiles[0] = item == FileItem::Result ? ChildParams[ChildKind::Result].FileName
                                                  : StartInFolder + files::kResult;
  }
  const bool saved =
      SaveAs(ChildKind::Result,
             item == FileItem::Result ? TextSave::SaveAsResult : TextSave::SaveAsResultTxt);
  if (!saved && text) text->PaneFiles[0] = kept;
  return saved;
}

void TMainForm::SaveClick(ChildKind kind) {
  if (MatrixFormOf(kind) && ChildParams[kind].Editing) SaveMatrix(kind);
}

std::string TMainForm::EditScratch(ChildKind kind, const std::string& target) const {
  const std::string work = StartInFolder + (kind == ChildKind::Main ? files::kTemp : files::kTemp2);
  // A matrix window may show that file (opened from the working folder): it is never written
  // under the window; the edit then goes straight to the target, replaced whole as well.
  for (const ChildKind k : {ChildKind::Main, ChildKind::Second})
    if (windows_[k] && model::SameFile(ChildParams[k].FileName, work)) return target;
  return work;
}

bool TMainForm::SaveMatrix(ChildKind kind) {
  TChildParams& r = ChildParams[kind];
  CurrentChild = &r;
  TMatrixForm* matrix = MatrixFormOf(kind);
  if (!matrix || !r.Editing) return false;
  if (r.FileName == kUntitled) return SaveAsClick(FileItemOf(kind));
  const std::string work = EditScratch(kind, r.FileName);
  if (!SaveEdit(work) || (work != r.FileName && !CopyFile(work, r.FileName))) return false;
  matrix->Sheet = model::WkSheet(fs::absolute(r.FileName));
  matrix->FullScan = true;
  matrix->SetupIndex();
  matrix->Model->ClearTyped();
  UpdateMenus();
  return true;
}

// ---- Append Results --------------------------------------------------------------------

// The results file must be text: a file the program reads as a matrix or workbook is
// refused by its content (whatever its name), as a held name is; `again` is the user's
// Yes to choosing another file.
bool TMainForm::MatrixRefused(const std::string& target, bool& again) {
  again = false;
  const sheets::MatrixFile matrix = sheets::ReadsAsMatrix(target);
  if (matrix == sheets::MatrixFile::None) return false;
  again = services.messages->Show(
              Q(model::msg::AppendToMatrix(target, matrix == sheets::MatrixFile::Workbook)),
              MsgIcon::Warning, MsgButtons::YesCancel) == mrYes;
  return true;
}

bool TMainForm::AppendRefused(const model::SaveNameGuard& guard, const std::string& target,
                              bool& again) {
  return SaveNameRefused(guard, target, again) || MatrixRefused(target, again);
}

bool TMainForm::AppendName() {
  TChildParams& r = ChildParams[ChildKind::Result];
  for (;;) {
    FileDialogSpec spec;
    spec.title = Q(model::msg::AppendTitle(model::FileNamePart(AppendedReport())));
    spec.filter = QString::fromLatin1(kResultFilter);
    spec.defaultExt = QStringLiteral("txt");
    spec.folder = Q(model::HistoryFolder(Paths, r.History));
    spec.helpContext = kSaveAsHelpContext;
    spec.confirmOverwrite = false;  // the run is added to the file, which is not replaced
    // The run is added to the results file: the file the Result window names may be it.
    const model::SaveNameGuard guard = SaveGuard().Allow(r.FileName);
    spec.check = [this, guard](const QString& path) {
      bool again = false;
      if (!AppendRefused(guard, path.toStdString(), again)) return static_cast<int>(mrOk);
      return static_cast<int>(again ? mrYes : mrCancel);
    };
    const std::optional<QString> chosen = services.files->Save(spec);
    if (!chosen) return false;
    const std::string target = chosen->toStdString();
    bool again = false;
    if (AppendRefused(guard, target, again)) {
      if (again) continue;
      return false;
    }
    AddToHistory(ToInt(ChildKind::Result), r.History, target);
    r.FileName = target;
    r.ShortName = model::FileNamePart(target);
    UpdatePanels();
    return true;
  }
}

std::string TMainForm::AppendedReport() const {
  const TTextForm* text = TextFormOf(ChildKind::Result);
  return text && !text->PaneFiles[0].empty() && ChildParams[ChildKind::Result].Temporary
             ? text->PaneFiles[0]
             : StartInFolder + files::kResult;
}

bool TMainForm::AppendResult(TextSave door) {
  TChildParams& r = ChildParams[ChildKind::Result];
  TTextForm* text = TextFormOf(ChildKind::Result);
  const int appended = text ? LineCount(text->RichEdit1) : 0;
  // The run's report the window shows: RESULT.TXT, or the report of a failed run set aside.
  const std::string result = AppendedReport();
  bool named = false;  // a results file chosen just now
  if (!r.ShortName.empty()) {
    const int answer = services.messages->Show(
        Q(model::msg::AppendQuestion(model::FileNamePart(result), r.FileName)),
        MsgIcon::Confirmation, MsgButtons::YesNoCancel);
    if (answer == mrCancel) return false;
    // A results file chosen earlier that has since become a matrix is refused as well.
    bool again = false;
    if (answer == mrYes && MatrixRefused(r.FileName, again) && !again) return false;
    if (answer != mrYes || again) {
      if (!AppendName()) return false;
      named = true;
    }
  } else {
    if (!AppendName()) return false;
    named = true;
  }
  // A results file named just now starts empty; one chosen earlier and since deleted
  // is reported rather than made again.
  std::error_code ec;
  if (named && !fs::exists(r.FileName, ec)) {
    QFile made(Q(r.FileName));
    if (!made.open(QIODevice::WriteOnly)) {
      // The file chosen could not be made: that file is named, not the report.
      services.messages->Show(
          Q(model::CouldNotAppendMsg(result, r.FileName + ": " + made.errorString().toStdString())),
          MsgIcon::Error, MsgButtons::Ok);
      return false;
    }
  }
  if (text && text->RichEdit1->document()->isModified() && !WritePaneText(door, result)) {
    services.messages->Show(Q(model::FileAccessErrorMsg(result)), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  if (std::string why; !model::AppendFile(result, r.FileName, &why)) {
    services.messages->Show(Q(model::CouldNotAppendMsg(result, why)), MsgIcon::Error,
                            MsgButtons::Ok);
    return false;
  }
  r.Temporary = false;
  r.Editing = false;
  // The results file holds the reports appended to it, in the set the engines wrote them.
  OpenAText(ChildKind::Result, model::TextOrigin::Program);
  if (TTextForm* shown = TextFormOf(ChildKind::Result)) {
    // Down by the lines the file has now less those appended: the start of the appended
    // run comes to the top of the window (the panes do not wrap, so a line is a step).
    QScrollBar* bar = shown->RichEdit1->verticalScrollBar();
    bar->setValue(std::max(0, LineCount(shown->RichEdit1) - appended));
  }
  UpdateMenus();
  UpdatePanels();
  return true;
}

// Cancel at any window's save question ends the whole command: the windows not yet reached
// stay open with the one the user kept.
void TMainForm::CloseAllClick() {
  for (ChildKind k :
       {ChildKind::Main, ChildKind::Second, ChildKind::Row, ChildKind::Col, ChildKind::Result}) {
    const bool closed = CloseAClick(k);
    QApplication::processEvents();
    if (!closed) break;
  }
  UpdatePanels();
  UpdateMenus();
}

}  // namespace fw::gui

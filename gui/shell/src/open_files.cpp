// Opening files into the child windows: matrices into the Main and Second windows (with
// the layout report of the scan), graph and result files into the text windows, from the
// File > Open items, the status panels and the Reopen lists; closing a kind's window.
#include <QMdiArea>
#include <QPlainTextEdit>
#include <filesystem>
#include <fstream>

#include "child_state.h"
#include "fenwix/model/history.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/wklayout.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"
#include "shell_parts.h"

namespace fw::gui {

namespace fs = std::filesystem;

namespace {

using parts::Q;

constexpr int kOpenHelpContext = 1005;
constexpr int kNotWorksheetHelpContext = 10001;
// A matrix of 24 rows still gets DendrogramSpacing 1; one of 25 rows gets 0.
constexpr int kDendrogramRowLimit = 24;  // more rows than this: the compact dendrogram spacing

// The error_code overload keeps a failed status query from throwing: an unreadable path, a folder
// and an empty name all come back as false, and the openers then refuse the file.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The runner's questions about a blocked file, asked through the message seam.
class MessageHost final : public model::RunnerHost {
 public:
  explicit MessageHost(MessageService& m) : m_(m) {}
  void showError(const std::string& text) override {
    m_.Show(QString::fromStdString(text), MsgIcon::Error, MsgButtons::Ok);
  }
  bool askYesNo(const std::string& text) override {
    return m_.Show(QString::fromStdString(text), MsgIcon::Warning, MsgButtons::YesNo) == mrYes;
  }
  // FileBlocked is the sole user of this host and needs just the two message calls above; these
  // last two overrides do nothing, so no engine run may be started through it.
  bool writeOptions(const fs::path&, std::string&) override { return false; }
  void setImportOptions(const std::string&, const std::string&) override {}

 private:
  MessageService& m_;
};

}  // namespace

bool TMainForm::FileBlocked(const std::string& path) {
  // The host is declared before the runner that is handed it, so it is destroyed after it.
  MessageHost host(*services.messages);
  model::EngineRunner runner(ExecutablePath, StartInFolder, host);
  return runner.fileBlocked(path);
}

// A run file of the working folder is never opened itself (the next run rewrites it): the
// user may keep a copy under another name. True when the file was such a run file.
bool TMainForm::OfferCopyOfRunFile(const std::string& file) {
  // The result says whether the file was a run file, not whether a copy was made: a declined
  // question, a cancelled dialog and a failed copy also return true, and ChooseFileToOpen then
  // opens nothing.
  if (!model::IsRunFile(file)) return false;
  if (services.messages->Show(Q(model::RunFileCopyMessage(file)), MsgIcon::Confirmation,
                              MsgButtons::YesNo) != mrYes)
    return true;
  FileDialogSpec spec;
  spec.title = Q("Copy " + model::FileNamePart(file));
  spec.filter = QStringLiteral("All files (*.*)|*.*");
  spec.folder = Q(model::GetDefaultPath(Paths));
  // The copy may not land on the run file itself nor on anything else the program holds.
  const model::SaveNameGuard guard = SaveGuard();
  // Asked in the dialog, before its question about replacing an existing file.
  const auto refused = [this, &guard, &file](const std::string& to, bool& again) {
    if (!model::SameFile(to, file)) return SaveNameRefused(guard, to, again);
    again =
        services.messages->Show(Q(model::FileInUseMessage(to)), MsgIcon::Warning,
                                MsgButtons::YesCancel, model::kReservedNameHelpContext) == mrYes;
    return true;
  };
  // Turns the two answers into one code for the dialog: mrOk takes the name, mrYes asks for
  // another, mrCancel gives up. It holds refused by reference, so spec must not be used after this
  // method returns.
  spec.check = [&refused](const QString& path) {
    bool again = false;
    if (!refused(path.toStdString(), again)) return static_cast<int>(mrOk);
    return static_cast<int>(again ? mrYes : mrCancel);
  };
  for (;;) {
    const std::optional<QString> target = services.files->Save(spec);
    if (!target) return true;
    const std::string to = target->toStdString();
    bool again = false;
    // The returned name is tested once more, so the copy does not depend on the dialog having
    // called spec.check.
    if (!refused(to, again)) {
      if (!model::copyFileKeepDate(file, to))
        services.messages->Show(Q(model::FileAccessErrorMsg(to)), MsgIcon::Error, MsgButtons::Ok);
      return true;
    }
    if (!again) return true;
  }
}

// ---- Matrices --------------------------------------------------------------------------

bool TMainForm::CreateMatrixForm() {
  // Works on CurrentChild, which the caller must have set. The kind's window is made on the first
  // open and reused for later files, with its names and model emptied below so that nothing of the
  // previous file stays.
  TChildParams& r = *CurrentChild;
  auto* form = MatrixFormOf(r.Kind);
  if (!form) {
    form = new TMatrixForm(*this);
    MdiArea->addSubWindow(form);
    windows_[r.Kind] = form;
    form->PositionWindow();
    form->SetFont();
    form->show();
  } else if (r.Editing || form->Model->Editing()) {
    // Edit mode ends with the file it belongs to: the next file shows in view mode, with
    // no editor open on it for a stray key (the callers have settled the edit already).
    EndEditing();
  }
  r.RowNames.clear();
  r.ColNames.clear();
  r.ColTypes.clear();
  form->Model->Reset(0, 0);
  return true;
}

bool TMainForm::OpenMatrix() {
  TChildParams& r = *CurrentChild;
  // A missing or blocked file also loses its place in FileName, so the child does not go on naming
  // a file that it does not show.
  if (!IsFile(r.FileName) || FileBlocked(r.FileName)) {
    r.FileName.clear();
    return false;
  }
  std::ifstream in(r.FileName, std::ios::binary);
  if (!in) {
    services.messages->Show(Q(model::msg::CouldNotOpen(r.FileName)), MsgIcon::Error,
                            MsgButtons::Ok);
    return false;
  }
  unsigned char head[6] = {};
  in.read(reinterpret_cast<char*>(head), 6);
  const auto got = in.gcount();
  in.close();
  // Both numbers are stored low byte first: 0x06 in head[4] and 0x04 in head[5] give 0x06 | 0x04
  // << 8 = 0x0406. Bytes 2 and 3 are read but not tested.
  const unsigned opcode = head[0] | (head[1] << 8);
  const unsigned version = head[4] | (head[5] << 8);
  // The count is tested too because head starts as zeros: an empty file would otherwise pass the
  // opcode test.
  if (got < 6 || opcode != 0 || (version != wk1::kVersionWks && version != 0x0406)) {
    const int answer =
        services.messages->Show(Q(model::msg::NotAWorksheet(r.FileName)), MsgIcon::Error,
                                MsgButtons::YesNoHelp, kNotWorksheetHelpContext);
    // The name is copied first, since clearing r.FileName would leave the conversion without its
    // source.
    const std::string file = r.FileName;
    r.FileName.clear();
    if (answer == mrYes) ConvertToMatrix(r.Kind, file);
    return false;
  }
  if (!CreateMatrixForm()) return false;
  TMatrixForm* form = MatrixFormOf(r.Kind);
  WorkingMsg(true);
  r.NumRows = 0, r.NumCols = 0;
  r.RowEntity.clear(), r.ColEntity.clear();
  // The absolute path keeps the sheet tied to this file even if the current folder changes later.
  form->Sheet = model::WkSheet(fs::absolute(r.FileName));
  form->SetCaption();
  form->FullScan = false;
  form->SetupWindow();
  form->FullScan = true;
  form->SetupWindow();
  // Cleared after both passes, so a newly loaded file starts as unmodified whatever the passes did
  // to the flag.
  form->Modified = false;
  WorkingMsg(false);

  // The layout report; the matrix opens whatever it says, with the counts corrected.
  model::SheetParams p = form->Sheet.Params;
  const std::vector<std::string> messages = model::CheckLayout(p);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    services.messages->Show(Q(messages[i]), MsgIcon::Error, MsgButtons::Ok);
    // The cell is selected once, after the first message, and only inside the bounds: a Bad at
    // column 2, row 5 is selected, one at column 2, row 3 is not.
    if (i == 0 && p.Bad.present() && p.Bad.col > 0 && p.Bad.row > 3)
      form->SelectCell(p.Bad.col, p.Bad.row, true);
  }
  r.NumRows = p.NumRows;
  r.NumCols = p.NumCols;
  const TChildParams& m = ChildParams[ChildKind::Main];
  const TChildParams& s = ChildParams[ChildKind::Second];
  // Runs after r has its new counts, as r is itself one of the two children compared. Names are
  // compared only with both windows open and equal row counts, whichever of the two was opened
  // last.
  if (!Settings.MainOptions.SuppressMatchingNamesMsg && Window(ChildKind::Main) &&
      Window(ChildKind::Second) && m.NumRows == s.NumRows) {
    const std::string warning = model::RowNamesMismatch(m.RowNames, s.RowNames);
    if (!warning.empty()) MatchingNamesMsg(warning);
  }
  return true;
}

void TMainForm::OpenAMatrix(ChildKind kind) {
  // OpenMatrix takes its file from CurrentChild, so ChildParams[kind].FileName must be set before
  // this call. When the open fails, the kind's window is closed, even if it was still showing an
  // earlier matrix.
  CurrentChild = &ChildParams[kind];
  if (!OpenMatrix()) {
    CloseAClick(kind);
    return;
  }
  TChildParams& r = *CurrentChild;
  r.ShortName = model::FileNamePart(r.FileName);
  UpdatePanels();
  if (QMdiSubWindow* w = windows_[kind]) {
    ShowChildNormal(*w);
    MdiArea->setActiveSubWindow(w);
    w->raise();
  }
  if (kind == ChildKind::Main) {
    if (r.NumRows > kDendrogramRowLimit) {
      AnalysisOptions.ClustrOptions.DendrogramSpacing = 0;
    } else {
      AnalysisOptions.ClustrOptions.DendrogramSpacing = 1;
      AnalysisOptions.ClustrOptions.DendrogramWidth = 0;
    }
  }
  UpdateProjectModified();
}

void TMainForm::OpenAMatrixClick(ChildKind kind) {
  // Unsaved work is settled before the dialog appears; a refusal by either guard leaves the window
  // and its file as they were.
  if (!EditedOK(kind) || !ModifiedOK(kind)) return;
  TChildParams& r = ChildParams[kind];
  CurrentChild = &r;
  FileDialogSpec spec;
  spec.title = Q("Open " + r.Name + " Matrix");
  spec.filter = QStringLiteral("Lotus 1-2-3 (*.wk1)|*.wk1");
  spec.defaultExt = QStringLiteral("wk1");
  bool retry = true;
  while (retry) {
    // ChooseFileToOpen resets retry on every call, so this continue either shows the dialog again
    // or ends the loop, which leaves without opening anything.
    if (!ChooseFileToOpen(kind, spec, retry)) continue;
    OpenAMatrix(kind);
    UpdateMenus();
    return;
  }
}

bool TMainForm::ChooseFileToOpen(ChildKind kind, FileDialogSpec spec, bool& retry) {
  TChildParams& r = ChildParams[kind];
  // Stays false for a cancelled dialog and for a run file; just a Yes to the reserved name message
  // asks for another file. The spec is taken by value, so each new try starts again from the
  // history's file and folder.
  retry = false;
  spec.fileName = Q(model::HistoryFileName(r.History));
  spec.folder = Q(model::HistoryFolder(Paths, r.History));
  spec.helpContext = kOpenHelpContext;
  const std::optional<QString> chosen = services.files->Open(spec);
  if (!chosen) return false;
  const std::string file = chosen->toStdString();
  if (OfferCopyOfRunFile(file)) return false;
  if (model::IsReservedName(file)) {
    const int answer =
        services.messages->Show(Q(model::ReservedNameMessage(file)), MsgIcon::Warning,
                                MsgButtons::YesNoCancel, model::kReservedNameHelpContext);
    retry = answer == mrYes;
    return false;
  }
  // Reached only by a name that passed both tests. The history takes it before the file is opened,
  // so a file that then fails to open is listed as well; FileName is what hands it to OpenMatrix
  // or OpenText.
  AddToHistory(ToInt(kind), r.History, file);
  r.FileName = file;
  return true;
}

// ---- Text files -------------------------------------------------------------------------

bool TMainForm::OpenText(model::TextOrigin origin) {
  TChildParams& r = *CurrentChild;
  if (!IsFile(r.FileName) || FileBlocked(r.FileName)) {
    r.FileName.clear();
    return false;
  }
  auto* form = TextFormOf(r.Kind);
  // Row and Col share one text window: the second graph file goes into the window the first one
  // made, and both windows_ entries then point to it.
  if (!form && r.Kind == ChildKind::Row) form = TextFormOf(ChildKind::Col);
  if (!form && r.Kind == ChildKind::Col) form = TextFormOf(ChildKind::Row);
  if (!form) {
    form = new TTextForm(*this);
    MdiArea->addSubWindow(form);
    form->PositionWindow();
    form->show();
  }
  windows_[r.Kind] = form;
  WorkingMsg(true);
  if (r.Kind == ChildKind::Result) form->RichEdit1->setReadOnly(false);
  // Col uses pane 1; Row and Result use pane 0. CloseAClick relies on the same numbering.
  const int pane = r.Kind == ChildKind::Col ? 1 : 0;
  form->PaneFiles[static_cast<std::size_t>(pane)] = fs::absolute(r.FileName).string();
  form->Ready = true;
  form->PositionWindow();
  form->SetFont();
  // A graph score file is a file of the program's own, wherever it came from.
  if (r.Kind != ChildKind::Result) origin = model::TextOrigin::Program;
  const bool loaded = form->SetupWindow(pane, origin);
  // Taken down before the error box below, so the working message is not up while the user is
  // asked to answer.
  WorkingMsg(false);
  if (!loaded)
    services.messages->Show(Q(model::FileAccessErrorMsg(r.FileName)), MsgIcon::Error,
                            MsgButtons::Ok);
  return loaded;
}

void TMainForm::OpenAText(ChildKind kind, model::TextOrigin origin) {
  TChildParams& r = ChildParams[kind];
  CurrentChild = &r;
  std::error_code ec;
  const auto size = IsFile(r.FileName) ? fs::file_size(r.FileName, ec) : 0;
  bool accepted = true;
  // On an error file_size returns the largest possible value, so ec is tested first; such a file
  // skips the question and is left to OpenText. A missing file counts as size 0.
  if (!ec && model::IsLargeFile(size)) {
    accepted = services.messages->Show(Q(model::LargeFileMessage(r.FileName, size)),
                                       MsgIcon::Confirmation, MsgButtons::YesNo) == mrYes;
    if (!accepted) r.FileName.clear(), r.ShortName.clear();
  }
  if (accepted && OpenText(origin)) {
    // The standard result file leaves ShortName as it was; any other file shows its own name.
    if (model::FileNamePart(r.FileName) != files::kResult)
      r.ShortName = model::FileNamePart(r.FileName);
    UpdatePanels();
    ShowChildNormal(*windows_[kind]);
    MdiArea->setActiveSubWindow(windows_[kind]);
    UpdateProjectModified();
    return;
  }
  // Reached both when the user declines a large file and when the open fails: the kind's window,
  // or its pane of a shared one, is closed.
  CloseAClick(kind);
}

void TMainForm::OpenATextClick(ChildKind kind) {
  TChildParams& r = ChildParams[kind];
  FileDialogSpec spec;
  spec.title = Q("Open " + r.Name + " File");
  if (kind == ChildKind::Result) {
    spec.filter = QStringLiteral("Result file (*.txt)|*.txt|All files (*.*)|*.*");
    spec.defaultExt = QStringLiteral("txt");
  } else {
    spec.filter = QStringLiteral("Graph file (*.gph)|*.gph|All files (*.*)|*.*");
    spec.defaultExt = QStringLiteral("gph");
  }
  bool retry = true;
  while (retry) {
    // Asked on every turn of the loop, before the dialog, so a file is never chosen over unsettled
    // work.
    if (!ModifiedOK(kind)) return;
    CurrentChild = &r;
    if (!ChooseFileToOpen(kind, spec, retry)) continue;
    OpenAText(kind, model::TextOrigin::Elsewhere);
    UpdateMenus();
    return;
  }
}

void TMainForm::APanelClick(int tag) {
  const ChildKind kind = ChildKindOf(tag);
  if (IsMatrix(kind))
    OpenAMatrixClick(kind);
  else
    OpenATextClick(kind);
}

void TMainForm::ReOpenClick(int kind, const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    services.messages->Show(Q(model::msg::NotFound(path)), MsgIcon::Error, MsgButtons::Ok);
    return;
  }
  // Compared before the range test below, so the project's number is never taken for a graph
  // result or a child window.
  if (kind == model::kProjectKind) {
    OpenAProject(path);
    return;
  }
  if (kind > ToInt(ChildKind::Result)) {
    SetGraphResultFile(kind, path);
    ShowGraphResultWindow(kind);
    UpdateMenus();
    return;
  }
  const ChildKind child = ChildKindOf(kind);
  if (IsMatrix(child)) {
    // The guards run while FileName still names the old file; setting the new path first would
    // have them settle the old work under the wrong name.
    if (!EditedOK(child) || !ModifiedOK(child)) return;
    ChildParams[child].FileName = path;
    OpenAMatrix(child);
  } else {
    if (!ModifiedOK(child)) return;
    ChildParams[child].FileName = path;
    OpenAText(child, model::TextOrigin::Elsewhere);
  }
  // Uses path, not the child's FileName, which a failed open may have cleared.
  AddToHistory(kind, ChildParams[child].History, path);
  UpdateMenus();
}

// Closes the kind's window (a graph file leaves the other pane of its window open).
bool TMainForm::CloseAClick(ChildKind kind) {
  // With no window there is nothing to ask: the panels and menus are refreshed and the close
  // counts as done. Failed opens come through here too.
  if (!windows_[kind]) {
    UpdatePanels();
    UpdateMenus();
    return true;
  }
  if (TTextForm* text = TextFormOf(kind); text && IsGraph(kind)) {
    const ChildKind other = kind == ChildKind::Row ? ChildKind::Col : ChildKind::Row;
    // Holds only when both graph files are open in the one window. Closing Col then clears pane 1
    // and leaves Row's pane 0 in place; with a single graph file the whole window closes below.
    if (windows_[other] == text) {
      if (!ModifiedOK(kind)) return false;
      const std::size_t pane = kind == ChildKind::Col ? 1 : 0;
      text->ClearPane(static_cast<int>(pane));
      // The shared window gets no close event here, so the kind is reported closed by hand.
      WindowClosed(kind);
      text->FormResize();
      UpdatePanels();
      UpdateMenus();
      return true;
    }
  }
  // The window's own close query asks the guards; a refusal keeps it open.
  windows_[kind]->close();
  // Read from the slot after close(): a window that refused is still there, and the answer is
  // false.
  return !windows_[kind];
}

}  // namespace fw::gui

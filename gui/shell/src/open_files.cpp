// Opening files into the child windows: matrices into the Main and Second windows (with
// the layout report of the scan), graph and result files into the text windows, from the
// File > Open items, the status panels and the Reopen lists; closing a kind's window.
#include <QMdiArea>
#include <QPlainTextEdit>

#include <filesystem>
#include <fstream>

#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/shell/text_form.h"
#include "fenwix/model/history.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/wklayout.h"
#include "fenwix/wk1/codec.h"
#include "fenwix/workfiles.h"

namespace fw::gui {

namespace fs = std::filesystem;

namespace {

constexpr int kOpenHelpContext = 1005;
constexpr int kNotWorksheetHelpContext = 10001;
constexpr int kDendrogramRowLimit = 24;  // more rows than this: the compact dendrogram spacing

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
  bool writeOptions(const fs::path&, std::string&) override { return false; }
  void setImportOptions(const std::string&, const std::string&) override {}

 private:
  MessageService& m_;
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

bool TMainForm::FileBlocked(const std::string& path) {
  MessageHost host(*services.messages);
  model::EngineRunner runner(ExecutablePath, StartInFolder, host);
  return runner.fileBlocked(path);
}

// A run file of the working folder is never opened itself (the next run rewrites it): the
// user may keep a copy under another name. True when the file was such a run file.
bool TMainForm::OfferCopyOfRunFile(const std::string& file) {
  if (!model::IsRunFile(file)) return false;
  if (services.messages->Show(Q(model::RunFileCopyMessage(file)), MsgIcon::Confirmation, MsgButtons::YesNo) != mrYes)
    return true;
  FileDialogSpec spec;
  spec.title = Q("Copy " + model::FileNamePart(file));
  spec.filter = QStringLiteral("All files (*.*)|*.*");
  spec.folder = Q(model::GetDefaultPath(Paths));
  const std::optional<QString> target = services.files->Save(spec);
  if (!target) return true;
  const std::string to = target->toStdString();
  if (model::IsReservedName(to) || model::SameFile(to, file) || !model::copyFileKeepDate(file, to))
    services.messages->Show(Q(model::FileAccessErrorMsg(to)), MsgIcon::Error, MsgButtons::Ok);
  return true;
}

// ---- Matrices --------------------------------------------------------------------------

bool TMainForm::CreateMatrixForm() {
  TChildParams& r = *CurrentChild;
  auto* form = qobject_cast<TMatrixForm*>(r.Form);
  if (!form) {
    form = new TMatrixForm(*this);
    MdiArea->addSubWindow(form);
    r.Form = form;
    form->PositionWindow();
    form->SetFont();
    form->show();
  }
  r.RowNames.clear();
  r.ColNames.clear();
  r.ColTypes.clear();
  form->Model->Reset(0, 0);
  return true;
}

bool TMainForm::OpenMatrix() {
  TChildParams& r = *CurrentChild;
  if (!IsFile(r.FileName) || FileBlocked(r.FileName)) {
    r.FileName.clear();
    return false;
  }
  std::ifstream in(r.FileName, std::ios::binary);
  if (!in) {
    services.messages->Show(Q(model::msg::CouldNotOpen(r.FileName)), MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  unsigned char head[6] = {};
  in.read(reinterpret_cast<char*>(head), 6);
  const auto got = in.gcount();
  in.close();
  const unsigned opcode = head[0] | (head[1] << 8);
  const unsigned version = head[4] | (head[5] << 8);
  if (got < 6 || opcode != 0 || (version != wk1::kVersionWks && version != 0x0406)) {
    const int answer = services.messages->Show(Q(model::msg::NotAWorksheet(r.FileName)), MsgIcon::Error,
                                               MsgButtons::YesNoHelp, kNotWorksheetHelpContext);
    const std::string file = r.FileName;
    r.FileName.clear();
    if (answer == mrYes) ConvertToMatrix(r.Index, file);
    return false;
  }
  if (!CreateMatrixForm()) return false;
  TMatrixForm* form = MatrixFormOf(r.Index);
  WorkingMsg(true);
  r.NumRows = 0, r.NumCols = 0;
  r.RowEntity.clear(), r.ColEntity.clear();
  form->Sheet = model::WkSheet(fs::absolute(r.FileName));
  form->SetCaption();
  form->FullScan = false;
  form->SetupWindow();
  form->FullScan = true;
  form->SetupWindow();
  form->Modified = false;
  WorkingMsg(false);

  // The layout report; the matrix opens whatever it says, with the counts corrected.
  model::SheetParams p = form->Sheet.Params;
  const std::vector<std::string> messages = model::CheckLayout(p);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    services.messages->Show(Q(messages[i]), MsgIcon::Error, MsgButtons::Ok);
    if (i == 0 && p.Bad.present() && p.Bad.col > 0 && p.Bad.row > 3) form->SelectCell(p.Bad.col, p.Bad.row, true);
  }
  r.NumRows = p.NumRows;
  r.NumCols = p.NumCols;
  const TChildParams& m = ChildParams[kMain];
  const TChildParams& s = ChildParams[kSecond];
  if (!Settings.MainOptions.SuppressMatchingNamesMsg && m.Form && s.Form && m.NumRows == s.NumRows) {
    const std::string warning = model::RowNamesMismatch(m.RowNames, s.RowNames);
    if (!warning.empty()) MatchingNamesMsg(warning);
  }
  return true;
}

void TMainForm::OpenAMatrix(int tag) {
  CurrentChild = &ChildParams[static_cast<std::size_t>(tag)];
  if (!OpenMatrix()) {
    CloseAClick(tag);
    return;
  }
  TChildParams& r = *CurrentChild;
  r.ShortName = model::FileNamePart(r.FileName);
  UpdatePanels();
  if (r.Form) {
    r.Form->showNormal();
    MdiArea->setActiveSubWindow(r.Form);
    r.Form->raise();
  }
  if (tag == kMain) {
    if (r.NumRows > kDendrogramRowLimit) {
      AnalysisOptions.ClustrOptions.DendrogramSpacing = 0;
    } else {
      AnalysisOptions.ClustrOptions.DendrogramSpacing = 1;
      AnalysisOptions.ClustrOptions.DendrogramWidth = 0;
    }
  }
  UpdateProjectModified();
}

void TMainForm::OpenAMatrixClick(int tag) {
  if (!EditedOK(tag) || !ModifiedOK(tag)) return;
  TChildParams& r = ChildParams[static_cast<std::size_t>(tag)];
  CurrentChild = &r;
  FileDialogSpec spec;
  spec.title = Q("Open " + r.Name + " Matrix");
  spec.filter = QStringLiteral("Lotus 1-2-3 (*.wk1)|*.wk1");
  spec.defaultExt = QStringLiteral("wk1");
  bool retry = true;
  while (retry) {
    if (!ChooseFileToOpen(tag, spec, retry)) continue;
    OpenAMatrix(tag);
    UpdateMenus();
    return;
  }
}

bool TMainForm::ChooseFileToOpen(int tag, FileDialogSpec spec, bool& retry) {
  TChildParams& r = ChildParams[static_cast<std::size_t>(tag)];
  retry = false;
  spec.fileName = Q(model::HistoryFileName(r.History));
  spec.folder = Q(model::HistoryFolder(Paths, r.History));
  spec.helpContext = kOpenHelpContext;
  const std::optional<QString> chosen = services.files->Open(spec);
  if (!chosen) return false;
  const std::string file = chosen->toStdString();
  if (OfferCopyOfRunFile(file)) return false;
  if (model::IsReservedName(file)) {
    const int answer = services.messages->Show(Q(model::ReservedNameMessage(file)), MsgIcon::Warning,
                                               MsgButtons::YesNoCancel, model::kReservedNameHelpContext);
    retry = answer == mrYes;
    return false;
  }
  AddToHistory(tag, r.History, file);
  r.FileName = file;
  return true;
}

// ---- Text files -------------------------------------------------------------------------

bool TMainForm::OpenText() {
  TChildParams& r = *CurrentChild;
  if (!IsFile(r.FileName) || FileBlocked(r.FileName)) {
    r.FileName.clear();
    return false;
  }
  auto* form = qobject_cast<TTextForm*>(r.Form);
  if (!form && r.Index == kRow) form = TextFormOf(kCol);
  if (!form && r.Index == kCol) form = TextFormOf(kRow);
  if (!form) {
    form = new TTextForm(*this);
    MdiArea->addSubWindow(form);
    form->PositionWindow();
    form->show();
  }
  r.Form = form;
  WorkingMsg(true);
  if (r.Index == kResult) form->RichEdit1->setReadOnly(false);
  const int pane = r.Index == kCol ? 1 : 0;
  form->PaneFiles[static_cast<std::size_t>(pane)] = fs::absolute(r.FileName).string();
  form->Ready = true;
  form->PositionWindow();
  form->SetFont();
  const bool loaded = form->SetupWindow(pane);
  WorkingMsg(false);
  if (!loaded)
    services.messages->Show(Q(model::FileAccessErrorMsg(r.FileName)), MsgIcon::Error, MsgButtons::Ok);
  return loaded;
}

void TMainForm::OpenAText(int tag) {
  TChildParams& r = ChildParams[static_cast<std::size_t>(tag)];
  CurrentChild = &r;
  std::error_code ec;
  const auto size = IsFile(r.FileName) ? fs::file_size(r.FileName, ec) : 0;
  bool accepted = true;
  if (!ec && model::IsLargeFile(size)) {
    accepted = services.messages->Show(Q(model::LargeFileMessage(r.FileName, size)), MsgIcon::Confirmation,
                                       MsgButtons::YesNo) == mrYes;
    if (!accepted) r.FileName.clear(), r.ShortName.clear();
  }
  if (accepted && OpenText()) {
    if (model::FileNamePart(r.FileName) != files::kResult) r.ShortName = model::FileNamePart(r.FileName);
    UpdatePanels();
    r.Form->showNormal();
    MdiArea->setActiveSubWindow(r.Form);
    UpdateProjectModified();
    return;
  }
  CloseAClick(tag);
}

void TMainForm::OpenATextClick(int tag) {
  TChildParams& r = ChildParams[static_cast<std::size_t>(tag)];
  FileDialogSpec spec;
  spec.title = Q("Open " + r.Name + " File");
  if (tag == kResult) {
    spec.filter = QStringLiteral("Result file (*.txt)|*.txt|All files (*.*)|*.*");
    spec.defaultExt = QStringLiteral("txt");
  } else {
    spec.filter = QStringLiteral("Graph file (*.gph)|*.gph|All files (*.*)|*.*");
    spec.defaultExt = QStringLiteral("gph");
  }
  bool retry = true;
  while (retry) {
    if (!ModifiedOK(tag)) return;
    CurrentChild = &r;
    if (!ChooseFileToOpen(tag, spec, retry)) continue;
    OpenAText(tag);
    UpdateMenus();
    return;
  }
}

void TMainForm::APanelClick(int tag) {
  if (tag < kRow) OpenAMatrixClick(tag);
  else OpenATextClick(tag);
}

void TMainForm::ReOpenClick(int kind, const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    services.messages->Show(Q(model::msg::NotFound(path)), MsgIcon::Error, MsgButtons::Ok);
    return;
  }
  if (kind == model::kProjectKind || kind > kResult) {
    NotYetAvailable(QStringLiteral("Opening this file"));
    return;
  }
  if (kind < kRow) {
    if (!EditedOK(kind) || !ModifiedOK(kind)) return;
    ChildParams[static_cast<std::size_t>(kind)].FileName = path;
    OpenAMatrix(kind);
  } else {
    if (!ModifiedOK(kind)) return;
    ChildParams[static_cast<std::size_t>(kind)].FileName = path;
    OpenAText(kind);
  }
  AddToHistory(kind, ChildParams[static_cast<std::size_t>(kind)].History, path);
  UpdateMenus();
}

// Closes the kind's window (a graph file leaves the other pane of its window open).
void TMainForm::CloseAClick(int tag) {
  TChildParams& r = ChildParams[static_cast<std::size_t>(tag)];
  if (!r.Form) {
    UpdatePanels();
    UpdateMenus();
    return;
  }
  if (auto* text = qobject_cast<TTextForm*>(r.Form); text && (tag == kRow || tag == kCol)) {
    const int other = tag == kRow ? kCol : kRow;
    if (ChildParams[static_cast<std::size_t>(other)].Form == text) {
      if (!ModifiedOK(tag)) return;
      const std::size_t pane = tag == kCol ? 1 : 0;
      text->Panes[pane] = nullptr;
      text->PaneFiles[pane].clear();
      (pane == 0 ? text->RichEdit1 : text->RichEdit2)->clear();
      r.Form = nullptr;
      r.FileName = model::FolderPart(r.FileName);
      r.ShortName.clear();
      text->FormResize();
      UpdatePanels();
      UpdateMenus();
      return;
    }
  }
  r.Form->close();
}

}  // namespace fw::gui

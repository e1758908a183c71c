// Moving the matrices between the Main and Second windows (File > Switch Matrix), copying
// files with the runner's checks, and File > Delete File. A matrix shown from a working
// copy takes the working copy of the slot it moves to, because every run rewrites
// WORK.WK1 from the main matrix and WORK2.WK1 from the second.
#include <QMdiArea>
#include <filesystem>
#include <vector>

#include "fenwix/model/runner_core.h"
#include "fenwix/platform/files.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/workfiles.h"
#include "shell_parts.h"

namespace fw::gui {

namespace fs = std::filesystem;

namespace {

using parts::Q;

constexpr int kDeleteHelpContext = 1013;

class CopyHost final : public model::RunnerHost {
 public:
  explicit CopyHost(MessageService& m) : m_(m) {}
  void showError(const std::string& text) override {
    m_.Show(Q(text), MsgIcon::Error, MsgButtons::Ok);
  }
  bool askYesNo(const std::string& text) override {
    return m_.Show(Q(text), MsgIcon::Warning, MsgButtons::YesNo) == mrYes;
  }
  bool writeOptions(const fs::path&, std::string&) override { return false; }
  void setImportOptions(const std::string&, const std::string&) override {}

 private:
  MessageService& m_;
};

// The matrix window of a record now reads `file` (a byte-for-byte copy of what it showed).
void PointWindowAt(TMatrixForm* m, const std::string& file) {
  if (m) {
    m->Sheet.WkFileName = file;
    m->Model->Reset(m->Model->rowCount(), m->Model->columnCount());
  }
}

}  // namespace

bool TMainForm::CopyFile(const std::string& source, const std::string& target) {
  CopyHost host(*services.messages);
  model::EngineRunner runner(ExecutablePath, StartInFolder, host);
  return runner.copyFile(source, target);
}

void TMainForm::RenameWorkCopies() {
  TChildParams& m = ChildParams[ChildKind::Main];
  TChildParams& s = ChildParams[ChildKind::Second];
  const std::string work = StartInFolder + files::kWork;
  const std::string work2 = StartInFolder + files::kWork2;
  if (m.ShortName == files::kWork && CopyFile(work, work2)) {
    m.ShortName = files::kWork2;
    m.FileName = work2;
    PointWindowAt(MatrixFormOf(ChildKind::Main), work2);
  }
  if (s.ShortName == files::kWork2 && CopyFile(work2, work)) {
    s.ShortName = files::kWork;
    s.FileName = work;
    PointWindowAt(MatrixFormOf(ChildKind::Second), work);
  }
}

void TMainForm::SwapMatrixRecords() {
  TChildParams& a = ChildParams[ChildKind::Main];
  TChildParams& b = ChildParams[ChildKind::Second];
  TChildParams t = a;
  std::swap(windows_[ChildKind::Main], windows_[ChildKind::Second]);
  auto moveContent = [](TChildParams& to, const TChildParams& from) {
    to.FileName = from.FileName;
    to.ShortName = from.ShortName;
    to.ColWidth = from.ColWidth;
    to.RowHeight = from.RowHeight;
    to.NumCols = from.NumCols;
    to.NumRows = from.NumRows;
    to.ColEntity = from.ColEntity;
    to.RowEntity = from.RowEntity;
    to.RowNames = from.RowNames;
    to.ColNames = from.ColNames;
    to.ColTypes = from.ColTypes;
    to.Temporary = from.Temporary;
    to.Editing = from.Editing;
  };
  moveContent(a, b);
  moveContent(b, t);
}

void TMainForm::SwitchAMatrix(MatrixSwitch how) {
  TChildParams& m = ChildParams[ChildKind::Main];
  TChildParams& s = ChildParams[ChildKind::Second];
  if (how == MatrixSwitch::Swap && m.ShortName == files::kWork && s.ShortName == files::kWork2) {
    // Both shown from working copies: the copies exchange their contents and names.
    const std::string work = StartInFolder + files::kWork;
    const std::string work2 = StartInFolder + files::kWork2;
    const std::string temp2 = StartInFolder + files::kTemp2;
    if (!CopyFile(work, temp2) || !CopyFile(work2, work) || !CopyFile(temp2, work2)) return;
    m.ShortName = files::kWork2, m.FileName = work2;
    s.ShortName = files::kWork, s.FileName = work;
    PointWindowAt(MatrixFormOf(ChildKind::Main), work2);
    PointWindowAt(MatrixFormOf(ChildKind::Second), work);
  } else {
    RenameWorkCopies();
  }
  SwapMatrixRecords();
  // The moved windows take the place of their new slot and name it in their caption.
  const std::vector<ChildKind> moved =
      how == MatrixSwitch::MainToSecond ? std::vector<ChildKind>{ChildKind::Second}
      : how == MatrixSwitch::SecondToMain
          ? std::vector<ChildKind>{ChildKind::Main}
          : std::vector<ChildKind>{ChildKind::Second, ChildKind::Main};
  for (ChildKind k : moved) {
    CurrentChild = &ChildParams[k];
    if (auto* form = MatrixFormOf(k)) form->PositionWindow();
  }
  UpdatePanels();
  UpdateMenus();
}

void TMainForm::Delete1Click() {
  for (;;) {
    FileDialogSpec spec;
    spec.title = QStringLiteral("Delete File");
    spec.filter = QStringLiteral("All files (*.*)|*.*");
    spec.folder = Q(model::GetDefaultPath(Paths));
    spec.helpContext = kDeleteHelpContext;
    const std::optional<QString> chosen = services.files->Open(spec);
    if (!chosen) return;
    const std::string file = chosen->toStdString();
    // Nothing the program holds is deleted under it: the guard of its saves decides.
    bool again = false;
    if (SaveNameRefused(SaveGuard(), file, again)) {
      if (again) continue;
      return;
    }
    if (services.messages->Show(Q("Delete file\r\r" + file), MsgIcon::Confirmation,
                                MsgButtons::OkCancel) != mrOk)
      return;
    if (platform::RemoveFile(file) != 0)
      services.messages->Show(Q(model::FileAccessErrorMsg(file)), MsgIcon::Error, MsgButtons::Ok);
    return;
  }
}

}  // namespace fw::gui

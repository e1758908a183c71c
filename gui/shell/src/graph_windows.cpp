// The hidden graph windows made at start: the 2-D ordination graph, and empty windows
// with their class names and captions for the others, which say that they are to come.
#include "fenwix/shell/graph_windows.h"

#include <QApplication>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QVBoxLayout>

#include "fenwix/dialogs/describe_form.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/worksheet_source.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"

namespace fw::gui {

graph::TGraphMainForm* GraphMainForm = nullptr;

// The main window as the 2-D graph sees it: the graph Row and Col windows' files, the
// graph preferences of the settings, the message boxes and the busy cursor.
class MainFormGraphHost final : public graph::GraphWindowHost, public graph::GraphHost {
 public:
  std::string GraphRowFile() const override {
    return MainForm ? MainForm->ChildParams[ChildKind::Row].FileName : std::string();
  }
  std::optional<std::string> GraphColFile() const override {
    if (!MainForm || !MainForm->Window(ChildKind::Col)) return std::nullopt;
    return MainForm->ChildParams[ChildKind::Col].FileName;
  }
  bool SecondMatrixOpen() const override { return MainForm && MainForm->Window(ChildKind::Second); }
  std::string MatrixName(int which) const override {
    return MainForm ? MainForm->ChildParams[which == 0 ? ChildKind::Main : ChildKind::Second].Name
                    : std::string();
  }
  int MatrixRows(int which) const override {
    return MainForm
               ? MainForm->ChildParams[which == 0 ? ChildKind::Main : ChildKind::Second].NumRows
               : 0;
  }
  model::GraphOptionsSection& GraphOptions() override {
    static model::GraphOptionsSection fallback;
    return MainForm ? MainForm->Settings.Graph.Graph : fallback;
  }
  void ShowError(const std::string& message) override {
    if (!MainForm) return;
    QString text = QString::fromStdString(message);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    MainForm->services.messages->Show(text, MsgIcon::Error, MsgButtons::Ok);
  }
  bool AskInfoYesNo(const std::string& message) override {
    if (!MainForm) return false;
    QString text = QString::fromStdString(message);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return MainForm->services.messages->Show(text, MsgIcon::Information, MsgButtons::YesNo) ==
           mrYes;
  }
  void SecondMatrixRewritten() override {
    if (!MainForm) return;
    TMatrixForm* form = MainForm->MatrixFormOf(ChildKind::Second);
    if (!form) return;
    // Names and types come from the file again; the grid shows its new last column.
    form->FullScan = true;
    form->SetupWindow();
    if (form->Model->columnCount() > 0 && form->Model->rowCount() > 4)
      form->StringGrid1->scrollTo(form->Model->index(4, form->Model->columnCount() - 1));
  }
  bool AskErrorYesNo(const std::string& message) override {
    if (!MainForm) return false;
    QString text = QString::fromStdString(message);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return MainForm->services.messages->Show(text, MsgIcon::Error, MsgButtons::YesNo) == mrYes;
  }
  std::string RowEntity() const override {
    return MainForm ? MainForm->ChildParams[ChildKind::Main].RowEntity : std::string("Stands");
  }
  std::string ColEntity() const override {
    return MainForm ? MainForm->ChildParams[ChildKind::Main].ColEntity : std::string("Species");
  }
  std::optional<std::vector<std::string>> MatrixRowNames(int which) const override {
    const ChildKind kind = which == 0 ? ChildKind::Main : ChildKind::Second;
    if (!MainForm || !MainForm->Window(kind)) return std::nullopt;
    return MainForm->ChildParams[kind].RowNames;
  }
  void ShowHelp(int helpContext) override {
    if (MainForm) MainForm->services.help->ShowContext(helpContext);
  }
  void WorkingMsg(bool on) override {
    if (MainForm) MainForm->WorkingMsg(on);
  }
  void ProcessMessages() override { QApplication::processEvents(); }
  std::optional<std::string> OpenFileDialog(const graph::OptionFileRequest& r) override {
    if (!MainForm) return std::nullopt;
    const std::optional<QString> f = MainForm->services.files->Open(spec(r));
    return f ? std::optional<std::string>(f->toStdString()) : std::nullopt;
  }
  std::optional<std::string> SaveFileDialog(const graph::OptionFileRequest& r) override {
    if (!MainForm) return std::nullopt;
    const std::optional<QString> f = MainForm->services.files->Save(spec(r));
    return f ? std::optional<std::string>(f->toStdString()) : std::nullopt;
  }
  void SetDefaultPath(const std::string& file) override {
    if (MainForm) model::SetDefaultPath(MainForm->Paths, file);
  }
  bool ChooseAnotherForReservedName(const std::string& file) override {
    return MainForm &&
           MainForm->services.messages->Show(
               QString::fromStdString(model::ReservedNameMessage(file)), MsgIcon::Warning,
               MsgButtons::YesNoCancel, model::kReservedNameHelpContext) == mrYes;
  }
  graph::GraphOutputSettings OutputSettings() const override {
    if (!MainForm) return {};
    const model::SettingsFile& s = MainForm->Settings;
    return {s.ResolutionScale, s.PrintScale, s.TopMarginScale, s.LeftMarginScale};
  }
  void SetOutputSettings(const graph::GraphOutputSettings& o) override {
    if (!MainForm) return;
    model::SettingsFile& s = MainForm->Settings;
    s.ResolutionScale = o.ResolutionScale;
    s.PrintScale = o.PrintScale;
    s.TopMarginScale = o.TopMarginScale;
    s.LeftMarginScale = o.LeftMarginScale;
  }
  int RunDialog(QDialog& dialog) override {
    return MainForm ? MainForm->services.dialogs->Run(dialog) : 0;
  }
  std::string RunDescription() const override {
    return MainForm ? MainForm->Options().Description.str() : "";
  }
  std::string WorkingFolder() const override {
    return MainForm ? MainForm->StartInFolder : std::string();
  }
  bool GetDescription(const std::string& title) override {
    if (!MainForm) return false;
    dialogs::DialogContext context{MainForm->services.messages, MainForm->services.help,
                                   &MainForm->AnalysisOptions};
    return dialogs::GetDescription(context, *MainForm->services.dialogs,
                                   QString::fromStdString(title), MainForm);
  }
  // An unsaved result in the Result window: the main window asks to save, append or discard it.
  bool ResultReplaceOK() override {
    if (!MainForm || !MainForm->ChildParams[ChildKind::Result].Temporary) return true;
    return MainForm->ModifiedOK(ChildKind::Result);
  }
  void OpenResultFile() override {
    if (!MainForm) return;
    MainForm->OpenResultFile();
    MainForm->UpdateMenus();
  }
  void AnalysisEndBeep() override {
    if (MainForm && MainForm->Settings.MainOptions.AnalysisEndBeep) QApplication::beep();
  }
  std::string MatrixRowEntity(int which) const override {
    return MainForm
               ? MainForm->ChildParams[which == 0 ? ChildKind::Main : ChildKind::Second].RowEntity
               : std::string();
  }
  std::optional<model::TGraphFont> ChooseFont(const model::TGraphFont& font,
                                              bool trueTypeOnly) override {
    QFont start(QString::fromStdString(font.Name));
    start.setPointSize(font.Size);
    bool ok = false;
    const QFontDialog::FontDialogOptions options =
        trueTypeOnly ? QFontDialog::ScalableFonts : QFontDialog::FontDialogOptions();
    const QFont chosen = QFontDialog::getFont(&ok, start, MainForm, QString(), options);
    if (!ok) return std::nullopt;
    model::TGraphFont f = font;
    f.Name = chosen.family().toStdString();
    f.Size = chosen.pointSize();
    return f;
  }
  model::TEnvelopeCurvesOptions& EnvelopeCurvesOptions() override {
    static model::TEnvelopeCurvesOptions fallback;
    return MainForm ? MainForm->Settings.Graph.EnvelopeCurvesOptions : fallback;
  }
  std::string MatrixFileName(int which) const override {
    return MainForm
               ? MainForm->ChildParams[which == 0 ? ChildKind::Main : ChildKind::Second].FileName
               : std::string();
  }
  bool PrinterPresent() const override { return MainForm && MainForm->PrinterInstalled(); }
  // The print dialog starts from the printer and page of the program's Print Setup.
  graph::PrintRange PrintDialog(QPrinter& printer, bool offerSelection, int helpContext) override {
    if (!MainForm) return graph::PrintRange::Cancelled;
    printer.setPrinterName(MainForm->Printer().printerName());
    printer.setPageLayout(MainForm->Printer().pageLayout());
    QPrintDialog dialog(&printer, MainForm);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, offerSelection);
    AddHelpKey(&dialog, MainForm->services.help, helpContext);
    if (MainForm->services.dialogs->Run(dialog) != QDialog::Accepted)
      return graph::PrintRange::Cancelled;
    return printer.printRange() == QPrinter::Selection ? graph::PrintRange::Selection
                                                       : graph::PrintRange::All;
  }

 private:
  static FileDialogSpec spec(const graph::OptionFileRequest& r) {
    FileDialogSpec s;
    s.title = QString::fromStdString(r.Title);
    s.filter = QString::fromStdString(r.Filter);
    s.defaultExt = QString::fromStdString(r.DefaultExt);
    s.fileName = QString::fromStdString(r.FileName);
    s.folder = QString::fromStdString(r.Folder.empty() ? model::GetDefaultPath(MainForm->Paths)
                                                       : r.Folder);
    s.helpContext = r.HelpContext;
    return s;
  }
};

namespace {

// A graph window whose drawing is still to come: Escape closes it.
class StandInWindow final : public QWidget {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape)
      close();
    else
      QWidget::keyPressEvent(event);
  }
};

}  // namespace

void ShowGraphWindow(QWidget* window) {
  if (!window) return;
  if (!window->property("standIn").toBool()) window->setWindowModality(Qt::ApplicationModal);
  window->show();
  window->raise();
  window->activateWindow();
}

GraphWindows CreateGraphWindows() {
  static MainFormGraphHost host;
  graph::Kit().SetHost(&host);
  // The graphs read the matrix windows' worksheets.
  static graph::WorksheetMatrixSource matrices(
      [](graph::MatrixWhich which) -> const model::WkSheet* {
        if (!MainForm) return nullptr;
        const TMatrixForm* form = MainForm->MatrixFormOf(
            which == graph::MatrixWhich::Main ? ChildKind::Main : ChildKind::Second);
        return form ? &form->Sheet : nullptr;
      });
  graph::Kit().SetMatrixSource(&matrices);
  GraphWindows windows;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    std::unique_ptr<QWidget> w;
    if (i == 0) {
      auto form = std::make_unique<graph::TGraphMainForm>(host);
      GraphMainForm = form.get();
      w = std::move(form);
    } else {
      w = std::make_unique<StandInWindow>();
      w->resize(640, 480);
      w->setProperty("standIn", true);
      auto* layout = new QVBoxLayout(w.get());
      auto* text = new QLabel(
          QString::fromStdString(model::msg::NotAvailableYet(kGraphWindowSpecs[i].caption)),
          w.get());
      text->setAlignment(Qt::AlignCenter);
      text->setWordWrap(true);
      layout->addWidget(text);
    }
    w->setObjectName(QString::fromLatin1(kGraphWindowSpecs[i].className));
    w->setWindowTitle(QString::fromLatin1(kGraphWindowSpecs[i].caption));
    w->hide();
    windows[i] = std::move(w);
  }
  return windows;
}

}  // namespace fw::gui

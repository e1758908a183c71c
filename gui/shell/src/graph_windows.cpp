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

// The main window as the 2-D graph sees it: the graph Row and Col windows' files, the
// graph preferences of the settings, the message boxes and the busy cursor.
class MainFormGraphHost final : public graph::GraphWindowHost, public graph::GraphHost {
 public:
  explicit MainFormGraphHost(TMainForm& main) : main_(main) {}

  std::string GraphRowFile() const override { return main_.ChildParams[ChildKind::Row].FileName; }
  std::optional<std::string> GraphColFile() const override {
    if (!main_.Window(ChildKind::Col)) return std::nullopt;
    return main_.ChildParams[ChildKind::Col].FileName;
  }
  bool SecondMatrixOpen() const override { return main_.Window(ChildKind::Second); }
  std::string MatrixName(int which) const override {
    return main_.ChildParams[which == 0 ? ChildKind::Main : ChildKind::Second].Name;
  }
  int MatrixRows(int which) const override {
    return main_.ChildParams[which == 0 ? ChildKind::Main : ChildKind::Second].NumRows;
  }
  model::GraphOptionsSection& GraphOptions() override { return main_.Settings.Graph.Graph; }
  void ShowError(const std::string& message) override {
    QString text = QString::fromStdString(message);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    main_.services.messages->Show(text, MsgIcon::Error, MsgButtons::Ok);
  }
  bool AskInfoYesNo(const std::string& message) override {
    QString text = QString::fromStdString(message);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return main_.services.messages->Show(text, MsgIcon::Information, MsgButtons::YesNo) == mrYes;
  }
  void SecondMatrixRewritten() override {
    TMatrixForm* form = main_.MatrixFormOf(ChildKind::Second);
    if (!form) return;
    // Names and types come from the file again; the grid shows its new last column.
    form->FullScan = true;
    form->SetupWindow();
    if (form->Model->columnCount() > 0 && form->Model->rowCount() > 4)
      form->StringGrid1->scrollTo(form->Model->index(4, form->Model->columnCount() - 1));
  }
  bool AskErrorYesNo(const std::string& message) override {
    QString text = QString::fromStdString(message);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return main_.services.messages->Show(text, MsgIcon::Error, MsgButtons::YesNo) == mrYes;
  }
  std::string RowEntity() const override { return main_.ChildParams[ChildKind::Main].RowEntity; }
  std::string ColEntity() const override { return main_.ChildParams[ChildKind::Main].ColEntity; }
  std::optional<std::vector<std::string>> MatrixRowNames(int which) const override {
    const ChildKind kind = which == 0 ? ChildKind::Main : ChildKind::Second;
    if (!main_.Window(kind)) return std::nullopt;
    return main_.ChildParams[kind].RowNames;
  }
  void ShowHelp(int helpContext) override { main_.services.help->ShowContext(helpContext); }
  void WorkingMsg(bool on) override { main_.WorkingMsg(on); }
  void ProcessMessages() override { QApplication::processEvents(); }
  std::optional<std::string> OpenFileDialog(const graph::OptionFileRequest& r) override {
    const std::optional<QString> f = main_.services.files->Open(spec(r));
    return f ? std::optional<std::string>(f->toStdString()) : std::nullopt;
  }
  std::optional<std::string> SaveFileDialog(const graph::OptionFileRequest& r) override {
    const std::optional<QString> f = main_.services.files->Save(spec(r));
    return f ? std::optional<std::string>(f->toStdString()) : std::nullopt;
  }
  void SetDefaultPath(const std::string& file) override {
    model::SetDefaultPath(main_.Paths, file);
  }
  bool ChooseAnotherForReservedName(const std::string& file) override {
    return main_.services.messages->Show(QString::fromStdString(model::ReservedNameMessage(file)),
                                         MsgIcon::Warning, MsgButtons::YesNoCancel,
                                         model::kReservedNameHelpContext) == mrYes;
  }
  graph::GraphOutputSettings OutputSettings() const override {
    const model::SettingsFile& s = main_.Settings;
    return {s.ResolutionScale, s.PrintScale, s.TopMarginScale, s.LeftMarginScale};
  }
  void SetOutputSettings(const graph::GraphOutputSettings& o) override {
    model::SettingsFile& s = main_.Settings;
    s.ResolutionScale = o.ResolutionScale;
    s.PrintScale = o.PrintScale;
    s.TopMarginScale = o.TopMarginScale;
    s.LeftMarginScale = o.LeftMarginScale;
  }
  int RunDialog(QDialog& dialog) override { return main_.services.dialogs->Run(dialog); }
  std::string RunDescription() const override { return main_.Options().Description.str(); }
  std::string WorkingFolder() const override { return main_.StartInFolder; }
  bool GetDescription(const std::string& title) override {
    dialogs::DialogContext context{main_.services.messages, main_.services.help,
                                   &main_.AnalysisOptions};
    return dialogs::GetDescription(context, *main_.services.dialogs, QString::fromStdString(title),
                                   &main_);
  }
  // An unsaved result in the Result window: the main window asks to save, append or discard it.
  bool ResultReplaceOK() override {
    if (!main_.ChildParams[ChildKind::Result].Temporary) return true;
    return main_.ModifiedOK(ChildKind::Result);
  }
  void OpenResultFile() override {
    main_.OpenResultFile();
    main_.UpdateMenus();
  }
  void AnalysisEndBeep() override {
    if (main_.Settings.MainOptions.AnalysisEndBeep) QApplication::beep();
  }
  std::string MatrixRowEntity(int which) const override {
    return main_.ChildParams[which == 0 ? ChildKind::Main : ChildKind::Second].RowEntity;
  }
  std::optional<model::TGraphFont> ChooseFont(const model::TGraphFont& font,
                                              bool trueTypeOnly) override {
    QFont start(QString::fromStdString(font.Name));
    start.setPointSize(font.Size);
    bool ok = false;
    const QFontDialog::FontDialogOptions options =
        trueTypeOnly ? QFontDialog::ScalableFonts : QFontDialog::FontDialogOptions();
    const QFont chosen = QFontDialog::getFont(&ok, start, &main_, QString(), options);
    if (!ok) return std::nullopt;
    model::TGraphFont f = font;
    f.Name = chosen.family().toStdString();
    f.Size = chosen.pointSize();
    return f;
  }
  model::TEnvelopeCurvesOptions& EnvelopeCurvesOptions() override {
    return main_.Settings.Graph.EnvelopeCurvesOptions;
  }
  std::string MatrixFileName(int which) const override {
    return main_.ChildParams[which == 0 ? ChildKind::Main : ChildKind::Second].FileName;
  }
  bool PrinterPresent() const override { return main_.PrinterInstalled(); }
  // The print dialog starts from the printer and page of the program's Print Setup.
  graph::PrintRange PrintDialog(QPrinter& printer, bool offerSelection, int helpContext) override {
    printer.setPrinterName(main_.Printer().printerName());
    printer.setPageLayout(main_.Printer().pageLayout());
    QPrintDialog dialog(&printer, &main_);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, offerSelection);
    AddHelpKey(&dialog, main_.services.help, helpContext);
    if (main_.services.dialogs->Run(dialog) != QDialog::Accepted)
      return graph::PrintRange::Cancelled;
    return printer.printRange() == QPrinter::Selection ? graph::PrintRange::Selection
                                                       : graph::PrintRange::All;
  }

 private:
  TMainForm& main_;
  FileDialogSpec spec(const graph::OptionFileRequest& r) {
    FileDialogSpec s;
    s.title = QString::fromStdString(r.Title);
    s.filter = QString::fromStdString(r.Filter);
    s.defaultExt = QString::fromStdString(r.DefaultExt);
    s.fileName = QString::fromStdString(r.FileName);
    s.folder =
        QString::fromStdString(r.Folder.empty() ? model::GetDefaultPath(main_.Paths) : r.Folder);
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

GraphWindows::GraphWindows(TMainForm& main)
    : main_(&main),
      host_(std::make_unique<MainFormGraphHost>(main)),
      // The graphs read the matrix windows' worksheets.
      matrices_(std::make_unique<graph::WorksheetMatrixSource>(
          [this](graph::MatrixWhich which) -> const model::WkSheet* {
            if (!main_) return nullptr;
            const TMatrixForm* form = main_->MatrixFormOf(
                which == graph::MatrixWhich::Main ? ChildKind::Main : ChildKind::Second);
            return form ? &form->Sheet : nullptr;
          })),
      kit_(std::make_unique<graph::KitSession>(host_.get(), matrices_.get())) {
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    std::unique_ptr<QWidget> w;
    if (i == 0) {
      auto form = std::make_unique<graph::TGraphMainForm>(*host_);
      ordination2D_ = form.get();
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
    windows_[i] = std::move(w);
  }
  main.SetGraphWindows(this);
}

GraphWindows::~GraphWindows() {
  if (main_) main_->SetGraphWindows(nullptr);
}

QWidget* GraphWindows::Find(const char* className) const {
  for (const auto& w : windows_)
    if (w->objectName() == QLatin1String(className)) return w.get();
  return nullptr;
}

}  // namespace fw::gui

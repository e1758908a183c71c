// The hidden graph windows made at start, one of each class: the 2-D and 3-D ordination
// graphs and the result windows, with their class names and captions, and the host through
// which they reach the main window.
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
#include "fenwix/dialogs/font_form.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/worksheet_source.h"
#include "fenwix/kit/help_key.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/results_gui/dendrogram_graph_form.h"
#include "fenwix/results_gui/distributions_plot_form.h"
#include "fenwix/results_gui/ordered_matrix_form.h"
#include "fenwix/results_gui/scatter_matrix_form.h"
#include "fenwix/results_gui/scatterplot_form.h"
#include "fenwix/results_gui/species_curves_form.h"
#include "fenwix/results_gui/stress_graph_form.h"
#include "fenwix/results_gui/twoway_form.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/shell/matrix_form.h"
#include "fenwix/shell/matrix_model.h"
#include "fenwix/view3d/ordination3d_form.h"

namespace fw::gui {

namespace {
// Builds one hidden widget for each entry of kGraphWindowSpecs, keeps them in windows_ and finds
// them again by object name. The forms get a single adapter object that implements the three host
// interfaces and forwards their requests to the main window, which keeps the settings, file
// records and services. Construction has a fixed order: the kit, the host and the matrix source
// come first, because the makers hand the host to the forms. The main window is given the set only
// when it is full, and is told to drop it when the set is destroyed.
constexpr std::size_t kScreenTextFont = 1;  // of the child windows' fonts
}  // namespace

// The main window as the graph windows see it: its records of the graph files and the
// matrices, the graph settings, its seams for messages, dialogs and help, the busy
// cursor, and the Result window.
class MainFormGraphHost final : public graph::GraphWindowHost,
                                public graph::GraphHost,
                                public results_gui::ResultWindowHost {
 public:
  // Only references are stored, so the main window and the kit must outlive this host and every
  // form that was given it.
  MainFormGraphHost(TMainForm& main, graph::GraphKit& kit) : main_(main), kit_(kit) {}

  graph::GraphKit& Kit() override { return kit_; }

  // ---- The result windows: their records, data files and histories.
  graph::GraphWindowHost& Services() override { return *this; }
  // Handed out by reference: a window that changes an option changes the main window's live
  // settings, the same ones WriteSettings stores at the close.
  model::AllGraphOptions& ResultOptions() override { return main_.Settings.Graph; }
  std::string DataFile(int kind) const override { return main_.GraphResultFile(kind); }
  bool AskDataFile(int kind) override { return main_.AskGraphResultFile(kind); }
  // An empty path makes the main window forget the file without touching the Reopen list; any
  // other path is also added to the history. Either way the window's "FileRead" mark is cleared.
  void SetDataFile(int kind, const std::string& path) override {
    main_.SetGraphResultFile(kind, path);
  }
  // Records the path in the history only. Unlike SetDataFile it leaves the current file of that
  // kind and the "FileRead" mark alone.
  void AddToHistory(int kind, const std::string& path) override {
    main_.AddToHistory(kind, main_.HistoryOfKind(kind), path);
  }
  bool CopyFile(const std::string& source, const std::string& target) override {
    return main_.CopyFile(source, target);
  }

  // The row file's name is passed on even when its window is closed, with a flag that says whether
  // it is open. The column name is left as nullopt unless the column window is open.
  graph::GraphFileNames GraphFiles() const override {
    graph::GraphFileNames names{main_.ChildParams[ChildKind::Row].FileName, std::nullopt,
                                main_.Window(ChildKind::Row) != nullptr};
    if (main_.Window(ChildKind::Col)) names.Col = main_.ChildParams[ChildKind::Col].FileName;
    return names;
  }
  // Index 0 means the main matrix and any other value the second. For a closed window the record
  // may hold only a folder in FileName, as WindowClosed leaves it, so Open has to be looked at
  // before the name is used.
  graph::MatrixFacts Matrix(int which) const override {
    const ChildKind kind = which == 0 ? ChildKind::Main : ChildKind::Second;
    const TChildParams& p = main_.ChildParams[kind];
    graph::MatrixFacts facts{main_.Window(kind) != nullptr,
                             p.Name,
                             p.FileName,
                             p.NumRows,
                             p.RowEntity,
                             p.ColEntity,
                             std::nullopt};
    // Row names are copied only for an open matrix; otherwise they stay nullopt, which differs
    // from an open matrix with an empty list.
    if (facts.Open) facts.RowNames = p.RowNames;
    return facts;
  }
  model::GraphOptionsSection& GraphOptions() override { return main_.Settings.Graph.Graph; }
  // The 3-D graph preferences and fonts ("Ordination 3D Options").
  model::Graph3DSection* Graph3D() { return &main_.Settings.Graph.Graph3D; }
  // The program's seams for the 3-D window's animation viewer.
  void BindServices(view3d::TOrdination3DForm& form) { form.SetServices(main_.services); }
  // The animated-GIF recorder's settings ("Animated GIF").
  model::TAnimatedGifOptions* AnimatedGif() { return &main_.Settings.AnimatedGifOptions; }
  model::TEnvelopeCurvesOptions& EnvelopeCurvesOptions() override {
    return main_.Settings.Graph.EnvelopeCurvesOptions;
  }
  // Returns a copy, so a change reaches the settings only through SetOutputSettings. The values
  // are given by position and must follow the field order of GraphOutputSettings.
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
  text::SheetText RunDescription() const override {
    return text::SheetText::fromBytes(main_.Options().Description.str());
  }

  void ShowError(const std::string& message) override {
    main_.services.messages->Show(Text(message), MsgIcon::Error, MsgButtons::Ok);
  }
  // Only an explicit Yes gives true. No, Cancel and any other result of the box count as a
  // refusal.
  bool Ask(graph::Question kind, const std::string& message) override {
    MessageService& m = *main_.services.messages;
    switch (kind) {
      case graph::Question::ErrorYesNo:
        return m.Show(Text(message), MsgIcon::Error, MsgButtons::YesNo) == mrYes;
      case graph::Question::InformationYesNo:
        return m.Show(Text(message), MsgIcon::Information, MsgButtons::YesNo) == mrYes;
      case graph::Question::WarningYesNo:
        return m.Show(Text(message), MsgIcon::Warning, MsgButtons::YesNo) == mrYes;
      case graph::Question::ReservedName:
        return m.Show(Text(message), MsgIcon::Warning, MsgButtons::YesCancel,
                      model::kReservedNameHelpContext) == mrYes;
    }
    // Reached only by a value outside the listed questions, which is answered as a refusal without
    // showing a box.
    return false;
  }
  std::optional<std::string> ChooseFile(const graph::OptionFileRequest& r) override {
    const std::optional<QString> f =
        r.Save ? main_.services.files->Save(spec(r)) : main_.services.files->Open(spec(r));
    return f ? std::optional<std::string>(f->toStdString()) : std::nullopt;
  }
  // Differs from ChooseFile in always being a save dialog and in also returning the index of the
  // filter picked, from which the caller can tell the file type.
  std::optional<graph::TypedFileChoice> ChooseTypedFile(
      const graph::OptionFileRequest& r) override {
    const std::optional<FileChoice> f = main_.services.files->SaveTyped(spec(r));
    if (!f) return std::nullopt;
    return graph::TypedFileChoice{f->path.toStdString(), f->filterIndex};
  }
  // Changes the folder that spec() falls back on when a later request names none.
  void SetDefaultPath(const std::string& file) override {
    model::SetDefaultPath(main_.Paths, file);
  }
  model::SaveNameGuard SaveGuard() const override { return main_.SaveGuard(); }
  int RunDialog(QDialog& dialog) override { return main_.services.dialogs->Run(dialog); }
  void ShowHelp(int helpContext) override { main_.services.help->ShowContext(helpContext); }
  std::optional<model::TGraphFont> ChooseFont(const model::TGraphFont& font,
                                              bool trueTypeOnly) override {
    QFont start(QString::fromStdString(font.Name));
    start.setPointSize(font.Size);
    bool ok = false;
    // ScalableFonts limits the list to fonts that can be drawn at any size; the default value
    // leaves the list unrestricted.
    const QFontDialog::FontDialogOptions options =
        trueTypeOnly ? QFontDialog::ScalableFonts : QFontDialog::FontDialogOptions();
    const QFont chosen = QFontDialog::getFont(&ok, start, &main_, QString(), options);
    // getFont returns a font even when the dialog is cancelled, so only the flag tells a choice
    // from a cancel.
    if (!ok) return std::nullopt;
    // Starts from the caller's font so that the fields the dialog result is not copied into keep
    // their values; only name and size are replaced.
    model::TGraphFont f = font;
    f.Name = chosen.family().toStdString();
    f.Size = chosen.pointSize();
    return f;
  }
  bool PrinterPresent() const override { return main_.PrinterInstalled(); }
  // The print dialog starts from the printer and page of the program's Print Setup, on what
  // the system offers now (the PDF file printer where it has no queue).
  graph::PrintRange PrintDialog(QPrinter& printer, bool offerSelection, int helpContext) override {
    main_.StartPrinter(printer);
    QPrintDialog dialog(&printer, &main_);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, offerSelection);
    AddHelpKey(&dialog, main_.services.help, helpContext);
    // A cancel returns before PrinterChosen, so the program's own printer choice is not updated
    // from an abandoned dialog.
    if (main_.services.dialogs->Run(dialog) != QDialog::Accepted)
      return graph::PrintRange::Cancelled;
    main_.PrinterChosen(printer);
    // Anything but a selection is reported as All, including a page range set in the dialog.
    return printer.printRange() == QPrinter::Selection ? graph::PrintRange::Selection
                                                       : graph::PrintRange::All;
  }
  void PrintSetup() override { main_.PrintSetupClick(); }
  QFont TextFont() const override {
    return dialogs::ToQFont(main_.Settings.ChildFonts[kScreenTextFont]);
  }
  void WorkingMsg(bool on) override { main_.WorkingMsg(on); }
  // Handles the events waiting now, so other handlers may run before this returns; callers must
  // expect state to have changed.
  void ProcessMessages() override { QApplication::processEvents(); }

  std::string WorkingFolder() const override { return main_.StartInFolder; }
  // The description, then an unsaved result in the Result window: the main window asks
  // to save, append or discard it.
  graph::ResultStart BeginResult(const std::string& title) override {
    dialogs::DialogContext context{main_.services.messages, main_.services.help,
                                   &main_.AnalysisOptions, &main_.DialogPages};
    if (!dialogs::GetDescription(context, *main_.services.dialogs, QString::fromStdString(title),
                                 &main_))
      return graph::ResultStart::Cancelled;
    // A result that is not temporary needs no question and is kept.
    if (!main_.ChildParams[ChildKind::Result].Temporary) return graph::ResultStart::Kept;
    // Cleared first because the answer is read after ModifiedOK: a Discard left from an earlier
    // question would otherwise pass for this one's answer.
    main_.LastSaveAnswer = mrNone;
    if (!main_.ModifiedOK(ChildKind::Result)) return graph::ResultStart::SaveCancelled;
    return main_.LastSaveAnswer == mrDiscard ? graph::ResultStart::Discarded
                                             : graph::ResultStart::Kept;
  }
  void ResultWritten() override {
    main_.OpenResultFile();
    main_.UpdateMenus();
    if (main_.Settings.MainOptions.AnalysisEndBeep) QApplication::beep();
  }
  bool SecondMatrixSettled() override { return main_.EditedOK(ChildKind::Second); }
  void SecondMatrixRewritten() override {
    TMatrixForm* form = main_.MatrixFormOf(ChildKind::Second);
    // With the second matrix closed there is no grid to refresh.
    if (!form) return;
    // Names and types come from the file again; the grid shows its new last column.
    form->FullScan = true;
    // FullScan has to be set before this call for the set-up to see it.
    form->SetupWindow();
    // Row index 4 exists only from five rows up, and without columns the last index would be -1.
    // With 10 rows and 6 columns the grid scrolls to row 4, column 5; with 4 rows it stays where
    // it is.
    if (form->Model->columnCount() > 0 && form->Model->rowCount() > 4)
      form->StringGrid1->scrollTo(form->Model->index(4, form->Model->columnCount() - 1));
  }

 private:
  // Line breaks of the messages as the message boxes show them.
  static QString Text(const std::string& message) {
    // Each carriage return becomes one line feed, so "a\r\rb" shows an empty line between the two
    // texts.
    QString text = QString::fromStdString(message);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
  }
  FileDialogSpec spec(const graph::OptionFileRequest& r) const {
    FileDialogSpec s;
    s.title = QString::fromStdString(r.Title);
    s.filter = QString::fromStdString(r.Filter);
    s.defaultExt = QString::fromStdString(r.DefaultExt);
    s.fileName = QString::fromStdString(r.FileName);
    // A request without a folder starts in the program's default path, the one SetDefaultPath
    // changes.
    s.folder =
        QString::fromStdString(r.Folder.empty() ? model::GetDefaultPath(main_.Paths) : r.Folder);
    s.helpContext = r.HelpContext;
    s.filterIndex = r.FilterIndex;
    if (r.Check) {
      // The window's check of the chosen file, before the dialog asks to replace it.
      s.check = [check = r.Check](const QString& path) {
        switch (check(path.toStdString())) {
          case graph::SaveNameAnswer::Use:
            return static_cast<int>(mrOk);
          case graph::SaveNameAnswer::ChooseAgain:
            return static_cast<int>(mrYes);
          case graph::SaveNameAnswer::Cancel:
            break;
        }
        // Cancel leaves the switch and ends here, as would any value outside the three answers.
        return static_cast<int>(mrCancel);
      };
    }
    return s;
  }

  TMainForm& main_;
  graph::GraphKit& kit_;
};

// How each window of the set is made, by its place: one maker for every entry of the
// windows' list (a maker the list lacks does not compile).
struct GraphWindows::Maker {
  using Make = std::unique_ptr<QWidget> (*)(GraphWindows&);
  // Having only this constructor leaves Maker without a default one. That is what stops a short
  // list from compiling, since the array would have to default-build the missing entries.
  constexpr explicit Maker(Make m) : make(m) {}
  Make make;
};

// Serves the forms that need nothing but the host and of which the set keeps no typed pointer.
template <class Form>
std::unique_ptr<QWidget> GraphWindows::Result(GraphWindows& set) {
  return std::make_unique<Form>(*set.host_);
}

// Entries are picked by Index(spec.id), so their order must follow that index. The compiler checks
// the number of entries but not their order: two swapped makers would put the wrong form under a
// class name and caption.
const std::array<GraphWindows::Maker, kGraphWindowCount> GraphWindows::kMakers{{
    Maker([](GraphWindows& set) -> std::unique_ptr<QWidget> {
      auto form = std::make_unique<graph::TGraphMainForm>(*set.host_);
      // A non-owning pointer, taken while the concrete type is still known. The form itself goes
      // to windows_ as a plain QWidget, and the pointer is good only as long as it stays there.
      set.ordination2D_ = form.get();
      return form;
    }),
    Maker(&Result<results_gui::TDendrogramGraphForm>),
    Maker(&Result<results_gui::TDendrogramTwoWayGraphForm>),
    Maker([](GraphWindows& set) -> std::unique_ptr<QWidget> {
      auto form = std::make_unique<results_gui::TSpeciesCurvesGraphForm>(*set.host_);
      set.speciesCurves_ = form.get();
      return form;
    }),
    Maker(&Result<results_gui::TStressGraphForm>),
    // The More Information place: never shown, it keeps the position the settings file
    // stores for that window.
    Maker([](GraphWindows&) -> std::unique_ptr<QWidget> {
      auto w = std::make_unique<QWidget>();
      // The settings hold only top and left for this place, so ReadSettings restores it with the
      // widget's current width and height, which are these.
      w->resize(640, 480);
      return w;
    }),
    Maker([](GraphWindows& set) -> std::unique_ptr<QWidget> {
      auto form = std::make_unique<results_gui::TScatterMatrixForm>(*set.host_);
      set.scatterMatrix_ = form.get();
      return form;
    }),
    Maker(&Result<results_gui::TOrderedMatrixForm>),
    Maker(&Result<results_gui::TScatterplotForm>),
    Maker([](GraphWindows& set) -> std::unique_ptr<QWidget> {
      // Both pointers lead into the main window's Settings member. ReadSettings later assigns that
      // member in place, so they stay valid and lead to the values read.
      auto form = std::make_unique<view3d::TOrdination3DForm>(*set.host_, set.host_->Graph3D(),
                                                              set.host_->AnimatedGif());
      set.host_->BindServices(*form);
      set.ordination3D_ = form.get();
      return form;
    }),
    Maker(&Result<results_gui::TDistributionsPlotForm>),
}};

// Recognises a window by the object name set in the GraphWindows constructor. A window without a
// match gives null, and ShowGraph then shows it without first settling unsaved matrix edits.
const GraphWindowSpec* SpecOf(const QWidget* window) {
  if (!window) return nullptr;
  for (const GraphWindowSpec& spec : kGraphWindowSpecs)
    if (window->objectName() == QLatin1String(spec.className)) return &spec;
  return nullptr;
}

void ShowGraphWindow(QWidget* window) {
  if (!window) return;
  // Set before show(), because Qt does not apply a new modality to a window that is already
  // visible.
  window->setWindowModality(Qt::ApplicationModal);
  window->show();
  window->raise();
  window->activateWindow();
}

GraphWindows::GraphWindows(TMainForm& main)
    : main_(&main),
      kit_(std::make_unique<graph::GraphKit>()),
      host_(std::make_unique<MainFormGraphHost>(main, *kit_)),
      // The graphs read the matrix windows' worksheets.
      matrices_(std::make_unique<graph::WorksheetMatrixSource>(
          [this](graph::MatrixWhich which) -> const model::WkSheet* {
            // The form is looked up at each call rather than remembered, since matrix windows open
            // and close while the graphs live. A matrix that is not open gives null. The lambda
            // holds this, so the set must stay at its address.
            if (!main_) return nullptr;
            const TMatrixForm* form = main_->MatrixFormOf(
                which == graph::MatrixWhich::Main ? ChildKind::Main : ChildKind::Second);
            return form ? &form->Sheet : nullptr;
          })) {
  kit_->SetHost(host_.get());
  kit_->SetMatrixSource(matrices_.get());
  for (const GraphWindowSpec& spec : kGraphWindowSpecs) {
    // The maker receives a set still under construction: the host is ready, but later entries of
    // windows_ are empty.
    std::unique_ptr<QWidget> w = kMakers[Index(spec.id)].make(*this);
    // This name is the key for Find and SpecOf, so changing it makes the window unreachable for
    // the main window.
    w->setObjectName(QString::fromLatin1(spec.className));
    w->setWindowTitle(QString::fromLatin1(spec.caption));
    w->hide();
    windows_[Index(spec.id)] = std::move(w);
  }
  // Done last because Find dereferences every entry of windows_ without a null test, which holds
  // only once the loop has filled them all.
  main.SetGraphWindows(this);
}

GraphWindows::~GraphWindows() {
  // From here on the main window's GraphWindow returns null instead of reaching into a destroyed
  // set.
  if (main_) main_->SetGraphWindows(nullptr);
}

graph::GraphWindowHost& GraphWindows::Host() const { return *host_; }

// Compares the full name, case included, and gives null for an unknown class; callers test for
// that.
QWidget* GraphWindows::Find(const char* className) const {
  for (const auto& w : windows_)
    if (w->objectName() == QLatin1String(className)) return w.get();
  return nullptr;
}

}  // namespace fw::gui

// How the program makes each dialog of its list of dialogs (fenwix/kit/dialog_keys.h), for the
// walk of their keys: inside the program, the main window with both matrices open and its
// graph windows around them, with the fakes recording what the dialogs ask of the program.
#pragma once

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "fenwix/animation/animation_viewer.h"
#include "fenwix/dialogs/cluster_forms.h"
#include "fenwix/dialogs/describe_form.h"
#include "fenwix/dialogs/font_form.h"
#include "fenwix/dialogs/format_forms.h"
#include "fenwix/dialogs/graph_setup_forms.h"
#include "fenwix/dialogs/group_forms.h"
#include "fenwix/dialogs/info_forms.h"
#include "fenwix/dialogs/memory_form.h"
#include "fenwix/dialogs/message_forms.h"
#include "fenwix/dialogs/modify_forms.h"
#include "fenwix/dialogs/module_forms.h"
#include "fenwix/dialogs/nms_scores_forms.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/dialogs/ordination_forms.h"
#include "fenwix/dialogs/preferences_form.h"
#include "fenwix/dialogs/prescribe_form.h"
#include "fenwix/dialogs/shell_forms.h"
#include "fenwix/dialogs/startin_form.h"
#include "fenwix/dialogs/summary_forms.h"
#include "fenwix/dialogs/wizard_form.h"
#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/output_dialogs.h"
#include "fenwix/graph/preferences_form.h"
#include "fenwix/graph/symbol_order_form.h"
#include "fenwix/graph/view_dialogs.h"
#include "fenwix/kit/dialog_keys.h"
#include "fenwix/kit/qt_services.h"
#include "fenwix/results_gui/dendrogram_options_form.h"
#include "fenwix/results_gui/dendrogram_pages_form.h"
#include "fenwix/results_gui/distributions_options_form.h"
#include "fenwix/results_gui/distributions_selection_form.h"
#include "fenwix/results_gui/range_dialog.h"
#include "fenwix/results_gui/scatter_matrix_options_form.h"
#include "fenwix/results_gui/scatterplot_options_form.h"
#include "fenwix/results_gui/species_curves_options_form.h"
#include "fenwix/results_gui/stress_options_form.h"
#include "fenwix/results_gui/twoway_options_form.h"
#include "fenwix/shell/engine_service.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/progress_form.h"
#include "fenwix/shell/replace_dialog.h"
#include "fenwix/view3d/animation_form.h"
#include "fenwix/view3d/ordination3d_form.h"
#include "fenwix/view3d/preferences_form.h"
#include "fw_test.h"
#include "main_window.h"

namespace dialog_makers {

using namespace fw::gui;
using namespace fw::dialogs;
namespace fs = std::filesystem;
namespace text = fw::text;

// The main window with both matrices open and its graph windows, their fakes recording what
// the dialogs ask of the program, and the records the dialogs write into.
struct World {
  // Declared first, so it is destroyed last: the graph windows, built on this window's form, go
  // before the form they refer to. Keep it above them when members are added or moved.
  fwgui::MainWindow w{{.size = {900, 600}}};
  // Null until the constructor has opened both matrices, because the graph windows are built from
  // the finished form. Host() and two of the makers dereference it without a check, which holds
  // for any World whose constructor has returned.
  std::unique_ptr<GraphWindows> graphs;
  fwgui::FakeHelp help;
  // A program folder holding WIZARD.so. The constructor adds QUERIES.TXT to it, and its path,
  // closed with a slash, goes to the advisor and to the dialog that adds modules.
  fwtest::TestProgramDir program{{"WIZARD.so"}};
  fwtest::ChangeDir stay{fs::current_path()};  // the advisor's module works in the work folder
  // This record and pages below are handed out by address in Context(), so the setup dialogs made
  // from one World share them. No maker resets them; a trial that needs fresh defaults needs a
  // fresh World.
  fw::model::AnalysisOptions options;
  std::map<std::string, int> pages;
  // What the dialogs write into.
  bool suppressed = false;
  // Handed to both TSelectionListForm and TDeleteFForm. It starts empty and neither maker clears
  // it, so the order of trials in one World can matter to what is found here.
  std::vector<bool> marks;
  GroupingChoice choice;
  // The module list is refilled by the TRemoveModuleForm maker but taken as it stands by the
  // TAddModuleForm one. The history list serves the NMS setup dialog and every history slot of the
  // NMS score dialog.
  fw::model::HistoryList modules, history;
  TChildParams record;
  std::vector<std::string> pickList;
  // Together with logic below, these make up the RowFilterMemory that the TDeleteFForm maker
  // passes on. The comparison value starts as the text "0", not as an empty text.
  std::string filterColumn, compareValue = "0";
  std::int32_t logic = 0;
  fw::graph::TScatterMatrixRecord scatterRecord;
  // Shared by the vectors dialog and the grid dialog. Both makers reset it before use, so neither
  // starts from what the other left.
  fw::graph::VectorsState vectors;
  fw::model::TMainOptions mainOptions;
  fw::model::TGraphOptions graphOptions;
  fw::model::Graph3DSection graph3D;
  fw::model::TAnimatedGifOptions gif;
  fw::graph::PlotRange range;
  fw::model::AdvisorDataTypes dataTypes;
  // The advisor's place, given to it by pointer. Its maker sets both back to 1 before the dialog
  // is built and reads them again through Made::state.
  std::int32_t node = 1, step = 1;
  int abortFlag = 0;

  // The order matters: the window starts, the messages are suppressed, the matrices open, the main
  // first and then the second, and only then are the graph windows built on the form. The
  // advisor's file and the matrix record at the end depend on none of this.
  World() {
    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return from the function and cannot
    // be used in a constructor. A failed start is therefore recorded as a test failure while the
    // rest of the constructor still runs.
    EXPECT_TRUE(w.Start());
    // The reference is needed: with a plain auto the flags below would be set in a copy and the
    // form's own settings would stay as they were.
    auto& o = fwgui::TMainFormTestAccess::Settings(*w.form).MainOptions;
    // Set before the first matrix opens and before the graph windows exist, so the three settings
    // already hold for everything the rest of the constructor does.
    o.SuppressOpeningMsg = o.SuppressOrdGraphMsg = o.SuppressDendGraphMsg = true;
    w.Open(ChildKind::Main, "gradients.wk1");
    // Copied into the work folder before it is opened as the second matrix; the
    // TMRPPGroupNumbersForm maker also names this copy by its full path. copy_file without options
    // throws if the target exists, so the work folder must not already hold a file of this name.
    fs::copy_file(fwtest::sourceDir() / "samples" / "gradients_env.wk1",
                  w.work / "gradients_env.wk1");
    w.Open(ChildKind::Second, "gradients_env.wk1");
    // The form gets the same fake that Context(), Seams() and ShowHelp() hand to the dialogs, so
    // help asked for by the window and by a dialog is recorded in one place.
    fwgui::TMainFormTestAccess::SetHelp(*w.form, &help);
    graphs = std::make_unique<GraphWindows>(*w.form);
    // A tiny question tree for the advisor. Node #1 asks its question and has 2 answers, "Groups"
    // and "Gradients", both leading to node 3; node #3 has 0 answers and ends the path. The
    // advisor's maker starts at node 1, so one answer of either kind reaches the dead end. The
    // lines end in CR LF, and each answer count must match the answer lines after it.
    fwtest::writeFile(program / "QUERIES.TXT",
                      "#1\r\nAre your data about groups or gradients?\r\n?2001\r\n2\r\n3,Groups\r\n"
                      "3,Gradients\r\n#3\r\nA dead end.\r\n?2003\r\n0\r\n");
    // Describes a main matrix of 10 rows and 8 columns. Several makers below write out the same
    // sizes as literals, such as MatrixShape{10, 8, ...}, so a change here should be carried over
    // to them.
    record.Name = "Main";
    record.NumRows = 10;
    record.NumCols = 8;
  }
  // The destructor's body runs before any member is destroyed, so a fallback handler that a test
  // left in the fake dialogs, perhaps capturing parts of this World, is dropped while those parts
  // still exist.
  ~World() { w.f.dialogs.otherwise = nullptr; }
  // Each call builds a new context, but its four pointers lead to the same members of this World.
  // The World must therefore outlive every dialog made with it.
  DialogContext Context() { return {&w.f.messages, &help, &options, &pages}; }
  // Takes the window's fake services and swaps in this World's help recorder. Only the local copy
  // is changed, so the window's own set of services keeps the help it had.
  Services Seams() {
    Services s = w.f.services();
    s.help = &help;
    return s;
  }
  fw::graph::GraphWindowHost& Host() { return graphs->Host(); }
  // Notes the question's text among the shown messages and answers false whatever the kind of
  // question. A dialog made with it therefore never takes the path that needs true. The function
  // captures this World by pointer and must not be called after it is gone.
  fw::graph::DialogAsk Ask() {
    return [this](fw::graph::AskKind, const std::string& t) {
      w.f.messages.shown.push_back(QString::fromStdString(t));
      return false;
    };
  }
  // For dialogs that take a plain function instead of the help object. The call is passed to the
  // same fake, so a test checks their help requests like those of the others.
  std::function<void(int)> ShowHelp() {
    return [this](int context) { help.ShowContext(context); };
  }
};

// A dialog made for one trial, and what its buttons change that the dialog does not show.
struct Made {
  // Owned by whoever receives the Made. The dialog may hold pointers or callbacks into the World
  // it was made from, so it has to be destroyed before that World.
  std::unique_ptr<QDialog> dialog;
  // Returns, as text, a value kept outside the dialog, so reading it before and after a click
  // shows a change that the dialog's widgets would not. It is empty for dialogs made through
  // Just(), and calling an empty std::function throws, so test it first.
  std::function<std::string()> state;
};
using Maker = std::function<Made(World&)>;

// Wraps a dialog that has no outside state to report. The pointer to the concrete class converts
// to one to QDialog, whose virtual destructor makes the later deletion through the base correct.
template <class D>
Made Just(std::unique_ptr<D> d) {
  return {std::move(d), {}};
}

// Column names used by many makers. Other data is matched to them by position: the kinds {"Q",
// "C", "Q"} and the three values in each row of the TDeleteFForm filter matrix. Adding or removing
// a name means changing those too.
inline const text::SheetTexts kColumns{"elev", "slope", "moist"};

// How the program makes each dialog of the list, by its class.
inline const std::map<std::string, Maker>& Makers() {
  // Built on the first call and kept until the program ends. The makers capture nothing and take
  // all they need from the World passed in, so one map serves any number of Worlds. Each key must
  // be unique: a map built from a list keeps just one of two entries with the same key, without
  // any error.
  static const std::map<std::string, Maker> makers = {
      // The main window's questions and its own dialogs.
      {"TModifiedForm",
       [](World& x) {
         // The title is not a constructor argument, so it is set on the finished dialog. That is
         // why this maker needs a local variable and a move instead of a single expression.
         auto d = std::make_unique<TModifiedForm>(&x.help, 3030);
         d->setWindowTitle("Main Matrix File Not Saved");
         return Just(std::move(d));
       }},
      {"TAskUseTempForm",
       [](World& x) { return Just(std::make_unique<TAskUseTempForm>(&x.help)); }},
      {"TMatrixParamsForm",
       [](World& x) {
         return Just(std::make_unique<TMatrixParamsForm>(x.record, &x.w.f.messages, &x.help));
       }},
      {"TStartInForm",
       [](World& x) {
         // The folder is passed as text closed with a slash, which path().string() does not add by
         // itself here. The makers that pass the program folder do the same.
         return Just(std::make_unique<TStartInForm>(x.w.work.path().string() + "/", x.Seams()));
       }},
      {"TFontForm",
       [](World& x) {
         return Just(std::make_unique<TFontForm>(std::array<fw::model::TChildFont, 4>{}, 0,
                                                 &x.w.f.dialogs, &x.help));
       }},
      {"TMainOptionsForm",
       [](World& x) {
         // Both hooks only leave a trace among the shown messages: a request for hint kind 2
         // appears as "hint 2", one for the fonts as "fonts". A test can thus tell which button
         // was pressed without a second dialog opening.
         PreferencesHooks hooks{
             [&x](int kind) {
               x.w.f.messages.shown.push_back(QStringLiteral("hint %1").arg(kind));
             },
             [&x] { x.w.f.messages.shown.push_back("fonts"); }};
         return Just(
             std::make_unique<TMainOptionsForm>(x.mainOptions, hooks, &x.w.f.messages, &x.help));
       }},
      {"THintForm",
       [](World& x) {
         // The dialog's result goes to x.suppressed, outside the dialog, so state reports it: "on"
         // while the flag is false, "off" once it is true. The flag is not reset here, so a second
         // trial in the same World starts from what the first one left.
         auto d = std::make_unique<THintForm>(HintKind::NMSScores, x.suppressed, &x.help);
         return Made{std::move(d), [&x] { return std::string(x.suppressed ? "off" : "on"); }};
       }},
      {"TAboutForm",
       [](World& x) {
         return Just(std::make_unique<TAboutForm>(ProgramFacts{"Fenwix5", "5.0", "", ""}, &x.help));
       }},
      {"TTechnicalHelpForm",
       [](World& x) {
         return Just(std::make_unique<TTechnicalHelpForm>(
             ProgramFacts{"Fenwix5", "5.0", "", "faults@example.org"}, x.Seams()));
       }},
      {"TInternetForm",
       [](World& x) {
         return Just(
             std::make_unique<TInternetForm>(ProgramFacts{"Fenwix5", "5.0", "", ""}, x.Seams()));
       }},
      {"TWizardForm",
       [](World& x) {
         WizardContext c;
         c.services = x.Seams();
         c.programFolder = x.program.path().string() + "/";
         c.startInFolder = x.w.work.path().string() + "/";
         // Takes the place of the copying of the work matrices: it writes an empty WORK.WK1 into
         // the work folder and reports success. A test can look for the file, but its contents
         // mean nothing.
         c.copyWorkMatrices = [&x] {
           fwtest::writeFile(x.w.work / "WORK.WK1", "");  // the main matrix, handed over
           return true;
         };
         c.wizardNode = &x.node;
         c.wizardStep = &x.step;
         // Back to the start before the dialog is built, since it was given the addresses of both
         // numbers. Each trial thus begins at "1,1"; if the advisor then wrote node 3 and step 2,
         // state would give "3,2".
         x.node = x.step = 1;
         auto d = std::make_unique<TWizardForm>(std::move(c));
         return Made{std::move(d),
                     [&x] { return std::to_string(x.node) + "," + std::to_string(x.step); }};
       }},
      {"TMoreInfoForm", [](World& x) { return Just(std::make_unique<TMoreInfoForm>(&x.help)); }},
      {"TReplaceDialog",
       [](World& x) {
         // The search box is filled in beforehand, so the buttons are tried with a text to look
         // for and not with an empty box.
         auto d = std::make_unique<TReplaceDialog>(x.ShowHelp());
         d->FindEdit->setText("Abies");
         return Just(std::move(d));
       }},
      {"TProgressForm",
       [](World&) {
         auto d = std::make_unique<TProgressForm>();
         d->setWindowTitle("Progress");
         return Just(std::move(d));
       }},
      // Setup dialogs.
      {"TDescribeForm",
       [](World& x) { return Just(std::make_unique<TDescribeForm>(x.Context(), "NMS")); }},
      {"TPrescribeForm",
       [](World& x) {
         return Just(std::make_unique<TPrescribeForm>(x.Context(), x.dataTypes, true));
       }},
      {"TMemoryRequirementsForm",
       [](World& x) {
         // The shift gives 1,073,741,824. The four sizes at the end repeat the shapes used
         // elsewhere in this map, 10 by 8 for the main matrix and 10 by 3 for the second.
         return Just(std::make_unique<TMemoryRequirementsForm>(
             x.Context(), MemoryFigures{{}, 1u << 30, {}, {10, 8, 10, 3}}));
       }},
      {"TAddModuleForm",
       [](World& x) {
         return Just(std::make_unique<TAddModuleForm>(x.Context(), &x.w.f.files, x.modules,
                                                      x.program.path().string() + "/"));
       }},
      {"TRemoveModuleForm",
       [](World& x) {
         // Refilled on each call, so there are two entries to choose from even after an earlier
         // trial has changed the list. The paths are only text in the list; no such files are
         // created here.
         x.modules = {"/opt/sort.so", "/opt/count.so"};
         return Just(std::make_unique<TRemoveModuleForm>(x.Context(), x.modules));
       }},
      {"TFileTypeForm",
       [](World& x) {
         return Just(std::make_unique<TFileTypeForm>(x.Context(), "Import File Type", 1010, ""));
       }},
      {"TImportDataTypeForm",
       [](World& x) { return Just(std::make_unique<TImportDataTypeForm>(x.Context())); }},
      {"TImportDatabaseForm",
       [](World& x) { return Just(std::make_unique<TImportDatabaseForm>(x.Context())); }},
      {"TExportDatabaseForm",
       [](World& x) {
         return Just(std::make_unique<TExportDatabaseForm>(x.Context(), ExportListShape::List));
       }},
      {"TTreeDataForm",
       [](World& x) { return Just(std::make_unique<TTreeDataForm>(x.Context())); }},
      {"TTreeMainForm",
       [](World& x) { return Just(std::make_unique<TTreeMainForm>(x.Context())); }},
      {"TTransPowerForm",
       [](World& x) { return Just(std::make_unique<TTransPowerForm>(x.Context())); }},
      {"TRelGeneralForm",
       [](World& x) {
         return Just(std::make_unique<TRelGeneralForm>(x.Context(), "Stands", "Species"));
       }},
      {"TRelOptionsForm",
       [](World& x) {
         return Just(std::make_unique<TRelOptionsForm>(x.Context(), "Stands", "Species"));
       }},
      {"TMulAddConstantForm",
       [](World& x) {
         return Just(std::make_unique<TMulAddConstantForm>(x.Context(), "Stands", "Species"));
       }},
      {"TDeleteNForm",
       [](World& x) { return Just(std::make_unique<TDeleteNForm>(x.Context(), 8)); }},
      {"TTransArcForm",
       [](World& x) { return Just(std::make_unique<TTransArcForm>(x.Context())); }},
      {"TTransposeForm",
       [](World& x) { return Just(std::make_unique<TTransposeForm>(x.Context(), "Main")); }},
      {"TShuffleForm", [](World& x) { return Just(std::make_unique<TShuffleForm>(x.Context())); }},
      {"TSelectionListForm",
       [](World& x) {
         return Just(std::make_unique<TSelectionListForm>(x.Context(), SelectionListKind::Transform,
                                                          kColumns, x.marks));
       }},
      {"TDeleteFForm",
       [](World& x) {
         // The filter matrix has 2 rows, equal to targetRows, and 3 values in each, one for each
         // name in kColumns. Under elev the rows hold 1.5 and 0, under slope 0 and 3, so comparing
         // either column with the starting "0" tells the two rows apart. The loader always returns
         // a matrix, so the case of an empty optional is not tried.
         RowFilterSetup setup;
         setup.filterColumns = kColumns;
         setup.loadFilterMatrix = [] {
           return std::optional<std::vector<std::vector<float>>>(
               std::vector<std::vector<float>>{{1.5f, 0, 2}, {0, 3, 1}});
         };
         setup.targetMarks = &x.marks;
         setup.targetRows = 2;
         return Just(std::make_unique<TDeleteFForm>(
             x.Context(), setup, RowFilterMemory{x.filterColumn, x.compareValue, x.logic}));
       }},
      {"TRandomSampleForm",
       [](World& x) {
         return Just(std::make_unique<TRandomSampleForm>(x.Context(), 10, true, 10, kColumns));
       }},
      {"TMultiplyTypeForm",
       [](World& x) {
         // Both shapes have 10 rows, so the two matrices agree in their stands and differ only in
         // their columns, 8 against 3.
         return Just(std::make_unique<TMultiplyTypeForm>(
             x.Context(), MatrixShape{10, 8, "Stands", "Species"},
             MatrixShape{10, 3, "Stands", "Variables"}));
       }},
      {"TMatrixWarningForm",
       [](World& x) {
         // Here the row counts differ on purpose, 10 against 7, unlike the matching pair given to
         // TMultiplyTypeForm.
         return Just(std::make_unique<TMatrixWarningForm>(
             x.Context(), MatrixShape{10, 8, "Stands", "Species"},
             MatrixShape{7, 3, "Stands", "Variables"}));
       }},
      {"TCompactDataTypeForm",
       [](World& x) { return Just(std::make_unique<TCompactDataTypeForm>(x.Context())); }},
      {"TRowColsForm",
       [](World& x) {
         return Just(
             std::make_unique<TRowColsForm>(x.Context(), MatrixContext{"Stands", "Species", true}));
       }},
      {"TOutliersForm",
       [](World& x) {
         return Just(std::make_unique<TOutliersForm>(x.Context(),
                                                     MatrixContext{"Stands", "Species", true}));
       }},
      {"TSpeciesListSetupForm",
       [](World& x) {
         return Just(std::make_unique<TSpeciesListSetupForm>(
             x.Context(), MatrixContext{"Stands", "Species", true}));
       }},
      {"TAggregateStatisticsForm",
       [](World& x) { return Just(std::make_unique<TAggregateStatisticsForm>(x.Context())); }},
      {"TDistanceMeasureForm",
       [](World& x) { return Just(std::make_unique<TDistanceMeasureForm>(x.Context())); }},
      {"TWriteDistanceMatrixSetupForm",
       [](World& x) { return Just(std::make_unique<TWriteDistanceMatrixSetupForm>(x.Context())); }},
      {"TSelectBoxForm",
       [](World& x) {
         return Just(
             std::make_unique<TSelectBoxForm>(x.Context(), text::SheetTexts{"S1", "S2"}, kColumns));
       }},
      {"TScatterMatrixSetupForm",
       [](World& x) {
         return Just(std::make_unique<TScatterMatrixSetupForm>(
             x.Context(), ScatterMatrixSource{true, kColumns, 10},
             ScatterMatrixSource{true, {"ph", "sand"}, 10}, x.scatterRecord));
       }},
      {"TDistributionsForm",
       [](World& x) { return Just(std::make_unique<TDistributionsForm>(x.Context(), kColumns)); }},
      {"TPRINAXSetupForm",
       [](World& x) { return Just(std::make_unique<TPRINAXSetupForm>(x.Context(), "Species")); }},
      {"TCcaSetupForm",
       [](World& x) { return Just(std::make_unique<TCcaSetupForm>(x.Context(), CcaEntities{})); }},
      {"TRaSetupForm", [](World& x) { return Just(std::make_unique<TRaSetupForm>(x.Context())); }},
      {"TDecoranaSetupForm",
       [](World& x) { return Just(std::make_unique<TDecoranaSetupForm>(x.Context())); }},
      {"TTwinSpanForm",
       [](World& x) { return Just(std::make_unique<TTwinSpanForm>(x.Context())); }},
      {"TBcordSetupForm",
       [](World& x) { return Just(std::make_unique<TBcordSetupForm>(x.Context(), "Species")); }},
      {"TBcordDeviationForm",
       [](World& x) { return Just(std::make_unique<TBcordDeviationForm>(x.Context())); }},
      {"TBcordSubjectiveForm",
       [](World& x) { return Just(std::make_unique<TBcordSubjectiveForm>(x.Context())); }},
      {"TBcordEndpointMethodForm",
       [](World& x) { return Just(std::make_unique<TBcordEndpointMethodForm>(x.Context())); }},
      {"TBcordPickListForm",
       [](World& x) {
         return Just(std::make_unique<TBcordPickListForm>(
             x.Context(), "Stands", text::SheetTexts{"S1", "S2", "S3"}, x.pickList));
       }},
      {"TNMSSetupForm",
       [](World& x) {
         NmsSetupContext c{x.Context(), &x.history, "Species", [] { return false; }};
         return Just(std::make_unique<TNMSSetupForm>(c));
       }},
      {"TRandomNumbersForm",
       [](World& x) { return Just(std::make_unique<TRandomNumbersForm>(x.Context())); }},
      {"TNMSScoreForm",
       [](World& x) {
         NmsScoreContext c;
         c.dialog = x.Context();
         // The reference makes the loop set the context's own entries; without it only copies of
         // the pointers would change. All the slots then share one list, so a change made through
         // one slot shows in the others.
         for (auto& h : c.histories) h = &x.history;
         // Answers each request for a file with an empty optional, so no path ever comes back to
         // the dialog.
         c.chooseFile = [](int) { return std::optional<std::string>(); };
         return Just(std::make_unique<TNMSScoreForm>(c));
       }},
      {"TNMSUserFlagForm",
       [](World& x) { return Just(std::make_unique<TNMSUserFlagForm>(x.Context())); }},
      {"TClustrSetupForm",
       [](World& x) { return Just(std::make_unique<TClustrSetupForm>(x.Context())); }},
      {"TClustrSetupTwoWayForm",
       [](World& x) {
         return Just(std::make_unique<TClustrSetupTwoWayForm>(x.Context(), "Species"));
       }},
      {"TClustrBetaForm",
       [](World& x) { return Just(std::make_unique<TClustrBetaForm>(x.Context())); }},
      {"TClustrGroupForm",
       [](World& x) {
         return Just(std::make_unique<TClustrGroupForm>(x.Context(), 10, kColumns));
       }},
      {"TClustrWarningForm",
       [](World& x) { return Just(std::make_unique<TClustrWarningForm>(x.Context(), 2)); }},
      {"TMRPPGroupingMatrixForm",
       [](World& x) { return Just(std::make_unique<TMRPPGroupingMatrixForm>(x.Context())); }},
      {"TMRPPGroupVariableForm",
       [](World& x) {
         // The kinds belong to the columns by position: elev is "Q", slope "C" and moist "Q". The
         // mix gives the dialog columns of both kinds; the two lists must stay equally long.
         GroupingMatrixInfo m{"Second", "Variables", kColumns, {"Q", "C", "Q"}};
         return Just(std::make_unique<TMRPPGroupVariableForm>(x.Context(), m, x.choice));
       }},
      {"TBMRPPGroupVariableForm",
       [](World& x) {
         GroupingMatrixInfo m{"Second", "Variables", kColumns, {"Q", "C", "Q"}};
         return Just(std::make_unique<TBMRPPGroupVariableForm>(x.Context(), m, x.choice));
       }},
      {"TGroupCWarningForm",
       [](World& x) { return Just(std::make_unique<TGroupCWarningForm>(x.Context())); }},
      {"TMRPPGroupWeightForm",
       [](World& x) { return Just(std::make_unique<TMRPPGroupWeightForm>(x.Context())); }},
      {"TBMRPPGroupWeightForm",
       [](World& x) { return Just(std::make_unique<TBMRPPGroupWeightForm>(x.Context())); }},
      {"TIndicatorSetupForm",
       [](World& x) { return Just(std::make_unique<TIndicatorSetupForm>(x.Context())); }},
      {"TMantelTestForm",
       [](World& x) { return Just(std::make_unique<TMantelTestForm>(x.Context())); }},
      {"TPerMANOVAForm",
       [](World& x) { return Just(std::make_unique<TPerMANOVAForm>(x.Context(), kColumns)); }},
      {"TMRPPGroupNumbersForm",
       [](World& x) {
         // The 2 is the position of moist in kColumns, counted from zero, so name and number have
         // to change together. The first path is the copy made by World's constructor; the second
         // names a file in the work folder that this maker does not create.
         const ExcludeGroupsSetup setup{(x.w.work / "gradients_env.wk1").string(), "moist", 2,
                                        (x.w.work / "GROUPS.TMP").string()};
         return Just(std::make_unique<TMRPPGroupNumbersForm>(x.Context(), setup));
       }},
      // The graph windows' dialogs.
      {"TColorGroupForm",
       [](World&) { return Just(std::make_unique<fw::graph::TColorGroupForm>(kColumns, 0)); }},
      {"TPtLabelForm",
       [](World&) {
         // Each list has one item marked true and one false, so both states are present for rows
         // and for columns from the start.
         const fw::graph::TPtLabelForm::Items rows{{"S1", true}, {"S2", false}};
         const fw::graph::TPtLabelForm::Items cols{{"elev", false}, {"slope", true}};
         auto d = std::make_unique<fw::graph::TPtLabelForm>(rows, cols, "Stands", "Species");
         return Just(std::move(d));
       }},
      {"TVectorsForm",
       [](World& x) {
         // Cleared first, then given its divisors, because the assignment of {} would wipe them if
         // it came second. The TGridForm maker does the same with this shared record.
         x.vectors = {};
         x.vectors.Divisors = {1, 2, 5};
         return Just(std::make_unique<fw::graph::TVectorsForm>(x.vectors, x.Ask()));
       }},
      {"TGridForm",
       [](World& x) {
         x.vectors = {};
         x.vectors.Divisors = {1, 2, 5};
         return Just(std::make_unique<fw::graph::TGridForm>(x.vectors, x.Ask()));
       }},
      {"TRepeatRotateForm",
       [](World&) {
         // The running total is held by two functions, the dialog's callback and state, and both
         // outlive this maker, so a plain local variable would be gone when they ran. Each turn
         // adds to it and returns the new sum: two turns of 5 return 5 and then 10, and state
         // gives "10".
         auto turned = std::make_shared<int>(0);
         auto d = std::make_unique<fw::graph::TRepeatRotateForm>(
             5, 0, [turned](int degrees) { return *turned += degrees; });
         return Made{std::move(d), [turned] { return std::to_string(*turned); }};
       }},
      {"TSpreadParamsForm",
       [](World& x) {
         return Just(std::make_unique<fw::graph::TSpreadParamsForm>(
             text::SheetTexts{"Axis 1", "Axis 2", "Axis 3"}, true, true, x.Ask()));
       }},
      {"TEnvelopeForm",
       [](World& x) {
         return Just(std::make_unique<fw::graph::TEnvelopeForm>(true, true, 3, x.Ask()));
       }},
      {"TResolutionForm",
       [](World&) { return Just(std::make_unique<fw::graph::TResolutionForm>(100, 96)); }},
      {"TPageSetupForm",
       [](World&) {
         return Just(std::make_unique<fw::graph::TPageSetupForm>(fw::graph::GraphOutputSettings{}));
       }},
      {"TGraphOptionsForm",
       [](World& x) {
         fw::graph::PreferencesContext c;
         // Agrees with the World, where a second matrix really is open.
         c.SecondOpen = true;
         c.RowLabel = "Stands";
         c.ColLabel = "Species";
         return Just(std::make_unique<fw::graph::TGraphOptionsForm>(
             x.graphOptions, std::array<fw::model::TGraphFont, 8>{}, c, x.Ask()));
       }},
      {"TLegendSymbolOrderForm",
       [](World& x) {
         return Just(std::make_unique<fw::graph::TLegendSymbolOrderForm>(x.graphOptions, nullptr,
                                                                         x.ShowHelp()));
       }},
      {"TVariableCutoffForm",
       [](World& x) {
         return Just(std::make_unique<fw::graph::TVariableCutoffForm>("0.2", 100, false, x.Ask()));
       }},
      {"TRotateByForm",
       [](World&) { return Just(std::make_unique<fw::graph::TRotateByForm>(0, true)); }},
      {"TRotateAForm",
       [](World&) { return Just(std::make_unique<fw::graph::TRotateAForm>(10, 0)); }},
      {"TRotateByVarForm",
       [](World& x) {
         return Just(
             std::make_unique<fw::graph::TRotateByVarForm>("Second", "Stands", kColumns, x.Ask()));
       }},
      {"TPercentOfVarianceNewForm",
       [](World&) { return Just(std::make_unique<fw::graph::TPercentOfVarianceNewForm>(0)); }},
      {"TAnimationForm",
       [](World& x) {
         // Works on the 3-D window of this World's own graph windows, not on a stand-alone object,
         // so what the dialog does there stays for later trials in the same World.
         return Just(std::make_unique<fw::view3d::TAnimationForm>(x.graphs->Ordination3D(), x.gif));
       }},
      {"TAbortForm",
       [](World& x) {
         // Cleared before the dialog is built on it, so an abort from an earlier trial is not
         // taken for one of this trial. state then reads the flag from the World and not from the
         // dialog.
         x.abortFlag = 0;
         auto d = std::make_unique<fw::view3d::TAbortForm>(x.abortFlag);
         return Made{std::move(d), [&x] { return std::to_string(x.abortFlag); }};
       }},
      {"AnimationViewerForm",
       [](World& x) {
         return Just(std::make_unique<AnimationViewerForm>(QString(), Qt::white, x.Seams(), true));
       }},
      // The result windows' dialogs.
      {"TDendrogramOptionsForm",
       [](World& x) {
         // The first callback ignores live changes; the second notes "symbols" among the shown
         // messages in place of opening the symbol order dialog. The two-way maker below sets its
         // hooks to the same effect.
         return Just(std::make_unique<fw::results_gui::TDendrogramOptionsForm>(
             fw::model::TDendrogramOptions{}, std::array<fw::model::TGraphFont, 5>{}, x.Host(), 0,
             [](int) {}, [&x](int, QWidget*) { x.w.f.messages.shown.push_back("symbols"); }));
       }},
      {"TDendrogramTwoWayOptionsForm",
       [](World& x) {
         fw::results_gui::TDendrogramTwoWayOptionsForm::Setup s;
         s.live = [](int, int, int) {};
         s.symbolOrder = [&x](int) { x.w.f.messages.shown.push_back("symbols"); };
         return Just(std::make_unique<fw::results_gui::TDendrogramTwoWayOptionsForm>(
             fw::model::TDendrogramOptions{}, std::array<fw::model::TGraphFont, 5>{}, x.Host(), 0,
             s));
       }},
      {"TDistributionsOptionsForm",
       [](World& x) {
         return Just(std::make_unique<fw::results_gui::TDistributionsOptionsForm>(
             fw::model::TDistributionsPlotOptions{}, std::array<fw::model::TGraphFont, 5>{}, true,
             x.Host(), 0));
       }},
      {"TScatterMatrixOptionsForm",
       [](World& x) {
         return Just(std::make_unique<fw::results_gui::TScatterMatrixOptionsForm>(
             fw::model::TScatterMatrixOptions{}, std::array<fw::model::TGraphFont, 2>{}, x.Host(),
             0));
       }},
      {"TScatterplotOptionsForm",
       [](World& x) {
         return Just(std::make_unique<fw::results_gui::TScatterplotOptionsForm>(
             fw::model::TScatterplotOptions{}, std::array<fw::model::TGraphFont, 5>{},
             fw::results_gui::ScatterplotPreferencesContext{false, "", "Stands", true}, x.Host(),
             0));
       }},
      {"TSpeciesCurvesOptionsForm",
       [](World& x) {
         return Just(std::make_unique<fw::results_gui::TSpeciesCurvesOptionsForm>(
             fw::model::TSpeciesCurvesOptions{}, std::array<fw::model::TGraphFont, 4>{},
             fw::results_gui::SpeciesCurvesMaxima{20, 5, 1, 0.5f, 20, 1}, x.Host(), 0));
       }},
      {"TStressOptionsForm",
       [](World& x) {
         return Just(std::make_unique<fw::results_gui::TStressOptionsForm>(
             fw::model::TStressOptions{}, std::array<fw::model::TGraphFont, 4>{},
             fw::results_gui::StressMaxima{40, 50, 50, true}, x.Host(), 0));
       }},
      {"TOrdination3DGraphOptionsForm",
       [](World& x) {
         return Just(std::make_unique<fw::view3d::TOrdination3DGraphOptionsForm>(
             x.graphs->Ordination3D(), x.Host(), x.graph3D, 0));
       }},
      {"TDendrogramPages",
       [](World& x) {
         return Just(std::make_unique<fw::results_gui::TDendrogramPages>(1, 2, x.ShowHelp()));
       }},
      {"TSpeciesListForm",
       [](World& x) {
         return Just(std::make_unique<fw::results_gui::TSpeciesListForm>(
             x.Host(), kColumns, std::vector<int>{0}, "Abundance"));
       }},
      {"TRangeDialog",
       [](World& x) {
         // Each row gives its limits twice, as numbers and as text, for example 1 and 9 beside "1"
         // and "9" for elev. Keep the two forms equal when changing them.
         fw::graph::RangeGrid grid;
         grid.Rows = {fw::graph::RangeGridRow{"elev", 1, 9, "1", "9"},
                      fw::graph::RangeGridRow{"slope", 0, 4, "0", "4"}};
         // The range lives in the World, so it is cleared here to keep limits from an earlier
         // trial out of this one.
         x.range = {};
         return Just(std::make_unique<fw::results_gui::TRangeDialog>(x.Host(), grid, x.range, false,
                                                                     "TZoomForm"));
       }},
      // Qt's dialogs, as the program makes them.
      {"CheckedFileDialog",
       [](World& x) {
         FileDialogSpec spec;
         spec.title = "Open Main Matrix";
         spec.filter = "Lotus 1-2-3 (*.wk1)|*.wk1";
         spec.folder = QString::fromStdString(x.w.work.path().string());
         spec.helpContext = 1001;
         // Accepts any chosen file by returning mrOk. The int() fixes the lambda's return type as
         // a plain number, whatever type the constant has.
         spec.check = [](const QString&) { return int(mrOk); };
         return Just(MakeFileDialog(spec, false, &x.help));
       }},
      {"QColorDialog",
       [](World&) {
         auto d = std::make_unique<QColorDialog>(Qt::red);
         // With the platform's native dialog, the buttons and fields would not be Qt widgets, and
         // a walk over the dialog's children could not reach them. The font dialog below sets its
         // option for the same reason.
         d->setOption(QColorDialog::DontUseNativeDialog);
         return Just(std::move(d));
       }},
      {"QFontDialog",
       [](World&) {
         auto d = std::make_unique<QFontDialog>(QFont());
         d->setOption(QFontDialog::DontUseNativeDialog);
         return Just(std::move(d));
       }},
      {"QPrintDialog",
       [](World&) {
         // QPrintDialog keeps the pointer without owning the printer, so the printer must outlive
         // the dialog that this maker returns; being static, it does. Print settings changed in
         // one trial stay for the next, except the output format, which is set again on each call.
         static QPrinter printer(QPrinter::HighResolution);
         printer.setOutputFormat(QPrinter::PdfFormat);
         return Just(std::make_unique<QPrintDialog>(&printer));
       }},
      {"QPageSetupDialog",
       [](World&) {
         // A printer separate from the print dialog's, static for the same reason, so page
         // settings changed here do not show up there.
         static QPrinter printer(QPrinter::HighResolution);
         printer.setOutputFormat(QPrinter::PdfFormat);
         return Just(std::make_unique<QPageSetupDialog>(&printer));
       }},
  };
  return makers;
}

}  // namespace dialog_makers

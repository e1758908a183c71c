// Joint plots (biplots), successional vectors and grids of the 2-D ordination graph,
// and the binding of the view, statistics and export commands to the toolbar and the
// menus with the state of their buttons.
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "fenwix/formats/text.h"
#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/statistics.h"
#include "fenwix/graph/view_dialogs.h"
#include "fenwix/graph/view_setup.h"
#include "fenwix/model/paths.h"
#include "fenwix/platform/files.h"

namespace fw::graph {

namespace {

// Toolbar buttons and menu items are looked up by object name and bound to the same handlers, and
// UpdateViewButtons later sets both to the same state. The joint plot, vectors and grid commands
// follow one path: mark the kit busy, free the old graph, gather what the new one needs, create
// the plot and lay it out. CreateJointPlotList gathers the items of a joint plot, and
// SelectObservations the settings of vectors and grids. If gathering fails, the command clears the
// busy mark and leaves the window without a graph.
std::vector<std::string> readLines(const std::string& file, bool& ok) {
  const auto text = platform::ReadWholeFile(file);
  // ok tells the caller that the file could not be read, which an empty list alone would not show.
  ok = text.has_value();
  if (!text) return {};
  // The lines are returned as strings of their own, because the text they are split from ends with
  // this function.
  const auto views = fw::text::splitLines(*text);
  return {views.begin(), views.end()};
}

}  // namespace

// ---- Binding and button state ------------------------------------------------------------

void TGraphMainForm::ConnectViewCommands() {
  const auto button = [this](const char* name) {
    return findChild<QToolButton*>(QString::fromLatin1(name));
  };
  const auto action = [this](const char* name) {
    return findChild<QAction*>(QString::fromLatin1(name));
  };
  // Accepts a tool button or an action and connects the matching signal. A null sender, which
  // findChild gives for a name it does not find, is passed over without a message, so a changed
  // object name leaves its command unconnected.
  const auto bind = [this](QObject* sender, auto&& f) {
    if (auto* b = qobject_cast<QToolButton*>(sender))
      connect(b, &QToolButton::clicked, this, f);
    else if (auto* a = qobject_cast<QAction*>(sender))
      connect(a, &QAction::triggered, this, f);
  };
  // The slots must agree with the plot kinds: 4 and 5 are also kVectorsKind and kGridKind, which
  // index the same array further down.
  bind(kindButtons_[3], [this] { JointPlotSpeedButtonClick(); });
  bind(kindButtons_[4], [this] { VectorsSpeedButtonClick(); });
  bind(kindButtons_[5], [this] { GridSpeedButtonClick(); });
  bind(action("JointPlotBiplot1"), [this] { JointPlotSpeedButtonClick(); });
  bind(action("SuccessionalVectors1"), [this] { VectorsSpeedButtonClick(); });
  bind(action("Grid1"), [this] { GridSpeedButtonClick(); });
  bind(cutoffButton_, [this] { VariableCutoffButtonClick(); });
  bind(cutoffItem_, [this] { VariableCutoffButtonClick(); });
  bind(button("RotateSpeedButton"), [this] { RotateSpeedButtonClick(); });
  bind(action("ByAngle1"), [this] { RotateByAngleClick(); });
  bind(action("ByAngleContinuous1"), [this] { RotateByAngleContinuousClick(); });
  // The argument names the matrix, 0 for the main and 1 for the second, as in host_.Matrix().
  bind(action("ByVariableMainMatrix1"), [this] { RotateByVariableClick(0); });
  bind(action("ByVariableSecondMatrix1"), [this] { RotateByVariableClick(1); });
  bind(button("CorrelationsMainSpeedButton"), [this] { CorrelationsButtonClick(0); });
  bind(button("CorrelationsSecondSpeedButton"), [this] { CorrelationsButtonClick(1); });
  bind(button("PercentVarianceSpeedButton"), [this] { PercentVarianceSpeedButtonClick(); });
  bind(action("CorrelationsWithMainMatrix1"), [this] { CorrelationsButtonClick(0); });
  bind(action("CorrelationsWithSecondMatrix1"), [this] { CorrelationsButtonClick(1); });
  bind(action("PercentOfVarianceInDistanceMatrix1"), [this] { PercentVarianceSpeedButtonClick(); });
  bind(button("PreferencesSpeedButton"), [this] { PreferencesSpeedButtonClick(); });
  bind(action("Preferences1"), [this] { PreferencesSpeedButtonClick(); });
  bind(action("SaveEnvelopeCurves1"), [this] { SaveEnvelopeCurvesClick(); });
  // The items get their state each time the menu opens. The lookup lambda is captured by copy,
  // because the local one is gone by then.
  if (QMenu* rotate = findChild<QMenu*>(QStringLiteral("Rotate1")))
    connect(rotate, &QMenu::aboutToShow, this, [this, action] {
      const bool on = PlotVisible() && !Graph.RankMode;
      for (const char* n : {"ByAngle1", "ByAngleContinuous1", "ByVariableMainMatrix1"})
        action(n)->setEnabled(on);
      action("ByVariableSecondMatrix1")->setEnabled(on && SecondMatrixOpen());
    });
  // File > Save Scores As: rows and columns as a text file or a worksheet.
  if (QAction* scores = action("SaveScoresAs1")) {
    auto* sub = new QMenu(this);
    scores->setMenu(sub);
    QMenu* rows = sub->addMenu(QStringLiteral("&Rows:"));
    rows->setObjectName(QStringLiteral("Rows1"));
    QMenu* cols = sub->addMenu(QStringLiteral("&Cols:"));
    cols->setObjectName(QStringLiteral("Cols1"));
    // The tag, 0 for rows and 1 for columns, is captured by value, since each action fires long
    // after the loop has ended.
    for (int tag = 0; tag < 2; ++tag) {
      QMenu* m = tag == 0 ? rows : cols;
      QAction* text = m->addAction(QStringLiteral("&Text File"));
      text->setObjectName(tag == 0 ? QStringLiteral("RowsTextFile1")
                                   : QStringLiteral("ColsTextFile1"));
      connect(text, &QAction::triggered, this, [this, tag] { SaveScoresAsTextFileClick(tag); });
      QAction* sheet = m->addAction(QStringLiteral("&Spreadsheet"));
      sheet->setObjectName(tag == 0 ? QStringLiteral("RowsSpreadsheet1")
                                    : QStringLiteral("ColsSpreadsheet1"));
      connect(sheet, &QAction::triggered, this, [this, tag] { SaveAsSpreadsheetClick(tag); });
    }
    QAction* add = sub->addAction(QStringLiteral("&Add To Second:"));
    add->setObjectName(QStringLiteral("AddToSecond1"));
    connect(add, &QAction::triggered, this, [this] { AddToSecondClick(); });
    // The caption and state are set on opening, so they follow a second matrix that was opened,
    // closed or renamed since the menu was built.
    connect(sub, &QMenu::aboutToShow, this, [this, add, cols] {
      add->setText(QStringLiteral("&Add To Second: ") +
                   QString::fromStdString(model::FileNamePart(host_.Matrix(1).FileName)));
      add->setEnabled(SecondMatrixOpen());
      cols->setEnabled(Graph.ColPoints.has_value());
    });
  }
  // The statistics text area in place of the graph, and the progress line with Abort.
  memo_ = new QPlainTextEdit(client_);
  memo_->setObjectName(QStringLiteral("StatisticsMemo"));
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->hide();
  // Ctrl+C copies the report's selection while there is one.
  connect(memo_, &QPlainTextEdit::copyAvailable, this, [this](bool any) {
    // The signal is ignored while the report is not shown, so the memo does not change the Copy
    // item then.
    if (StatisticsShown()) copyItem_->setEnabled(any);
  });
  statisticsPanel_ = new QWidget(client_);
  statisticsPanel_->setObjectName(QStringLiteral("StatisticsPanel"));
  statisticsPanel_->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(statisticsPanel_);
  row->setContentsMargins(4, 2, 4, 2);
  statisticsCaption_ = new QLabel(statisticsPanel_);
  statisticsCaption_->setObjectName(QStringLiteral("StatisticsCaption"));
  row->addWidget(statisticsCaption_);
  // Per mille, as the percent of variance reports its rows.
  statisticsGauge_ = new QProgressBar(statisticsPanel_);
  statisticsGauge_->setObjectName(QStringLiteral("StatisticsGauge"));
  statisticsGauge_->setRange(0, 1000);
  statisticsGauge_->setFixedWidth(200);
  statisticsGauge_->hide();
  row->addWidget(statisticsGauge_);
  auto* abort = new QPushButton(QStringLiteral("Abort"), statisticsPanel_);
  abort->setObjectName(QStringLiteral("AbortButton"));
  // The click only raises a flag. A running calculation has to test it, and must let events
  // through for the click to arrive at all.
  connect(abort, &QPushButton::clicked, this, [this] { Kit().AbortFlag = 1; });
  row->addWidget(abort);
  row->addStretch(1);
  statisticsPanel_->hide();
}

// The kind is tested first, so plot_ is not touched while there is no graph; any other kind
// requires plot_ to exist.
bool TGraphMainForm::PlotVisible() const { return plotKind_ != kNoGraph && plot_->isVisible(); }

void TGraphMainForm::UpdateViewButtons() {
  // The joint plot takes over the state of button 2, so that button must be up to date before this
  // method runs. Rank mode turns joint plots, vectors, grids and rotation off.
  const bool joint = kindButtons_[2]->isEnabled() && !Graph.RankMode;
  kindButtons_[3]->setEnabled(joint);
  cutoffButton_->setEnabled(joint);
  cutoffItem_->setEnabled(joint);
  // The results are used without a null test, so the named actions must exist by the time this
  // method is called.
  const auto action = [this](const char* name) {
    return findChild<QAction*>(QString::fromLatin1(name));
  };
  action("JointPlotBiplot1")->setEnabled(joint);
  kindButtons_[4]->setEnabled(!Graph.RankMode);
  kindButtons_[5]->setEnabled(!Graph.RankMode);
  action("SuccessionalVectors1")->setEnabled(!Graph.RankMode);
  action("Grid1")->setEnabled(!Graph.RankMode);
  const bool rotate = PlotVisible() && !Graph.RankMode;
  findChild<QToolButton*>(QStringLiteral("RotateSpeedButton"))->setEnabled(rotate);
  if (QMenu* m = findChild<QMenu*>(QStringLiteral("Rotate1"))) m->setEnabled(rotate);
  const bool second = SecondMatrixOpen();
  findChild<QToolButton*>(QStringLiteral("CorrelationsMainSpeedButton"))->setEnabled(true);
  findChild<QToolButton*>(QStringLiteral("CorrelationsSecondSpeedButton"))->setEnabled(second);
  findChild<QToolButton*>(QStringLiteral("PercentVarianceSpeedButton"))->setEnabled(true);
  action("CorrelationsWithMainMatrix1")->setEnabled(true);
  action("CorrelationsWithSecondMatrix1")->setEnabled(second);
  action("PercentOfVarianceInDistanceMatrix1")->setEnabled(true);
  action("SaveScoresAs1")->setEnabled(!Graph.RowPoints.empty());
  action("SaveEnvelopeCurves1")->setEnabled(!Graph.RowPoints.empty());
  action("Preferences1")->setEnabled(true);
  findChild<QToolButton*>(QStringLiteral("PreferencesSpeedButton"))->setEnabled(true);
  if (QMenu* cols = findChild<QMenu*>(QStringLiteral("Cols1")))
    cols->setEnabled(Graph.ColPoints.has_value());
  // The memo is made in ConnectViewCommands, hence the null test. The print and copy commands are
  // set here only while the report is shown; otherwise they keep the state they had.
  const bool memo = memo_ && memo_->isVisible();
  if (memo) {
    printItem_->setEnabled(host_.PrinterPresent());
    printButton_->setEnabled(host_.PrinterPresent());
    copyItem_->setEnabled(memo_->textCursor().hasSelection());
  }
  // Kept current here as well as when the Edit menu opens, so that Ctrl+A works
  // whenever the report is shown.
  selectAllItem_->setEnabled(memo);
  // Translated vectors leave only raw scores meaningful.
  const bool translated =
      Graph.VectorsActive && !Graph.GridMode && Graph.Translation != VectorTranslation::None;
  if (translated) {
    scalingButtons_[1]->setEnabled(false);
    scalingButtons_[2]->setEnabled(false);
    scalingItems_[1]->setEnabled(false);
    scalingItems_[2]->setEnabled(false);
  } else {
    scalingButtons_[2]->setEnabled(true);
    scalingItems_[2]->setEnabled(true);
  }
}

// ---- Joint plot -------------------------------------------------------------------------------

void TGraphMainForm::JointPlotSpeedButtonClick() {
  GraphKit& kit = Kit();
  if (kit.RunBusy) return;
  QToolButton* button = kindButtons_[kJointPlot];
  // Releasing the buttons and then pressing this one gives the same picture whether the command
  // came from the toolbar or the menu.
  AllButtonsUp();
  button->setChecked(true);
  if (plotKind_ == kJointPlot) return;
  // From here until it is cleared, the commands that test RunBusy on entry return at once, so none
  // of them meets a half-built graph. Every way out below has to clear it.
  kit.RunBusy = true;
  FreeGraphs();
  // The old graph is already freed, so a mismatch leaves the window empty and the button released.
  if (!EntitiesMatchMatrix(1)) {
    button->setChecked(false);
    kit.RunBusy = false;
    UpdateButtons();
    return;
  }
  CreateScatterPlot(kJointPlot);
  // The plot already exists at this point and has to be freed again when no items can be made for
  // it.
  if (!CreateJointPlotList()) {
    FreeGraphs();
    button->setChecked(false);
    kit.RunBusy = false;
    UpdateButtons();
    return;
  }
  kit.RunBusy = false;
  FormResize();
  UpdateButtons();
}

// Fills Graph.JointPlotList from the column score file for a biplot, or else from the 'Q'
// variables of the second matrix, then computes the correlations and applies the cutoff. The old
// list is dropped first, so after a false return there is no list. AddToSecondClick uses it as
// well, to rebuild the list from the rewritten matrix.
bool TGraphMainForm::CreateJointPlotList() {
  GraphKit& kit = Kit();
  Graph.JointPlotList.reset();
  if (!kit.LoadMatrixData(MatrixWhich::Second)) {
    // Without a message from the kit the failure stays silent, and the caller learns of it from
    // the result alone.
    if (!kit.MatrixDataMessage.empty()) host_.ShowError(kit.MatrixDataMessage);
    return false;
  }
  const std::optional<MatrixHeader> second = kit.OpenMatrix(MatrixWhich::Second);
  if (!second || !LoadedRowsMatch(1)) return false;
  std::vector<JointPlotItem> items;
  if (Graph.BiplotLines) {
    const std::optional<std::string> colFile = host_.GraphFiles().Col;
    // Starts as false, so having no column file takes the same error path as a file that cannot be
    // read. Past that test colFile holds a name.
    bool ok = false;
    const std::vector<std::string> lines =
        colFile ? readLines(*colFile, ok) : std::vector<std::string>{};
    if (!ok) {
      host_.ShowError(model::FileAccessErrorMsg(colFile.value_or(std::string())));
      return false;
    }
    host_.WorkingMsg(true);
    auto read = ReadBiplotItems(lines, Files.PointCount[1], *second,
                                model::FileNamePart(host_.Matrix(1).FileName),
                                model::FileNamePart(*colFile));
    host_.WorkingMsg(false);
    // The result holds either a message that explains the failure or the items.
    if (auto* message = std::get_if<std::string>(&read)) {
      host_.ShowError(*message);
      return false;
    }
    items = std::get<std::vector<JointPlotItem>>(std::move(read));
    if (items.empty()) return false;
    // The items must be in Graph before the next call, which is given nothing but Graph to work
    // on.
    Graph.JointPlotList = std::move(items);
    RecalcCoordinates(Graph);
  } else {
    items = JointPlotItemsOf(*second);
    if (items.empty()) {
      host_.ShowError("Second matrix has no \"Q\" quantitative variables");
      return false;
    }
    Graph.JointPlotList = std::move(items);
  }
  // The correlations come before the cutoff that is applied to them. A later change of the cutoff
  // repeats just the second step, in VariableCutoffButtonClick.
  CalcJointPlotCorrelations(Graph, kit.MatrixData, kit.MatrixTyped);
  JointPlotCutoff(Graph, ParseVariableCutoff(host_.GraphOptions().VariableCutoff));
  return true;
}

void TGraphMainForm::VariableCutoffButtonClick() {
  if (Kit().RunBusy) return;
  model::GraphOptionsSection& section = host_.GraphOptions();
  // A copy, not a reference: the section is overwritten below and the old cutoff is still needed
  // for the comparison.
  const std::string before = section.VariableCutoff;
  TVariableCutoffForm form(
      before, section.VectorScale, Graph.BiplotLines,
      [this](AskKind, const std::string& text) {
        host_.ShowError(text);
        return true;
      },
      this);
  if (RunSmallDialog(form) != QDialog::Accepted) return;
  section.VariableCutoff = form.Cutoff();
  section.VectorScale = form.VectorScale();
  UpdateButtons();
  if (GraphKind() == kJointPlot) {
    // The list is judged again only when the cutoff text has changed. A new vector scale alone
    // needs no more than the new layout that follows.
    if (Graph.JointPlotList && section.VariableCutoff != before)
      JointPlotCutoff(Graph, ParseVariableCutoff(section.VariableCutoff));
    FormResize();
  }
}

// ---- Successional vectors and grids ---------------------------------------------------------

bool TGraphMainForm::SelectObservations() {
  Divisors.clear();
  const GroupSizes sizes =
      ObservationGroupSizes(static_cast<int>(Graph.RowPoints.size()), Graph.GridMode);
  if (!sizes.message.empty()) {
    host_.ShowError(sizes.message);
    return false;
  }
  // Stored before the dialog runs, so Divisors holds the new sizes even after a cancel, unlike the
  // other settings.
  Divisors = sizes.divisors;
  VectorsState state;
  state.Translation = static_cast<int>(Graph.Translation);
  state.TranslateAllAxes = Graph.TranslateAllAxes;
  state.AxisCount = Graph.AxisCount;
  state.Divisors = Divisors;
  state.ObservationsPerUnit = Graph.ObservationsPerUnit;
  // Zero means that no grouping has been chosen yet; the dialog then starts with grouping by
  // sample unit.
  state.GroupedBy = Graph.GroupedBy == 0 ? GroupedBySampleUnit : Graph.GroupedBy;
  state.GridMode = Graph.GridMode;
  model::GraphOptionsSection& section = host_.GraphOptions();
  state.AxisScaling = section.AxisScaling;
  state.PlotPointsCol = section.GraphOptions.PlotPointsCol;
  state.LabelPointsCol = section.GraphOptions.LabelPointsCol;
  state.GraphColOpen = host_.GraphFiles().Col.has_value();
  // A plain error is shown and answered with true. Any other kind is put as a yes or no question,
  // and the user's answer goes back to the form.
  const DialogAsk ask = [this](AskKind kind, const std::string& text) {
    if (kind == AskKind::ErrorOk) {
      host_.ShowError(text);
      return true;
    }
    return host_.Ask(Question::ErrorYesNo, text);
  };
  int result = 0;
  if (Graph.GridMode) {
    // The form writes its answers into state, which is read after the dialog has closed.
    TGridForm form(state, ask, this);
    result = RunSmallDialog(form);
  } else {
    TVectorsForm form(state, ask, this);
    result = RunSmallDialog(form);
  }
  if (result != QDialog::Accepted) return false;
  Graph.Translation = static_cast<VectorTranslation>(state.Translation);
  Graph.TranslateAllAxes = state.TranslateAllAxes;
  Graph.ObservationsPerUnit = state.ObservationsPerUnit;
  Graph.GroupedBy = state.GroupedBy;
  // The scaling is stored twice, in the options and in the Graph being drawn, and the two must
  // agree.
  section.AxisScaling = static_cast<std::int16_t>(state.AxisScaling);
  Graph.AxisScaling = static_cast<AxisScalingMode>(state.AxisScaling);
  section.GraphOptions.PlotPointsCol = state.PlotPointsCol;
  section.GraphOptions.LabelPointsCol = state.LabelPointsCol;
  Graph.VectorsActive = true;
  // Coordinates are worked out again for vectors, which may be translated; in grid mode the
  // translation has no part.
  if (!Graph.GridMode) RecalcCoordinates(Graph);
  return true;
}

namespace {
// These numbers serve both as plotKind_ values and as positions in kindButtons_, so they cannot be
// changed without the bindings in ConnectViewCommands.
constexpr int kVectorsKind = 4;
constexpr int kGridKind = 5;
}  // namespace

void TGraphMainForm::VectorsSpeedButtonClick() {
  GraphKit& kit = Kit();
  if (kit.RunBusy) return;
  AllButtonsUp();
  kindButtons_[kVectorsKind]->setChecked(true);
  // When vectors are already shown, the command reopens the dialog over the existing plot, and a
  // cancel leaves that plot in place.
  if (plotKind_ == kVectorsKind) {
    Graph.GridMode = false;
    if (SelectObservations()) {
      UpdateButtons();
      FormResize();
    }
    return;
  }
  kit.RunBusy = true;
  FreeGraphs();
  // Set before SelectObservations, which reads it to choose the vectors dialog.
  Graph.GridMode = false;
  if (!SelectObservations()) {
    FreeGraphs();
    kindButtons_[kVectorsKind]->setChecked(false);
    kit.RunBusy = false;
    UpdateButtons();
    return;
  }
  CreateScatterPlot(kVectorsKind);
  // SelectObservations has already set this; repeating it makes sure that it holds after the plot
  // has been created.
  Graph.VectorsActive = true;
  kit.RunBusy = false;
  FormResize();
  UpdateButtons();
}

void TGraphMainForm::GridSpeedButtonClick() {
  GraphKit& kit = Kit();
  if (kit.RunBusy) return;
  AllButtonsUp();
  kindButtons_[kGridKind]->setChecked(true);
  if (plotKind_ == kGridKind) {
    Graph.GridMode = true;
    if (SelectObservations()) {
      // A grid is grouped by sample unit and time together, so both flags replace the grouping
      // just stored from the dialog. The order matters, since SelectObservations writes GroupedBy
      // too.
      Graph.GroupedBy = GroupedBySampleUnit | GroupedByTime;
      // The existing grid is only repainted here, while the vectors command lays the graph out
      // again.
      plot_->update();
    }
    return;
  }
  kit.RunBusy = true;
  FreeGraphs();
  Graph.GridMode = true;
  // A cancel at this point leaves no graph, because the former one was freed before the dialog
  // opened.
  if (!SelectObservations()) {
    FreeGraphs();
    kindButtons_[kGridKind]->setChecked(false);
    kit.RunBusy = false;
    UpdateButtons();
    return;
  }
  CreateScatterPlot(kGridKind);
  // Both flags again, after the dialog's own value, so a new grid and one whose settings were
  // changed are grouped alike.
  Graph.GroupedBy = GroupedBySampleUnit | GroupedByTime;
  Graph.VectorsActive = true;
  kit.RunBusy = false;
  FormResize();
  UpdateButtons();
}

}  // namespace fw::graph

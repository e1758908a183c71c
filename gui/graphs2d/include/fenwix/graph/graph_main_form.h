// The 2-D ordination graph window: reads the graph score files the main window holds
// open, draws the ordination as a scatter plot of rows and columns, and offers the
// choice of axes, the axis scaling and the reflection of either screen axis. The main
// window reaches it through GraphWindowHost (file names, preferences, message boxes),
// so that tests drive it headless. The graph is saved as EMF, WMF, BMP or JPEG,
// copied to the clipboard and printed. A variable of the main or second matrix is
// overlaid (quantitative: sized symbols and side plots with r and tau; categorical:
// groups), a categorical column of the second matrix groups the rows with a legend,
// and labels and the legend are dragged with the mouse. Joint plots, vectors and
// grids, rotation, the statistics reports and the score export are in their own files.
#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/coordinates.h"
#include "fenwix/graph/graph_files.h"
#include "fenwix/graph/graph_hosts.h"
#include "fenwix/graph/graph_reports.h"
#include "fenwix/graph/label_drag.h"
#include "fenwix/graph/overlay.h"
#include "fenwix/graph/picture_source.h"
#include "fenwix/graph/scatter_draw.h"
#include "fenwix/graph/scatter_layout.h"
#include "fenwix/model/graph_options.h"
#include "fenwix/model/window_sections.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QDialog;
class QFont;
class QImage;
class QMenu;
class QProgressBar;
class QPlainTextEdit;
class QPushButton;
class QPrinter;
class QToolButton;
class QWidget;

namespace fw::graph {

class TScatterPlot;

class TGraphMainForm : public QMainWindow, private PictureSource {
 public:
  explicit TGraphMainForm(GraphWindowHost& host, QWidget* parent = nullptr);
  ~TGraphMainForm() override;

  // The graph kit the program's graph windows share, from the host.
  GraphKit& Kit() const { return host_.Kit(); }

  // Lifecycle.
  void FormShow();
  // Draws the groups and legend again where the matrices they came from have changed since.
  void RedrawIfMatricesChanged();
  void FormActivate();
  void FormResize();
  bool FormCloseQuery();

  // Commands.
  void ScatterPlotSpeedButtonClick();
  void A1vs2SpeedButtonClick();
  void A1vs3SpeedButtonClick();
  void A2vs3SpeedButtonClick();
  void AxisClick(int tag);  // Axes menu: 0-2 the pairs, 3-5 axis 1-3 against rank
  void ScalingButtonClick(int scaling);
  void ReflectionSpeedButtonClick(int tag);  // 1 horizontal, 2 vertical
  void Exit1Click() { close(); }
  void OpenPreferences1Click();
  // Saving, copying and printing the graph.
  void SaveGraphClick();
  void SaveGraphAsClick();
  void PrintClick();
  void Copy2ClipboardClick(int tag);  // 0 metafile, 1 bitmap
  void ResolutionClick();
  void PageSetupClick();
  void PrintSetupClick();
  void FileClick();    // the File menu opens
  void EditClick();    // the Edit menu opens
  void Graph1Click();  // the Graph menu opens
  void SelectAll1Click();
  // Columns shown as points (0), lines (1) or both (2); asks to plot the column points
  // when they are off.
  void SpeciesAsClick(int tag);
  void Contents1Click();
  void HowToUseHelp1Click();
  // Width of the graph for output: the layout's, less a legend right of it.
  int GetGraphWidth() const;
  // The graph on a bitmap of (w x R / 100) x (h x R / 100) pixels at R percent; bw
  // selects the black-and-white background and drawing.
  QImage RenderGraphImage(int resolutionScale, bool bw);
  // The graph as an EMF or WMF file's bytes at R percent.
  std::vector<std::uint8_t> RenderGraphMetafile(bool enhanced, int resolutionScale, bool bw);
  // Prints the graph on `printer` (set up by the caller) with the page settings.
  void PrintGraph(QPrinter& printer);
  void SavePreferencesAs1Click();
  void UpdatePreferences();
  // Mouse labelling of single points: press (act) and release of the left button.
  void PaintBoxMouseDown(Qt::MouseButton button, Point at);
  void PaintBoxMouseUp(Qt::MouseButton button, Point at);
  // True when the matrix's rows are the graph's points; else the message.
  bool EntitiesMatchMatrix(int matrix);
  // The matrix's data loaded have a row for every row point and no more; else the message.
  bool LoadedRowsMatch(int matrix);
  // Before a report asks anything: the matrix's rows against the graph's points, refused in
  // plain words (all buttons up) when they differ.
  bool RowsMatchBeforeAsking(int matrix);

  // Joint plots, successional vectors and grids (graph_joint.cpp).
  void JointPlotSpeedButtonClick();
  void VectorsSpeedButtonClick();
  void GridSpeedButtonClick();
  bool CreateJointPlotList();
  void VariableCutoffButtonClick();
  bool SelectObservations();
  // Rotation (graph_rotation.cpp): `angle` in radians.
  void Rotate(double angle);
  void RotateSpeedButtonClick();
  void RotateByAngleClick();
  void RotateByAngleContinuousClick();
  void RotateByVariableClick(int matrix);
  // Statistics written to the result file (graph_statistics.cpp).
  void CorrelationsButtonClick(int matrix);
  void PercentVarianceSpeedButtonClick();
  void AbortButtonClick();
  QPlainTextEdit* StatisticsMemo() const { return memo_; }
  void AddToSecondClick();  // graph_export.cpp
  // Score export (graph_export.cpp): 0 rows, 1 columns.
  void SaveScoresAsTextFileClick(int tag);
  void SaveAsSpreadsheetClick(int tag);
  void SaveEnvelopeCurvesClick();  // graph_envelope.cpp
  // The preferences dialog (graph_preferences.cpp).
  void PreferencesSpeedButtonClick();

  // Overlays (graph_overlay.cpp).
  void OverlayMainSpeedButtonClick();
  void OverlaySecondSpeedButtonClick();
  void OverlayVarComboBoxChange(int item);
  void OverlaySpinButtonDownClick();  // next overlay
  void OverlaySpinButtonUpClick();    // previous overlay
  // Grouping: the legend's groups from the grouping variable; the user's choice of it.
  void MakeColorList(bool createLabels);
  // The grouping variables of the second matrix as it is now, the one chosen before
  // chosen again when it is still there.
  void MakeGroupingLists();
  void SelectGroupClick();
  void GroupsClick();  // the Groups menu opens
  // Point labels (graph_labels.cpp): made for whole lists within the 600-point limit,
  // their texts by "Labels From", and the point labelling dialog.
  void CheckLabelsAssigned();
  void LoadRowLabels();
  void PointLabelDialog();
  void ZeroLabelMoved();
  // Dragging with the left mouse button; positions on the screen.
  void LabelMouseDown(std::optional<LabelId> label, bool legend, Point screen);
  void LabelDragOver(Point screen, bool ctrl);
  bool LabelEndDrag();
  // In-place editing of a label's text (double-click; Enter keeps, Esc drops the edit).
  void EditDblClick(LabelId label);
  void EditLabelExit();
  void EditLabelCancel();
  QWidget* LabelEditor() const;

  struct OverlayState {
    bool HasOverlayPlots = false;
    bool QuantitativeOverlay = false;
    bool OverlayActive = false;  // quantitative and "Show Quantitative"
    int Matrix = 0;              // 0 main, 1 second
    int OverlayIndex = 0;
    text::SheetTexts Columns;
    OverlayStatistics Stats;
    std::vector<float> Values;  // the variable per row point
  };
  // Saving, copying and printing: the flags that hold while the graph is drawn for
  // output, and the file last saved to (cleared for every new plot, so that its first
  // save asks for a name) with its format, 1 EMF, 2 WMF, 3 BMP, 4 JPEG.
  struct OutputState {
    bool Exporting = false;
    bool Printing = false;
    std::string SaveFileName;
    int SaveFormat = 1;
  };
  // The legend of the groups.
  struct LegendState {
    text::SheetText Title;  // the grouping variable's name
    std::vector<std::string> Captions;
    std::vector<int> FirstRows;  // a row of each group, whose symbol and colour are drawn
    Point DragOffset;
  };
  QWidget* LegendPlot() const { return legend_; }
  QWidget* OverlayPlot(int orientation) const {
    return sides_[static_cast<std::size_t>(orientation)];
  }
  // Inputs of the drawing routines as the window stands.
  ScatterDrawInputs DrawInputs() const;
  void PaintLegend(Canvas& canvas, Point origin, bool bw);
  void PaintOverlaySide(Canvas& canvas, int orientation, bool bw);

  // The window's state, read-only, for its paint boxes and for tests: the points and
  // their view, the graph files read, the overlay, the group legend, the places the
  // labels were dragged to and the axis titles; true while a graph is shown.
  const OrdinationGraph& Ordination() const { return Graph; }
  const GraphFilesState& FileState() const { return Files; }
  const OverlayState& CurrentOverlay() const { return Overlay; }
  const OutputState& Output() const { return Out; }
  const LegendState& GroupLegend() const { return Legend; }
  const LabelOffsetTable& LabelPlaces() const { return LabelOffsets; }
  const AxisTitleTexts& Titles() const { return AxisTitles; }
  bool IsActivated() const { return Activated; }
  const ScatterLayout& Layout() const { return layout_; }
  TScatterPlot* ScatterPlot() const { return plot_; }
  int ToolbarHeight() const;
  int GraphKind() const;
  // Draws the plot onto a canvas whose origin is the plot's paint box.
  void PaintPlot(Canvas& canvas, bool bw);

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateToolbar();
  void CreateMenus();
  bool ReadGraphFiles();
  void FreeGraphFiles();
  void FreeGraphs();
  void CreateScatterPlot(int kind);
  void AllButtonsUp();
  void AllAxisButtonsUp();
  void AxisButtonDown(int pair);
  void UpdateAxisButtons();
  void UpdateButtons();
  void UpdateAxis();
  void UpdateScatterPlot();
  void SetToolBar();
  void SetBackgroundColors();
  void SetAxisPair(int pair);
  void Axes1Click();
  void Scaling1Click();
  void PaintBoxLabelToggle(Qt::MouseButton button, bool act, Point at);
  // The picture that Save, Copy and Print put out: the graph with a 6-pixel margin.
  PictureFrame OutputFrame(int resolutionScale) const override;
  PrintedPicture PrintedArea() const override;
  void PaintPicture(Canvas& canvas, bool bw) override { PaintPlot(canvas, bw); }
  Color OutputBackground(bool bw) const override;
  int PicturePixelsPerInch() const override;
  void OutputBegins(bool printing) override;
  void OutputEnds() override;
  bool PlotShown() const;
  void SetHint();
  void OverlaySpeedButtonClick(int kind);
  bool CreateOverlayAxisPlots(int matrix);
  void FreeOverlay();
  void StepOverlay(int by);
  void PlaceSideWidgets();
  void CreateGroupingControls();
  int RunSmallDialog(QDialog& dialog);  // with its Help button bound to the host's help
  // Joint plots, vectors, rotation, statistics and export: their commands bound to the
  // toolbar and menus, and their buttons' state.
  void ConnectViewCommands();
  void UpdateViewButtons();
  bool PlotVisible() const;
  bool StatisticsShown() const;
  void PrintStatistics();
  bool StatisticsGuard(const std::string& title, int matrix);
  void ShowStatistics(const ReportLines& lines, bool writeResult);
  void FinishStatistics(bool save);
  // The progress line over the window: its caption, the gauge when asked, and Abort.
  void ShowStatisticsPanel(const QString& caption, bool gauge);
  // The save dialog until a name that is not reserved is chosen; false when cancelled.
  bool SaveScoresFileName(int tag, const char* filter, const char* ext, std::string& file);
  // The start of a long loop: the abort request is cleared (an Esc or Abort of an earlier
  // loop stops nothing later), and the kit's poll for a new one is handed back; no output
  // drawing answers it, so an output is never interrupted.
  AbortPoll StartAbortableLoop();
  bool SecondMatrixOpen() const { return host_.Matrix(1).Open; }
  text::SheetText RowEntity() const { return host_.Matrix(0).RowEntity; }
  text::SheetText ColEntity() const { return host_.Matrix(0).ColEntity; }

  GraphWindowHost& host_;
  // The graph and what was read for it.
  OrdinationGraph Graph;
  GraphFilesState Files;
  AxisTitleTexts AxisTitles;
  bool Activated = false;
  std::optional<text::SheetTexts> RowCaptions;  // row labels not from the graph file
  // Overlay, grouping and labels; the range of the overlay variable's values.
  OverlayState Overlay;
  ValueSpan OverlaySpan;
  LegendState Legend;
  text::SheetText GroupVariableName;  // the grouping variable last chosen, kept between showings
  LabelOffsetTable LabelOffsets;
  std::map<LabelId, std::string> EditedCaptions;  // typed over point and overlay labels
  // Vectors and grids, rotation, statistics and the preferences dialog.
  std::vector<int> Divisors;
  int RotationDegrees = 0;
  int RotateBy = 0;
  int RotationVariable = 0;
  bool HeaderWritten = false;
  bool AddedToSecond = false;  // the row scores went into the second matrix since activation
  int PreferencesTab = 0;      // the preferences dialog's tab shown last
  OutputState Out;

  QWidget* client_ = nullptr;
  QWidget* panel_ = nullptr;
  TScatterPlot* plot_ = nullptr;
  int plotKind_ = kNoGraph;  // the kind of graph the plot shows
  ScatterLayout layout_;
  std::array<QToolButton*, 6> kindButtons_{};
  std::array<QToolButton*, 3> axisButtons_{};
  std::array<QToolButton*, 3> scalingButtons_{};
  std::array<QToolButton*, 2> reflectButtons_{};
  std::array<QAction*, 6> axisItems_{};
  std::array<QAction*, 5> scalingItems_{};
  std::array<QAction*, 3> speciesItems_{};
  QAction* cutoffItem_ = nullptr;
  QAction* saveItem_ = nullptr;
  QAction* saveAsItem_ = nullptr;
  QAction* resolutionItem_ = nullptr;
  QAction* printItem_ = nullptr;
  QAction* copyItem_ = nullptr;
  QAction* copyBitmapItem_ = nullptr;
  QAction* selectAllItem_ = nullptr;
  QAction* printSetupItem_ = nullptr;
  QAction* pageSetupItem_ = nullptr;
  QToolButton* printButton_ = nullptr;
  QAction* simpleItem_ = nullptr;
  QToolButton* cutoffButton_ = nullptr;
  bool pointHit_ = false;
  int minToolbarWidth_ = 0;
  QComboBox* overlayCombo_ = nullptr;
  QWidget* overlaySpin_ = nullptr;
  QWidget* legend_ = nullptr;
  std::array<QWidget*, 2> sides_{};
  QAction* groupsItem_ = nullptr;
  QMenu* groupsMenu_ = nullptr;
  QAction* overlayMainItem_ = nullptr;
  QAction* overlaySecondItem_ = nullptr;
  DragTracker drag_;
  std::optional<LabelId> dragLabel_;
  bool dragLegend_ = false;
  bool dragPending_ = false;
  Point pressAt_;
  QLineEdit* editor_ = nullptr;
  LabelId editTarget_;
  // The label's place in the window and its caption.
  Rect LabelRectInWindow(LabelId id) const;
  std::string LabelCaption(LabelId id) const;
  QPlainTextEdit* memo_ = nullptr;
  ReportLines statisticsLines_;  // the report in memo_, each line in its own set
  QWidget* statisticsPanel_ = nullptr;
  QLabel* statisticsCaption_ = nullptr;
  QProgressBar* statisticsGauge_ = nullptr;
};

// The paint box of the scatter plot: draws the graph of its window's layout.
class TScatterPlot : public QWidget {
 public:
  explicit TScatterPlot(TGraphMainForm& owner);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TGraphMainForm& owner_;
};

}  // namespace fw::graph

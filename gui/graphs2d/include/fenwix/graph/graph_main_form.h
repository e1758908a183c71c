// The 2-D ordination graph window: reads the graph score files the main window holds
// open, draws the ordination as a scatter plot of rows and columns, and offers the
// choice of axes, the axis scaling and the reflection of either screen axis. The main
// window reaches it through GraphWindowHost (file names, preferences, message boxes),
// so that tests drive it headless. The graph is saved as EMF, WMF, BMP or JPEG,
// copied to the clipboard and printed. Overlays, joint plots, vectors and grids,
// rotation and statistics are not offered: their buttons and menu items stay disabled.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>

#include "fenwix/graph/canvas.h"
#include "fenwix/graph/coordinates.h"
#include "fenwix/graph/graph_files.h"
#include "fenwix/graph/scatter_layout.h"
#include "fenwix/model/graph_options.h"

class QAction;
class QDialog;
class QImage;
class QMenu;
class QPrinter;
class QToolButton;
class QWidget;

namespace fw::graph {

// An open or save dialog of the main window for a graph option file.
struct OptionFileRequest {
  std::string Title;       // empty: the dialog's own
  std::string Filter;      // "Description (*.ext)|*.ext"
  std::string DefaultExt;  // without the dot
  std::string FileName;    // proposed name
  std::string Folder;      // starting folder; empty: the default folder
  int HelpContext = 0;
};

// The output settings of the graph windows (percentages).
struct GraphOutputSettings {
  int ResolutionScale = 100;  // saved and copied bitmaps and saved metafiles, of the screen size
  int PrintScale = 60;        // of the page
  int TopMarginScale = 50;    // of the free vertical space, above the graph
  int LeftMarginScale = 50;   // of the free horizontal space, left of the graph
};

enum class PrintRange { Cancelled, All, Selection };

// What the window needs of the program around it.
class GraphWindowHost {
 public:
  virtual ~GraphWindowHost() = default;
  virtual std::string GraphRowFile() const = 0;                 // the Graph Row window's file
  virtual std::optional<std::string> GraphColFile() const = 0;  // the Graph Col window's, when open
  virtual bool SecondMatrixOpen() const = 0;
  // Name ("Main", "Second") and row count of matrix 0 (main) or 1 (second).
  virtual std::string MatrixName(int which) const = 0;
  virtual int MatrixRows(int which) const = 0;
  virtual model::GraphOptionsSection& GraphOptions() = 0;       // section "Graph Options"
  virtual void ShowError(const std::string& message) = 0;       // an error box with OK
  virtual void WorkingMsg(bool on) { (void)on; }                // the busy cursor
  // The dialogs start in the default folder; none when cancelled.
  virtual std::optional<std::string> OpenFileDialog(const OptionFileRequest& r) = 0;
  virtual std::optional<std::string> SaveFileDialog(const OptionFileRequest& r) = 0;
  virtual void SetDefaultPath(const std::string& file) = 0;  // remember the file's folder
  // A reserved name's question: true for Yes (choose another file), false for Cancel.
  virtual bool ChooseAnotherForReservedName(const std::string& file) = 0;
  // Graph output: the settings, the run description, and the printer.
  virtual GraphOutputSettings OutputSettings() const { return {}; }
  virtual void SetOutputSettings(const GraphOutputSettings& settings) { (void)settings; }
  // Shows a dialog modally; its modal result (1 for OK).
  virtual int RunDialog(QDialog& dialog);
  virtual std::string RunDescription() const { return {}; }
  virtual bool PrinterPresent() const { return false; }
  // The print dialog for `printer` ("Selection" offered or not); which range was chosen.
  virtual PrintRange PrintDialog(QPrinter& printer, bool offerSelection, int helpContext) {
    (void)printer, (void)offerSelection, (void)helpContext;
    return PrintRange::Cancelled;
  }
};

class TScatterPlot;

class TGraphMainForm : public QMainWindow {
 public:
  explicit TGraphMainForm(GraphWindowHost& host, QWidget* parent = nullptr);
  ~TGraphMainForm() override;

  // Lifecycle.
  void FormShow();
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
  void FileClick();                   // the File menu opens
  void EditClick();                   // the Edit menu opens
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

  // State for the other parts of the window and for tests.
  OrdinationGraph Graph;
  GraphFilesState Files;
  AxisTitleTexts AxisTitles;
  bool Activated = false;
  const ScatterLayout& Layout() const { return layout_; }
  TScatterPlot* ScatterPlot() const { return plot_; }
  int ToolbarHeight() const;
  int GraphKind() const;
  // Draws the plot onto a canvas whose origin is the plot's paint box.
  void PaintPlot(Canvas& canvas, bool bw);

 protected:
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
  void RenderForOutput(Canvas& canvas, int width, int height, int resolutionScale, bool bw);
  Color OutputBackground(bool bw) const;
  bool PlotShown() const;
  void SetHint();

  GraphWindowHost& host_;
  QWidget* client_ = nullptr;
  QWidget* panel_ = nullptr;
  TScatterPlot* plot_ = nullptr;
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
  QToolButton* printButton_ = nullptr;
  QAction* simpleItem_ = nullptr;
  QToolButton* cutoffButton_ = nullptr;
  bool pointHit_ = false;
  int minToolbarWidth_ = 0;
};

// The paint box of the scatter plot: draws the graph of its window's layout.
class TScatterPlot : public QWidget {
 public:
  explicit TScatterPlot(TGraphMainForm& owner);
  int GraphKind = kNoGraph;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TGraphMainForm& owner_;
};

}  // namespace fw::graph

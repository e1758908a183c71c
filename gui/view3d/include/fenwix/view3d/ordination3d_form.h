// The 3-D ordination window: it reads the graph score files when shown, and on the
// plot buttons builds the scene of the rows (coloured by the groups of the chosen
// categorical column), the columns and the joint-plot vectors, draws it through
// OpenGL offscreen and paints the picture with its tick labels, axis titles, vector
// labels and title. The view turns by the buttons, the knobs, the keyboard and the
// timer; a click names the point under the mouse. The picture is saved, copied and
// printed, the scores exported, the turning view recorded as an animated GIF. Without
// OpenGL it says so and closes.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/graph/coordinates.h"
#include "fenwix/graph/graph_files.h"
#include "fenwix/graph/graph_hosts.h"
#include "fenwix/kit/seams.h"
#include "fenwix/model/settings_file.h"
#include "fenwix/view3d/gl_picture.h"
#include "fenwix/view3d/joint.h"
#include "fenwix/view3d/labels.h"
#include "fenwix/view3d/rotation.h"
#include "fenwix/view3d/scene.h"
#include "fenwix/view3d/settings.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

namespace fw::gui {
class ClickHint;
}
namespace fw::graph {
class PictureOutput;
}

namespace fw::view3d {

class TmKnob;

enum class PlotKind : int { None = 0, Scatter = 1, Joint = 2 };

// What a picture is made for: its black-and-white preference.
enum class OutputUse { Save, Copy, Print };

// The picture in two colours: the background white, everything drawn on it black.
QImage BlackAndWhitePicture(const QImage& image, Color background);

class TOrdination3DForm : public QMainWindow {
 public:
  // `settings` holds the 3-D preferences and fonts, `gif` the recorder's settings (the
  // window's own defaults when null).
  TOrdination3DForm(graph::GraphWindowHost& host, model::Graph3DSection* settings,
                    model::TAnimatedGifOptions* gif = nullptr, QWidget* parent = nullptr);
  ~TOrdination3DForm() override;

  // Reads the graph files and resets the view; the window closes itself on failure.
  void FormActivate();
  void ScatterPlotClick();
  void JointPlotClick();
  // Builds the scene again and draws it.
  void Rebuild();

  // ---- Rotation, camera and mouse.
  void XCounterClick(int tag);  // +1 up, -1 down: one tilt step
  void YCounterClick(int tag);  // +1, -1: one turn step
  // The continuous rotations by their buttons; the timer runs while either is on.
  void SetContinuous(bool tilt, bool turn);
  bool TimerRunning() const;
  int TimerIntervalMs() const;
  void TimerTimer();
  void CameraTripodClick(int tag);       // pan: the viewport shifts by 10 pixels
  void CameraZoomClick(int tag);         // zoom in (+1) or out (-1)
  void RotationDelayClick(int tag);      // faster (-1) or slower (+1)
  void KnobChange(int tag, int value);   // 0 horizontal knob (turn), 1 vertical (tilt)
  void RotationPopupMenuClick(int tag);  // 0 stop, 1 faster, 2 slower, 3-5 start positions
  void ScalingClick(int mode);           // 0 raw scores, 1 proportion of max, 2 min to max
  // A press on the picture (x, y from its top left): names the point or tip under it.
  void PaintBoxMouseDown(Qt::MouseButton button, int x, int y);
  // A click on the window or its picture hands the keyboard to the tool bar, so the
  // window's keys turn the view whatever had the focus before.
  void FormClick();
  void PaintBoxMouseUp(Qt::MouseButton button, int x, int y);
  void PaintBoxMouseMove(int x, int y);
  // The texts and the legend as drawn over the picture: what each is and where it lies.
  struct DrawnLabel {
    std::string key;  // the drag offset's key: "title", "legend", the role and text
    TextRole role = TextRole::TickLabel;
    std::string text;
    QRect rect;
    Color colour;
  };
  std::vector<DrawnLabel> DrawnLabels() const;
  // The legend's box, empty when no legend is shown.
  QRect LegendRect() const;
  // A label dragged from `from` to `to` (window pixels): true when one was there.
  bool DragLabel(QPoint from, QPoint to);
  // The grouping variable's values with their colours, as the legend lists them.
  struct LegendItem {
    std::string text;
    Color colour;
  };
  const std::vector<LegendItem>& Legend() const { return legend_; }
  void SelectGroupClick();
  void VariableCutoffButtonClick();
  const text::SheetText& LastHint() const { return hint_; }
  const gui::ClickHint& ClickHints() const { return *clickHint_; }
  // The hint the picture shows under a resting mouse: empty while hints are off.
  const QString& PaintBoxHint() const { return paintBoxHint_; }
  bool MouseHit() const { return mouseHit_; }

  // ---- Commands of the menus.
  void SaveGraphClick();
  void SaveGraphAsClick();
  void CopyAsGraphicClick();
  void PrintClick();
  void PageSetupClick();
  void ResolutionClick();
  void SaveScoresAsTextFileClick(int tag);  // 0 rows, 1 columns
  void SaveAsSpreadsheetClick(int tag);
  void AddToSecondClick();
  bool AddedToSecond() const { return addedToSecond_; }
  void OpenPreferences1Click();
  void SavePreferencesAs1Click();
  void PreferencesSpeedButtonClick();
  void SaveAnimatedGifAsClick();
  void SpeciesAsClick(int tag);

  // The view, which the rotation commands drive.
  Camera& View() { return camera_; }
  const Camera& View() const { return camera_; }
  void SetView(const Camera& camera);
  // Draws the current view (a new build when the quadrants changed).
  void PaintOrResize();

  // Read-only state.
  bool GLReady() const { return picture_.Ready(); }
  PlotKind Plot() const { return plot_; }
  const Scene& CurrentScene() const { return scene_; }
  const QImage& Picture() const { return image_; }
  const std::vector<PlacedText>& Texts() const { return texts_; }
  const View3DOptions& Options() const { return options_; }
  View3DOptions& MutableOptions() { return options_; }
  const graph::OrdinationGraph& Ordination() const { return graph_; }
  Quadrants CurrentQuadrants() const { return quadrants_; }
  int BuildCount() const { return builds_; }
  int ToolbarHeight() const;
  // The picture with its texts, as the window shows it and the output commands use it.
  QImage Composed() const;
  QSize SurfaceSize() const;
  // The surface's picture at n times its size, without texts.
  QImage RenderScaled(int n);
  QWidget* KnobPanel() const { return knobPanel_; }
  TmKnob* HorizontalKnob() const { return hKnob_; }
  TmKnob* VerticalKnob() const { return vKnob_; }
  model::Graph3DSection& Settings3D() { return *settings_; }
  model::TAnimatedGifOptions& GifOptions() { return *gif_; }
  graph::GraphWindowHost& Host() { return host_; }
  int PreferencesPage() const { return preferencesPage_; }
  void SetPreferencesPage(int page) { preferencesPage_ = page; }
  // Applies changed preferences: options, knobs, delay, and a new build.
  void UpdatePreferences();
  void UpdateKnobPanel();
  const std::string& GraphFileName() const { return graph3DFileName_; }
  // The program's seams, for the animation viewer's colour dialog and messages.
  void SetServices(const gui::Services& services) { services_ = services; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class PaintBox;
  void MakeToolBar();
  void MakeMenus();
  void MakeKnobPanel();
  void UpdateButtons();
  void SetRotateHints();
  // The picture's own hint on or off by the "Show Hints" preference.
  void SetHint();
  void FileClick();
  void Draw();
  void FreeGraph();
  bool MakeJointList();
  void MakeRowColours();
  QFont FontOf(TextRole role) const;
  QFont LegendFont() const;
  bool LegendShown() const;
  const std::vector<graph::GraphPoint>* PointsOf(int tag) const;
  bool Check3DScale(const std::string& what);
  // The picture for `use` in colour (scaled for saving and copying above 100 %), the
  // black-and-white preference of that use, and the shared output over the picture.
  QImage CapturePicture(OutputUse use);
  bool BlackAndWhiteFor(OutputUse use) const;
  bool WithPicture(OutputUse use, const std::function<void(graph::PictureOutput&)>& put);
  text::SheetText RowEntity() const;
  text::SheetText ColEntity() const;
  bool SecondMatchesRows() const;

  graph::GraphWindowHost& host_;
  gui::Services services_;
  model::Graph3DSection ownSettings_;
  model::TAnimatedGifOptions ownGif_;
  model::Graph3DSection* settings_ = nullptr;
  model::TAnimatedGifOptions* gif_ = nullptr;
  GlPicture picture_;
  graph::OrdinationGraph graph_;
  graph::GraphFilesState files_;
  View3DOptions options_;
  Camera camera_;
  Quadrants quadrants_;
  Quadrants builtQuadrants_;
  Scene scene_;
  std::array<int, 3> tickCounts_{8, 8, 8};
  PlotKind plot_ = PlotKind::None;
  bool activated_ = false;
  bool busy_ = false;
  int builds_ = 0;
  int xStep_ = 1, yStep_ = 1;  // the way the last step of each rotation went
  std::vector<SceneVector> vectors_;
  std::vector<Color> rowColours_;
  QImage image_;
  std::vector<PlacedText> texts_;
  text::SheetText hint_;                 // a point's name and place, or a variable's name
  gui::ClickHint* clickHint_ = nullptr;  // a clicked point's name, shown for its time
  QString paintBoxHint_;
  std::vector<LegendItem> legend_;
  text::SheetText legendTitle_;
  std::map<std::string, QPoint> dragOffsets_;
  std::optional<std::string> dragging_;  // the label under a left-button drag
  QPoint dragFrom_;
  QToolButton* cutoffButton_ = nullptr;
  QAction* selectGroupItem_ = nullptr;
  bool mouseHit_ = false;
  bool addedToSecond_ = false;
  std::string graph3DFileName_;
  int graphSaveFormat_ = 3;  // the picture kind of Save Graph: 3 BMP, 4 JPEG
  int preferencesPage_ = 0;
  QWidget* box_ = nullptr;  // the drawing surface
  QTimer* timer_ = nullptr;
  QWidget* knobPanel_ = nullptr;
  TmKnob* hKnob_ = nullptr;
  TmKnob* vKnob_ = nullptr;
  QLabel* hKnobLabel_ = nullptr;
  QLabel* vKnobLabel_ = nullptr;
  QToolButton* scatterButton_ = nullptr;
  QToolButton* jointButton_ = nullptr;
  QToolButton* xContinuous_ = nullptr;
  QToolButton* yContinuous_ = nullptr;
  std::vector<QToolButton*> viewButtons_;  // enabled while a plot is shown
  std::array<QToolButton*, 3> scalingButtons_{};
  QToolButton* fasterButton_ = nullptr;
  QToolButton* slowerButton_ = nullptr;
  QToolButton* xUpButton_ = nullptr;
  QToolButton* xDownButton_ = nullptr;
  QToolButton* yLeftButton_ = nullptr;
  QToolButton* yRightButton_ = nullptr;
  QAction* saveGraphItem_ = nullptr;
  QAction* saveGraphAsItem_ = nullptr;
  QAction* gifItem_ = nullptr;
  QAction* printItem_ = nullptr;
  QAction* printSetupItem_ = nullptr;
  QAction* pageSetupItem_ = nullptr;
  QToolButton* printButton_ = nullptr;
  QAction* orientationItem_ = nullptr;
  QAction* rowsItem_ = nullptr;
  QAction* colsItem_ = nullptr;
  QAction* addToSecondItem_ = nullptr;
  QAction* resolutionItem_ = nullptr;
  std::array<QAction*, 3> speciesItems_{};
};

}  // namespace fw::view3d

// The 3-D ordination window: it reads the graph score files when shown, and on the
// plot buttons builds the scene of the rows (coloured by the groups of the chosen
// categorical column), the columns and the joint-plot vectors, draws it through
// OpenGL offscreen and paints the picture with its tick labels, axis titles, vector
// labels and title. Without OpenGL it says so and closes.
#pragma once

#include <QMainWindow>
#include <memory>
#include <vector>

#include "fenwix/graph/coordinates.h"
#include "fenwix/graph/graph_files.h"
#include "fenwix/graph/graph_main_form.h"
#include "fenwix/view3d/gl_picture.h"
#include "fenwix/view3d/joint.h"
#include "fenwix/view3d/labels.h"
#include "fenwix/view3d/scene.h"
#include "fenwix/view3d/settings.h"

class QToolButton;

namespace fw::view3d {

enum class PlotKind : int { None = 0, Scatter = 1, Joint = 2 };

class TOrdination3DForm : public QMainWindow {
 public:
  // `settings` holds the stored 3-D preferences and fonts (the defaults when null).
  TOrdination3DForm(graph::GraphWindowHost& host, const model::Graph3DSection* settings,
                    QWidget* parent = nullptr);
  ~TOrdination3DForm() override;

  // Reads the graph files and resets the view; the window closes itself on failure.
  void FormActivate();
  void ScatterPlotClick();
  void JointPlotClick();
  // Builds the scene again and draws it.
  void Rebuild();

  // The view, which the rotation commands drive.
  Camera& View() { return camera_; }
  const Camera& View() const { return camera_; }
  void SetView(const Camera& camera);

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
  int ToolbarHeight() const;
  // The picture with its texts, as the window shows it and the output commands use it.
  QImage Composed() const;
  QSize SurfaceSize() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class PaintBox;
  void Draw();
  void FreeGraph();
  bool MakeJointList();
  void MakeRowColours();
  QFont FontOf(TextRole role) const;

  graph::GraphWindowHost& host_;
  const model::Graph3DSection* settings_ = nullptr;
  GlPicture picture_;
  graph::OrdinationGraph graph_;
  graph::GraphFilesState files_;
  View3DOptions options_;
  Camera camera_;
  Quadrants quadrants_;
  Scene scene_;
  std::array<int, 3> tickCounts_{8, 8, 8};
  PlotKind plot_ = PlotKind::None;
  bool activated_ = false;
  std::vector<SceneVector> vectors_;
  std::vector<Color> rowColours_;
  QImage image_;
  std::vector<PlacedText> texts_;
  PaintBox* box_ = nullptr;
  QToolButton* scatterButton_ = nullptr;
  QToolButton* jointButton_ = nullptr;
};

}  // namespace fw::view3d

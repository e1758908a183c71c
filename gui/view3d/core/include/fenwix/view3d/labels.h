// Where the texts of the 3-D graph go: tick labels and axis titles at their anchors'
// projected window positions, shifted by the angle factors of the side's direction,
// and the joint-plot labels at the projected tips.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "fenwix/view3d/scene.h"

namespace fw::view3d {

enum class TextRole : int { Title = 0, TickLabel = 4, AxisTitle = 2, JointLabel = 3 };

struct TextSize {
  int width = 0, height = 0;
};
using MeasureText = std::function<TextSize(TextRole, const std::string&)>;

struct PlacedText {
  TextRole role = TextRole::TickLabel;
  std::string text;
  int left = 0, top = 0;  // in the surface, y from the top
  int anchorRow = -1;     // tick rows 0..4, or -1
};

// A projected item: its index in its list and window position. Items clipped away are
// simply missing, so every position keeps its identity.
struct ScreenItem {
  int item = -1;
  WindowPoint at;
};

// The window positions of the rows, columns and vector tips that are in view.
std::vector<ScreenItem> ProjectItems(const std::vector<Vec3>& positions, const Mat4& modelView,
                                     const Mat4& projection, const Viewport& viewport);

struct LabelInput {
  const Scene* scene = nullptr;
  const View3DOptions* options = nullptr;
  Camera camera;
  Quadrants quadrants;
  Viewport viewport;
  int surfaceHeight = 0;
  std::array<std::string, 5> axisTitles{"Axis 1", "Axis 1", "Axis 2", "Axis 2", "Axis 3"};
  text::SheetTexts vectorNames;  // by vector order
};

std::vector<PlacedText> PlaceLabels(const LabelInput& in, const MeasureText& measure);

}  // namespace fw::view3d

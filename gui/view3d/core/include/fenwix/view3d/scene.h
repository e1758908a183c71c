// The 3-D scene as data: every line and filled shape of the picture as a primitive in
// scene space (the cube -1..+1; x = axis 1, y = axis 3 upward, z = axis 2 with its
// minimum nearest the viewer), each primitive of a point or vector keeping the index
// of its item, and the anchors at which tick labels and axis titles are placed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "fenwix/formats/sheet_text.h"
#include "fenwix/view3d/options.h"
#include "fenwix/view3d/projection.h"

namespace fw::view3d {

enum class SpeciesAs : int { Points = 0, Lines = 1, Both = 2 };

// One plotted item: its name and working coordinates on axes 1, 2, 3.
struct ScenePoint {
  text::SheetText name;  // as the graph file holds it
  Vec3 axes;
};

// One joint-plot variable as the scene draws it.
struct SceneVector {
  text::SheetText name;  // the second matrix's column name
  Vec3 signedR2;         // r * |r| per axis
  Vec3 biplotScore;      // working biplot coordinates per axis (after CCA)
  bool shown = false;
};

struct SceneInput {
  std::vector<ScenePoint> rows;
  std::vector<Color> rowColours;  // per row; missing entries take "Color Symbols Row"
  std::vector<ScenePoint> cols;
  bool hasCols = false;
  SpeciesAs speciesAs = SpeciesAs::Points;
  Vec3 centroid;  // per axis, in working coordinates
  std::vector<SceneVector> vectors;
  bool biplotTail = false;  // vectors are biplot scores, drawn from the origin
  float vectorScale = 100;  // percent
  bool proportionOfMax = true;
  Quadrants quadrants;
  // Tick counts of the previous build, used when nice ticks are not made.
  std::array<int, 3> previousTickCounts{8, 8, 8};
};

enum class PrimitiveKind : int { Lines, Triangles, Quads, LineStrip };

// What a primitive belongs to: the frame, a row or column item, a vector.
enum class Owner : int { Frame, Row, Column, ColumnLine, Vector };

struct Primitive {
  PrimitiveKind kind = PrimitiveKind::Lines;
  Color colour;
  int width = 1;
  Owner owner = Owner::Frame;
  int item = -1;  // the item's index in its list
  std::vector<Vec3> vertices;
};

struct AxisTicks {
  bool ok = false;  // nice ticks were made
  float step = 0;
  int decimals = 0;
  int count = 8;  // intervals, at least 1
  std::string minText, maxText;
  std::vector<std::string> texts;  // count + 1 texts when ok
};

// Label anchor rows: 0 axis 1 front, 1 axis 1 back, 2 axis 2 left, 3 axis 2 right,
// 4 axis 3 on the vertical edge of the turn quadrant.
constexpr int kAnchorRows = 5;

struct Scene {
  bool empty = true;
  std::string message;  // why nothing was built
  std::vector<Primitive> primitives;
  std::array<AxisTicks, 3> ticks;
  bool ticksReady = false;  // tick anchors are valid
  std::array<std::vector<Vec3>, kAnchorRows> tickAnchors;
  bool titlesReady = false;
  std::array<Vec3, 5> titleAnchors{};
  std::array<std::vector<Vec3>, 2> itemPositions;  // rows, columns
  std::vector<Vec3> tipPositions;                  // shown vectors, in vectorOrder
  std::vector<int> vectorOrder;
  Vec3 origin;  // where vectors start
  Color clearColour;
  std::array<double, 3> scoreMin{}, scoreMax{};  // double: a stretched top can pass 3.4e38
};

Scene BuildScene(const SceneInput& in, const View3DOptions& options);

}  // namespace fw::view3d

// The one-way cluster dendrogram without a window: the tree of a dendrogram file laid
// out in a client width (item names down the left, one line per item, the tree growing
// right over a distance scale and an information-remaining scale, the title, the group
// legend at the upper right) and the whole picture drawn on a canvas, the same for the
// screen and every exported picture, or one page band of it for multi-page printing.
// The picture is as high as its items need; the window scrolls it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/graph/canvas.h"
#include "fenwix/model/window_sections.h"
#include "fenwix/resultcore/dendrogram_tree.h"
#include "fenwix/resultcore/group_coding.h"
#include "fenwix/resultcore/screen_labels.h"
#include "fenwix/results/dendfile.h"

namespace fw::resultcore {

using DendrogramFonts = std::array<model::TGraphFont, 5>;
enum DendrogramFont : int {
  kDendFontTitle = 0,
  kDendFontAxisTitles = 1,
  kDendFontRowLabels = 2,
  kDendFontTicks = 3,
  kDendFontLegend = 4
};

inline constexpr const char* kDistanceScaleTitle = "Distance (Objective Function)";
inline constexpr const char* kInformationScaleTitle = "Information Remaining (%)";

// The labels the user moves and edits: the title, and the group legend whose title and
// category captions move with it.
enum DendrogramLabel : int {
  kDendLabelTitle = 1,
  kDendLabelLegend,
  kDendLabelLegendTitle,
  kDendLabelLegendFirst  // the first category caption; the others follow in their order
};

struct DendrogramStyle {
  const model::TDendrogramOptions* Options = nullptr;
  const DendrogramFonts* Fonts = nullptr;
  const graph::TextMeasurer* Measurer = nullptr;
  int PixelsPerInch = 96;
  // The legend's symbol and colour of each group (the 2-D graph preferences' orders).
  std::array<std::int32_t, 32> SymbolOrder{};
  std::array<std::int32_t, 32> ColorOrder{};
  const LabelEdits* Edits = nullptr;  // the user's moves and texts of the labels
};

struct DendrogramLayout {
  bool Valid = false;
  int Width = 0, Height = 0;  // the picture
  int LabelWidth = 0, LabelHeight = 0, HalfLabelHeight = 0;
  int AxisTitleHeight = 0, TickLabelHeight = 0, ScaleBand = 0;
  int LeftMargin = 0, RightMargin = 0, TopMargin = 0, ScaleWidth = 0;
  double TickStep = 0;  // the distance between two ticks in levels
  int LegendSymbolSize = 3;
  bool TitleShown = false;
  graph::Rect TitleBox{};
  std::string Title;  // the file's title or the text the user typed for it
  bool LegendShown = false;
  GroupLegendLayout Legend;
};

class DendrogramView {
 public:
  // Takes a completely read file; the group coding is dropped.
  void SetDendrogram(dendro::Dendrogram d);
  void Clear();
  bool Loaded() const { return loaded_; }
  const dendro::Dendrogram& Data() const { return data_; }
  double LevelRange() const { return TreeLevelRange(data_.tree); }

  // The coding of the items by a grouping variable, none for no coding.
  void SetGroupCoding(std::optional<GroupCoding> coding) { coding_ = std::move(coding); }
  const GroupCoding* Coding() const { return coding_ ? &*coding_ : nullptr; }

  // Lays the picture out in a client width; its height follows from the items.
  void Layout(int width, const DendrogramStyle& style);
  const DendrogramLayout& GetLayout() const { return layout_; }
  // The title and the group legend with its captions, where the layout put them.
  std::vector<ScreenLabel> ScreenLabels() const;

  // The whole picture on a canvas in picture pixels. Printing thickens the scale lines,
  // ticks and legend frame; a band draws one printed page: the head (title, scales,
  // legend) only on the first, the items whose label tops lie in
  // [band top - half a label, band bottom), the tree cut to the band, moved up by its top.
  void PaintAndDraw(graph::Canvas& canvas, bool bw, bool printing = false,
                    const std::optional<PageBand>& band = std::nullopt) const;

  // The leaf node of each item (by item number) as the layout places it.
  std::vector<graph::Point> LeafNodes() const;
  // The tree's strokes in the layout.
  std::vector<FusionStrokes> Strokes() const;
  GroupStyle Groups() const;

 private:
  dendro::Dendrogram data_;
  bool loaded_ = false;
  std::optional<GroupCoding> coding_;
  DendrogramStyle style_{};
  DendrogramLayout layout_;
};

// The pages of the picture for multi-page printing: each page pictureHeight div pages
// high, one more when there is a remainder; page i (from 0) shows [i x h, (i + 1) x h).
int PageHeightOf(int pictureHeight, int pages);
// The pages suggested for a picture: pictureHeight x (printer dots per inch / screen dots
// per inch) over the printable height at PrintScale percent, rounded up.
int SuggestedPages(int pictureHeight, double printerPerScreenDots, int printableHeight,
                   int printScale);

}  // namespace fw::resultcore

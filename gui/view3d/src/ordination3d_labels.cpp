// What the 3-D window paints over its picture: the tick labels, axis titles, vector labels,
// the title and the legend of groups (at the upper right, each value with the rows' symbol in
// its colour). With "Adjustable Labels" the titles, vector labels and legend are dragged with
// the left mouse button; their offsets last until the next graph.
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include "fenwix/graph/primitives.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/view3d/ordination3d_form.h"

namespace fw::view3d {

namespace {

// The role in front keeps equal texts of different roles apart: role 3 with "pH" gives "3:pH".
// Labels equal in both role and text share one drag offset.
std::string KeyOf(TextRole role, const std::string& text) {
  return std::to_string(static_cast<int>(role)) + ":" + text;
}

// The 2-D symbol of each 3-D row symbol: cube lines and solid, pyramid lines and solid,
// asterisk.
constexpr auto kLegendSymbol = std::to_array<int>({8, 9, 0, 1, 14});
// Also sets the legend's spacing: 2 * 4 + 2 = 10 pixels for the symbol and a row height of at
// least 2 * 4 + 8 = 16.
constexpr int kLegendSymbolSize = 4;

}  // namespace

QFont TOrdination3DForm::LegendFont() const {
  const model::TGraphFont& f = settings_->Graph3DFonts[5];
  QFont font(QString::fromStdString(f.Name));
  font.setPointSize(std::clamp(f.Size, 4, 72));
  return font;
}

// Follows the same rule as DrawnLabels while the timer runs: hidden unless continuous labeling is
// on.
bool TOrdination3DForm::LegendShown() const {
  return plot_ != PlotKind::None && options_.colorCode && options_.showLegend && !legend_.empty() &&
         (!timer_->isActive() || options_.continuousLabeling);
}

// Serves both Composed and DragLabel, so the legend is picked up where it is drawn; an empty
// rectangle means no legend.
QRect TOrdination3DForm::LegendRect() const {
  if (!LegendShown() || image_.isNull()) return {};
  const QFontMetrics m(LegendFont());
  const model::TGraph3DOptions& o = settings_->Graph3DOptions;
  const int f = o.ShowLegendFrame ? std::max<int>(1, o.WeightLegendFrame) : 0;
  const int titleW = m.horizontalAdvance(gui::FromWorksheet(legendTitle_));
  const int titleH = m.height();
  const int R = std::max(titleH, 2 * kLegendSymbolSize + 8);
  const int T = titleH + 6 + R * static_cast<int>(legend_.size());
  int w = 0;
  for (const LegendItem& it : legend_)
    w = std::max(w, m.horizontalAdvance(graph::fromDataText(it.text)));
  w += 3;
  const int s = 2 * kLegendSymbolSize + 2;
  // With a frame of 1, a text height of 14, three groups and a widest text of 30, w is 33 and the
  // box is 1 + 10 + 33 + 18 = 62 wide and 2 + 68 + 12 = 82 high. A title 60 wide exceeds 10 + 33 +
  // 6 = 49 and makes the width 1 + 72 = 73.
  const int width = f + (s + w + 6 < titleW ? titleW + 12 : s + w + 18);
  const int height = 2 * f + T + 12;
  QRect r(image_.width() - width - 6, 6, width, height);
  const auto at = dragOffsets_.find("legend");
  if (at != dragOffsets_.end()) r.translate(at->second);
  return r;
}

// Gives each label's final rectangle, drag offset included, for both painting and hit testing.
std::vector<TOrdination3DForm::DrawnLabel> TOrdination3DForm::DrawnLabels() const {
  std::vector<DrawnLabel> out;
  // While the view turns by itself the labels wait for it to stop, unless asked to follow.
  if (image_.isNull() || (timer_->isActive() && !options_.continuousLabeling)) return out;
  const Color tc = TextColour(options_.background);
  const Color jc = CodeColour(options_.colorJointPlots, options_.background);
  auto add = [&](const std::string& key, TextRole role, const std::string& text, int left, int top,
                 Color c) {
    const QFontMetrics m(FontOf(role));
    QRect r(left, top, m.horizontalAdvance(graph::fromDataText(text)), m.height());
    const auto at = dragOffsets_.find(key);
    if (at != dragOffsets_.end()) r.translate(at->second);
    out.push_back({key, role, text, r, c});
  };
  // Tick labels get an empty key, which DragLabel passes over, so they stay at their ticks.
  for (const PlacedText& t : texts_)
    add(t.role == TextRole::TickLabel ? std::string() : KeyOf(t.role, t.text), t.role, t.text,
        t.left, t.top, t.role == TextRole::JointLabel ? jc : tc);
  if (options_.graphTitle && !files_.GraphTitle.empty()) {
    const QFontMetrics m(FontOf(TextRole::Title));
    // Centred on the picture: a title 200 wide on an image of 800 starts at 300.
    const int w = m.horizontalAdvance(graph::fromDataText(files_.GraphTitle));
    add("title", TextRole::Title, files_.GraphTitle, (image_.width() - w) / 2, 6, tc);
  }
  return out;
}

QImage TOrdination3DForm::Composed() const {
  if (image_.isNull()) return {};
  // Painting detaches this copy, so image_ keeps no labels and a dragged one leaves no trail.
  QImage out = image_;
  QPainter p(&out);
  const QColor bg(scene_.clearColour.r, scene_.clearColour.g, scene_.clearColour.b);
  for (const DrawnLabel& l : DrawnLabels()) {
    p.setFont(FontOf(l.role));
    // The background fill keeps the scene's lines from running through the text; a later label can
    // cover an earlier one.
    p.fillRect(l.rect, bg);
    p.setPen(QColor(l.colour.r, l.colour.g, l.colour.b));
    p.drawText(l.rect, Qt::AlignLeft | Qt::AlignTop, graph::fromDataText(l.text));
  }
  const QRect legend = LegendRect();
  if (legend.isEmpty()) return out;
  // The legend: its box, frame, title and one row per group with the rows' symbol.
  const model::TGraph3DOptions& o = settings_->Graph3DOptions;
  const Color tc = TextColour(options_.background);
  const QColor text(tc.r, tc.g, tc.b);
  const int f = o.ShowLegendFrame ? std::max<int>(1, o.WeightLegendFrame) : 0;
  if (!o.TransparentLegends) p.fillRect(legend, bg);
  if (f > 0) {
    // The top and bottom strips overlap the side strips by one pixel at each end, so the corners
    // have no gap at any frame width.
    const int W = legend.width(), H = legend.height(), L = legend.left(), T = legend.top();
    for (const QRect& r :
         {QRect(L, T, f, H), QRect(L + f - 1, T, W - 2 * f + 2, f),
          QRect(L + f - 1, T + H - f, W - 2 * f + 2, f), QRect(L + W - f, T, f, H)})
      p.fillRect(r, text);
  }
  p.setFont(LegendFont());
  const QFontMetrics m(p.font());
  const int titleH = m.height();
  // The row height, w and s repeat the sums in LegendRect; change both together or the rows no
  // longer fit the box.
  const int R = std::max(titleH, 2 * kLegendSymbolSize + 8);
  int w = 0;
  for (const LegendItem& it : legend_)
    w = std::max(w, m.horizontalAdvance(graph::fromDataText(it.text)));
  w += 3;
  const int s = 2 * kLegendSymbolSize + 2;
  // Centres symbol and text as one block: with width 62, s 10 and w 33 this is 9 + 5 = 14, and the
  // text starts 11 further right, at 25.
  const int symbolX = (legend.width() - s - w) / 2 + 4 + 1;
  p.setPen(text);
  const QString title = gui::FromWorksheet(legendTitle_);
  const int titleTop = legend.top() + f + 6;
  p.drawText(QRect(legend.left() + (legend.width() - m.horizontalAdvance(title)) / 2, titleTop,
                   m.horizontalAdvance(title), titleH),
             Qt::AlignLeft | Qt::AlignTop, title);
  // Rows taller than the text centre it: a text height of 14 in rows of 16 moves the first line
  // down by 1.
  int y = titleTop + titleH + 6 + (titleH < R ? (R - titleH) / 2 : 0);
  graph::QtCanvas canvas(p);
  const int symbol = kLegendSymbol[static_cast<std::size_t>(std::clamp(options_.symbolRow, 0, 4))];
  for (const LegendItem& it : legend_) {
    // Set again for each row because DrawSymbol draws through the same painter.
    p.setPen(text);
    p.setFont(LegendFont());
    const QString t = graph::fromDataText(it.text);
    p.drawText(QRect(legend.left() + symbolX + 4 + 7, y, m.horizontalAdvance(t), titleH),
               Qt::AlignLeft | Qt::AlignTop, t);
    graph::DrawSymbol(canvas, {legend.left() + symbolX, y + titleH / 2}, symbol, it.colour,
                      kLegendSymbolSize);
    y += R;
  }
  return out;
}

// Moves the legend or label under the first point by the distance to the second, and returns false
// when nothing there can be moved.
bool TOrdination3DForm::DragLabel(QPoint from, QPoint to) {
  if (!settings_->Graph3DOptions.AdjustableLabels) return false;
  std::string key;
  // The legend is tested first because it is painted over the labels.
  if (LegendRect().contains(from)) {
    key = "legend";
  } else {
    // The search runs on after a match, so where labels overlap the last one, painted on top, is
    // taken.
    for (const DrawnLabel& l : DrawnLabels())
      if (!l.key.empty() && l.rect.contains(from)) key = l.key;
  }
  if (key.empty()) return false;
  // A first drag starts from a zero offset and later ones add up: from (100, 50) to (120, 45) adds
  // (20, -5).
  dragOffsets_[key] += to - from;
  box_->update();
  return true;
}

void TOrdination3DForm::PaintBoxMouseMove(int x, int y) {
  if (!dragging_) return;
  const QPoint to(x, y);
  dragOffsets_[*dragging_] += to - dragFrom_;
  // Each move adds only the step since the last one; without this the earlier distance would be
  // counted again.
  dragFrom_ = to;
  box_->update();
}

}  // namespace fw::view3d

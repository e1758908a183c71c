// The one-way dendrogram picture on the recording canvas with a measurer of round
// numbers: the margins and scales worked out by hand, the tree's strokes, one printed
// page band, and the group coding with its legend.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "fenwix/graph/primitives.h"
#include "fenwix/graph/recording_canvas.h"
#include "fenwix/resultcore/dendrogram_view.h"
#include "fenwix/resultcore/group_coding.h"

namespace fw::resultcore {
namespace {

using graph::CanvasOp;
using graph::Point;

// Every character 6 pixels wide, every line 10 high, whatever the font.
class RoundMeasurer final : public graph::TextMeasurer {
 public:
  graph::Size textExtent(const graph::Font&, int, std::string_view text) const override {
    return {6 * static_cast<int>(text.size()), 10};
  }
};

// A B fuse at 0.5, C D at 1, then both at 12; leaves in the order A B C D.
dendro::Dendrogram FourItems() {
  dendro::Dendrogram d;
  d.title = "Four plots";
  d.tree.names = {"A", "B", "C", "D"};
  d.tree.fusions = {{0, 1, 0.5f}, {2, 3, 1.0f}, {0, 2, 12.0f}};
  d.tree.order = {0, 1, 2, 3};
  d.tree.minLevel = 0.5f;
  d.tree.maxLevel = 12.0f;
  return d;
}

// `n` items fused in turn onto item 0 at rising levels.
dendro::Dendrogram Chain(int n) {
  dendro::Dendrogram d;
  for (int i = 0; i < n; ++i) {
    d.tree.names.push_back(text::SheetText::fromBytes("U" + std::to_string(i)));
    d.tree.order.push_back(i);
    if (i > 0) d.tree.fusions.push_back({0, i, float(i)});
  }
  d.tree.minLevel = 1;
  d.tree.maxLevel = float(n - 1);
  return d;
}

struct Picture {
  RoundMeasurer measurer;
  model::TDendrogramOptions options;
  DendrogramFonts fonts = model::DefaultDendrogramFonts;
  DendrogramView view;
  DendrogramStyle Style() {
    DendrogramStyle s{&options, &fonts, &measurer, 96, {}, {}};
    for (int g = 0; g < 32; ++g) s.SymbolOrder[std::size_t(g)] = s.ColorOrder[std::size_t(g)] = g;
    return s;
  }
  std::vector<graph::RecordedOp> Draw(bool bw = false, std::optional<PageBand> band = {}) {
    graph::RecordingCanvas c(measurer);
    view.PaintAndDraw(c, bw, band.has_value(), band);
    return c.drawOps();
  }
};

std::vector<graph::RecordedOp> Texts(const std::vector<graph::RecordedOp>& ops) {
  std::vector<graph::RecordedOp> t;
  for (const auto& op : ops)
    if (op.op == CanvasOp::TextOut) t.push_back(op);
  return t;
}

TEST(DendrogramLevelText, ZeroAndOneDigitAfterThePoint) {
  const std::pair<float, const char*> cases[] = {{0.0f, "0"},           {12.0f, "1.2E+01"},
                                                 {10.0f, "1E+01"},      {0.5f, "5E-01"},
                                                 {0.12345f, "1.2E-01"}, {-1.5f, "-1.5E+00"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(DendrogramLevelText(v), text) << v;
}

TEST(DendrogramView, MarginsScalesAndTreeAsWorkedOutByHand) {
  Picture p;
  p.view.SetDendrogram(FourItems());
  p.view.Layout(400, p.Style());
  const DendrogramLayout& L = p.view.GetLayout();
  ASSERT_TRUE(L.Valid);
  // Left: the label column (6 + 12) widened to half "5E-01" + 6; right: half "1.2E+01" + 6.
  EXPECT_EQ(L.LeftMargin, 21);
  EXPECT_EQ(L.RightMargin, 27);
  EXPECT_EQ(L.ScaleBand, 16);
  EXPECT_EQ(L.TopMargin, 6 + 22 + 32 + 32);  // title, distance scale, information scale
  EXPECT_EQ(L.Height, 10 * 3 + 92 + 10 + 6);
  EXPECT_EQ(L.ScaleWidth, 352);

  const std::vector<FusionStrokes> s = p.view.Strokes();
  ASSERT_EQ(s.size(), 3u);
  // A and B at the lowest level: the arms have no length, the bar joins rows 97 and 107.
  EXPECT_EQ(s[0].strokes[1].from, (Point{21, 97}));
  EXPECT_EQ(s[0].strokes[1].to, (Point{21, 107}));
  EXPECT_EQ(s[0].node, (Point{21, 102}));
  // C and D at 1: 0.5 / 11.5 of 352 pixels is 15.3.
  EXPECT_EQ(s[1].node, (Point{36, 122}));
  // The root at the scale's right end joins the two nodes.
  EXPECT_EQ(s[2].strokes[0].from, (Point{21, 102}));
  EXPECT_EQ(s[2].strokes[0].to, (Point{373, 102}));
  EXPECT_EQ(s[2].strokes[2].from, (Point{36, 122}));
  EXPECT_EQ(s[2].strokes[1].to, (Point{373, 122}));

  // The scale labels: the levels at the even ticks, the last exactly the maximum.
  std::vector<std::string> texts;
  for (const auto& op : Texts(p.Draw())) texts.push_back(op.text);
  const std::vector<std::string> head{"Four plots",
                                      kDistanceScaleTitle,
                                      kInformationScaleTitle,
                                      "5E-01",
                                      "100",
                                      "3.4E+00",
                                      "75",
                                      "6.3E+00",
                                      "50",
                                      "9.1E+00",
                                      "25",
                                      "1.2E+01",
                                      "0",
                                      "A",
                                      "B",
                                      "C",
                                      "D"};
  EXPECT_EQ(texts, head);
}

// Fusion levels whose unit is far from 1 (x 1e-30 .. 2e37, the root at 2.4e38): the
// same strokes as the unscaled tree, and scale labels that read the scaled levels.
TEST(DendrogramView, LevelsAtAnyUnit) {
  Picture base;
  base.view.SetDendrogram(FourItems());
  base.view.Layout(400, base.Style());
  const std::vector<FusionStrokes> want = base.view.Strokes();
  const std::pair<float, int> units[] = {
      {1e-30f, -30}, {1e-6f, -6}, {1e6f, 6}, {1e30f, 30}, {2e37f, 37}};
  for (const auto& [scale, decade] : units) {
    SCOPED_TRACE(decade);
    Picture p;
    dendro::Dendrogram d = FourItems();
    for (auto& f : d.tree.fusions) f.level *= scale;
    d.tree.minLevel *= scale;
    d.tree.maxLevel *= scale;
    p.view.SetDendrogram(d);
    p.view.Layout(400, p.Style());
    ASSERT_TRUE(p.view.GetLayout().Valid);
    const std::vector<FusionStrokes> got = p.view.Strokes();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t f = 0; f < got.size(); ++f) {
      EXPECT_EQ(got[f].node.x, want[f].node.x) << f;
      EXPECT_EQ(got[f].node.y, want[f].node.y) << f;
    }
    // The distance scale's first and last labels: 0.5 and 12 in the scaled unit.
    std::vector<std::string> levels;
    for (const auto& op : Texts(p.Draw()))
      if (op.text.find('E') != std::string::npos) levels.push_back(op.text);
    ASSERT_EQ(levels.size(), 5u);
    for (const auto& [text, value] :
         {std::pair{levels.front(), 0.5}, std::pair{levels.back(), 12.0}}) {
      double v = 0;
      const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      ASSERT_EQ(ec, std::errc()) << text;
      EXPECT_NEAR(v / scale, value, 0.1 * value) << text;
    }
  }
}

// A dendrogram file of four items A B C D as the cluster engine writes it: A B fuse at
// `ab`, C D at `cd`, both at `root`; the leaves in the order A B C D.
std::string FourItemFile(float ab, float cd, float root) {
  std::string text = "Dendprep\r\n" + dendro::textRecord("Far levels", 80) + "\r\n" +
                     dendro::countRecord(4) + "\r\n";
  for (const char* n : {"A", "B", "C", "D"}) text += dendro::nameRecord(n) + "\r\n";
  text += dendro::fusionRecord(1, 2, ab) + "\r\n" + dendro::fusionRecord(3, 4, cd) + "\r\n" +
          dendro::fusionRecord(1, 3, root) + "\r\n";
  for (int e : {2, 3, 4, -4}) text += dendro::chainRecord(e) + "\r\n";
  return text;
}

// The distance scale's five labels (drawn after its title), read back as numbers.
std::vector<double> ScaleLevels(Picture& p) {
  const std::vector<graph::RecordedOp> texts = Texts(p.Draw());
  std::size_t at = 0;
  while (at < texts.size() && texts[at].text != kDistanceScaleTitle) ++at;
  std::vector<double> levels;
  for (std::size_t k = at + 1; k < texts.size() && k <= at + 5; ++k) {
    const std::string& t = texts[k].text;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    EXPECT_TRUE(ec == std::errc() && ptr == t.data() + t.size()) << t;
    levels.push_back(v);
  }
  return levels;
}

// Files whose levels lie near both ends of single precision (-3e38 .. 3e38, a spread of
// 6e38 that single precision cannot hold) and near 1e-30: each fusion stands where its
// share of the spread puts it, and the scale reads finite levels rising from the lowest
// to the highest. A level beyond single precision is refused with the file's line.
TEST(DendrogramView, LevelsNearTheEndsOfSinglePrecision) {
  const struct {
    float ab, cd, root;
  } files[] = {{-3e38f, 1e38f, 3e38f},
               {-3.4e38f, -3.3e38f, 3.4e38f},
               {1e-30f, 3e-30f, 4e-30f},
               {-2e-30f, 1e-30f, 1e-30f}};
  for (const auto& f : files) {
    SCOPED_TRACE(testing::Message() << f.ab << " " << f.cd << " " << f.root);
    dendro::Dendrogram d;
    ASSERT_TRUE(dendro::parseDendrogram(FourItemFile(f.ab, f.cd, f.root), d));
    Picture p;
    p.options.InformationScale = false;
    p.view.SetDendrogram(d);
    p.view.Layout(400, p.Style());
    const DendrogramLayout& L = p.view.GetLayout();
    ASSERT_TRUE(L.Valid);
    // By hand: x = left margin + round((level - lowest) / spread x scale width).
    const double lo = d.tree.minLevel, spread = double(d.tree.maxLevel) - lo;
    const std::vector<FusionStrokes> s = p.view.Strokes();
    ASSERT_EQ(s.size(), 3u);
    const float levels[] = {f.ab, f.cd, f.root};
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_EQ(s[k].node.x,
                L.LeftMargin + std::lround((double(levels[k]) - lo) / spread * L.ScaleWidth))
          << k;
    EXPECT_EQ(s[2].node.x, L.LeftMargin + L.ScaleWidth);

    const std::vector<double> scale = ScaleLevels(p);
    ASSERT_EQ(scale.size(), 5u);
    for (std::size_t k = 0; k < scale.size(); ++k) {
      EXPECT_TRUE(std::isfinite(scale[k])) << k;
      // Two digits: each label within half a unit of its second digit of the level.
      const double want = lo + spread * double(k) / 4;
      EXPECT_NEAR(scale[k], want, 0.05 * std::fabs(want) + 1e-9 * spread) << k;
      if (k > 0) {
        EXPECT_LT(scale[k - 1], scale[k]) << k;
      }
    }
    for (const auto& op : Texts(p.Draw()))
      for (const char* bad : {"INF", "NAN", "inf", "nan"})
        EXPECT_EQ(op.text.find(bad), std::string::npos) << op.text;
  }
  dendro::Dendrogram beyond;
  const std::string text = FourItemFile(-3e38f, 1e38f, 3e38f);
  std::string far = text;
  far.replace(far.find("0.30000E+39"), 11, "0.35000E+39");
  const dendro::ReadOutcome r = dendro::parseDendrogram(far, beyond);
  EXPECT_EQ(r.status, dendro::ReadStatus::Invalid);
  EXPECT_EQ(dendro::dendrogramMessage("FAR.DEN", r),
            "FAR.DEN invalid dendrogram file. Error in line 10");
}

TEST(DendrogramView, EqualLevelsDrawEveryFusionAtTheLeaves) {
  Picture p;
  dendro::Dendrogram d = FourItems();
  for (auto& f : d.tree.fusions) f.level = 2;
  d.tree.minLevel = d.tree.maxLevel = 2;
  p.view.SetDendrogram(d);
  EXPECT_EQ(p.view.LevelRange(), 1.0f);
  p.view.Layout(400, p.Style());
  for (const FusionStrokes& f : p.view.Strokes())
    EXPECT_EQ(f.node.x, p.view.GetLayout().LeftMargin);
}

// The items' names are the worksheet's Windows-1252 bytes as the engine wrote them: drawn as
// their letters, and a name whose bytes happen to read as UTF-8 ("\xC3\xA9" is "\u00C3\u00A9")
// as the worksheet's letters too, not as another character.
TEST(DendrogramView, NamesAreDrawnAsTheWorksheetsLetters) {
  Picture p;
  dendro::Dendrogram d = FourItems();
  d.tree.names = {"Pl\xF6t1", "\xC3\xA9t\xC3\xA9",
                  "Esp\xE8"
                  "ces",
                  "D"};
  p.view.SetDendrogram(d);
  p.view.Layout(400, p.Style());
  std::vector<std::string> drawn;
  for (const graph::RecordedOp& op : Texts(p.Draw())) drawn.push_back(op.text);
  for (const char* shown : {"Pl\xC3\xB6t1", "\xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9",
                            "Esp\xC3\xA8"
                            "ces"})
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), shown), drawn.end()) << shown;
}

TEST(DendrogramView, APrintedPageHoldsItsBandOfItemsAndTheHeadOnlyOnTheFirst) {
  Picture p;
  p.options.ClusterTitle = p.options.DistanceScale = p.options.InformationScale = false;
  p.view.SetDendrogram(Chain(98));
  p.view.Layout(300, p.Style());
  const DendrogramLayout& L = p.view.GetLayout();
  EXPECT_EQ(L.TopMargin, 6);
  EXPECT_EQ(L.Height, 10 * 97 + 6 + 10 + 6);  // 992 pixels
  const int h = PageHeightOf(L.Height, 3);
  EXPECT_EQ(h, 331);
  EXPECT_EQ(PageHeightOf(1000, 3), 334);
  EXPECT_EQ(PageHeightOf(999, 3), 333);

  // Page 2: labels whose tops lie in [331 - 5, 662), drawn less 331.
  const auto page2 = p.Draw(false, PageBand{h, 2 * h});
  std::vector<int> tops;
  for (const auto& op : Texts(page2)) tops.push_back(op.points[0].y + h);
  ASSERT_FALSE(tops.empty());
  EXPECT_EQ(tops.front(), 326);  // row 32 starts half a label above the band
  EXPECT_EQ(Texts(page2).front().text, "U32");
  EXPECT_EQ(tops.back(), 656);
  for (const auto& op : page2)
    if (op.op == CanvasOp::LineTo)
      for (const Point& q : op.points) {
        EXPECT_GE(q.y, 0);
        EXPECT_LE(q.y, h);
      }
  // Every page together draws each label once.
  std::size_t labels = 0;
  for (int i = 0; i < 3; ++i) labels += Texts(p.Draw(false, PageBand{i * h, (i + 1) * h})).size();
  EXPECT_GE(labels, 98u);

  // The head goes on the first page only.
  p.options.DistanceScale = true;
  p.view.Layout(300, p.Style());
  auto has = [](const std::vector<graph::RecordedOp>& ops, const char* text) {
    for (const auto& op : ops)
      if (op.op == CanvasOp::TextOut && op.text == text) return true;
    return false;
  };
  const int h2 = PageHeightOf(p.view.GetLayout().Height, 3);
  EXPECT_TRUE(has(p.Draw(false, PageBand{0, h2}), kDistanceScaleTitle));
  EXPECT_FALSE(has(p.Draw(false, PageBand{h2, 2 * h2}), kDistanceScaleTitle));
}

TEST(GroupCoding, GroupsByAscendingValueCaptionsAndTheLimit) {
  const std::vector<graph::MatrixRow> rows{{5, 2}, {5, 1}, {5, 2}, {5, 3}};
  const std::optional<GroupCoding> g = MakeGroupCoding(rows, 1, 4, "Site");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->ColorList, (std::vector<int>{1, 0, 1, 2}));
  ASSERT_EQ(g->Categories.size(), 3u);
  const std::pair<const char*, int> expected[] = {{"1", 1}, {"2", 0}, {"3", 3}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(g->Categories[i].Caption, expected[i].first);
    EXPECT_EQ(g->Categories[i].FirstRow, expected[i].second);
  }
  EXPECT_EQ(GroupCaption(2.5f), "2.5");
  EXPECT_EQ(GroupCaption(0.1f), "0.100000001490116");
  EXPECT_EQ(GroupCaption(-40.0f), "-40");

  std::vector<graph::MatrixRow> many;
  for (int i = 0; i < 33; ++i) many.push_back({float(i)});
  EXPECT_FALSE(MakeGroupCoding(many, 0, 33, "Plot"));
  EXPECT_TRUE(MakeGroupCoding(many, 0, 32, "Plot"));
}

TEST(GroupCoding, ItemColoursSymbolsAndTheLegend) {
  Picture p;
  dendro::Dendrogram d = FourItems();
  p.view.SetDendrogram(d);
  const std::vector<graph::MatrixRow> rows{{2}, {1}, {2}, {3}};
  p.view.SetGroupCoding(MakeGroupCoding(rows, 0, 4, "Group"));
  p.options.Legend.WeightLegendFrame = 1;
  p.options.LegendOrientation = 0;
  p.view.Layout(400, p.Style());
  const DendrogramLayout& L = p.view.GetLayout();
  ASSERT_TRUE(L.LegendShown);
  // Vertical, no symbols, frame 1: title "Group" is 30 wide; box 1 + 30 + 12 by 2 + 30 + 10 + 18.
  EXPECT_EQ(L.Legend.Box, (graph::Rect{400 - 6 - 43, 98, 400 - 6, 158}));
  EXPECT_EQ(L.Legend.Title.Box.left, 351 + 6);
  EXPECT_EQ(L.Legend.Title.Box.top, 98 + 1 + 6);
  ASSERT_EQ(L.Legend.Labels.size(), 3u);
  EXPECT_EQ(L.Legend.Labels[0].Box.left, 351 + 18);
  EXPECT_EQ(L.Legend.Labels[0].Box.top, 105 + 16);
  EXPECT_EQ(L.Legend.Labels[2].Box.top, 121 + 20);

  const GroupStyle g = p.view.Groups();
  auto colourOf = [&](const std::vector<graph::RecordedOp>& ops, const std::string& text) {
    for (const auto& op : ops)
      if (op.op == CanvasOp::TextOut && op.text == text) return op.font.color;
    return graph::Color{1, 2, 3};
  };
  const graph::Color black = graph::ForegroundColor(graph::GraphBackground::White);
  // Item A (row 0) has the value 2: group 1.
  auto ops = p.Draw();
  EXPECT_EQ(colourOf(ops, "A"), graph::PaletteColor(1, false, g.Background));
  EXPECT_EQ(colourOf(ops, "B"), graph::PaletteColor(0, false, g.Background));
  EXPECT_EQ(colourOf(ops, "3"), graph::PaletteColor(2, false, g.Background));
  // Black and white: every text in the foreground colour.
  ops = p.Draw(true);
  EXPECT_EQ(colourOf(ops, "A"), black);
  EXPECT_EQ(colourOf(ops, "3"), black);
  // Symbol coding: the captions in the foreground colour, the symbols in the groups'.
  p.options.SymbolCode = true;
  p.view.Layout(400, p.Style());
  ops = p.Draw();
  EXPECT_EQ(colourOf(ops, "3"), black);
  EXPECT_EQ(colourOf(ops, "A"), graph::PaletteColor(1, false, g.Background));
  // Colour coding off: the items in the foreground colour.
  p.options.ColorCode = false;
  p.view.Layout(400, p.Style());
  EXPECT_EQ(colourOf(p.Draw(), "A"), black);
  // Neither coding: no legend.
  p.options.SymbolCode = false;
  p.view.Layout(400, p.Style());
  EXPECT_FALSE(p.view.GetLayout().LegendShown);
}

}  // namespace
}  // namespace fw::resultcore

// The isotropic rule: one scale on both axes, the smaller one, worked out by hand.
#include "fenwix/graph/isotropic.h"

#include <gtest/gtest.h>

namespace fw::graph {
namespace {

TEST(Isotropic, TheAxisWithTheLargerScaleShrinksToTheOther) {
  struct Case {
    const char* name;
    Size window, viewport, expected;
  };
  const Case cases[] = {
      {"equal scales stay", {200, 100}, {400, 200}, {400, 200}},
      {"height shrinks", {200, 100}, {400, 400}, {400, 200}},
      {"width shrinks", {200, 100}, {1000, 300}, {600, 300}},
      {"rounded to nearest", {7, 3}, {10, 2}, {5, 2}},
      {"halves away from zero", {4, 1}, {2, 5}, {2, 1}},
      {"sign of a flipped axis kept", {200, 100}, {400, -400}, {400, -200}},
      {"zero window extent leaves the viewport", {0, 100}, {400, 400}, {400, 400}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsotropicViewportExtent(c.window, c.viewport), c.expected) << c.name;
  const Mapping m = IsotropicMapping({6, 6}, {200, 100}, {3, 4}, {400, 400});
  EXPECT_EQ(m, (Mapping{{6, 6}, {200, 100}, {3, 4}, {400, 200}}));
}

TEST(Isotropic, APrintedPictureIsCentredByThePositionPercentages) {
  // A 300 x 100 picture on a 1000 x 1000 page at 60 %: asked 600 x 600, kept 600 x 200;
  // free 400 x 800, half of each at 50 %, all of it at 100 %.
  const Mapping centred = IsotropicPageMapping({300, 100}, 1000, 1000, 60, 50, 50);
  EXPECT_EQ(centred.viewportExt, (Size{600, 200}));
  EXPECT_EQ(centred.viewportOrg, (Point{200, 400}));
  EXPECT_EQ(centred.windowExt, (Size{300, 100}));
  const Mapping corner = IsotropicPageMapping({300, 100}, 1000, 1000, 60, 0, 100);
  EXPECT_EQ(corner.viewportOrg, (Point{0, 800}));
}

}  // namespace
}  // namespace fw::graph

// The isotropic mapping of the graphs whose pictures keep their shape on any output
// (the distributions plot and the scatterplot matrix): one scale on both axes, the
// smaller of the two that the window and viewport extents ask for, as a drawing
// surface in isotropic mode applies it; and the placement of such a picture on a
// printed page by the page-setup percentages.
#pragma once

#include "fenwix/graph/canvas.h"

namespace fw::graph {

// The viewport extent that the isotropic rule leaves: the axis with the larger scale is
// shrunk to the other's scale (rounded to nearest), keeping its sign. A zero window
// extent on an axis leaves the viewport as asked.
Size IsotropicViewportExtent(Size windowExt, Size viewportExt);

// The mapping of a picture whose logical window runs from `windowOrg` over `windowExt`,
// drawn at `viewportOrg` over at most `viewportExt` under the isotropic rule.
Mapping IsotropicMapping(Point windowOrg, Size windowExt, Point viewportOrg, Size viewportExt);

// A picture of `picture` logical units printed on a page of `pageWidth` x `pageHeight`
// device pixels: the viewport asked is `sizePercent` of the page on each axis, the
// isotropic rule shrinks it, and the free space is shared by the position percentages
// (0 at the left or top, 100 at the right or bottom).
Mapping IsotropicPageMapping(Size picture, int pageWidth, int pageHeight, int sizePercent,
                             int leftPercent, int topPercent);

}  // namespace fw::graph

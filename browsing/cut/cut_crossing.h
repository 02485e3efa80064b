#pragma once
// Where the cut crosses a surface edge, and the surface's colours there: the
// one computation behind the clipped surface's new vertices, its cut
// outlines and the cut face's outline points. They must meet exactly (any
// rounding apart opens a crack between the clipped surface and the cut
// face), so none of them interpolates on its own.
//
// Reads the edge's cutT (browsing/cut/cut_distances.h): the crossing lies at
// start + cutT (end - start) of the edge's first halfedge, computed as
// cutT end + (1 - cutT) start, for the point and both colours alike.

#include "modeling/mesh0.h"

struct CutCrossing {
    Tamb::Vec3d point;
    Tamb::Vec3d frontColor;
    Tamb::Vec3d backColor;
};

// Meaningful only where the edge crosses the cut (crossesCut).
CutCrossing cut_crossing(const Mesh0& mesh, Mesh0::EdgeHandle e);

#pragma once
// The cut face triangulated part by part, so that a part's face is its own:
// what else the scene holds (a part far away) changes none of its points.
// One triangulation of everything would not give that: its grid of snapped
// coordinates, its point budget and its step down to a smaller angle are
// the whole input's, and the refinement takes equally bad triangles in an
// order that depends on all of them.
//
// A part is a set of outline loops whose boxes in cut coordinates overlap,
// directly or through other loops of the part (nested outlines, outlines of
// touching surfaces); parts therefore lie apart, and none encloses another,
// so the triangulation of each is the one of the whole restricted to it.
// A point on no segment (a merged outline point, a wedge axis point) goes to
// the first part whose box holds it, and is left out of every triangulation
// otherwise (it would lie outside every outline).

#include <string>
#include <vector>

#include "browsing/cut/cut_triangulation.h"
#include "browsing/cut/pslg_triangulation.h"

struct CutFacePart {
    // Input point indices, ascending.
    std::vector<int> points;
    // Input segment indices, ascending.
    std::vector<int> segments;
};

// The parts of tri's input, ordered by their first segment.
std::vector<CutFacePart> cut_face_parts(const CutTriangulation& tri);

// Triangulates every part with its own budget of at most 8 points per
// distinct outline point (the first cutVertexCount input points), and joins
// the results under triangulate_pslg's contract: every input point first,
// bit-identical, then the new points part after part; the markers are tri's
// segment markers. The minimum angle is the smallest a part reached, the
// longest edge the longest a part was spread to. Input without segments is
// triangulated as a whole. False, with the reason in error and result
// untouched, when the input is refused or a part fails.
bool triangulate_cut_parts(const CutTriangulation& tri, PslgTriangulation& result,
                           std::string& error);

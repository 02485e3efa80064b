#pragma once
// Chains line segments between numbered points into polylines: the cut
// outlines of a clipped surface and the crease of a wedge cut.
//
// The order is fixed, so that a cut repeated gives the same lines: while
// segments remain, the last one left seeds a chain, its first point the front
// end H and its second the back end F. Then the front and the back take one
// step in turn, each taking the first remaining segment (in list order) that
// holds its end and moving the end to that segment's other point, until no
// segment continues it; reaching the other end closes the chain. The
// polyline is the back points in reverse order followed by the front points,
// so a closed chain lists every point once and an open one runs end to end.
// Consecutive points at the same place (a cut through a mesh vertex) are
// listed once.
//
// Linear time: every point keeps its segments in list order, and a used
// segment is only skipped over once.

#include <array>
#include <vector>

#include "util/polyline.h"
#include "util/vector.h"

// A segment between points[a] and points[b].
using ChainSegment = std::array<int, 2>;

// Appends one polyline per chain to lines. Every index must be in
// 0 .. points.size() - 1; a segment with an index outside is ignored.
void chain_segments(const std::vector<ChainSegment>& segments, const std::vector<Tamb::Vec3d>& points,
                    std::vector<Tamb::Polyline3d>& lines);

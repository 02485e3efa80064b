#pragma once
// The sweeps that turn a layer's profiles into its level-set mesh.
//
// Frame: y up, the layer's axis is the y axis; the horizontal direction at
// angle alpha (radians, from +z towards +x) is (sin alpha, 0, cos alpha).
// The vertical profile holds (r, y) points; the horizontal profile (r, theta)
// samples for sweep_profile and (r, t) samples for the wedge sweeps, t the
// relative position in the wedge [a0, a1] (0 at a0, 1 at a1).
//
// The vertex and face order is a file format (Step 3 files store one value
// per vertex by index), so it is fixed:
//   - vertices: the rings from the bottom up, each in horizontal profile
//     order; then the bottom apex (or cap), then the top one;
//   - faces: for each pair of consecutive rings p, c and ring position j with
//     next position k, (p_j, p_k, c_j) then (c_j, p_k, c_k), strip by strip
//     from the bottom; then the bottom fan, then the top fan.
// Every vertex starts with value 100, twin -1 and tag 0 unless said below.
// Face normals, then vertex normals ("f:normals", "v:normals") are computed.
//
// Inputs that cannot give a surface (too few points, a reference radius of 0,
// a section that does not cross the wedge middle twice, non-finite numbers)
// print one line and give an empty mesh instead of non-finite vertices.

#include "modeling/layer.h"
#include "modeling/mesh4.h"
#include "util/polyline.h"

// The whole surface of revolution: closed rings, scaled by r_i / r_0 with r_0
// the radius of the first horizontal sample. A vertical profile end with r
// exactly 0 becomes an apex closing that end. No twins, no tags.
// Needs at least 3 horizontal samples and one ring.
Mesh4 sweep_profile(const Tamb::Polyline2d& horizontalProfile, const Layer& layer);

// One wedge of a folded revolution between the angles a0 < a1: open rings,
// scaled by the sample at index floor(n_h / 2). The first and last vertex of
// each ring are twins; the bottom apex has tag 1, the top apex tag 2; the
// seam edges are paired by link_twin_edges. ringSize is n_h - 1 (quads per
// strip). Needs at least 3 horizontal samples (with 2, a ring edge would be
// its own twin) and one ring.
Mesh4 sweep_profile_wedge(const Tamb::Polyline2d& horizontalProfile, const Layer& layer, double a0,
                          double a1);

// The closed tube of a closed vertical section inside the wedge [a0, a1]. The
// section is split at its first lowest and first highest point into a forward
// and a backward chain, resampled to one count N; ring i (1 .. N - 2) lies
// around the chord from the backward to the forward chain point at the middle
// angle. The horizontal section's chord between its crossings of t = 0.5 (the
// first found and the last) is laid onto that chord. Caps at the lowest and
// highest point; no twins, no tags. Needs a vertical section of at least 3
// points at two heights and a horizontal one of at least 3 samples that
// crosses the middle at two different points.
Mesh4 sweep_section_wedge(const Tamb::Polyline2d& horizontalProfile, const Layer& layer, double a0,
                          double a1);

#pragma once
// The distance pass of a cut: every surface vertex gets its signed distance
// to the cut (cutDistance), every surface edge whether the cut crosses it
// (crossesCut: exactly one end kept) and where (cutT: the cut passes through
// start + cutT (end - start) of the edge's first halfedge; meaningful only
// where it crosses). A distance that is not a number is not kept and no edge
// crosses at it.
//
// A point on the cut measures 0, and the sign of that zero says on which
// side it lies, as each mode's inside test has it: +0.0 on a slab bound,
// which belongs to the slab, -0.0 on a wedge bound or the freeform line,
// which lie outside. The pass writes every zero with its mode's sign, so
// a wedge bound through a row of vertices keeps none of them; what remains
// there is only where kept neighbours reach the row, through crossings at
// cutT exactly 0 or 1.
//
// A vertex a rounding error off the cut (as where a plane meets a vertex
// computed with sin(pi) ~ 1e-16) is put on it: distance 0 when some edge to
// the other side would cross within 1e-9 of the edge's length from it. The
// clipped surface and the cut face then meet at the vertex itself instead of
// at cut points 1e-17 apart, which make slivers that face either way.

#include <cmath>

class Scene;
struct CutContext;

// The one rule for the kept side, shared by the distances and the clipping.
inline bool is_kept(double distance) { return distance > 0.0 || (distance == 0.0 && !std::signbit(distance)); }

void compute_cut_distances(Scene& scene, CutContext& cut);

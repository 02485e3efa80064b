#pragma once
// The distance pass of a cut: every surface vertex gets its signed distance
// to the cut (cutDistance), every surface edge whether the cut crosses it
// (crossesCut: exactly one end kept, kept meaning distance >= 0, -0.0
// included) and where (cutT: the cut passes through start + cutT (end -
// start) of the edge's first halfedge; meaningful only where it crosses). A
// distance that is not a number is not kept and no edge crosses at it.

class Scene;
struct CutContext;

// The one rule for the kept side, shared by the distances and the clipping.
inline bool is_kept(double distance) { return distance >= 0.0; }

void compute_cut_distances(Scene& scene, CutContext& cut);

#pragma once
// The crease of a wedge cut: where the cut face's half-plane at wedge_begin
// (cut coordinate u < 0) meets the one at wedge_end (u > 0), on the faces
// that are drawn.

#include <vector>

#include "util/polyline.h"

class Scene;

// Segments: for every cutMesh face in index order whose cut-face face has a
// region naming a visible Surface, the first two of its edges (walking from
// the face's halfedge) whose end points' u have a product below 0. The point
// of such an edge, with P0, u0 at the vertex its first halfedge points to and
// P1, u1 at the other, is (1 - t) P1 + t P0, t = u1 / (u1 - u0). The chains
// (browsing/cut/outline_chaining.h) are appended to lines.
void extract_wedge_crease(const Scene& scene, std::vector<Tamb::Polyline3d>& lines);

// The scene's: appended to the renderer's feature lines.
void extract_wedge_crease(Scene& scene);

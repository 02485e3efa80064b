#pragma once
// A surface clipped to the kept side of the cut, and its cut outlines.
//
// Reads the cut data of the surface mesh (browsing/cut/cut_distances.h): a vertex
// is kept by is_kept, the same rule that decides which edges cross, so every
// face keeps 0, 3 or 4 corners and an outline face has 0 or 2 crossing
// edges. A crossing at an end (cutT exactly 0 or 1: a vertex on the cut)
// takes that end's vertex instead of a new one at the same place, one per
// end, so the clipped mesh stays connected along vertices on the cut and
// gets no triangle of zero area from them.

#include <vector>

#include "util/polyline.h"

class Mesh0;
class Mesh3;
class Scene;
struct Surface;

// Rebuilds clipped (clip_mesh) and, for an outermost, hole or two-sided
// mesh, appends its cut outlines to lines (append_cut_outlines).
void clip_surface(Mesh3& clipped, const Mesh0& mesh, std::vector<Tamb::Polyline3d>& lines);

// The scene's surface: its outlines go to the renderer's feature lines.
void clip_surface(Mesh3& clipped, const Surface& surface, Scene& scene);

// Rebuilds clipped: first the kept vertices in index order, then one vertex
// per crossing edge in index order at its cut_crossing, point and colours
// (browsing/cut/cut_crossing.h; an end's own vertex at cutT 0 or 1); then,
// face by face, the kept polygon (walking from the face's halfedge: each
// kept start vertex, then the edge's cut point if it crosses) as one
// triangle (c0, c1, c2) or two (c0, c1, c2), (c3, c0, c2), each turned to
// face like its source face. A triangle cut from its face
// with no area to speak of (height below 1e-12 of its longest edge) is left
// out, and so is a vertex no triangle uses. Face and vertex normals are
// current afterwards.
void clip_mesh(Mesh3& clipped, const Mesh0& mesh);

// Appends the cut outlines of mesh to lines (browsing/cut/outline_chaining.h):
// the points are the cut_crossing points of the crossing edges (the clipped
// mesh's), the segments one per face with two crossing edges, in face order,
// from the first crossing to the second in the face's halfedge order. A face
// the cut only touches at its vertices (its clipped polygon has no area)
// gives its segment only next to a face that keeps area, so no outline is
// drawn where nothing of the surface remains.
void append_cut_outlines(const Mesh0& mesh, std::vector<Tamb::Polyline3d>& lines);

// The surfaces whose cut outlines are drawn: outermost, holes, two-sided.
bool has_cut_outlines(const Mesh0& mesh);

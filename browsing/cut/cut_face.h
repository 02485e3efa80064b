#pragma once
// The triangulated cut face (the Scene's cutMesh): every surface edge the cut
// crosses gives an outline point, every crossed surface triangle an outline
// segment; the outline is triangulated in cut coordinates (browsing/
// cut_coordinates.h) and the new points are lifted back into 3D.
//
// cutMesh vertex i is output point i of the triangulation: the outline
// points first (one per crossing edge, surfaces and edges in index order),
// then, in wedge mode, the 50 axis points, then the new points.
// Needs the distances of compute_cut_distances. A cut that misses every
// surface, or a triangulation that fails, leaves cutMesh without faces.

#include "browsing/cut/cut_context.h"

class Scene;
class Mesh1;

// The points a wedge adds along its axis (u = 0), jittered sideways.
inline constexpr int WedgeAxisPoints = 50;

// Clears cutMesh, makes its vertices, collects the outline, merges its points
// that lie closer together than a tolerance, triangulates it
// and adds the faces; then builds the displayed cutFace with its sides,
// regions and colours (browsing/cut/cut_face_sides.h). False when there is no
// face (missed cut, failure); cutFace is then left as it was.
bool build_cut_face(const CutParam& param, Scene& scene, CutContext& cut);

// One cutMesh vertex per crossing surface edge, at its cut_crossing with its
// colours (browsing/cut/cut_crossing.h, as the clipped surfaces), and kind 1
// (one-sided surface or border edge) or 2; each edge's cutVertex names it
// (-1 where there is none).
void make_cut_vertices(Scene& scene, const CutParam& param);

// Resets tri and fills its input half: the cutMesh uv, one segment per
// surface face with exactly two crossing edges (its cut points in the order
// of the face's halfedges) with its source, and for a wedge the 50 axis
// points, drawn from the project's random source whether or not anything
// was cut (50 draws).
void collect_cut_segments(CutContext& cut, Scene& scene, const CutParam& param);

// Merges the outline points closer together than their surface's merging
// tolerance (browsing/cut/outline_merging.h) in tri's input; prints a line with
// the count when there were any. Returns the count.
int merge_outline_points(CutContext& cut, const Scene& scene);

// Triangulates tri's input into its output half, part by part (browsing/
// cut_face_parts.h), with at most 8 points per distinct outline point of a
// part (browsing/cut/pslg_triangulation.h for what is given up first), and
// prints one line with the counts and the smallest minimum angle. On failure
// prints the reason, leaves the output half empty and returns false.
bool triangulate_cut(CutContext& cut);

// Adds the new points (on a segment by interpolation along it, inside by
// from_cut_uv) and every triangle (a, b, c) as the face (c, b, a). Prints
// "adding faces... " (no line end).
void add_cut_faces(Mesh1& cutMesh, CutContext& cut, const CutParam& param);

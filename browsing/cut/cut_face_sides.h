#pragma once
// From the triangulated cut face (the Scene's cutMesh) to the displayed one
// (cutFace): the last four steps of build_cut_face, in this order.
//
// Where the cut crosses a two-sided surface, the outline points are doubled
// (a front and a back copy at the same place) and every triangle takes the
// copy of the side its centroid lies on, so the displayed face shows the
// surface's front colour on one side of the outline and its back colour on
// the other. Each face gets a region: the closed surface on whose back side
// it lies (-1 for a hole), found at the outlines and spread over each
// connected piece of the face. Interior points are coloured by the Pmvc.
//
// Outline normals and directions are in cut coordinates (browsing/
// cut_coordinates.h); "front" is the side the surface's face normals point to.
// A cutMesh face whose cutFace face could not be added keeps cutFaceIndex -1;
// every reader of cutFaceIndex skips such faces.

#include "browsing/cut/cut_context.h"
#include "util/vector.h"

class Scene;

// Edge kinds, surfaces and 2D normals of the outline edges (from tri's output
// segments; a segment that is not a cutMesh edge is skipped), face centroids,
// and for every kind 2 vertex the normals, directions, offsets and surface of
// the kind 2 edges ending there, with wideFront. A normal is perpendicular to
// the input segment its edge is part of and turned towards the source face's
// normal as mapped into cut coordinates (cut_direction), so neither the
// edge's length nor the rounding of its ends can turn it round. A kind 2
// vertex that ends fewer than two outline edges gets wideFront 0.
void compute_segment_normals(CutContext& cut, Scene& scene, const CutParam& param);

// Builds cutFace (empty on entry) from cutMesh: a front copy of every vertex,
// a back copy of every kind 2 vertex, one face per cutMesh face made of the
// copies on its side, with the region found at its corners (-2 when none),
// and the edges' boundary flags. The side test at a kind 2 corner uses the
// first two outline edges; with one only, the corner is on the front side
// when the centroid is; with none, the point is not doubled there (front copy,
// no region).
void split_cut_sides(Scene& scene);

// Spreads the regions over each connected piece of cutFace, exactly as passes
// over the faces in index order would (a face at -2 takes the region of its
// first neighbour, in halfedge order, that has one; a region given in a pass is
// seen by later faces of the same pass; passes repeat until one changes
// nothing), printing one "." per such pass (no line end); faces never reached
// get 0. Runs in time linear in the face count.
void flood_fill_regions(Scene& scene);

// Colours the interior vertices of cutFace (onBoundary 0 and used by a face)
// with the Pmvc, after printing "computing colors with PMVC (N samples)".
// Outline copies keep the surface colours.
void compute_cut_colors(CutContext& cut, Scene& scene);

// Signed area of the triangle (o, a, b): positive when b lies to the left of
// the direction from o to a.
double cross2(const Tamb::Vec2d& o, const Tamb::Vec2d& a, const Tamb::Vec2d& b);

#pragma once
// The occluders of the silhouette renderer's visibility pass: the meshes that
// can hide a line, drawn as filled triangles. These issue geometry only (no
// colour, no state change besides a push and pop of the modelview matrix);
// the caller sets up the pass. The view's OpenGL context must be current.

#include "browsing/mesh2.h"
#include "browsing/mesh3.h"
#include "browsing/salad/placement.h"
#include "modeling/mesh0.h"

// All faces, in index order, as one GL_TRIANGLES batch.
void draw_surface_occluders(const Mesh0& mesh);
void draw_surface_occluders(const Mesh3& mesh);

// All faces whose region is not -1: those belong to no surface (a hole).
void draw_cut_face_occluders(const Mesh2& cutFace);

// The same under a placement: the modelview matrix is multiplied by
// glTranslated(translation), glScaled(scale, scale, scale) and
// glMultMatrixd(glRotation), in this order, inside the push and pop.
void draw_placed_mesh_occluders(const Placement& placement, const Mesh3& mesh);
// A piece's cut face under its placement, without region -1 faces.
void draw_piece_occluders(const Placement& placement, const Mesh2& cutFace);

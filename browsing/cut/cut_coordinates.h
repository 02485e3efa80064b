#pragma once
// Cut coordinates: a 2D parametrisation (u, v) of the cut surface of each
// mode, in which the cut face is triangulated, and its inverse.
//   x-slice (z, y), y-slice (x, z), z-slice (y, x); from_cut_uv puts the
//     point on the plane at slice_top.
//   wedge: (-rho, y) on the half-plane at wedge_begin, (+rho, y) on the one
//     at wedge_end (the nearer bound decides; a tie goes to wedge_end), the
//     y axis at u = 0; rho the distance to the axis.
//   freeform: on the fan of triangles (eye, fan[i], fan[i + 1]): u from 0 at
//     the stroke's start to 1 at its end, v = 0 on the chord between
//     neighbouring fan points and 1 at the eye; beyond the stroke's ends u
//     leaves [0, 1] and from_cut_uv extrapolates with the end triangle.
// The freeform eye is the camera of CutParam::build_freeform (its view).

#include "browsing/cut/cut_param.h"
#include "util/vector.h"

Tamb::Vec2d to_cut_uv(const Tamb::Vec3d& p, const CutParam& param);
Tamb::Vec3d from_cut_uv(const Tamb::Vec2d& uv, const CutParam& param);

// Where a direction d at the point p of the cut surface (cut coordinates uv)
// points in cut coordinates: the derivative of to_cut_uv along d. Exact for
// the slabs and the wedge (the half-plane of uv's sign, u = 0 taking the one
// at wedge_end), whatever the length of d; for the freeform cut a central
// difference over step (a length, > 0) along the unit direction of d.
Tamb::Vec2d cut_direction(const Tamb::Vec3d& p, const Tamb::Vec2d& uv, const Tamb::Vec3d& d,
                          double step, const CutParam& param);

// Weights w (w0 + w1 + w2 = s) minimising |w0 a + w1 b + w2 c - p|: for s = 1
// the affine coordinates of p's projection onto the plane of a, b, c.
// Measured from a, so that a small triangle far from the origin keeps its
// precision. (0, 0, 0) when a, b, c span no plane (collinear or coincident).
Tamb::Vec3d fan_barycentric(const Tamb::Vec3d& a, const Tamb::Vec3d& b, const Tamb::Vec3d& c,
                            const Tamb::Vec3d& p, double s);
// Weights (w0 + w1 = s) of the point on the line through a and b nearest to
// q; (0, 0) when a = b.
Tamb::Vec2d segment_barycentric(const Tamb::Vec2d& a, const Tamb::Vec2d& b, const Tamb::Vec2d& q,
                                double s);

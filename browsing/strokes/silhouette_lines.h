#pragma once
// Silhouette lines: the curves on a surface where it turns away from the eye,
// extracted per mesh as Polyline3d chains for the brush-stroke renderer.
//
// Each vertex gets silhouetteValue = ((eye - p) / |eye - p|) . n with n its
// vertex normal ("v:normals", which must be current; a mesh without them is
// treated as having zero normals and yields no line). An edge crosses the
// silhouette when the values at its ends have a strictly negative product (a
// zero or NaN product is no crossing); its silhouettePoint interpolates the
// zero linearly. Each face with a crossing edge gives one segment, and the
// segments are chained into polylines.
//
// A face with one crossing edge only (a vertex value exactly 0 or NaN) gives
// a segment whose second edge is -1: a chain that reaches it ends there, with
// no point for the missing edge and without being closed by it. Joining such
// segments through their -1 would glue unrelated faces together.
//
// Points are in the mesh's own (world) coordinates. Results are appended to
// lines; the mesh's silhouette fields are overwritten.

#include <functional>
#include <vector>

#include "browsing/mesh3.h"
#include "browsing/salad/placement.h"
#include "modeling/mesh0.h"
#include "util/polyline.h"
#include "util/vector.h"

// One face's crossing edges by edge index, in the order met on the face's
// halfedge loop from its halfedge; second is -1 when there is only one.
struct SilhouetteSegment {
    int first = -1;
    int second = -1;
};

void extract_silhouette_lines(Mesh0& mesh, const Tamb::Vec3d& eye, std::vector<Tamb::Polyline3d>& lines);
void extract_silhouette_lines(Mesh3& mesh, const Tamb::Vec3d& eye, std::vector<Tamb::Polyline3d>& lines);
// A placed mesh (a salad piece's surface): every point through
// placement.apply and every vertex normal through placement.rotate_vector
// first, so values, crossings and line points are in world coordinates.
void extract_silhouette_lines(const Placement& placement, Mesh3& mesh, const Tamb::Vec3d& eye,
                              std::vector<Tamb::Polyline3d>& lines);

// The chaining stage on its own. segments are in face order; edgePoint gives
// the silhouette point of an edge index. Until none is left, the last segment
// starts a chain; its front end (first edge) and back end (second edge) are
// then grown alternately, front first, each by the first remaining segment in
// list order that holds its edge, until both ends have ended or no segment is
// left. Reaching the other end's edge closes the chain. Each chain is appended
// as the back points reversed followed by the front points. Edge indices
// other than -1 must be non-negative.
void chain_silhouette_segments(const std::vector<SilhouetteSegment>& segments,
                               const std::function<Tamb::Vec3d(int edge)>& edgePoint,
                               std::vector<Tamb::Polyline3d>& lines);

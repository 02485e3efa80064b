/*
 * Reads the ends and cutT of the edge's first halfedge, then blends the point, front colour and
 * back colour with the same weights t and 1 - t. For example, t = 0.25 lands a quarter of the way
 * from a to b.
 */
#include "browsing/cut/cut_crossing.h"

CutCrossing cut_crossing(const Mesh0& mesh, Mesh0::EdgeHandle e) {
    const auto h0 = mesh.halfedge_handle(e, 0);
    const auto a = mesh.from_vertex_handle(h0);
    const auto b = mesh.to_vertex_handle(h0);
    const double t = mesh.data(e).cutT;
    return {t * toVec3d(mesh.point(b)) + (1.0 - t) * toVec3d(mesh.point(a)),
            t * mesh.data(b).frontColor + (1.0 - t) * mesh.data(a).frontColor,
            t * mesh.data(b).backColor + (1.0 - t) * mesh.data(a).backColor};
}

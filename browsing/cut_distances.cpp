#include "browsing/cut_distances.h"

#include <cmath>

#include "browsing/cut_context.h"
#include "browsing/scene.h"

void compute_cut_distances(Scene& scene, CutContext& cut) {
    const CutParam& param = cut.param;
    for (Surface& surface : scene.surfaces) {
        Mesh0& mesh = surface.mesh;
        for (const auto v : mesh.vertices())
            mesh.data(v).cutDistance = param.distance(toVec3d(mesh.point(v)));
        for (const auto e : mesh.edges()) {
            const auto h0 = mesh.halfedge_handle(e, 0);
            const double a = mesh.data(mesh.from_vertex_handle(h0)).cutDistance;
            const double b = mesh.data(mesh.to_vertex_handle(h0)).cutDistance;
            auto& data = mesh.data(e);
            // An unmeasurable end (a freeform point in the eye plane) has no
            // place for a cut point: not kept, and no crossing.
            data.crossesCut = !std::isnan(a) && !std::isnan(b) && is_kept(a) != is_kept(b);
            data.cutT = -(a / (b - a));
        }
    }
}

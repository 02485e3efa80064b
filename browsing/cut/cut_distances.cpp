#include "browsing/cut/cut_distances.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "browsing/cut/cut_context.h"
#include "browsing/scene.h"

namespace {

// A crossing closer than this (as a fraction of its edge) to an end is a
// rounding error of a point on the cut; far below a pixel for any edge.
constexpr double OnCutFraction = 1e-9;

bool crosses(double a, double b) { return !std::isnan(a) && !std::isnan(b) && is_kept(a) != is_kept(b); }

double crossing_parameter(double a, double b) { return -(a / (b - a)); }

// Puts every vertex within a rounding error of the cut exactly on it, at
// the zero onCut of the mode, as every vertex already at 0.
void snap_onto_cut(Mesh0& mesh, double onCut) {
    std::vector<bool> snapped(mesh.n_vertices(), false);
    for (const auto e : mesh.edges()) {
        const auto h0 = mesh.halfedge_handle(e, 0);
        const auto from = mesh.from_vertex_handle(h0);
        const auto to = mesh.to_vertex_handle(h0);
        const double a = mesh.data(from).cutDistance;
        const double b = mesh.data(to).cutDistance;
        if (!crosses(a, b))
            continue;
        const double t = crossing_parameter(a, b);
        if (t <= OnCutFraction)
            snapped[static_cast<std::size_t>(from.idx())] = true;
        if (t >= 1.0 - OnCutFraction)
            snapped[static_cast<std::size_t>(to.idx())] = true;
    }
    for (const auto v : mesh.vertices()) {
        double& d = mesh.data(v).cutDistance;
        if (snapped[static_cast<std::size_t>(v.idx())] || d == 0.0)
            d = onCut;
    }
}

} // namespace

void compute_cut_distances(Scene& scene, CutContext& cut) {
    const CutParam& param = cut.param;
    // The slabs keep their bounds; the wedge and the freeform cut keep
    // only what lies strictly inside.
    const bool slab = param.mode >= 1 && param.mode <= 3;
    const double onCut = slab ? 0.0 : -0.0;
    for (Surface& surface : scene.surfaces) {
        Mesh0& mesh = surface.mesh;
        for (const auto v : mesh.vertices())
            mesh.data(v).cutDistance = param.distance(toVec3d(mesh.point(v)));
        snap_onto_cut(mesh, onCut);
        for (const auto e : mesh.edges()) {
            const auto h0 = mesh.halfedge_handle(e, 0);
            const double a = mesh.data(mesh.from_vertex_handle(h0)).cutDistance;
            const double b = mesh.data(mesh.to_vertex_handle(h0)).cutDistance;
            auto& data = mesh.data(e);
            // An unmeasurable end (a freeform point in the eye plane) has no
            // place for a cut point: not kept, and no crossing.
            data.crossesCut = crosses(a, b);
            data.cutT = crossing_parameter(a, b);
        }
    }
}

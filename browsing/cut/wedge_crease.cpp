/*
 * Draws the crease of a wedge cut as polylines: on each cutMesh face that shows_crease accepts,
 * the edges whose two ends have u of opposite sign each give a point where u is zero, and a face
 * with two such edges gives one segment between them. Points are made once per edge and cached, so
 * neighbouring faces share them and chain_segments can join their segments into lines. Everything
 * is read from the scene; only lines grows.
 */
#include "browsing/cut/wedge_crease.h"

#include <cstddef>

#include "browsing/cut/outline_chaining.h"
#include "browsing/scene.h"

namespace {

// A face the crease is drawn on: its cut-face face exists (a failed add
// leaves none) and lies in a visible surface's region.
bool shows_crease(const Scene& scene, const Mesh1& cutMesh, Mesh1::FaceHandle f) {
    const int index = cutMesh.data(f).cutFaceIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= scene.cutFace.n_faces())
        return false;
    // The cut-face face's region indexes scene.surfaces; a negative or too large region draws no
    // crease.
    const int region = scene.cutFace.data(Mesh2::FaceHandle(index)).region;
    return region >= 0 && static_cast<std::size_t>(region) < scene.surfaces.size() &&
           scene.surfaces[static_cast<std::size_t>(region)].visible;
}

} // namespace

void extract_wedge_crease(const Scene& scene, std::vector<Tamb::Polyline3d>& lines) {
    const Mesh1& cutMesh = scene.cutMesh;
    // One point per cutMesh edge, -1 until made, so the two faces on an edge get the same chain
    // point.
    std::vector<int> pointOf(cutMesh.n_edges(), -1);
    std::vector<Tamb::Vec3d> points;
    std::vector<ChainSegment> segments;
    auto point_of = [&](Mesh1::EdgeHandle e) {
        int& p = pointOf[static_cast<std::size_t>(e.idx())];
        if (p < 0) {
            const auto v0 = cutMesh.to_vertex_handle(cutMesh.halfedge_handle(e, 0));
            const auto v1 = cutMesh.to_vertex_handle(cutMesh.halfedge_handle(e, 1));
            const double u0 = cutMesh.data(v0).uv[0];
            const double u1 = cutMesh.data(v1).uv[0];
            // u is taken as linear along the edge, and t is where it reaches zero going from v1 to
            // v0: u1 = 2, u0 = -1 gives t = 2/3 and the point P1/3 + 2 P0/3. Only edges with
            // opposite-signed u reach here, so u1 - u0 is never zero.
            const double t = u1 / (u1 - u0);
            p = static_cast<int>(points.size());
            points.push_back((1.0 - t) * toVec3d(cutMesh.point(v1)) + t * toVec3d(cutMesh.point(v0)));
        }
        return p;
    };
    for (const auto f : cutMesh.faces()) {
        if (!shows_crease(scene, cutMesh, f))
            continue;
        int ends[2] = {-1, -1};
        int found = 0;
        for (const auto h : cutMesh.fh_range(f)) {
            const double ua = cutMesh.data(cutMesh.from_vertex_handle(h)).uv[0];
            const double ub = cutMesh.data(cutMesh.to_vertex_handle(h)).uv[0];
            // A strict product test: an end with u exactly 0 gives no crossing on either of its
            // edges. A third crossing edge is ignored.
            if (ua * ub < 0.0 && found < 2)
                ends[found++] = point_of(cutMesh.edge_handle(h));
        }
        // A face with one crossing edge or none adds no segment.
        if (found == 2)
            segments.push_back({ends[0], ends[1]});
    }
    chain_segments(segments, points, lines);
}

void extract_wedge_crease(Scene& scene) { extract_wedge_crease(scene, scene.renderer.featureLines); }

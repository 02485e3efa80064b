/*
 * Clips a surface mesh against the current cut and traces the cut's outline, reading per-vertex
 * cutDistance and per-edge crossesCut and cutT, which must already be set. clip_mesh copies each
 * vertex that is_kept accepts. It then adds one vertex per crossing edge at its cutT, or reuses a
 * kept end vertex when cutT is exactly 0 or 1. Finally it walks each source face to build one or
 * two triangles wound like the source face. append_cut_outlines gives each crossing edge one point
 * by the same formula, and each face with exactly two crossing edges one segment, for
 * chain_segments. clip_surface runs both, adding outlines only for outermost, hole or two-sided
 * meshes.
 */
#include "browsing/surface_clipping.h"

#include <cstddef>
#include <utility>

#include "browsing/cut_distances.h"
#include "browsing/mesh3.h"
#include "browsing/outline_chaining.h"
#include "browsing/scene.h"
#include "modeling/mesh0.h"

namespace {

std::size_t index_of(int i) { return static_cast<std::size_t>(i); }

// The source face's normal, from "f:normals" when the mesh keeps them.
Tamb::Vec3d face_normal(const Mesh0& mesh, Mesh0::FaceHandle f) {
    return toVec3d(mesh.has_face_normals() ? mesh.normal(f) : mesh.calc_face_normal(f));
}

void add_triangle(Mesh3& clipped, int a, int b, int c, const Tamb::Vec3d& normal) {
    const Tamb::Vec3d pa = toVec3d(clipped.point(Mesh3::VertexHandle(a)));
    const Tamb::Vec3d pb = toVec3d(clipped.point(Mesh3::VertexHandle(b)));
    const Tamb::Vec3d pc = toVec3d(clipped.point(Mesh3::VertexHandle(c)));
    // A geometric normal pointing against the source face normal means the corner order is
    // reversed, so two corners swap and clipped faces keep the source's orientation.
    if (Tamb::dot(Tamb::cross(pb - pa, pc - pa), normal) < 0.0)
        std::swap(a, b);
    clipped.add_face(Mesh3::VertexHandle(a), Mesh3::VertexHandle(b), Mesh3::VertexHandle(c));
}

// The cut point of a crossing edge, by the same formula as its clipped
// vertex (so exactly that vertex's point, a shared end included).
Tamb::Vec3d cut_point(const Mesh0& mesh, Mesh0::EdgeHandle e) {
    const auto h0 = mesh.halfedge_handle(e, 0);
    // cutT weighs the to-end of half-edge 0: t = 0 gives the from-end, t = 1 the to-end; with from
    // (0,0,0), to (4,0,0) and t = 0.25 the point is (1,0,0).
    const double t = mesh.data(e).cutT;
    return t * toVec3d(mesh.point(mesh.to_vertex_handle(h0))) +
           (1.0 - t) * toVec3d(mesh.point(mesh.from_vertex_handle(h0)));
}

} // namespace

// Only meshes flagged outermost, hole or two-sided get outline chains.
bool has_cut_outlines(const Mesh0& mesh) { return mesh.isOutermost || mesh.isHole || mesh.isTwoSided; }

void append_cut_outlines(const Mesh0& mesh, std::vector<Tamb::Polyline3d>& lines) {
    // One chain point per crossing edge, even where two share a place.
    std::vector<int> pointOf(mesh.n_edges(), -1);
    std::vector<Tamb::Vec3d> points;
    for (const auto e : mesh.edges()) {
        if (!mesh.data(e).crossesCut)
            continue;
        pointOf[index_of(e.idx())] = static_cast<int>(points.size());
        points.push_back(cut_point(mesh, e));
    }
    std::vector<ChainSegment> segments;
    for (const auto f : mesh.faces()) {
        int ends[2] = {-1, -1};
        int crossings = 0;
        for (const auto h : mesh.fh_range(f)) {
            const int p = pointOf[index_of(mesh.edge_handle(h).idx())];
            // Only the first two crossing edges are stored, but crossings keeps counting, so a
            // face with three crossing edges is skipped below.
            if (p >= 0 && crossings++ < 2)
                ends[crossings - 1] = p;
        }
        if (crossings == 2)
            segments.push_back({ends[0], ends[1]});
    }
    // Segment ends are indices into points.
    chain_segments(segments, points, lines);
}

void clip_surface(Mesh3& clipped, const Mesh0& mesh, std::vector<Tamb::Polyline3d>& lines) {
    clip_mesh(clipped, mesh);
    if (has_cut_outlines(mesh))
        append_cut_outlines(mesh, lines);
}

void clip_mesh(Mesh3& clipped, const Mesh0& mesh) {
    // Starting from an empty mesh means the result holds only what the current cut data keeps.
    clipped.clear();

    // vertexMap takes a source vertex index to its clipped vertex index, or -1 where the cut
    // removes the vertex.
    std::vector<int> vertexMap(mesh.n_vertices(), -1);
    for (const auto v : mesh.vertices()) {
        const auto& data = mesh.data(v);
        if (!is_kept(data.cutDistance))
            continue;
        const auto w = clipped.add_vertex(mesh.point(v));
        clipped.data(w).frontColor = data.frontColor;
        clipped.data(w).backColor = data.backColor;
        vertexMap[index_of(v.idx())] = w.idx();
    }

    std::vector<int> edgeMap(mesh.n_edges(), -1);
    for (const auto e : mesh.edges()) {
        const auto& edge = mesh.data(e);
        if (!edge.crossesCut)
            continue;
        const auto h0 = mesh.halfedge_handle(e, 0);
        const auto a = mesh.from_vertex_handle(h0);
        const auto b = mesh.to_vertex_handle(h0);
        const double t = edge.cutT;
        // The cut point is that end's point exactly: share the vertex.
        if (t == 0.0 && vertexMap[index_of(a.idx())] >= 0) {
            edgeMap[index_of(e.idx())] = vertexMap[index_of(a.idx())];
            continue;
        }
        if (t == 1.0 && vertexMap[index_of(b.idx())] >= 0) {
            edgeMap[index_of(e.idx())] = vertexMap[index_of(b.idx())];
            continue;
        }
        const auto w = clipped.add_vertex(toMeshPoint(cut_point(mesh, e)));
        // A new cut vertex interpolates the end colours with the same t as its position.
        clipped.data(w).frontColor = t * mesh.data(b).frontColor + (1.0 - t) * mesh.data(a).frontColor;
        clipped.data(w).backColor = t * mesh.data(b).backColor + (1.0 - t) * mesh.data(a).backColor;
        edgeMap[index_of(e.idx())] = w.idx();
    }

    for (const auto f : mesh.faces()) {
        // A triangle keeps at most four corners; six bound any walk.
        int corners[6];
        int count = 0;
        // The walk records each kept from-vertex, then the edge's cut vertex, dropping repeats.
        // Example: A and B kept, C removed, with BC and CA crossing, give A, B, cutBC, cutCA;
        // these four corners become triangles (A, B, cutBC) and (cutCA, A, cutBC). One kept vertex
        // gives three corners and one triangle. Other counts add no face.
        for (const auto h : mesh.fh_range(f)) {
            const int from = vertexMap[index_of(mesh.from_vertex_handle(h).idx())];
            const int cut = edgeMap[index_of(mesh.edge_handle(h).idx())];
            for (const int c : {from, cut})
                if (c >= 0 && count < 6 && (count == 0 || corners[count - 1] != c))
                    corners[count++] = c;
        }
        // A shared vertex may also close the walk.
        if (count > 1 && corners[count - 1] == corners[0])
            --count;
        const Tamb::Vec3d n = face_normal(mesh, f);
        if (count == 3) {
            add_triangle(clipped, corners[0], corners[1], corners[2], n);
        } else if (count == 4) {
            add_triangle(clipped, corners[0], corners[1], corners[2], n);
            add_triangle(clipped, corners[3], corners[0], corners[2], n);
        }
    }

    // Normals are requested only when missing, then recomputed for the new faces.
    if (!clipped.has_face_normals())
        clipped.request_face_normals();
    if (!clipped.has_vertex_normals())
        clipped.request_vertex_normals();
    clipped.update_face_normals();
    clipped.update_vertex_normals();
}

// Outlines go to the scene renderer's featureLines.
void clip_surface(Mesh3& clipped, const Surface& surface, Scene& scene) {
    clip_surface(clipped, surface.mesh, scene.renderer.featureLines);
}

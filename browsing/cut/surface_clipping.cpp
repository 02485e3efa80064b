#include "browsing/cut/surface_clipping.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "browsing/cut/cut_crossing.h"
#include "browsing/cut/cut_distances.h"
#include "browsing/mesh3.h"
#include "browsing/cut/outline_chaining.h"
#include "browsing/scene.h"
#include "modeling/mesh0.h"

namespace {

std::size_t index_of(int i) { return static_cast<std::size_t>(i); }

// The source face's normal, from "f:normals" when the mesh keeps them.
Tamb::Vec3d face_normal(const Mesh0& mesh, Mesh0::FaceHandle f) {
    return toVec3d(mesh.has_face_normals() ? mesh.normal(f) : mesh.calc_face_normal(f));
}

// The corners of the clipped mesh, named before they are made: a source
// vertex by its index (kept, or on the cut where a crossing ends exactly at
// it), any other cut point by n_vertices + its edge's index.
class Corners {
  public:
    explicit Corners(const Mesh0& mesh) : mesh_(mesh) {}

    // The corner at a crossing edge, -1 where it does not cross.
    int of_edge(Mesh0::EdgeHandle e) const {
        const auto& edge = mesh_.data(e);
        if (!edge.crossesCut)
            return -1;
        const auto h0 = mesh_.halfedge_handle(e, 0);
        if (edge.cutT == 0.0)
            return mesh_.from_vertex_handle(h0).idx();
        if (edge.cutT == 1.0)
            return mesh_.to_vertex_handle(h0).idx();
        return static_cast<int>(mesh_.n_vertices()) + e.idx();
    }

    // The corner of a kept vertex, -1 for any other.
    int of_vertex(Mesh0::VertexHandle v) const { return is_kept(mesh_.data(v).cutDistance) ? v.idx() : -1; }

    // The kept polygon of a face, walking from its halfedge: each kept start
    // vertex, then the edge's cut point if it crosses; a corner met twice in
    // a row (a crossing at a kept end) once. Returns the corner count.
    int polygon(Mesh0::FaceHandle f, std::array<int, 6>& corners, bool& crossed) const {
        // A triangle keeps at most four corners; six bound any walk.
        int count = 0;
        crossed = false;
        for (const auto h : mesh_.fh_range(f)) {
            const int cut = of_edge(mesh_.edge_handle(h));
            crossed = crossed || cut >= 0;
            for (const int c : {of_vertex(mesh_.from_vertex_handle(h)), cut})
                if (c >= 0 && count < 6 && (count == 0 || corners[index_of(count - 1)] != c))
                    corners[index_of(count++)] = c;
        }
        // A shared vertex may also close the walk.
        if (count > 1 && corners[index_of(count - 1)] == corners[0])
            --count;
        return count;
    }

    bool keeps_area(Mesh0::FaceHandle f) const {
        std::array<int, 6> corners{};
        bool crossed = false;
        const int count = polygon(f, corners, crossed);
        return count == 3 || count == 4;
    }

  private:
    const Mesh0& mesh_;
};

// A clip-made triangle thinner than this, relative to its longest edge, has
// no area to speak of (a source face of no area, cut): the sign of its area
// is noise, so it could be turned against its neighbours.
constexpr double NegligibleHeight = 1e-12;

bool is_negligible(const Tamb::Vec3d& pa, const Tamb::Vec3d& pb, const Tamb::Vec3d& pc) {
    const double longest =
        std::max({Tamb::lengthSquared(pb - pa), Tamb::lengthSquared(pc - pb), Tamb::lengthSquared(pa - pc)});
    return !(Tamb::length(Tamb::cross(pb - pa, pc - pa)) > NegligibleHeight * longest);
}

// The clipped mesh before it is built: its vertices in order, and its
// triangles, so that only the vertices some triangle uses are made.
struct ClipBuilder {
    struct Vertex {
        Tamb::Vec3d point;
        Tamb::Vec3d frontColor;
        Tamb::Vec3d backColor;
    };
    std::vector<Vertex> vertices;
    std::vector<std::array<int, 3>> triangles;

    int add_vertex(const Tamb::Vec3d& point, const Tamb::Vec3d& front, const Tamb::Vec3d& back) {
        vertices.push_back({point, front, back});
        return static_cast<int>(vertices.size()) - 1;
    }

    // (a, b, c) turned to face along normal; a triangle cut from its face
    // (madeByClip) is left out when negligible.
    void add_triangle(int a, int b, int c, const Tamb::Vec3d& normal, bool madeByClip) {
        const Tamb::Vec3d& pa = vertices[index_of(a)].point;
        const Tamb::Vec3d& pb = vertices[index_of(b)].point;
        const Tamb::Vec3d& pc = vertices[index_of(c)].point;
        if (madeByClip && is_negligible(pa, pb, pc))
            return;
        if (Tamb::dot(Tamb::cross(pb - pa, pc - pa), normal) < 0.0)
            std::swap(a, b);
        triangles.push_back({a, b, c});
    }

    void build(Mesh3& clipped) const {
        std::vector<int> made(vertices.size(), -1);
        for (const auto& t : triangles)
            for (const int c : t)
                made[index_of(c)] = 0;
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            if (made[i] < 0)
                continue;
            const auto w = clipped.add_vertex(toMeshPoint(vertices[i].point));
            clipped.data(w).frontColor = vertices[i].frontColor;
            clipped.data(w).backColor = vertices[i].backColor;
            made[i] = w.idx();
        }
        for (const auto& t : triangles)
            clipped.add_face(Mesh3::VertexHandle(made[index_of(t[0])]), Mesh3::VertexHandle(made[index_of(t[1])]),
                             Mesh3::VertexHandle(made[index_of(t[2])]));
    }
};

// Whether the outline segment of face f, whose polygon keeps no area, still
// borders what remains: it then runs along an edge of f between two
// vertices on the cut (or stays at one) next to a face that keeps area.
bool borders_kept_area(const Mesh0& mesh, const Corners& corners, Mesh0::FaceHandle f, int a, int b) {
    const int nVertices = static_cast<int>(mesh.n_vertices());
    if (a >= nVertices || b >= nVertices)
        return false;
    const Mesh0::VertexHandle va(a);
    const Mesh0::VertexHandle vb(b);
    if (a == b) {
        for (const auto g : mesh.vf_range(va))
            if (corners.keeps_area(g))
                return true;
        return false;
    }
    const auto h = mesh.find_halfedge(va, vb);
    if (!h.is_valid())
        return false;
    for (const auto side : {h, mesh.opposite_halfedge_handle(h)}) {
        const auto g = mesh.face_handle(side);
        if (g.is_valid() && g != f && corners.keeps_area(g))
            return true;
    }
    return false;
}

} // namespace

bool has_cut_outlines(const Mesh0& mesh) { return mesh.isOutermost || mesh.isHole || mesh.isTwoSided; }

void append_cut_outlines(const Mesh0& mesh, std::vector<Tamb::Polyline3d>& lines) {
    // One chain point per crossing edge, even where two share a place.
    std::vector<int> pointOf(mesh.n_edges(), -1);
    std::vector<Tamb::Vec3d> points;
    for (const auto e : mesh.edges()) {
        if (!mesh.data(e).crossesCut)
            continue;
        pointOf[index_of(e.idx())] = static_cast<int>(points.size());
        // The clipped vertex's point, a shared end included (cutT 0 or 1
        // gives that end's point exactly).
        points.push_back(cut_crossing(mesh, e).point);
    }
    const Corners corners(mesh);
    std::vector<ChainSegment> segments;
    for (const auto f : mesh.faces()) {
        int ends[2] = {-1, -1};
        Mesh0::EdgeHandle endEdges[2];
        int crossings = 0;
        for (const auto h : mesh.fh_range(f)) {
            const auto e = mesh.edge_handle(h);
            const int p = pointOf[index_of(e.idx())];
            if (p >= 0 && crossings++ < 2) {
                ends[crossings - 1] = p;
                endEdges[crossings - 1] = e;
            }
        }
        if (crossings != 2)
            continue;
        // Where the cut only touches the face at its vertices, the segment
        // is drawn only next to what remains of the solid.
        if (corners.keeps_area(f) ||
            borders_kept_area(mesh, corners, f, corners.of_edge(endEdges[0]), corners.of_edge(endEdges[1])))
            segments.push_back({ends[0], ends[1]});
    }
    chain_segments(segments, points, lines);
}

void clip_surface(Mesh3& clipped, const Mesh0& mesh, std::vector<Tamb::Polyline3d>& lines) {
    clip_mesh(clipped, mesh);
    if (has_cut_outlines(mesh))
        append_cut_outlines(mesh, lines);
}

void clip_mesh(Mesh3& clipped, const Mesh0& mesh) {
    clipped.clear();

    // Builder index per corner (Corners): kept vertices first in index
    // order, then the cut points in edge order, a vertex on the cut made
    // once where the first crossing ends at it.
    const Corners corners(mesh);
    ClipBuilder builder;
    const std::size_t nVertices = mesh.n_vertices();
    std::vector<int> made(nVertices + mesh.n_edges(), -1);
    for (const auto v : mesh.vertices()) {
        const auto& data = mesh.data(v);
        if (corners.of_vertex(v) >= 0)
            made[index_of(v.idx())] = builder.add_vertex(toVec3d(mesh.point(v)), data.frontColor, data.backColor);
    }
    for (const auto e : mesh.edges()) {
        const int c = corners.of_edge(e);
        if (c < 0 || made[index_of(c)] >= 0)
            continue;
        if (index_of(c) < nVertices) {
            const Mesh0::VertexHandle v(c);
            made[index_of(c)] =
                builder.add_vertex(toVec3d(mesh.point(v)), mesh.data(v).frontColor, mesh.data(v).backColor);
            continue;
        }
        const CutCrossing crossing = cut_crossing(mesh, e);
        made[index_of(c)] = builder.add_vertex(crossing.point, crossing.frontColor, crossing.backColor);
    }

    for (const auto f : mesh.faces()) {
        std::array<int, 6> polygon{};
        bool crossed = false;
        const int count = corners.polygon(f, polygon, crossed);
        // Fewer corners keep no area; more cannot come from a triangle.
        if (count != 3 && count != 4)
            continue;
        std::array<int, 4> c{};
        for (std::size_t i = 0; i < index_of(count); ++i)
            c[i] = made[index_of(polygon[i])];
        const Tamb::Vec3d n = face_normal(mesh, f);
        builder.add_triangle(c[0], c[1], c[2], n, crossed);
        if (count == 4)
            builder.add_triangle(c[3], c[0], c[2], n, crossed);
    }
    builder.build(clipped);

    if (!clipped.has_face_normals())
        clipped.request_face_normals();
    if (!clipped.has_vertex_normals())
        clipped.request_vertex_normals();
    clipped.update_face_normals();
    clipped.update_vertex_normals();
}

void clip_surface(Mesh3& clipped, const Surface& surface, Scene& scene) {
    clip_surface(clipped, surface.mesh, scene.renderer.featureLines);
}

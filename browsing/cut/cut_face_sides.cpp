#include "browsing/cut/cut_face_sides.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <deque>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "browsing/cut/cut_coordinates.h"
#include "browsing/scene.h"

namespace {

using Tamb::Vec2d;
using Tamb::Vec3d;

// Length of the offset recorded with an outline normal, relative to the
// outline segment.
constexpr double ProbeOffset = 0.05;
// The freeform cut's probe step (a central difference), relative to the
// diagonal of the surface probed: its own size, whatever else the scene holds.
constexpr double FreeformProbeStep = 1e-4;
// The step of a surface without a size.
constexpr double FallbackProbeStep = 1e-6;

double probe_step(const Mesh0& mesh) {
    const Vec3d extent = mesh.bbox.max - mesh.bbox.min;
    const double diagonal = Tamb::length(extent);
    return diagonal > 0.0 && std::isfinite(diagonal) ? FreeformProbeStep * diagonal
                                                     : FallbackProbeStep;
}

// The input segment's direction in cut coordinates; (0, 0) when unknown.
Vec2d input_direction(const CutTriangulation& tri, int marker) {
    const auto k = static_cast<std::size_t>(marker - 1);
    if (2 * k + 1 >= tri.inSegments.size())
        return {0.0, 0.0};
    const auto i = static_cast<std::size_t>(tri.inSegments[2 * k]);
    const auto j = static_cast<std::size_t>(tri.inSegments[2 * k + 1]);
    if (2 * i + 1 >= tri.inPoints.size() || 2 * j + 1 >= tri.inPoints.size())
        return {0.0, 0.0};
    return {tri.inPoints[2 * j] - tri.inPoints[2 * i], tri.inPoints[2 * j + 1] - tri.inPoints[2 * i + 1]};
}

// Made unit; a zero vector stays zero (a degenerate segment orients nothing).
Vec2d unit_or_zero(const Vec2d& v) {
    const double length = Tamb::length(v);
    return length > 0.0 ? v / length : Vec2d(0.0, 0.0);
}

Vec3d face_normal(const Mesh0& mesh, Mesh0::FaceHandle f) {
    return toVec3d(mesh.has_face_normals() ? mesh.normal(f) : mesh.calc_face_normal(f));
}

// The 2D normal of one output segment of a two-sided surface, pointing to
// the side the surface's front faces: the perpendicular of the input segment
// it is part of, turned towards the source face's normal as seen in cut
// coordinates. Neither depends on the output segment's length, which can
// fall below the triangulation's rounding of its end points.
void orient_outline_edge(Mesh1& cutMesh, Mesh1::EdgeHandle e, Mesh1::VertexHandle a, Mesh1::VertexHandle b,
                         const Vec2d& along, const Vec3d& faceNormal, double step, const CutParam& param) {
    const Vec3d pA = toVec3d(cutMesh.point(a));
    const Vec3d pB = toVec3d(cutMesh.point(b));
    const Vec3d middle = 0.5 * (pA + pB);
    const Vec2d middleUv = 0.5 * (cutMesh.data(a).uv + cutMesh.data(b).uv);
    const Vec2d front = cut_direction(middle, middleUv, faceNormal, step, param);
    Vec2d normal = unit_or_zero(Vec2d(-along[1], along[0]));
    if (Tamb::dot(normal, front) < 0.0)
        normal = -normal;
    auto& edge = cutMesh.data(e);
    edge.kind = 2;
    edge.normal = normal;
    edge.offset = ProbeOffset * Tamb::length(pB - pA) * faceNormal;
}

// The side of the outline at a kind 2 corner that a face with centroid c
// lies on. The first two outline edges decide; with a single one its normal
// alone; with none the point is not doubled and the face takes the front copy.
bool on_front_side(const Mesh1::VertexData& vertex, const Vec2d& c) {
    if (vertex.normals.empty())
        return true;
    const Vec2d d = c - vertex.uv;
    const double d0 = Tamb::dot(d, vertex.normals[0]);
    if (vertex.normals.size() < 2)
        return d0 > 0.0;
    const double d1 = Tamb::dot(d, vertex.normals[1]);
    return vertex.wideFront == 1 ? (d0 > 0.0 || d1 > 0.0) : (d0 > 0.0 && d1 > 0.0);
}

} // namespace

double cross2(const Vec2d& o, const Vec2d& a, const Vec2d& b) {
    return ((a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])) / 2.0;
}

void compute_segment_normals(CutContext& cut, Scene& scene, const CutParam& param) {
    Mesh1& cutMesh = scene.cutMesh;
    const CutTriangulation& tri = cut.tri;
    for (const auto e : cutMesh.edges())
        cutMesh.data(e).kind = 0;

    const int vertexCount = static_cast<int>(cutMesh.n_vertices());
    const std::size_t segments = std::min(tri.outSegments.size() / 2, tri.outSegmentMarkers.size());
    for (std::size_t k = 0; k < segments; ++k) {
        const int ia = tri.outSegments[2 * k];
        const int ib = tri.outSegments[2 * k + 1];
        const int marker = tri.outSegmentMarkers[k];
        if (ia < 0 || ib < 0 || ia >= vertexCount || ib >= vertexCount || marker < 1 ||
            marker > static_cast<int>(tri.segmentSources.size()))
            continue;
        const SegmentSource& source = tri.segmentSources[static_cast<std::size_t>(marker - 1)];
        if (source.surface < 0 || source.surface >= static_cast<int>(scene.surfaces.size()))
            continue;
        const Mesh0& mesh = scene.surfaces[static_cast<std::size_t>(source.surface)].mesh;
        const Mesh1::VertexHandle a(ia);
        const Mesh1::VertexHandle b(ib);
        const auto h = cutMesh.find_halfedge(a, b);
        if (!h.is_valid())
            continue;
        const auto e = cutMesh.edge_handle(h);
        cutMesh.data(e).surface = source.surface;
        if (!mesh.isTwoSided) {
            cutMesh.data(e).kind = 1;
            continue;
        }
        if (source.face < 0 || source.face >= static_cast<int>(mesh.n_faces()))
            continue;
        orient_outline_edge(cutMesh, e, a, b, input_direction(tri, marker),
                            face_normal(mesh, Mesh0::FaceHandle(source.face)), probe_step(mesh),
                            param);
    }

    for (const auto f : cutMesh.faces()) {
        Vec2d sum(0.0, 0.0);
        for (const auto v : cutMesh.fv_range(f))
            sum = sum + cutMesh.data(v).uv;
        cutMesh.data(f).centroid = sum / 3.0;
    }

    for (const auto v : cutMesh.vertices()) {
        auto& vertex = cutMesh.data(v);
        vertex.normals.clear();
        vertex.directions.clear();
        vertex.offsets.clear();
    }
    for (const auto e : cutMesh.edges()) {
        const auto& edge = cutMesh.data(e);
        if (edge.kind != 2)
            continue;
        for (int side = 0; side < 2; ++side) {
            const auto h = cutMesh.halfedge_handle(e, side);
            const auto v = cutMesh.to_vertex_handle(h);
            const auto w = cutMesh.from_vertex_handle(h);
            auto& vertex = cutMesh.data(v);
            if (vertex.kind != 2)
                continue;
            vertex.normals.push_back(edge.normal);
            vertex.directions.push_back(unit_or_zero(cutMesh.data(w).uv - vertex.uv));
            vertex.offsets.push_back(edge.offset);
            vertex.surface = edge.surface;
        }
    }

    const Vec2d origin(0.0, 0.0);
    for (const auto v : cutMesh.vertices()) {
        auto& vertex = cutMesh.data(v);
        if (vertex.kind != 2)
            continue;
        // Fewer than two outline edges (a degenerate cut): no second edge to
        // measure the front side's angle against.
        if (vertex.directions.size() < 2 || vertex.normals.size() < 2) {
            vertex.wideFront = 0;
            continue;
        }
        const double s1 = cross2(origin, vertex.directions[0], vertex.normals[0]);
        const double s2 = cross2(origin, vertex.directions[0], vertex.directions[1]);
        vertex.wideFront = ((s1 < 0.0) != (s2 < 0.0)) ? 1 : 0;
    }
}

void split_cut_sides(Scene& scene) {
    Mesh1& cutMesh = scene.cutMesh;
    Mesh2& cutFace = scene.cutFace;
    for (const auto v : cutMesh.vertices()) {
        auto& vertex = cutMesh.data(v);
        const auto front = cutFace.add_vertex(cutMesh.point(v));
        cutFace.data(front).onBoundary = vertex.kind != 0 ? 1 : 0;
        cutFace.data(front).color = vertex.frontColor;
        vertex.frontCopy = front.idx();
        if (vertex.kind == 2) {
            const auto back = cutFace.add_vertex(cutMesh.point(v));
            cutFace.data(back).onBoundary = 1;
            cutFace.data(back).color = vertex.backColor;
            vertex.backCopy = back.idx();
        }
    }

    const int surfaceCount = static_cast<int>(scene.surfaces.size());
    for (const auto f : cutMesh.faces()) {
        const Vec2d c = cutMesh.data(f).centroid;
        int region = -2;
        std::array<Mesh2::VertexHandle, 3> corners;
        int k = 0;
        for (const auto h : cutMesh.fh_range(f)) {
            if (k == 3)
                break;
            const auto& vertex = cutMesh.data(cutMesh.to_vertex_handle(h));
            if (vertex.kind != 2 || on_front_side(vertex, c)) {
                corners[k++] = Mesh2::VertexHandle(vertex.frontCopy);
                continue;
            }
            corners[k++] = Mesh2::VertexHandle(vertex.backCopy);
            if (vertex.surface >= 0 && vertex.surface < surfaceCount) {
                const Mesh0& mesh = scene.surfaces[static_cast<std::size_t>(vertex.surface)].mesh;
                if (mesh.closed)
                    region = mesh.isHole ? -1 : vertex.surface;
            }
        }
        // A face OpenMesh refuses (a corner that would become non-manifold)
        // leaves an invalid handle: cutFaceIndex -1.
        const auto added = k == 3 ? cutFace.add_face(corners[0], corners[1], corners[2]) : Mesh2::FaceHandle();
        if (added.is_valid())
            cutFace.data(added).region = region;
        cutMesh.data(f).cutFaceIndex = added.idx();
    }

    for (const auto e : cutFace.edges())
        cutFace.data(e).boundary = cutFace.is_boundary(e) ? 1 : 0;
}

void flood_fill_regions(Scene& scene) {
    // The pass in which a face receives its region follows from its
    // neighbours: in pass p a face sees a neighbour's region when that
    // neighbour got it in an earlier pass (the seeds before pass 1), or in
    // pass p itself at a lower index (visited earlier in the same sweep). So
    // pass(f) = min over neighbours g of pass(g) + w, with w = 0 when g is no
    // seed and g < f, else 1: a shortest path with weights 0 and 1, found in
    // linear time by a double-ended queue. The region is then the one of the
    // first neighbour in halfedge order that was visible at f's turn, taken in
    // the order (pass, index) so that it is final when read.
    Mesh2& cutFace = scene.cutFace;
    const std::size_t faceCount = cutFace.n_faces();
    constexpr int None = -1;
    constexpr int Unreached = std::numeric_limits<int>::max();

    std::vector<std::array<int, 3>> neighbours(faceCount, {None, None, None});
    for (const auto f : cutFace.faces()) {
        int k = 0;
        for (const auto h : cutFace.fh_range(f)) {
            if (k == 3)
                break;
            const auto g = cutFace.opposite_face_handle(h);
            neighbours[static_cast<std::size_t>(f.idx())][static_cast<std::size_t>(k++)] = g.is_valid() ? g.idx() : None;
        }
    }

    std::vector<int> pass(faceCount, Unreached);
    std::deque<int> queue;
    for (const auto f : cutFace.faces())
        if (cutFace.data(f).region != -2) {
            pass[static_cast<std::size_t>(f.idx())] = 0;
            queue.push_back(f.idx());
        }
    while (!queue.empty()) {
        const int g = queue.front();
        queue.pop_front();
        const int passG = pass[static_cast<std::size_t>(g)];
        for (const int f : neighbours[static_cast<std::size_t>(g)]) {
            if (f == None || pass[static_cast<std::size_t>(f)] == 0)
                continue;
            const int w = (passG == 0 || g > f) ? 1 : 0;
            if (passG + w < pass[static_cast<std::size_t>(f)]) {
                pass[static_cast<std::size_t>(f)] = passG + w;
                if (w == 0)
                    queue.push_front(f);
                else
                    queue.push_back(f);
            }
        }
    }

    int lastPass = 0;
    for (const int p : pass)
        if (p != Unreached)
            lastPass = std::max(lastPass, p);
    std::vector<std::vector<int>> byPass(static_cast<std::size_t>(lastPass) + 1);
    for (std::size_t f = 0; f < faceCount; ++f)
        if (pass[f] != Unreached && pass[f] > 0)
            byPass[static_cast<std::size_t>(pass[f])].push_back(static_cast<int>(f));
    for (int p = 1; p <= lastPass; ++p) {
        for (const int f : byPass[static_cast<std::size_t>(p)]) {
            for (const int g : neighbours[static_cast<std::size_t>(f)]) {
                if (g == None)
                    continue;
                const int passG = pass[static_cast<std::size_t>(g)];
                if (passG < p || (passG == p && g < f)) {
                    cutFace.data(Mesh2::FaceHandle(f)).region = cutFace.data(Mesh2::FaceHandle(g)).region;
                    break;
                }
            }
        }
    }
    // Passes 1 to lastPass each gave a region; one more finds nothing to do.
    std::cout << std::string(static_cast<std::size_t>(lastPass) + 1, '.') << std::flush;

    for (const auto f : cutFace.faces())
        if (cutFace.data(f).region == -2)
            cutFace.data(f).region = 0;
}

void compute_cut_colors(CutContext& cut, Scene& scene) {
    Mesh2& cutFace = scene.cutFace;
    std::vector<Mesh2::VertexHandle> sampled;
    std::vector<Vec3d> points;
    for (const auto v : cutFace.vertices()) {
        // A point no face uses (an axis point outside the face) is never shown.
        if (cutFace.data(v).onBoundary != 0 || cutFace.is_isolated(v))
            continue;
        sampled.push_back(v);
        points.push_back(toVec3d(cutFace.point(v)));
    }
    std::cout << "computing colors with PMVC (" << points.size() << " samples)" << std::endl;
    // The evaluator's input is made by the first cut that colours a face
    // and kept for the next ones.
    cut.pmvc.update_input(cut.pmvcInput, scene.surfaces, scene.box);
    const std::vector<Vec3d> colours = cut.pmvc.compute(cut.pmvcInput, points);
    const Vec3d white(1.0, 1.0, 1.0);
    for (std::size_t i = 0; i < sampled.size(); ++i)
        cutFace.data(sampled[i]).color = i < colours.size() ? colours[i] : white;
}

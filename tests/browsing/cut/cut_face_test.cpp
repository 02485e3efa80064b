// The distance pass and the cut face built on a scene: the crossing data on
// a two-triangle fixture, a slab, a wedge and a freeform cut of a closed
// sphere (outline, kinds, orientation, area, points on the cut surface), a
// vertex exactly on the cut, the wedge's draws and the failure path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browsing/cut/cut_coordinates.h"
#include "browsing/cut/cut_distances.h"
#include "browsing/cut/cut_face.h"
#include "browsing/scene.h"
#include "tests/browsing/cut/cut_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/test_meshes.h"
#include "util/random.h"

namespace {

using Tamb::Vec2d;
using Tamb::Vec3d;

double uv_area(const Mesh1& mesh, Mesh1::FaceHandle f) {
    Vec2d c[3];
    int k = 0;
    for (const auto v : mesh.fv_range(f))
        c[k++] = mesh.data(v).uv;
    return 0.5 * ((c[1][0] - c[0][0]) * (c[2][1] - c[0][1]) - (c[1][1] - c[0][1]) * (c[2][0] - c[0][0]));
}

// Area enclosed by an outline that is star-shaped around the uv origin: the
// cut points in angular order, summed as a polygon.
double outline_area(const CutTriangulation& tri) {
    std::vector<std::pair<double, Vec2d>> points;
    for (int i = 0; i < tri.cutVertexCount; ++i) {
        const Vec2d p(tri.inPoints[2 * static_cast<std::size_t>(i)], tri.inPoints[2 * static_cast<std::size_t>(i) + 1]);
        points.emplace_back(std::atan2(p[1], p[0]), p);
    }
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    double area = 0.0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const Vec2d& a = points[k].second;
        const Vec2d& b = points[(k + 1) % points.size()].second;
        area += 0.5 * (a[0] * b[1] - a[1] * b[0]);
    }
    return area;
}

TEST(CutDistances, CrossingDataOnTwoTriangles) {
    Mesh0 mesh;
    const auto a = mesh.add_vertex(MeshPoint(0.0, -1.0, 0.0));
    const auto b = mesh.add_vertex(MeshPoint(1.0, 3.0, 0.0));
    const auto c = mesh.add_vertex(MeshPoint(-1.0, 0.0, 0.0)); // exactly on the cut
    const auto d = mesh.add_vertex(MeshPoint(0.0, 2.0, 1.0));
    mesh.add_face(a, b, c);
    mesh.add_face(c, b, d);
    Scene scene = cut_fixtures::scene_of(mesh);
    CutContext cut;
    cut.param.mode = 2;
    compute_cut_distances(scene, cut);
    const Mesh0& m = scene.surfaces[0].mesh;
    EXPECT_EQ(m.data(a).cutDistance, 1.0);
    EXPECT_EQ(m.data(b).cutDistance, -3.0);
    EXPECT_EQ(m.data(c).cutDistance, 0.0);
    for (const auto e : m.edges()) {
        const auto h0 = m.halfedge_handle(e, 0);
        const auto from = m.from_vertex_handle(h0), to = m.to_vertex_handle(h0);
        const bool keptFrom = m.data(from).cutDistance >= 0.0, keptTo = m.data(to).cutDistance >= 0.0;
        SCOPED_TRACE(testing::Message() << "edge " << from.idx() << "-" << to.idx());
        EXPECT_EQ(m.data(e).crossesCut, keptFrom != keptTo);
        if (m.data(e).crossesCut) {
            const Vec3d p = toVec3d(m.point(from)) + m.data(e).cutT * toVec3d(m.point(to) - m.point(from));
            EXPECT_NEAR(p[1], 0.0, 1e-15);
        }
    }
    // Every face has two crossing edges: the vertex on the cut is kept.
    for (const auto f : m.faces()) {
        int crossings = 0;
        for (const auto e : m.fe_range(f))
            crossings += m.data(e).crossesCut;
        EXPECT_EQ(crossings, 2) << "face " << f.idx();
    }
}

class SphereCut : public ::testing::Test {
  protected:
    Scene scene = cut_fixtures::scene_of(test_meshes::uv_sphere(16, 24));
    CutContext cut;

    bool cut_with(int mode) {
        cut.param.mode = mode;
        compute_cut_distances(scene, cut);
        return build_cut_face(cut.param, scene, cut);
    }

    // The outline is closed: every cut vertex ends two input segments, and
    // (every point distinct) the mesh's border is the outline.
    void expect_closed_outline() {
        const CutTriangulation& tri = cut.tri;
        std::map<int, int> ends;
        for (const int i : tri.inSegments)
            ++ends[i];
        for (int i = 0; i < tri.cutVertexCount; ++i)
            EXPECT_EQ(ends[i], 2) << "cut vertex " << i;
        const Mesh1& mesh = scene.cutMesh;
        for (const auto e : mesh.edges())
            if (mesh.is_boundary(e)) {
                const auto h = mesh.halfedge_handle(e, 0);
                EXPECT_NE(mesh.data(mesh.from_vertex_handle(h)).kind, 0);
                EXPECT_NE(mesh.data(mesh.to_vertex_handle(h)).kind, 0);
            }
    }

    // Faces (c, b, a) of counter-clockwise triangles are clockwise in uv;
    // together they cover the outline's inside.
    double expect_clockwise_faces() {
        double area = 0.0;
        for (const auto f : scene.cutMesh.faces()) {
            const double a = uv_area(scene.cutMesh, f);
            EXPECT_LT(a, 0.0) << "face " << f.idx();
            area -= a;
        }
        return area;
    }
};

TEST_F(SphereCut, SlabOffTheCentreGivesAClosedDiscOnThePlane) {
    cut.param.slice_top = 0.3;
    Tamb::testing::ConsoleCapture console;
    ASSERT_TRUE(cut_with(2));
    const CutTriangulation& tri = cut.tri;
    const Mesh1& mesh = scene.cutMesh;
    EXPECT_EQ(tri.cutVertexCount, 24 * 2); // one band of faces is crossed: 2 edges per slice
    EXPECT_EQ(tri.segmentCount, 2 * 24);
    EXPECT_EQ(tri.segmentSources.size(), static_cast<std::size_t>(tri.segmentCount));
    EXPECT_GT(mesh.n_vertices(), static_cast<std::size_t>(tri.cutVertexCount));
    EXPECT_EQ(mesh.n_vertices(), tri.outPoints.size() / 2);
    EXPECT_EQ(mesh.n_faces(), tri.outTriangles.size() / 3);
    expect_closed_outline();
    // Cut points: kind 1 on the one-sided sphere, uv = (x, z), on the plane.
    for (const auto v : mesh.vertices()) {
        const auto& d = mesh.data(v);
        const Vec3d p = toVec3d(mesh.point(v));
        SCOPED_TRACE(testing::Message() << "vertex " << v.idx());
        EXPECT_NEAR(p[1], 0.3, 1e-12);
        EXPECT_EQ(d.uv, Vec2d(p[0], p[2]));
        EXPECT_EQ(d.kind == 0, v.idx() >= tri.cutVertexCount && tri.outPointMarkers[static_cast<std::size_t>(v.idx())] == 0);
        if (d.kind == 1 && v.idx() >= tri.cutVertexCount) {
            EXPECT_GT(d.frontColor[0], 0.0) << "colours interpolated along the outline";
        }
    }
    // The cut face covers the inside of the outline, a polygon inscribed in the
    // circle of radius sqrt(1 - 0.09).
    const double area = expect_clockwise_faces();
    EXPECT_NEAR(area, outline_area(tri), 1e-9);
    EXPECT_LT(area, std::numbers::pi * 0.91);
    EXPECT_GT(area, 0.9 * std::numbers::pi * 0.91);
    EXPECT_NE(console.out().find("minimum angle 32 degrees"), std::string::npos) << console.out();
    EXPECT_NE(console.out().find("adding faces... "), std::string::npos);
}

TEST_F(SphereCut, SegmentsFollowTheirSourceFaces) {
    cut.param.slice_top = -0.45;
    ASSERT_TRUE(cut_with(2));
    const Mesh0& m = scene.surfaces[0].mesh;
    for (int k = 0; k < cut.tri.segmentCount; ++k) {
        const SegmentSource& s = cut.tri.segmentSources[static_cast<std::size_t>(k)];
        std::vector<int> ends;
        for (const auto h : m.fh_range(Mesh0::FaceHandle(s.face)))
            if (m.data(m.edge_handle(h)).crossesCut)
                ends.push_back(m.data(m.edge_handle(h)).cutVertex);
        EXPECT_EQ(s.surface, 0);
        EXPECT_EQ(ends, (std::vector<int>{cut.tri.inSegments[2 * static_cast<std::size_t>(k)],
                                          cut.tri.inSegments[2 * static_cast<std::size_t>(k) + 1]}))
            << "segment " << k;
        EXPECT_EQ(cut.tri.inSegmentMarkers[static_cast<std::size_t>(k)], k + 1);
    }
}

TEST_F(SphereCut, AVertexExactlyOnTheCutKeepsSegmentsParallelToTheirSources) {
    // One vertex of the ring at height cos(6 pi / 16) moves down onto the cut
    // plane, between its ring (above the cut) and the next ring (below).
    Mesh0& m = scene.surfaces[0].mesh;
    const Mesh0::VertexHandle v(1 + 5 * 24 + 3);
    MeshPoint p = m.point(v);
    p[1] = 0.3;
    m.set_point(v, p);
    cut.param.slice_top = 0.3;
    ASSERT_TRUE(cut_with(2));
    for (const auto f : m.faces()) {
        int crossings = 0;
        for (const auto e : m.fe_range(f))
            crossings += m.data(e).crossesCut;
        EXPECT_TRUE(crossings == 0 || crossings == 2) << "face " << f.idx();
    }
    const CutTriangulation& tri = cut.tri;
    EXPECT_EQ(tri.inSegments.size(), 2 * static_cast<std::size_t>(tri.segmentCount));
    EXPECT_EQ(tri.segmentSources.size(), static_cast<std::size_t>(tri.segmentCount));
    // Each end is a cut point of the source face or the point it was merged
    // into (the same place in the triangulation's input).
    for (int k = 0; k < tri.segmentCount; ++k) {
        const SegmentSource& s = tri.segmentSources[static_cast<std::size_t>(k)];
        std::set<std::pair<double, double>> ends;
        for (const auto e : m.fe_range(Mesh0::FaceHandle(s.face)))
            if (m.data(e).crossesCut) {
                const auto i = static_cast<std::size_t>(m.data(e).cutVertex);
                ends.insert({tri.inPoints[2 * i], tri.inPoints[2 * i + 1]});
            }
        for (int end = 0; end < 2; ++end) {
            const auto i = static_cast<std::size_t>(tri.inSegments[2 * static_cast<std::size_t>(k) + end]);
            EXPECT_EQ(ends.count({tri.inPoints[2 * i], tri.inPoints[2 * i + 1]}), 1u) << "segment " << k;
        }
    }
    // Cut points that fall on the moved vertex repeat its uv; the face still
    // covers the outline.
    EXPECT_NEAR(expect_clockwise_faces(), outline_area(tri), 1e-9);
}

TEST_F(SphereCut, WedgeUnfoldsBothHalfPlanesAroundTheAxis) {
    Tamb::srand(7);
    ASSERT_TRUE(cut_with(4));
    const CutTriangulation& tri = cut.tri;
    const Mesh1& mesh = scene.cutMesh;
    ASSERT_EQ(tri.inPoints.size(), 2 * static_cast<std::size_t>(tri.cutVertexCount + WedgeAxisPoints));
    for (const auto v : mesh.vertices()) {
        const auto& d = mesh.data(v);
        const Vec3d p = toVec3d(mesh.point(v));
        SCOPED_TRACE(testing::Message() << "vertex " << v.idx());
        // Interior points lie on one of the two half-planes (or the axis);
        // outline points, interpolated along surface edges, near it.
        const double alpha = d.uv[0] < 0.0 ? cut.param.wedge_begin : cut.param.wedge_end;
        EXPECT_NEAR(p[0] * std::cos(alpha) - p[2] * std::sin(alpha), 0.0, d.kind == 0 ? 1e-12 : 0.01);
        EXPECT_NEAR(d.uv[1], p[1], 1e-12);
    }
    // Axis points that fall inside the disc are interior points of the face.
    for (int i = tri.cutVertexCount; i < tri.cutVertexCount + WedgeAxisPoints; ++i) {
        const auto& d = mesh.data(Mesh1::VertexHandle(i));
        EXPECT_EQ(d.kind, 0);
        EXPECT_LE(std::abs(d.uv[0]), 0.005 * Tamb::length(scene.box.max - scene.box.min));
    }
    EXPECT_NEAR(expect_clockwise_faces(), outline_area(tri), 1e-9);
}

TEST_F(SphereCut, WedgeDrawsExactlyFiftyRandomValues) {
    for (const bool misses : {false, true}) {
        SCOPED_TRACE(misses ? "the cut misses" : "the cut hits");
        if (misses)
            cut.param.wedge_begin = cut.param.wedge_end = 0.5; // nothing kept, nothing crossed
        Tamb::srand(99);
        cut_with(4);
        const int next = Tamb::rand();
        Tamb::srand(99);
        for (int i = 0; i < WedgeAxisPoints; ++i)
            Tamb::rand();
        EXPECT_EQ(next, Tamb::rand());
    }
}

TEST_F(SphereCut, FreeformCutLiesOnTheFan) {
    cut.param.stroke = cut_fixtures::horizontal_stroke();
    ASSERT_TRUE(cut.param.build_freeform(cut_fixtures::default_view()));
    ASSERT_TRUE(cut_with(0));
    expect_closed_outline();
    EXPECT_GT(expect_clockwise_faces(), 0.0);
    // The fan's triangles are planes through the eye, so every point placed
    // on it is seen on the stroke's row; outline points, interpolated along
    // surface edges, are seen near it.
    for (const auto v : scene.cutMesh.vertices()) {
        const double row = cut.param.view.project(toVec3d(scene.cutMesh.point(v)))[1];
        EXPECT_NEAR(row, 80.0, scene.cutMesh.data(v).kind == 0 ? 1e-6 : 2.0) << "vertex " << v.idx();
    }
}

TEST_F(SphereCut, MissedCutAndFailedTriangulationLeaveNoFaces) {
    cut.param.slice_top = 5.0;
    cut.param.slice_bottom = 4.0;
    EXPECT_FALSE(cut_with(2));
    EXPECT_EQ(scene.cutMesh.n_vertices(), 0u);
    EXPECT_TRUE(cut.tri.outPoints.empty());

    // A cut point that is not finite reaches the triangulation, which refuses.
    cut.param.slice_top = 0.3;
    cut.param.slice_bottom = -10.0;
    cut.param.mode = 2;
    compute_cut_distances(scene, cut);
    Mesh0& m = scene.surfaces[0].mesh;
    for (const auto e : m.edges())
        if (m.data(e).crossesCut) {
            m.data(e).cutT = std::numeric_limits<double>::quiet_NaN();
            break;
        }
    Tamb::testing::ConsoleCapture console;
    EXPECT_FALSE(build_cut_face(cut.param, scene, cut));
    EXPECT_EQ(scene.cutMesh.n_faces(), 0u);
    EXPECT_TRUE(cut.tri.outTriangles.empty());
    EXPECT_EQ(console.out(), "Couldn't triangulate the cut face: a point is not finite\n");
}

} // namespace

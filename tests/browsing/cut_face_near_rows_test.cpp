// Cuts that pass just off rows of surface vertices: the cut face keeps its
// sides and regions (the ring between a one-sided skin and a two-sided hole
// is region 0 and drawn, also far from the origin), stays within 8 points
// per outline point, and reaches the full quality where the merged outline
// is that of a cut between rows. The merging itself: kept points lie apart,
// surfaces never merge with each other, a loop narrower than the tolerance
// leaves no outline behind.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "browsing/cut_distances.h"
#include "browsing/cut_face.h"
#include "browsing/cut_face_sides.h"
#include "browsing/outline_merging.h"
#include "browsing/scene.h"
#include "cut_face_cases.h"
#include "tests/support/console_capture.h"
#include "tests/support/test_meshes.h"

namespace {

using Tamb::Vec3d;

double area(const Mesh2& mesh, Mesh2::FaceHandle f) {
    std::vector<Vec3d> p;
    for (const auto v : mesh.fv_range(f))
        p.push_back(toVec3d(mesh.point(v)));
    return 0.5 * Tamb::length(Tamb::cross(p[1] - p[0], p[2] - p[0]));
}

TEST(CutFaceNearVertexRows, TheRingIsRegionZeroAndDrawnInEveryCase) {
    for (const auto& c : cut_face_cases::skin_and_hole_cases()) {
        SCOPED_TRACE(c.name);
        Scene scene = cut_face_cases::skin_and_hole(c.centre);
        CutContext cut;
        cut.param = c.param;
        compute_cut_distances(scene, cut);
        Tamb::testing::ConsoleCapture quiet;
        ASSERT_TRUE(build_cut_face(cut.param, scene, cut));

        // Outer skin and hole both cut through their middles (radii 1 and
        // 0.5): the ring holds three quarters of the face, the hole's disc
        // the rest.
        std::map<int, double> byRegion;
        double total = 0.0;
        for (const auto f : scene.cutFace.faces()) {
            const double a = area(scene.cutFace, f);
            byRegion[scene.cutFace.data(f).region] += a;
            total += a;
        }
        ASSERT_GT(total, 0.0);
        EXPECT_EQ(byRegion.size(), 2u) << "regions other than the ring and the hole";
        EXPECT_NEAR(byRegion[0] / total, 0.75, 0.05);
        EXPECT_NEAR(byRegion[-1] / total, 0.25, 0.05);
        EXPECT_TRUE(scene.surfaces[0].visible);

        int used = 0;
        for (const auto v : scene.cutMesh.vertices())
            used += scene.cutMesh.is_isolated(v) ? 0 : 1;
        EXPECT_LE(used, 8 * cut.tri.cutVertexCount);
    }
}

// Unmerged, the outline far from the origin holds points a few units in the
// last place apart (the cut points round one vertex); the refinement must
// still finish on them (it used to corrupt its triangulation and crash).
TEST(CutFaceNearVertexRows, UnmergedOutlinesFarFromTheOriginTriangulate) {
    for (const auto& c : cut_face_cases::skin_and_hole_cases()) {
        if (c.centre == Vec3d(0.0, 0.0, 0.0))
            continue;
        SCOPED_TRACE(c.name);
        Scene scene = cut_face_cases::skin_and_hole(c.centre);
        CutContext cut;
        cut.param = c.param;
        const cut_face_cases::FacePoints counts = cut_face_cases::triangulate_case(scene, cut, 0.0);
        EXPECT_EQ(counts.merged, 0);
        EXPECT_GT(counts.face, 0);
        EXPECT_GE(counts.angle, 0.0);
    }
}

TEST(CutFaceNearVertexRows, PointsStayWithinEightPerOutlinePoint) {
    for (const auto& c : cut_face_cases::near_row_sphere_cases()) {
        SCOPED_TRACE(c.name);
        Scene scene = cut_face_cases::scene_of({test_meshes::uv_sphere(c.stacks, c.slices)});
        CutContext cut;
        cut.param = c.param;
        const cut_face_cases::FacePoints counts = cut_face_cases::triangulate_case(scene, cut);
        ASSERT_GT(counts.outline, 0);
        EXPECT_GT(counts.face, 0);
        EXPECT_LE(counts.face, 8 * counts.outline);
        // Merged, a slab next to a row is one between rows: the refinement
        // reaches its first angle with few points.
        if (c.fullQuality) {
            EXPECT_EQ(counts.angle, 32.0);
            EXPECT_LE(counts.face, 5 * counts.outline);
        }
    }
}

TEST(OutlineMerging, KeptPointsLieApartAndEveryMergedOneNextToOne) {
    Scene scene = cut_face_cases::scene_of({test_meshes::uv_sphere(12, 16)});
    CutContext cut;
    cut.param = cut_face_cases::slab(2, cut_face_cases::ring_height(4, 12) + 1e-9);
    compute_cut_distances(scene, cut);
    make_cut_vertices(scene, cut.param);
    collect_cut_segments(cut, scene, cut.param);
    const CutTriangulation before = cut.tri;
    const double tolerance = outline_merge_tolerance(cut.tri, scene, cut.param);
    EXPECT_NEAR(tolerance, 1e-4 * Tamb::length(scene.box.max - scene.box.min), 1e-12);
    EXPECT_EQ(merge_close_outline_points(cut.tri, scene, tolerance), 16);

    // The segment ends are the kept points: their coordinates unchanged,
    // more than the tolerance apart; a merged point sits on its kept one.
    std::set<int> ends(cut.tri.inSegments.begin(), cut.tri.inSegments.end());
    EXPECT_EQ(ends.size(), 16u);
    auto uv = [](const CutTriangulation& t, int i) {
        return Tamb::Vec2d(t.inPoints[2 * static_cast<std::size_t>(i)], t.inPoints[2 * static_cast<std::size_t>(i) + 1]);
    };
    for (const int a : ends) {
        EXPECT_EQ(uv(cut.tri, a), uv(before, a));
        for (const int b : ends) {
            if (a < b) {
                EXPECT_GT(Tamb::length(uv(cut.tri, a) - uv(cut.tri, b)), tolerance);
            }
        }
    }
    for (int i = 0; i < cut.tri.cutVertexCount; ++i) {
        if (ends.count(i) != 0)
            continue;
        EXPECT_LE(Tamb::length(uv(before, i) - uv(cut.tri, i)), tolerance);
    }
    // The short segments went, the long ones stay with their sources.
    EXPECT_EQ(cut.tri.segmentCount, 16);
    ASSERT_EQ(cut.tri.segmentSources.size(), 16u);
    for (int k = 0; k < cut.tri.segmentCount; ++k)
        EXPECT_EQ(cut.tri.inSegmentMarkers[static_cast<std::size_t>(k)], k + 1);
}

TEST(OutlineMerging, SurfacesKeepTheirOwnPointsAndANarrowLoopLeavesNothing) {
    // A second copy of the sphere puts a point of another surface on every
    // cut point: nothing merges. A sphere inside, a little narrower than the
    // tolerance, gives a loop that collapses to two points; its segments
    // cancel, so no dangling outline is left inside the face.
    Mesh0 copy = test_meshes::uv_sphere(12, 16);
    copy.isTwoSided = true;
    const double top = 0.5 * (cut_face_cases::ring_height(6, 12) + cut_face_cases::ring_height(7, 12));
    Mesh0 tiny = cut_face_cases::moved(test_meshes::uv_sphere(12, 16, 1.9e-4), {0.3, top + 1e-6, 0.2});
    tiny.isTwoSided = true;
    Scene scene = cut_face_cases::scene_of({test_meshes::uv_sphere(12, 16), copy, tiny});
    CutContext cut;
    cut.param = cut_face_cases::slab(2, top);
    compute_cut_distances(scene, cut);
    make_cut_vertices(scene, cut.param);
    collect_cut_segments(cut, scene, cut.param);
    std::map<int, int> before;
    for (const SegmentSource& s : cut.tri.segmentSources)
        ++before[s.surface];
    ASSERT_EQ(before[0], 32);
    ASSERT_EQ(before[1], 32);
    ASSERT_EQ(before[2], 32);
    EXPECT_EQ(merge_close_outline_points(cut.tri, scene, outline_merge_tolerance(cut.tri, scene, cut.param)), 30);
    std::map<int, int> after;
    for (const SegmentSource& s : cut.tri.segmentSources)
        ++after[s.surface];
    EXPECT_EQ(after[0], 32);
    EXPECT_EQ(after[1], 32);
    EXPECT_EQ(after.count(2), 0u);

    // The face is the disc of the two big spheres, whole and in one region
    // (the coincident outlines are one in the triangulation): nothing of the
    // tiny loop is left to split it.
    Tamb::testing::ConsoleCapture quiet;
    ASSERT_TRUE(triangulate_cut(cut));
    add_cut_faces(scene.cutMesh, cut, cut.param);
    compute_segment_normals(cut, scene, cut.param);
    split_cut_sides(scene);
    flood_fill_regions(scene);
    std::set<int> regions;
    for (const auto f : scene.cutFace.faces())
        regions.insert(scene.cutFace.data(f).region);
    EXPECT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions.count(-1), 0u);
}

} // namespace

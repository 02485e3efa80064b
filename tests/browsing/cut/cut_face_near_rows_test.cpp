// Cuts that pass just off rows of surface vertices: the cut face keeps its
// sides and regions (the ring between a one-sided skin and a two-sided hole
// is region 0 and drawn, also far from the origin), stays within 8 points
// per outline point, and reaches the full quality where the merged outline
// is that of a cut between rows; freeform cuts give the same face wherever
// the model sits. The merging itself: kept points lie apart, surfaces never
// merge with each other, a loop narrower than its surface's tolerance leaves
// no outline behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browsing/cut/cut_distances.h"
#include "browsing/cut/cut_face.h"
#include "browsing/cut/cut_face_sides.h"
#include "browsing/cut/outline_merging.h"
#include "browsing/scene.h"
#include "tests/browsing/cut/cut_face_cases.h"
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

// A freeform cut of a model 10^3 to 10^6 away, seen by a camera moved with
// it, gives the cut face it gets at the origin, moved: the same points in
// the same order within 1e-6 of the model's size (the moved model itself is
// rounded to 1e-10 at 10^6, which the refinement of the face amplifies a
// hundredfold), the same faces, regions and samples. (The fan's weights used
// to come from normal equations of the absolute points: shards at 10^3,
// streaks at 10^4, an empty face at 10^6.)
TEST(CutFaceNearVertexRows, FreeformCutFacesDoNotDependOnWhereTheModelSits) {
    const double modelSize = 2.0; // the skin's diameter
    struct Face {
        std::vector<Vec3d> points;
        std::vector<int> corners;
        std::vector<int> regions;
        int samples = 0;
    };
    const auto face_of = [](const cut_face_cases::SkinCase& c) {
        Scene scene = cut_face_cases::skin_and_hole(c.centre);
        CutContext cut;
        cut.param = c.param;
        compute_cut_distances(scene, cut);
        Tamb::testing::ConsoleCapture quiet;
        Face face;
        if (!build_cut_face(cut.param, scene, cut))
            return face;
        for (const auto v : scene.cutFace.vertices()) {
            face.points.push_back(toVec3d(scene.cutFace.point(v)) - c.centre);
            face.samples += scene.cutFace.data(v).onBoundary ? 0 : 1;
        }
        for (const auto f : scene.cutFace.faces()) {
            face.regions.push_back(scene.cutFace.data(f).region);
            for (const auto v : scene.cutFace.fv_range(f))
                face.corners.push_back(v.idx());
        }
        return face;
    };
    const std::vector<cut_face_cases::SkinCase> cases = cut_face_cases::freeform_skin_cases();
    const std::size_t perStroke = std::size(cut_face_cases::FreeformDistances);
    Face atOrigin;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const Face face = face_of(cases[k]);
        if (k % perStroke == 0) {
            ASSERT_EQ(cases[k].centre, Vec3d(0.0, 0.0, 0.0));
            ASSERT_GT(face.samples, 100);
            atOrigin = face;
            continue;
        }
        EXPECT_EQ(face.samples, atOrigin.samples);
        EXPECT_EQ(face.points.size(), atOrigin.points.size());
        if (face.points.size() != atOrigin.points.size())
            continue;
        double worst = 0.0;
        for (std::size_t i = 0; i < face.points.size(); ++i)
            worst = std::max(worst, Tamb::length(face.points[i] - atOrigin.points[i]));
        EXPECT_LE(worst, 1e-6 * modelSize);
        EXPECT_TRUE(face.corners == atOrigin.corners);
        EXPECT_TRUE(face.regions == atOrigin.regions);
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
    const std::vector<double> tolerances = outline_merge_tolerances(cut.tri, scene, cut.param);
    ASSERT_EQ(tolerances.size(), 1u);
    const double tolerance = tolerances[0];
    const BoundingBox& box = scene.surfaces[0].mesh.bbox;
    EXPECT_NEAR(tolerance, 1e-4 * Tamb::length(box.max - box.min), 1e-12);
    EXPECT_EQ(merge_close_outline_points(cut.tri, scene, tolerances), 16);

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

// Both shapes in one two-sided mesh, the second one's points moved by offset.
Mesh0 one_mesh_of(const test_meshes::MeshShape& a, test_meshes::MeshShape b, const Vec3d& offset) {
    test_meshes::MeshShape joined = a;
    const int first = static_cast<int>(a.points.size());
    for (const MeshPoint& p : b.points)
        joined.points.push_back(toMeshPoint(toVec3d(p) + offset));
    for (auto t : b.triangles)
        joined.triangles.push_back({t[0] + first, t[1] + first, t[2] + first});
    Mesh0 mesh = test_meshes::build<Mesh0>(joined);
    mesh.isTwoSided = true;
    mesh.request_face_normals();
    mesh.update_face_normals();
    mesh.update_boundary();
    return mesh;
}

TEST(OutlineMerging, SurfacesKeepTheirOwnPointsAndANarrowLoopLeavesNothing) {
    // A second copy of the sphere puts a point of another surface on every
    // cut point: nothing merges. The copy's mesh also holds a sphere inside,
    // a little narrower than the copy's tolerance: its loop collapses to two
    // points and its segments cancel, so no dangling outline is left inside
    // the face.
    const double top = 0.5 * (cut_face_cases::ring_height(6, 12) + cut_face_cases::ring_height(7, 12));
    const Mesh0 copy =
        one_mesh_of(test_meshes::uv_sphere_shape(12, 16),
                    test_meshes::uv_sphere_shape(12, 16, 1.9e-4), {0.3, top + 1e-6, 0.2});
    const int copyFaces = static_cast<int>(test_meshes::uv_sphere(12, 16).n_faces());
    Scene scene = cut_face_cases::scene_of({test_meshes::uv_sphere(12, 16), copy});
    CutContext cut;
    cut.param = cut_face_cases::slab(2, top);
    compute_cut_distances(scene, cut);
    make_cut_vertices(scene, cut.param);
    collect_cut_segments(cut, scene, cut.param);
    // Per surface, the segments of the big sphere and of the tiny one.
    const auto count = [&]() {
        std::map<std::pair<int, bool>, int> segments;
        for (const SegmentSource& s : cut.tri.segmentSources)
            ++segments[{s.surface, s.face >= copyFaces}];
        return segments;
    };
    const auto before = count();
    ASSERT_EQ(before.at({0, false}), 32);
    ASSERT_EQ(before.at({1, false}), 32);
    ASSERT_EQ(before.at({1, true}), 32);
    EXPECT_EQ(merge_close_outline_points(cut.tri, scene,
                                         outline_merge_tolerances(cut.tri, scene, cut.param)),
              30);
    const auto after = count();
    EXPECT_EQ(after.at({0, false}), 32);
    EXPECT_EQ(after.at({1, false}), 32);
    EXPECT_EQ(after.count({1, true}), 0u);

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

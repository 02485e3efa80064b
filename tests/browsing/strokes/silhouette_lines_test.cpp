/*
 * Checks silhouette extraction on shapes with exact normals: a sphere, a torus, an open tube and a
 * two-triangle fan whose centre value is 0 or NaN. It also covers the chaining of edge-indexed
 * segments on its own, the Scene's pass over its surfaces, and the placed-mesh overload.
 * extract_silhouette_lines leaves per-edge data (crossesSilhouette, silhouettePoint) and
 * per-vertex silhouetteValue in the mesh, as well as the returned polylines. The helpers read that
 * data back, so they are meaningful only after an extraction call. Expected points follow from the
 * analytic surface, within tolerances of a few hundredths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "browsing/scene.h"
#include "browsing/strokes/silhouette_lines.h"
#include "tests/browsing/strokes/silhouette_fixtures.h"
#include "tests/support/test_meshes.h"
#include "util/matrix.h"

namespace {

using Tamb::Polyline3d;
using Tamb::Vec3d;
using namespace silhouette_fixtures;

// Counts the edges flagged by the last extraction. Callers compare this with the number of line
// points, which holds when each crossing edge gives exactly one point to one chain.
template <class MeshT> int crossing_edges(const MeshT& mesh) {
    int n = 0;
    for (const auto eh : mesh.edges()) n += mesh.data(eh).crossesSilhouette ? 1 : 0;
    return n;
}

// Every crossing point sits where the linearly interpolated value is zero.
template <class MeshT> void expect_zero_crossings(const MeshT& mesh) {
    // t is the fraction of the way from A to B, found by distances, so it assumes the point lies
    // on the segment. For example, values -1 at A and 3 at B put the zero at t = 0.25.
    for (const auto eh : mesh.edges()) {
        if (!mesh.data(eh).crossesSilhouette) continue;
        // The two halfedges of an edge point to its two ends.
        const auto va = mesh.to_vertex_handle(mesh.halfedge_handle(eh, 0));
        const auto vb = mesh.to_vertex_handle(mesh.halfedge_handle(eh, 1));
        const Vec3d A = toVec3d(mesh.point(va));
        const Vec3d B = toVec3d(mesh.point(vb));
        const double t = Tamb::length(mesh.data(eh).silhouettePoint - A) / Tamb::length(B - A);
        EXPECT_NEAR((1.0 - t) * mesh.data(va).silhouetteValue + t * mesh.data(vb).silhouetteValue, 0.0, 1e-12);
    }
}

TEST(SilhouetteLines, SphereGivesOneClosedLoopOnTheTangentCircleFromOutsideAndNoneFromInside) {
    struct Case {
        const char* name;
        Vec3d eye;
        bool outside;
    };
    // Two eyes outside the unit sphere, and two at or inside it, where no silhouette may appear at
    // all.
    for (const Case& c : {Case{"front", {0.0, 0.0, 5.0}, true}, Case{"oblique", {3.0, -2.0, 1.5}, true},
                          Case{"centre", {0.0, 0.0, 0.0}, false}, Case{"inside", {0.2, 0.1, -0.3}, false}}) {
        SCOPED_TRACE(c.name);
        Mesh0 mesh = sphere(24, 32);
        std::vector<Polyline3d> lines;
        extract_silhouette_lines(mesh, c.eye, lines);
        if (!c.outside) {
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(crossing_edges(mesh), 0);
            continue;
        }
        // Outside, the loop must be single and closed, with one point per crossing edge, and more
        // points than the 32 slices.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].closed);
        EXPECT_EQ(static_cast<int>(lines[0].points.size()), crossing_edges(mesh));
        EXPECT_GT(lines[0].points.size(), 32u);
        expect_zero_crossings(mesh);
        // On the unit sphere the eye at distance d touches the circle p . e / d = 1 / d.
        const double d = Tamb::length(c.eye);
        for (const Vec3d& p : lines[0].points) {
            EXPECT_NEAR(Tamb::dot(p, c.eye) / d, 1.0 / d, 0.02);
            EXPECT_NEAR(Tamb::length(p), 1.0, 0.02);
        }
        // Neighbouring points are close: the chain follows the circle, not a zigzag.
        const double radius = std::sqrt(1.0 - 1.0 / (d * d));
        for (std::size_t i = 0; i < lines[0].points.size(); ++i) {
            const Vec3d& p = lines[0].points[i];
            const Vec3d& q = lines[0].points[(i + 1) % lines[0].points.size()];
            EXPECT_LT(Tamb::length(q - p), 2.0 * 3.1416 * radius / 16.0);
        }
    }
}

// Seen from far along the axis, the outline is the two circles of the equator, at distance R + r =
// 1.3 and R - r = 0.7 from the axis.
TEST(SilhouetteLines, TorusSeenAlongItsAxisGivesAnOuterAndAnInnerLoop) {
    const double R = 1.0;
    const double r = 0.3;
    Mesh3 mesh = torus(R, r, 48, 24);
    std::vector<Polyline3d> lines;
    extract_silhouette_lines(mesh, Vec3d(0.0, 0.0, 20.0), lines);
    ASSERT_EQ(lines.size(), 2u);
    std::size_t points = 0;
    int outer = 0;
    int inner = 0;
    for (const Polyline3d& line : lines) {
        EXPECT_TRUE(line.closed);
        points += line.points.size();
        const double rho0 = std::hypot(line.points[0][0], line.points[0][1]);
        // Each line is classed by its first point's distance from the axis, then all of its points
        // must match that circle.
        const double expected = rho0 > R ? R + r : R - r;
        (rho0 > R ? outer : inner) += 1;
        for (const Vec3d& p : line.points) {
            EXPECT_NEAR(std::hypot(p[0], p[1]), expected, 0.02);
            EXPECT_NEAR(p[2], 0.0, 0.03);
        }
    }
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
    // The two loops together use every crossing edge once.
    EXPECT_EQ(static_cast<int>(points), crossing_edges(mesh));
    expect_zero_crossings(mesh);
}

// The tube's sides seen from near the z axis give two lines, each running from one rim (y = -1) to
// the other (y = 1). So each ends on boundary edges, and their y values differ by 2h = 2. That
// makes four flagged rim edges, two per rim.
TEST(SilhouetteLines, OpenSurfaceGivesOpenChainsEndingOnBoundaryEdges) {
    Mesh3 mesh = open_tube(0.5, 1.0, 24, 6);
    std::vector<Polyline3d> lines;
    extract_silhouette_lines(mesh, Vec3d(0.1, 0.0, 6.0), lines);
    ASSERT_EQ(lines.size(), 2u);
    std::vector<Vec3d> rimPoints;
    for (const auto eh : mesh.edges())
        if (mesh.is_boundary(eh) && mesh.data(eh).crossesSilhouette) rimPoints.push_back(mesh.data(eh).silhouettePoint);
    EXPECT_EQ(rimPoints.size(), 4u);
    // Exact equality holds because chain ends are the stored silhouette points themselves.
    auto on_rim = [&](const Vec3d& p) {
        for (const Vec3d& q : rimPoints)
            if (q == p) return true;
        return false;
    };
    for (const Polyline3d& line : lines) {
        EXPECT_FALSE(line.closed);
        EXPECT_TRUE(on_rim(line.points.front()));
        EXPECT_TRUE(on_rim(line.points.back()));
        EXPECT_NEAR(std::fabs(line.points.front()[1] - line.points.back()[1]), 2.0, 1e-12);
    }
}

// Chains as edge sequences: edge e's point is (e, 0, 0).
struct Chain {
    std::vector<int> edges;
    bool closed;
};

// Each segment pairs the crossing edges of one face, with -1 where a face has only one. -1 must
// never join two segments as if it were an edge.
TEST(SilhouetteChaining, SingleCrossingSegmentsNeverChainThroughTheMissingEdge) {
    struct Case {
        const char* name;
        std::vector<SilhouetteSegment> segments;
        std::vector<Chain> chains;
    };
    // The expected lists fix both the order of the chains and the order of points within each. So
    // a change in traversal order fails here even when the same points are joined.
    const std::vector<Case> cases = {
        {"one single", {{0, -1}}, {{{0}, false}}},
        // Joined through -1 the two would make one chain, falsely closed.
        {"two unrelated singles", {{0, -1}, {1, -1}}, {{{1}, false}, {{0}, false}}},
        {"single starts the chain", {{0, 1}, {1, 2}, {2, -1}}, {{{2, 1, 0}, false}}},
        // The chain from (2, 3) ends at (2, -1) in front; (1, -1) then ends the last chain.
        {"single ends a front", {{0, 1}, {1, -1}, {2, -1}, {2, 3}}, {{{3, 2}, false}, {{1, 0}, false}}},
        {"ring of three", {{0, 1}, {1, 2}, {2, 0}}, {{{0, 2, 1}, true}}},
        {"ring then a strip", {{5, 6}, {0, 1}, {1, 2}, {2, 0}, {6, 7}}, {{{7, 6, 5}, false}, {{0, 2, 1}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Polyline3d> lines;
        // Edge e becomes the point (e, 0, 0), so x gives the edge index back below.
        chain_silhouette_segments(c.segments, [](int e) { return Vec3d(e, 0.0, 0.0); }, lines);
        ASSERT_EQ(lines.size(), c.chains.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].closed, c.chains[i].closed);
            std::vector<int> edges;
            for (const Vec3d& p : lines[i].points) edges.push_back(static_cast<int>(p[0]));
            EXPECT_EQ(edges, c.chains[i].edges);
        }
    }
}

// Two triangles around a centre vertex whose value is exactly 0 (normal
// perpendicular to the eye direction) or NaN (the vertex at the eye): each
// face has one crossing edge only, so there are two separate one-point lines.
TEST(SilhouetteLines, VertexOfValueZeroOrNaNEndsTheChainsThroughItsFaces) {
    // Each case sets the four normals: centre, then v1, v2 and v3.
    struct Case {
        const char* name;
        Vec3d eye;
        MeshPoint normals[4];
    };
    // In "zero", the centre normal (1, 0, 0) is perpendicular to the direction to the eye. In
    // "nan", the eye sits on the centre vertex. In both, v1 and v3 face the eye and v2 faces away
    // at the same angle, so the crossings are edge midpoints.
    const Case cases[] = {
        {"zero", {0.0, 0.0, 5.0}, {{1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0, 1}}},
        {"nan", {0.0, 0.0, 0.0}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh0 mesh;
        // Normals must be requested before set_normal has storage to write.
        mesh.request_vertex_normals();
        const MeshPoint points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
        std::vector<Mesh0::VertexHandle> v;
        for (int i = 0; i < 4; ++i) {
            v.push_back(mesh.add_vertex(points[i]));
            mesh.set_normal(v.back(), c.normals[i]);
        }
        mesh.add_face(v[0], v[1], v[2]);
        mesh.add_face(v[0], v[2], v[3]);
        std::vector<Polyline3d> lines;
        extract_silhouette_lines(mesh, c.eye, lines);
        // Only v1-v2 and v2-v3 cross; the edges to the centre vertex do not.
        EXPECT_EQ(crossing_edges(mesh), 2);
        ASSERT_EQ(lines.size(), 2u);
        for (const Polyline3d& line : lines) {
            EXPECT_FALSE(line.closed);
            EXPECT_EQ(line.points.size(), 1u);
        }
        // Highest face first: the midpoints of v2-v3, then of v1-v2.
        EXPECT_NEAR(Tamb::length(lines[0].points[0] - Vec3d(-0.5, 0.5, 0.0)), 0.0, 1e-12);
        EXPECT_NEAR(Tamb::length(lines[1].points[0] - Vec3d(0.5, 0.5, 0.0)), 0.0, 1e-12);
    }
}

TEST(SilhouetteLines, MeshWithoutNormalsOrFacesGivesNoLine) {
    // The bare sphere has no normals set, unlike the fixture's sphere(), and the empty Mesh3 has
    // no faces. Neither may add a line or flag an edge.
    Mesh0 bare = test_meshes::uv_sphere(8, 8);
    Mesh3 empty;
    std::vector<Polyline3d> lines;
    extract_silhouette_lines(bare, Vec3d(0.0, 0.0, 5.0), lines);
    extract_silhouette_lines(empty, Vec3d(0.0, 0.0, 5.0), lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(crossing_edges(bare), 0);
}

// ---- the scene ----

double mean_radius(const Polyline3d& line) {
    // The mean distance from the origin. For a sphere centred there, this is its radius, which
    // tells the surfaces' lines apart.
    double sum = 0.0;
    for (const Vec3d& p : line.points) sum += Tamb::length(p);
    return sum / static_cast<double>(line.points.size());
}

TEST(SceneSilhouettes, ComeInSurfaceOrderAndAppendOnEveryCall) {
    Scene scene;
    // Radii in an order that is neither ascending nor descending, so surface order is what is
    // checked.
    for (const double radius : {1.0, 0.5, 2.0}) {
        scene.surfaces.emplace_back();
        scene.surfaces.back().mesh = sphere(12, 16, radius);
    }
    scene.surfaces[1].visible = true; // hidden or not, every surface takes part
    std::vector<Polyline3d> lines;
    scene.extract_silhouettes(Vec3d(0.0, 0.0, 8.0), lines);
    // A second call appends three more lines that equal the first three, so extraction neither
    // clears lines nor depends on an earlier call.
    scene.extract_silhouettes(Vec3d(0.0, 0.0, 8.0), lines);
    ASSERT_EQ(lines.size(), 6u);
    const double radii[] = {1.0, 0.5, 2.0};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(mean_radius(lines[i]), radii[i % 3], 0.05 * radii[i % 3]);
        EXPECT_EQ(lines[i].points, lines[i % 3].points);
    }
}

// The mesh is a radius 1 sphere and the clipped one a radius 2 sphere, so the mean radius shows
// which was used. The clipped mesh is used only after a cut, and only when show is neither MESH0
// nor MESH0_OPPOSITE.
TEST(SceneSilhouettes, UseTheClippedMeshOnceCutUnlessTheWholeMeshShows) {
    for (const bool cutDone : {false, true}) {
        for (int s = 0; s < ShowFlag::SrfCount; ++s) {
            const auto show = static_cast<ShowFlag::Srf>(s);
            SCOPED_TRACE(std::string(ShowFlag::name(show)) + (cutDone ? " cut" : " uncut"));
            Scene scene;
            scene.cutDone = cutDone;
            scene.surfaces.emplace_back();
            scene.surfaces.back().mesh = sphere(12, 16, 1.0);
            scene.surfaces.back().clipped = as_mesh3(sphere(12, 16, 2.0));
            scene.surfaces.back().show = show;
            const bool clipped = cutDone && show != ShowFlag::MESH0 && show != ShowFlag::MESH0_OPPOSITE;
            EXPECT_EQ(scene.uses_clipped(scene.surfaces.back()), clipped);
            std::vector<Polyline3d> lines;
            scene.extract_silhouettes(Vec3d(0.0, 0.0, 8.0), lines);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NEAR(mean_radius(lines[0]), clipped ? 2.0 : 1.0, 0.1);
        }
    }
}

// A placed mesh gives the lines of the same mesh moved into the world: the
// torus is turned about a tilted axis (no symmetry of it hides a mix-up of
// the two matrices), scaled and moved; the mesh itself stays where it was.
TEST(PlacedSilhouettes, AreTheLinesOfTheMeshMovedIntoTheWorld) {
    Placement placement;
    placement.rotation = Tamb::rotationMatrix4(Vec3d(1.0, 2.0, 0.5), 0.7);
    // glRotation is kept as the transpose of rotation.
    placement.glRotation = Tamb::transpose(placement.rotation);
    placement.scale = 1.5;
    placement.translation = {0.5, -1.0, 2.0};
    Mesh3 mesh = torus(2.0, 0.6, 36, 18);
    const Mesh3 before = mesh;
    Mesh3 world = mesh;
    for (const auto vh : world.vertices()) {
        // Points get the whole placement; normals are only rotated.
        world.set_point(vh, toMeshPoint(placement.apply(toVec3d(mesh.point(vh)))));
        world.set_normal(vh, toMeshPoint(placement.rotate_vector(toVec3d(mesh.normal(vh)))));
    }
    // Results are compared point by point, so the placed overload must give the same chains in the
    // same order and direction.
    for (const Vec3d& eye : {Vec3d(0.0, 0.0, 12.0), Vec3d(7.0, 3.0, -4.0)}) {
        std::vector<Polyline3d> placed, expected;
        extract_silhouette_lines(placement, mesh, eye, placed);
        extract_silhouette_lines(world, eye, expected);
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(placed.size(), expected.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].closed, expected[i].closed);
            ASSERT_EQ(placed[i].points.size(), expected[i].points.size());
            for (std::size_t k = 0; k < placed[i].points.size(); ++k)
                EXPECT_LT(Tamb::length(placed[i].points[k] - expected[i].points[k]), 1e-9);
        }
    }
    // Extraction must leave the source mesh's points where they were.
    for (const auto vh : mesh.vertices()) EXPECT_EQ(mesh.point(vh), before.point(vh));
}

} // namespace

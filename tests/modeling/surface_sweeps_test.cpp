/*
 * Tests the three sweeps that build a Mesh4 from a horizontal profile and a layer's vertical
 * profile. sweep_profile revolves a closed ring around the y axis, sweep_profile_wedge revolves an
 * open ring between two angles, and sweep_section_wedge lays a horizontal section along chords of
 * a closed vertical section. The checks cover vertex and face counts and order, positions,
 * normals, per-vertex twin and tag data, and the rejection of degenerate or non-finite input with
 * one console line and an empty mesh. Every result can be clipped by Mesh0::from_level_set, and
 * the last test runs sweep and clip twice and requires identical arrays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "modeling/level_set_clipping.h"
#include "modeling/surface_sweeps.h"
#include "tests/modeling/sweep_fixtures.h"
#include "tests/support/console_capture.h"

namespace {

using sweep_fixtures::circle;
using sweep_fixtures::faceTriple;
using sweep_fixtures::layerWithProfile;
using sweep_fixtures::polyline;
using sweep_fixtures::wedgeProfile;
using Tamb::Vec2d;
using Tamb::testing::ConsoleCapture;
using Triple = std::array<int, 3>;

// Non-finite values planted in samples, profile points and angles to trip the input guards.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Counts halfedges with no face on their side, so 0 means every edge has two faces and the mesh is
// closed. is_boundary's bool adds as 0 or 1.
int boundaryHalfedges(const Mesh4& mesh) {
    int n = 0;
    for (const auto heh : mesh.halfedges())
        n += mesh.is_boundary(heh);
    return n;
}

// Distance from the y axis, which the sweeps treat as vertical: a point at radius r and angle
// theta sits at (r sin theta, y, r cos theta).
double radius(const MeshPoint& p) {
    return std::hypot(p[0], p[2]);
}

// Handles are built from raw indices, so the checks below depend on vertices being numbered in the
// order the sweep adds them.
Mesh4::VertexHandle vertex(int i) {
    return Mesh4::VertexHandle(i);
}

// The two vertical profiles of the revolutions, with the index layouts they give
// for 5 horizontal samples.
TEST(RevolutionSweeps, IndexLayoutsAndFirstFaces) {
    struct Case {
        std::string name;
        bool wedge;
        std::vector<Vec2d> vertical;
        int nVertices;
        int nFaces;
        bool apexBottom;
        bool apexTop;
        // Quads per strip: 5 for the closed ring of 5 samples, 4 for the wedge, whose last sample
        // does not wrap back to the first.
        int ringSize;
        std::vector<std::pair<int, Triple>> faces; // face index, corners in add order
    };
    // Profiles are (r, y) points. Ends with r = 0 become apexes instead of rings: twoRings keeps
    // points 1 and 2 as rings, oneRing only point 1.
    const std::vector<Vec2d> twoRings{{0.0, 0.0}, {1.0, 1.0}, {1.0, 2.0}, {0.0, 3.0}};
    const std::vector<Vec2d> oneRing{{0.0, 0.0}, {1.0, 1.0}, {0.0, 2.0}};
    // All four points are off the axis: four rings of 5 make 20 vertices, and 3 strips make 30
    // faces plain or 24 as a wedge.
    const std::vector<Vec2d> fourRings{{1.0, 0.0}, {1.0, 1.0}, {1.0, 2.0}, {1.0, 3.0}};
    const std::vector<Vec2d> nearAxis{{0.0001, 0.0}, {1.0, 1.0}, {1.0, 2.0}, {0.0, 3.0}};
    // clang-format off
    const std::vector<Case> cases{
        // Rings 0-4 and 5-9, apexes 10 and 11. The closed ring wraps (4, 0, 9), (9, 0, 5).
        {"plain, both apexes", false, twoRings, 12, 20, true, true, 5,
         {{0, {0, 1, 5}}, {1, {5, 1, 6}}, {2, {1, 2, 6}}, {3, {6, 2, 7}}, {8, {4, 0, 9}},
          {9, {9, 0, 5}}, {10, {10, 1, 0}}, {14, {10, 0, 4}}, {15, {11, 5, 6}}, {19, {11, 9, 5}}}},
        {"plain, one ring", false, oneRing, 7, 10, true, true, 5,
         {{0, {5, 1, 0}}, {4, {5, 0, 4}}, {5, {6, 0, 1}}, {9, {6, 4, 0}}}},
        {"plain, no apex", false, fourRings, 20, 30, false, false, 5,
         {{0, {0, 1, 5}}, {29, {19, 10, 15}}}},
        // r = 0.0001 is not the axis: rings 0-4, 5-9, 10-14, top apex 15.
        {"plain, first point off the axis", false, nearAxis, 16, 25, false, true, 5,
         {{0, {0, 1, 5}}, {10, {5, 6, 10}}, {20, {15, 10, 11}}}},
        // Open rings: 4 quads per strip, no wrap.
        {"wedge, both apexes", true, twoRings, 12, 16, true, true, 4,
         {{0, {0, 1, 5}}, {1, {5, 1, 6}}, {2, {1, 2, 6}}, {3, {6, 2, 7}}, {6, {3, 4, 8}},
          {7, {8, 4, 9}}, {8, {10, 1, 0}}, {11, {10, 4, 3}}, {12, {11, 5, 6}}, {15, {11, 8, 9}}}},
        {"wedge, one ring", true, oneRing, 7, 8, true, true, 4,
         {{0, {5, 1, 0}}, {4, {6, 0, 1}}}},
        {"wedge, no apex", true, fourRings, 20, 24, false, false, 4,
         {{0, {0, 1, 5}}, {23, {18, 14, 19}}}},
        {"wedge, first point off the axis", true, nearAxis, 16, 20, false, true, 4,
         {{16, {15, 10, 11}}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Layer layer = layerWithProfile(c.vertical);
        // The wedge spans angles 0 to 1.5. Both kinds take 5 horizontal samples, so every ring has
        // 5 vertices either way.
        const Mesh4 mesh = c.wedge ? sweep_profile_wedge(wedgeProfile(5), layer, 0.0, 1.5)
                                   : sweep_profile(circle(5), layer);
        EXPECT_EQ(static_cast<int>(mesh.n_vertices()), c.nVertices);
        // Two triangles per quad in each strip plus one fan triangle per quad at each apex, e.g.
        // plain twoRings 10 + 5 + 5 = 20 and the wedge 8 + 4 + 4 = 16.
        EXPECT_EQ(static_cast<int>(mesh.n_faces()), c.nFaces);
        EXPECT_EQ(mesh.apexBottom, c.apexBottom);
        EXPECT_EQ(mesh.apexTop, c.apexTop);
        EXPECT_EQ(mesh.ringSize, c.ringSize);
        // ringCount counts the vertical profile's segments, apex segments included: 3 for
        // twoRings, though only two rings of vertices exist.
        EXPECT_EQ(mesh.ringCount, static_cast<int>(c.vertical.size()) - 1);
        for (const auto& [index, corners] : c.faces) {
            // ASSERT stops the case before a handle past the face count is built.
            ASSERT_LT(index, static_cast<int>(mesh.n_faces()));
            EXPECT_EQ(faceTriple(mesh, Mesh4::FaceHandle(index)), corners) << "face " << index;
        }
        // Apexes come last, on the axis at the profile's end heights.
        int apex = c.nVertices - (c.apexBottom ? 1 : 0) - (c.apexTop ? 1 : 0);
        // apex starts after the rings: with 12 vertices and both apexes it is 10 for the bottom,
        // and 11 is the top.
        if (c.apexBottom) {
            EXPECT_EQ(mesh.point(vertex(apex++)), MeshPoint(0.0, c.vertical.front()[1], 0.0));
        }
        if (c.apexTop) {
            EXPECT_EQ(mesh.point(vertex(apex)), MeshPoint(0.0, c.vertical.back()[1], 0.0));
        }
        // Every face was accepted: the plain surface with both apexes is closed.
        if (!c.wedge && c.apexBottom && c.apexTop) {
            EXPECT_EQ(boundaryHalfedges(mesh), 0);
        }
        // The sweeps request both normal attributes; the normal checks in the next tests read
        // them.
        ASSERT_TRUE(mesh.has_face_normals());
        ASSERT_TRUE(mesh.has_vertex_normals());
    }
}

TEST(SweepProfile, RingsScaleTheHorizontalProfileToTheVerticalRadius) {
    // Radii 2 and 4 alternate; the first sample (2) is the reference.
    Tamb::Polyline2d horizontal = circle(6, 2.0);
    for (int j = 1; j < 6; j += 2)
        horizontal.points[j][0] = 4.0;
    const Layer layer = layerWithProfile({{0.5, 0.0}, {1.5, 1.0}});
    const Mesh4 mesh = sweep_profile(horizontal, layer);
    ASSERT_EQ(mesh.n_vertices(), 12u);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 6; ++j) {
            const MeshPoint& p = mesh.point(vertex(6 * i + j));
            const double theta = horizontal.points[j][1];
            // Vertical radius times sample radius over the reference radius 2: on ring 1 (r = 1.5)
            // a radius-4 sample lands at 1.5 × 4 / 2 = 3.
            const double r = layer.verticalProfile.points[i][0] * horizontal.points[j][0] / 2.0;
            EXPECT_NEAR(p[0], r * std::sin(theta), 1e-12);
            // Heights are copied unchanged from the vertical profile, hence the exact comparison.
            EXPECT_EQ(p[1], layer.verticalProfile.points[i][1]);
            EXPECT_NEAR(p[2], r * std::cos(theta), 1e-12);
        }
    // A closed ring has no seam, so no vertex gets a twin.
    for (const auto vh : mesh.vertices())
        EXPECT_EQ(mesh.data(vh).twin, -1);
}

TEST(SweepProfile, NormalsPointOutwardAndAwayFromTheEnds) {
    const Layer layer =
        layerWithProfile({{0.0, 0.0}, {1.0, 1.0}, {1.0, 2.0}, {1.0, 3.0}, {0.0, 4.0}});
    // Rings of 8 at y = 1, 2 and 3 take vertices 0-23, then come the bottom and top apexes 24 and
    // 25. Every strip holds 16 triangles.
    const Mesh4 mesh = sweep_profile(circle(8), layer);
    // Ring 1 (vertices 8-15) of the cylinder part: vertex 8 is at angle 0, on +z.
    const MeshPoint n = mesh.normal(vertex(8));
    // Ring 1 lies mid-way along the straight part, so its normal has no y tilt and points straight
    // away from the axis.
    EXPECT_GT(n[2], 0.99);
    EXPECT_GT(mesh.normal(Mesh4::FaceHandle(16))[2], 0.9); // first face of strip 1, at angle 0
    EXPECT_LT(mesh.normal(vertex(24))[1], -0.99);          // bottom apex
    EXPECT_GT(mesh.normal(vertex(25))[1], 0.99);           // top apex
}

TEST(SweepProfileWedge, SeamTwinsApexTagsAndAngles) {
    // Points 1 and 2 give two rings and both ends are apexes, so n samples yield 2n + 2 vertices.
    const Layer layer = layerWithProfile({{0.0, 0.0}, {1.0, 1.0}, {2.0, 2.0}, {0.0, 3.0}});
    const double a0 = 0.5;
    const double a1 = 1.5;
    for (const int n : {3, 4, 5, 6}) {
        SCOPED_TRACE(n);
        const Mesh4 mesh = sweep_profile_wedge(wedgeProfile(n), layer, a0, a1);
        ASSERT_EQ(static_cast<int>(mesh.n_vertices()), 2 * n + 2);
        EXPECT_EQ(mesh.ringSize, n - 1);
        for (int ring = 0; ring < 2; ++ring)
            for (int j = 0; j < n; ++j) {
                const int i = ring * n + j;
                // Seam twins link the first and last sample of the same ring both ways: for n = 4,
                // vertex 4 pairs with 7 and 7 with 4. Inner samples get none.
                const int expectedTwin = j == 0 ? i + n - 1 : j == n - 1 ? i - (n - 1) : -1;
                EXPECT_EQ(mesh.data(vertex(i)).twin, expectedTwin) << "vertex " << i;
                EXPECT_EQ(mesh.data(vertex(i)).tag, 0);
                const MeshPoint& p = mesh.point(vertex(i));
                // atan2(x, z) measures the angle from +z toward +x. Samples are spread evenly from
                // a0 to a1, e.g. n = 5 and j = 2 give 1.0.
                EXPECT_NEAR(std::atan2(p[0], p[2]), a0 + (a1 - a0) * j / (n - 1), 1e-12);
            }
        // Apexes carry tag 1 (bottom) or 2 (top) and no twin, while ring vertices carry tag 0.
        EXPECT_EQ(mesh.data(vertex(2 * n)).tag, 1);
        EXPECT_EQ(mesh.data(vertex(2 * n + 1)).tag, 2);
        EXPECT_EQ(mesh.data(vertex(2 * n)).twin, -1);
        EXPECT_EQ(mesh.data(vertex(2 * n + 1)).twin, -1);
    }
}

TEST(SweepProfileWedge, ScalesByTheMiddleSample) {
    // Only the reference sample has radius 2: it lands on the vertical radius,
    // every other sample at half of it. Odd count: index (n - 1) / 2; even: n / 2.
    const Layer layer = layerWithProfile({{3.0, 0.0}, {3.0, 1.0}});
    for (const int n : {5, 6}) {
        SCOPED_TRACE(n);
        Tamb::Polyline2d horizontal = wedgeProfile(n);
        // n / 2 rounds down, so it is 2 for n = 5 and 3 for n = 6, matching both rules above.
        const int reference = n / 2;
        horizontal.points[reference][0] = 2.0;
        // The vertical radius is 3 at both points: two rings and no apex, with ring 0 in vertices
        // 0 .. n - 1.
        const Mesh4 mesh = sweep_profile_wedge(horizontal, layer, 0.0, 1.0);
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(radius(mesh.point(vertex(j))), j == reference ? 3.0 : 1.5, 1e-12)
                << "sample " << j;
    }
}

// Ring i of a section swept on [-0.4, 0.4] with the square horizontal section
// below lies around the chord from B_i to F_i at angle 0, where a point (r, y)
// is at (0, y, r). Vertices 0 and 3 (and 1 and 2) mirror each other across the
// chord, so their midpoints give back where the chord starts and how long it is.
const Tamb::Polyline2d squareSection = polyline({{1.0, 0.3}, {2.0, 0.3}, {2.0, 0.7}, {1.0, 0.7}},
                                                true); // crosses t = 0.5 at r = 2, then 1
// t = 0.3 and 0.7 map through a0 + t (a1 - a0) to -0.16 and +0.16, the angles chordOfRing assumes.
constexpr double a0 = -0.4;
constexpr double a1 = 0.4;

// Recovers a ring's chord as (r, y) ends. For this square section, a sample at (r, alpha) lands at
// start + (r cos alpha - 1) D plus a sideways part r sin alpha, D being the chord. Mirrored pairs
// cancel the sideways part, leaving inner = start + (c - 1) D and outer = start + (2c - 1) D. So
// outer - inner = c D, which gives D and then start.
std::pair<Vec2d, Vec2d> chordOfRing(const Mesh4& mesh, int ring) {
    const auto at = [&](int j) { return mesh.point(vertex(4 * ring + j)); };
    const double c = std::cos(0.16); // the samples sit at angles -+0.16
    const MeshPoint inner = 0.5 * (at(0) + at(3));
    const MeshPoint outer = 0.5 * (at(1) + at(2));
    const MeshPoint D = (outer - inner) / c;
    const MeshPoint start = inner - (c - 1.0) * D;
    const MeshPoint end = start + D;
    // The mirrored pairs' sideways parts cancel, so the chord must lie in the x = 0 plane.
    EXPECT_NEAR(start[0], 0.0, 1e-12);
    EXPECT_NEAR(end[0], 0.0, 1e-12);
    return {{start[2], start[1]}, {end[2], end[1]}};
}

TEST(SweepSectionWedge, ChainsRingsAndCaps) {
    struct Case {
        std::string name;
        std::vector<Vec2d> section;
        std::vector<Vec2d> backward; // the chains' points 0 .. N - 1 after resampling
        std::vector<Vec2d> forward;
    };
    // clang-format off
    const std::vector<Case> cases{
        {"diamond", {{1.5, 0.0}, {2.0, 1.0}, {1.5, 2.0}, {1.0, 1.0}},
         {{1.5, 0.0}, {1.0, 1.0}, {1.5, 2.0}},
         {{1.5, 0.0}, {2.0, 1.0}, {1.5, 2.0}}},
        // Drawn the other way round the chains swap: the section turns over.
        {"diamond reversed", {{1.5, 0.0}, {1.0, 1.0}, {1.5, 2.0}, {2.0, 1.0}},
         {{1.5, 0.0}, {2.0, 1.0}, {1.5, 2.0}},
         {{1.5, 0.0}, {1.0, 1.0}, {1.5, 2.0}}},
        // Lowest and highest are neighbours: the forward chain is resampled.
        {"lowest next to highest", {{1.0, 0.0}, {1.0, 2.0}, {1.5, 1.8}, {1.8, 1.0}, {1.5, 0.2}},
         {{1.0, 0.0}, {1.5, 0.2}, {1.8, 1.0}, {1.5, 1.8}, {1.0, 2.0}},
         {{1.0, 0.0}, {1.0, 0.5}, {1.0, 1.0}, {1.0, 1.5}, {1.0, 2.0}}},
        // The backward chain is the shorter one.
        {"short backward chain",
         {{1.0, 0.0}, {1.5, 0.5}, {1.8, 1.0}, {1.5, 1.5}, {1.0, 2.0}, {0.8, 1.0}},
         {{1.0, 0.0}, {0.9, 0.5}, {0.8, 1.0}, {0.9, 1.5}, {1.0, 2.0}},
         {{1.0, 0.0}, {1.5, 0.5}, {1.8, 1.0}, {1.5, 1.5}, {1.0, 2.0}}},
        // Ties: the first lowest (index 0) and the first highest (index 2) split.
        {"square", {{1.0, 0.0}, {2.0, 0.0}, {2.0, 2.0}, {1.0, 2.0}},
         {{1.0, 0.0}, {1.0, 2.0}, {2.0, 2.0}},
         {{1.0, 0.0}, {2.0, 0.0}, {2.0, 2.0}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every closed section is split at its lowest and highest points into two chains,
        // resampled to a common count N. Ring i spans the chord from backward point i to forward
        // point i, and the chain ends become caps.
        const Mesh4 mesh =
            sweep_section_wedge(squareSection, layerWithProfile(c.section, true), a0, a1);
        // N counts chain points including both ends, so only the N - 2 inner points become rings.
        const int N = static_cast<int>(c.forward.size());
        // 4 vertices per ring plus two caps; 8 faces per strip between rings plus a 4-triangle fan
        // per cap. The diamond (N = 3) gives 6 vertices and 8 faces.
        ASSERT_EQ(static_cast<int>(mesh.n_vertices()), 4 * (N - 2) + 2);
        EXPECT_EQ(static_cast<int>(mesh.n_faces()), 8 * (N - 3) + 8);
        // N - 1 is the chain's segment count, the same meaning ringCount has for the revolutions.
        EXPECT_EQ(mesh.ringCount, N - 1);
        EXPECT_EQ(mesh.ringSize, 4);
        EXPECT_TRUE(mesh.apexBottom);
        EXPECT_TRUE(mesh.apexTop);
        // Both cap fans close the surface, so no halfedge is open.
        EXPECT_EQ(boundaryHalfedges(mesh), 0);
        for (int i = 1; i <= N - 2; ++i) {
            SCOPED_TRACE("ring " + std::to_string(i));
            // Ring i is the (i - 1)th block of four vertices, since chain point 0 is the bottom
            // cap.
            const auto [b, f] = chordOfRing(mesh, i - 1);
            EXPECT_NEAR(b[0], c.backward[i][0], 1e-9);
            EXPECT_NEAR(b[1], c.backward[i][1], 1e-9);
            EXPECT_NEAR(f[0], c.forward[i][0], 1e-9);
            EXPECT_NEAR(f[1], c.forward[i][1], 1e-9);
        }
        // Caps follow all rings: the bottom at 4 (N - 2), the top right after it.
        const int cap = 4 * (N - 2);
        EXPECT_EQ(mesh.point(vertex(cap)),
                  MeshPoint(0.0, c.forward.front()[1], c.forward.front()[0]));
        EXPECT_EQ(mesh.point(vertex(cap + 1)),
                  MeshPoint(0.0, c.forward.back()[1], c.forward.back()[0]));
        // The first bottom-cap face fans from the cap to ring 0; the first top-cap face fans to
        // the last ring, which starts at 4 (N - 3), in the opposite winding.
        EXPECT_EQ(faceTriple(mesh, Mesh4::FaceHandle(8 * (N - 3))), (Triple{cap, 1, 0}));
        EXPECT_EQ(faceTriple(mesh, Mesh4::FaceHandle(8 * (N - 3) + 4)),
                  (Triple{cap + 1, 4 * (N - 3), 4 * (N - 3) + 1}));
        // Unlike the profile wedge, this sweep sets no seam twins and leaves the caps at tag 0.
        for (const auto vh : mesh.vertices()) {
            EXPECT_EQ(mesh.data(vh).twin, -1);
            EXPECT_EQ(mesh.data(vh).tag, 0);
        }
    }
}

TEST(SweepSectionWedge, TheChordBetweenTheFirstAndLastCrossingsIsLaidOntoTheSection) {
    // When the section's chord at a height is the horizontal chord itself,
    // the ring is the horizontal section in place.
    struct Case {
        std::string name;
        Tamb::Polyline2d horizontal;
        std::vector<Vec2d> section; // B_1 and F_1 at the inner and outer crossing
    };
    const std::vector<Case> cases{
        {"two crossings", squareSection, {{1.5, 0.0}, {2.0, 1.0}, {1.5, 2.0}, {1.0, 1.0}}},
        // Crossings at r = 1.1, 1.3, 1.5, 1.6: the first and the last count.
        {"four crossings",
         polyline({{1.0, 0.3}, {1.2, 0.7}, {1.4, 0.3}, {1.6, 0.7}, {2.2, 0.7}}, true),
         {{1.35, 0.0}, {1.6, 1.0}, {1.35, 2.0}, {1.1, 1.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh4 mesh =
            sweep_section_wedge(c.horizontal, layerWithProfile(c.section, true), a0, a1);
        // One ring of all samples plus two caps.
        ASSERT_EQ(mesh.n_vertices(), c.horizontal.points.size() + 2);
        for (std::size_t j = 0; j < c.horizontal.points.size(); ++j) {
            const auto [r, t] = std::pair{c.horizontal.points[j][0], c.horizontal.points[j][1]};
            // The radius is used unscaled because the chord from B_1 to F_1 matches the crossings:
            // r = 1 to 2 for the square, 1.1 to 1.6 for the second case.
            const double alpha = a0 + t * (a1 - a0);
            const MeshPoint& p = mesh.point(vertex(static_cast<int>(j)));
            EXPECT_NEAR(p[0], r * std::sin(alpha), 1e-12) << "sample " << j;
            // Every sample sits at the chord's height, y = 1.
            EXPECT_NEAR(p[1], 1.0, 1e-12) << "sample " << j;
            EXPECT_NEAR(p[2], r * std::cos(alpha), 1e-12) << "sample " << j;
        }
    }
}

TEST(SweepSectionWedge, AVerticalChordUsesTheTangentialDirection) {
    // Ring 1 runs from B_1 = (1, 1.5) down to F_1 = (1, 0.5): no horizontal
    // normal of its own, so the section's other extent goes along +x.
    const Layer layer = layerWithProfile({{1.0, 0.0}, {1.0, 0.5}, {1.5, 2.0}, {1.0, 1.5}}, true);
    // One ring of four samples plus two caps.
    const Mesh4 mesh = sweep_section_wedge(squareSection, layer, a0, a1);
    ASSERT_EQ(mesh.n_vertices(), 6u);
    for (int j = 0; j < 4; ++j) {
        const double r = squareSection.points[j][0];
        const double alpha = a0 + squareSection.points[j][1] * (a1 - a0);
        const MeshPoint& p = mesh.point(vertex(j));
        // x keeps r sin alpha, the tangential part.
        EXPECT_NEAR(p[0], r * std::sin(alpha), 1e-12) << "sample " << j;
        // Height drops one unit per unit of r cos alpha beyond the inner radius 1, as the chord
        // runs from y = 1.5 toward 0.5.
        EXPECT_NEAR(p[1], 1.5 - (r * std::cos(alpha) - 1.0), 1e-12) << "sample " << j;
        // The chord stays at r = 1, so every sample has z = 1 whatever its own radius.
        EXPECT_NEAR(p[2], 1.0, 1e-12) << "sample " << j;
    }
}

TEST(SurfaceSweeps, InputsWithoutASurfacePrintOneLineAndGiveAnEmptyMesh) {
    const Layer open = layerWithProfile({{0.0, 0.0}, {1.0, 1.0}, {0.0, 2.0}});
    const Layer closed = layerWithProfile({{1.5, 0.0}, {2.0, 1.0}, {1.5, 2.0}, {1.0, 1.0}}, true);
    Tamb::Polyline2d zeroFirst = circle(5);
    // The first sample is the reference radius that other radii are divided by, so 0 must be
    // refused.
    zeroFirst.points[0][0] = 0.0;
    Tamb::Polyline2d zeroMiddle = wedgeProfile(5);
    // The middle sample is the wedge's reference, index 2 for n = 5.
    zeroMiddle.points[2][0] = 0.0;
    Tamb::Polyline2d infinite = circle(5);
    // An infinite angle on a single sample.
    infinite.points[3][1] = inf;
    struct Case {
        std::string name;
        std::function<Mesh4()> sweep;
    };
    const std::vector<Case> cases{
        {"plain: 2 samples", [&] { return sweep_profile(circle(2), open); }},
        {"plain: no samples", [&] { return sweep_profile(Tamb::Polyline2d{}, open); }},
        {"plain: no vertical points", [&] { return sweep_profile(circle(5), Layer{}); }},
        {"plain: one point on the axis",
         [&] {
             // A lone point on the axis yields no ring, unlike the single off-axis point accepted
             // in the next test.
             return sweep_profile(circle(5), layerWithProfile({{0.0, 1.0}}));
         }},
        {"plain: both ends on the axis, no ring",
         [&] {
             // Two axis points would be two apexes with no ring between them.
             return sweep_profile(circle(5), layerWithProfile({{0.0, 0.0}, {0.0, 1.0}}));
         }},
        {"plain: reference radius 0", [&] { return sweep_profile(zeroFirst, open); }},
        {"plain: non-finite sample", [&] { return sweep_profile(infinite, open); }},
        {"plain: non-finite vertical point",
         [&] {
             return sweep_profile(circle(5), layerWithProfile({{1.0, 0.0}, {nan, 1.0}}));
         }},
        {"wedge: 2 samples", [&] { return sweep_profile_wedge(wedgeProfile(2), open, 0.0, 1.0); }},
        {"wedge: reference radius 0",
         [&] { return sweep_profile_wedge(zeroMiddle, open, 0.0, 1.0); }},
        {"wedge: non-finite angle",
         [&] { return sweep_profile_wedge(wedgeProfile(5), open, 0.0, nan); }},
        {"wedge: no ring",
         [&] {
             return sweep_profile_wedge(wedgeProfile(5), layerWithProfile({{0.0, 0.0}, {0.0, 1.0}}),
                                        0.0, 1.0);
         }},
        {"section: 2 points",
         [&] {
             // A closed section needs at least three points.
             return sweep_section_wedge(squareSection,
                                        layerWithProfile({{1.0, 0.0}, {2.0, 1.0}}, true), a0, a1);
         }},
        {"section: all at one height",
         [&] {
             // All points share y = 1, so there is no height span to place rings on.
             return sweep_section_wedge(
                 squareSection, layerWithProfile({{1.0, 1.0}, {2.0, 1.0}, {1.5, 1.0}}, true), a0,
                 a1);
         }},
        {"section: 2 horizontal samples",
         [&] {
             // Only two horizontal samples.
             return sweep_section_wedge(polyline({{1.0, 0.3}, {2.0, 0.7}}, true), closed, a0, a1);
         }},
        {"section: no crossing",
         [&] {
             // Every t stays below 0.5, so no segment crosses the middle height.
             return sweep_section_wedge(polyline({{1.0, 0.1}, {2.0, 0.1}, {2.0, 0.4}}, true),
                                        closed, a0, a1);
         }},
        // A sample exactly on the middle makes neither of its pairs cross.
        {"section: one crossing",
         [&] {
             return sweep_section_wedge(polyline({{1.0, 0.5}, {2.0, 0.2}, {2.0, 0.8}}, true),
                                        closed, a0, a1);
         }},
        {"section: two crossings at one point",
         [&] {
             // Both crossings fall at r = 1, a chord of zero length.
             return sweep_section_wedge(polyline({{1.0, 0.3}, {1.0, 0.7}, {1.0, 0.3}}, true),
                                        closed, a0, a1);
         }},
        {"section: non-finite sample",
         [&] {
             return sweep_section_wedge(
                 polyline({{1.0, 0.3}, {nan, 0.3}, {2.0, 0.7}, {1.0, 0.7}}, true), closed, a0, a1);
         }},
        {"section: non-finite angle",
         [&] { return sweep_section_wedge(squareSection, closed, -inf, a1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case, so the line count covers only this sweep's output.
        ConsoleCapture console;
        const Mesh4 mesh = c.sweep();
        const std::string out = console.out();
        EXPECT_EQ(mesh.n_vertices(), 0u);
        EXPECT_EQ(mesh.n_faces(), 0u);
        // Exactly one newline: the message is printed once and nothing else is.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find("no surface generated"), std::string::npos) << out;
        // Step 3 clips every layer; an empty level set gives an empty surface.
        Mesh4 levelSet = mesh;
        EXPECT_EQ(Mesh0::from_level_set(levelSet).n_vertices(), 0u);
    }
}

TEST(SurfaceSweeps, InputsJustInsideTheLimitsAreSweptSilently) {
    // The guards change nothing for valid input: the smallest counts and
    // radii still give their full layouts, without a console line.
    const Layer open = layerWithProfile({{0.0, 0.0}, {1.0, 1.0}, {0.0, 2.0}});
    const Layer closed = layerWithProfile({{1.5, 0.0}, {2.0, 1.0}, {1.5, 2.0}, {1.0, 1.0}}, true);
    Tamb::Polyline2d tinyFirst = circle(5);
    // Small but nonzero: dividing by it makes the other samples far larger, yet still finite.
    tinyFirst.points[0][0] = 1e-6;
    struct Case {
        std::string name;
        std::function<Mesh4()> sweep;
        int nVertices;
        int nFaces;
    };
    const std::vector<Case> cases{
        {"plain: 3 samples", [&] { return sweep_profile(circle(3), open); }, 5, 6},
        {"plain: one point off the axis",
         [&] {
             // One off-axis point: a ring of 5 vertices with no faces, still not an error.
             return sweep_profile(circle(5), layerWithProfile({{1.0, 0.5}}));
         },
         5, 0},
        {"plain: tiny reference radius", [&] { return sweep_profile(tinyFirst, open); }, 7, 10},
        {"wedge: 3 samples", [&] { return sweep_profile_wedge(wedgeProfile(3), open, 0.0, 1.0); },
         5, 4},
        {"section: 3 samples, 2 crossings",
         [&] {
             // The triangle crosses t = 0.5 on two edges: a ring of three plus two caps, with 3 +
             // 3 fan faces.
             return sweep_section_wedge(polyline({{1.0, 0.3}, {2.0, 0.3}, {1.5, 0.8}}, true),
                                        closed, a0, a1);
         },
         5, 6},
        {"section: 3 points",
         [&] {
             // N = 3: one ring, 4 + 2 vertices and two fans of 4.
             return sweep_section_wedge(
                 squareSection, layerWithProfile({{1.0, 0.0}, {2.0, 1.0}, {1.0, 2.0}}, true), a0,
                 a1);
         },
         6, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        const Mesh4 mesh = c.sweep();
        EXPECT_EQ(console.out(), "");
        // E.g. plain with 3 samples: 3 ring vertices plus 2 apexes, and 3 + 3 fan faces.
        EXPECT_EQ(static_cast<int>(mesh.n_vertices()), c.nVertices);
        EXPECT_EQ(static_cast<int>(mesh.n_faces()), c.nFaces);
        for (const auto vh : mesh.vertices()) {
            const MeshPoint& p = mesh.point(vh);
            // Large scaled radii must still come out finite.
            EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
        }
    }
}

TEST(SurfaceSweeps, SweepAndClipAgainGiveIdenticalArrays) {
    // The step files rely on it: the same profiles give the same meshes.
    const Layer revolution =
        layerWithProfile({{0.0, 0.0}, {0.7, 0.4}, {1.0, 1.0}, {0.8, 1.6}, {0.0, 2.0}});
    const Layer section =
        layerWithProfile({{1.5, 0.0}, {2.0, 0.6}, {1.9, 1.4}, {1.5, 2.0}, {1.1, 1.0}}, true);
    // kind 0, 1 and 2 pick the plain, wedge and section sweep; each call builds both meshes from
    // scratch.
    const auto chain = [&](int kind) {
        Mesh4 levelSet = kind == 0   ? sweep_profile(circle(11), revolution)
                         : kind == 1 ? sweep_profile_wedge(wedgeProfile(7), revolution, 0.3, 1.4)
                                     : sweep_section_wedge(squareSection, section, a0, a1);
        for (const auto vh : levelSet.vertices()) {
            const MeshPoint& p = levelSet.point(vh);
            // Mixes all three coordinates so the zero set cuts each surface obliquely rather than
            // along a ring.
            levelSet.data(vh).value = std::cos(4.0 * p[0]) + p[1] - 1.0 + 0.3 * p[2];
        }
        return std::pair{levelSet, Mesh0::from_level_set(levelSet)};
    };
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        const auto [m4a, m0a] = chain(kind);
        const auto [m4b, m0b] = chain(kind);
        ASSERT_EQ(m4a.n_vertices(), m4b.n_vertices());
        ASSERT_EQ(m0a.n_vertices(), m0b.n_vertices());
        // A clip with faces keeps the comparison from being vacuous.
        ASSERT_GT(m0a.n_faces(), 0u);
        for (const auto vh : m4a.vertices()) {
            // Exact equality: both runs must produce the same doubles, not merely close ones.
            EXPECT_EQ(m4a.point(vh), m4b.point(vh));
            EXPECT_EQ(m4a.data(vh).twin, m4b.data(vh).twin);
        }
        // Edge twin data is compared as well as vertex twins.
        for (const auto eh : m4a.edges())
            EXPECT_EQ(m4a.data(eh).twin, m4b.data(eh).twin);
        for (const auto vh : m0a.vertices()) {
            EXPECT_EQ(m0a.point(vh), m0b.point(vh));
            EXPECT_EQ(m0a.data(vh).twin, m0b.data(vh).twin);
        }
        // Face triples compare connectivity in face order.
        EXPECT_EQ(sweep_fixtures::faceTriples(m4a), sweep_fixtures::faceTriples(m4b));
        EXPECT_EQ(sweep_fixtures::faceTriples(m0a), sweep_fixtures::faceTriples(m0b));
    }
}

} // namespace

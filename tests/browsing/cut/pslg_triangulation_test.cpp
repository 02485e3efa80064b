// The triangulation contract the cut face relies on, on small planar graphs:
// input points first and bit-identical, markers of points on segments,
// counter-clockwise triangles covering exactly the enclosed regions, output
// segments on their input segments, conforming Delaunay, the minimum angle,
// the quality ladder and the refusals; the cut face's parts, which loops
// share one and that each is triangulated as if alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browsing/cut/cut_face_parts.h"
#include "browsing/cut/cut_triangulation.h"
#include "browsing/cut/pslg_triangulation.h"
#include "tests/support/console_capture.h"
#include "util/random.h"

namespace {

struct Graph {
    std::vector<double> points;
    std::vector<int> segments;
    std::vector<int> markers;

    int point(double x, double y) {
        points.push_back(x);
        points.push_back(y);
        return static_cast<int>(points.size() / 2) - 1;
    }
    void segment(int a, int b, int marker = 0) {
        segments.push_back(a);
        segments.push_back(b);
        markers.push_back(marker > 0 ? marker : static_cast<int>(markers.size()) + 1);
    }
    // A closed polygon through new points.
    void polygon(const std::vector<std::pair<double, double>>& corners) {
        const int first = static_cast<int>(points.size() / 2);
        for (const auto& [x, y] : corners)
            point(x, y);
        const int n = static_cast<int>(corners.size());
        for (int i = 0; i < n; ++i)
            segment(first + i, first + (i + 1) % n);
    }
    std::size_t pointCount() const { return points.size() / 2; }
};

struct P {
    double x, y;
};

P at(const std::vector<double>& xy, int i) {
    return {xy[2 * static_cast<std::size_t>(i)], xy[2 * static_cast<std::size_t>(i) + 1]};
}

double cross(P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double distance_to_segment(P p, P a, P b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double min_angle_degrees(P a, P b, P c) {
    auto angle = [](P o, P u, P v) {
        const double ux = u.x - o.x, uy = u.y - o.y, vx = v.x - o.x, vy = v.y - o.y;
        return std::atan2(std::abs(ux * vy - uy * vx), ux * vx + uy * vy);
    };
    return std::min({angle(a, b, c), angle(b, c, a), angle(c, a, b)}) * 180.0 / std::numbers::pi;
}

// Strictly inside the circumcircle of the counter-clockwise triangle (a, b, c),
// with a tolerance relative to the triangle's size.
bool in_circle(P a, P b, P c, P d) {
    const double adx = a.x - d.x, ady = a.y - d.y, bdx = b.x - d.x, bdy = b.y - d.y;
    const double cdx = c.x - d.x, cdy = c.y - d.y;
    const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) -
                       (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) +
                       (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
    const double scale = std::max({adx * adx + ady * ady, bdx * bdx + bdy * bdy, cdx * cdx + cdy * cdy});
    return det > 1e-9 * scale * scale;
}

PslgTriangulation triangulate(const Graph& g, const PslgLimits& limits = {}) {
    PslgTriangulation out;
    std::string error;
    EXPECT_TRUE(triangulate_pslg(g.points, g.segments, g.markers, out, error, limits)) << error;
    return out;
}

struct Expected {
    double area = 0.0;
    // Check the minimum angle of every triangle (no small input angles).
    bool angles = true;
    bool delaunay = true;
};

// Every clause of the contract that does not depend on the new points chosen.
void expect_contract(const Graph& g, const PslgTriangulation& out, const Expected& want) {
    const std::size_t n = g.pointCount();
    const std::size_t total = out.points.size() / 2;
    ASSERT_EQ(out.points.size() % 2, 0u);
    ASSERT_GE(total, n);
    // Input points first, in order, bit for bit.
    EXPECT_EQ(std::memcmp(out.points.data(), g.points.data(), g.points.size() * sizeof(double)), 0);
    ASSERT_EQ(out.pointMarkers.size(), total);
    ASSERT_EQ(out.triangles.size() % 3, 0u);
    ASSERT_EQ(out.segments.size(), 2 * out.segmentMarkers.size());

    double scale = 0.0;
    for (const double x : g.points)
        scale = std::max(scale, std::abs(x));
    const double onSegment = 1e-9 * std::max(scale, 1.0);
    auto input_segment = [&](int marker) -> std::pair<P, P> {
        const auto k = std::find(g.markers.begin(), g.markers.end(), marker) - g.markers.begin();
        return {at(g.points, g.segments[2 * static_cast<std::size_t>(k)]),
                at(g.points, g.segments[2 * static_cast<std::size_t>(k) + 1])};
    };
    auto smallest_marker_through = [&](P p) {
        int best = 0;
        for (std::size_t k = 0; k < g.markers.size(); ++k) {
            const P a = at(g.points, g.segments[2 * k]), b = at(g.points, g.segments[2 * k + 1]);
            if ((a.x != b.x || a.y != b.y) && distance_to_segment(p, a, b) <= onSegment &&
                (best == 0 || g.markers[k] < best))
                best = g.markers[k];
        }
        return best;
    };

    // Markers: the smallest marker of the segments through a new point, 0 inside.
    for (std::size_t i = n; i < total; ++i) {
        SCOPED_TRACE(testing::Message() << "new point " << i);
        EXPECT_EQ(out.pointMarkers[i], smallest_marker_through(at(out.points, static_cast<int>(i))));
    }

    // Triangles: counter-clockwise, within the points, the expected area, quality.
    std::vector<bool> used(total, false);
    std::set<std::pair<int, int>> edges;
    double area = 0.0;
    double minAngle = 180.0;
    for (std::size_t t = 0; t < out.triangles.size(); t += 3) {
        const int ia = out.triangles[t], ib = out.triangles[t + 1], ic = out.triangles[t + 2];
        for (const int i : {ia, ib, ic}) {
            ASSERT_GE(i, 0);
            ASSERT_LT(static_cast<std::size_t>(i), total);
            used[static_cast<std::size_t>(i)] = true;
        }
        const P a = at(out.points, ia), b = at(out.points, ib), c = at(out.points, ic);
        const double twice = cross(a, b, c);
        EXPECT_GT(twice, 0.0) << "triangle " << t / 3 << " is not counter-clockwise";
        area += 0.5 * twice;
        minAngle = std::min(minAngle, min_angle_degrees(a, b, c));
        edges.insert(std::minmax(ia, ib));
        edges.insert(std::minmax(ib, ic));
        edges.insert(std::minmax(ic, ia));
    }
    EXPECT_NEAR(area, want.area, 1e-9 * std::max(want.area, 1.0));
    if (want.angles && out.minimumAngle > 0.0 && !out.triangles.empty()) {
        EXPECT_GE(minAngle, out.minimumAngle - 1e-6);
    }

    // No new point outside the triangles.
    for (std::size_t i = n; i < total; ++i)
        EXPECT_TRUE(used[i]) << "new point " << i << " is in no triangle";

    // Conforming Delaunay: no used point strictly inside a triangle's circumcircle.
    if (want.delaunay && out.minimumAngle > 0.0)
        for (std::size_t t = 0; t < out.triangles.size(); t += 3) {
            const P a = at(out.points, out.triangles[t]), b = at(out.points, out.triangles[t + 1]),
                    c = at(out.points, out.triangles[t + 2]);
            for (std::size_t i = 0; i < total; ++i)
                if (used[i]) {
                    ASSERT_FALSE(in_circle(a, b, c, at(out.points, static_cast<int>(i))))
                        << "point " << i << " in the circumcircle of triangle " << t / 3;
                }
        }

    // Output segments: edges of triangles, lying on their input segment.
    for (std::size_t k = 0; k < out.segmentMarkers.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "output segment " << k);
        const int ia = out.segments[2 * k], ib = out.segments[2 * k + 1];
        EXPECT_TRUE(edges.count(std::minmax(ia, ib)));
        const auto [a, b] = input_segment(out.segmentMarkers[k]);
        EXPECT_LE(distance_to_segment(at(out.points, ia), a, b), onSegment);
        EXPECT_LE(distance_to_segment(at(out.points, ib), a, b), onSegment);
        // The smallest marker of the segments that contain the piece.
        const P mid{0.5 * (at(out.points, ia).x + at(out.points, ib).x),
                    0.5 * (at(out.points, ia).y + at(out.points, ib).y)};
        EXPECT_EQ(out.segmentMarkers[k], smallest_marker_through(mid));
    }
}

TEST(PslgTriangulation, NestedSquaresMeshTheRingAndTheInnerDisc) {
    Graph g;
    g.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    g.polygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    const PslgTriangulation out = triangulate(g);
    EXPECT_EQ(out.minimumAngle, 32.0);
    expect_contract(g, out, {16.0});
    // Both outlines survive as output segments: every side is covered.
    double covered = 0.0;
    for (std::size_t k = 0; k < out.segmentMarkers.size(); ++k) {
        const P a = at(out.points, out.segments[2 * k]), b = at(out.points, out.segments[2 * k + 1]);
        covered += std::hypot(b.x - a.x, b.y - a.y);
    }
    EXPECT_NEAR(covered, 16.0 + 8.0, 1e-9);
}

TEST(PslgTriangulation, OpenPolylineEnclosesNothing) {
    Graph g;
    g.point(0, 0);
    g.point(1, 0.2);
    g.point(2, -0.1);
    g.point(3, 1);
    g.segment(0, 1);
    g.segment(1, 2);
    g.segment(2, 3);
    const PslgTriangulation out = triangulate(g);
    EXPECT_TRUE(out.triangles.empty());
    EXPECT_TRUE(out.segments.empty());
    EXPECT_EQ(out.points, g.points);
    // Segment ends carry the smallest marker of their segments.
    EXPECT_EQ(out.pointMarkers, (std::vector<int>{1, 1, 2, 3}));
}

TEST(PslgTriangulation, CrossingAndOverlappingSegmentsTakeTheSmallestMarker) {
    // A square with both diagonals (markers 7 and 5) and, along its bottom
    // side (marker 1), an overlapping piece with marker 9 and a piece of
    // marker 6 that sticks out of the square.
    Graph g;
    g.polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    g.segment(0, 2, 7);
    g.segment(1, 3, 5);
    const int a = g.point(0.5, 0), b = g.point(1.5, 0);
    g.segment(a, b, 9);
    const int c = g.point(1.0, 1.5), d = g.point(1.0, 3.0);
    g.segment(c, d, 6);
    const PslgTriangulation out = triangulate(g);
    expect_contract(g, out, {4.0});
    // The diagonals cross at (1, 1): a new point with the smaller marker.
    bool centre = false;
    for (std::size_t i = g.pointCount(); i < out.points.size() / 2; ++i)
        if (at(out.points, static_cast<int>(i)).x == 1.0 && at(out.points, static_cast<int>(i)).y == 1.0) {
            centre = true;
            EXPECT_EQ(out.pointMarkers[i], 5);
        }
    EXPECT_TRUE(centre);
    // Only the piece of marker 6 inside the square is output, none beyond y = 2.
    for (std::size_t i = g.pointCount(); i < out.points.size() / 2; ++i)
        EXPECT_LE(at(out.points, static_cast<int>(i)).y, 2.0);
    for (std::size_t k = 0; k < out.segmentMarkers.size(); ++k)
        if (out.segmentMarkers[k] == 6) {
            EXPECT_LE(at(out.points, out.segments[2 * k]).y, 2.0);
            EXPECT_LE(at(out.points, out.segments[2 * k + 1]).y, 2.0);
        }
    // The input points on the bottom side are marked with its marker, 1 < 9.
    EXPECT_EQ(out.pointMarkers[static_cast<std::size_t>(a)], 1);
    EXPECT_EQ(out.pointMarkers[static_cast<std::size_t>(b)], 1);
}

TEST(PslgTriangulation, DuplicatePointsAreKeptAndTheFirstCarriesTheMesh) {
    Graph g;
    g.polygon({{0, 0}, {3, 0}, {3, 2}, {0, 2}});
    // Point 4 repeats point 2; a zero-length segment, a repeated segment and
    // one that names the duplicate change nothing.
    const int twin = g.point(3, 2);
    g.segment(1, twin);
    g.segment(2, twin);
    g.segment(0, 1);
    const PslgTriangulation out = triangulate(g);
    expect_contract(g, out, {6.0});
    for (const int i : out.triangles)
        EXPECT_NE(i, twin);
    for (const int i : out.segments)
        EXPECT_NE(i, twin);
    EXPECT_EQ(out.pointMarkers[static_cast<std::size_t>(twin)], 0);
}

TEST(PslgTriangulation, IsolatedPointsInsideAreMeshedOutsideAreLeft) {
    Graph g;
    g.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const int inside = g.point(0.3, 0.7);
    const int outside = g.point(5, 5);
    const PslgTriangulation out = triangulate(g);
    expect_contract(g, out, {1.0});
    const auto uses = [&](int i) {
        return std::find(out.triangles.begin(), out.triangles.end(), i) != out.triangles.end();
    };
    EXPECT_TRUE(uses(inside));
    EXPECT_FALSE(uses(outside));
    EXPECT_EQ(out.pointMarkers[static_cast<std::size_t>(inside)], 0);
}

TEST(PslgTriangulation, JitteredAxisPointsInsideAnOutline) {
    // The wedge's crease points: 50 points along u = 0, jittered sideways,
    // inside an outline around the axis (and a few above and below it).
    Tamb::srand(18);
    Graph g;
    g.polygon({{-1, 0}, {1, 0}, {1, 2}, {-1, 2}});
    for (int i = 0; i < 50; ++i) {
        const double y = -0.2 + 2.4 * i / 49.0;
        g.point(0.01 * (1.0 - 2.0 * Tamb::rand() / Tamb::RandMax), y);
    }
    const PslgTriangulation out = triangulate(g);
    // Close points force small angles between them: no angle check here.
    expect_contract(g, out, {4.0, false});
    for (std::size_t i = 4; i < g.pointCount(); ++i) {
        const double y = at(g.points, static_cast<int>(i)).y;
        const bool inside = y > 0.0 && y < 2.0;
        EXPECT_EQ(std::find(out.triangles.begin(), out.triangles.end(), static_cast<int>(i)) !=
                      out.triangles.end(),
                  inside)
            << "axis point " << i;
        EXPECT_EQ(out.pointMarkers[i], 0);
    }
}

Graph ring(int n) {
    Graph g;
    std::vector<std::pair<double, double>> corners;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        corners.emplace_back(std::cos(a), std::sin(a));
    }
    g.polygon(corners);
    return g;
}

double polygon_area(const Graph& g) {
    double area = 0.0;
    for (std::size_t k = 0; k < g.markers.size(); ++k) {
        const P a = at(g.points, g.segments[2 * k]), b = at(g.points, g.segments[2 * k + 1]);
        area += 0.5 * (a.x * b.y - a.y * b.x);
    }
    return area;
}

TEST(PslgTriangulation, QualityLadderStepsDownWhenThePointBudgetRunsOut) {
    const Graph g = ring(200);
    const PslgTriangulation full = triangulate(g);
    ASSERT_EQ(full.minimumAngle, 32.0);
    expect_contract(g, full, {polygon_area(g)});
    const long needed = static_cast<long>(full.points.size() / 2 - g.pointCount());
    ASSERT_GT(needed, 0);

    Tamb::testing::ConsoleCapture console;
    const PslgTriangulation lower = triangulate(g, {needed - 1});
    EXPECT_LT(lower.minimumAngle, 32.0);
    EXPECT_NE(console.out().find("32 degrees need more than"), std::string::npos) << console.out();
    expect_contract(g, lower, {polygon_area(g)});

    // No budget at all: every quality phase fails and each starts afresh, so
    // the last resort holds no point of the abandoned ones.
    const PslgTriangulation plain = triangulate(g, {0});
    EXPECT_EQ(plain.minimumAngle, 0.0);
    EXPECT_EQ(plain.points, g.points);
    expect_contract(g, plain, {polygon_area(g)});
}

TEST(PslgTriangulation, SpikyOutlineFallsDownTheLadder) {
    // A star of 20 spikes with tips of a few degrees: the refinement around
    // the tips is what 32 degrees cannot finish on real cuts.
    Graph g;
    std::vector<std::pair<double, double>> corners;
    for (int i = 0; i < 40; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 40;
        const double r = i % 2 ? 0.01 : 1.0;
        corners.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    g.polygon(corners);
    Tamb::testing::ConsoleCapture console;
    const PslgTriangulation out = triangulate(g, {2000});
    EXPECT_LT(out.minimumAngle, 32.0);
    expect_contract(g, out, {polygon_area(g), false, false});
}

TEST(PslgTriangulation, BelowTheLastAngleThePointsAreSpreadBySize) {
    // A budget too small for any angle on a ring: the disc is still sampled
    // inside, within the budget, by edges of a length tied to its area and
    // border; a budget too small for that gives no new point.
    const Graph g = ring(200);
    Tamb::testing::ConsoleCapture console;
    const PslgTriangulation sized = triangulate(g, {100});
    EXPECT_EQ(sized.minimumAngle, 0.0);
    EXPECT_GT(sized.longestEdge, 0.0) << console.out();
    const std::size_t added = sized.points.size() / 2 - g.pointCount();
    EXPECT_LE(added, 100u);
    std::size_t inside = 0;
    for (std::size_t i = g.pointCount(); i < sized.points.size() / 2; ++i)
        inside += sized.pointMarkers[i] == 0 ? 1 : 0;
    EXPECT_GT(inside, 20u);
    expect_contract(g, sized, {polygon_area(g), false, false});

    const PslgTriangulation plain = triangulate(g, {3});
    EXPECT_EQ(plain.longestEdge, 0.0);
    EXPECT_EQ(plain.points, g.points);
    expect_contract(g, plain, {polygon_area(g)});
}

// --- The cut face's parts (browsing/cut/cut_face_parts.h) ---

CutTriangulation cut_input(const Graph& g) {
    CutTriangulation tri;
    tri.inPoints = g.points;
    tri.inSegments = g.segments;
    tri.inSegmentMarkers = g.markers;
    tri.cutVertexCount = static_cast<int>(g.pointCount());
    tri.segmentCount = static_cast<int>(g.markers.size());
    return tri;
}

// The corners of every triangle as coordinates, each triangle rotated to
// start at its smallest corner, all sorted: a triangulation independent of
// its numbering.
std::vector<std::array<double, 6>> triangle_shapes(const PslgTriangulation& out) {
    std::vector<std::array<double, 6>> shapes;
    for (std::size_t t = 0; t + 2 < out.triangles.size(); t += 3) {
        std::array<P, 3> c;
        for (std::size_t k = 0; k < 3; ++k)
            c[k] = at(out.points, out.triangles[t + k]);
        const auto less = [](P a, P b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
        while (less(c[1], c[0]) || less(c[2], c[0]))
            std::rotate(c.begin(), c.begin() + 1, c.end());
        shapes.push_back({c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y});
    }
    std::sort(shapes.begin(), shapes.end());
    return shapes;
}

TEST(CutFaceParts, LoopsWhoseBoxesOverlapShareAPart) {
    Graph g;
    g.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});     // segments 0-3
    g.polygon({{10, 0}, {11, 0}, {11, 1}, {10, 1}}); // 4-7, apart
    g.polygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}});     // 8-11, inside the first
    g.polygon({{10.5, 0.5}, {12, 0.5}, {12, 2}});    // 12-14, crossing the second
    g.polygon({{9, 1.5}, {10.2, 1.5}, {10.2, 2.5}}); // 15-17, reaches their joint box only
    const int inside = g.point(3.5, 0.5);
    const int outside = g.point(6, 6);
    const int inBox = g.point(9, 2.5);
    const std::vector<CutFacePart> parts = cut_face_parts(cut_input(g));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].segments, (std::vector<int>{0, 1, 2, 3, 8, 9, 10, 11}));
    EXPECT_EQ(parts[1].segments, (std::vector<int>{4, 5, 6, 7, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(parts[0].points, (std::vector<int>{0, 1, 2, 3, 8, 9, 10, 11, inside}));
    EXPECT_EQ(parts[1].points, (std::vector<int>{4, 5, 6, 7, 12, 13, 14, 15, 16, 17, inBox}));

    PslgTriangulation out;
    std::string error;
    ASSERT_TRUE(triangulate_cut_parts(cut_input(g), out, error)) << error;
    // The squares, the union of the crossing square and triangle, the last triangle.
    expect_contract(g, out, {16.0 + 2.0 + 0.6, false, false});
    EXPECT_EQ(std::count(out.triangles.begin(), out.triangles.end(), outside), 0);
    EXPECT_EQ(std::count(out.triangles.begin(), out.triangles.end(), inBox), 0);
    EXPECT_GT(std::count(out.triangles.begin(), out.triangles.end(), inside), 0);
    EXPECT_EQ(out.pointMarkers[static_cast<std::size_t>(outside)], 0);
}

// A spiky outline that needs a smaller angle, beside a ring: one
// triangulation of both would take the ring down the ladder too (and snap
// it to a grid of the whole's size); apart, the ring is meshed as alone.
TEST(CutFaceParts, APartIsTriangulatedAsIfAlone) {
    Graph g = ring(200);
    const Graph alone = g;
    std::vector<std::pair<double, double>> spikes;
    for (int i = 0; i < 40; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 40;
        const double r = i % 2 ? 0.01 : 1.0;
        spikes.emplace_back(100.0 + r * std::cos(a), r * std::sin(a));
    }
    g.polygon(spikes);
    Tamb::testing::ConsoleCapture console;
    PslgTriangulation both, ring;
    std::string error;
    ASSERT_TRUE(triangulate_cut_parts(cut_input(g), both, error)) << error;
    ASSERT_TRUE(triangulate_cut_parts(cut_input(alone), ring, error)) << error;
    EXPECT_EQ(ring.minimumAngle, 32.0);
    EXPECT_LT(both.minimumAngle, 32.0);

    PslgTriangulation ringOfBoth = both;
    ringOfBoth.triangles.clear();
    for (std::size_t t = 0; t + 2 < both.triangles.size(); t += 3)
        if (at(both.points, both.triangles[t]).x < 50.0)
            ringOfBoth.triangles.insert(ringOfBoth.triangles.end(),
                                        both.triangles.begin() + static_cast<long>(t),
                                        both.triangles.begin() + static_cast<long>(t) + 3);
    EXPECT_TRUE(triangle_shapes(ringOfBoth) == triangle_shapes(ring));
    EXPECT_FALSE(triangle_shapes(ring).empty());
}

TEST(PslgTriangulation, RefusesBadInputAndLeavesTheResult) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<double> points;
        std::vector<int> segments;
        std::vector<int> markers;
    };
    const std::vector<Case> cases = {
        {"NaN coordinate", {0, 0, 1, 0, nan, 1}, {0, 1}, {1}},
        {"infinite coordinate", {0, 0, 1, 0, 0, inf}, {0, 1}, {1}},
        {"huge coordinate", {0, 0, 1e200, 0, 0, 1}, {0, 1}, {1}},
        {"odd point array", {0, 0, 1}, {}, {}},
        {"index out of range", {0, 0, 1, 0, 0, 1}, {0, 3}, {1}},
        {"negative index", {0, 0, 1, 0, 0, 1}, {-1, 1}, {1}},
        {"marker count", {0, 0, 1, 0, 0, 1}, {0, 1, 1, 2}, {1}},
        {"marker 0", {0, 0, 1, 0, 0, 1}, {0, 1}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PslgTriangulation out;
        out.points = {42.0};
        std::string error;
        EXPECT_FALSE(triangulate_pslg(c.points, c.segments, c.markers, out, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out.points, std::vector<double>{42.0});
    }
}

TEST(PslgTriangulation, EmptyInputGivesAnEmptyTriangulation) {
    PslgTriangulation out;
    std::string error;
    EXPECT_TRUE(triangulate_pslg({}, {}, {}, out, error));
    EXPECT_TRUE(out.points.empty());
    EXPECT_TRUE(out.triangles.empty());
}

} // namespace

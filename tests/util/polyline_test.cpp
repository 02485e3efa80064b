/*
 * Tests how Polyline2d is resampled, measured and smoothed. resamplePolyline rewrites the points
 * in place into n samples at equal arc-length steps and keeps the closed flag. An input it cannot
 * handle, such as a zero length, fewer than two points, or too small an n, is left exactly as it
 * was. length() adds the closing edge when the polyline is closed. smooth() moves each point
 * toward the average of its two neighbours, reading only the positions from before the call. A
 * final check shows that a copied Polyline3d shares nothing with its source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/util/expect_points.h"
#include "util/polyline.h"

using Tamb::Polyline2d;
using Tamb::Vec2d;

namespace {

// One table row: the polyline to resample, the sample count and the points expected afterwards,
// with a name that SCOPED_TRACE shows on failure.
struct ResampleCase {
    std::string name;
    Polyline2d input;
    int n;
    std::vector<Vec2d> expected;
};

TEST(ResamplePolyline, EvenArcLengthSamples) {
    // The closed unit square has perimeter 4 because the edge (0,1)->(0,0) counts. Eight samples
    // therefore fall every 0.5, and four land exactly on the corners.
    const Polyline2d square{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true};
    // Worked case "sample on a vertex": the length is 2 + 1 = 3, so four samples are spaced 1
    // apart: (0,0), (1,0), the corner (2,0), and the end (2,1).
    const std::vector<ResampleCase> cases = {
        {"open segment", {{{0, 0}, {4, 0}}, false}, 5, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"sample on a vertex", {{{0, 0}, {2, 0}, {2, 1}}, false}, 4, {{0, 0}, {1, 0}, {2, 0}, {2, 1}}},
        {"closed square to 8", square, 8,
         {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}}},
        {"closed square to 4", square, 4, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"repeated point", {{{0, 0}, {1, 0}, {1, 0}, {3, 0}}, false}, 4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"closed to 1", square, 1, {{0, 0}}},
        {"open to 2", {{{0, 0}, {1, 2}, {3, 1}, {5, 5}}, false}, 2, {{0, 0}, {5, 5}}},
        {"open, fewer to more", {{{0, 0}, {0, 3}}, false}, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is resampled on a copy so that c.input stays untouched as the reference for the
        // closed flag.
        Polyline2d p = c.input;
        resamplePolyline(p, c.n);
        expectPoints(p.points, c.expected, 1e-12);
        EXPECT_EQ(p.closed, c.input.closed);
    }
}

TEST(ResamplePolyline, ManySamplesKeepCountAndEnds) {
    // Accumulated steps must neither lose nor add a sample.
    for (int n : {3, 7, 10, 97, 1000}) {
        for (bool closed : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (closed ? " closed" : " open"));
            // Five irregular points. Both flags are tried for each n, so open and closed spacing
            // are checked on the same shape.
            Polyline2d p{{{0, 0}, {0.1, 0.3}, {0.7, 0.2}, {0.9, 0.9}, {0.2, 0.6}}, closed};
            const Polyline2d before = p;
            resamplePolyline(p, n);
            ASSERT_EQ(p.points.size(), static_cast<std::size_t>(n));
            // Exact equality: the first sample is the first input point itself, not a value
            // rebuilt by interpolation.
            EXPECT_EQ(p.points.front(), before.points.front());
            if (!closed) {
                EXPECT_EQ(p.points.back(), before.points.back());
            }
            // An open result has n - 1 intervals because both ends are samples. A closed one has
            // n, because the closing edge also holds an interval. A chord can never be longer than
            // the arc it spans, hence the upper bound.
            const double spacing = before.length() / (closed ? n : n - 1);
            for (std::size_t i = 1; i < p.points.size(); ++i)
                EXPECT_LE(Tamb::length(p.points[i] - p.points[i - 1]), spacing + 1e-9);
        }
    }
}

TEST(ResamplePolyline, OutsideItsLimitsLeavesThePolylineUnchanged) {
    const std::vector<ResampleCase> cases = {
        {"zero length", {{{1, 1}, {1, 1}, {1, 1}}, false}, 5, {}},
        {"zero length closed", {{{2, 3}, {2, 3}}, true}, 4, {}},
        {"single point", {{{1, 2}}, false}, 3, {}},
        {"single point closed", {{{1, 2}}, true}, 3, {}},
        {"empty", {{}, false}, 3, {}},
        {"open to 1", {{{0, 0}, {4, 0}}, false}, 1, {}},
        {"open to 0", {{{0, 0}, {4, 0}}, false}, 0, {}},
        {"closed to 0", {{{0, 0}, {1, 0}, {0, 1}}, true}, 0, {}},
        {"negative n", {{{0, 0}, {1, 0}, {0, 1}}, true}, -3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Polyline2d p = c.input;
        resamplePolyline(p, c.n);
        // Tolerance 0.0 requires the points to be bit-for-bit unchanged, not merely close.
        expectPoints(p.points, c.input.points, 0.0);
        EXPECT_EQ(p.closed, c.input.closed);
    }
}

TEST(Polyline2d, Length) {
    struct Case {
        Polyline2d p;
        double expected;
    };
    // Worked values: (0,0)->(3,4) is 5 and (3,4)->(3,5) is 1, giving 6. Closing (3,5)->(0,0) adds
    // sqrt(9 + 25). A closed pair goes out and back for 2, and empty or single-point lines measure
    // 0.
    const std::vector<Case> cases = {
        {{{{0, 0}, {3, 4}, {3, 5}}, false}, 6.0},
        {{{{0, 0}, {3, 4}, {3, 5}}, true}, 6.0 + std::sqrt(34.0)},
        {{{}, true}, 0.0},
        {{{{5, 5}}, true}, 0.0},
        {{{{0, 0}, {1, 0}}, true}, 2.0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(cases[i].p.length(), cases[i].expected, 1e-12);
    }
}

TEST(Polyline2d, SmoothUsesOldPositionsOnly) {
    const std::vector<Vec2d> zigzag = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    Polyline2d open{zigzag, false};
    // Open ends stay fixed. (1,1) has neighbours averaging (1,0), and moving halfway gives
    // (1,0.5). (2,0) has neighbours averaging (2,1), giving (2,0.5). In-place updates would feed
    // the new (1,0.5) into the second point and change it.
    open.smooth(0.5);
    expectPoints(open.points, {{0, 0}, {1, 0.5}, {2, 0.5}, {3, 1}}, 1e-12);

    Polyline2d closed{zigzag, true};
    // (0,0) has neighbours (3,1) and (1,1), which average to (2,1), so halfway gives (1,0.5).
    // (3,1) has neighbours (2,0) and (0,0), which average to (1,0), giving (2,0.5).
    closed.smooth(0.5);
    // The ends wrap: the first point averages with the last.
    expectPoints(closed.points, {{1, 0.5}, {1, 0.5}, {2, 0.5}, {2, 0.5}}, 1e-12);
}

TEST(Polyline2d, SmoothDegenerateSizes) {
    // Sizes zero and one, and an open pair whose points are both ends, have no interior point to
    // move.
    const std::vector<Polyline2d> cases = {
        {{}, false}, {{}, true}, {{{1, 2}}, false}, {{{1, 2}}, true}, {{{1, 2}, {3, 4}}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Polyline2d p = cases[i];
        p.smooth(0.25);
        expectPoints(p.points, cases[i].points, 0.0);
    }
    Polyline2d pair{{{0, 0}, {2, 0}}, true};
    // In a closed pair both neighbours of each point are the other point, so each moves halfway
    // toward it and both meet at (1,0).
    pair.smooth(0.5);
    expectPoints(pair.points, {{1, 0}, {1, 0}}, 1e-12);
}

TEST(Polyline, CopiesAreIndependent) {
    Tamb::Polyline3d a{{{1, 2, 3}}, true};
    // The push and the flag change on b must not show in a, which requires the points vector to be
    // copied rather than shared.
    Tamb::Polyline3d b = a;
    b.points.push_back({4, 5, 6});
    b.closed = false;
    EXPECT_EQ(a.points.size(), 1u);
    EXPECT_TRUE(a.closed);
}

} // namespace

/*
 * Checks the geometric helpers on small cases whose answers can be worked by hand.
 * intersectRayTriangle gives weights on the line through a and b and barycentric weights on the
 * triangle's plane, with no range test; when the system is singular it returns false and leaves
 * its outputs untouched. closestPointsOfLines returns weights for both lines even when they are
 * parallel or degenerate. positiveAtan2 must map every angle into [0, 2pi).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "util/geometry_queries.h"

using Tamb::Vec2d;
using Tamb::Vec3d;

namespace {

TEST(IntersectRayTriangle, HitWeightsReproduceThePoint) {
    struct Case {
        std::string name;
        Vec3d a, b, t0, t1, t2;
        Vec2d line;
        Vec3d triangle;
    };
    // With a at z=-5, b at z=5 and the plane at z=0, the weights are (0.5,0.5); the point
    // (0.2,0.3,0) gives barycentrics (0.2,0.3,0.5) for t0, t1 and the origin. In the second case,
    // 1.5a - 0.5b reaches z=0 at (2,2), giving (2,2,-3).
    const std::vector<Case> cases = {
        {"through the plane", {0.2, 0.3, -5}, {0.2, 0.3, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0},
         {0.5, 0.5}, {0.2, 0.3, 0.5}},
        // Outside the triangle and behind a: no range test, weights say so.
        {"outside, beyond a", {2, 2, 1}, {2, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0},
         {1.5, -0.5}, {2, 2, -3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vec2d lw;
        Vec3d tw;
        ASSERT_TRUE(Tamb::intersectRayTriangle(c.a, c.b, c.t0, c.t1, c.t2, lw, tw));
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(lw[i], c.line[i], 1e-12);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(tw[i], c.triangle[i], 1e-12);
        // Both weight sets must name the same point in space.
        const Vec3d onLine = lw[0] * c.a + lw[1] * c.b;
        const Vec3d onPlane = tw[0] * c.t0 + tw[1] * c.t1 + tw[2] * c.t2;
        EXPECT_NEAR(Tamb::length(onLine - onPlane), 0.0, 1e-12);
    }
}

TEST(IntersectRayTriangle, SingularSystemsLeaveOutputsUntouched) {
    struct Case {
        std::string name;
        Vec3d a, b, t0, t1, t2;
    };
    // A line parallel to the plane, three collinear corners, and a line with no direction each
    // leave the system singular.
    const std::vector<Case> cases = {
        {"parallel line", {0, 0, 1}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
        {"degenerate triangle", {0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}},
        {"a equals b", {0.1, 0.1, 3}, {0.1, 0.1, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sentinel values show whether the function wrote to its outputs before failing.
        Vec2d lw(7, 8);
        Vec3d tw(9, 10, 11);
        EXPECT_FALSE(Tamb::intersectRayTriangle(c.a, c.b, c.t0, c.t1, c.t2, lw, tw));
        EXPECT_EQ(lw, Vec2d(7, 8));
        EXPECT_EQ(tw, Vec3d(9, 10, 11));
    }
}

TEST(ClosestPointsOfLines, SkewParallelAndDegenerate) {
    struct Case {
        std::string name;
        Vec3d a0, a1, b0, b1;
        Vec2d wa, wb;
    };
    // For the skew pair, the first line is closest at (1,0,0), with weights (0.5,0.5); the second
    // is closest at (1,1,0), where 5w0 + w1 = 0 and w0 + w1 = 1 give (-0.25,1.25). Each parallel
    // or degenerate case still returns true, with weights (0,1) on both lines.
    const std::vector<Case> cases = {
        {"skew", {0, 0, 0}, {2, 0, 0}, {1, 1, 5}, {1, 1, 1}, {0.5, 0.5}, {-0.25, 1.25}},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 1, 0}, {0, 1}, {0, 1}},
        {"a0 equals a1", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, {0, 1}, {0, 1}},
        {"b0 equals b1", {0, 0, 0}, {1, 0, 0}, {2, 2, 2}, {2, 2, 2}, {0, 1}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vec2d wa(9, 9), wb(9, 9);
        EXPECT_TRUE(Tamb::closestPointsOfLines(c.a0, c.a1, c.b0, c.b1, wa, wb));
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(wa[i], c.wa[i], 1e-12);
            EXPECT_NEAR(wb[i], c.wb[i], 1e-12);
        }
    }
}

TEST(PositiveAtan2, RangeIsZeroToTwoPi) {
    const double pi = std::numbers::pi;
    struct Case {
        double y, x, expected;
    };
    const std::vector<Case> cases = {
        {-1, 1, 7 * pi / 4}, {1, 1, pi / 4}, {0, 0, 0}, {0, 1, 0}, {0, -1, pi},
        {-1, 0, 3 * pi / 2}, {-1e-300, 1, 0}, {-1e-17, -1, pi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + ", " + std::to_string(c.x));
        const double got = Tamb::positiveAtan2(c.y, c.x);
        EXPECT_NEAR(got, c.expected, 1e-12);
        EXPECT_GE(got, 0.0);
        EXPECT_LT(got, 2 * pi);
    }
}

} // namespace

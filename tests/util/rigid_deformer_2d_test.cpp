/*
 * Tests RigidDeformer2D, which is used in the order init, setConstraints, deform. init takes rest
 * points and a flat list of triangle indices. setConstraints takes one flag per point marking the
 * fixed ones. deform takes one target per point, reads only the fixed ones, and returns the solved
 * positions. The cases cover rigid motions, stretching, repeatable results, a collapsed edge, the
 * error messages for misuse, and small and closed strips.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tests/util/expect_points.h"
#include "tests/util/thrown_message.h"
#include "util/rigid_deformer_2d.h"

using Tamb::RigidDeformer2D;
using Tamb::Vec2d;

namespace {

// Every three consecutive points form a triangle, as the sketching code builds them.
std::vector<int> stripTriangles(int n, bool closed) {
    // For n = 5 open, count is 3: (0,1,2), (1,2,3), (2,3,4). Closed wraps through % n, so n = 60
    // ends with (59,0,1). An open n = 2 gives a count of 0 and an empty list.
    std::vector<int> t;
    const int count = closed ? n : n - 2;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) t.push_back((i + c) % n);
    return t;
}

// The straight five-point polyline with its two ends fixed.
class StraightStrip : public testing::Test {
protected:
    void SetUp() override {
        deformer.init(rest, stripTriangles(5, false));
        // Only points 0 and 4 are fixed, so only their targets are read.
        deformer.setConstraints({1, 0, 0, 0, 1});
    }
    // Targets for the two ends; the others are never read.
    static std::vector<Vec2d> ends(Vec2d first, Vec2d last) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The unfixed targets are NaN or huge on purpose. Finite results that match the expected
        // points show those targets were ignored.
        return {first, {nan, nan}, {1e9, -1e9}, {nan, 0}, last};
    }

    const std::vector<Vec2d> rest = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    RigidDeformer2D deformer;
};

TEST_F(StraightStrip, RigidMotionsAndStretch) {
    struct Case {
        std::string name;
        Vec2d first, last;
        std::vector<Vec2d> expected;
    };
    // Translation and the quarter turn are rigid, so every point follows the ends exactly. In the
    // stretch case the ends are twice as far apart, and the interior settles between the edge
    // lengths it wants.
    const std::vector<Case> cases = {
        {"translation", {1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {"quarter turn", {0, 0}, {0, 4}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        // The long edges (i, i + 2) want their rest length 2.
        {"stretch", {0, 0}, {8, 0}, {{0, 0}, {2.6, 0}, {4, 0}, {5.4, 0}, {8, 0}}},
        {"rest", {0, 0}, {4, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
    };
    // Five open points give three strip triangles, and the two set flags give two constraints.
    EXPECT_EQ(deformer.triangleCount(), 3);
    EXPECT_EQ(deformer.constraintCount(), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPoints(deformer.deform(ends(c.first, c.last)), c.expected, 1e-9);
    }
}

TEST_F(StraightStrip, RepeatedDeformsAgree) {
    const auto targets = ends({0.5, -1}, {3, 2.5});
    const auto first = deformer.deform(targets);
    // A deform with unrelated targets sits between the two identical calls, so any state one
    // deform left behind would change the repeat.
    deformer.deform(ends({7, 7}, {-3, 1}));
    const auto again = deformer.deform(targets);
    expectPoints(again, first, 1e-12);
    // Fixed points land exactly on their targets.
    expectPoints({again[0], again[4]}, {{0.5, -1}, {3, 2.5}}, 1e-12);
}

TEST_F(StraightStrip, CollapsedEdgeStaysFinite) {
    // Dragging a fixed point onto its fixed neighbour collapses their edge.
    deformer.setConstraints({1, 1, 0, 0, 1});
    const auto result = deformer.deform({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {4, 0}});
    for (const Vec2d& p : result) {
        EXPECT_TRUE(std::isfinite(p[0]));
        EXPECT_TRUE(std::isfinite(p[1]));
    }
    expectPoints({result[0], result[1], result[4]}, {{0, 0}, {0, 0}, {4, 0}}, 1e-12);
}

TEST_F(StraightStrip, MisuseIsRefused) {
    // These fail in order: 3 flags for 5 points, 2 targets for 5 points, and a triangle index of 5
    // that lies outside points 0..4.
    EXPECT_EQ(thrownMessage([&] { deformer.setConstraints({1, 0, 1}); }), "Incompatible size.");
    EXPECT_EQ(thrownMessage([&] { deformer.deform({{0, 0}, {4, 0}}); }), "Incompatible size.");
    EXPECT_EQ(thrownMessage([&] { deformer.init(rest, {0, 1, 5}); }), "Illegal arguments!");
    // The refused init kept the old shape.
    expectPoints(deformer.deform(ends({0, 0}, {4, 0})), rest, 1e-9);

    RigidDeformer2D fresh;
    fresh.init(rest, stripTriangles(5, false));
    // A deformer that never had setConstraints refuses to deform.
    EXPECT_EQ(thrownMessage([&] { fresh.deform(rest); }), "Illegal argument.");

    // A new shape of another size needs its own constraints.
    deformer.init({{0, 0}, {1, 0}, {2, 0}}, stripTriangles(3, false));
    // The five flags set earlier do not fit three points, so deform throws until new constraints
    // are given.
    EXPECT_EQ(thrownMessage([&] { deformer.deform({{0, 0}, {1, 0}, {2, 0}}); }), "Illegal argument.");
}

TEST(RigidDeformer2D, SmallStrips) {
    // Three points: one triangle.
    RigidDeformer2D three;
    three.init({{0, 0}, {1, 0}, {2, 0.5}}, stripTriangles(3, false));
    EXPECT_EQ(three.triangleCount(), 1);
    three.setConstraints({1, 0, 1});
    // The fixed ends move from (0,0) and (2,0.5) to (1,1) and (3,1.5), a pure shift of (1,1), so
    // the middle point (1,0) goes to (2,1).
    expectPoints(three.deform({{1, 1}, {0, 0}, {3, 1.5}}), {{1, 1}, {2, 1}, {3, 1.5}}, 1e-9);

    // Two points: no triangle, the systems hold only the constraints.
    RigidDeformer2D two;
    two.init({{0, 0}, {1, 0}}, stripTriangles(2, false));
    EXPECT_EQ(two.triangleCount(), 0);
    two.setConstraints({1, 1});
    // With both points fixed and no triangle to solve, the result equals the targets.
    expectPoints(two.deform({{2, 3}, {-1, 5}}), {{2, 3}, {-1, 5}}, 1e-12);
}

TEST(RigidDeformer2D, ClosedStripMovesRigidlyWithItsFixedPoints) {
    const int n = 60;
    std::vector<Vec2d> circle;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        // An ellipse with semi-axes 2 and 1, sampled at 60 points.
        circle.push_back({2 * std::cos(a), std::sin(a)});
    }
    RigidDeformer2D d;
    d.init(circle, stripTriangles(n, true));
    EXPECT_EQ(d.triangleCount(), n);
    std::vector<int> flags(n, 0);
    // Three fixed points, spaced 20 indices apart around the loop.
    flags[0] = flags[20] = flags[40] = 1;
    d.setConstraints(flags);

    const double angle = 0.7;
    const Vec2d shift(3, -1);
    // Rotates by angle about the origin, then shifts. Every target is moved this way, but only the
    // three fixed ones are read, and the whole ellipse must follow the motion they imply.
    const auto moved = [&](const Vec2d& p) {
        return Vec2d(std::cos(angle) * p[0] - std::sin(angle) * p[1] + shift[0],
                     std::sin(angle) * p[0] + std::cos(angle) * p[1] + shift[1]);
    };
    std::vector<Vec2d> targets(n), expected(n);
    for (int i = 0; i < n; ++i) expected[i] = targets[i] = moved(circle[i]);
    expectPoints(d.deform(targets), expected, 1e-8);
}

} // namespace

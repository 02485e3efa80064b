#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/util/thrown_message.h"
#include "util/random.h"
#include "util/thin_plate_spline.h"

using Tamb::ThinPlateSpline2D;
using Tamb::Vec2d;

namespace {

struct CentreSet {
    std::string name;
    std::vector<Vec2d> centres;
    std::vector<double> values;
};

// Centre sets like the callers': a few scattered points, a seeded cloud, and
// a stroke in window pixels with offset points on both sides.
std::vector<CentreSet> regularSets() {
    std::vector<CentreSet> sets;
    sets.push_back({"five scattered", {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.3, 0.6}}, {1, -2, 0.5, 3, 0}});

    Tamb::srand(11);
    CentreSet cloud{"seeded cloud", {}, {}};
    for (int i = 0; i < 30; ++i) {
        cloud.centres.push_back({Tamb::rand() / 327.67, Tamb::rand() / 327.67});
        cloud.values.push_back(Tamb::rand() / 32767.0 - 0.5);
    }
    sets.push_back(cloud);

    CentreSet stroke{"pixel stroke", {}, {}};
    for (int i = 0; i < 34; ++i) {
        const double a = 0.1 * i;
        const Vec2d p(400 + 250 * std::cos(a), 300 + 180 * std::sin(a));
        const Vec2d normal(std::cos(a), std::sin(a));
        for (int side = -1; side <= 1; ++side) {
            stroke.centres.push_back(p + 15.0 * side * normal);
            stroke.values.push_back(side);
        }
    }
    sets.push_back(stroke);
    return sets;
}

TEST(ThinPlateSpline2D, InterpolatesAtTheCentres) {
    for (const auto& set : regularSets()) {
        SCOPED_TRACE(set.name);
        ThinPlateSpline2D s;
        s.fit(set.centres);
        EXPECT_FALSE(s.isSolved());
        ASSERT_TRUE(s.solve(set.values));
        EXPECT_TRUE(s.isSolved());
        ASSERT_EQ(s.weights().size(), set.centres.size() + 3);
        for (std::size_t i = 0; i < set.centres.size(); ++i)
            EXPECT_NEAR(s.eval(set.centres[i]), set.values[i], 1e-8) << "centre " << i;
        // The side conditions hold.
        double sum = 0, sumX = 0, sumY = 0;
        for (std::size_t i = 0; i < set.centres.size(); ++i) {
            sum += s.weights()[i];
            sumX += s.weights()[i] * set.centres[i][0];
            sumY += s.weights()[i] * set.centres[i][1];
        }
        EXPECT_NEAR(sum, 0.0, 1e-9);
        EXPECT_NEAR(sumX, 0.0, 1e-6);
        EXPECT_NEAR(sumY, 0.0, 1e-6);
    }
}

TEST(ThinPlateSpline2D, ReproducesPlanes) {
    const double a = 0.5, b = -2, c = 3;
    for (const auto& set : regularSets()) {
        SCOPED_TRACE(set.name);
        std::vector<double> plane;
        for (const Vec2d& p : set.centres) plane.push_back(a * p[0] + b * p[1] + c);
        ThinPlateSpline2D s;
        s.fit(set.centres);
        ASSERT_TRUE(s.solve(plane));
        const auto& w = s.weights();
        const std::size_t n = set.centres.size();
        for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(w[i], 0.0, 1e-9);
        EXPECT_NEAR(w[n], a, 1e-9);
        EXPECT_NEAR(w[n + 1], b, 1e-9);
        EXPECT_NEAR(w[n + 2], c, 1e-6);
        for (const Vec2d& p : {Vec2d(-7, 3), Vec2d(1000, -20), Vec2d(0.25, 0.75)})
            EXPECT_NEAR(s.eval(p), a * p[0] + b * p[1] + c, 1e-6 * (1 + std::abs(p[0])));
    }
}

TEST(ThinPlateSpline2D, ReadsOnlyOneValuePerCentreAndResolves) {
    const std::vector<Vec2d> centres = {{0, 0}, {2, 0}, {0, 2}, {1, 1.5}};
    ThinPlateSpline2D exact, extra;
    exact.fit(centres);
    extra.fit(centres);
    ASSERT_TRUE(exact.solve({1, 2, 3, 4}));
    ASSERT_TRUE(extra.solve({9, 9, 9, 9}));
    // Same centres, new values: no new fit needed; the surplus is ignored.
    ASSERT_TRUE(extra.solve({1, 2, 3, 4, 100, -100}));
    EXPECT_EQ(exact.weights(), extra.weights());
    extra.fit(centres);
    EXPECT_FALSE(extra.isSolved());
}

TEST(ThinPlateSpline2D, MisuseThrowsIncompatibleSize) {
    ThinPlateSpline2D never;
    EXPECT_EQ(thrownMessage([&] { never.solve({1, 2, 3}); }), "Incompatible size.");
    EXPECT_EQ(thrownMessage([&] { never.eval({0, 0}); }), "Incompatible size.");

    ThinPlateSpline2D s;
    s.fit({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    EXPECT_EQ(thrownMessage([&] { s.solve({1, 2, 3}); }), "Incompatible size.");
    EXPECT_EQ(thrownMessage([&] { s.eval({0, 0}); }), "Incompatible size.");
    ASSERT_TRUE(s.solve({1, 2, 3, 4}));
    // More centres than weights: a solve is due before eval.
    s.fit({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 3}});
    EXPECT_EQ(thrownMessage([&] { s.eval({0, 0}); }), "Incompatible size.");
}

TEST(ThinPlateSpline2D, SingularSystemsAreReported) {
    std::vector<Vec2d> longLine;
    for (int i = 0; i < 40; ++i) longLine.push_back({0.1 * i + 0.37, 0.3 * i - 1.1});
    const std::vector<CentreSet> cases = {
        {"no centres", {}, {}},
        {"one centre", {{1, 2}}, {1}},
        {"two centres", {{1, 2}, {3, 5}}, {1, 2}},
        {"three collinear", {{0.1, 0.3}, {0.2, 0.6}, {0.7, 2.1}}, {1, 2, 3}},
        {"long line", longLine, std::vector<double>(40, 1.0)},
        {"repeated centre", {{0, 0}, {1, 0}, {0, 1}, {0.4, 0.4}, {0.4, 0.4}}, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThinPlateSpline2D s;
        s.fit(c.centres);
        EXPECT_FALSE(s.solve(c.values));
        EXPECT_FALSE(s.isSolved());
        ASSERT_EQ(s.weights().size(), c.centres.size() + 3);
        EXPECT_TRUE(std::isfinite(s.eval({0.5, 0.5})));
    }
}

} // namespace

// Polar profiles of the three kinds of layer, the walk of a folded
// revolution's curve at the sector borders, and the curves that cannot be
// walked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "modeling/layer.h"
#include "modeling/modeler.h"
#include "modeling/polar_profiles.h"
#include "tests/support/console_capture.h"
#include "tests/util/expect_points.h"
#include "util/geometry_queries.h"
#include "util/polyline.h"

namespace {

using Tamb::Polyline2d;
using Tamb::Vec2d;
using Tamb::testing::ConsoleCapture;

constexpr double TwoPi = 6.283185307179586;
// One third of TwoPi: three of these add up to exactly TwoPi in doubles, which one test asserts.
constexpr double ThirdTurn = 2.0943951023931953;

// n points on the circle of radius r about centre, counter-clockwise from angle a0.
Polyline2d circle(double r, int n, double a0 = 0.1, Vec2d centre = {0.0, 0.0}) {
    // The curve is closed, and point k sits at angle a0 + 2π·k/n.
    Polyline2d c;
    c.closed = true;
    for (int k = 0; k < n; ++k) {
        const double a = a0 + TwoPi * k / n;
        c.points.push_back(centre + Vec2d{r * std::cos(a), r * std::sin(a)});
    }
    return c;
}

// Builds a closed curve from polar pairs, so radii needs at least as many entries as angles.
Polyline2d atAngles(const std::vector<double>& angles, const std::vector<double>& radii) {
    Polyline2d c;
    c.closed = true;
    for (std::size_t k = 0; k < angles.size(); ++k)
        c.points.push_back({radii[k] * std::cos(angles[k]), radii[k] * std::sin(angles[k])});
    return c;
}

// Builds a layer of the given kind whose horizontal curves are the given curves.
Layer layerWith(int type, std::vector<Polyline2d> curves) {
    Layer layer;
    layer.type = type;
    layer.horizontalCurves = std::move(curves);
    return layer;
}

// p is (radius, t), where t is the fraction of the wedge: (2, 1) in [0, π/2] lands at angle π/2,
// giving (0, 2), and (1, 0.5) in [π/2, π] lands at angle 0.75π on the unit circle.
TEST(WedgePoint, MapsTheRelativeAngleIntoTheWedge) {
    const struct {
        double a0, a1;
        Vec2d p, want;
    } cases[] = {
        {0.0, M_PI / 2, {2.0, 0.0}, {2.0, 0.0}},
        {0.0, M_PI / 2, {2.0, 1.0}, {0.0, 2.0}},
        {M_PI / 2, M_PI, {1.0, 0.5}, {std::cos(0.75 * M_PI), std::sin(0.75 * M_PI)}},
    };
    for (const auto& c : cases) {
        const Vec2d got = wedgePoint(c.a0, c.a1, c.p);
        EXPECT_NEAR(got[0], c.want[0], 1e-15);
        EXPECT_NEAR(got[1], c.want[1], 1e-15);
    }
}

TEST(PolarProfiles, PlainModelKeepsEveryPointAsRadiusAndAngle) {
    // foldMode is left at its default here, so the model is not folded.
    Modeler model;
    Polyline2d curve = circle(2.0, 16);
    curve.points.push_back({0.0, -1.0});
    model.layers.push_back(layerWith(CLOSED_SECTION, {curve}));
    model.build_polar_profiles();
    ASSERT_EQ(model.layers[0].polarProfiles.size(), 1u);
    const Polyline2d& p = model.layers[0].polarProfiles[0];
    EXPECT_TRUE(p.closed);
    ASSERT_EQ(p.points.size(), 17u);
    for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(p.points[k][0], 2.0, 1e-12);
        EXPECT_NEAR(p.points[k][1], 0.1 + TwoPi * k / 16, 1e-12);
    }
    EXPECT_DOUBLE_EQ(p.points[16][0], 1.0);
    // The point (0, -1) becomes radius 1 at angle 1.5π, so angles come out in [0, 2π) rather than
    // as negative values.
    EXPECT_DOUBLE_EQ(p.points[16][1], 1.5 * M_PI);
}

TEST(PolarProfiles, FourPointCurveOfTwoSectors) {
    const Polyline2d curve = atAngles({0.5, 2.0, 3.5, 5.0}, {1, 1, 1, 1});
    // t is the angle from the sector start over the sector angle: the point at 0.5 gives t = 0.5/π
    // in sector 0, and the point at 3.5 gives (3.5 − π)/π in sector 1, and each list starts at t =
    // 0 and ends at t = 1.
    const auto lists = sector_walk(curve, {M_PI, M_PI});
    ASSERT_EQ(lists.size(), 2u);
    expectPoints(lists[0], {{1, 0.0}, {1, 0.5 / M_PI}, {1, 1.0}}, 1e-12);
    expectPoints(lists[1], {{1, 0.0}, {1, (3.5 - M_PI) / M_PI}, {1, 1.0}}, 1e-12);

    Modeler model;
    // The same curve built through the folded model gives two profiles, each as long as the
    // longest walk list and running from t = 0 to t = 1.
    model.foldMode = 1;
    model.foldAngles = {M_PI, M_PI};
    model.layers.push_back(layerWith(FOLDED_REVOLUTION, {curve}));
    model.build_polar_profiles();
    const auto& profiles = model.layers[0].polarProfiles;
    ASSERT_EQ(profiles.size(), 2u);
    for (const Polyline2d& p : profiles) {
        ASSERT_EQ(p.points.size(), 3u) << "m is the longest list";
        EXPECT_NEAR(p.points.front()[1], 0.0, 1e-12);
        EXPECT_NEAR(p.points.back()[1], 1.0, 1e-12);
    }
}

// Two sectors, and one sector of a whole turn (a single wedge closed onto itself).
TEST(PolarProfiles, CircleOfTwoSectorsAndOfOne) {
    for (const std::vector<double>& foldAngles :
         {std::vector<double>{M_PI, M_PI}, std::vector<double>{TwoPi}}) {
        SCOPED_TRACE(std::to_string(foldAngles.size()) + " sectors");
        Modeler model;
        model.foldMode = 1;
        model.foldAngles = foldAngles;
        model.layers.push_back(layerWith(FOLDED_REVOLUTION, {circle(1.0, 40)}));
        model.build_polar_profiles();
        const auto& profiles = model.layers[0].polarProfiles;
        ASSERT_EQ(profiles.size(), foldAngles.size());
        // Each profile runs from (1, 0) to (1, 1), with t strictly rising and no radius beyond the
        // circle's 1.
        for (const Polyline2d& p : profiles) {
            EXPECT_EQ(p.points.size(), profiles[0].points.size());
            EXPECT_NEAR(p.points.front()[0], 1.0, 1e-12);
            EXPECT_NEAR(p.points.front()[1], 0.0, 1e-12);
            EXPECT_NEAR(p.points.back()[0], 1.0, 1e-12);
            EXPECT_NEAR(p.points.back()[1], 1.0, 1e-12);
            for (std::size_t k = 0; k < p.points.size(); ++k) {
                EXPECT_LE(p.points[k][0], 1.0 + 1e-12);
                if (k > 0) {
                    EXPECT_GT(p.points[k][1], p.points[k - 1][1]);
                }
            }
        }
    }
    // A section in the one sector keeps its curve: t is the angle over a turn.
    const Polyline2d loop = circle(0.3, 10, 0.0, {-1.0, 0.1});
    Modeler model;
    model.foldMode = 1;
    model.foldAngles = {TwoPi};
    model.layers.push_back(layerWith(CLOSED_SECTION, {loop}));
    // An empty problem string means the layer can be built.
    EXPECT_EQ(polar_profile_problem(model.layers[0], true, model.foldAngles), "");
    model.build_polar_profiles();
    ASSERT_EQ(model.layers[0].polarProfiles.size(), 1u);
    const Polyline2d& profile = model.layers[0].polarProfiles[0];
    ASSERT_EQ(profile.points.size(), loop.points.size());
    for (std::size_t k = 0; k < loop.points.size(); ++k) {
        const Vec2d& q = loop.points[k];
        // Point k of the profile is the curve point's length and its angle over a whole turn.
        EXPECT_NEAR(profile.points[k][0], Tamb::length(q), 1e-12);
        EXPECT_NEAR(profile.points[k][1], Tamb::positiveAtan2(q[1], q[0]) / TwoPi, 1e-12);
    }
}

TEST(PolarProfiles, BorderPointsAreSharedAndPointsOnABorderAreNotEmitted) {
    // The point at angle pi lies exactly on the border: its radius (2) comes
    // back as the border point of both sectors.
    const Polyline2d curve = atAngles({0.5, M_PI, 3.5, 5.0}, {1, 2, 1.5, 1});
    const auto lists = sector_walk(curve, {M_PI, M_PI});
    ASSERT_EQ(lists.size(), 2u);
    expectPoints(lists[0], {{1, 0.0}, {1, 0.5 / M_PI}, {2, 1.0}}, 1e-12);
    ASSERT_EQ(lists[1].size(), 3u);
    // Sector 1 begins with sector 0's last radius at t = 0.
    EXPECT_EQ(lists[1][0], (Vec2d{lists[0].back()[0], 0.0}));
    EXPECT_NEAR(lists[1][1][1], (3.5 - M_PI) / M_PI, 1e-12);
    // The curve is closed, so the last border point of sector 1 has the radius of sector 0's first
    // point.
    EXPECT_NEAR(lists[1][2][0], lists[0][0][0], 1e-12) << "ends where it began";
}

TEST(PolarProfiles, APointAtAngleZeroEndsAfterOneTurn) {
    // Three sectors of 2 pi / 3 add up to exactly 2 pi in doubles; a point at
    // angle 0 then reaches the last border exactly when the walk returns.
    ASSERT_EQ(ThirdTurn + ThirdTurn + ThirdTurn, TwoPi);
    const Polyline2d curve = circle(1.0, 12, 0.0);
    ASSERT_EQ(curve.points[0][1], 0.0);
    const auto lists = sector_walk(curve, {ThirdTurn, ThirdTurn, ThirdTurn});
    ASSERT_EQ(lists.size(), 3u);
    std::size_t total = 0;
    for (const auto& list : lists) {
        total += list.size();
        ASSERT_GE(list.size(), 2u);
        EXPECT_EQ(list.front()[1], 0.0);
        EXPECT_EQ(list.back()[1], 1.0);
    }
    // Twelve curve points plus at most two border points per sector bound the total, so no second
    // turn is walked.
    EXPECT_LE(total, 12u + 6u) << "one turn only";
    EXPECT_NEAR(lists[2].back()[0], 1.0, 1e-12);
}

TEST(PolarProfiles, NarrowSectorsAreCrossedInOneSegment) {
    // 40 sectors against a coarse curve: most segments cross several borders.
    const std::vector<double> forty(40, TwoPi / 40);
    Polyline2d curve = circle(0.3, 12, 0.2);
    // Moving point 5 out gives radii from 0.3 to 0.45.
    curve.points[5] = curve.points[5] * 1.5; // radii from 0.3 to 0.45
    Modeler model;
    model.foldMode = 1;
    model.foldAngles = forty;
    model.layers.push_back(layerWith(FOLDED_REVOLUTION, {curve}));
    const auto lists = sector_walk(curve, forty);
    for (const auto& list : lists) {
        ASSERT_GE(list.size(), 2u);
        for (const Vec2d& rt : list) {
            EXPECT_GE(rt[1], 0.0);
            EXPECT_LE(rt[1], 1.0);
            // The lower bound, 0.3·cos(π/12), is the distance from the centre to the midpoint of a
            // chord of the 12-gon.
            EXPECT_GE(rt[0], 0.3 * std::cos(M_PI / 12) - 1e-12);
            EXPECT_LE(rt[0], 0.45 + 1e-12);
        }
    }
    model.build_polar_profiles();
    const auto& profiles = model.layers[0].polarProfiles;
    ASSERT_EQ(profiles.size(), 40u);
    for (const Polyline2d& p : profiles) {
        // All 40 profiles have the same number of points.
        EXPECT_EQ(p.points.size(), profiles[0].points.size());
        for (const Vec2d& rt : p.points) {
            EXPECT_TRUE(std::isfinite(rt[0]) && std::isfinite(rt[1]));
            EXPECT_GE(rt[1], -1e-9);
            EXPECT_LE(rt[1], 1.0 + 1e-9);
        }
    }
}

TEST(PolarProfiles, AClockwiseCurveIsWalkedReversedAndStaysAsStored) {
    const Polyline2d ccw = atAngles({0.5, 2.0, 3.5, 5.0}, {1, 2, 1.5, 1.2});
    Polyline2d cw = ccw;
    std::reverse(cw.points.begin(), cw.points.end());
    const auto want = sector_walk(ccw, {M_PI, M_PI});
    // The reversed clockwise copy must give the same lists as the counter-clockwise curve.
    const auto got = sector_walk(cw, {M_PI, M_PI});
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t s = 0; s < want.size(); ++s)
        expectPoints(got[s], want[s], 1e-12);

    Modeler model;
    model.foldMode = 1;
    model.foldAngles = {M_PI, M_PI};
    model.layers.push_back(layerWith(FOLDED_REVOLUTION, {cw}));
    model.build_polar_profiles();
    EXPECT_EQ(model.layers[0].polarProfiles.size(), 2u);
    // Building the profiles leaves the stored curve in its clockwise order.
    EXPECT_EQ(model.layers[0].horizontalCurves[0].points, cw.points);
}

TEST(PolarProfiles, LayersThatCannotBeBuiltReportOnceAndStayEmpty) {
    const std::vector<double> halves = {M_PI, M_PI};
    const struct {
        const char* name;
        Layer layer;
        std::vector<double> foldAngles;
    } cases[] = {
        {"off the axis", layerWith(FOLDED_REVOLUTION, {circle(1.0, 12, 0.1, {-3.0, 0.0})}), halves},
        {"no curve", layerWith(FOLDED_REVOLUTION, {}), halves},
        {"all points equal",
         layerWith(FOLDED_REVOLUTION, {Polyline2d{{{1, 1}, {1, 1}, {1, 1}}, true}}), halves},
        {"too few section curves", layerWith(CLOSED_SECTION, {circle(0.2, 8, 0, {1, 1})}), halves},
        {"first point in no sector",
         layerWith(CLOSED_SECTION, {circle(0.2, 8, 0, {1, 0.5}), circle(0.2, 8, 0, {-1, -0.2})}),
         {1.0, 2.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(polar_profile_problem(c.layer, true, c.foldAngles).empty());
        Modeler model;
        model.foldMode = 1;
        model.foldAngles = c.foldAngles;
        model.layers.push_back(c.layer);
        // Stale profiles are placed first, so the test can show that a failed build clears them.
        model.layers[0].polarProfiles.resize(2);
        model.layers.push_back(layerWith(FOLDED_REVOLUTION, {circle(1.0, 12)}));
        ConsoleCapture console;
        model.build_polar_profiles();
        const std::string out = console.out();
        // Exactly one printed line, naming layer 0, while the good second layer still gets one
        // profile per sector.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find("layer 0"), std::string::npos) << out;
        EXPECT_TRUE(model.layers[0].polarProfiles.empty());
        EXPECT_EQ(model.layers[1].polarProfiles.size(), c.foldAngles.size());
    }
    // Not folded, the same off-axis curve is fine: plain profiles take any curve.
    EXPECT_TRUE(polar_profile_problem(cases[0].layer, false, {}).empty());
}

TEST(PolarProfiles, SectionCurvesRotatedBySectorsGiveEqualProfiles) {
    // One curve in sector 0, copied into sectors 1 and 2 by whole-sector
    // rotations; the copy in sector 2 also starts 3 points later.
    const Polyline2d base = circle(0.3, 10, 0.0, {0.8, 0.6});
    // Rotates base by angle a about the origin and starts the copy shift points later.
    auto rotated = [&](double a, int shift) {
        Polyline2d c;
        c.closed = true;
        for (std::size_t k = 0; k < base.points.size(); ++k) {
            const Vec2d& p = base.points[(k + shift) % base.points.size()];
            c.points.push_back(
                {std::cos(a) * p[0] - std::sin(a) * p[1], std::sin(a) * p[0] + std::cos(a) * p[1]});
        }
        return c;
    };
    Modeler model;
    model.foldMode = 1;
    model.foldAngles = {ThirdTurn, ThirdTurn, ThirdTurn};
    model.layers.push_back(
        layerWith(CLOSED_SECTION, {base, rotated(ThirdTurn, 0), rotated(2 * ThirdTurn, 3)}));
    model.build_polar_profiles();
    const auto& profiles = model.layers[0].polarProfiles;
    ASSERT_EQ(profiles.size(), 3u);
    for (const Polyline2d& p : profiles) {
        EXPECT_TRUE(p.closed);
        // A rotation by whole sectors and a later starting point both leave the profile unchanged.
        expectPoints(p.points, profiles[0].points, 1e-9);
    }
}

TEST(PolarProfiles, SectionCurvesAreResampledInPlaceToTheLargestCount) {
    Modeler model;
    model.foldMode = 1;
    model.foldAngles = {ThirdTurn, ThirdTurn, ThirdTurn};
    model.layers.push_back(layerWith(
        CLOSED_SECTION, {circle(0.3, 8, 0.0, {0.8, 0.6}), circle(0.3, 12, 0.0, {-0.9, 0.4}),
                         circle(0.3, 10, 0.0, {0.0, -1.0}), circle(0.1, 5, 0.0, {3, 3})}));
    model.build_polar_profiles();
    const Layer& layer = model.layers[0];
    for (int k = 0; k < 3; ++k) {
        // The first three curves are resampled in place to the largest count among them, 12, and
        // so are their profiles.
        EXPECT_EQ(layer.horizontalCurves[k].points.size(), 12u);
        EXPECT_EQ(layer.polarProfiles[k].points.size(), 12u);
    }
    EXPECT_EQ(layer.horizontalCurves[3].points.size(), 5u) << "curves beyond K are ignored";
}

} // namespace

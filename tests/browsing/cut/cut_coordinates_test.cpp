// Cut coordinates of every mode: points on the cut surface come back from
// their (u, v), the wedge's half-planes unfold to the two signs of u, and
// the freeform fan parametrises the stroke from u = 0 to 1, extrapolating
// beyond its ends.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "browsing/cut/cut_coordinates.h"
#include "tests/browsing/cut/cut_fixtures.h"

namespace {

using Tamb::Vec2d;
using Tamb::Vec3d;

void expect_near(const Vec3d& a, const Vec3d& b, double tolerance) {
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

TEST(CutCoordinates, PointsOnTheCutSurfaceComeBack) {
    struct Case {
        const char* name;
        int mode;
        double begin, end; // wedge bounds
        Vec3d point;
        Vec2d uv;
    };
    const double b = 0.01, e = 1.01;
    auto onPlane = [](double alpha, double rho, double y) {
        return Vec3d(rho * std::sin(alpha), y, rho * std::cos(alpha));
    };
    const std::vector<Case> cases = {
        {"x-slice", 1, b, e, {0.0, 0.3, -0.7}, {-0.7, 0.3}},
        {"y-slice", 2, b, e, {0.4, 0.0, 0.9}, {0.4, 0.9}},
        {"z-slice", 3, b, e, {-2.0, 1.5, 0.0}, {1.5, -2.0}},
        {"wedge, begin half-plane", 4, b, e, onPlane(b, 0.8, 0.2), {-0.8, 0.2}},
        {"wedge, end half-plane", 4, b, e, onPlane(e, 0.6, -1.0), {0.6, -1.0}},
        {"wedge on the axis", 4, b, e, {0.0, 0.7, 0.0}, {0.0, 0.7}},
        {"wedge, end beyond 2 pi", 4, 5.5, 2.0 * std::numbers::pi + 0.4, onPlane(0.4, 1.2, 0.1),
         {1.2, 0.1}},
        {"wedge, begin below 0 turn", 4, 6.0, 7.0, onPlane(6.0, 0.5, 0.0), {-0.5, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutParam p;
        p.mode = c.mode;
        p.wedge_begin = c.begin;
        p.wedge_end = c.end;
        const Vec2d uv = to_cut_uv(c.point, p);
        EXPECT_NEAR(uv[0], c.uv[0], 1e-12);
        EXPECT_NEAR(uv[1], c.uv[1], 1e-12);
        expect_near(from_cut_uv(uv, p), c.point, 1e-12);
    }
}

// The image of a direction in cut coordinates is the derivative of
// to_cut_uv along it (a small central difference here), for any length of
// the direction: a direction of 1e-15 still points the same way.
TEST(CutCoordinates, DirectionsMapLikeTheCoordinatesAndKeepTheirSenseWhenTiny) {
    struct Case {
        const char* name;
        CutParam param;
        Vec3d point;
    };
    auto param = [](int mode, double begin = 0.01, double end = 1.01) {
        CutParam p;
        p.mode = mode;
        p.wedge_begin = begin;
        p.wedge_end = end;
        return p;
    };
    auto onPlane = [](double alpha, double rho, double y) {
        return Vec3d(rho * std::sin(alpha), y, rho * std::cos(alpha));
    };
    const std::vector<Case> cases = {
        {"x-slice", param(1), {0.0, 0.3, -0.7}},
        {"y-slice", param(2), {0.4, 0.0, 0.9}},
        {"z-slice far out", param(3), {-2e6, 1.5e6, 0.0}},
        {"wedge, begin half-plane", param(4), onPlane(0.01, 0.8, 0.2)},
        {"wedge, end half-plane", param(4), onPlane(1.01, 0.6, -1.0)},
        {"wedge far up", param(4, 1.5, 2.5), onPlane(2.5, 0.7, 4e6)},
        {"freeform", cut_fixtures::freeform(cut_fixtures::arc_stroke()), {0.1, 0.2, 1.0}},
    };
    const Vec3d directions[] = {{0.3, -0.8, 0.52}, {-0.6, 0.1, 0.79}, {0.0, 0.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Onto the cut surface first.
        const Vec3d p = from_cut_uv(to_cut_uv(c.point, c.param), c.param);
        const Vec2d uv = to_cut_uv(p, c.param);
        for (const Vec3d& direction : directions) {
            const Vec3d d = direction / Tamb::length(direction);
            const double h = 1e-4 * std::max(1.0, 1e-6 * Tamb::length(p));
            const Vec2d expected = (to_cut_uv(p + h * d, c.param) - to_cut_uv(p - h * d, c.param)) / (2.0 * h);
            const Vec2d unit = cut_direction(p, uv, d, 1e-3, c.param) / (c.param.mode == 0 ? 2e-3 : 1.0);
            EXPECT_NEAR(unit[0], expected[0], 1e-3 * Tamb::length(expected) + 1e-9);
            EXPECT_NEAR(unit[1], expected[1], 1e-3 * Tamb::length(expected) + 1e-9);
            if (c.param.mode == 0 || Tamb::length(expected) < 0.1)
                continue;
            const Vec2d tiny = cut_direction(p, uv, 1e-15 * d, 1e-3, c.param);
            EXPECT_GT(Tamb::dot(tiny, expected), 0.0);
        }
    }
}

TEST(CutCoordinates, WedgeSidesAndTheSlabPlane) {
    CutParam p;
    p.mode = 4;
    // Equally far from both bounds: the end side.
    const double middle = 0.5 * (p.wedge_begin + p.wedge_end) + std::numbers::pi;
    EXPECT_NEAR(to_cut_uv({2.0 * std::sin(middle), 0.0, 2.0 * std::cos(middle)}, p)[0], 2.0, 1e-12);
    // Off the half-planes, the nearer bound decides the sign.
    EXPECT_LT(to_cut_uv({std::sin(0.2), 0.0, std::cos(0.2)}, p)[0], 0.0);
    EXPECT_GT(to_cut_uv({std::sin(0.9), 0.0, std::cos(0.9)}, p)[0], 0.0);
    expect_near(from_cut_uv({0.0, 3.0}, p), {0.0, 3.0, 0.0}, 0.0);
    // The slab's face lies at slice_top whatever the point's height.
    p.mode = 2;
    p.slice_top = 1.25;
    expect_near(from_cut_uv(to_cut_uv({0.5, -4.0, 0.5}, p), p), {0.5, 1.25, 0.5}, 0.0);
}

TEST(CutCoordinates, FreeformFanRoundTripsAndExtrapolates) {
    const CutParam p = cut_fixtures::freeform(cut_fixtures::arc_stroke());
    ASSERT_EQ(p.fan.size(), 50u);
    const Vec3d e = p.view.eye();
    struct Case {
        std::size_t i;
        double f, v;
    };
    // On fan triangle i at fraction f between its rays, weight v of the eye.
    const std::vector<Case> cases = {{0, 0.0, 0.0},  {0, 0.4, 0.3},  {10, 0.5, 0.9},
                                     {25, 0.25, -0.5}, {48, 0.9, 0.2}, {48, 1.0, 0.0},
                                     {30, 0.7, 0.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "triangle " << c.i << " f " << c.f << " v " << c.v);
        const Vec3d q = c.v * e + (1.0 - c.v) * ((1.0 - c.f) * p.fan[c.i] + c.f * p.fan[c.i + 1]);
        const Vec2d uv = to_cut_uv(q, p);
        EXPECT_NEAR(uv[0], (static_cast<double>(c.i) + c.f) / 49.0, 1e-9);
        EXPECT_NEAR(uv[1], c.v, 1e-9);
        EXPECT_GE(uv[0], -1e-9);
        EXPECT_LE(uv[0], 1.0 + 1e-9);
        expect_near(from_cut_uv(uv, p), q, 1e-9);
    }
    // Beyond the stroke's ends: u leaves [0, 1] and the end triangles extrapolate.
    for (const double f : {-0.3, 1.4}) {
        SCOPED_TRACE(f);
        const std::size_t i = f < 0.0 ? 0 : 48;
        const Vec3d q = 0.2 * e + 0.8 * ((1.0 - f) * p.fan[i] + f * p.fan[i + 1]);
        const Vec2d uv = to_cut_uv(q, p);
        EXPECT_TRUE(f < 0.0 ? uv[0] < 0.0 : uv[0] > 1.0) << uv[0];
        expect_near(from_cut_uv(uv, p), q, 1e-9);
    }
    // A point farther from the eye than the chord has v < 0.
    EXPECT_LT(to_cut_uv(e + 3.0 * (p.fan[20] - e), p)[1], 0.0);
}

TEST(CutCoordinates, FreeformPointAtTheEyeHasNoDivisionByZero) {
    const CutParam p = cut_fixtures::freeform(cut_fixtures::arc_stroke());
    const Vec2d uv = to_cut_uv(p.view.eye(), p);
    EXPECT_TRUE(std::isfinite(uv[0]) && std::isfinite(uv[1]));
}

} // namespace

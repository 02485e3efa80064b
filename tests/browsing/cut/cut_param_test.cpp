// The cut parameters: defaults and mode names, the signed distance of each
// mode, points on the cut in the distance pass, the freeform cut built from
// a stroke, and the freeform barycentrics.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "browsing/cut/cut_context.h"
#include "browsing/cut/cut_coordinates.h"
#include "browsing/cut/cut_distances.h"
#include "browsing/cut/cut_param.h"
#include "browsing/scene.h"
#include "tests/browsing/cut/cut_fixtures.h"
#include "tests/support/console_capture.h"

namespace {

using Tamb::Vec2d;
using Tamb::Vec3d;

TEST(CutParam, DefaultsAndModeNames) {
    const CutParam p;
    EXPECT_EQ(p.mode, 0);
    EXPECT_TRUE(p.stroke.empty());
    EXPECT_TRUE(p.fan.empty());
    EXPECT_FALSE(p.spline.isSolved());
    EXPECT_EQ(p.slice_top, 0.0);
    EXPECT_EQ(p.slice_bottom, -10.0);
    EXPECT_EQ(p.wedge_begin, 0.01);
    EXPECT_EQ(p.wedge_end, 1.01);
    const char* names[] = {"freeform", "x-slice", "y-slice", "z-slice", "wedge"};
    for (int m = 0; m < CutParam::ModeCount; ++m)
        EXPECT_EQ(cut_mode_name(m), names[m]);
    EXPECT_EQ(cut_mode_name(-1), "?");
    EXPECT_EQ(cut_mode_name(5), "?");
}

Vec3d at_angle(double theta, double rho = 1.0, double y = 0.3) {
    return {rho * std::sin(theta), y, rho * std::cos(theta)};
}

TEST(CutParam, SlabAndWedgeDistances) {
    struct Case {
        const char* name;
        int mode;
        Vec3d point;
        double distance;
    };
    const double twoPi = 2.0 * std::numbers::pi;
    const std::vector<Case> cases = {
        {"y-slice inside", 2, {5.0, -3.0, 7.0}, 3.0},
        {"y-slice above", 2, {0.0, 0.5, 0.0}, -0.5},
        {"y-slice below", 2, {0.0, -10.25, 0.0}, -0.25},
        {"y-slice on top", 2, {1.0, 0.0, 1.0}, 0.0},
        {"x-slice", 1, {-4.0, 9.0, 9.0}, 4.0},
        {"z-slice", 3, {0.0, 0.0, -9.5}, 0.5},
        {"wedge inside", 4, at_angle(0.5), 0.49},
        {"wedge on +z", 4, {0.0, 1.0, 2.0}, -0.01},
        {"wedge across 2 pi", 4, at_angle(6.2), -(0.01 + twoPi - 6.2)},
        {"wedge on the axis", 4, {0.0, 7.0, 0.0}, -0.01},
        {"wedge near its end", 4, at_angle(1.0), 0.01},
        {"other modes measure as a wedge", 9, at_angle(0.5), 0.49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutParam p;
        p.mode = c.mode;
        EXPECT_NEAR(p.distance(c.point), c.distance, 1e-12);
    }
    // On a bound: outside by the strict test, at distance -0.0.
    CutParam wedge;
    wedge.mode = 4;
    wedge.wedge_begin = std::atan2(0.6, 0.8);
    const double onBound = wedge.distance({0.6, 0.0, 0.8});
    EXPECT_EQ(onBound, 0.0);
    EXPECT_TRUE(std::signbit(onBound));
}

// Points on the cut, exactly or a rounding error off it, in the distance
// pass: they measure a zero of their mode's side (a slab keeps its bounds, a
// wedge does not), and the edges from them cross only towards kept
// neighbours, exactly at them.
TEST(CutDistances, PointsOnTheCutTakeTheSideOfTheirMode) {
    struct Case {
        const char* name;
        int mode;
        Vec3d onCut, offCut, inside, outside;
        bool boundsKept;
    };
    const double begin = std::atan2(0.6, 0.8);
    const Case cases[] = {
        // Just above the slab's top.
        {"slab", 2, {0.0, 0.0, 0.0}, {1.0, 1e-17, 0.0}, {0.5, -1.0, 0.0}, {0.5, 1.0, 0.0}, true},
        // Just inside the wedge, by one unit in the last place.
        {"wedge", 4, {0.6, 0.0, 0.8}, {0.6, 1.0, std::nextafter(0.8, 0.0)}, {std::sin(1.0), 0.5, std::cos(1.0)},
         {std::sin(-0.5), 0.5, std::cos(-0.5)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh0 mesh;
        const auto a = mesh.add_vertex(toMeshPoint(c.onCut));
        const auto b = mesh.add_vertex(toMeshPoint(c.offCut));
        const auto in = mesh.add_vertex(toMeshPoint(c.inside));
        const auto out = mesh.add_vertex(toMeshPoint(c.outside));
        mesh.add_face(a, in, b);
        mesh.add_face(a, b, out);
        Scene scene = cut_fixtures::scene_of(mesh);
        CutContext cut;
        cut.param.mode = c.mode;
        cut.param.wedge_begin = begin;
        cut.param.wedge_end = 1.5;
        compute_cut_distances(scene, cut);
        const Mesh0& m = scene.surfaces[0].mesh;
        for (const auto v : {a, b}) {
            EXPECT_EQ(m.data(v).cutDistance, 0.0) << "vertex " << v.idx();
            EXPECT_EQ(std::signbit(m.data(v).cutDistance), !c.boundsKept) << "vertex " << v.idx();
            EXPECT_EQ(is_kept(m.data(v).cutDistance), c.boundsKept) << "vertex " << v.idx();
        }
        for (const auto e : m.edges()) {
            const auto h0 = m.halfedge_handle(e, 0);
            const auto from = m.from_vertex_handle(h0);
            const auto to = m.to_vertex_handle(h0);
            SCOPED_TRACE(testing::Message() << "edge " << from.idx() << "-" << to.idx());
            const auto far = from == in || from == out ? from : to;
            const auto near = far == from ? to : from;
            const bool expected = (near == a || near == b) && far == (c.boundsKept ? out : in);
            EXPECT_EQ(m.data(e).crossesCut, expected);
            if (expected) {
                EXPECT_EQ(m.data(e).cutT, near == from ? 0.0 : 1.0);
            }
        }
    }
}

TEST(CutParam, FreeformKeepsWhatLiesBelowALeftToRightStroke) {
    CutParam p;
    p.stroke = cut_fixtures::horizontal_stroke();
    ASSERT_TRUE(p.build_freeform(cut_fixtures::default_view()));
    EXPECT_EQ(p.stroke.size(), 50u);
    EXPECT_EQ(p.stroke.front(), Vec2d(20.0, 80.0));
    EXPECT_EQ(p.stroke.back(), Vec2d(180.0, 80.0));
    ASSERT_EQ(p.fan.size(), 50u);
    for (const Vec3d& f : p.fan)
        EXPECT_NEAR(Tamb::length(f - Vec3d(0.0, 0.0, 5.0)), 2.5, 1e-9);
    // The fan lies under the stroke: it projects back onto the stroke points.
    for (std::size_t i = 0; i < 50; i += 7) {
        const Vec3d w = p.view.project(p.fan[i]);
        EXPECT_NEAR(w[0], p.stroke[i][0], 1e-6);
        EXPECT_NEAR(w[1], p.stroke[i][1], 1e-6);
    }
    EXPECT_GT(p.distance({0.0, -0.5, 0.0}), 0.0);
    EXPECT_LT(p.distance({0.0, 0.5, 0.0}), 0.0);
    // The stroke's row (window y = 80) is where the field changes sign.
    const Vec3d onRow = p.view.unproject(100.0, 80.0);
    EXPECT_NEAR(p.distance(onRow), 0.0, 0.05);
}

TEST(CutParam, FreeformRefusesStrokesWithoutACut) {
    struct Case {
        const char* name;
        std::vector<Vec2d> stroke;
        const char* line;
    };
    std::vector<Vec2d> uTurn;
    for (int i = 0; i <= 10; ++i)
        uTurn.emplace_back(20.0 + 10.0 * i, 80.0);
    for (int i = 9; i >= 0; --i)
        uTurn.emplace_back(20.0 + 10.0 * i, 80.0);
    const std::vector<Case> cases = {
        {"empty", {}, "Freeform stroke too short; no cut.\n"},
        {"one point", {{5.0, 5.0}}, "Freeform stroke too short; no cut.\n"},
        {"zero length", std::vector<Vec2d>(6, Vec2d(40.0, 40.0)), "Freeform stroke too short; no cut.\n"},
        {"turning back on itself", uTurn, "Freeform cut field is singular; no cut.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutParam p;
        p.stroke = c.stroke;
        p.fan = {Vec3d(1.0, 2.0, 3.0)};
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(p.build_freeform(cut_fixtures::default_view()));
        EXPECT_EQ(console.out(), c.line);
        EXPECT_EQ(p.stroke, c.stroke);
        EXPECT_EQ(p.fan.size(), 1u);
        EXPECT_FALSE(p.spline.isSolved());
        EXPECT_TRUE(std::isnan(p.distance({0.0, 0.0, 0.0})));
    }
    // A view without a window cannot place the fan.
    CutParam p;
    p.stroke = cut_fixtures::horizontal_stroke();
    Tamb::testing::ConsoleCapture console;
    EXPECT_FALSE(p.build_freeform(Tamb::ViewProjection()));
    EXPECT_EQ(p.stroke.size(), cut_fixtures::horizontal_stroke().size());
}

TEST(CutParam, CanCutNeedsAFreeformStrokeOfFivePoints) {
    CutParam p;
    EXPECT_FALSE(p.can_cut());
    p.stroke = cut_fixtures::horizontal_stroke(4);
    EXPECT_FALSE(p.can_cut());
    p.stroke = cut_fixtures::horizontal_stroke(5);
    EXPECT_TRUE(p.can_cut());
    p.stroke.assign(7, Vec2d(3.0, 3.0));
    EXPECT_FALSE(p.can_cut());
    p.mode = 2;
    p.stroke.clear();
    EXPECT_TRUE(p.can_cut());
}

TEST(FanBarycentric, AffineCoordinatesOfTheProjection) {
    const Vec3d a(0.0, 0.0, 5.0), b(1.0, -1.0, 2.0), c(-1.0, 0.5, 2.5);
    const Vec3d normal = Tamb::cross(b - a, c - a);
    const Vec3d inPlane = 0.5 * a + 0.3 * b + 0.2 * c;
    const Vec3d w = fan_barycentric(a, b, c, inPlane + 0.7 * normal, 1.0);
    EXPECT_NEAR(w[0], 0.5, 1e-9);
    EXPECT_NEAR(w[1], 0.3, 1e-9);
    EXPECT_NEAR(w[2], 0.2, 1e-9);
    const Vec3d scaled = fan_barycentric(a, b, c, 2.0 * inPlane, 2.0);
    EXPECT_NEAR(scaled[0] + scaled[1] + scaled[2], 2.0, 1e-9);
    // Collinear corners span no plane.
    EXPECT_EQ(fan_barycentric(a, 2.0 * a, 3.0 * a, b, 1.0), Vec3d(0.0, 0.0, 0.0));
}

// A thin fan triangle (the eye and two neighbouring fan points) keeps its
// weights wherever it sits: they are measured from its first corner, not
// solved from dot products of absolute points (off by 8e-7 at 10^2, 3.8e-3
// at 10^3 and 1.2 at 10^4 that way).
TEST(FanBarycentric, ThinTrianglesFarFromTheOriginKeepTheirWeights) {
    const Vec3d eye(0.0, 0.0, 5.0), b(-0.3, 0.1, 2.52), c(-0.25, 0.11, 2.51);
    const Vec3d normal = Tamb::cross(b - eye, c - eye);
    for (const double away : {0.0, 1e2, 1e3, 1e4, 1e6}) {
        SCOPED_TRACE(away);
        const Vec3d by = away * Vec3d(0.6, -0.8, 0.3);
        // Beyond the fan chord and a little off the triangle's plane, as a
        // point of the model is.
        const Vec3d p = -0.7 * eye + 0.9 * b + 0.8 * c + 0.01 * normal;
        const Vec3d w = fan_barycentric(eye + by, b + by, c + by, p + by, 1.0);
        EXPECT_NEAR(w[0], -0.7, 1e-7);
        EXPECT_NEAR(w[1], 0.9, 1e-7);
        EXPECT_NEAR(w[2], 0.8, 1e-7);
    }
}

TEST(SegmentBarycentric, WeightsOfTheNearestPointOnTheLine) {
    const Vec2d a(1.0, 1.0), b(3.0, 2.0);
    const Vec2d w = segment_barycentric(a, b, 0.25 * a + 0.75 * b + Vec2d(-0.5, 1.0), 1.0);
    EXPECT_NEAR(w[0], 0.25, 1e-12);
    EXPECT_NEAR(w[1], 0.75, 1e-12);
    const Vec2d beyond = segment_barycentric(a, b, b + (b - a), 1.0);
    EXPECT_NEAR(beyond[1], 2.0, 1e-12);
    EXPECT_EQ(segment_barycentric(a, a, b, 1.0), Vec2d(0.0, 0.0));
    const Vec2d twice = segment_barycentric(a, b, 2.0 * (0.25 * a + 0.75 * b), 2.0);
    EXPECT_NEAR(twice[0], 0.5, 1e-12);
    EXPECT_NEAR(twice[1], 1.5, 1e-12);
}

// Short segments far from the origin keep their precision: the weights do
// not depend on where the segment lies or how long it is.
TEST(SegmentBarycentric, ShortSegmentsFarFromTheOriginKeepTheirMiddle) {
    struct Case {
        Vec2d a;
        double length;
    };
    const Case cases[] = {{{1000.0, 1000.0}, 1e-6}, {{0.5, 0.0}, 1e-8}, {{3e6, -7e6}, 1e-4},
                          {{0.3, 0.7}, 1e-13}, {{-2e7, 1e6}, 1e-3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const Vec2d b = c.a + Vec2d(0.6 * c.length, 0.8 * c.length);
        const Vec2d middle = 0.5 * (c.a + b);
        const Vec2d w = segment_barycentric(c.a, b, middle, 1.0);
        EXPECT_NEAR(w[1], 0.5, 1e-3);
        EXPECT_DOUBLE_EQ(w[0] + w[1], 1.0);
    }
}

} // namespace

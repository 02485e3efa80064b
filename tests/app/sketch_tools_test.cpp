// The shared sketch tools on plain polylines: nearest point, sample counts,
// the Deform drag (which points it frees, the rigid move once it would be
// singular, the grabs it refuses), Smooth, the image drags, and the tuning keys.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/core.h"
#include "app/states/sketch_input.h"
#include "app/states/sketch_tools.h"
#include "app/win_codes.h"
#include "modeling/modeler.h"
#include "tests/support/console_capture.h"

namespace {

using Tamb::Polyline2d;
using Tamb::Vec2d;
using Tamb::testing::ConsoleCapture;

// Exercises SketchTools and its free helpers on bare polylines, with no step state; only builds
// the candidate list and movedPoints compares results. A deform drag runs press, drags, then
// release, with grabbedCurve, deformReach and the deformer's constraints carried between the
// calls. Image drags likewise need image_press to set imageDragMode and grabbedCorner before
// image_drag. The tuning keys change Modeler's shared spacing and pick distance, which TearDown
// puts back to 0.2 and 0.05 so that later tests see them at those values.
constexpr double TwoPi = 6.283185307179586;

// A closed regular n-gon of radius r about the origin, its first point at (r,0).
Polyline2d circle(double r, int n) {
    Polyline2d c;
    c.closed = true;
    for (int k = 0; k < n; ++k)
        c.points.push_back({r * std::cos(TwoPi * k / n), r * std::sin(TwoPi * k / n)});
    return c;
}

// n points along a gentle arc, open.
Polyline2d arc(int n) {
    Polyline2d c;
    // Points are 0.1 apart in x with y = 0.02k²/n; for n = 10 the last is (0.9, 0.162).
    for (int k = 0; k < n; ++k)
        c.points.push_back({0.1 * k, 0.02 * k * k / n});
    return c;
}

// Wraps one polyline as the only candidate, by pointer, so the tools change the caller's curve in
// place.
SketchCandidates only(Polyline2d& curve, CurveId id = {0, 0}) {
    return {{id, &curve}};
}

// Indices whose point moved more than 1e-9; after must have at least as many points as before.
std::set<int> movedPoints(const Polyline2d& before, const Polyline2d& after) {
    std::set<int> moved;
    for (std::size_t i = 0; i < before.points.size(); ++i)
        if (Tamb::length(before.points[i] - after.points[i]) > 1e-9)
            moved.insert(static_cast<int>(i));
    return moved;
}

class SketchToolsTest : public ::testing::Test {
  protected:
    // Core starts the sparse solvers' common block, as in the program.
    void SetUp() override { Core::instance(); }
    // Restores the tuning values the tests change, so one test's spacing or F-key change does not
    // leak into the next.
    void TearDown() override {
        Modeler::STROKE_SEGMENT_LENGTH = 0.2;
        Modeler::THRESHOLD_UI_DISTANCE = 0.05;
    }
    // A fresh SketchTools per test, so no grab or reach carries over.
    SketchTools tools;
};

TEST_F(SketchToolsTest, NearestPointKeepsTheFirstOfEqualDistances) {
    Polyline2d a{{{0, 0}, {1, 0}}, false}, b{{{2, 0}, {1, 0}}, false};
    const SketchCandidates both = {{{0, 0}, &a}, {{0, 1}, &b}};
    // Both polylines have (1,0) at distance 0.1; the tie goes to candidate 0, point 1.
    const NearestPoint n = nearest_point(both, {1.0, 0.1});
    EXPECT_EQ(n.candidate, 0);
    EXPECT_EQ(n.index, 1);
    EXPECT_NEAR(n.distance, 0.1, 1e-15);
    // With no candidates the result is candidate -1 at distance DBL_MAX.
    const NearestPoint none = nearest_point({}, {0, 0});
    EXPECT_EQ(none.candidate, -1);
    EXPECT_EQ(none.distance, DBL_MAX);
}

TEST_F(SketchToolsTest, SampleCountTruncatesWithTheCurrentSpacing) {
    // trunc(length / spacing) + 3: 0 gives 3, 1.0 / 0.2 = 5 gives 8, 1.19 / 0.2 = 5.95 truncates
    // to 5 for 8, and 1.05 / 0.1 = 10.5 gives 13.
    EXPECT_EQ(sketch_sample_count(0.0), 3);
    EXPECT_EQ(sketch_sample_count(1.0), 8);
    EXPECT_EQ(sketch_sample_count(1.19), 8);
    Modeler::STROKE_SEGMENT_LENGTH = 0.1;
    EXPECT_EQ(sketch_sample_count(1.05), 13);
}

TEST_F(SketchToolsTest, StrokesDropRepeatedPoints) {
    // Only consecutive repeats are dropped; the final (0,0) follows (1,0) and stays.
    for (const Vec2d& p : {Vec2d{0, 0}, Vec2d{0, 0}, Vec2d{1, 0}, Vec2d{1, 0}, Vec2d{0, 0}})
        tools.add_stroke_point(p);
    EXPECT_EQ(tools.stroke.points, (std::vector<Vec2d>{{0, 0}, {1, 0}, {0, 0}}));
}

TEST_F(SketchToolsTest, BarycentricCoordinates) {
    const Vec2d p0{0, 0}, p1{2, 0}, p2{0, 2};
    // (0.5,0.5) = 0.5·(0,0) + 0.25·(2,0) + 0.25·(0,2), hence the weights 0.5, 0.25 and 0.25.
    const Tamb::Vec3d w = barycentricCoordinates2d({0.5, 0.5}, p0, p1, p2, 1.0);
    EXPECT_NEAR(w[0], 0.5, 1e-14);
    EXPECT_NEAR(w[1], 0.25, 1e-14);
    EXPECT_NEAR(w[2], 0.25, 1e-14);
    // Collinear corners enclose no area, and the weights come back as zeros.
    const Tamb::Vec3d collinear = barycentricCoordinates2d({1, 1}, {0, 0}, {1, 1}, {2, 2}, 1.0);
    EXPECT_EQ(collinear, (Tamb::Vec3d{0, 0, 0}));
}

TEST_F(SketchToolsTest, DeformFreesPointsByDragDistance) {
    // Which points move after one drag step: reach k = 1 + trunc(d / 0.05)
    // points on each side, the ends of an open polyline always fixed.
    const struct {
        // For example, 0.06 gives k = 1 + 1 = 2, moving points 3 to 7 around 5; from point 2, 0.22
        // gives k = 5, which reaches point 0, but that end stays fixed, so 1 to 7 move.
        const char* name;
        bool closed;
        int n, grabbed;
        double dist;
        std::set<int> moved;
    } cases[] = {
        {"open, short drag", false, 10, 5, 0.01, {4, 5, 6}},
        {"open, two steps", false, 10, 5, 0.06, {3, 4, 5, 6, 7}},
        {"open, reach past the first end", false, 10, 2, 0.22, {1, 2, 3, 4, 5, 6, 7}},
        {"closed, wraps round the start", true, 12, 0, 0.01, {11, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Polyline2d curve = c.closed ? circle(1.0, c.n) : arc(c.n);
        const Polyline2d before = curve;
        const Vec2d at = curve.points[static_cast<std::size_t>(c.grabbed)];
        tools.deform_press(only(curve), at);
        ASSERT_TRUE(tools.grabbedCurve);
        // The drag lifts the grabbed point straight up by dist, and the point must land exactly
        // there.
        EXPECT_TRUE(tools.deform_drag(only(curve), at + Vec2d{0.0, c.dist}));
        EXPECT_EQ(movedPoints(before, curve), c.moved);
        const Vec2d grabbed = curve.points[static_cast<std::size_t>(c.grabbed)];
        EXPECT_NEAR(grabbed[1], at[1] + c.dist, 1e-9);
    }
}

TEST_F(SketchToolsTest, ReachOnlyGrowsDuringADrag) {
    Polyline2d curve = arc(12);
    const Vec2d at = curve.points[6];
    tools.deform_press(only(curve), at);
    // 0.12 / 0.05 truncates to 2, so the reach is 1 + 2 = 3.
    tools.deform_drag(only(curve), at + Vec2d{0, 0.12});
    EXPECT_EQ(tools.deformReach, 3);
    const int fixed = tools.deformer.deformer.constraintCount();
    // A shorter drag afterward keeps reach 3 and leaves the constraint count as it was.
    tools.deform_drag(only(curve), at + Vec2d{0, 0.01});
    EXPECT_EQ(tools.deformReach, 3);
    EXPECT_EQ(tools.deformer.deformer.constraintCount(), fixed);
}

TEST_F(SketchToolsTest, ClosedCurveFollowsRigidlyOnceOnlyTheGrabbedPointIsFixed) {
    Polyline2d curve = circle(0.5, 18);
    const Polyline2d rest = curve;
    tools.deform_press(only(curve), curve.points[4]);
    const Vec2d drag{0.4, 0.3}; // reach 11: 2 * 11 + 1 >= 18
    // Ten steps along the drag let the reach grow to 11, after which only the grabbed point is
    // held and the circle translates.
    for (int step = 1; step <= 10; ++step)
        tools.deform_drag(only(curve), rest.points[4] + drag * (step / 10.0));
    ASSERT_EQ(curve.points.size(), rest.points.size());
    // Every point is shifted by the full drag to within 1e-12.
    for (std::size_t i = 0; i < rest.points.size(); ++i) {
        EXPECT_NEAR(curve.points[i][0], rest.points[i][0] + drag[0], 1e-12);
        EXPECT_NEAR(curve.points[i][1], rest.points[i][1] + drag[1], 1e-12);
    }
}

TEST_F(SketchToolsTest, ReleaseResamplesUnlessShiftIsHeld) {
    Polyline2d curve = arc(30);
    const double length = curve.length();
    tools.deform_press(only(curve), curve.points[10]);
    // A drag back to the grabbed point, so nothing is deformed before release.
    tools.deform_drag(only(curve), curve.points[10]);
    // Release without a modifier resamples to trunc(length / 0.2) + 3 points and drops the grab.
    EXPECT_TRUE(tools.deform_release(only(curve), 0));
    EXPECT_EQ(curve.points.size(), static_cast<std::size_t>(length / 0.2 + 3));
    EXPECT_FALSE(tools.grabbedCurve);

    Polyline2d kept = arc(30);
    tools.deform_press(only(kept), kept.points[10]);
    // With MK_SHIFT held the 30 points stay, and release still reports a redraw.
    EXPECT_TRUE(tools.deform_release(only(kept), MK_SHIFT));
    EXPECT_EQ(kept.points.size(), 30u);
    EXPECT_FALSE(tools.deform_release(only(kept), 0)) << "nothing grabbed: no redraw";
}

TEST_F(SketchToolsTest, GrabsTheDeformerCannotTakeAreRefused) {
    const struct {
        const char* name;
        Polyline2d curve;
    } cases[] = {
        {"two points", Polyline2d{{{0, 0}, {0.01, 0}}, false}},
        {"repeated point", Polyline2d{{{0, 0}, {0.5, 0}, {0.5, 0}, {1, 0}}, false}},
        {"closed, last equals first", Polyline2d{{{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0}}, true}},
    };
    // Copied, because only needs a non-const curve.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        tools.deform_press(only(c.curve), c.curve.points[0]);
        EXPECT_FALSE(tools.grabbedCurve);
        EXPECT_FALSE(tools.deform_drag(only(c.curve), {0.3, 0.3}));
    }
}

TEST_F(SketchToolsTest, AGrabWhoseCurveIsGoneOrChangedTouchesNothing) {
    Polyline2d curve = arc(10), other = arc(10);
    tools.deform_press(only(curve, {0, 0}), curve.points[5]);
    ASSERT_TRUE(tools.grabbedCurve);
    const Polyline2d before = other;
    // The grabbed polyline is no longer among the candidates.
    EXPECT_FALSE(tools.deform_drag(only(other, {1, 0}), {0.5, 0.5}));
    EXPECT_EQ(other.points, before.points);
    EXPECT_FALSE(tools.grabbedCurve);

    tools.deform_press(only(curve), curve.points[5]);
    curve.points.pop_back(); // replaced behind the drag's back
    // A changed point count is detected too, and the grab is dropped.
    EXPECT_FALSE(tools.deform_drag(only(curve), {0.5, 0.5}));
    EXPECT_FALSE(tools.grabbedCurve);
}

TEST_F(SketchToolsTest, SmoothWrapsOnClosedCurvesAndSkipsOpenEnds) {
    Polyline2d closed{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true};
    // (0.01,0) picks point 0, which becomes half itself plus a quarter of each neighbour:
    // 0.25·(1,0) + 0.25·(0,1) = (0.25,0.25).
    EXPECT_TRUE(tools.smooth_drag(only(closed), {0.01, 0.0}));
    EXPECT_EQ(closed.points[0], (Vec2d{0.25, 0.25})) << "prev is the last point";
    Polyline2d open{{{0, 0}, {1, 0}, {1, 1}}, false};
    const Polyline2d before = open;
    // Picks on the open ends (0,0) and (1,1) change nothing and return false.
    EXPECT_FALSE(tools.smooth_drag(only(open), {0.0, 0.0}));
    EXPECT_FALSE(tools.smooth_drag(only(open), {1.0, 1.0}));
    EXPECT_FALSE(tools.smooth_drag(only(open), {1.0, 0.2})) << "farther than the pick distance";
    EXPECT_EQ(open.points, before.points);
    EXPECT_TRUE(tools.smooth_drag(only(open), {1.0, 0.0}));
    // 0.5·(1,0) + 0.25·(0,0) + 0.25·(1,1) = (0.75,0.25).
    EXPECT_EQ(open.points[1], (Vec2d{0.75, 0.25}));
}

TEST_F(SketchToolsTest, ImagePressChoosesCornerMoveOrRotate) {
    BackgroundImage square;
    square.corners = {Vec2d{-1, -1}, Vec2d{1, -1}, Vec2d{-1, 1}, Vec2d{1, 1}};
    BackgroundImage flat;
    flat.corners = {Vec2d{-1, 0}, Vec2d{0, 0}, Vec2d{1, 0}, Vec2d{2, 0}};
    const struct {
        const char* name;
        // Held by reference to square or flat, which outlive the table.
        const BackgroundImage& image;
        Vec2d p;
        int mode, corner;
    } cases[] = {
        {"near a corner", square, {0.97, 0.98}, 0, 3},       {"inside", square, {0.2, -0.5}, 1, 1},
        {"on the diagonal c0-c3", square, {0.3, 0.3}, 2, 3}, {"outside", square, {3.0, 0.0}, 2, 1},
        {"degenerate quad", flat, {0.5, 0.01}, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tools.image_press(c.image, c.p);
        // Mode 0 drags a corner, 1 moves the quad, 2 turns it; a point on the diagonal c0–c3 and a
        // degenerate quad both give 2, as for a point outside.
        EXPECT_EQ(tools.imageDragMode, c.mode);
        EXPECT_EQ(tools.grabbedCorner, c.corner);
    }
}

TEST_F(SketchToolsTest, ImageDragsMoveACornerTheQuadOrTurnIt) {
    BackgroundImage image;
    image.corners = {Vec2d{-1, -1}, Vec2d{1, -1}, Vec2d{-1, 1}, Vec2d{1, 1}};
    // (-0.99,-1) is near corner 0, so the drag moves that corner alone to the cursor.
    tools.image_press(image, {-0.99, -1.0});
    tools.image_drag(image, {-2, -2});
    EXPECT_EQ(image.corners[0], (Vec2d{-2, -2}));
    EXPECT_EQ(image.corners[3], (Vec2d{1, 1}));

    image.corners = {Vec2d{-1, -1}, Vec2d{1, -1}, Vec2d{-1, 1}, Vec2d{1, 1}};
    // A press inside, so the whole quad moves by the cursor offset (0.5,0.5).
    tools.image_press(image, {0.0, 0.5});
    tools.image_drag(image, {0.5, 1.0});
    EXPECT_EQ(image.corners[0], (Vec2d{-0.5, -0.5}));

    image.corners = {Vec2d{0, 0}, Vec2d{2, 0}, Vec2d{0, 2}, Vec2d{2, 2}};
    // (5,0) lies outside, so the drag turns the quad.
    tools.image_press(image, {5.0, 0.0});
    ASSERT_EQ(tools.imageDragMode, 2);
    // The cursor's x change of π/2 gives the quarter turn checked below.
    tools.image_drag(image, {5.0 + M_PI / 2, 0.0});
    // A quarter turn counter-clockwise about the centre (1, 1).
    const Vec2d want[4] = {{2, 0}, {2, 2}, {0, 0}, {0, 2}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(image.corners[k][0], want[k][0], 1e-12);
        EXPECT_NEAR(image.corners[k][1], want[k][1], 1e-12);
    }
}

TEST_F(SketchToolsTest, TuningKeysScaleAndPrint) {
    ConsoleCapture console;
    // F2 divides the spacing by 1.1: 0.2 / 1.1 ≈ 0.181818; F3 multiplies it back.
    EXPECT_TRUE(sketch_tuning_key(VK_F2));
    EXPECT_EQ(console.out(), "Modeler::STROKE_SEGMENT_LENGTH=0.181818\n");
    EXPECT_TRUE(sketch_tuning_key(VK_F3));
    EXPECT_NEAR(Modeler::STROKE_SEGMENT_LENGTH, 0.2, 1e-15);
    console.clear();
    // F5 multiplies the pick distance by 1.1, giving 0.055; F4 divides it back.
    EXPECT_TRUE(sketch_tuning_key(VK_F5));
    EXPECT_EQ(console.out(), "Modeler::THRESHOLD_UI_DISTANCE=0.055\n");
    EXPECT_TRUE(sketch_tuning_key(VK_F4));
    EXPECT_NEAR(Modeler::THRESHOLD_UI_DISTANCE, 0.05, 1e-15);
    console.clear();
    // F6 is not a tuning key: it returns false and prints nothing.
    EXPECT_FALSE(sketch_tuning_key(VK_F6));
    EXPECT_EQ(console.out(), "");
}

} // namespace

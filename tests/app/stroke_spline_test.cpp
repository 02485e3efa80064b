// The cutting field of a screen stroke: its sides, its centres, and the
// strokes that give no field.

#include <gtest/gtest.h>

#include <string>

#include "app/states/stroke_spline.h"

namespace {

Tamb::Polyline2d stroke_of(const std::vector<Tamb::Vec2d>& points) {
    Tamb::Polyline2d stroke;
    stroke.points = points;
    return stroke;
}

// Drawn left to right across the screen (y down): +1 below, -1 above.
TEST(StrokeSpline, LeftToRightIsNegativeAbove) {
    Tamb::ThinPlateSpline2D spline;
    ASSERT_TRUE(fit_stroke_spline(stroke_of({{100, 300}, {400, 300}, {700, 300}}), 20, 1.4, spline));
    ASSERT_EQ(spline.centres().size(), 40u);
    // The first centre is the +1 one, below the stroke.
    EXPECT_NEAR(spline.centres()[0][0], 100.0, 1e-9);
    EXPECT_NEAR(spline.centres()[0][1], 301.4, 1e-9);
    EXPECT_NEAR(spline.centres()[1][1], 298.6, 1e-9);
    EXPECT_NEAR(spline.eval({400, 301.4}), 1.0, 1e-6);
    EXPECT_LT(spline.eval({400, 250}), 0.0);
    EXPECT_GT(spline.eval({400, 350}), 0.0);

    ASSERT_TRUE(fit_stroke_spline(stroke_of({{700, 300}, {100, 300}}), 20, 1.4, spline));
    EXPECT_GT(spline.eval({400, 250}), 0.0);
    EXPECT_LT(spline.eval({400, 350}), 0.0);
}

TEST(StrokeSpline, StrokesWithoutField) {
    struct Case {
        std::string name;
        std::vector<Tamb::Vec2d> points;
        double offset;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"empty", {}, 1.4},
        {"one point", {{5, 5}}, 1.4},
        {"all points equal", {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}}, 1.4},
        {"zero offset (no client area)", {{100, 300}, {700, 300}}, 0.0},
        {"not a number", {{100, 300}, {nan, 300}, {700, 300}}, 1.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tamb::ThinPlateSpline2D spline;
        EXPECT_FALSE(fit_stroke_spline(stroke_of(c.points), 20, c.offset, spline));
    }
}

// Back and forth along one line: the samples at the turn have no tangent.
TEST(StrokeSpline, StrokeDoublingBackIsRefused) {
    Tamb::ThinPlateSpline2D spline;
    EXPECT_FALSE(fit_stroke_spline(stroke_of({{0, 0}, {10, 0}, {0, 0}}), 3, 1.0, spline));
}

} // namespace

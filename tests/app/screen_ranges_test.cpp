// Which kept ranges can reach a rectangle of the window, and the window box
// of a set of points.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/drawing/screen_ranges.h"

namespace {

using Tamb::Vec3d;

// A 200 x 100 viewport looking down -z from the origin: x and y in [-1, 1]
// at z = -1 fill it (a 90 degree frustum, aspect 2 by the projection's x scale).
ScreenProjection view() {
    ScreenProjection v;
    for (int i = 0; i < 4; ++i)
        v.modelview[5 * i] = 1.0;
    const double n = 0.1, f = 10.0;
    v.projection[0] = 1.0;
    v.projection[5] = 1.0;
    v.projection[10] = -(f + n) / (f - n);
    v.projection[11] = -1.0;
    v.projection[14] = -2.0 * f * n / (f - n);
    v.viewport[2] = 200;
    v.viewport[3] = 100;
    return v;
}

TEST(ScreenRanges, ProjectedBoundsCoverThePointsAndRefuseBehindTheEye) {
    PixelRect r;
    ASSERT_TRUE(project_bounds(view(), {{0.0, 0.0, -1.0}, {0.5, -0.5, -1.0}}, 0, r));
    EXPECT_EQ(r.x0, 100);
    EXPECT_EQ(r.x1, 151);
    EXPECT_EQ(r.y0, 25);
    EXPECT_EQ(r.y1, 51);
    ASSERT_TRUE(project_bounds(view(), {{0.0, 0.0, -1.0}}, 3, r));
    EXPECT_EQ(r.x0, 97);
    EXPECT_EQ(r.y1, 54);
    EXPECT_FALSE(project_bounds(view(), {{0.0, 0.0, -1.0}, {0.0, 0.0, 1.0}}, 0, r)) << "behind";
    EXPECT_FALSE(project_bounds(view(), {{0.0, 0.0, 0.0}}, 0, r)) << "on the eye plane";
    EXPECT_TRUE(project_bounds(view(), {}, 0, r));
    EXPECT_TRUE(r.empty());
}

TEST(ScreenRanges, OnlyRangesWhoseBoxesMeetTheRectangleAreDrawnInOrder) {
    // Records: point then 7 more floats; 4 points per range of 4 indices.
    std::vector<float> records;
    std::vector<std::uint32_t> indices;
    const std::vector<Vec3d> centres = {{-0.8, 0.0, -1.0}, {-0.6, 0.0, -1.0}, {0.5, 0.5, -1.0},
                                        {0.0, 0.0, 2.0},   {0.7, -0.5, -1.0}, {0.0, 0.0, -1.0}};
    for (const Vec3d& c : centres)
        for (int k = 0; k < 4; ++k) {
            indices.push_back(static_cast<std::uint32_t>(records.size() / 10));
            records.insert(records.end(), {float(c[0] + 0.01 * k), float(c[1]), float(c[2]), 0, 0, 0, 0, 0, 0, 0});
        }
    // A first index outside the list part that is cut (as the kept lists are
    // parts of one buffer) and a range cut short at the end.
    const std::vector<RangeBox> boxes = range_boxes(records, 10, indices, 4, indices.size() - 6, 4);
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes.front().first, 4u);
    EXPECT_EQ(boxes.back().count, 2u);
    EXPECT_NEAR(boxes[1].hi[0], 0.53, 1e-6);

    struct Case {
        std::string name;
        PixelRect rect;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
    };
    // Window x of a point at z = -1: 100 + 100 x, y: 50 + 50 y; the fourth
    // centre lies behind the eye.
    for (const Case& c : {
             Case{"left: the first cut range", {35, 45, 45, 55}, {{4, 4}, {12, 4}}},
             Case{"upper right: merged with its neighbour", {145, 70, 160, 80}, {{8, 8}}},
             Case{"centre: the short last range", {98, 48, 103, 53}, {{12, 4}, {20, 2}}},
             Case{"nothing there but the range behind the eye", {0, 0, 5, 5}, {{12, 4}}},
             Case{"everything", {0, 0, 200, 100}, {{4, 18}}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ranges_touching(boxes, view(), c.rect), c.ranges);
    }
}

} // namespace

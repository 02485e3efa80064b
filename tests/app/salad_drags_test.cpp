// The left-button drags of Salad mode as maths: where the ground and height
// moves put the piece and where they refuse (the eye's plane, behind the eye,
// horizontal and vertical rays), the direction and order of the two turns,
// a rotation that stays a rotation over a long drag, and the scale steps.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "app/states/salad_drags.h"
#include "util/matrix.h"
#include "util/random.h"

namespace {

using Tamb::Vec3d;

constexpr DragReach Reach{0.01, 10000.0};

Vec3d unit(Vec3d v) {
    v.normalize();
    return v;
}

void expect_near(const Vec3d& a, const Vec3d& b, double tolerance) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

TEST(SaladDrags, GroundMoveFollowsTheRayOnThePlaneOrRefuses) {
    struct Case {
        const char* name;
        Vec3d origin;
        Vec3d direction;
        double height; // of the piece's origin
        bool moves;
    };
    const Case cases[] = {
        {"eye above, ray down", {0.0, 4.0, 5.0}, unit({0.3, -1.0, -0.5}), 1.0, true},
        {"eye below, ray up", {2.0, -3.0, 0.0}, unit({-0.2, 1.0, 0.1}), 1.0, true},
        // The default camera and a new piece both at height 0: every ray
        // meets the plane at the eye.
        {"eye in the plane", {0.0, 0.0, 5.0}, unit({0.1, -0.2, -1.0}), 0.0, false},
        {"plane behind the eye", {0.0, 4.0, 5.0}, unit({0.0, 1.0, -1.0}), 1.0, false},
        {"horizontal ray", {0.0, 4.0, 5.0}, Vec3d(0.0, 0.0, -1.0), 1.0, false},
        {"nearly horizontal ray, beyond the far plane", {0.0, 4.0, 5.0}, unit({0.0, -1e-9, -1.0}), 1.0,
         false},
        {"within the near plane", {0.0, 1.001, 5.0}, Vec3d(0.0, -1.0, 0.0), 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Placement p;
        p.translation = {7.0, c.height, -2.0};
        const Placement before = p;
        EXPECT_EQ(move_on_ground(p, c.origin, c.direction, Reach), c.moves);
        if (!c.moves) {
            EXPECT_EQ(p, before);
            continue;
        }
        EXPECT_EQ(p.translation[1], c.height);
        // On the ray, in front of the eye.
        const Vec3d along = p.translation - c.origin;
        EXPECT_GT(Tamb::dot(along, c.direction), 0.0);
        EXPECT_NEAR(Tamb::length(Tamb::cross(along, c.direction)), 0.0, 1e-9);
    }
}

TEST(SaladDrags, HeightMoveTakesThePointClosestToTheRay) {
    struct Case {
        const char* name;
        Vec3d origin;
        Vec3d direction;
        double height; // expected; NAN when refused
    };
    // The piece stands on the vertical line x = 0, z = 0.
    const Case cases[] = {
        {"level ray through the line", {0.0, 2.0, 5.0}, Vec3d(0.0, 0.0, -1.0), 2.0},
        {"ray down past the line", {3.0, 4.0, 4.0}, unit({-3.0, -2.0, -4.0}), 2.0},
        {"ray missing the line sideways", {1.0, 0.0, 5.0}, unit({0.0, 1.0, -5.0}), 1.0},
        {"vertical ray", {1.0, 5.0, 1.0}, Vec3d(0.0, -1.0, 0.0), NAN},
        {"line behind the eye", {0.0, 2.0, 5.0}, Vec3d(0.0, 0.0, 1.0), NAN},
        {"line through the eye", {0.0, 2.0, 0.0}, Vec3d(1.0, 0.0, 0.0), NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Placement p;
        p.translation = {0.0, -1.0, 0.0};
        const Placement before = p;
        const bool moved = move_vertically(p, c.origin, c.direction, Reach);
        if (std::isnan(c.height)) {
            EXPECT_FALSE(moved);
            EXPECT_EQ(p, before);
            continue;
        }
        ASSERT_TRUE(moved);
        EXPECT_NEAR(p.translation[1], c.height, 1e-12);
        EXPECT_EQ(p.translation[0], 0.0);
        EXPECT_EQ(p.translation[2], 0.0);
    }
}

// Where the piece's own front (0, 0, 1) points after the turn.
Vec3d front_after(const Placement& p) {
    return p.rotate_vector({0.0, 0.0, 1.0});
}

TEST(SaladDrags, TurnsAboutUpThenAboutTheSidewaysAxis) {
    const Tamb::Camera camera; // eye (0, 0, 5), centre 0, up y
    constexpr int W = 800, H = 600;
    struct Case {
        const char* name;
        int dx, dy;
        Vec3d front;
    };
    const Case cases[] = {
        {"a quarter width right turns the front to +x", W / 4, 0, {1.0, 0.0, 0.0}},
        {"a quarter width left turns it to -x", -W / 4, 0, {-1.0, 0.0, 0.0}},
        // The sideways axis is up x (eye - centre) = +x; dragging down turns
        // the front up, against the way the camera orbit goes.
        {"a quarter height down turns the front up", 0, H / 4, {0.0, 1.0, 0.0}},
        {"the whole width is a full turn", W, 0, {0.0, 0.0, 1.0}},
        {"the whole height is a full turn", 0, H, {0.0, 0.0, 1.0}},
        {"no motion", 0, 0, {0.0, 0.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Placement p;
        ASSERT_TRUE(turn_piece(p, camera, c.dx, c.dy, W, H));
        expect_near(front_after(p), c.front, 1e-12);
        EXPECT_EQ(p.rotation, Tamb::transpose(p.glRotation));
    }
    // Order: first the quarter turn about up, then the sideways axis turned
    // with it (now +z): glRotation := glRotation R1 R2.
    Placement p;
    ASSERT_TRUE(turn_piece(p, camera, W / 4, H / 4, W, H));
    const Tamb::Matrix4 R1 = Tamb::rotationMatrix4({0.0, 1.0, 0.0}, -0.5 * std::numbers::pi);
    const Tamb::Matrix4 R2 = Tamb::rotationMatrix4({0.0, 0.0, 5.0}, 0.5 * std::numbers::pi);
    const Tamb::Matrix4 expected = R1 * R2;
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(p.glRotation.values[k], expected.values[k], 1e-12) << k;

    // An empty view and a camera looking along its up vector refuse.
    Placement q;
    EXPECT_FALSE(turn_piece(q, camera, 5, 5, 0, H));
    Tamb::Camera along;
    along.eye = {0.0, 5.0, 0.0};
    EXPECT_FALSE(turn_piece(q, along, 5, 5, W, H));
    EXPECT_EQ(q, Placement{});
}

TEST(SaladDrags, LongTurnsStayOrthonormal) {
    Tamb::srand(4123);
    Tamb::Camera camera;
    camera.eye = {1.0, 2.0, 3.0};
    camera.up = unit({0.1, 1.0, -0.2});
    Placement p;
    for (int step = 0; step < 20000; ++step) {
        const int dx = Tamb::rand() % 7 - 3, dy = Tamb::rand() % 7 - 3;
        ASSERT_TRUE(turn_piece(p, camera, dx, dy, 640, 480));
    }
    const Tamb::Matrix4 product = p.rotation * p.glRotation;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(product(i, j), i == j ? 1.0 : 0.0, 1e-14) << i << ", " << j;
    EXPECT_NEAR(p.rotation.determinant(), 1.0, 1e-14);
    EXPECT_EQ(p.rotation, Tamb::transpose(p.glRotation));

    // A damaged pair from a file heals on the first turn, and one that has
    // no rotation left in it is kept rather than made NaN.
    Placement damaged;
    damaged.glRotation *= 3.0;
    damaged.glRotation(3, 0) = 0.5;
    ASSERT_TRUE(turn_piece(damaged, camera, 0, 0, 640, 480));
    expect_near(damaged.rotate_vector({0.0, 0.0, 1.0}), {0.0, 0.0, 1.0}, 1e-12);
    EXPECT_EQ(damaged.glRotation(3, 0), 0.0);
    Placement flat;
    flat.glRotation = Tamb::Matrix4{};
    const Placement flatBefore = flat;
    EXPECT_FALSE(turn_piece(flat, camera, 10, 0, 640, 480));
    EXPECT_EQ(flat, flatBefore);
}

TEST(SaladDrags, ScaleStepsAndTheirFloor) {
    struct Case {
        const char* name;
        double scale;
        int lastY, y, height;
        double expected;
        bool changes;
    };
    const Case cases[] = {
        {"half the height up", 2.0, 300, 0, 600, 3.0, true},
        {"half the height down", 2.0, 300, 600, 600, 1.0, true},
        {"no motion", 2.0, 10, 10, 600, 2.0, true},
        // Moves keep coming from outside the view while the button is held.
        {"the whole height down", 2.0, 0, 600, 600, MinPieceScale, true},
        {"further than the height down", 2.0, 0, 1500, 600, MinPieceScale, true},
        {"already at the floor", MinPieceScale, 0, 10, 600, MinPieceScale, true},
        {"an empty view", 2.0, 0, 10, 0, 2.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Placement p;
        p.scale = c.scale;
        EXPECT_EQ(scale_piece(p, c.lastY, c.y, c.height), c.changes);
        EXPECT_DOUBLE_EQ(p.scale, c.expected);
    }
    // The floor is not a trap: moving up grows the piece again.
    Placement p;
    p.scale = MinPieceScale;
    scale_piece(p, 600, 0, 600);
    EXPECT_DOUBLE_EQ(p.scale, 2.0 * MinPieceScale);
}

} // namespace

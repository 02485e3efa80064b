/*
 * These tests cover the fixed-size Tamb::Vector types (Vec2d, Vec3d, Vec3f and Vector<int, 5>).
 * They check zero defaults and a packed layout, arithmetic, cross and perp, normalizing in place,
 * float and double conversion, and is_finite. They also check a scalar operator* for
 * std::vector<double>. The comparisons mostly use exact equality, so they pin down exact results
 * rather than approximations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "util/vector.h"

using Tamb::Vec2d;
using Tamb::Vec3d;
using Tamb::Vec3f;

namespace {

// Compares each of the three components separately, so a failure names the component.
void expectNear(const Vec3d& a, const Vec3d& b, double eps = 1e-12) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], eps) << "component " << i;
}

TEST(Vector, DefaultIsZeroAndLayoutIsPacked) {
    const Vec3d v;
    EXPECT_EQ(v, Vec3d(0, 0, 0));
    const Tamb::Vector<int, 5> w;
    for (int x : w)
        EXPECT_EQ(x, 0);

    // An array of vectors must read as an array of tuples (OpenGL, files).
    const Vec3d arr[2] = {{1, 2, 3}, {4, 5, 6}};
    double flat[6];
    // Two Vec3d must fill exactly six doubles with no padding, or the flat copy would misread.
    std::memcpy(flat, arr, sizeof(arr));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(flat[i], i + 1);
}

TEST(Vector, SelfAssignmentKeepsValues) {
    Vec3d v(1.5, -2.0, 3.25);
    Vec3d& alias = v;
    v = alias;
    EXPECT_EQ(v, Vec3d(1.5, -2.0, 3.25));
}

TEST(Vector, Arithmetic) {
    const Vec3d a(1, 2, 3), b(-4, 0.5, 2);
    EXPECT_EQ(a + b, Vec3d(-3, 2.5, 5));
    EXPECT_EQ(a - b, Vec3d(5, 1.5, 1));
    EXPECT_EQ(-a, Vec3d(-1, -2, -3));
    // EXPECT_EQ compares with ==, and -0.0f == 0.0f, so the sign of the negated zero is not
    // checked.
    EXPECT_EQ(-Vec3f(1, -2, 0), Vec3f(-1, 2, -0.0f));
    EXPECT_EQ(a * 0.1, 0.1 * a) << "both scaling forms give exactly the same result";
    EXPECT_EQ(Vec2d(1, -2) * 3.0, Vec2d(3, -6));
    EXPECT_DOUBLE_EQ(Tamb::dot(a, b), -4 + 1 + 6);
    EXPECT_DOUBLE_EQ(Tamb::length(Vec2d(3, 4)), 5.0);
    // Component-wise: max of (1, 2, 3) and (-4, 0.5, 2) takes each larger entry and gives (1, 2,
    // 3).
    EXPECT_EQ(Tamb::max(a, b), Vec3d(1, 2, 3));
    EXPECT_EQ(Tamb::min(a, b), Vec3d(-4, 0.5, 2));
}

TEST(Vector, CrossProductIsRightHanded) {
    EXPECT_EQ(Tamb::cross(Vec3d(1, 0, 0), Vec3d(0, 1, 0)), Vec3d(0, 0, 1));
    EXPECT_EQ(Tamb::cross(Vec3d(0, 1, 0), Vec3d(0, 0, 1)), Vec3d(1, 0, 0));
    EXPECT_EQ(Tamb::cross(Vec3f(0, 0, 1), Vec3f(1, 0, 0)), Vec3f(0, 1, 0));
    EXPECT_EQ(Tamb::cross(Vec3d(1, 2, 3), Vec3d(2, 4, 6)), Vec3d(0, 0, 0)) << "parallel";
}

TEST(Vector, PerpTurnsCounterClockwise) {
    // (x, y) turns to (-y, x), a quarter turn counter-clockwise.
    EXPECT_EQ(Tamb::perp(Vec2d(1, 0)), Vec2d(0, 1));
    EXPECT_EQ(Tamb::perp(Vec2d(0, 1)), Vec2d(-1, 0));
}

TEST(Vector, NormalizeInPlace) {
    Vec3d v(0, 3, 4);
    v.normalize();
    expectNear(v, Vec3d(0, 0.6, 0.8));
    Vec3d zero;
    zero.normalize(); // a caller error: not finite, but no crash
    // Normalizing zero divides 0 by 0, so the components become NaN.
    EXPECT_FALSE(std::isfinite(zero[0]));
}

TEST(Vector, FloatDoubleConversions) {
    const Vec3d d(0.1, 1.0 / 3.0, -1e10);
    // Narrowing is component-wise and must equal a plain static_cast of each entry.
    const Vec3f f(d);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f[i], static_cast<float>(d[i]));
    const Vec3d back(f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back[i], static_cast<double>(static_cast<float>(d[i])));
}

TEST(Vector, FiniteOnlyWithoutNaNOrInfinity) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Huge values, negative zero and the subnormal 5e-324 all count as finite.
    EXPECT_TRUE(Tamb::is_finite(Vec3d(1e300, -0.0, 5e-324)));
    EXPECT_TRUE(Tamb::is_finite(2.5));
    EXPECT_FALSE(Tamb::is_finite(nan));
    for (int i = 0; i < 3; ++i)
        for (const double bad : {nan, inf, -inf}) {
            SCOPED_TRACE(testing::Message() << "component " << i << " " << bad);
            Vec3d v(1, 2, 3);
            v[i] = bad;
            EXPECT_FALSE(Tamb::is_finite(v));
            EXPECT_FALSE(Tamb::is_finite(Vec3f(v)));
            // Vec2d has only components 0 and 1.
            if (i < 2) {
                Vec2d w(1, 2);
                w[i] = bad;
                EXPECT_FALSE(Tamb::is_finite(w));
            }
        }
}

TEST(Vector, ScalingNumberListLeavesArgument) {
    using Tamb::operator*;
    const std::vector<double> list = {1.0, -2.0, 0.5};
    const std::vector<double> a = list * 2.0;
    const std::vector<double> b = 2.0 * list;
    EXPECT_EQ(a, (std::vector<double>{2.0, -4.0, 1.0}));
    EXPECT_EQ(a, b);
    // Both forms return a new vector and leave the list itself unchanged.
    EXPECT_EQ(list, (std::vector<double>{1.0, -2.0, 0.5}));
    EXPECT_TRUE((std::vector<double>{} * 3.0).empty());
}

} // namespace

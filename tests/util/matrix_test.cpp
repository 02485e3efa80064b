/*
 * Tests the fixed-size Matrix template and its helpers: storage order, identity, transpose,
 * products with matrices, vectors and scalars, determinant, in-place inversion, rotation matrices
 * and a two-column least-squares solve. Random matrices come from the library's seeded generator,
 * so a seed gives the same entries on every run. Templates run the inversion and singularity
 * checks at sizes 2, 3 and 4. Results are compared within a tolerance where rounding enters, and
 * exactly where the values are small integers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "util/matrix.h"
#include "util/random.h"

using Tamb::Matrix2;
using Tamb::Matrix3;
using Tamb::Matrix4;
using Tamb::Vec2d;
using Tamb::Vec3d;
using Tamb::Vec4d;

namespace {

// Compares element by element within eps and names the failing cell.
template <class M> void expectMatrixNear(const M& a, const M& b, double eps) {
    for (std::size_t i = 0; i < M::rows(); ++i)
        for (std::size_t j = 0; j < M::cols(); ++j)
            EXPECT_NEAR(a(i, j), b(i, j), eps) << "(" << i << "," << j << ")";
}

// Seeds the library's generator, then scales each draw by 4 / RandMax and shifts it by -2, so
// draws from 0 to RandMax land between -2 and 2.
template <class M> M randomMatrix(unsigned seed) {
    Tamb::srand(seed);
    M m;
    for (auto& x : m.values)
        x = Tamb::rand() * 4.0 / Tamb::RandMax - 2.0;
    return m;
}

TEST(Matrix, DefaultIsZeroAndRowMajor) {
    Matrix4 m;
    for (double x : m.values)
        EXPECT_EQ(x, 0.0);
    m(1, 2) = 7.0;
    // Row-major: (1, 2) of a 4 x 4 is at 1 * 4 + 2 = 6, and (1, 0) of a 2 x 3 is at 1 * 3 + 0 = 3.
    EXPECT_EQ(m.values[1 * 4 + 2], 7.0);
    Tamb::Matrix<double, 2, 3> r;
    r(1, 0) = 5.0;
    EXPECT_EQ(r.values[3], 5.0);
}

TEST(Matrix, IdentityTransposeProduct) {
    const Matrix4 id = Matrix4::identity();
    EXPECT_EQ(Tamb::transpose(id), id);
    const Matrix4 a = randomMatrix<Matrix4>(3);
    // The comparison is exact, since each entry is a sum of products with 1 and 0.
    EXPECT_EQ(a * id, a);
    EXPECT_EQ(id * a, a);
    const Matrix4 t = Tamb::transpose(a);
    EXPECT_EQ(t(1, 3), a(3, 1));

    Tamb::Matrix<double, 3, 2> A;
    A(0, 0) = 1;
    A(0, 1) = 2;
    A(1, 0) = 3;
    A(1, 1) = 4;
    A(2, 0) = 5;
    A(2, 1) = 6;
    const Tamb::Matrix<double, 2, 3> At = Tamb::transpose(A);
    EXPECT_EQ(At(1, 2), 6.0);
    // A^T A with rows (1, 2), (3, 4), (5, 6): 1 + 9 + 25 = 35, 2 + 12 + 30 = 44, 4 + 16 + 36 = 56.
    const Matrix2 n = At * A;
    EXPECT_EQ(n(0, 0), 35.0);
    EXPECT_EQ(n(0, 1), 44.0);
    EXPECT_EQ(n(1, 1), 56.0);
}

TEST(Matrix, MatrixVectorProducts) {
    Matrix2 m2;
    m2(0, 0) = 1;
    m2(0, 1) = 2;
    m2(1, 0) = 3;
    m2(1, 1) = 4;
    // (1 * 1 + 2 * 1, 3 * 1 + 4 * 1) = (3, 7).
    EXPECT_EQ(m2 * Vec2d(1, 1), Vec2d(3, 7));
    Tamb::Matrix<double, 2, 3> m23;
    m23(0, 2) = 1;
    m23(1, 0) = 2;
    // Only (0, 2) = 1 and (1, 0) = 2 are non-zero, so the result is (7, 2 * 5) = (7, 10).
    EXPECT_EQ(m23 * Vec3d(5, 6, 7), Vec2d(7, 10));
    Matrix4 m4 = Matrix4::identity();
    m4(0, 3) = 2.0;
    // (0, 3) acts as an x translation of 2 on a point with w = 1.
    EXPECT_EQ(m4 * Vec4d(1, 1, 1, 1), Vec4d(3, 1, 1, 1));
    m4 *= 2.0;
    EXPECT_EQ(m4(0, 3), 4.0);
    EXPECT_EQ(m4(1, 1), 2.0);
}

TEST(Matrix, DeterminantOfKnownMatrices) {
    Matrix4 m = Matrix4::identity();
    m *= 2.0;
    // Four diagonal entries of 2 give 2^4 = 16.
    EXPECT_DOUBLE_EQ(m.determinant(), 16.0);
    // Swapping two rows flips the sign.
    Matrix4 p;
    p(0, 1) = 1;
    p(1, 0) = 1;
    p(2, 2) = 1;
    p(3, 3) = 1;
    EXPECT_DOUBLE_EQ(p.determinant(), -1.0);
    Matrix3 m3;
    m3(0, 0) = 2;
    m3(0, 1) = -3;
    m3(0, 2) = 1;
    m3(1, 0) = 2;
    m3(1, 1) = 0;
    m3(1, 2) = -1;
    m3(2, 0) = 1;
    m3(2, 1) = 4;
    m3(2, 2) = 5;
    // Along the first row: 2 * (0 * 5 + 1 * 4) + 3 * (2 * 5 + 1 * 1) + 1 * (2 * 4 - 0) = 8 + 33 +
    // 8 = 49.
    EXPECT_DOUBLE_EQ(m3.determinant(), 49.0);
}

// Inverts a random matrix in place, checks that both products give the identity, and checks that
// inverting again restores the original.
template <class M> void checkInverse(unsigned seed) {
    SCOPED_TRACE(testing::Message() << "size " << M::rows() << " seed " << seed);
    const M a = randomMatrix<M>(seed);
    M inv = a;
    ASSERT_TRUE(inv.invert());
    expectMatrixNear(a * inv, M::identity(), 1e-9);
    expectMatrixNear(inv * a, M::identity(), 1e-9);
    M twice = inv;
    ASSERT_TRUE(twice.invert());
    expectMatrixNear(twice, a, 1e-9);
}

TEST(Matrix, InverseTimesMatrixIsIdentity) {
    for (unsigned seed : {1u, 7u, 42u, 1234u}) {
        checkInverse<Matrix2>(seed);
        checkInverse<Matrix3>(seed);
        checkInverse<Matrix4>(seed);
    }
}

// m is taken by value, and the failed invert must leave this copy exactly equal to its earlier
// state.
template <class M> void checkSingularUntouched(M m) {
    SCOPED_TRACE(testing::Message() << "size " << M::rows());
    const M before = m;
    EXPECT_FALSE(m.invert());
    EXPECT_EQ(m, before);
}

TEST(Matrix, SingularInverseFailsAndLeavesMatrix) {
    Matrix2 m2;
    m2(0, 0) = 1;
    m2(0, 1) = 2;
    m2(1, 0) = 2;
    m2(1, 1) = 4;
    checkSingularUntouched(m2);
    Matrix3 m3 = randomMatrix<Matrix3>(5);
    // Copying row 0 into row 2 gives two equal rows and determinant 0.
    for (int j = 0; j < 3; ++j)
        m3(2, j) = m3(0, j);
    checkSingularUntouched(m3);
    Matrix4 m4 = randomMatrix<Matrix4>(9);
    // A zero last column also gives determinant 0; the all-zero matrix follows as the extreme
    // case.
    for (int i = 0; i < 4; ++i)
        m4(i, 3) = 0.0;
    checkSingularUntouched(m4);
    checkSingularUntouched(Matrix4{});
}

TEST(Matrix, TinyNonZeroDeterminantIsStillInverted) {
    Matrix2 m = Matrix2::identity();
    // A determinant of 1e-300 is tiny but not zero, so invert goes ahead, and 1 / 1e-300 = 1e300
    // still fits in a double.
    m(1, 1) = 1e-300;
    ASSERT_TRUE(m.invert());
    EXPECT_DOUBLE_EQ(m(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(m(1, 1), 1e300);
}

TEST(Matrix, RotationAxisHandling) {
    const double a = 0.83;
    Vec3d axis3(0, 0, 2);
    // rotationMatrix3 changes the caller's axis in place, so (0, 0, 2) becomes (0, 0, 1).
    const Matrix3 r3 = Tamb::rotationMatrix3(axis3, a);
    EXPECT_EQ(axis3, Vec3d(0, 0, 1)) << "rotationMatrix3 normalises the caller's axis";
    const Vec3d axis4(0, 0, 2);
    const Matrix4 r4 = Tamb::rotationMatrix4(axis4, a);
    EXPECT_EQ(axis4, Vec3d(0, 0, 2)) << "rotationMatrix4 leaves it unchanged";
    // Both give exactly the same 3 x 3 block; the 4 x 4 adds a zero border and 1 in the corner.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(r3(i, j), r4(i, j));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r4(3, k), 0.0);
        EXPECT_EQ(r4(k, 3), 0.0);
    }
    EXPECT_EQ(r4(3, 3), 1.0);
}

TEST(Matrix, RotationIsCounterClockwiseAboutAxis) {
    Vec3d z(0, 0, 1);
    // A counter-clockwise quarter turn about +z takes x onto y.
    const Vec3d turned = Tamb::rotationMatrix3(z, std::numbers::pi / 2) * Vec3d(1, 0, 0);
    EXPECT_NEAR(turned[0], 0.0, 1e-15);
    EXPECT_NEAR(turned[1], 1.0, 1e-15);
    EXPECT_NEAR(turned[2], 0.0, 1e-15);

    // A general rotation is orthonormal with determinant 1 and fixes its axis.
    const Vec3d axis(1, 2, -0.5);
    const Matrix4 r = Tamb::rotationMatrix4(axis, 2.1);
    expectMatrixNear(r * Tamb::transpose(r), Matrix4::identity(), 1e-14);
    EXPECT_NEAR(r.determinant(), 1.0, 1e-14);
    // The non-unit axis, as a point with w = 1, maps onto itself.
    const Vec4d fixed = r * Vec4d(1, 2, -0.5, 1);
    EXPECT_NEAR(fixed[0], 1.0, 1e-14);
    EXPECT_NEAR(fixed[1], 2.0, 1e-14);
    EXPECT_NEAR(fixed[2], -0.5, 1e-14);
}

TEST(Matrix, LeastSquares2) {
    // Columns (1,0,1) and (0,1,1); b on their span gives the exact weights.
    Tamb::Matrix<double, 3, 2> A;
    A(0, 0) = 1;
    A(2, 0) = 1;
    A(1, 1) = 1;
    A(2, 1) = 1;
    Vec2d x;
    // 2 * (1, 0, 1) + 3 * (0, 1, 1) = (2, 3, 5).
    ASSERT_TRUE(Tamb::leastSquares2(A, Vec3d(2, 3, 5), x));
    EXPECT_NEAR(x[0], 2.0, 1e-14);
    EXPECT_NEAR(x[1], 3.0, 1e-14);
    // Off the span: the residual is orthogonal to both columns.
    ASSERT_TRUE(Tamb::leastSquares2(A, Vec3d(1, 0, 0), x));
    // Orthogonality to the columns: the dot product with (1, 0, 1) is r0 + r2, and with (0, 1, 1)
    // it is r1 + r2.
    const Vec3d r = A * x - Vec3d(1, 0, 0);
    EXPECT_NEAR(r[0] + r[2], 0.0, 1e-14);
    EXPECT_NEAR(r[1] + r[2], 0.0, 1e-14);
}

TEST(Matrix, LeastSquares2ParallelColumnsLeavesResult) {
    Tamb::Matrix<double, 3, 2> A;
    A(0, 0) = 1;
    A(1, 0) = 2;
    A(2, 0) = 3;
    A(0, 1) = -2;
    A(1, 1) = -4;
    A(2, 1) = -6;
    // The second column is -2 times the first; x starts at (7, 8) to show that a failed solve
    // leaves it unchanged.
    Vec2d x(7, 8);
    EXPECT_FALSE(Tamb::leastSquares2(A, Vec3d(1, 1, 1), x));
    EXPECT_EQ(x, Vec2d(7, 8));
}

} // namespace

/*
 * Specialises determinant and invert for 2x2, 3x3 and 4x4 matrices by cofactor expansion, and
 * builds rotations and a 3x2 least-squares solve on top of them. The 4x4 case shares one set of
 * twelve 2x2 minors between its determinant and its inverse. invert returns false for an exactly
 * zero determinant and then leaves the matrix unchanged.
 */
#include "util/matrix.h"

#include <cmath>

namespace Tamb {
namespace {

double det2(double a, double b, double c, double d) {
    return a * d - b * c;
}

double det3(const Matrix3& m) {
    return m(0, 0) * det2(m(1, 1), m(1, 2), m(2, 1), m(2, 2)) -
           m(0, 1) * det2(m(1, 0), m(1, 2), m(2, 0), m(2, 2)) +
           m(0, 2) * det2(m(1, 0), m(1, 1), m(2, 0), m(2, 1));
}

// The 2 x 2 minors of rows 0/1 and of rows 2/3, indexed by column pair, for
// the Laplace expansion used by both the determinant and the adjugate.
struct Minors4 {
    // Index k names the same column pair for s and c, namely (0,1), (0,2), (0,3), (1,2), (1,3),
    // (2,3), so sk and c(5-k) cover complementary columns.
    double s0, s1, s2, s3, s4, s5; // rows 0, 1
    double c0, c1, c2, c3, c4, c5; // rows 2, 3

    explicit Minors4(const Matrix4& m) {
        s0 = det2(m(0, 0), m(0, 1), m(1, 0), m(1, 1));
        s1 = det2(m(0, 0), m(0, 2), m(1, 0), m(1, 2));
        s2 = det2(m(0, 0), m(0, 3), m(1, 0), m(1, 3));
        s3 = det2(m(0, 1), m(0, 2), m(1, 1), m(1, 2));
        s4 = det2(m(0, 1), m(0, 3), m(1, 1), m(1, 3));
        s5 = det2(m(0, 2), m(0, 3), m(1, 2), m(1, 3));
        c5 = det2(m(2, 2), m(2, 3), m(3, 2), m(3, 3));
        c4 = det2(m(2, 1), m(2, 3), m(3, 1), m(3, 3));
        c3 = det2(m(2, 1), m(2, 2), m(3, 1), m(3, 2));
        c2 = det2(m(2, 0), m(2, 3), m(3, 0), m(3, 3));
        c1 = det2(m(2, 0), m(2, 2), m(3, 0), m(3, 2));
        c0 = det2(m(2, 0), m(2, 1), m(3, 0), m(3, 1));
    }
    // Laplace expansion along rows 0 and 1: each term multiplies a minor of rows 0/1 by the
    // complementary minor of rows 2/3, with signs +, -, +, +, -, +.
    double determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

Matrix3 rotationBlock(const Vec3d& unitAxis, double angle) {
    const double x = unitAxis[0], y = unitAxis[1], z = unitAxis[2];
    // Rodrigues' formula c*I + s*[axis]x + (1-c)*axis*axisᵀ needs a unit axis; for example, axis z
    // with angle pi/2 maps x to y.
    const double c = std::cos(angle), s = std::sin(angle), C = 1.0 - c;
    Matrix3 r;
    r(0, 0) = c + x * x * C;
    r(0, 1) = x * y * C - z * s;
    r(0, 2) = x * z * C + y * s;
    r(1, 0) = x * y * C + z * s;
    r(1, 1) = c + y * y * C;
    r(1, 2) = y * z * C - x * s;
    r(2, 0) = x * z * C - y * s;
    r(2, 1) = y * z * C + x * s;
    r(2, 2) = c + z * z * C;
    return r;
}

} // namespace

template <> double Matrix2::determinant() const {
    return det2(values[0], values[1], values[2], values[3]);
}

template <> double Matrix3::determinant() const {
    return det3(*this);
}

template <> double Matrix4::determinant() const {
    return Minors4(*this).determinant();
}

// The swap-and-negate closed form holds whether values is stored by rows or by columns; for
// example, [[2,0],[0,4]] (d = 8) becomes [[0.5,0],[0,0.25]].
template <> bool Matrix2::invert() {
    const double d = determinant();
    if (d == 0.0)
        return false;
    const double a = values[0], b = values[1], c = values[2], e = values[3];
    values[0] = e / d;
    values[1] = -b / d;
    values[2] = -c / d;
    values[3] = a / d;
    return true;
}

template <> bool Matrix3::invert() {
    const double d = determinant();
    if (d == 0.0)
        return false;
    // A copy is needed because the loop below overwrites entries that later cofactors still read.
    const Matrix3 m = *this;
    auto cof = [&m](std::size_t i, std::size_t j) {
        // Minor with row i and column j removed, signed.
        std::size_t r[2], c[2];
        for (std::size_t k = 0, n = 0; k < 3; ++k)
            if (k != i)
                r[n++] = k;
        for (std::size_t k = 0, n = 0; k < 3; ++k)
            if (k != j)
                c[n++] = k;
        const double minor = det2(m(r[0], c[0]), m(r[0], c[1]), m(r[1], c[0]), m(r[1], c[1]));
        return ((i + j) % 2 == 0) ? minor : -minor;
    };
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            (*this)(i, j) = cof(j, i) / d; // adjugate / d
    return true;
}

template <> bool Matrix4::invert() {
    const Minors4 k(*this);
    const double d = k.determinant();
    if (d == 0.0)
        return false;
    const Matrix4 m = *this;
    Matrix4& r = *this;
    // Columns 0 and 1 combine row 1 or row 0 of the original with the rows-2/3 minors c, and
    // columns 2 and 3 combine row 3 or row 2 with the rows-0/1 minors s; together they form the
    // adjugate.
    r(0, 0) = m(1, 1) * k.c5 - m(1, 2) * k.c4 + m(1, 3) * k.c3;
    r(0, 1) = -m(0, 1) * k.c5 + m(0, 2) * k.c4 - m(0, 3) * k.c3;
    r(0, 2) = m(3, 1) * k.s5 - m(3, 2) * k.s4 + m(3, 3) * k.s3;
    r(0, 3) = -m(2, 1) * k.s5 + m(2, 2) * k.s4 - m(2, 3) * k.s3;
    r(1, 0) = -m(1, 0) * k.c5 + m(1, 2) * k.c2 - m(1, 3) * k.c1;
    r(1, 1) = m(0, 0) * k.c5 - m(0, 2) * k.c2 + m(0, 3) * k.c1;
    r(1, 2) = -m(3, 0) * k.s5 + m(3, 2) * k.s2 - m(3, 3) * k.s1;
    r(1, 3) = m(2, 0) * k.s5 - m(2, 2) * k.s2 + m(2, 3) * k.s1;
    r(2, 0) = m(1, 0) * k.c4 - m(1, 1) * k.c2 + m(1, 3) * k.c0;
    r(2, 1) = -m(0, 0) * k.c4 + m(0, 1) * k.c2 - m(0, 3) * k.c0;
    r(2, 2) = m(3, 0) * k.s4 - m(3, 1) * k.s2 + m(3, 3) * k.s0;
    r(2, 3) = -m(2, 0) * k.s4 + m(2, 1) * k.s2 - m(2, 3) * k.s0;
    r(3, 0) = -m(1, 0) * k.c3 + m(1, 1) * k.c1 - m(1, 2) * k.c0;
    r(3, 1) = m(0, 0) * k.c3 - m(0, 1) * k.c1 + m(0, 2) * k.c0;
    r(3, 2) = -m(3, 0) * k.s3 + m(3, 1) * k.s1 - m(3, 2) * k.s0;
    r(3, 3) = m(2, 0) * k.s3 - m(2, 1) * k.s1 + m(2, 2) * k.s0;
    r *= 1.0 / d;
    return true;
}

// Unlike rotationMatrix4, this one normalises the caller's axis in place.
Matrix3 rotationMatrix3(Vec3d& axis, double angle) {
    axis.normalize();
    return rotationBlock(axis, angle);
}

Matrix4 rotationMatrix4(const Vec3d& axis, double angle) {
    Vec3d unit = axis;
    unit.normalize();
    const Matrix3 block = rotationBlock(unit, angle);
    Matrix4 r;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            r(i, j) = block(i, j);
    r(3, 3) = 1.0;
    return r;
}

bool leastSquares2(const Matrix<double, 3, 2>& A, const Vec3d& b, Vec2d& x) {
    const Matrix<double, 2, 3> At = transpose(A);
    // Normal equations AᵀA x = Aᵀb; a singular 2x2, from parallel or zero columns of A, returns
    // false with x untouched.
    Matrix2 normal = At * A;
    const Vec2d rhs = At * b;
    if (!normal.invert())
        return false;
    x = normal * rhs;
    return true;
}

} // namespace Tamb

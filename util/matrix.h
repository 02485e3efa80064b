#pragma once
// Small fixed-size dense matrices: M x N values stored row-major (row i,
// column j at i * N + j) and nothing else. They act on column vectors from the
// left. A Matrix4 handed to OpenGL, which reads column-major, is transposed first.

#include <cstddef>
#include <type_traits>

#include "util/vector.h"

namespace Tamb {

template <class T, std::size_t M, std::size_t N> struct Matrix {
    T values[M * N]{};

    static constexpr std::size_t rows() { return M; }
    static constexpr std::size_t cols() { return N; }

    constexpr T& operator()(std::size_t i, std::size_t j) { return values[i * N + j]; }
    constexpr const T& operator()(std::size_t i, std::size_t j) const { return values[i * N + j]; }
    constexpr T* data() { return values; }
    constexpr const T* data() const { return values; }

    // All zeros, then ones on the diagonal.
    static constexpr Matrix identity() requires(M == N) {
        Matrix m;
        for (std::size_t i = 0; i < N; ++i)
            m(i, i) = T(1);
        return m;
    }

    constexpr Matrix& operator*=(T s) {
        for (auto& x : values)
            x *= s;
        return *this;
    }

    // Defined for 2 x 2, 3 x 3 and 4 x 4 (the 4 x 4 one expands the 2 x 2
    // minors of rows 0 and 1 against the complementary minors of rows 2 and 3).
    T determinant() const requires(M == N && M >= 2 && M <= 4);

    // In place. Fails, leaving the matrix untouched, only on a determinant of
    // exactly 0: a nearly singular matrix is inverted.
    bool invert() requires(M == N && M >= 2 && M <= 4);

    friend constexpr bool operator==(const Matrix&, const Matrix&) = default;
};

using Matrix2 = Matrix<double, 2, 2>;
using Matrix3 = Matrix<double, 3, 3>;
using Matrix4 = Matrix<double, 4, 4>;

template <> double Matrix2::determinant() const;
template <> double Matrix3::determinant() const;
template <> double Matrix4::determinant() const;
template <> bool Matrix2::invert();
template <> bool Matrix3::invert();
template <> bool Matrix4::invert();

static_assert(sizeof(Matrix4) == 16 * sizeof(double));
static_assert(std::is_trivially_copyable_v<Matrix4> && std::is_standard_layout_v<Matrix4>);

template <class T, std::size_t M, std::size_t N>
constexpr Matrix<T, N, M> transpose(const Matrix<T, M, N>& m) {
    Matrix<T, N, M> t;
    for (std::size_t i = 0; i < M; ++i)
        for (std::size_t j = 0; j < N; ++j)
            t(j, i) = m(i, j);
    return t;
}

template <class T, std::size_t M, std::size_t K, std::size_t N>
constexpr Matrix<T, M, N> operator*(const Matrix<T, M, K>& a, const Matrix<T, K, N>& b) {
    Matrix<T, M, N> r;
    for (std::size_t i = 0; i < M; ++i)
        for (std::size_t j = 0; j < N; ++j) {
            T sum{};
            for (std::size_t k = 0; k < K; ++k)
                sum += a(i, k) * b(k, j);
            r(i, j) = sum;
        }
    return r;
}

template <class T, std::size_t M, std::size_t N>
constexpr Vector<T, M> operator*(const Matrix<T, M, N>& m, const Vector<T, N>& v) {
    Vector<T, M> r;
    for (std::size_t i = 0; i < M; ++i) {
        T sum{};
        for (std::size_t j = 0; j < N; ++j)
            sum += m(i, j) * v[j];
        r[i] = sum;
    }
    return r;
}

// Rows 0 to 2 of m times (p, 1): a point through an affine row-major 4 x 4.
constexpr Vec3d transform_point(const Matrix4& m, const Vec3d& p) {
    Vec3d r;
    for (std::size_t i = 0; i < 3; ++i)
        r[i] = m(i, 0) * p[0] + m(i, 1) * p[1] + m(i, 2) * p[2] + m(i, 3);
    return r;
}

// Rotation by angle (radians, right-handed) about axis. rotationMatrix3
// normalises the caller's axis in place (the camera orbit relies on a unit up
// vector afterwards); rotationMatrix4 normalises a copy.
Matrix3 rotationMatrix3(Vec3d& axis, double angle);
Matrix4 rotationMatrix4(const Vec3d& axis, double angle);

// Minimises |A x - b|^2 through the normal equations. Returns false and leaves
// x untouched when the columns of A are linearly dependent.
bool leastSquares2(const Matrix<double, 3, 2>& A, const Vec3d& b, Vec2d& x);

} // namespace Tamb

#pragma once
// Fixed-size vectors: the value type of every point, normal and colour.
//
// A Vector<T, N> is exactly N values of T stored contiguously in index order and
// nothing else, so an array of vectors is an array of N-tuples that can be
// handed to OpenGL or written to a file element by element.

#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace Tamb {

template <class T, std::size_t N> struct Vector {
    T values[N]{};

    constexpr Vector() = default;

    // One value per component: Vector<double, 3>(x, y, z).
    template <class... A>
    requires(sizeof...(A) == N && N > 1 &&
             (std::is_arithmetic_v<A> && ...)) constexpr Vector(A... a)
        : values{static_cast<T>(a)...} {}

    // Single-component vectors take their one value explicitly.
    template <class A>
    requires(N == 1 && std::is_arithmetic_v<A>) constexpr explicit Vector(A a)
        : values{static_cast<T>(a)} {}

    // Component-wise conversion between element types (float <-> double).
    template <class U>
    requires(!std::is_same_v<U, T>) constexpr explicit Vector(const Vector<U, N>& other) {
        for (std::size_t i = 0; i < N; ++i)
            values[i] = static_cast<T>(other.values[i]);
    }

    static constexpr std::size_t size() { return N; }
    constexpr T& operator[](std::size_t i) { return values[i]; }
    constexpr const T& operator[](std::size_t i) const { return values[i]; }
    constexpr T* data() { return values; }
    constexpr const T* data() const { return values; }
    constexpr T* begin() { return values; }
    constexpr T* end() { return values + N; }
    constexpr const T* begin() const { return values; }
    constexpr const T* end() const { return values + N; }

    constexpr Vector& operator+=(const Vector& b) {
        for (std::size_t i = 0; i < N; ++i)
            values[i] += b.values[i];
        return *this;
    }
    constexpr Vector& operator-=(const Vector& b) {
        for (std::size_t i = 0; i < N; ++i)
            values[i] -= b.values[i];
        return *this;
    }
    constexpr Vector& operator*=(T s) {
        for (std::size_t i = 0; i < N; ++i)
            values[i] *= s;
        return *this;
    }
    constexpr Vector& operator/=(T s) {
        for (std::size_t i = 0; i < N; ++i)
            values[i] /= s;
        return *this;
    }

    // Divides every component by the length. A zero vector is the caller's
    // error: the result is not finite, and nothing checks for it.
    void normalize() {
        T sum{};
        for (std::size_t i = 0; i < N; ++i)
            sum += values[i] * values[i];
        const T len = std::sqrt(sum);
        for (std::size_t i = 0; i < N; ++i)
            values[i] /= len;
    }

    friend constexpr bool operator==(const Vector&, const Vector&) = default;
};

using Vec2d = Vector<double, 2>;
using Vec3d = Vector<double, 3>;
using Vec3f = Vector<float, 3>;
using Vec4d = Vector<double, 4>;

static_assert(sizeof(Vec2d) == 2 * sizeof(double));
static_assert(sizeof(Vec3d) == 3 * sizeof(double));
static_assert(sizeof(Vec3f) == 3 * sizeof(float));
static_assert(sizeof(Vec4d) == 4 * sizeof(double));
static_assert(std::is_trivially_copyable_v<Vec3d> && std::is_standard_layout_v<Vec3d>);

template <class T, std::size_t N>
constexpr Vector<T, N> operator+(Vector<T, N> a, const Vector<T, N>& b) {
    return a += b;
}
template <class T, std::size_t N>
constexpr Vector<T, N> operator-(Vector<T, N> a, const Vector<T, N>& b) {
    return a -= b;
}
template <class T, std::size_t N> constexpr Vector<T, N> operator-(Vector<T, N> v) {
    for (auto& x : v)
        x = -x;
    return v;
}
template <class T, std::size_t N>
constexpr Vector<T, N> operator*(Vector<T, N> v, std::type_identity_t<T> s) {
    return v *= s;
}
template <class T, std::size_t N>
constexpr Vector<T, N> operator*(std::type_identity_t<T> s, Vector<T, N> v) {
    return v *= s;
}
template <class T, std::size_t N>
constexpr Vector<T, N> operator/(Vector<T, N> v, std::type_identity_t<T> s) {
    return v /= s;
}

template <class T, std::size_t N> constexpr T dot(const Vector<T, N>& a, const Vector<T, N>& b) {
    T sum{};
    for (std::size_t i = 0; i < N; ++i)
        sum += a[i] * b[i];
    return sum;
}
template <class T, std::size_t N> constexpr T lengthSquared(const Vector<T, N>& v) {
    return dot(v, v);
}
template <class T, std::size_t N> T length(const Vector<T, N>& v) {
    return std::sqrt(dot(v, v));
}

// No component is NaN or infinite. The scalar form lets code written for
// numbers and vectors alike (the diffusion of blur values and of colours)
// ask the same question.
inline bool is_finite(double v) {
    return std::isfinite(v);
}
template <class T, std::size_t N> bool is_finite(const Vector<T, N>& v) {
    for (std::size_t i = 0; i < N; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// Right-handed: cross((1,0,0), (0,1,0)) = (0,0,1).
template <class T> constexpr Vector<T, 3> cross(const Vector<T, 3>& a, const Vector<T, 3>& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// v turned by +90 degrees: counter-clockwise with y up.
constexpr Vec2d perp(const Vec2d& v) {
    return {-v[1], v[0]};
}

template <class T, std::size_t N>
constexpr Vector<T, N> max(Vector<T, N> a, const Vector<T, N>& b) {
    for (std::size_t i = 0; i < N; ++i)
        if (b[i] > a[i])
            a[i] = b[i];
    return a;
}
template <class T, std::size_t N>
constexpr Vector<T, N> min(Vector<T, N> a, const Vector<T, N>& b) {
    for (std::size_t i = 0; i < N; ++i)
        if (b[i] < a[i])
            a[i] = b[i];
    return a;
}

// Scaling of a plain number list; the argument is left unchanged.
std::vector<double> operator*(std::vector<double> values, double s);
std::vector<double> operator*(double s, std::vector<double> values);

} // namespace Tamb

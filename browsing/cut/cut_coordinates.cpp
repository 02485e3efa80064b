#include "browsing/cut/cut_coordinates.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;
// A point whose projection on a fan triangle is (nearly) the eye has no u there.
constexpr double EyeWeightLimit = 1e-12;

double nearest_turn(double bound, double theta) {
    double d = DBL_MAX;
    for (int k = -1; k <= 1; ++k)
        d = std::min(d, std::abs(bound + TwoPi * k - theta));
    return d;
}

// Every fan triangle is measured from the eye, so that the weights keep their
// digits wherever the model and its camera sit.
Tamb::Vec2d freeform_uv(const Tamb::Vec3d& p, const CutParam& param) {
    const Tamb::Vec3d& e = param.view.eye();
    const std::vector<Tamb::Vec3d>& fan = param.fan;
    const std::size_t n = fan.size();
    const Tamb::Vec3d fromEye = p - e;
    double best = DBL_MAX;
    Tamb::Vec2d result(0.0, 0.0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Tamb::Vec3d w = fan_barycentric(e, fan[i], fan[i + 1], p, 1.0);
        if (i > 0 && w[2] < 0.0)
            continue;
        if (i + 2 < n && w[1] < 0.0)
            continue;
        // 1 - w0, without the cancellation of 1 - w0 near the eye.
        const double towardsFan = w[1] + w[2];
        if (std::abs(towardsFan) < EyeWeightLimit)
            continue;
        const Tamb::Vec3d offPlane = w[1] * (fan[i] - e) + w[2] * (fan[i + 1] - e) - fromEye;
        const double d = Tamb::length(offPlane);
        if (d <= best) {
            result = Tamb::Vec2d(
                (static_cast<double>(i) + w[2] / towardsFan) / static_cast<double>(n - 1), w[0]);
            best = d;
        }
    }
    return result;
}

Tamb::Vec3d freeform_point(const Tamb::Vec2d& uv, const CutParam& param) {
    const Tamb::Vec3d& e = param.view.eye();
    const std::vector<Tamb::Vec3d>& fan = param.fan;
    if (fan.size() < 2)
        return e;
    const double a = uv[0] * static_cast<double>(fan.size() - 1);
    // Truncation towards zero, clamped to the triangles there are; a value too
    // large for an integer clamps as well.
    const double last = static_cast<double>(fan.size() - 2);
    const double truncated = std::trunc(a);
    const double clamped = std::isnan(truncated) ? 0.0 : std::clamp(truncated, 0.0, last);
    const auto b = static_cast<std::size_t>(clamped);
    const double f = a - clamped;
    const double v = uv[1];
    // From the eye, like the weights to_cut_uv finds.
    return e + (1.0 - v) * ((1.0 - f) * (fan[b] - e) + f * (fan[b + 1] - e));
}

} // namespace

Tamb::Vec2d to_cut_uv(const Tamb::Vec3d& p, const CutParam& param) {
    switch (param.mode) {
    case 0:
        return freeform_uv(p, param);
    case 1:
        return {p[2], p[1]};
    case 2:
        return {p[0], p[2]};
    case 3:
        return {p[1], p[0]};
    default: {
        const double rho = std::sqrt(p[0] * p[0] + p[2] * p[2]);
        if (rho == 0.0)
            return {0.0, p[1]};
        const double theta = std::atan2(p[0], p[2]);
        const double toBegin = nearest_turn(param.wedge_begin, theta);
        const double toEnd = nearest_turn(param.wedge_end, theta);
        return {toBegin < toEnd ? -rho : rho, p[1]};
    }
    }
}

Tamb::Vec3d from_cut_uv(const Tamb::Vec2d& uv, const CutParam& param) {
    const double u = uv[0];
    const double v = uv[1];
    switch (param.mode) {
    case 0:
        return freeform_point(uv, param);
    case 1:
        return {param.slice_top, v, u};
    case 2:
        return {u, param.slice_top, v};
    case 3:
        return {v, u, param.slice_top};
    default: {
        const double r = std::abs(u);
        const double alpha = u < 0.0 ? param.wedge_begin : param.wedge_end;
        return {r * std::sin(alpha), v, r * std::cos(alpha)};
    }
    }
}

Tamb::Vec2d cut_direction(const Tamb::Vec3d& p, const Tamb::Vec2d& uv, const Tamb::Vec3d& d,
                          double step, const CutParam& param) {
    switch (param.mode) {
    case 0: {
        const double length = Tamb::length(d);
        if (!(length > 0.0))
            return {0.0, 0.0};
        const Tamb::Vec3d h = (step / length) * d;
        return to_cut_uv(p + h, param) - to_cut_uv(p - h, param);
    }
    case 1:
        return {d[2], d[1]};
    case 2:
        return {d[0], d[2]};
    case 3:
        return {d[1], d[0]};
    default: {
        // u = -rho on the half-plane at wedge_begin, +rho on the other; rho
        // grows along the half-plane's outward direction.
        const double alpha = uv[0] < 0.0 ? param.wedge_begin : param.wedge_end;
        const double outward = d[0] * std::sin(alpha) + d[2] * std::cos(alpha);
        return {uv[0] < 0.0 ? -outward : outward, d[1]};
    }
    }
}

Tamb::Vec3d fan_barycentric(const Tamb::Vec3d& a, const Tamb::Vec3d& b, const Tamb::Vec3d& c,
                            const Tamb::Vec3d& p, double s) {
    // Measured from a: w0 a + w1 b + w2 c = s a + w1 (b - a) + w2 (c - a), so
    // (w1, w2) are the coordinates of p - s a's projection in the edges from
    // a. The normal equations of the absolute points (dot products of
    // |a|^2 size) lose every digit of a small triangle far from the origin.
    const Tamb::Vec3d ab = b - a;
    const Tamb::Vec3d ac = c - a;
    const Tamb::Vec3d r = p - s * a;
    const Tamb::Vec3d normal = Tamb::cross(ab, ac);
    const double squared = Tamb::dot(normal, normal);
    if (!(squared > 0.0) || !std::isfinite(squared))
        return {0.0, 0.0, 0.0};
    const double w1 = Tamb::dot(Tamb::cross(r, ac), normal) / squared;
    const double w2 = Tamb::dot(Tamb::cross(ab, r), normal) / squared;
    return {s - w1 - w2, w1, w2};
}

Tamb::Vec2d segment_barycentric(const Tamb::Vec2d& a, const Tamb::Vec2d& b, const Tamb::Vec2d& q,
                                double s) {
    // Measured from a, so that a short segment far from the origin keeps its
    // precision (the normal equations in a . a, a . b lose it all).
    const Tamb::Vec2d along = b - a;
    const double squared = Tamb::dot(along, along);
    if (!(squared > 0.0) || !std::isfinite(squared))
        return {0.0, 0.0};
    const double w1 = Tamb::dot(q - s * a, along) / squared;
    return {s - w1, w1};
}

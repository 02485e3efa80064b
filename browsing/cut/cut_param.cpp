/*
 * Turns a cut's parameters into a signed distance for a 3D point in one of five modes, positive on
 * the kept side and negative elsewhere. The slice modes measure to the nearer of two planes across
 * one axis, and the wedge mode to the nearer of two angles around the y axis. Freeform evaluates a
 * thin plate spline at the point's projection through a stored view. build_freeform must succeed
 * before freeform distances exist: it resamples the stroke, fits the spline to values 1 and -1
 * placed just to either side of it, and only then replaces stroke, fan, spline and view.
 */
#include "browsing/cut/cut_param.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <limits>
#include <numbers>
#include <utility>

#include "util/polyline.h"

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;
// Distance of the y axis to a wedge: never kept, whatever the angles.
constexpr double WedgeAxisDistance = -0.01;
// Offset of the field's centres from the stroke, per pixel of width + height.
constexpr double CentreOffsetPerPixel = 0.001;

// Example: with bottom 0 and top 5, v = 3 gives min(3, 2) = 2 and v = 7 gives -2.
double slab_distance(double v, double bottom, double top) {
    const double d = std::min(std::abs(v - bottom), std::abs(v - top));
    return (bottom <= v && v <= top) ? d : -d;
}

// Angular distance of theta to the nearer of the angles b, b +- 2 pi.
double angular_distance(double b, double theta) {
    // Example: b = 0.1 and theta = 6.2 take b + 2 pi, giving about 0.18 rather than 6.1.
    double d = std::numeric_limits<double>::max();
    for (int k = -1; k <= 1; ++k)
        d = std::min(d, std::abs(b + TwoPi * k - theta));
    return d;
}

} // namespace

std::string_view cut_mode_name(int mode) {
    static constexpr std::array<std::string_view, CutParam::ModeCount> names = {
        "freeform", "x-slice", "y-slice", "z-slice", "wedge"};
    if (mode < 0 || mode >= CutParam::ModeCount)
        return "?";
    return names[static_cast<std::size_t>(mode)];
}

bool CutParam::build_freeform(const Tamb::GLViewer& viewer) {
    return build_freeform(Tamb::ViewProjection::of(viewer));
}

bool CutParam::build_freeform(const Tamb::ViewProjection& projection) {
    Tamb::Polyline2d line{stroke, false};
    // !(length > 0) also rejects a NaN length.
    if (stroke.size() < 2 || !(line.length() > 0.0) || !std::isfinite(line.length())) {
        std::cout << "Freeform stroke too short; no cut." << std::endl;
        return false;
    }
    if (!projection.valid()) {
        std::cout << "Freeform cut without a view; no cut." << std::endl;
        return false;
    }
    Tamb::resamplePolyline(line, FreeformPoints);
    const std::vector<Tamb::Vec2d>& points = line.points;

    const Tamb::Vec3d eye = projection.eye();
    // Each fan point lies on the eye's ray through a stroke point, at half the eye-to-centre
    // distance from the eye.
    const double radius = 0.5 * Tamb::length(projection.camera().center - eye);
    std::vector<Tamb::Vec3d> newFan;
    newFan.reserve(points.size());
    for (const Tamb::Vec2d& p : points) {
        Tamb::Vec3d ray = projection.unproject(p[0], p[1]) - eye;
        newFan.push_back(eye + ray * (radius / Tamb::length(ray)));
    }

    // Example: a 800 by 600 view gives centres 0.001 * 1400 = 1.4 away from the stroke.
    const double offset = CentreOffsetPerPixel * (projection.width() + projection.height());
    std::vector<Tamb::Vec2d> centres;
    std::vector<double> values;
    centres.reserve(2 * points.size());
    values.reserve(2 * points.size());
    const std::size_t last = points.size() - 1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The tangent sums the neighbouring steps, with only one step at either end of the stroke;
        // its perpendicular n, scaled to offset, puts a 1 on one side and a -1 on the other, so
        // the spline's zero set follows the stroke.
        Tamb::Vec2d t{0.0, 0.0};
        if (i > 0)
            t += points[i] - points[i - 1];
        if (i < last)
            t += points[i + 1] - points[i];
        Tamb::Vec2d n(-t[1], t[0]);
        n *= offset / Tamb::length(n);
        centres.push_back(points[i] + n);
        values.push_back(1.0);
        centres.push_back(points[i] - n);
        values.push_back(-1.0);
    }

    bool regular = true;
    for (const Tamb::Vec2d& c : centres)
        regular = regular && Tamb::is_finite(c);
    for (const Tamb::Vec3d& f : newFan)
        regular = regular && Tamb::is_finite(f);
    Tamb::ThinPlateSpline2D field;
    if (regular) {
        field.fit(centres);
        regular = field.solve(values);
        for (const double w : field.weights())
            regular = regular && std::isfinite(w);
    }
    if (!regular) {
        std::cout << "Freeform cut field is singular; no cut." << std::endl;
        return false;
    }
    // Every check has passed before any member changes, so a failed build leaves the previous cut
    // in place; stroke becomes the resampled points.
    stroke = points;
    fan = std::move(newFan);
    spline = std::move(field);
    view = projection;
    return true;
}

double CutParam::distance(const Tamb::Vec3d& p) const {
    switch (mode) {
    case 0: {
        if (!spline.isSolved())
            return std::numeric_limits<double>::quiet_NaN();
        const Tamb::Vec3d w = view.project(p);
        if (!std::isfinite(w[0]) || !std::isfinite(w[1]))
            return std::numeric_limits<double>::quiet_NaN();
        return spline.eval(Tamb::Vec2d(w[0], w[1]));
    }
    case 1:
        return slab_distance(p[0], slice_bottom, slice_top);
    case 2:
        return slab_distance(p[1], slice_bottom, slice_top);
    case 3:
        return slab_distance(p[2], slice_bottom, slice_top);
    default: {
        if (p[0] == 0.0 && p[2] == 0.0)
            return WedgeAxisDistance;
        // theta is measured around the y axis from +z, in [0, 2 pi). Example: p = (1, 0, 0) gives
        // pi / 2, which with a wedge from 0 to pi lies inside at distance pi / 2.
        double theta = std::atan2(p[0], p[2]);
        if (theta < 0.0)
            theta += TwoPi;
        const double d =
            std::min(angular_distance(wedge_begin, theta), angular_distance(wedge_end, theta));
        return (wedge_begin < theta && theta < wedge_end) ? d : -d;
    }
    }
}

// Only a freeform cut can be refused, when its stroke has fewer than MinStrokePoints points or no
// length.
bool CutParam::can_cut() const {
    if (mode != 0)
        return true;
    const Tamb::Polyline2d line{stroke, false};
    return static_cast<int>(stroke.size()) >= MinStrokePoints && line.length() > 0.0;
}

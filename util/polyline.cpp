/*
 * Measures, smooths and resamples 2D polylines in place. resampleSteps does the arc-length work
 * and returns, for each new point, a segment end index and a weight along that segment.
 * resamplePolyline applies those steps to the points through resampledValue, so a caller can apply
 * the same steps to values kept alongside the points.
 */
#include "util/polyline.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace Tamb {

double Polyline2d::length() const {
    double total = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) total += Tamb::length(points[i] - points[i - 1]);
    // A single point has no closing segment, so its length stays 0.
    if (closed && points.size() > 1) total += Tamb::length(points.front() - points.back());
    return total;
}

void Polyline2d::smooth(double w) {
    const std::size_t count = points.size();
    if (count == 0) return;
    // Every new point must be mixed from the old neighbours; reading points directly would mix in
    // neighbours already moved in this pass.
    const std::vector<Vec2d> old = points;
    const double side = (1.0 - w) / 2.0;
    // An open polyline keeps both end points. With one or two points the loop runs for no index. A
    // closed single point has prev = next = itself, and w + 2 * side = 1 leaves it unchanged.
    const std::size_t first = closed ? 0 : 1;
    const std::size_t end = closed ? count : count - 1;
    for (std::size_t i = first; i < end; ++i) {
        const Vec2d& prev = old[(i + count - 1) % count];
        const Vec2d& next = old[(i + 1) % count];
        points[i] = w * old[i] + side * (next + prev);
    }
}

std::vector<ResampleStep> resampleSteps(const Polyline2d& polyline, int n) {
    if (n < (polyline.closed ? 1 : 2) || polyline.points.size() < 2) return {};

    std::vector<Vec2d> q = polyline.points;
    if (polyline.closed) q.push_back(q.front());
    // The closed copy of the first point counts as a point, so the spacing is total / n. For
    // example, closed with n = 4 gives m = 5, and the repeated start is never emitted.
    const std::size_t m = static_cast<std::size_t>(n) + (polyline.closed ? 1 : 0);

    std::vector<double> c(q.size(), 0.0);
    for (std::size_t i = 1; i < q.size(); ++i) c[i] = c[i - 1] + Tamb::length(q[i] - q[i - 1]);
    const double total = c.back();
    if (!(total > 0.0) || !std::isfinite(total)) return {};
    const double step = total / static_cast<double>(m - 1);

    const std::size_t last = q.size() - 1;
    std::vector<ResampleStep> steps;
    steps.reserve(m);
    // The first step has weight 0, which gives p[0] exactly.
    steps.push_back({1, 0.0});
    double h = step;
    std::size_t d = 1;
    // Open example: points (0,0), (1,0), (3,0) with n = 3 give c = 0, 1, 3 and step 1.5. At h =
    // 1.5, d moves to 2, and the weight is (1.5 - 1) / 2 = 0.25, which gives x = 1.5. The end step
    // is appended after the loop.
    while (steps.size() < m - 1) {
        // Forward only, so zero-length segments are stepped over, never divided by.
        while (d < last && h >= c[d]) ++d;
        const double span = c[d] - c[d - 1];
        // span is 0 only where d stopped on a zero-length last segment; weight 1 then takes p[d].
        steps.push_back({d, span > 0.0 ? (h - c[d - 1]) / span : 1.0});
        h += step;
    }
    if (!polyline.closed) steps.push_back({last, 1.0});
    return steps;
}

void resamplePolyline(Polyline2d& polyline, int n) {
    const std::vector<ResampleStep> steps = resampleSteps(polyline, n);
    if (steps.empty()) return;
    // q must match the sequence resampleSteps indexed, so a closed polyline's step can address the
    // appended copy of its first point.
    std::vector<Vec2d> q = polyline.points;
    if (polyline.closed) q.push_back(q.front());
    std::vector<Vec2d> result;
    result.reserve(steps.size());
    for (const ResampleStep& s : steps) result.push_back(resampledValue(q, s));
    polyline.points = std::move(result);
}

} // namespace Tamb

/*
 * Turns a screen stroke into a thin-plate spline. It places paired centres on both sides of evenly
 * spaced samples and fits values of +1 and −1 to them.
 */
#include "app/states/stroke_spline.h"

#include <cmath>
#include <cstddef>
#include <vector>

bool fit_stroke_spline(const Tamb::Polyline2d& stroke, int sampleCount, double offset,
                       Tamb::ThinPlateSpline2D& spline) {
    if (sampleCount < 2)
        return false;
    Tamb::Polyline2d samples = stroke;
    // Resampled as an open path, with no segment from the last point back to the first.
    samples.closed = false;
    Tamb::resamplePolyline(samples, sampleCount);
    // A stroke of zero length is left as drawn, not sampled.
    const std::vector<Tamb::Vec2d>& p = samples.points;
    if (p.size() != static_cast<std::size_t>(sampleCount))
        return false;

    std::vector<Tamb::Vec2d> centres;
    std::vector<double> values;
    centres.reserve(2 * p.size());
    values.reserve(2 * p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        // End samples get a one-sided tangent and interior ones the sum of both differences.
        Tamb::Vec2d t(0.0, 0.0);
        if (i > 0)
            t += p[i] - p[i - 1];
        if (i + 1 < p.size())
            t += p[i + 1] - p[i];
        const double length = Tamb::length(t);
        // A NaN length also fails, since !(NaN > 0.0) is true.
        if (!(length > 0.0) || !std::isfinite(length))
            return false;
        // Example: t = (1, 0), offset 2 gives n = (0, 2). With y pointing down, that is the right
        // side of a rightward stroke, which gets +1.
        const Tamb::Vec2d n = Tamb::Vec2d(-t[1], t[0]) / length * offset;
        const Tamb::Vec2d plus = p[i] + n;
        const Tamb::Vec2d minus = p[i] - n;
        if (!Tamb::is_finite(plus) || !Tamb::is_finite(minus))
            return false;
        centres.push_back(plus);
        values.push_back(1.0);
        centres.push_back(minus);
        values.push_back(-1.0);
    }
    // Fits two centres per sample, 2 × sampleCount in all.
    spline.fit(centres);
    return spline.solve(values);
}

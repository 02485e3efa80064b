#pragma once
// Polylines: every stroke, profile, outline and silhouette line.
//
// Points are in drawing order. A closed polyline has an implied closing segment
// from the last point back to the first; the first point is not repeated.

#include <cstddef>
#include <vector>

#include "util/vector.h"

namespace Tamb {

struct Polyline2d {
    std::vector<Vec2d> points;
    bool closed = false;

    // Total length, the closing segment included when closed; 0 for fewer than
    // two points.
    double length() const;

    // One smoothing pass in place: point i becomes w * p[i] + (1 - w) / 2 *
    // (p[i - 1] + p[i + 1]) from the old positions. Every point of a closed
    // polyline (indices wrap) and all but the two end points of an open one.
    void smooth(double w);
};

struct Polyline3d {
    std::vector<Vec3d> points;
    bool closed = false;
};

// Replaces the points by n points evenly spaced by arc length, keeping closed.
// Open: the first and last points stay and the others sit at k * total / (n - 1).
// Closed: n points at k * total / n from the old first point, none repeated.
// A polyline of zero total length (a single point included), or n below 2
// (open) or 1 (closed), is left unchanged.
void resamplePolyline(Polyline2d& polyline, int n);

// Where resamplePolyline's new points fall, for carrying values that go with
// the points along: new point k is (1 - weight) * p[to - 1] + weight * p[to],
// p being the points with the first repeated at the end when closed. Empty
// when resamplePolyline would leave the polyline unchanged.
struct ResampleStep {
    std::size_t to;
    double weight;
};
std::vector<ResampleStep> resampleSteps(const Polyline2d& polyline, int n);

// The value of a step among values p as above; the ends are taken exactly.
template <class T> T resampledValue(const std::vector<T>& p, const ResampleStep& step) {
    if (step.weight == 0.0) return p[step.to - 1];
    if (step.weight == 1.0) return p[step.to];
    return (1.0 - step.weight) * p[step.to - 1] + step.weight * p[step.to];
}

} // namespace Tamb

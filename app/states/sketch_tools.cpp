/*
 * Implements the shared tools on the candidates' polylines and the image's four corners. A Deform
 * press records the nearest point's CurveId and index and builds the deformer on a rest copy. Each
 * drag finds the polyline again by id, widens the free span as the mouse leaves the press point,
 * then solves or shifts rigidly. The release resamples and drops the grab. Smooth works per drag
 * step, and the image drag uses what image_press left.
 */
#include "app/states/sketch_tools.h"

#include <cmath>
#include <cstddef>

#include "app/win_codes.h"
#include "modeling/modeler.h"
#include "util/matrix.h"

using Tamb::Polyline2d;
using Tamb::Vec2d;

namespace {

// Distance of the drag that frees one more point on each side.
constexpr double DeformReachStep = 0.05;

bool finitePoints(const std::vector<Vec2d>& points) {
    for (const Vec2d& p : points)
        if (!Tamb::is_finite(p))
            return false;
    return true;
}

// The deformer needs a triangle and no zero-length edge (closed: the closing
// edge too).
bool deformable(const Polyline2d& curve) {
    const std::size_t n = curve.points.size();
    if (n < 3 || !finitePoints(curve.points))
        return false;
    // An open polyline has n - 1 edges; a closed one also checks the edge from the last point back
    // to index 0 through the modulo.
    const std::size_t edges = curve.closed ? n : n - 1;
    for (std::size_t i = 0; i < edges; ++i)
        if (curve.points[i] == curve.points[(i + 1) % n])
            return false;
    return true;
}

bool allPositive(const Tamb::Vec3d& w) {
    return w[0] > 0.0 && w[1] > 0.0 && w[2] > 0.0;
}

} // namespace

NearestPoint nearest_point(const SketchCandidates& candidates, const Vec2d& p) {
    NearestPoint best;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const auto& points = candidates[c].curve->points;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double d = Tamb::length(points[i] - p);
            // Strict < keeps the first of equal distances; with no points the default (candidate
            // -1, distance DBL_MAX) comes back.
            if (d < best.distance) {
                best = {static_cast<int>(c), static_cast<int>(i), d};
            }
        }
    }
    return best;
}

int sketch_sample_count(double length) {
    // Truncation after adding 3: with a segment length of 0.1, L = 1 gives 13 points and L = 0.05
    // gives 3.
    return static_cast<int>(length / Modeler::STROKE_SEGMENT_LENGTH + 3.0);
}

Tamb::Vec3d barycentricCoordinates2d(const Vec2d& q, const Vec2d& p0, const Vec2d& p1,
                                     const Vec2d& p2, double s) {
    const Vec2d p[3] = {p0, p1, p2};
    // The points' Gram matrix bordered by ones, which is the least-squares system for weights that
    // must sum to s.
    Tamb::Matrix4 a;
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j)
            a(i, j) = Tamb::dot(p[i], p[j]);
        a(i, 3) = 1.0;
        a(3, i) = 1.0;
    }
    if (!a.invert())
        return {0.0, 0.0, 0.0};
    const double rhs[4] = {Tamb::dot(p0, q), Tamb::dot(p1, q), Tamb::dot(p2, q), s};
    Tamb::Vec3d w;
    // The fourth entry of the solution is the sum constraint's multiplier. Example: p0 (0, 0), p1
    // (1, 0), p2 (0, 1), q (0.25, 0.25), s = 1 gives (0.5, 0.25, 0.25).
    for (std::size_t i = 0; i < 3; ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < 4; ++j)
            sum += a(i, j) * rhs[j];
        w[i] = sum;
    }
    return w;
}

void SketchTools::add_stroke_point(const Vec2d& p) {
    if (!stroke.points.empty() && stroke.points.back() == p)
        return;
    stroke.points.push_back(p);
}

void SketchTools::drop_grab() {
    grabbedCurve.reset();
    rigidDrag_ = false;
}

Polyline2d* SketchTools::grabbed(const SketchCandidates& candidates) {
    if (!grabbedCurve)
        return nullptr;
    for (const SketchCandidate& c : candidates) {
        if (c.id != *grabbedCurve)
            continue;
        if (c.curve->points.size() != deformer.rest.points.size())
            break;
        return c.curve;
    }
    drop_grab();
    return nullptr;
}

void SketchTools::deform_press(const SketchCandidates& candidates, const Vec2d& p) {
    // Every press ends the previous grab first, so a press that misses leaves nothing grabbed.
    drop_grab();
    const NearestPoint nearest = nearest_point(candidates, p);
    if (nearest.candidate < 0 || !(nearest.distance < Modeler::THRESHOLD_UI_DISTANCE))
        return;
    const SketchCandidate& c = candidates[static_cast<std::size_t>(nearest.candidate)];
    // A polyline the deformer cannot take is not grabbed.
    if (!deformable(*c.curve))
        return;
    grabbedCurve = c.id;
    grabbedIndex = nearest.index;
    deformer.init(*c.curve);
    deformDragStart = p;
    // With deformReach at 0, the first drag step, where k is at least 1, always sets the
    // constraints.
    deformReach = 0;
}

bool SketchTools::deform_drag(const SketchCandidates& candidates, const Vec2d& p) {
    Polyline2d* curve = grabbed(candidates);
    if (!curve)
        return false;
    const int n = static_cast<int>(curve->points.size());
    // k counts DeformReachStep lengths from the press point, not along the path: a mouse 0.12 from
    // the press gives k = 3. Since deformReach only grows, moving back keeps the wider free span.
    const int k = 1 + static_cast<int>(Tamb::length(p - deformDragStart) / DeformReachStep);
    if (deformReach < k) {
        deformReach = k;
        std::vector<int> flags(static_cast<std::size_t>(n), 1);
        int i = grabbedIndex;
        // Frees deformReach + 1 points from the grabbed one forwards, wrapping on a closed
        // polyline and stopping at the end of an open one; the next loop does the same backwards.
        // Example: open, n = 10, grabbedIndex 5, reach 2 frees 3 to 7, and 0, 1, 2, 8, 9 stay
        // fixed.
        for (int step = 0; step <= deformReach; ++step) {
            flags[static_cast<std::size_t>(i)] = 0;
            if (i == n - 1) {
                if (!curve->closed)
                    break;
                i = 0;
            } else {
                ++i;
            }
        }
        i = grabbedIndex;
        for (int step = 0; step <= deformReach; ++step) {
            flags[static_cast<std::size_t>(i)] = 0;
            if (i == 0) {
                if (!curve->closed)
                    break;
                i = n - 1;
            } else {
                --i;
            }
        }
        // An open polyline's ends stay fixed at any reach, so with n of at least 3 it always has
        // two or more fixed points and never drags rigidly.
        if (!curve->closed) {
            flags.front() = 1;
            flags.back() = 1;
        }
        flags[static_cast<std::size_t>(grabbedIndex)] = 1;
        int fixed = 0;
        for (int f : flags)
            fixed += f;
        // With only the grabbed point fixed the systems are singular (the
        // solver reports nothing and the curve would jump to an arbitrary size
        // and orientation); the curve is then moved rigidly instead.
        rigidDrag_ = fixed < 2;
        if (!rigidDrag_)
            deformer.deformer.setConstraints(flags);
    }
    const std::vector<Vec2d> previous = curve->points;
    if (rigidDrag_) {
        // The shift that puts the grabbed rest point on p, applied to the whole rest shape, so the
        // curve takes the press shape, not the deformed one.
        const Vec2d shift = p - deformer.rest.points[static_cast<std::size_t>(grabbedIndex)];
        for (int i = 0; i < n; ++i)
            curve->points[static_cast<std::size_t>(i)] =
                deformer.rest.points[static_cast<std::size_t>(i)] + shift;
        return true;
    }
    // Only the fixed points' targets are read, so the fixed points other than the grabbed one are
    // held where they are now.
    curve->points[static_cast<std::size_t>(grabbedIndex)] = p;
    Polyline2d result = deformer.deform(curve->points);
    // A result that is not finite would spoil the curve for good.
    curve->points = finitePoints(result.points) ? std::move(result.points) : previous;
    return true;
}

bool SketchTools::deform_release(const SketchCandidates& candidates, unsigned flags) {
    Polyline2d* curve = grabbed(candidates);
    if (!curve)
        return false;
    const double length = curve->length();
    // A curve of zero length is never resampled.
    if (!(flags & MK_SHIFT) && length > 0.0)
        Tamb::resamplePolyline(*curve, sketch_sample_count(length));
    // The rest shape no longer matches the resampled curve.
    drop_grab();
    return true;
}

bool SketchTools::smooth_drag(const SketchCandidates& candidates, const Vec2d& p) {
    const NearestPoint nearest = nearest_point(candidates, p);
    if (nearest.candidate < 0 || nearest.distance > Modeler::THRESHOLD_UI_DISTANCE)
        return false;
    Polyline2d& curve = *candidates[static_cast<std::size_t>(nearest.candidate)].curve;
    const std::size_t n = curve.points.size();
    const std::size_t i = static_cast<std::size_t>(nearest.index);
    // An open polyline's ends have one neighbour and are left as they are.
    if (!curve.closed && (i == 0 || i == n - 1))
        return false;
    const Vec2d& next = curve.points[(i + 1) % n];
    const Vec2d& prev = curve.points[(i + n - 1) % n];
    // Moves the point halfway towards its neighbours' midpoint: prev (0, 0), point (1, 1), next
    // (2, 0) gives (1, 0.5); each drag step repeats it.
    curve.points[i] = 0.25 * next + 0.25 * prev + 0.5 * curve.points[i];
    return true;
}

void SketchTools::image_press(const BackgroundImage& image, const Vec2d& p) {
    const auto& c = image.corners;
    int nearest = 0;
    double distance = Tamb::length(c[0] - p);
    for (int k = 1; k < 4; ++k) {
        const double d = Tamb::length(c[static_cast<std::size_t>(k)] - p);
        if (d < distance) {
            nearest = k;
            distance = d;
        }
    }
    grabbedCorner = nearest;
    // A press within the threshold of the nearest corner drags that corner; farther off, a press
    // inside the quad moves it and one outside rotates it.
    if (distance < Modeler::THRESHOLD_UI_DISTANCE) {
        imageDragMode = 0;
        return;
    }
    imageDragStart = p;
    // The quad split along its c0–c3 diagonal; strictly positive weights mean strictly inside one
    // triangle.
    const bool inside = allPositive(barycentricCoordinates2d(p, c[0], c[1], c[3], 1.0)) ||
                        allPositive(barycentricCoordinates2d(p, c[0], c[3], c[2], 1.0));
    imageDragMode = inside ? 1 : 2;
}

void SketchTools::image_drag(BackgroundImage& image, const Vec2d& p) {
    auto& corners = image.corners;
    switch (imageDragMode) {
    case 0:
        if (grabbedCorner >= 0 && grabbedCorner < 4)
            corners[static_cast<std::size_t>(grabbedCorner)] = p;
        break;
    case 1: {
        const Vec2d d = p - imageDragStart;
        for (Vec2d& c : corners)
            c += d;
        // Restarting from p at each step makes every step add only its own increment.
        imageDragStart = p;
        break;
    }
    default: {
        // The angle in radians is the horizontal travel since the last step in sketch units: 0.1
        // to the right turns the corners about 5.7 degrees anticlockwise round their average.
        const double a = p[0] - imageDragStart[0];
        Vec2d centre{0.0, 0.0};
        for (const Vec2d& c : corners)
            centre += c;
        centre = 0.25 * centre;
        const double ca = std::cos(a), sa = std::sin(a);
        for (Vec2d& c : corners) {
            const Vec2d v = c - centre;
            c = centre + Vec2d{ca * v[0] - sa * v[1], sa * v[0] + ca * v[1]};
        }
        imageDragStart = p;
        break;
    }
    }
}

#include "modeling/polar_profiles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <limits>

#include "modeling/modeler.h"
#include "util/geometry_queries.h"
#include "util/polyline.h"

using Tamb::Polyline2d;
using Tamb::Vec2d;

namespace {

constexpr double TwoPi = 6.283185307179586;

// Which of the three constructions a layer takes.
enum class Branch { Plain, Walk, Section };

// (x, y) -> (r, theta), theta in [0, 2 pi).
Vec2d toPolar(const Vec2d& p) {
    return {Tamb::length(p), Tamb::positiveAtan2(p[1], p[0])};
}

double signedArea(const std::vector<Vec2d>& points) {
    double twice = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec2d& a = points[i];
        const Vec2d& b = points[(i + 1) % points.size()];
        twice += a[0] * b[1] - b[0] * a[1];
    }
    return 0.5 * twice;
}

// At least two points and a positive, finite length: resampling gives the
// requested count.
bool usable(const Polyline2d& curve) {
    const double length = curve.length();
    return curve.points.size() >= 2 && length > 0.0 && std::isfinite(length);
}

// The walk needs the curve counter-clockwise; a clockwise one is taken
// reversed, the stored curve untouched.
std::vector<Vec2d> counterClockwisePolar(const Polyline2d& curve) {
    std::vector<Vec2d> points = curve.points;
    if (signedArea(points) < 0.0)
        std::reverse(points.begin(), points.end());
    for (Vec2d& p : points)
        p = toPolar(p);
    return points;
}

// The first i where the angle jumps back from near 2 pi to near 0, or -1.
int zeroCrossing(const std::vector<Vec2d>& polar) {
    const std::size_t n = polar.size();
    for (std::size_t i = 0; i < n; ++i)
        if (polar[(i + 1) % n][1] + M_PI < polar[i][1])
            return static_cast<int>(i);
    return -1;
}

// The sector holding the angle, lower bound inclusive, upper exclusive; -1 for none.
int sectorOf(double theta, const std::vector<double>& foldAngles, double& lo, double& hi) {
    double start = 0.0;
    for (std::size_t j = 0; j < foldAngles.size(); ++j) {
        const double end = start + foldAngles[j];
        if (start <= theta && theta < end) {
            lo = start;
            hi = end;
            return static_cast<int>(j);
        }
        start = end;
    }
    return -1;
}

std::string problemOf(const Layer& layer, Branch branch, const std::vector<double>& foldAngles) {
    const auto& curves = layer.horizontalCurves;
    if (curves.empty())
        return "no horizontal curve";
    if (branch == Branch::Plain)
        return {};
    const std::size_t K = foldAngles.size();
    // One sector is a whole turn: a single wedge closed onto itself.
    if (K == 0)
        return "no sectors";
    if (branch == Branch::Walk) {
        if (!usable(curves[0]))
            return "a horizontal curve of zero length";
        if (zeroCrossing(counterClockwisePolar(curves[0])) < 0)
            return "the horizontal curve does not go round the axis";
        return {};
    }
    if (curves.size() < K)
        return "fewer horizontal curves than sectors";
    for (std::size_t k = 0; k < K; ++k) {
        if (!usable(curves[k]))
            return "a horizontal curve of zero length";
        double lo = 0.0, hi = 0.0;
        const Vec2d& first = curves[k].points.front();
        if (sectorOf(Tamb::positiveAtan2(first[1], first[0]), foldAngles, lo, hi) < 0)
            return "horizontal curve " + std::to_string(k) + " starts in no sector";
    }
    return {};
}

Branch branchOf(const Layer& layer, bool folded) {
    if (!folded)
        return Branch::Plain;
    return layer.type == FOLDED_REVOLUTION ? Branch::Walk : Branch::Section;
}

void buildPlain(Layer& layer) {
    layer.polarProfiles.resize(1);
    Polyline2d& profile = layer.polarProfiles[0];
    profile.points = layer.horizontalCurves[0].points;
    profile.closed = layer.horizontalCurves[0].closed;
    for (Vec2d& p : profile.points)
        p = toPolar(p);
}

// (r, t) lists of the sectors -> profiles of one common count m, resampled by
// arc length inside the common wedge [0, 2 pi / K].
void storeSectorLists(const std::vector<std::vector<Vec2d>>& lists, Layer& layer) {
    const std::size_t K = lists.size();
    std::size_t m = 0;
    for (const auto& list : lists)
        m = std::max(m, list.size());
    const double wedge = TwoPi / static_cast<double>(K);
    layer.polarProfiles.resize(K);
    for (std::size_t s = 0; s < K; ++s) {
        Polyline2d open;
        for (const Vec2d& rt : lists[s])
            open.points.push_back(
                {rt[0] * std::cos(wedge * rt[1]), rt[0] * std::sin(wedge * rt[1])});
        Tamb::resamplePolyline(open, static_cast<int>(m));
        // A sector list of zero length (all at the origin) keeps one count too.
        if (open.points.size() != m)
            open.points.assign(m, open.points.front());
        // The angles grow along the wedge; a wedge of a whole turn (one
        // sector) ends where it began, so its end is unwrapped to 2 pi.
        double previous = 0.0;
        for (Vec2d& p : open.points) {
            Vec2d rt = toPolar(p);
            while (rt[1] < previous - M_PI)
                rt[1] += TwoPi;
            previous = rt[1];
            p = {rt[0], rt[1] / wedge};
        }
        layer.polarProfiles[s].points = std::move(open.points);
    }
}

// One closed curve per sector, moved onto the common wedge and shifted
// cyclically to match the first sector's curve.
void buildSection(Layer& layer, const std::vector<double>& foldAngles) {
    const std::size_t K = foldAngles.size();
    std::size_t m = 0;
    for (std::size_t k = 0; k < K; ++k)
        m = std::max(m, layer.horizontalCurves[k].points.size());
    for (std::size_t k = 0; k < K; ++k)
        Tamb::resamplePolyline(layer.horizontalCurves[k], static_cast<int>(m));

    const double wedge = TwoPi / static_cast<double>(K);
    std::vector<std::vector<Vec2d>> C(K);
    for (std::size_t k = 0; k < K; ++k) {
        C[k] = layer.horizontalCurves[k].points;
        const Vec2d& first = C[k].front();
        double lo = 0.0, hi = 0.0;
        sectorOf(Tamb::positiveAtan2(first[1], first[0]), foldAngles, lo, hi);
        for (Vec2d& p : C[k]) {
            const Vec2d rt = toPolar(p);
            const double phi = (rt[1] - lo) * wedge / (hi - lo);
            p = {rt[0] * std::cos(phi), rt[0] * std::sin(phi)};
        }
    }
    for (std::size_t k = 1; k < K; ++k) {
        double best = std::numeric_limits<double>::max();
        std::size_t shift = 0;
        for (std::size_t c = 0; c < m; ++c) {
            double sum = 0.0;
            for (std::size_t j = 0; j < m; ++j)
                sum += Tamb::length(C[k][(c + j) % m] - C[0][j]);
            if (sum < best) {
                best = sum;
                shift = c;
            }
        }
        std::rotate(C[k].begin(), C[k].begin() + static_cast<std::ptrdiff_t>(shift), C[k].end());
    }
    layer.polarProfiles.resize(K);
    for (std::size_t k = 0; k < K; ++k) {
        Polyline2d& profile = layer.polarProfiles[k];
        profile.points = C[k];
        for (Vec2d& p : profile.points) {
            const Vec2d rt = toPolar(p);
            p = {rt[0], rt[1] / wedge};
        }
        profile.closed = true;
    }
}

} // namespace

Vec2d wedgePoint(double a0, double a1, const Vec2d& p) {
    const double a = a0 + (a1 - a0) * p[1];
    return {p[0] * std::cos(a), p[0] * std::sin(a)};
}

std::vector<std::vector<Vec2d>> sector_walk(const Polyline2d& curve,
                                            const std::vector<double>& foldAngles) {
    const std::vector<Vec2d> P = counterClockwisePolar(curve);
    const int n = static_cast<int>(P.size());
    const std::size_t K = foldAngles.size();
    const int crossing = zeroCrossing(P);
    const int start = (crossing + 1) % n;
    const double u = TwoPi - P[crossing][1];
    const double r0 = (u * P[start][0] + P[start][1] * P[crossing][0]) / (u + P[start][1]);

    std::vector<std::vector<Vec2d>> lists(K);
    lists[0].push_back({r0, 0.0});
    std::size_t s = 0;
    double a = 0.0;
    double b = foldAngles[0];
    bool ended = false;
    // Every border b below thetaJ on the segment from (thetaI, rI) to
    // (thetaJ, rJ): one segment may cross several narrow sectors.
    auto crossBorders = [&](double thetaI, double rI, double thetaJ, double rJ) {
        while (!ended && thetaJ > b) {
            const double rb = (rJ * (b - thetaI) + rI * (thetaJ - b)) / (thetaJ - thetaI);
            lists[s].push_back({rb, 1.0});
            if (++s == K) {
                ended = true;
                break;
            }
            lists[s].push_back({rb, 0.0});
            a = b;
            b += foldAngles[s];
        }
    };

    // The crossing point at angle 0 is the predecessor of the first point.
    crossBorders(0.0, r0, P[start][1], P[start][0]);
    int i = start;
    for (int step = 0; step < n && !ended; ++step) {
        const int j = (i + 1) % n;
        const double thetaJ = j == start ? P[j][1] + TwoPi : P[j][1];
        if (thetaJ <= b)
            lists[s].push_back({P[i][0], (P[i][1] - a) / (b - a)});
        else
            crossBorders(P[i][1], P[i][0], thetaJ, P[j][0]);
        if (j == start && !ended) {
            // Back at the start after one full turn (a point exactly at angle
            // 0, or widths adding up to more than 2 pi): close at angle 2 pi.
            lists[s].push_back({r0, 1.0});
            while (++s < K) {
                lists[s].push_back({r0, 0.0});
                lists[s].push_back({r0, 1.0});
            }
            ended = true;
        }
        i = j;
    }
    return lists;
}

std::string polar_profile_problem(const Layer& layer, bool folded,
                                  const std::vector<double>& foldAngles) {
    Branch branch = Branch::Plain;
    if (folded)
        branch = layer.type == CLOSED_SECTION ? Branch::Section : Branch::Walk;
    return problemOf(layer, branch, foldAngles);
}

void Modeler::build_polar_profiles() {
    const bool folded = foldMode == 1;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        Layer& layer = layers[i];
        const Branch branch = branchOf(layer, folded);
        const std::string problem = problemOf(layer, branch, foldAngles);
        if (!problem.empty()) {
            // Left without profiles; Step 2 does not go on with such a layer.
            std::cout << "Modeler::build_polar_profiles(): layer " << i << ": " << problem
                      << std::endl;
            layer.polarProfiles.clear();
            continue;
        }
        switch (branch) {
        case Branch::Plain:
            buildPlain(layer);
            break;
        case Branch::Walk:
            storeSectorLists(sector_walk(layer.horizontalCurves[0], foldAngles), layer);
            break;
        case Branch::Section:
            buildSection(layer, foldAngles);
            break;
        }
    }
}

#include "modeling/surface_sweeps.h"

#include <cmath>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "modeling/polar_profiles.h"
#include "modeling/seam_twins.h"
#include "modeling/sweep_building.h"
#include "util/vector.h"

namespace {

using Tamb::Polyline2d;
using Tamb::Vec2d;
using Tamb::Vec3d;

// The point at radius r and height y in the horizontal direction at angle.
Vec3d atAngle(double r, double y, double angle) {
    return {r * std::sin(angle), y, r * std::cos(angle)};
}

// The rings of a revolution: vertical points i0 .. i1, an end with r exactly
// 0 being an apex instead.
struct RingRange {
    bool apexBottom = false;
    bool apexTop = false;
    int i0 = 0;
    int i1 = -1;

    explicit RingRange(const std::vector<Vec2d>& vertical) {
        const int nv = static_cast<int>(vertical.size());
        if (nv == 0)
            return;
        apexBottom = vertical.front()[0] == 0.0;
        apexTop = vertical.back()[0] == 0.0;
        i0 = apexBottom ? 1 : 0;
        i1 = apexTop ? nv - 2 : nv - 1;
    }
    int nRings() const { return i1 - i0 + 1; }
};

// The layout fields of a revolution and room for it; ringSize is also the
// number of quadrilaterals per strip and of triangles per apex fan.
RingRange startRevolution(Mesh4& mesh, const std::vector<Vec2d>& vertical, int nh, int ringSize) {
    const RingRange rings(vertical);
    mesh.ringSize = ringSize;
    mesh.ringCount = static_cast<int>(vertical.size()) - 1;
    mesh.apexBottom = rings.apexBottom;
    mesh.apexTop = rings.apexTop;
    const int nApexes = rings.apexBottom + rings.apexTop;
    reserve_sweep(mesh, rings.nRings() * nh + nApexes,
                  ((rings.nRings() - 1) * 2 + nApexes) * ringSize);
    return rings;
}

// The apexes closing a revolution's ends on the axis, bottom then top, with
// their fans; a wedge's rings are open and its apexes tagged 1 and 2.
void addApexes(Mesh4& mesh, const RingRange& rings, const std::vector<Vec2d>& vertical, int nh,
               bool wedge) {
    if (rings.apexBottom) {
        const int apex = add_sweep_vertex(mesh, {0.0, vertical.front()[1], 0.0});
        if (wedge)
            mesh.data(Mesh4::VertexHandle(apex)).tag = 1;
        add_apex_fan(mesh, apex, 0, nh, !wedge, true);
    }
    if (rings.apexTop) {
        const int apex = add_sweep_vertex(mesh, {0.0, vertical.back()[1], 0.0});
        if (wedge)
            mesh.data(Mesh4::VertexHandle(apex)).tag = 2;
        add_apex_fan(mesh, apex, (rings.nRings() - 1) * nh, nh, !wedge, false);
    }
}

// Shared checks of the two revolutions; empty when the input can be swept.
// Two samples would give rings whose two sides coincide: the fans (and, in a
// wedge, the seam pairing) then run over edges already used both ways.
std::string_view revolutionProblem(const Polyline2d& horizontal, const Layer& layer,
                                   std::size_t referenceSample) {
    if (!all_finite(horizontal) || !all_finite(layer.verticalProfile))
        return "profile coordinates are not finite";
    if (horizontal.points.size() < 3)
        return "fewer than 3 horizontal samples";
    if (RingRange(layer.verticalProfile.points).nRings() < 1)
        return "the vertical profile gives no ring";
    if (horizontal.points[referenceSample][0] == 0.0)
        return "the reference sample has r = 0";
    return {};
}

// Reports the problem of a revolution's input, if any; true when refused.
bool refuseRevolution(std::string_view sweep, const Polyline2d& horizontal, const Layer& layer,
                      std::size_t referenceSample) {
    const auto problem = revolutionProblem(horizontal, layer, referenceSample);
    if (!problem.empty())
        report_no_surface(sweep, problem);
    return !problem.empty();
}

} // namespace

Mesh4 sweep_profile(const Polyline2d& horizontalProfile, const Layer& layer) {
    // Every path returns this one object, so it is built in place.
    Mesh4 mesh;
    constexpr std::string_view name = "sweep_profile";
    if (refuseRevolution(name, horizontalProfile, layer, 0))
        return mesh;

    const auto& vertical = layer.verticalProfile.points;
    const auto& horizontal = horizontalProfile.points;
    const int nh = static_cast<int>(horizontal.size());
    const double r0 = horizontal[0][0];
    const RingRange rings = startRevolution(mesh, vertical, nh, nh);

    for (int i = rings.i0; i <= rings.i1; ++i) {
        const double s = vertical[i][0] / r0;
        const int start = static_cast<int>(mesh.n_vertices());
        for (const auto& sample : horizontal)
            add_sweep_vertex(mesh, atAngle(s * sample[0], vertical[i][1], sample[1]));
        if (i > rings.i0)
            add_ring_faces(mesh, start - nh, start, nh, true);
    }
    addApexes(mesh, rings, vertical, nh, false);
    compute_sweep_normals(mesh);
    return mesh;
}

Mesh4 sweep_profile_wedge(const Polyline2d& horizontalProfile, const Layer& layer, double a0,
                          double a1) {
    Mesh4 mesh;
    constexpr std::string_view name = "sweep_profile_wedge";
    if (!std::isfinite(a0) || !std::isfinite(a1)) {
        report_no_surface(name, "the wedge angles are not finite");
        return mesh;
    }
    const std::size_t middle = horizontalProfile.points.size() / 2;
    if (refuseRevolution(name, horizontalProfile, layer, middle))
        return mesh;

    const auto& vertical = layer.verticalProfile.points;
    const auto& horizontal = horizontalProfile.points;
    const int nh = static_cast<int>(horizontal.size());
    const double rMid = horizontal[middle][0];
    const RingRange rings = startRevolution(mesh, vertical, nh, nh - 1);

    for (int i = rings.i0; i <= rings.i1; ++i) {
        const double s = vertical[i][0] / rMid;
        const int start = static_cast<int>(mesh.n_vertices());
        for (const auto& sample : horizontal)
            add_sweep_vertex(mesh,
                             atAngle(s * sample[0], vertical[i][1], a0 + sample[1] * (a1 - a0)));
        mesh.data(Mesh4::VertexHandle(start)).twin = start + nh - 1;
        mesh.data(Mesh4::VertexHandle(start + nh - 1)).twin = start;
        if (i > rings.i0)
            add_ring_faces(mesh, start - nh, start, nh, false);
    }
    addApexes(mesh, rings, vertical, nh, true);
    link_twin_edges(mesh);
    compute_sweep_normals(mesh);
    return mesh;
}

namespace {

// The chain of a closed point list from index `from` to index `to`, both
// included, stepping by +1 or -1 with wrap-around.
Polyline2d chain(const std::vector<Vec2d>& points, int from, int to, int step) {
    const int n = static_cast<int>(points.size());
    Polyline2d result;
    for (int i = from;; i = (i + step + n) % n) {
        result.points.push_back(points[i]);
        if (i == to)
            break;
    }
    return result;
}

} // namespace

Mesh4 sweep_section_wedge(const Polyline2d& horizontalProfile, const Layer& layer, double a0,
                          double a1) {
    Mesh4 mesh;
    constexpr std::string_view name = "sweep_section_wedge";
    const auto& section = layer.verticalProfile.points;
    const auto& horizontal = horizontalProfile.points;
    if (!std::isfinite(a0) || !std::isfinite(a1) || !all_finite(horizontalProfile) ||
        !all_finite(layer.verticalProfile)) {
        report_no_surface(name, "profile coordinates or wedge angles are not finite");
        return mesh;
    }
    if (section.size() < 3) {
        report_no_surface(name, "the vertical section has fewer than 3 points");
        return mesh;
    }
    if (horizontal.size() < 3) {
        report_no_surface(name, "fewer than 3 horizontal samples");
        return mesh;
    }

    // Split at the first lowest and the first highest point.
    const int nSection = static_cast<int>(section.size());
    int lo = 0;
    int hi = 0;
    for (int i = 1; i < nSection; ++i) {
        if (section[i][1] < section[lo][1])
            lo = i;
        if (section[i][1] > section[hi][1])
            hi = i;
    }
    if (lo == hi) {
        report_no_surface(name, "the vertical section has no height");
        return mesh;
    }
    Polyline2d forward = chain(section, lo, hi, +1);
    Polyline2d backward = chain(section, lo, hi, -1);
    if (backward.points.size() < forward.points.size())
        Tamb::resamplePolyline(backward, static_cast<int>(forward.points.size()));
    if (forward.points.size() < backward.points.size())
        Tamb::resamplePolyline(forward, static_cast<int>(backward.points.size()));
    const auto& F = forward.points;
    const auto& B = backward.points;
    const int N = static_cast<int>(B.size());
    // Both chains hold lo and hi, so the longer has at least 3 points; only a
    // length that overflows could stop the resampling.
    if (static_cast<int>(F.size()) != N || N < 3) {
        report_no_surface(name, "the vertical section cannot be split");
        return mesh;
    }

    // Crossings of the wedge middle: the first found and the last.
    const int nh = static_cast<int>(horizontal.size());
    Vec2d q1{-1.0, 0.0};
    Vec2d q2{-1.0, 0.0};
    int nCrossings = 0;
    for (int j = 0; j < nh; ++j) {
        const Vec2d& sj = horizontal[j];
        const Vec2d& sk = horizontal[(j + 1) % nh];
        const double A = sj[1] - 0.5;
        const double C = sk[1] - 0.5;
        if (!(A * C < 0.0))
            continue;
        const Vec2d crossing{
            (sj[0] * std::abs(C) + sk[0] * std::abs(A)) / (std::abs(A) + std::abs(C)), 0.5};
        (nCrossings == 0 ? q1 : q2) = crossing;
        ++nCrossings;
    }
    if (nCrossings < 2) {
        report_no_surface(name, "the horizontal section crosses the wedge middle fewer than twice");
        return mesh;
    }
    if (q2[0] < q1[0])
        std::swap(q1, q2);

    // Section coordinates: the inner crossing at (0, 0), the outer at (1, 0).
    const Vec2d Q1 = wedgePoint(a0, a1, q1);
    const Vec2d Q2 = wedgePoint(a0, a1, q2);
    const double R = Tamb::length(Q2 - Q1);
    if (!(R > 0.0)) {
        report_no_surface(name,
                          "the horizontal section crosses the wedge middle at one point only");
        return mesh;
    }
    const Vec2d c = (Q2 - Q1) / R;
    const Vec2d cPerp = Tamb::perp(c);
    std::vector<Vec2d> uv(horizontal.size());
    for (int j = 0; j < nh; ++j) {
        const Vec2d offset = wedgePoint(a0, a1, horizontal[j]) - Q1;
        uv[j] = {Tamb::dot(offset, c) / R, Tamb::dot(offset, cPerp) / R};
    }

    mesh.apexBottom = true;
    mesh.apexTop = true;
    mesh.ringSize = nh;
    mesh.ringCount = N - 1;
    reserve_sweep(mesh, (N - 2) * nh + 2, ((N - 3) * 2 + 2) * nh);

    const double m = 0.5 * (a0 + a1);
    for (int i = 1; i <= N - 2; ++i) {
        const Vec3d Pc = atAngle(B[i][0], B[i][1], m);
        const Vec3d Pf = atAngle(F[i][0], F[i][1], m);
        const Vec3d D = Pf - Pc;
        const double lengthD = Tamb::length(D);
        const double horizontalLength = std::sqrt(D[0] * D[0] + D[2] * D[2]);
        // A vertical chord has no horizontal normal of its own: take the
        // tangential direction at the middle angle.
        const Vec3d J = horizontalLength > 0.0
                            ? lengthD * Vec3d{D[2], 0.0, -D[0]} / horizontalLength
                            : lengthD * Vec3d{std::cos(m), 0.0, -std::sin(m)};
        const int start = static_cast<int>(mesh.n_vertices());
        for (const auto& coords : uv)
            add_sweep_vertex(mesh, Pc + coords[0] * D + coords[1] * J);
        if (i > 1)
            add_ring_faces(mesh, start - nh, start, nh, true);
    }
    const int first = 0;
    const int last = (N - 3) * nh;
    const int bottom = add_sweep_vertex(mesh, atAngle(F.front()[0], F.front()[1], m));
    add_apex_fan(mesh, bottom, first, nh, true, true);
    const int top = add_sweep_vertex(mesh, atAngle(F.back()[0], F.back()[1], m));
    add_apex_fan(mesh, top, last, nh, true, false);
    compute_sweep_normals(mesh);
    return mesh;
}

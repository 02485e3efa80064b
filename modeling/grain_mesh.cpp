// Layer::build_grain_mesh: the grain's level-set mesh, a tube whose cross-
// section is stretched across the segment between the two outline curves at
// every height, closed by an apex where the curves meet.
//
// Vertex order: the rings from the first outline point up, each in the order
// of the horizontal curve; then the bottom apex, then the top one. Faces: the
// ring faces strip by strip, then the bottom fan, then the top fan. No twins,
// no tags; every value stays at 100 so the whole grain survives clipping.

#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "modeling/layer.h"
#include "modeling/sweep_building.h"
#include "util/vector.h"

namespace {

using Tamb::Vec2d;
using Tamb::Vec3d;

constexpr std::string_view Builder = "build_grain_mesh";

// Curves closer than this (in both frame coordinates) meet in an apex.
constexpr double ApexTolerance = std::numeric_limits<double>::epsilon(); // 2^-52

// The grain frame in the plane of the outline curves.
struct GrainFrame {
    Vec2d origin;
    Vec2d xAxis; // right-hand normal of curveA
    Vec2d yAxis; // along curveA

    Vec2d map(const Vec2d& p) const {
        const Vec2d offset = p - origin;
        return {Tamb::dot(xAxis, offset), Tamb::dot(yAxis, offset)};
    }
};

// The index of the point of A nearest to mid; the last of equally near wins.
std::size_t attachment_index(const std::vector<Vec2d>& A, const Vec2d& mid) {
    std::size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < A.size(); ++i) {
        const double distance = Tamb::length(A[i] - mid);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// The right-hand unit normal (d.y, -d.x) / |d| added to sum; a segment of
// length 0 (a repeated point) has no normal and adds nothing.
void add_segment_normal(const Vec2d& d, Vec2d& sum) {
    const double len = Tamb::length(d);
    if (len > 0.0)
        sum += Vec2d{d[1], -d[0]} / len;
}

// False when curveA has no direction at the attachment point.
bool grain_frame(const std::vector<Vec2d>& A, const std::vector<Vec2d>& B, GrainFrame& frame) {
    const std::size_t p = attachment_index(A, 0.5 * (A.front() + B.front()));
    Vec2d normal{0.0, 0.0};
    if (p > 0)
        add_segment_normal(A[p] - A[p - 1], normal);
    if (p + 1 < A.size())
        add_segment_normal(A[p + 1] - A[p], normal);
    const double len = Tamb::length(normal);
    if (!(len > 0.0))
        return false;
    frame.origin = A[p];
    frame.xAxis = normal / len;
    frame.yAxis = Tamb::perp(frame.xAxis);
    return true;
}

// The horizontal curve with its first leftmost point at (0, 0) and its first
// rightmost at (1, 0); false when all its points share one x.
bool normalized_section(const std::vector<Vec2d>& H, std::vector<Vec2d>& section) {
    std::size_t lo = 0;
    std::size_t hi = 0;
    for (std::size_t k = 1; k < H.size(); ++k) {
        if (H[k][0] < H[lo][0])
            lo = k;
        if (H[k][0] > H[hi][0])
            hi = k;
    }
    if (!(H[hi][0] > H[lo][0]))
        return false;
    const double L = Tamb::length(H[hi] - H[lo]);
    const Vec2d along = (H[hi] - H[lo]) / L;
    const Vec2d across = Tamb::perp(along);
    section.clear();
    for (const Vec2d& h : H) {
        const Vec2d offset = h - H[lo];
        section.push_back({Tamb::dot(offset, along) / L, Tamb::dot(offset, across) / L});
    }
    return true;
}

bool meet(const Vec2d& a, const Vec2d& b) {
    const Vec2d d = a - b;
    return std::abs(d[0]) < ApexTolerance && std::abs(d[1]) < ApexTolerance;
}

bool all_points_finite(const Mesh4& mesh) {
    for (const auto v : mesh.vertices()) {
        const MeshPoint& p = mesh.point(v);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return false;
    }
    return true;
}

// Builds into mesh, which is empty on entry; false (mesh possibly partly
// built) with the reason when the curves cannot give a grain.
bool build(const LayerGrain& grain, Mesh4& mesh, std::string_view& reason) {
    const auto& curveA = grain.curveA.points;
    const auto& curveB = grain.curveB.points;
    const auto& H = grain.horizontalCurve.points;
    if (!all_finite(grain.curveA) || !all_finite(grain.curveB) ||
        !all_finite(grain.horizontalCurve)) {
        reason = "grain curve coordinates are not finite";
        return false;
    }
    if (curveA.size() != curveB.size()) {
        reason = "the outline curves have different point counts";
        return false;
    }
    // One point has no direction to take the frame from.
    if (curveA.size() < 2) {
        reason = "the outline curves have fewer than 2 points";
        return false;
    }
    // Two points would give flat rings whose fans reuse edges both ways.
    if (H.size() < 3) {
        reason = "the horizontal curve has fewer than 3 points";
        return false;
    }
    std::vector<Vec2d> section;
    if (!normalized_section(H, section)) {
        reason = "the horizontal curve has no two points of different x";
        return false;
    }
    GrainFrame frame;
    if (!grain_frame(curveA, curveB, frame)) {
        reason = "the outline curve has no direction at the attachment point";
        return false;
    }

    const int n = static_cast<int>(curveA.size());
    std::vector<Vec2d> A(curveA.size());
    std::vector<Vec2d> B(curveB.size());
    for (int i = 0; i < n; ++i) {
        A[i] = frame.map(curveA[i]);
        B[i] = frame.map(curveB[i]);
    }
    mesh.apexBottom = meet(A.front(), B.front());
    mesh.apexTop = meet(A.back(), B.back());
    const int i0 = mesh.apexBottom ? 1 : 0;
    const int i1 = mesh.apexTop ? n - 2 : n - 1;
    const int nRings = i1 - i0 + 1;
    if (nRings < 1) {
        reason = "the outline curves meet at both ends and give no ring";
        return false;
    }

    const int m = static_cast<int>(section.size());
    const int nApexes = mesh.apexBottom + mesh.apexTop;
    reserve_sweep(mesh, nRings * m + nApexes, ((nRings - 1) * 2 + nApexes) * m);
    for (int i = i0; i <= i1; ++i) {
        const Vec2d D = B[i] - A[i];
        const double len = Tamb::length(D);
        const int start = static_cast<int>(mesh.n_vertices());
        for (const Vec2d& h : section)
            add_sweep_vertex(mesh, {A[i][0] + h[0] * D[0], A[i][1] + h[0] * D[1], -h[1] * len});
        if (i > i0)
            add_ring_faces(mesh, start - m, start, m, true);
    }
    if (mesh.apexBottom) {
        const int apex = add_sweep_vertex(mesh, {A.front()[0], A.front()[1], 0.0});
        add_apex_fan(mesh, apex, 0, m, true, true);
    }
    if (mesh.apexTop) {
        const int apex = add_sweep_vertex(mesh, {A.back()[0], A.back()[1], 0.0});
        add_apex_fan(mesh, apex, (nRings - 1) * m, m, true, false);
    }
    // Finite curves far apart can still overflow in the frame.
    if (!all_points_finite(mesh)) {
        reason = "grain coordinates overflow";
        return false;
    }
    compute_sweep_normals(mesh);
    return true;
}

} // namespace

void Layer::build_grain_mesh() {
    Mesh4 mesh;
    std::string_view reason;
    if (!build(grain, mesh, reason)) {
        report_no_surface(Builder, reason);
        mesh = Mesh4();
    }
    grain.levelSet = std::move(mesh);
}

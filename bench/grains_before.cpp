// The grain placement as it was before the placement bound, for the
// side-by-side rows of grains_bench.cpp: the sampler that kept accepted points
// in a hash map of cells and candidates as 4 x 4 matrices, and copies of the
// template that each asked for their normals.

#include "bench/grains_before.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "modeling/grain_placement.h"
#include "util/matrix.h"
#include "util/random.h"

namespace grains_before {

namespace {

using Tamb::Matrix4;
using Tamb::Vec3d;

using Corners = std::array<Vec3d, 3>;

bool finite(const Vec3d& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// The corners of face f, or false when one is not finite.
bool face_corners(const Mesh0& mesh, Mesh0::FaceHandle f, Corners& corners) {
    auto h = mesh.halfedge_handle(f);
    for (Vec3d& c : corners) {
        c = toVec3d(mesh.point(mesh.to_vertex_handle(h)));
        if (!finite(c))
            return false;
        h = mesh.next_halfedge_handle(h);
    }
    return true;
}

struct Candidate {
    int face = 0;
    Matrix4 M = Matrix4::identity();
};

// The children's maps S_k on (b1, b2, b3, 1): corner 0, corner 1, corner 2, middle.
std::array<Matrix4, 4> child_maps() {
    std::array<Matrix4, 4> maps{};
    for (int k = 0; k < 3; ++k) {
        Matrix4& s = maps[static_cast<std::size_t>(k)];
        for (std::size_t i = 0; i < 3; ++i)
            s(i, i) = 0.5;
        s(static_cast<std::size_t>(k), 3) = 0.5;
        s(3, 3) = 1.0;
    }
    Matrix4& middle = maps[3];
    for (std::size_t i = 0; i < 3; ++i) {
        middle(i, i) = -0.5;
        middle(i, 3) = 0.5;
    }
    middle(3, 3) = 1.0;
    return maps;
}

// First three components of M * (b, 1).
Vec3d map_bary(const Matrix4& M, const Vec3d& b) {
    Vec3d l;
    for (std::size_t i = 0; i < 3; ++i)
        l[i] = M(i, 0) * b[0] + M(i, 1) * b[1] + M(i, 2) * b[2] + M(i, 3);
    return l;
}

Vec3d combine(const Corners& P, const Vec3d& l) {
    return l[0] * P[0] + l[1] * P[1] + l[2] * P[2];
}

// A uniform index in 0 .. count - 1 from 15-bit draws appended below each
// other while count exceeds their span.
std::size_t random_index(std::size_t count, const std::function<int()>& draw) {
    std::uint64_t r = static_cast<std::uint64_t>(draw());
    std::uint64_t span = static_cast<std::uint64_t>(Tamb::RandMax);
    while (span < count) {
        r = (r << 15) | static_cast<std::uint64_t>(draw());
        span = (span << 15) | 0x7FFFu;
    }
    return static_cast<std::size_t>(r % count);
}

// Accepted points by cells of size s: a point within s of q lies in one of
// the 27 cells around q's cell. Cell indices are clamped (a monotone map keeps
// neighbours within one cell), so far-out coordinates cannot overflow.
class PointGrid {
  public:
    explicit PointGrid(double s) : cellSize(s) {}

    void add(const Vec3d& p, int index) { cells[key(cell_of(p))].push_back(index); }

    template <class Visit> bool any_near(const Vec3d& q, Visit&& visit) const {
        const Cell c = cell_of(q);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find(key({c[0] + dx, c[1] + dy, c[2] + dz}));
                    if (it == cells.end())
                        continue;
                    for (const int i : it->second)
                        if (visit(i))
                            return true;
                }
        return false;
    }

  private:
    using Cell = std::array<std::int64_t, 3>;
    static constexpr double Limit = 1e15;

    Cell cell_of(const Vec3d& p) const {
        Cell c;
        for (std::size_t i = 0; i < 3; ++i)
            c[i] =
                static_cast<std::int64_t>(std::clamp(std::floor(p[i] / cellSize), -Limit, Limit));
        return c;
    }
    static std::uint64_t key(const Cell& c) {
        std::uint64_t h = 1469598103934665603ull;
        for (const std::int64_t v : c)
            h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
        return h;
    }

    double cellSize;
    // Keyed by the cell's hash; a collision only adds points to look at.
    std::unordered_map<std::uint64_t, std::vector<int>> cells;
};

} // namespace

void sample(const Mesh0& mesh, double s, std::vector<int>& faces, std::vector<Vec3d>& bary) {
    faces.clear();
    bary.clear();
    const std::function<int()> draw(&Tamb::rand);

    std::vector<Corners> corners(mesh.n_faces());
    std::vector<Candidate> candidates;
    candidates.reserve(mesh.n_faces());
    for (const auto f : mesh.faces())
        if (face_corners(mesh, f, corners[static_cast<std::size_t>(f.idx())]))
            candidates.push_back({f.idx(), Matrix4::identity()});

    const std::array<Matrix4, 4> children = child_maps();
    std::vector<Vec3d> accepted;
    PointGrid grid(s);
    while (!candidates.empty()) {
        const std::size_t k = random_index(candidates.size(), draw);
        std::swap(candidates[k], candidates.back());
        const Candidate c = candidates.back();
        candidates.pop_back();
        const Corners& P = corners[static_cast<std::size_t>(c.face)];

        const double u1 = draw() / 32767.0;
        const double u2 = draw() / 32767.0;
        const double u3 = draw() / 32767.0;
        const double sum = u1 + u2 + u3;
        // Three zero draws: the middle rather than 0 / 0.
        const Vec3d b =
            sum > 0.0 ? Vec3d{u1, u2, u3} / sum : Vec3d{1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0};
        const Vec3d lambda = map_bary(c.M, b);
        const Vec3d q = combine(P, lambda);

        const bool tooClose = grid.any_near(
            q, [&](int i) { return Tamb::length(accepted[static_cast<std::size_t>(i)] - q) < s; });
        if (!tooClose) {
            grid.add(q, static_cast<int>(accepted.size()));
            accepted.push_back(q);
            faces.push_back(c.face);
            bary.push_back(lambda);
        }

        Corners K;
        for (std::size_t i = 0; i < 3; ++i) {
            Vec3d e{0.0, 0.0, 0.0};
            e[i] = 1.0;
            K[i] = combine(P, map_bary(c.M, e));
        }
        const bool covered = grid.any_near(K[0], [&](int i) {
            const Vec3d& p = accepted[static_cast<std::size_t>(i)];
            return Tamb::length(p - K[0]) <= s && Tamb::length(p - K[1]) <= s &&
                   Tamb::length(p - K[2]) <= s;
        });
        if (covered)
            continue;
        for (const Matrix4& S : children)
            candidates.push_back({c.face, c.M * S});
    }
}

namespace {

Mesh0 marked_region(const Mesh0& mesh) {
    Mesh0 region;
    region.request_vertex_normals();
    for (const auto v : mesh.vertices()) {
        const auto w = region.add_vertex(mesh.point(v));
        region.data(w) = mesh.data(v);
        region.set_normal(w, mesh.normal(v));
    }
    for (const auto f : mesh.faces()) {
        if (!mesh.data(f).grainMark)
            continue;
        auto h = mesh.halfedge_handle(f);
        const auto a = mesh.to_vertex_handle(h);
        h = mesh.next_halfedge_handle(h);
        const auto b = mesh.to_vertex_handle(h);
        const auto c = mesh.to_vertex_handle(mesh.next_halfedge_handle(h));
        region.add_face(a, b, c);
    }
    return region;
}

} // namespace

void distribute(Layer& layer, const Mesh0& mesh) {
    layer.grainInstances.clear();
    const Mesh0 region = marked_region(mesh);
    std::vector<int> faces;
    std::vector<Vec3d> bary;
    sample(region, layer.grain.spacing, faces, bary);
    layer.grainInstances.reserve(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        Vec3d P{0.0, 0.0, 0.0};
        Vec3d N{0.0, 0.0, 0.0};
        auto h = region.halfedge_handle(Mesh0::FaceHandle(faces[i]));
        for (std::size_t j = 0; j < 3; ++j) {
            const auto v = region.to_vertex_handle(h);
            P += bary[i][j] * toVec3d(region.point(v));
            N += bary[i][j] * toVec3d(region.normal(v));
            h = region.next_halfedge_handle(h);
        }
        layer.grainInstances.push_back(place_grain(layer.grain.surface, grain_frame(N), P));
    }
}

} // namespace grains_before

#include "modeling/poisson_disk_sample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/random.h"

namespace {

using Tamb::Vec3d;

using Corners = std::array<Vec3d, 3>;

// The corners of face f, or false when one is not finite.
bool face_corners(const Mesh0& mesh, Mesh0::FaceHandle f, Corners& corners) {
    auto h = mesh.halfedge_handle(f);
    for (Vec3d& c : corners) {
        c = toVec3d(mesh.point(mesh.to_vertex_handle(h)));
        if (!Tamb::is_finite(c))
            return false;
        h = mesh.next_halfedge_handle(h);
    }
    return true;
}

// A sub-triangle of a face in barycentric coordinates over the face's
// corners: corners origin, origin + h (e1 - e0) and origin + h (e2 - e0), h
// a power of 1/2, negative for a triangle turned by half a turn. The candidate
// matrix M of the sampling rule is this triangle: M (b, 1) = sum_c b_c
// corner_c for weights b adding up to 1, and the children M S_k are the three
// corner triangles and the middle one of the edge midpoints (turned). Every
// coordinate is a dyadic fraction, so the corners are exact, as the products
// of the matrices would give them; 40 bytes keep the picks' cache misses few.
struct Candidate {
    Vec3d origin{1.0, 0.0, 0.0};
    double h = 1.0;
    int face = 0;

    std::array<Vec3d, 3> corners() const {
        return {origin, Vec3d{origin[0] - h, origin[1] + h, origin[2]},
                Vec3d{origin[0] - h, origin[1], origin[2] + h}};
    }
};

// The children in the order corner 0, corner 1, corner 2, middle.
std::array<Candidate, 4> children_of(const Candidate& c) {
    const double h = 0.5 * c.h;
    const auto K = c.corners();
    const Vec3d m01 = Vec3d{K[0][0] - h, K[0][1] + h, K[0][2]};
    const Vec3d m02 = Vec3d{K[0][0] - h, K[0][1], K[0][2] + h};
    const Vec3d m12 = Vec3d{K[0][0] - 2.0 * h, K[0][1] + h, K[0][2] + h};
    return {Candidate{K[0], h, c.face}, Candidate{m01, h, c.face}, Candidate{m02, h, c.face},
            Candidate{m12, -h, c.face}};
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
// the 27 cells around q's cell. Each cell holds the head of a list of its
// points. Over the box of the sampled corners the cells form a dense array
// when it has at most DenseCellsPerFace cells per face (cheap look-ups);
// otherwise the occupied cells sit in an open-addressing table (a power of
// two of slots, at most half full). Cell indices are clamped (a monotone map
// keeps neighbours within one cell), so far-out coordinates cannot overflow.
class PointGrid {
  public:
    static constexpr double DenseCellsPerFace = 64.0;

    PointGrid(double s, const Vec3d& lo, const Vec3d& hi, std::size_t faceCount) : cellSize(s), origin(lo) {
        double cells = 1.0;
        for (std::size_t i = 0; i < 3; ++i) {
            const double n = std::floor((hi[i] - lo[i]) / s) + 1.0;
            cells *= n;
            extent[i] = std::isfinite(n) && n < 1e9 ? static_cast<std::int64_t>(n) : 0;
        }
        dense = extent[0] > 0 && extent[1] > 0 && extent[2] > 0 &&
                cells <= DenseCellsPerFace * static_cast<double>(std::max<std::size_t>(faceCount, 1));
        if (dense)
            heads.assign(static_cast<std::size_t>(cells), -1);
        else
            slots.resize(64);
    }

    void add(const Vec3d& p, int index) {
        if (next.size() <= static_cast<std::size_t>(index))
            next.resize(static_cast<std::size_t>(index) + 1, -1);
        int& head = dense ? heads[dense_index(cell_of(p))] : table_head(cell_of(p));
        next[static_cast<std::size_t>(index)] = head;
        head = index;
    }

    template <class Visit> bool any_near(const Vec3d& q, Visit&& visit) const {
        const Cell c = cell_of(q);
        const auto visit_cell = [&](int head) {
            for (int i = head; i >= 0; i = next[static_cast<std::size_t>(i)])
                if (visit(i))
                    return true;
            return false;
        };
        for (std::int64_t x = c[0] - 1; x <= c[0] + 1; ++x)
            for (std::int64_t y = c[1] - 1; y <= c[1] + 1; ++y) {
                if (!dense) {
                    for (std::int64_t z = c[2] - 1; z <= c[2] + 1; ++z)
                        if (visit_cell(slots[slot_index({x, y, z})].head))
                            return true;
                    continue;
                }
                if (x < 0 || x >= extent[0] || y < 0 || y >= extent[1])
                    continue;
                // The z neighbours lie side by side in the dense array.
                const std::int64_t z0 = std::max<std::int64_t>(c[2] - 1, 0);
                const std::int64_t z1 = std::min<std::int64_t>(c[2] + 1, extent[2] - 1);
                const std::size_t row = dense_index({x, y, 0});
                for (std::int64_t z = z0; z <= z1; ++z)
                    if (visit_cell(heads[row + static_cast<std::size_t>(z)]))
                        return true;
            }
        return false;
    }

  private:
    using Cell = std::array<std::int64_t, 3>;
    static constexpr double Limit = 1e15;
    struct Slot {
        Cell cell{};
        int head = -1;
    };

    Cell cell_of(const Vec3d& p) const {
        Cell c;
        for (std::size_t i = 0; i < 3; ++i) {
            const double k = std::floor((p[i] - origin[i]) / cellSize);
            c[i] = dense ? static_cast<std::int64_t>(std::clamp(k, 0.0, static_cast<double>(extent[i] - 1)))
                         : static_cast<std::int64_t>(std::clamp(k, -Limit, Limit));
        }
        return c;
    }
    std::size_t dense_index(const Cell& c) const {
        return static_cast<std::size_t>((c[0] * extent[1] + c[1]) * extent[2] + c[2]);
    }

    static bool same(const Cell& a, const Cell& b) {
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    }
    static std::uint64_t hash(const Cell& c) {
        std::uint64_t h = 1469598103934665603ull;
        for (const std::int64_t v : c)
            h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
        return h ^ (h >> 29);
    }
    // The slot of the cell, or the empty slot where it would go.
    std::size_t slot_index(const Cell& c) const {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = hash(c) & mask;
        while (slots[i].head >= 0 && !same(slots[i].cell, c))
            i = (i + 1) & mask;
        return i;
    }
    int& table_head(const Cell& c) {
        if (2 * (occupied + 1) > slots.size()) {
            std::vector<Slot> old(slots.size() * 2);
            old.swap(slots);
            for (const Slot& slot : old)
                if (slot.head >= 0)
                    slots[slot_index(slot.cell)] = slot;
        }
        Slot& slot = slots[slot_index(c)];
        if (slot.head < 0) {
            slot.cell = c;
            ++occupied;
        }
        return slot.head;
    }

    double cellSize;
    Vec3d origin;
    std::array<std::int64_t, 3> extent{0, 0, 0};
    bool dense = false;
    std::vector<int> heads;
    std::vector<Slot> slots;
    std::size_t occupied = 0;
    // Per accepted point the next one in its cell, -1 at the end.
    std::vector<int> next;
};

} // namespace

double predicted_sample_count(const Mesh0& mesh, double s) {
    double area = 0.0;
    double border = 0.0;
    Corners P;
    for (const auto f : mesh.faces()) {
        if (!face_corners(mesh, f, P))
            continue;
        area += 0.5 * Tamb::length(Tamb::cross(P[1] - P[0], P[2] - P[0]));
        // Edges without a sampled face on the other side bound the region.
        for (const auto h : mesh.fh_range(f)) {
            const auto opposite = mesh.opposite_halfedge_handle(h);
            Corners Q;
            const bool inner = !mesh.is_boundary(opposite) && face_corners(mesh, mesh.face_handle(opposite), Q);
            if (!inner)
                border += Tamb::length(toVec3d(mesh.point(mesh.to_vertex_handle(h))) -
                                       toVec3d(mesh.point(mesh.from_vertex_handle(h))));
        }
    }
    return 2.0 / std::sqrt(3.0) * area / (s * s) + 0.5 * border / s + 1.0;
}

bool acceptable_spacing(const Mesh0& mesh, double s) {
    if (!std::isfinite(s) || !(s > 0.0))
        return false;
    const double predicted = predicted_sample_count(mesh, s);
    return std::isfinite(predicted) && predicted <= MaxGrainCount;
}

bool poisson_disk_sample(const Mesh0& mesh, double s, std::vector<int>& faces,
                         std::vector<Vec3d>& bary, const std::function<int()>& drawGiven) {
    faces.clear();
    bary.clear();
    if (!acceptable_spacing(mesh, s))
        return false;
    const std::function<int()> draw = drawGiven ? drawGiven : std::function<int()>(&Tamb::rand);

    std::vector<Corners> corners(mesh.n_faces());
    std::vector<Candidate> candidates;
    candidates.reserve(mesh.n_faces());
    for (const auto f : mesh.faces())
        if (face_corners(mesh, f, corners[static_cast<std::size_t>(f.idx())]))
            candidates.push_back({Vec3d{1.0, 0.0, 0.0}, 1.0, f.idx()});

    std::vector<Vec3d> accepted;
    Vec3d lo{0.0, 0.0, 0.0};
    Vec3d hi{0.0, 0.0, 0.0};
    bool first = true;
    for (const Candidate& c : candidates)
        for (const Vec3d& p : corners[static_cast<std::size_t>(c.face)])
            for (std::size_t i = 0; i < 3; ++i) {
                lo[i] = first ? p[i] : std::min(lo[i], p[i]);
                hi[i] = first ? p[i] : std::max(hi[i], p[i]);
                first = i < 2 && first;
            }
    PointGrid grid(s, lo, hi, candidates.size());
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
        const Corners corner = c.corners();
        const Vec3d lambda = combine(corner, b);
        const Vec3d q = combine(P, lambda);

        const bool tooClose = grid.any_near(
            q, [&](int i) { return Tamb::length(accepted[static_cast<std::size_t>(i)] - q) < s; });
        if (!tooClose) {
            grid.add(q, static_cast<int>(accepted.size()));
            accepted.push_back(q);
            faces.push_back(c.face);
            bary.push_back(lambda);
        }

        const Corners K{combine(P, corner[0]), combine(P, corner[1]), combine(P, corner[2])};
        // One point within s of two corners puts them at most 2 s apart; a
        // longer edge (with a margin for rounding) needs no search.
        const double reach = 2.0 * s * (1.0 + 1e-9);
        const bool coverable = Tamb::length(K[1] - K[0]) <= reach &&
                               Tamb::length(K[2] - K[1]) <= reach &&
                               Tamb::length(K[0] - K[2]) <= reach;
        const bool covered = coverable && grid.any_near(K[0], [&](int i) {
            const Vec3d& p = accepted[static_cast<std::size_t>(i)];
            return Tamb::length(p - K[0]) <= s && Tamb::length(p - K[1]) <= s &&
                   Tamb::length(p - K[2]) <= s;
        });
        if (covered)
            continue;
        for (const Candidate& child : children_of(c))
            candidates.push_back(child);
    }
    return true;
}

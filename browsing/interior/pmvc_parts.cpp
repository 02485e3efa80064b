/*
 * Splits the scene's triangles into at most MaxParts boxes. Union-find over each surface's
 * vertices joins faces that share corners into pieces, leaving out faces with a corner too large
 * for a float. A single group of all pieces is then split again and again. Each time it takes the
 * group spanning the most times its largest piece, until no group of several pieces exceeds Spread
 * or the limit is reached. Each split sorts pieces along the group box's longest axis and cuts at
 * a wide gap. Face piece indices are then mapped to group indices, and pmvc_part_of finds a
 * point's box.
 */
#include "browsing/interior/pmvc_parts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>


namespace {

using Tamb::Vec3d;

// A corner the ray casting can hold: finite also as a float.
bool usableCorner(const Vec3d& p) {
    // NaN and infinities fail these comparisons, as do values beyond what a float can hold.
    const double largest = std::numeric_limits<float>::max();
    return std::abs(p[0]) <= largest && std::abs(p[1]) <= largest && std::abs(p[2]) <= largest;
}

PmvcPart emptyBox() {
    const double big = std::numeric_limits<double>::max();
    // An inverted box, so the first grow sets both corners to that point.
    return {Vec3d(big, big, big), Vec3d(-big, -big, -big)};
}

void grow(PmvcPart& box, const Vec3d& p) {
    for (int i = 0; i < 3; ++i) {
        box.lo[i] = std::min(box.lo[i], p[i]);
        box.hi[i] = std::max(box.hi[i], p[i]);
    }
}

void grow(PmvcPart& box, const PmvcPart& other) {
    grow(box, other.lo);
    grow(box, other.hi);
}

// Union-find over the vertices of one surface.
int root(std::vector<int>& parent, int v) {
    while (parent[v] != v) {
        // Path halving: each step points v at its grandparent, which shortens later searches.
        parent[v] = parent[parent[v]];
        v = parent[v];
    }
    return v;
}

// Pieces (by index into the piece boxes) that are to share a frame.
struct Group {
    std::vector<int> pieces;
    PmvcPart box = emptyBox();
    double largest = 0.0;

    // How many times its largest piece the group spans.
    double spread() const {
        // Example: a box of diagonal 10 whose largest piece has diagonal 2 spans 5, above Spread
        // 2, so it may be split. Pieces of no extent give infinity when apart and 1 when all at
        // one point.
        const double d = box.diagonal();
        if (largest > 0.0)
            return d / largest;
        return d > 0.0 ? std::numeric_limits<double>::infinity() : 1.0;
    }
};

Group groupOf(std::vector<int> pieces, const std::vector<PmvcPart>& boxes) {
    Group g;
    g.pieces = std::move(pieces);
    for (const int p : g.pieces) {
        grow(g.box, boxes[p]);
        g.largest = std::max(g.largest, boxes[p].diagonal());
    }
    return g;
}

// The pieces in two along the group box's longest axis: at the widest gap
// between them, the most even such cut among those nearly as wide; where
// the pieces overlap all along the axis, in halves.
std::pair<Group, Group> split(const Group& g, const std::vector<PmvcPart>& boxes) {
    const Vec3d extent = g.box.hi - g.box.lo;
    // Ties favour x over y, and y over z.
    const int axis = extent[0] >= extent[1] ? (extent[0] >= extent[2] ? 0 : 2)
                                            : (extent[1] >= extent[2] ? 1 : 2);
    std::vector<int> order = g.pieces;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return boxes[a].centre()[axis] < boxes[b].centre()[axis];
    });
    const std::size_t n = order.size();
    std::vector<double> leftHi(n), rightLo(n);
    // leftHi[k] is the highest end of pieces 0..k and rightLo[k] the lowest start of pieces
    // k..n-1. rightLo[k + 1] - leftHi[k] is the gap between the first k + 1 pieces and the rest,
    // negative where they overlap.
    for (std::size_t k = 0; k < n; ++k)
        leftHi[k] = std::max(k > 0 ? leftHi[k - 1] : -std::numeric_limits<double>::max(),
                             boxes[order[k]].hi[axis]);
    for (std::size_t k = n; k-- > 0;)
        rightLo[k] = std::min(k + 1 < n ? rightLo[k + 1] : std::numeric_limits<double>::max(),
                              boxes[order[k]].lo[axis]);
    double widest = 0.0;
    for (std::size_t k = 0; k + 1 < n; ++k)
        widest = std::max(widest, rightLo[k + 1] - leftHi[k]);
    std::size_t cut = n / 2; // the first piece of the second half
    // Example on x: pieces [0,1], [1.5,2], [10,11], [11.2,12] give gaps 0.5, 8, 0.2. Only 8
    // reaches half the widest, so cut is 2 and the halves are the first two and the last two
    // pieces.
    if (widest > 0.0) {
        double best = std::numeric_limits<double>::max();
        for (std::size_t k = 0; k + 1 < n; ++k) {
            // Unevenness is the difference between the halves' sizes, 0 for an even cut.
            const double unevenness = std::abs(static_cast<double>(2 * (k + 1)) - n);
            if (rightLo[k + 1] - leftHi[k] >= 0.5 * widest && unevenness < best) {
                best = unevenness;
                cut = k + 1;
            }
        }
    }
    // The caller splits only groups of two or more pieces, and cut lies in 1..n-1, so each half
    // holds at least one piece.
    return {groupOf(std::vector<int>(order.begin(), order.begin() + cut), boxes),
            groupOf(std::vector<int>(order.begin() + cut, order.end()), boxes)};
}

} // namespace

double PmvcPart::distance(const Vec3d& point) const {
    Vec3d outside;
    // Per axis, the amount the point lies beyond the box, 0 within its span.
    for (int i = 0; i < 3; ++i)
        outside[i] = std::max({lo[i] - point[i], 0.0, point[i] - hi[i]});
    return Tamb::length(outside);
}

PmvcPartition partition_pmvc_scene(const std::vector<Surface>& surfaces, const Vec3d& origin) {
    PmvcPartition out;
    // The connected pieces of each surface and their boxes.
    std::vector<PmvcPart> boxes;
    std::vector<std::vector<int>> facePieces;
    for (const Surface& surface : surfaces) {
        const Mesh0& mesh = surface.mesh;
        // Vertex indices are local to this surface, so a piece never spans two surfaces.
        std::vector<int> parent(mesh.n_vertices());
        std::iota(parent.begin(), parent.end(), 0);
        std::vector<int> pieces(mesh.n_faces(), -1);
        std::vector<char> usable(mesh.n_faces(), 0);
        for (const auto f : mesh.faces()) {
            bool ok = true;
            int first = -1;
            for (const auto v : mesh.fv_range(f)) {
                const MeshPoint& p = mesh.point(v);
                // Each corner is tested less origin, as the ray casting will hold it.
                ok =
                    ok && usableCorner(Vec3d(p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]));
                if (first < 0)
                    first = v.idx();
            }
            // A face with no corner is skipped as well.
            if (!ok || first < 0)
                continue;
            usable[f.idx()] = 1;
            // Every corner is joined to the first corner's root, so all of a face's corners share
            // one root.
            for (const auto v : mesh.fv_range(f))
                parent[root(parent, v.idx())] = root(parent, first);
        }
        std::vector<int> pieceOfRoot(mesh.n_vertices(), -1);
        for (const auto f : mesh.faces()) {
            if (!usable[f.idx()])
                continue;
            // The first corner's root stands for the whole face.
            const int r = root(parent, mesh.fv_range(f).begin()->idx());
            if (pieceOfRoot[r] < 0) {
                // Piece indices run across all surfaces, so boxes collects every surface's pieces.
                pieceOfRoot[r] = static_cast<int>(boxes.size());
                boxes.push_back(emptyBox());
            }
            const int piece = pieceOfRoot[r];
            pieces[f.idx()] = piece;
            for (const auto v : mesh.fv_range(f)) {
                const MeshPoint& p = mesh.point(v);
                grow(boxes[piece], Vec3d(p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]));
            }
        }
        facePieces.push_back(std::move(pieces));
    }

    std::vector<Group> groups;
    if (!boxes.empty()) {
        std::vector<int> all(boxes.size());
        std::iota(all.begin(), all.end(), 0);
        groups.push_back(groupOf(std::move(all), boxes));
    }
    // The group that spans most times its largest piece is split first.
    while (static_cast<int>(groups.size()) < PmvcPartition::MaxParts) {
        std::size_t worst = groups.size();
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (groups[i].pieces.size() > 1 && groups[i].spread() > PmvcPartition::Spread &&
                (worst == groups.size() || groups[i].spread() > groups[worst].spread()))
                worst = i;
        if (worst == groups.size())
            break;
        auto [first, second] = split(groups[worst], boxes);
        groups[worst] = std::move(first);
        groups.push_back(std::move(second));
    }

    std::vector<int> partOfPiece(boxes.size(), -1);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Parts keep group order, each part's box being the union of its pieces' boxes.
        out.parts.push_back(groups[i].box);
        for (const int p : groups[i].pieces)
            partOfPiece[p] = static_cast<int>(i);
    }
    for (std::vector<int>& pieces : facePieces)
        for (int& piece : pieces)
            piece = piece < 0 ? -1 : partOfPiece[piece];
    out.faceParts = std::move(facePieces);
    return out;
}

int pmvc_part_of(const std::vector<PmvcPart>& parts, const Vec3d& point) {
    // An empty list also gives -1, since the loop never picks a part.
    if (!Tamb::is_finite(point))
        return -1;
    int best = -1;
    double bestDistance = 0.0;
    double bestDiagonal = 0.0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const double d = parts[i].distance(point);
        const double diagonal = parts[i].diagonal();
        // The nearest box wins. At equal distance, such as 0 for a point inside two boxes, the
        // smaller diagonal wins, and exact ties keep the earlier part.
        if (best < 0 || d < bestDistance || (d == bestDistance && diagonal < bestDiagonal)) {
            best = static_cast<int>(i);
            bestDistance = d;
            bestDiagonal = diagonal;
        }
    }
    return best;
}

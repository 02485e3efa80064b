/*
 * Extracts silhouette curves from a mesh for an eye point. extract_lines gives each vertex a
 * value, marks each edge whose end values differ in sign and places a point on it, and makes one
 * segment per face from its crossing edges. chain_silhouette_segments then links segments sharing
 * an edge into polylines, using SegmentIndex to find the next unused segment per edge in list
 * order. WorldFrame and PlacedFrame let one template serve meshes in world coordinates and placed
 * meshes.
 */
#include "browsing/strokes/silhouette_lines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

using Tamb::Vec3d;

// For each edge, the segments holding it in list order, with a cursor past
// the ones already used. Finding "the first remaining segment that holds edge
// e" is then amortised O(1) instead of a scan of the whole list, with exactly
// the result of the scan: used segments never come back.
class SegmentIndex {
  public:
    // Buckets segment indices by edge like a counting sort: count per edge, prefix-sum into
    // start_, then fill. For segments {(0,1),(1,2)}, start_ becomes [0,1,3,4] and entries_ holds
    // edge 0: [0], edge 1: [0,1], edge 2: [1].
    explicit SegmentIndex(const std::vector<SilhouetteSegment>& segments) : used_(segments.size(), 0) {
        int maxEdge = -1;
        for (const SilhouetteSegment& s : segments) maxEdge = std::max({maxEdge, s.first, s.second});
        const std::size_t edgeCount = static_cast<std::size_t>(maxEdge + 1);
        start_.assign(edgeCount + 1, 0);
        auto each_edge = [&](auto&& visit) {
            for (std::size_t i = 0; i < segments.size(); ++i) {
                const SilhouetteSegment& s = segments[i];
                if (s.first >= 0) visit(static_cast<std::size_t>(s.first), i);
                if (s.second >= 0 && s.second != s.first) visit(static_cast<std::size_t>(s.second), i);
            }
        };
        each_edge([&](std::size_t e, std::size_t) { ++start_[e + 1]; });
        for (std::size_t e = 0; e < edgeCount; ++e) start_[e + 1] += start_[e];
        entries_.resize(start_[edgeCount]);
        // Each cursor starts at its edge's bucket and is moved past used entries only when that
        // edge is asked for; fill is a separate write position so the cursors stay at the starts.
        cursor_.assign(start_.begin(), start_.end() - 1);
        std::vector<std::size_t> fill = cursor_;
        each_edge([&](std::size_t e, std::size_t i) { entries_[fill[e]++] = i; });
    }

    // The first unused segment holding edge, marked used; -1 when none.
    long take_first_with(int edge) {
        // Edge -1, or an edge above every edge in the list, has no bucket.
        if (edge < 0 || static_cast<std::size_t>(edge) >= cursor_.size()) return -1;
        const std::size_t e = static_cast<std::size_t>(edge);
        std::size_t& c = cursor_[e];
        while (c < start_[e + 1] && used_[entries_[c]]) ++c;
        if (c == start_[e + 1]) return -1;
        // Entries before the cursor are all used, so later calls never scan them again.
        const std::size_t i = entries_[c++];
        used_[i] = 1;
        return static_cast<long>(i);
    }

    // For chain starts picked by position rather than by edge; the cursors skip them when they
    // reach them.
    void mark_used(std::size_t i) { used_[i] = 1; }
    bool used(std::size_t i) const { return used_[i] != 0; }

  private:
    std::vector<std::size_t> start_;
    std::vector<std::size_t> entries_;
    std::vector<std::size_t> cursor_;
    std::vector<char> used_;
};

// One growing end of a chain.
struct ChainEnd {
    int edge = -1;
    bool open = false;
    std::vector<Vec3d> points;
};

// Without normals every value becomes 0, whose products are never negative, so the mesh gives no
// line.
template <class MeshT> Vec3d vertex_normal(const MeshT& mesh, typename MeshT::VertexHandle vh) {
    if (!mesh.has_vertex_normals()) return Vec3d(0.0, 0.0, 0.0);
    return toVec3d(mesh.normal(vh));
}

// Meshes in world coordinates already.
struct WorldFrame {
    Vec3d point(const Vec3d& p) const { return p; }
    Vec3d normal(const Vec3d& n) const { return n; }
};

// A placed mesh: points by apply, normals by rotate_vector.
struct PlacedFrame {
    const Placement& placement;
    Vec3d point(const Vec3d& p) const { return placement.apply(p); }
    Vec3d normal(const Vec3d& n) const { return placement.rotate_vector(n); }
};

template <class MeshT, class Frame>
void extract_lines(MeshT& mesh, const Frame& frame, const Vec3d& eye, std::vector<Tamb::Polyline3d>& lines) {
    // The value is the dot of the unit direction to the eye with the normal, both in the frame's
    // coordinates; its sign tells which way the surface faces the eye.
    for (const auto vh : mesh.vertices()) {
        const Vec3d p = frame.point(toVec3d(mesh.point(vh)));
        const Vec3d toEye = eye - p;
        // A vertex at the eye divides 0 by 0: NaN, and its edges never cross.
        mesh.data(vh).silhouetteValue =
            Tamb::dot(toEye / Tamb::length(toEye), frame.normal(vertex_normal(mesh, vh)));
    }
    for (const auto eh : mesh.edges()) {
        const auto va = mesh.to_vertex_handle(mesh.halfedge_handle(eh, 0));
        const auto vb = mesh.to_vertex_handle(mesh.halfedge_handle(eh, 1));
        const double a = mesh.data(va).silhouetteValue;
        const double b = mesh.data(vb).silhouetteValue;
        auto& record = mesh.data(eh);
        // Strictly negative: a zero or NaN product is no crossing, and b != a
        // below because the signs differ.
        record.crossesSilhouette = a * b < 0.0;
        if (!record.crossesSilhouette) continue;
        // t is where the linear interpolation of the values reaches 0: a = 0.2 and b = -0.6 give t
        // = -0.2 / -0.8 = 0.25, a quarter of the way from va.
        const double t = -a / (b - a);
        record.silhouettePoint =
            (1.0 - t) * frame.point(toVec3d(mesh.point(va))) + t * frame.point(toVec3d(mesh.point(vb)));
    }
    std::vector<SilhouetteSegment> segments;
    for (const auto fh : mesh.faces()) {
        SilhouetteSegment segment;
        const auto firstHalfedge = mesh.halfedge_handle(fh);
        auto heh = firstHalfedge;
        do {
            const auto eh = mesh.edge_handle(heh);
            // Advancing before the check keeps continue, which jumps to the loop condition, from
            // stalling on the same halfedge.
            heh = mesh.next_halfedge_handle(heh);
            if (!mesh.data(eh).crossesSilhouette) continue;
            // On a face with more than two crossing edges, each later distinct one overwrites
            // second.
            if (segment.first < 0)
                segment.first = eh.idx();
            else if (eh.idx() != segment.first)
                segment.second = eh.idx();
        } while (heh != firstHalfedge);
        if (segment.first >= 0) segments.push_back(segment);
    }
    chain_silhouette_segments(
        segments, [&](int e) { return mesh.data(mesh.edge_handle(e)).silhouettePoint; }, lines);
}

} // namespace

void chain_silhouette_segments(const std::vector<SilhouetteSegment>& segments,
                               const std::function<Vec3d(int edge)>& edgePoint,
                               std::vector<Tamb::Polyline3d>& lines) {
    SegmentIndex index(segments);
    // remaining counts unused segments; last walks down from the end to find each chain's start.
    std::size_t remaining = segments.size();
    std::size_t last = segments.size();
    // One step of an end: the other end's edge closes the chain; a -1 edge
    // ends this end without a point.
    auto step = [&](ChainEnd& end, ChainEnd& other, bool& closed) {
        const long found = index.take_first_with(end.edge);
        if (found < 0) {
            end.open = false;
            return;
        }
        --remaining;
        const SilhouetteSegment& s = segments[static_cast<std::size_t>(found)];
        // The found segment's other edge; -1 when that segment has a single crossing edge, which
        // ends this end.
        const int next = s.first == end.edge ? s.second : s.first;
        if (next < 0) {
            end.open = false;
        } else if (next == other.edge) {
            closed = true;
            end.open = false;
            other.open = false;
        } else {
            end.points.push_back(edgePoint(next));
            end.edge = next;
        }
    };
    while (remaining > 0) {
        while (index.used(last - 1)) --last;
        --last;
        index.mark_used(last);
        --remaining;
        ChainEnd front;
        ChainEnd back;
        front.edge = segments[last].first;
        back.edge = segments[last].second;
        for (ChainEnd* end : {&front, &back}) {
            end->open = end->edge >= 0;
            if (end->open) end->points.push_back(edgePoint(end->edge));
        }
        bool closed = false;
        // Ends grow in turn, front first; growth stops once no segment is left, even with ends
        // still open.
        while (remaining > 0 && (front.open || back.open)) {
            if (front.open) step(front, back, closed);
            if (back.open && remaining > 0) step(back, front, closed);
        }
        if (front.points.empty() && back.points.empty()) continue;
        Tamb::Polyline3d line;
        line.closed = closed;
        // Start (e1, e2), front grown to e3, back to e0: back [p2, p0] and front [p1, p3] give the
        // line p0, p2, p1, p3.
        line.points.assign(back.points.rbegin(), back.points.rend());
        line.points.insert(line.points.end(), front.points.begin(), front.points.end());
        lines.push_back(std::move(line));
    }
}

void extract_silhouette_lines(Mesh0& mesh, const Vec3d& eye, std::vector<Tamb::Polyline3d>& lines) {
    extract_lines(mesh, WorldFrame{}, eye, lines);
}

void extract_silhouette_lines(Mesh3& mesh, const Vec3d& eye, std::vector<Tamb::Polyline3d>& lines) {
    extract_lines(mesh, WorldFrame{}, eye, lines);
}

void extract_silhouette_lines(const Placement& placement, Mesh3& mesh, const Vec3d& eye,
                              std::vector<Tamb::Polyline3d>& lines) {
    extract_lines(mesh, PlacedFrame{placement}, eye, lines);
}

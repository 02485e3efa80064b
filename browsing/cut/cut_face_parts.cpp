/*
 * Splits a cut triangulation's input into parts and triangulates each part on its own, then joins
 * the pieces into one result. A union-find links segment end points into loops. Each loop gets a
 * bounding box, and loops whose boxes overlap are merged again and again until no two parts' boxes
 * touch. Every valid segment goes to its loop's part, and parts are numbered in the order of their
 * first segment. A point goes to its loop's part or, if it is on no segment, to the first part
 * whose box holds it. triangulate_cut_parts renumbers each part locally, triangulates it with a
 * budget drawn from its distinct outline points, and join_part maps every piece back into one
 * whole whose input points come first.
 */
#include "browsing/cut/cut_face_parts.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <set>
#include <utility>

namespace {

// Bound of a part's triangulation: every point costs an interior colour.
constexpr long FacePointsPerOutlinePoint = 8;

// Index conversion for vector access.
std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}

// An axis-aligned bounding box that stays empty until its first point, which sets both corners, so
// a box of one point has zero width and height.
struct Box {
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    bool empty = true;

    void grow(double x, double y) {
        if (empty) {
            minX = maxX = x;
            minY = maxY = y;
            empty = false;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Growing by the other box's two corners gives the box of both; an empty box adds nothing.
    void grow(const Box& other) {
        if (other.empty)
            return;
        grow(other.minX, other.minY);
        grow(other.maxX, other.maxY);
    }
    // Closed boxes: touching ones overlap.
    bool overlaps(const Box& other) const {
        return !empty && !other.empty && minX <= other.maxX && other.minX <= maxX &&
               minY <= other.maxY && other.minY <= maxY;
    }
    bool holds(double x, double y) const {
        return !empty && minX <= x && x <= maxX && minY <= y && y <= maxY;
    }
};

// Disjoint sets over point indices, every index starting as its own set.
struct UnionFind {
    std::vector<int> parent;

    explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    // Path halving: each step links i to its grandparent before moving up, which shortens later
    // lookups.
    int find(int i) {
        while (parent[at(i)] != i) {
            parent[at(i)] = parent[at(parent[at(i)])];
            i = parent[at(i)];
        }
        return i;
    }
    // Joins the sets; the smaller root stays, so roots are the sets' first members.
    bool join(int a, int b) {
        a = find(a);
        b = find(b);
        // False when already in one set, so a caller can tell whether anything changed.
        if (a == b)
            return false;
        if (b < a)
            std::swap(a, b);
        parent[at(b)] = a;
        return true;
    }
};

// Joins the sets (given by their roots and boxes) whose boxes overlap, until
// no two boxes of different sets do; boxes[root] grows to its set's box.
void join_overlapping(UnionFind& sets, std::vector<int> roots, std::vector<Box>& boxes) {
    // Whole sweeps repeat until one joins nothing, since a sweep compares boxes as they were
    // before it began.
    for (bool joined = true; joined;) {
        joined = false;
        std::sort(roots.begin(), roots.end(),
                  [&](int a, int b) { return boxes[at(a)].minX < boxes[at(b)].minX; });
        // A sweep along x: every box is compared with the earlier ones that
        // reach its left side.
        std::vector<int> open;
        for (const int r : roots) {
            const Box& box = boxes[at(r)];
            // Boxes arrive in ascending minX, so a box ending left of this one's minX also ends
            // left of every later one and can leave the open list for good.
            std::erase_if(open, [&](int o) { return boxes[at(o)].maxX < box.minX; });
            for (const int o : open)
                if (boxes[at(o)].overlaps(box))
                    joined = sets.join(o, r) || joined;
            open.push_back(r);
        }
        if (!joined)
            continue;
        // Gather the boxes at the new roots and sweep again: a grown box can
        // reach sets it did not before.
        std::vector<int> next;
        // A merged root's box is folded into the surviving root's (the set's smallest index,
        // itself a root of the last sweep), and only surviving roots are swept next.
        for (const int r : roots) {
            const int root = sets.find(r);
            if (root != r) {
                boxes[at(root)].grow(boxes[at(r)]);
                continue;
            }
            next.push_back(r);
        }
        roots = std::move(next);
    }
}

// inPoints holds x and y interleaved; k is 0 for x and 1 for y.
double coordinate(const CutTriangulation& tri, int point, int k) {
    return tri.inPoints[2 * at(point) + at(k)];
}

// 8 points per distinct outline point of the part, minus the part's points.
long face_point_budget(const CutTriangulation& tri, const CutFacePart& part) {
    // Points are counted by coordinates, so duplicates count once, and only indices below
    // cutVertexCount count as outline. Example: 4 distinct outline points and 6 distinct points in
    // all give 8 * 4 - 6 = 26, and the result never falls below 0.
    std::set<std::pair<double, double>> outline, all;
    for (const int i : part.points) {
        const std::pair<double, double> p(coordinate(tri, i, 0), coordinate(tri, i, 1));
        all.insert(p);
        if (i < tri.cutVertexCount)
            outline.insert(p);
    }
    return std::max(0L, FacePointsPerOutlinePoint * static_cast<long>(outline.size()) -
                            static_cast<long>(all.size()));
}

// Appends the part's triangulation to result, renumbered into the whole.
void join_part(const CutFacePart& part, const PslgTriangulation& piece, PslgTriangulation& result) {
    // triangulate_pslg keeps the input points first and in order, so the piece's first inputs
    // points are the part's points and map back to their own indices, with their markers
    // overwriting the whole's; every later point is new and is appended.
    const std::size_t inputs = part.points.size();
    std::vector<int> index(piece.points.size() / 2);
    for (std::size_t i = 0; i < index.size(); ++i) {
        if (i < inputs) {
            index[i] = part.points[i];
            result.pointMarkers[at(part.points[i])] = piece.pointMarkers[i];
            continue;
        }
        index[i] = static_cast<int>(result.points.size() / 2);
        result.points.push_back(piece.points[2 * i]);
        result.points.push_back(piece.points[2 * i + 1]);
        result.pointMarkers.push_back(piece.pointMarkers[i]);
    }
    // Triangle and segment corners go through the same map; segment markers are copied as they
    // are.
    for (const int v : piece.triangles)
        result.triangles.push_back(index[at(v)]);
    for (const int v : piece.segments)
        result.segments.push_back(index[at(v)]);
    result.segmentMarkers.insert(result.segmentMarkers.end(), piece.segmentMarkers.begin(),
                                 piece.segmentMarkers.end());
    // The caller starts minimumAngle at 180, so the first part's angle is always taken.
    result.minimumAngle = std::min(result.minimumAngle, piece.minimumAngle);
    result.longestEdge = std::max(result.longestEdge, piece.longestEdge);
}

} // namespace

std::vector<CutFacePart> cut_face_parts(const CutTriangulation& tri) {
    const int n = static_cast<int>(tri.inPoints.size() / 2);
    const std::size_t segments = tri.inSegments.size() / 2;
    UnionFind sets(at(n));
    std::vector<bool> onSegment(at(n), false);
    for (std::size_t s = 0; s < segments; ++s) {
        const int a = tri.inSegments[2 * s], b = tri.inSegments[2 * s + 1];
        // A segment with an end out of range joins nothing and belongs to no part.
        if (a < 0 || b < 0 || a >= n || b >= n)
            continue;
        onSegment[at(a)] = onSegment[at(b)] = true;
        // Each set is now a loop (points linked by chains of segments), and its root is its
        // smallest index.
        sets.join(a, b);
    }
    // The loops (chains of segments), then the parts their boxes make.
    std::vector<Box> boxes(at(n));
    // Only segment points grow boxes, each kept at its set's root.
    for (int i = 0; i < n; ++i)
        if (onSegment[at(i)])
            boxes[at(sets.find(i))].grow(coordinate(tri, i, 0), coordinate(tri, i, 1));
    std::vector<int> roots;
    for (int i = 0; i < n; ++i)
        if (onSegment[at(i)] && sets.find(i) == i)
            roots.push_back(i);
    join_overlapping(sets, roots, boxes);

    std::vector<CutFacePart> parts;
    std::vector<int> partOf(at(n), -1); // per root
    // Parts are made in segment order, so a part's index follows its first valid segment and its
    // segment list stays ascending. Example: segments 0 to 2 forming one loop and 3 to 5 forming a
    // loop whose box overlaps it make a single part 0 with segments 0 to 5.
    for (std::size_t s = 0; s < segments; ++s) {
        const int a = tri.inSegments[2 * s];
        if (a < 0 || a >= n || tri.inSegments[2 * s + 1] < 0 || tri.inSegments[2 * s + 1] >= n)
            continue;
        int& part = partOf[at(sets.find(a))];
        if (part < 0) {
            part = static_cast<int>(parts.size());
            parts.emplace_back();
        }
        parts[at(part)].segments.push_back(static_cast<int>(s));
    }
    // After joining, each part has one root among its points, so order holds one box per part,
    // sorted by part index.
    std::vector<std::pair<int, const Box*>> order; // part, box
    for (int i = 0; i < n; ++i)
        if (onSegment[at(i)] && sets.find(i) == i)
            order.emplace_back(partOf[at(i)], &boxes[at(i)]);
    std::sort(order.begin(), order.end());
    // Points are visited in ascending order, so each part's list stays ascending; a point on no
    // segment and inside no box joins no part.
    for (int i = 0; i < n; ++i) {
        int part = -1;
        if (onSegment[at(i)]) {
            part = partOf[at(sets.find(i))];
        } else {
            for (const auto& [p, box] : order)
                if (box->holds(coordinate(tri, i, 0), coordinate(tri, i, 1))) {
                    part = p;
                    break;
                }
        }
        if (part >= 0)
            parts[at(part)].points.push_back(i);
    }
    return parts;
}

bool triangulate_cut_parts(const CutTriangulation& tri, PslgTriangulation& result,
                           std::string& error) {
    if (!check_pslg_input(tri.inPoints, tri.inSegments, tri.inSegmentMarkers, error))
        return false;
    const std::vector<CutFacePart> parts = cut_face_parts(tri);
    // No valid segment gives no part, so the whole point set is triangulated without segments,
    // straight into result.
    if (parts.empty()) {
        CutFacePart whole;
        whole.points.resize(tri.inPoints.size() / 2);
        std::iota(whole.points.begin(), whole.points.end(), 0);
        return triangulate_pslg(tri.inPoints, {}, {}, result, error,
                                {face_point_budget(tri, whole)});
    }

    // The whole starts with every input point at marker 0; a point in no part stays there and is
    // in no triangle.
    PslgTriangulation joined;
    joined.points = tri.inPoints;
    joined.pointMarkers.assign(tri.inPoints.size() / 2, 0);
    joined.minimumAngle = 180.0;
    for (const CutFacePart& part : parts) {
        // local maps an input index to its position in the part, or -1 outside it; both ends of
        // each of the part's segments are in the part, since they were joined to its loop.
        std::vector<int> local(tri.inPoints.size() / 2, -1);
        std::vector<double> points;
        points.reserve(2 * part.points.size());
        for (const int i : part.points) {
            local[at(i)] = static_cast<int>(points.size() / 2);
            points.push_back(coordinate(tri, i, 0));
            points.push_back(coordinate(tri, i, 1));
        }
        std::vector<int> segments;
        std::vector<int> markers;
        segments.reserve(2 * part.segments.size());
        markers.reserve(part.segments.size());
        for (const int s : part.segments) {
            segments.push_back(local[at(tri.inSegments[2 * at(s)])]);
            segments.push_back(local[at(tri.inSegments[2 * at(s) + 1])]);
            markers.push_back(tri.inSegmentMarkers[at(s)]);
        }
        PslgTriangulation piece;
        // A failing part returns at once; result is assigned only after every part succeeds.
        if (!triangulate_pslg(points, segments, markers, piece, error,
                              {face_point_budget(tri, part)}))
            return false;
        join_part(part, piece, joined);
    }
    result = std::move(joined);
    return true;
}

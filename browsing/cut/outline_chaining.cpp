/*
 * Grows polylines from segments between indexed points. SegmentIndex lists, for every point, the
 * segments that hold it, and keeps a cursor per point that only moves past removed ones, so
 * finding a point's next live segment costs constant time on average. chain_segments marks
 * segments with an out-of-range index as unusable and seeds a chain from each live segment, taken
 * from the last index down. It removes every segment it takes and extends the front and back ends
 * in turn. Each chain becomes one polyline, the back points reversed and then the front points.
 */
#include "browsing/cut/outline_chaining.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// The segments of every point in list order, with the used ones skipped
// lazily: the first live segment of a point is always at its cursor.
class SegmentIndex {
  public:
    // Counting sort: begin_[p + 1] first counts p's segments, and the prefix sum turns the counts
    // into offsets. For segments {0,1} and {1,2} over 3 points, the counts [0,1,2,1] become
    // [0,1,3,4], so point 1's entries fill slots 1 and 2.
    SegmentIndex(const std::vector<ChainSegment>& segments, std::size_t pointCount,
                 const std::vector<bool>& usable)
        : segments_(segments), live_(usable), begin_(pointCount + 1, 0) {
        for (std::size_t s = 0; s < segments.size(); ++s)
            if (live_[s])
                for (const int p : segments[s])
                    ++begin_[static_cast<std::size_t>(p) + 1];
        for (std::size_t p = 0; p < pointCount; ++p)
            begin_[p + 1] += begin_[p];
        entries_.resize(begin_.back());
        cursor_.assign(begin_.begin(), begin_.end() - 1);
        // fill is a copy, so cursor_ still starts at each point's first slot after the entries are
        // placed.
        std::vector<std::size_t> fill = cursor_;
        for (std::size_t s = 0; s < segments.size(); ++s)
            if (live_[s])
                for (const int p : segments[s])
                    entries_[fill[static_cast<std::size_t>(p)]++] = static_cast<int>(s);
    }

    bool live(std::size_t s) const { return live_[s]; }
    void remove(std::size_t s) { live_[s] = false; }

    // The first live segment holding point p, or -1.
    int first_holding(int p) {
        const auto point = static_cast<std::size_t>(p);
        std::size_t& c = cursor_[point];
        // remove is the only change to live_, and a segment is never made live again, so each
        // entry is stepped over at most once across all calls.
        while (c < begin_[point + 1] && !live_[static_cast<std::size_t>(entries_[c])])
            ++c;
        return c < begin_[point + 1] ? entries_[c] : -1;
    }

    int other_end(int s, int p) const {
        const ChainSegment& segment = segments_[static_cast<std::size_t>(s)];
        // If both ends of the segment are p, this returns p.
        return segment[0] == p ? segment[1] : segment[0];
    }

  private:
    const std::vector<ChainSegment>& segments_;
    std::vector<bool> live_;
    std::vector<std::size_t> begin_;
    std::vector<std::size_t> cursor_;
    std::vector<int> entries_;
};

// Drops a point that repeats the previous position, which happens when the cut passes through a
// mesh vertex.
void append_point(std::vector<Tamb::Vec3d>& polyline, const Tamb::Vec3d& p) {
    if (polyline.empty() || polyline.back() != p)
        polyline.push_back(p);
}

} // namespace

void chain_segments(const std::vector<ChainSegment>& segments, const std::vector<Tamb::Vec3d>& points,
                    std::vector<Tamb::Polyline3d>& lines) {
    const std::size_t n = points.size();
    std::vector<bool> usable(segments.size());
    for (std::size_t s = 0; s < segments.size(); ++s)
        usable[s] = std::all_of(segments[s].begin(), segments[s].end(),
                                [n](int p) { return p >= 0 && static_cast<std::size_t>(p) < n; });
    SegmentIndex index(segments, n, usable);

    std::vector<int> front;
    std::vector<int> back;
    // Counts down from size(), so an empty list runs no iterations.
    for (std::size_t seed = segments.size(); seed-- > 0;) {
        if (!index.live(seed))
            continue;
        // The seed is removed first, so neither end can take it again.
        index.remove(seed);
        int h = segments[seed][0];
        int f = segments[seed][1];
        front.assign(1, h);
        back.assign(1, f);
        bool closed = false;
        bool frontOpen = true;
        bool backOpen = true;
        while (frontOpen || backOpen) {
            if (frontOpen) {
                const int s = index.first_holding(h);
                if (s < 0) {
                    frontOpen = false;
                } else {
                    index.remove(static_cast<std::size_t>(s));
                    const int k = index.other_end(s, h);
                    // When the front reaches the back end, the loop is closed and both ends stop.
                    if (k == f) {
                        closed = true;
                        frontOpen = backOpen = false;
                    } else {
                        front.push_back(k);
                        h = k;
                    }
                }
            }
            if (backOpen) {
                const int s = index.first_holding(f);
                if (s < 0) {
                    backOpen = false;
                } else {
                    index.remove(static_cast<std::size_t>(s));
                    const int k = index.other_end(s, f);
                    if (k == h) {
                        closed = true;
                        frontOpen = backOpen = false;
                    } else {
                        back.push_back(k);
                        f = k;
                    }
                }
            }
        }

        Tamb::Polyline3d line;
        line.closed = closed;
        line.points.reserve(front.size() + back.size());
        // The seed's ends meet in the middle: the reversed back list ends with F and the front
        // list starts with H.
        for (auto p = back.rbegin(); p != back.rend(); ++p)
            append_point(line.points, points[static_cast<std::size_t>(*p)]);
        for (const int p : front)
            append_point(line.points, points[static_cast<std::size_t>(p)]);
        // A closed chain whose last position equals its first would otherwise list that place
        // twice.
        if (closed && line.points.size() > 1 && line.points.back() == line.points.front())
            line.points.pop_back();
        lines.push_back(std::move(line));
    }
}

/*
 * Cuts an index list into consecutive ranges carrying their points' bounding boxes, and picks the
 * ranges whose projected boxes can meet a window rectangle. ranges_touching projects each box's
 * eight corners through project_bounds, which maps points with to_clip and to_window using the
 * frame's column-major matrices. A box that cannot be bounded on screen is kept, so the chosen
 * ranges miss no pixel.
 */
#include "app/drawing/screen_ranges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Eye-plane distance below which a point counts as behind the eye.
constexpr double MinimumW = 1e-9;

struct Clip {
    double x, y, w;
};

// Column-major product: element (r, c) is m[4c + r]. Only x, y and w are returned, since window
// bounds need no depth.
Clip to_clip(const ScreenProjection& view, const Tamb::Vec3d& p) {
    const double* m = view.modelview;
    double eye[4];
    for (int r = 0; r < 4; ++r)
        eye[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    const double* q = view.projection;
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = q[r] * eye[0] + q[4 + r] * eye[1] + q[8 + r] * eye[2] + q[12 + r] * eye[3];
    return {clip[0], clip[1], clip[3]};
}

// Window position of a clip point with w > 0.
std::pair<double, double> to_window(const ScreenProjection& view, const Clip& c) {
    // Perspective divide, then viewport map: x/w = 0 in viewport {0, 0, 800, 600} lands at x 400.
    return {view.viewport[0] + (c.x / c.w + 1.0) * 0.5 * view.viewport[2],
            view.viewport[1] + (c.y / c.w + 1.0) * 0.5 * view.viewport[3]};
}

} // namespace

std::vector<RangeBox> range_boxes(const std::vector<float>& records, std::size_t floatsPerRecord,
                                  const std::vector<std::uint32_t>& indices, std::size_t first,
                                  std::size_t count, std::size_t rangeSize) {
    std::vector<RangeBox> boxes;
    // A zero range size would never advance the loop, and fewer than three floats hold no point;
    // both give no boxes.
    if (rangeSize == 0 || floatsPerRecord < 3)
        return boxes;
    // The span is clipped to the list, so a count running past its end gives a shorter last range.
    const std::size_t end = std::min(first + count, indices.size());
    for (std::size_t begin = first; begin < end; begin += rangeSize) {
        RangeBox box;
        box.first = begin;
        box.count = std::min(rangeSize, end - begin);
        const double inf = std::numeric_limits<double>::infinity();
        box.lo = {inf, inf, inf};
        box.hi = {-inf, -inf, -inf};
        for (std::size_t i = begin; i < begin + box.count; ++i) {
            // An index naming a record past the end is skipped; a range of only such indices keeps
            // lo above hi.
            const std::size_t at = static_cast<std::size_t>(indices[i]) * floatsPerRecord;
            if (at + 3 > records.size())
                continue;
            for (int k = 0; k < 3; ++k) {
                box.lo[k] = std::min(box.lo[k], static_cast<double>(records[at + k]));
                box.hi[k] = std::max(box.hi[k], static_cast<double>(records[at + k]));
            }
        }
        // Boxes with no point are kept too; ranges_touching skips them through its lo <= hi test.
        boxes.push_back(box);
    }
    return boxes;
}

bool project_bounds(const ScreenProjection& view, const std::vector<Tamb::Vec3d>& points, int margin,
                    PixelRect& bounds) {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    for (const Tamb::Vec3d& p : points) {
        const Clip c = to_clip(view, p);
        // The negated comparison also rejects a NaN w.
        if (!(c.w > MinimumW))
            return false;
        const auto [x, y] = to_window(view, c);
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // No points give an empty rectangle and true.
    if (points.empty()) {
        bounds = {};
        return true;
    }
    // Whole pixels, clamped far outside any window so the casts stay defined.
    const auto clamp = [](double v) { return std::clamp(v, -1e6, 1e6); };
    // Floor, and ceil plus one, make the half-open rectangle cover every pixel a point falls in: x
    // from 3.2 to 7.8 gives [3, 9) before the margin.
    bounds = {static_cast<int>(std::floor(clamp(x0))) - margin, static_cast<int>(std::floor(clamp(y0))) - margin,
              static_cast<int>(std::ceil(clamp(x1))) + 1 + margin,
              static_cast<int>(std::ceil(clamp(y1))) + 1 + margin};
    return true;
}

std::vector<std::pair<std::size_t, std::size_t>>
ranges_touching(const std::vector<RangeBox>& boxes, const ScreenProjection& view, const PixelRect& rect) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::vector<Tamb::Vec3d> corners(8);
    for (const RangeBox& box : boxes) {
        if (box.count == 0 || !(box.lo[0] <= box.hi[0]))
            continue;
        for (int i = 0; i < 8; ++i)
            corners[i] = {(i & 1) ? box.hi[0] : box.lo[0], (i & 2) ? box.hi[1] : box.lo[1],
                          (i & 4) ? box.hi[2] : box.lo[2]};
        PixelRect shown;
        // A failed projection counts as touching; otherwise the half-open rectangles must overlap,
        // so ones that only share an edge do not touch.
        const bool touches = !project_bounds(view, corners, 0, shown) ||
                             (shown.x0 < rect.x1 && rect.x0 < shown.x1 && shown.y0 < rect.y1 && rect.y0 < shown.y1);
        if (!touches)
            continue;
        // Adjacent chosen ranges merge: (0, 6) and (6, 6) become (0, 12), drawn as one span.
        if (!ranges.empty() && ranges.back().first + ranges.back().second == box.first)
            ranges.back().second += box.count;
        else
            ranges.emplace_back(box.first, box.count);
    }
    return ranges;
}

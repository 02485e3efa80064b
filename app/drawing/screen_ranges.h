#pragma once
// Which parts of a kept index list can cover a rectangle of the window. An
// index list is cut into consecutive ranges with the bounding box of the
// points they name; a frame that redraws only a small rectangle of the view
// draws the ranges whose projected boxes meet it, in their order, and nothing
// else can put a fragment inside the rectangle. CPU side only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/vector.h"

// Window pixels [x0, x1) x [y0, y1), y upwards from the viewport's bottom
// row as GL counts them.
struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// Indices [first, first + count) of a list and the box of their points.
struct RangeBox {
    std::size_t first = 0;
    std::size_t count = 0;
    Tamb::Vec3d lo;
    Tamb::Vec3d hi;
};

// The matrices and viewport of a frame (column-major, as GL gives them).
struct ScreenProjection {
    double modelview[16] = {};
    double projection[16] = {};
    int viewport[4] = {};
};

// Ranges of rangeSize indices (the last one shorter) of indices[first ..
// first + count) naming vertex records of floatsPerRecord floats whose first
// three are the point. rangeSize is a multiple of the primitive's size.
std::vector<RangeBox> range_boxes(const std::vector<float>& records, std::size_t floatsPerRecord,
                                  const std::vector<std::uint32_t>& indices, std::size_t first,
                                  std::size_t count, std::size_t rangeSize);

// The window box of the points, widened by margin pixels; false when a point
// lies at or behind the eye's plane (the box would not bound its picture).
bool project_bounds(const ScreenProjection& view, const std::vector<Tamb::Vec3d>& points, int margin,
                    PixelRect& bounds);

// (first, count) of the ranges whose boxes may put a pixel inside rect, in
// list order, neighbouring ranges merged. A box reaching behind the eye is
// always drawn.
std::vector<std::pair<std::size_t, std::size_t>>
ranges_touching(const std::vector<RangeBox>& boxes, const ScreenProjection& view, const PixelRect& rect);

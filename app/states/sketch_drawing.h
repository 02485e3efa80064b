#pragma once
// Immediate-mode drawing shared by the two sketch steps, in the plane z = 0,
// with the line width and point size in force and the colour set by the
// caller unless stated. A polyline of fewer than two points issues nothing:
// after an empty glBegin/glEnd pair Mesa's llvmpipe drops the next line strip.

#include "modeling/background_image.h"
#include "util/polyline.h"

// A line loop when the polyline is closed, else a line strip.
void draw_sketch_polyline(const Tamb::Polyline2d& polyline);
// Always a line strip.
void draw_sketch_strip(const Tamb::Polyline2d& polyline);
void draw_sketch_point(const Tamb::Vec2d& point);

// The image quad textured from its four corners; with outline also, in grey,
// the quad's outline c0, c1, c3, c2 and its corners as points.
void draw_background_image(BackgroundImage& image, bool outline);

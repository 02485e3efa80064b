#pragma once
// What the two sketch steps share of the viewer and the keyboard: the point
// of the sketch plane z = 0 under the mouse, the face-on camera, the right-
// button drag that never orbits, and the tuning keys F2 to F5.

#include <string>

#include "app/win_codes.h"
#include "util/vector.h"

struct BackgroundImage;

// The point of the plane z = 0 under the window point, on the eye ray of
// Core's viewer.
Tamb::Vec2d sketch_point(const Point& point);

// Eye (0, 0, 5), centre (0, 0, 0), up (0, 1, 0), applied to the view; the
// context must be current.
void reset_sketch_camera();

// The right-button press of both steps: zoom in the right tenth of the view,
// else pan.
void begin_camera_drag_2d(unsigned flags, const Point& point);

// F2 / F3 divide / multiply Modeler::STROKE_SEGMENT_LENGTH by 1.1, F4 / F5
// Modeler::THRESHOLD_UI_DISTANCE, and print the new value on a line of its
// own. False, and nothing done, for any other key.
bool sketch_tuning_key(unsigned key);

// A dropped file with the extension "jpg", "png" or "bmp" (lower-cased)
// becomes the image: its fileName is the path and it is loaded (a file that
// cannot be read empties fileName again). False for any other extension.
bool sketch_image_drop(BackgroundImage& image, const std::string& path, const std::string& ext);

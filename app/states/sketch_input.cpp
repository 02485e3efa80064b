/*
 * Turns window points into sketch-plane points through Core's viewer, resets that viewer's camera
 * face-on, starts its 2D camera drag, and handles the tuning keys and dropped images; each
 * function reaches the one viewer through Core::instance().
 */
#include "app/states/sketch_input.h"

#include <iostream>

#include "app/core.h"

Tamb::Vec2d sketch_point(const Point& point) {
    Tamb::Vec3d origin, direction;
    Core::instance().viewer.eyeRay(point.x, point.y, origin, direction);
    // t solves origin.z + t * direction.z = 0: from an eye at (0, 0, 5) looking along (0, 0, -1),
    // t = 5 and the result is the eye's own x and y.
    const double t = -origin[2] / direction[2];
    return {origin[0] + t * direction[0], origin[1] + t * direction[1]};
}

void reset_sketch_camera() {
    Tamb::GLViewer& viewer = Core::instance().viewer;
    viewer.camera.eye = {0.0, 0.0, 5.0};
    viewer.camera.center = {0.0, 0.0, 0.0};
    viewer.camera.up = {0.0, 1.0, 0.0};
    viewer.setCamera();
}

void begin_camera_drag_2d(unsigned /*flags*/, const Point& point) {
    Core::instance().viewer.mouseDown2D(point.x, point.y);
}

bool sketch_tuning_key(unsigned key) {
    // Down is 1 / Up, so F2 then F3 restores the value up to rounding.
    constexpr double Down = 0.9090909090909091;
    constexpr double Up = 1.1;
    switch (key) {
    case VK_F2:
    case VK_F3:
        Modeler::STROKE_SEGMENT_LENGTH *= key == VK_F2 ? Down : Up;
        std::cout << "Modeler::STROKE_SEGMENT_LENGTH=" << Modeler::STROKE_SEGMENT_LENGTH << "\n"
                  << std::flush;
        return true;
    case VK_F4:
    case VK_F5:
        Modeler::THRESHOLD_UI_DISTANCE *= key == VK_F4 ? Down : Up;
        std::cout << "Modeler::THRESHOLD_UI_DISTANCE=" << Modeler::THRESHOLD_UI_DISTANCE << "\n"
                  << std::flush;
        return true;
    default:
        return false;
    }
}

bool sketch_image_drop(BackgroundImage& image, const std::string& path, const std::string& ext) {
    if (ext != "jpg" && ext != "png" && ext != "bmp")
        return false;
    image.fileName = path;
    image.load(Core::instance().viewer);
    return true;
}

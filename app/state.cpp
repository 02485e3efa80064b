/*
 * Shared camera-drag bodies forward to the Core singleton's viewer; the static_assert checks that
 * Ctrl flags pass through unchanged.
 */
#include "app/state.h"

#include "app/core.h"

void State::begin_camera_drag(unsigned flags, const Point& point) {
    Core::instance().viewer.mouseDown(flags, point.x, point.y);
}

void State::end_camera_drag() {
    Core::instance().viewer.endDrag();
}

static_assert(Tamb::GLViewer::ControlFlag == MK_CONTROL, "the viewer reads the same Ctrl flag");

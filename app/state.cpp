#include "app/state.h"

#include "app/core.h"
#include "util/viewer_window.h"

void State::begin_camera_drag(unsigned flags, const Point& point) {
    Core::instance().viewer.mouseDown(flags, point.x, point.y);
}

void State::end_camera_drag() {
    Tamb::GLViewer& viewer = Core::instance().viewer;
    if (viewer.wnd && viewer.wnd->hasCapture()) {
        viewer.dragging = false;
        viewer.wnd->releaseCapture();
    }
}

static_assert(Tamb::GLViewer::ControlFlag == MK_CONTROL, "the viewer reads the same Ctrl flag");

/*
 * Routes the mouse events of both sketch steps by comparing sketch.mode with the step's ToolModes.
 * The shared tools go to SketchTools with the step's candidates or image, and any other mode
 * reaches the step's hooks. Every move is passed to the viewer first, so a camera drag goes on
 * whatever the tool; tool work on a move happens only with the left button down. The view is
 * redrawn only when a tool reports a change, or after an image drag.
 */
#include "app/states/sketch_state.h"

#include "app/core.h"
#include "app/states/sketch_input.h"

namespace {

void redraw() {
    Core::instance().viewer.redraw();
}

} // namespace

bool SketchState::choose_tool(unsigned key) {
    switch (key) {
    case 'Q':
        sketch.mode = modes_.draw;
        break;
    case 'W':
        sketch.mode = modes_.deform;
        break;
    case 'E':
        sketch.mode = modes_.smooth;
        break;
    case 'R':
        sketch.mode = modes_.bgImg;
        break;
    case 'T':
        sketch.mode = modes_.keyT;
        break;
    default:
        return false;
    }
    // Any tool choice, even the current one, ends a Deform grab; the next Deform press builds a
    // fresh rest shape.
    sketch.drop_grab();
    return true;
}

void SketchState::OnLButtonDown(unsigned /*flags*/, const Point& point) {
    const Tamb::Vec2d p = sketch_point(point);
    // Smooth has no press work: it acts on each drag step.
    if (sketch.mode == modes_.deform)
        sketch.deform_press(candidates(), p);
    else if (sketch.mode == modes_.bgImg)
        sketch.image_press(background(), p);
    else if (sketch.mode != modes_.smooth)
        press_own_tool(p);
}

void SketchState::OnMouseMove(unsigned /*flags*/, const Point& point) {
    Core& core = Core::instance();
    core.viewer.mouseMove(point.x, point.y);
    if (!core.lButtonDown)
        return;
    const Tamb::Vec2d p = sketch_point(point);
    if (sketch.mode == modes_.deform) {
        if (sketch.deform_drag(candidates(), p))
            redraw();
    } else if (sketch.mode == modes_.smooth) {
        if (sketch.smooth_drag(candidates(), p))
            redraw();
    } else if (sketch.mode == modes_.bgImg) {
        sketch.image_drag(background(), p);
        redraw();
    } else if (drag_own_tool(p)) {
        redraw();
    }
}

void SketchState::OnLButtonUp(unsigned flags, const Point& /*point*/) {
    if (sketch.mode == modes_.deform) {
        if (!sketch.deform_release(candidates(), flags))
            return;
    } else if (sketch.mode != modes_.smooth && sketch.mode != modes_.bgImg) {
        if (!release_own_tool())
            return;
    }
    redraw();
}

void SketchState::OnRButtonDown(unsigned flags, const Point& point) {
    begin_camera_drag_2d(flags, point);
}

void SketchState::OnRButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    end_camera_drag();
}

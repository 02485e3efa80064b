#include "app/core_bridge.h"

#include <GL/glew.h>

#include <iostream>

#include "app/core.h"
#include "app/gl_startup.h"
#include "app/state.h"

void register_view(View* view) {
    Core& core = Core::instance();
    core.view = view;
    // Without a window the viewer's redraws and make-currents do nothing.
    if (!view)
        core.viewer.wnd = nullptr;
}

void register_pmvc_workers(PmvcWorkerFactory* factory) {
    Core& core = Core::instance();
    core.pmvcWorkers = factory;
    if (!factory)
        core.cut.pmvc.set_worker_factory(nullptr);
}

void register_frame(MainWindow* frame) {
    Core::instance().frame = frame;
}

void register_dialogs(Dialogs* dialogs) {
    Core::instance().dialogs = dialogs;
}

Dialogs* registered_dialogs() {
    return Core::instance().dialogs;
}

void register_busy_indicator(BusyIndicator* indicator) {
    Core::instance().busy = indicator;
}

BusyIndicator* registered_busy_indicator() {
    return Core::instance().busy;
}

State& current_state() {
    return *Core::instance().state;
}

MouseButtonFlags recorded_mouse_buttons() {
    const Core& core = Core::instance();
    return {core.lButtonDown, core.rButtonDown, core.mButtonDown};
}

void record_mouse_buttons(MouseButtonFlags flags) {
    Core& core = Core::instance();
    core.lButtonDown = flags.left;
    core.rButtonDown = flags.right;
    core.mButtonDown = flags.middle;
}

bool viewer_dragging() {
    return Core::instance().viewer.dragging;
}

void cancel_viewer_drag() {
    Core::instance().viewer.cancelDrag();
}

bool input_blocked() {
    return Core::instance().modalDepth > 0;
}

bool view_gl_startup(Tamb::ViewerWindow* window) {
    Core& core = Core::instance();
    if (!core.viewer.init(window)) {
        std::cout << "OpenGL start-up skipped: the view has no usable OpenGL context" << std::endl;
        return false;
    }
    if (!gl_startup())
        return false;
    init_gl_state();
    restore_state_gl_settings();
    return true;
}

void view_gl_paint() {
    Core& core = Core::instance();
    core.viewer.beginDraw();
    core.state->draw();
    glFinish();
}

bool view_gl_first_frame_pending() {
    return !pmvc_programs_ready() || !noise_program_ready();
}

void view_gl_first_frame_shown() {
    ensure_pmvc();
    ensure_glut();
    ensure_noise_program();
}

void view_gl_resize(int width, int height) {
    Core& core = Core::instance();
    core.viewer.resize(width, height);
    // Device pixels, with the context current (viewer.resize made it so);
    // every size, 0 included. The salad's renderer follows the Scene's.
    core.scene.renderer.gl_resize(width, height);
    core.salad.renderer.gl_resize(width, height);
}

void view_gl_shutdown() {
    gl_shutdown();
}

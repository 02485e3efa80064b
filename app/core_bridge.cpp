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

void register_frame(MainWindow* frame) {
    Core::instance().frame = frame;
}

void register_dialogs(Dialogs* dialogs) {
    Core::instance().dialogs = dialogs;
}

Dialogs* registered_dialogs() {
    return Core::instance().dialogs;
}

State& current_state() {
    return *Core::instance().state;
}

void record_mouse_buttons(bool left, bool right, bool middle) {
    Core& core = Core::instance();
    core.lButtonDown = left;
    core.rButtonDown = right;
    core.mButtonDown = middle;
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
    return true;
}

void view_gl_paint() {
    Core& core = Core::instance();
    core.viewer.beginDraw();
    core.state->draw();
    glFinish();
}

void view_gl_resize(int width, int height) {
    Core::instance().viewer.resize(width, height);
}

void view_gl_shutdown() {
    gl_shutdown();
}

/*
 * Forwards the view's OpenGL events to Core. Start-up attaches the viewer and then runs the GL
 * start-up. Paint draws the current State. Resize updates the viewer, both renderers and the
 * State.
 */
#include "app/core_bridge.h"

#include <GL/glew.h>

#include <iostream>

#include "app/core.h"
#include "app/gl_startup.h"
#include "app/state.h"

bool view_gl_startup(Tamb::ViewerWindow* window) {
    Core& core = Core::instance();
    // A failed attach returns before any GL call, so nothing further is started in a window
    // without a context.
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
    // glFinish waits until the drawing is complete before the toolkit swaps the buffers.
    glFinish();
}

bool view_gl_first_frame_pending() {
    // Pending until both the Pmvc programs and the noise program are ready in this context.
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
    // A resize can arrive while no State is set yet.
    if (core.state)
        core.state->view_resized();
}

void view_gl_shutdown() {
    gl_shutdown();
}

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

void view_gl_draw_overlay(const unsigned char* pixels, int width, int height, int viewHeight) {
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    GLint activeUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glUseProgram(0);
    // The pixels reach the framebuffer as they are: no texturing on any unit,
    // no lighting, depth, stencil, fog or alpha test.
    for (GLint u = 0; u < units; ++u) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + u));
        for (const GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D,
                                    GL_TEXTURE_CUBE_MAP, GL_TEXTURE_RECTANGLE_ARB})
            glDisable(target);
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_COLOR_LOGIC_OP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glPixelTransferf(GL_RED_SCALE, 1.0f);
    glPixelTransferf(GL_GREEN_SCALE, 1.0f);
    glPixelTransferf(GL_BLUE_SCALE, 1.0f);
    glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
    glPixelTransferf(GL_RED_BIAS, 0.0f);
    glPixelTransferf(GL_GREEN_BIAS, 0.0f);
    glPixelTransferf(GL_BLUE_BIAS, 0.0f);
    glPixelTransferf(GL_ALPHA_BIAS, 0.0f);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    // Rows top first: from the top edge downwards.
    glPixelZoom(1.0f, -1.0f);
    glWindowPos2i(0, viewHeight);
    glDrawPixels(width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    glPopClientAttrib();
    glPopAttrib();
    glActiveTexture(static_cast<GLenum>(activeUnit));
    glUseProgram(static_cast<GLuint>(program));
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

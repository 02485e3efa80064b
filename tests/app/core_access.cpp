#include "core_access.h"

#include <GL/glew.h>

#include "app/core.h"
#include "app/gl_startup.h"
#include "util/noise_textures.h"

void install_state(State* state) {
    Core::instance().state = state;
}
State* installed_state() {
    return Core::instance().state;
}
bool core_left_button() {
    return Core::instance().lButtonDown;
}
bool core_right_button() {
    return Core::instance().rButtonDown;
}
bool core_middle_button() {
    return Core::instance().mButtonDown;
}
void set_modal_depth(int depth) {
    Core::instance().modalDepth = depth;
}

GlStateSnapshot read_gl_state() {
    GlStateSnapshot s{};
    s.lighting = glIsEnabled(GL_LIGHTING);
    s.light0 = glIsEnabled(GL_LIGHT0);
    s.light1 = glIsEnabled(GL_LIGHT1);
    s.cullFace = glIsEnabled(GL_CULL_FACE);
    s.pointSmooth = glIsEnabled(GL_POINT_SMOOTH);
    s.lineSmooth = glIsEnabled(GL_LINE_SMOOTH);
    s.polygonOffsetFill = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    s.blend = glIsEnabled(GL_BLEND);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFaceMode);
    glGetFloatv(GL_POINT_SIZE, &s.pointSize);
    glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
    return s;
}

void run_init_gl_state() { init_gl_state(); }

std::vector<unsigned> program_texture_names() {
    return {Tamb::perm_texture(), Tamb::grad_texture()};
}

bool is_texture(unsigned name) {
    return glIsTexture(name) == GL_TRUE;
}

bool noise_program_linked() {
    const GLhandleARB handle = Core::instance().noiseProgram.handle;
    if (handle == 0)
        return false;
    GLint linked = 0;
    glGetObjectParameterivARB(handle, GL_OBJECT_LINK_STATUS_ARB, &linked);
    return linked != 0;
}

/*
 * Test helpers that read OpenGL and freeglut state outside Qt: a snapshot of fixed-function
 * switches and sizes, a clear to a byte colour, texture and noise-program checks, and a probe
 * state that hands enter and settings to StateCsVrt's instance and records the state at its first
 * draw.
 */
#include "core_access.h"

#include <GL/glew.h>

#include <GL/freeglut.h>

#include "app/core.h"
#include "app/states/state_cs_vrt.h"
#include "util/noise_textures.h"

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

void clear_to_color(int r, int g, int b) {
    // Each component from 0 to 255 is divided by 255, so 255 gives 1.0 and 51 gives 0.2; alpha is
    // always 1.
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void StartupProbeState::enter() {
    ++entered;
    StateCsVrt::instance().enter();
}

void StartupProbeState::restore_gl_settings() {
    StateCsVrt::instance().restore_gl_settings();
}

void StartupProbeState::draw() {
    // Only the first draw is recorded; later draws keep that snapshot.
    if (!firstDraw)
        firstDraw = read_gl_state();
}

std::vector<unsigned> program_texture_names() {
    return {Tamb::perm_texture(), Tamb::grad_texture()};
}

bool is_texture(unsigned name) {
    return glIsTexture(name) == GL_TRUE;
}

bool glut_ready() {
    return glutGet(GLUT_INIT_STATE) != 0;
}

bool noise_program_linked() {
    const GLhandleARB handle = Core::instance().noiseProgram.handle;
    // A zero handle is treated as no program and is not queried.
    if (handle == 0)
        return false;
    GLint linked = 0;
    glGetObjectParameterivARB(handle, GL_OBJECT_LINK_STATUS_ARB, &linked);
    return linked != 0;
}

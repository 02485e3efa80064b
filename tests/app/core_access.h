#pragma once
// OpenGL probes for the window tests, which include Qt: the noise textures'
// header and the ARB entry points come through GLEW, and freeglut's state
// through its own header, neither of which may follow a Qt OpenGL header;
// the plain state reads of the same tests sit with them. Implemented without
// Qt in core_access.cpp. The tests reach Core itself through app/core.h.

#include <optional>
#include <vector>

#include "app/state.h"

// The fixed-function switches and sizes after start-up, read from the
// current context.
struct GlStateSnapshot {
    bool lighting, light0, light1, cullFace, pointSmooth, lineSmooth, polygonOffsetFill;
    bool blend, depthTest;
    int cullFaceMode;
    float pointSize, lineWidth;
};
GlStateSnapshot read_gl_state();

// Clears the current framebuffer to one colour (components 0 to 255).
void clear_to_color(int r, int g, int b);

// Step 1 at start-up with nothing drawn: enter and the OpenGL settings are
// Step 1's own, and each draw only records the OpenGL state it finds, which
// is the state the start-up left as long as nothing else has run.
class StartupProbeState final : public State {
  public:
    StartupProbeState() = default;
    ~StartupProbeState() = default;
    void enter() override;
    void restore_gl_settings() override;
    void draw() override;
    int entered = 0;
    std::optional<GlStateSnapshot> firstDraw;
};

// Names of the textures the program owns and whether each is still a texture.
std::vector<unsigned> program_texture_names();
bool is_texture(unsigned name);
bool noise_program_linked();
// freeglut's shape routines may run.
bool glut_ready();

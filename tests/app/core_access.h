#pragma once
// Test access to Core and to the GL state, from files that include Qt (which
// must never see a GL header). Implemented without Qt in core_access.cpp.

#include <optional>
#include <vector>

#include "app/state.h"

void install_state(State* state);
State* installed_state();
bool core_left_button();
bool core_right_button();
bool core_middle_button();
void set_modal_depth(int depth);

// The fixed-function switches and sizes after start-up, read from the
// current context.
struct GlStateSnapshot {
    bool lighting, light0, light1, cullFace, pointSmooth, lineSmooth, polygonOffsetFill;
    bool blend, depthTest;
    int cullFaceMode;
    float pointSize, lineWidth;
};
GlStateSnapshot read_gl_state();
// The program's fixed-function defaults, applied to the current context.
void run_init_gl_state();

// Clears the current framebuffer to one colour (components 0 to 255).
void clear_to_color(int r, int g, int b);
// The viewer's synchronous redraw, as the modes request it.
void request_redraw();
bool viewer_is_dragging();
bool viewer_window_has_capture();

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
// Core's interior-colour evaluator can compute (its gl_init ran in this context).
bool pmvc_usable();
// freeglut's shape routines may run.
bool glut_ready();

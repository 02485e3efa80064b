#pragma once
// Test access to Core and to the GL state, from files that include Qt (which
// must never see a GL header). Implemented without Qt in core_access.cpp.

#include <vector>

class State;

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

// Names of the textures the program owns and whether each is still a texture.
std::vector<unsigned> program_texture_names();
bool is_texture(unsigned name);
bool noise_program_linked();
